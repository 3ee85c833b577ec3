#pragma once

#include "engine/core/database/PDatabase.h"
#include "game/ui/elements/cUIDrawBatch.h"

namespace VRDX {
class PRenderDataSource;
class PRenderInterface;
class PRenderStreamInstance;
class PSegmentSet;
class PShaderInstance;
class PShaderProgram;
class PTexture;
}
class cGlobalResources;
class cUITextEnvironment;

/*
===============================================================================

    cUIDrawContext

    Where the drawables of the user interface make and draw their render
    objects: the engine database they are created in (the game's global
    scene), the render interface they draw through and query for the
    viewport, the shared white square that bars take when they are given
    no fill texture, and the program-wide pairs of image and text
    programs, made by the first drawable that needs them and used by every
    later one.

    The user interface binds the game's global resources at start-up
    (cUserInterface::InitUIObjects), whose database and render interface
    are read when needed, since both come later; tests bind their own
    database and interface, which take precedence. A drawable without a
    database creates nothing and one without a render interface draws
    nothing and lays out as on a 4:3 screen.

        cUIDrawContext& context = cUIDrawContext::Get();
        context.database = globalDb;
        context.renderInterface = renderInterface;
        ... context.Database(), context.RenderInterface() ...

    Unbind forgets the database and its programs (the database is going).
    What lives longer than any database but makes render objects in it
    (the shared text styles' glyph images) lets them go first, through
    the release hook its owner installs once:

        context.releaseShared = ReleaseSharedTextStyleImages;

    Elements drawn while the batch is open (cUIDrawScope) go to the GL in
    runs (cUIDrawBatch); anything drawn at once draws the pending run first.

    Main thread only.

===============================================================================
*/
struct cUIDrawContext {
    VRDX::PDatabaseKey database = 0;
    VRDX::PRenderInterface* renderInterface = nullptr;
    VRDX::PTexture* whiteSquare = nullptr;
    VRDX::PShaderProgram* vertexProgram = nullptr;
    VRDX::PShaderProgram* fragmentProgram = nullptr;
    VRDX::PShaderProgram* textVertexProgram = nullptr;
    VRDX::PShaderProgram* textFragmentProgram = nullptr;
    const cGlobalResources* resources = nullptr;
    cUITextEnvironment* textEnvironment = nullptr;  // what texts ask of the program (null: no swap, no atlas)
    void (*releaseShared)() = nullptr;              // run by Unbind before it forgets the database; kept
    cUIDrawBatch batch;                             // its render objects released by Unbind and at a run's end

    static cUIDrawContext& Get();

    VRDX::PDatabaseKey Database() const;
    VRDX::PRenderInterface* RenderInterface() const;

    // The program slot filled from the database's object of that id or, without one, from the Cg file
    // "ASSETS/GAMEDATA/SHADERS/<file>" (its compiled form "ASSETS/GAMEDATA/SHADERS/COMPILED/<file>PO");
    // false when neither gives a program. kind: PShaderProgramCode's.
    static bool LoadProgram(VRDX::PDatabase* database, VRDX::PShaderProgram** slot, const char* id, const char* file,
                            uint32_t kind);
    // Draws the batch's pending run, then the instance at once, in every pass, in a shader context of its own
    // (nothing without a render interface).
    void DrawAtOnce(VRDX::PRenderStreamInstance* instance, VRDX::PShaderInstance* shaderInstance);
    // The same without the batch's run (the batch draws its runs through it).
    void DrawInstance(VRDX::PRenderStreamInstance* instance, VRDX::PShaderInstance* shaderInstance) const;
    // Makes an element's geometry in the database (the caller holds its writer lock): a segment set named after
    // `setName` of `vertices` vertices without indices, drawn as `primitive`, in the elements' three streams
    // (clip-space position, texture coordinate, colour: two, two and four floats), and a render instance named
    // after `instanceName` over its segment with the shader instance. What was made is left in the three
    // pointers (for DeleteGeometry); true when the render instance was made.
    static bool MakeGeometry(VRDX::PDatabase* database, const char* setName, const char* instanceName,
                             uint32_t vertices, uint32_t primitive, VRDX::PShaderInstance* shaderInstance,
                             VRDX::PRenderStreamInstance*& instance, VRDX::PSegmentSet*& set,
                             VRDX::PRenderDataSource*& source);
    // Deletes an element's geometry: its render instance, its segment set (which takes the data source and its
    // streams) and the streams' data blocks, and clears the four pointers. The caller holds the database's
    // writer lock.
    static void DeleteGeometry(VRDX::PRenderStreamInstance*& instance, VRDX::PSegmentSet*& set,
                               VRDX::PRenderDataSource*& source);
    void Unbind();
    // The aspect factor of the bound interface's viewport (1 without one).
    float ViewportAspect() const;
};

// The context's batch open for the scope's life: what the user interface renders meanwhile goes to the GL in runs,
// the last at the scope's end.
class cUIDrawScope {
public:
    cUIDrawScope() { cUIDrawContext::Get().batch.Begin(); }
    ~cUIDrawScope() { cUIDrawContext::Get().batch.End(); }
    cUIDrawScope(const cUIDrawScope&) = delete;
    cUIDrawScope& operator=(const cUIDrawScope&) = delete;
};
