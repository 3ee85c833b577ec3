#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/database/PDatabase.h"

namespace VRDX {
class PRenderDataSource;
class PRenderInterface;
class PRenderStreamInstance;
class PSegmentSet;
class PShaderGroup;
class PShaderInstance;
class PShaderProgram;
class PTexture;
}

/*
===============================================================================

    cUIDrawBatch

    The user interface's draws gathered into runs: while a batch is open,
    images and texts hand their vertices and what their shaders would be
    given (a cUIDrawKey) instead of drawing; consecutive elements with an
    equal key (the same programs, texture, transform rows, fragment
    constant and alpha write) make one run, which goes to the render
    interface as one buffer of triangles in one draw, through a shader
    group and instance of the batch's own set exactly as the elements'
    own would be. A key that differs from the run's draws the run first,
    so the runs reach the GL in the order the elements were rendered and
    every pixel comes out as it did element by element (a strip of four
    becomes the same two triangles, in the strip's vertex order).

    Batches nest; the outermost end draws what is left. Whatever draws
    otherwise through the draw context (DrawAtOnce) draws the pending run
    first. Screens open a batch around their elements:

        cUIDrawScope scope;                     // the context's batch open
        for (...) element->Render();            // gathered, drawn in runs
                                                // the rest drawn at the scope's end

    The batch's render objects live in the draw context's database and
    are made on the first run; Release deletes them (the context's Unbind
    does). Vertices are copied when added: an element may change after
    its Render. Main thread only.

===============================================================================
*/
struct cUIDrawKey {
    VRDX::PShaderProgram* vertexProgram = nullptr;
    VRDX::PShaderProgram* fragmentProgram = nullptr;
    VRDX::PTexture* texture = nullptr;              // the programs' "textureMap"
    float rows[4][4] = {};                          // lTransform0 to lTransform3
    const char* constantName = nullptr;             // the fragment program's one constant (static text)
    uint32_t constantSize = 1;                      // 1: a float; 4: a vector
    float constant[4] = {};
    bool alphaWrite = false;                        // the pass's colour mask for alpha

    // The programs and alpha write of an element's shader group; false (a group the batch cannot draw as it
    // would) without it or for a group of more than one pass.
    static bool FromGroup(const VRDX::PShaderGroup* group, cUIDrawKey* key);
    bool operator==(const cUIDrawKey& other) const;
};

class cUIDrawBatch {
public:
    void Begin() { ++mDepth; }
    // The outermost end draws the pending run.
    void End();
    bool IsOpen() const { return mDepth > 0; }

    // Adds the first `count` vertices of the source's three streams (position, texture coordinate, colour:
    // two, two and four floats); with `strip` they are a strip of four, added as its two triangles. A key
    // other than the pending run's draws that run first. False (nothing added) when the batch is not open or
    // the source lacks a stream: the caller draws at once.
    bool Add(const cUIDrawKey& key, const VRDX::PRenderDataSource* source, uint32_t count, bool strip);
    // Draws the pending run, if any, and empties it.
    void Flush();
    // Forgets the pending run and deletes the batch's render objects (under the database's writer lock; when
    // the database is gone they went with it).
    void Release();

    // Draws so far (runs that reached the render interface), for tests and benchmarks.
    uint32_t GetDrawCount() const { return mDrawCount; }

private:
    // The shader group, instance and geometry of one pair of programs.
    struct cPipe {
        VRDX::PShaderProgram* vertexProgram = nullptr;
        VRDX::PShaderProgram* fragmentProgram = nullptr;
        VRDX::PShaderGroup* group = nullptr;
        VRDX::PShaderInstance* instance = nullptr;
        VRDX::PSegmentSet* set = nullptr;
        VRDX::PRenderDataSource* source = nullptr;
        VRDX::PRenderStreamInstance* renderInstance = nullptr;
        uint32_t capacity = 0;                      // vertices the streams hold
        VRDX::PTexture* texture = nullptr;          // as set on the instance
        bool alphaWrite = false;                    // as set on the pass
    };

    cPipe* FindPipe();
    cPipe* ReadyPipe(VRDX::PDatabaseKey key, uint32_t vertices);
    bool MakePipe(VRDX::PDatabase* database, cPipe& pipe);
    bool Fill(cPipe& pipe, uint32_t vertices);
    bool MakeGeometry(VRDX::PDatabase* database, cPipe& pipe, uint32_t vertices);
    void ApplyKey(cPipe& pipe);

    uint32_t mDepth = 0;
    cUIDrawKey mKey;
    std::vector<float> mPositions;                  // the pending run: 2 floats a vertex
    std::vector<float> mUVs;                        // 2
    std::vector<float> mColours;                    // 4
    std::vector<cPipe> mPipes;
    VRDX::PDatabaseKey mDatabase = 0;               // where the pipes live
    uint32_t mDrawCount = 0;
};
