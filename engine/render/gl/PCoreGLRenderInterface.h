#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

#include "engine/render/interface/PRenderInterface.h"

typedef struct _CGcontext* CGcontext;

namespace VRDX {

class PFreelist;
class PGLContext;
class PRenderInterfaceBound;
class PRenderStream;
struct PCoreGLTexelRow;

// Reads and drops every GL error left by earlier calls (printing each in debug builds), so that the next
// glGetError answers for the calls after it alone.
void drainGLErrors();

// What the OpenGL back end keeps for one bound object: the object it belongs to, linked into one of the
// interface's binding lists.
struct PRenderInterfaceBoundData : PRenderBinding {
    virtual ~PRenderInterfaceBoundData() = default;
    PRenderInterfaceBoundData* previous = nullptr;
    PRenderInterfaceBoundData* next = nullptr;
    PRenderInterfaceBound* owner = nullptr;
};

// The calls of the Cg layer that the stream parameters make; the Cg handler installs them. An empty slot
// does nothing.
struct PCoreGLVaryingCalls {
    void (*setPointer)(void* parameter, GLint components, GLenum type, GLsizei stride, const void* pointer);
    void (*enableClientState)(void* parameter);
    void (*disableClientState)(void* parameter);
    void (*setValue4)(void* parameter, const float* values);
    bool (*isNormalResource)(void* parameter); // a parameter bound to the normal takes 3 components
    void (*applyHeldStates)();                 // the arrays' and programs' switches held back, made before a draw
};

/*
===============================================================================

    PCoreGLRenderInterface

    The render interface over OpenGL: a compatibility context from the GL
    platform layer, GL 1.1 called directly and everything newer through
    the entry table of PCoreGLExtensions. What it keeps per object is a
    GL texture (PCoreGLTextureRTTData) or a GL buffer
    (PCoreGLBufferBinding), each on one of the interface's three binding
    lists; render targets are textures attached to the interface's one
    framebuffer object.

    The application makes the interface (engine heap) and calls
    initialiseContext once with its window record while the record's
    context is current; everything runs on that thread. The destructor
    releases every binding through its owner and leaves no context
    current.

    Render states are set through the setters and kept in the process-wide
    record (PCoreGLRenderState.h). Buffer bindings are cached: GL's array
    and element buffer are bound only when the name changes, so code that
    binds buffers itself goes through bindArrayBuffer and
    bindElementBuffer. Every draw first drains errors left by earlier
    calls, so that its result is its own.

    Shaders are GL shaders (PCoreGLShader.h), found or made for a group
    by createShader; the one shader context is PCoreGLShaderContext. The
    interface owns the Cg context its programs are compiled in (made on
    first use, destroyed with the interface while its GL context is still
    current). The stream parameters make their Cg calls through
    PCoreGLVaryingCalls, which the CoreGL plug-in fills.

        PCoreGLRenderInterface* gl = PMemory::create<PCoreGLRenderInterface>();
        PRenderWindowRecord record = context->getWindowRecord();
        gl->initialiseContext(&record);
        gl->beginScene(11);
        ... draw ...
        gl->endScene();
        PMemory::destroy(gl);

===============================================================================
*/
class PCoreGLRenderInterface : public PRenderInterface {
public:
    struct PCoreGLTextureRTTData : PRenderInterfaceBoundData {
        GLuint name = 0;
        GLuint unpackBuffer = 0;
        GLenum target = GL_TEXTURE_2D;
        bool storageAllocated = false;
    };
    struct PCoreGLBufferBinding : PRenderInterfaceBoundData {
        GLuint buffer = 0;
    };
    // One render target attachment.
    struct PTargetAttachment {
        PTexture* texture = nullptr;
        uint32_t face = 0;
        uint32_t level = 0;
        uint32_t extra = 0;
    };
    // One Cg varying parameter set from an array.
    struct PStreamParameter {
        PStreamParameter* next;
        void* parameter;
        const uint8_t* base;
        const uint8_t* current;
        uint32_t stride;
        uint32_t dataType;
        uint8_t enabled;
        uint8_t perInstance;
    };
    // Texture dirty bits beyond those of PRenderInterfaceBound.
    enum : uint32_t {
        TEXTURE_DIRTY_SAMPLER = 0x10,
        TEXTURE_DIRTY_FACE0 = 0x20, // << face: the face changed, its mip chain must be generated again
        TEXTURE_DIRTY_NEW = 0x7F1   // a new GL texture: data, sampler and every face
    };
    static constexpr uint32_t STREAM_PARAMETER_COUNT = 16;
    static constexpr uint32_t COLOUR_TARGET_COUNT = 4;
    static constexpr uint32_t DEPTH_TARGET_BIT = 16;

    PCoreGLRenderInterface();
    ~PCoreGLRenderInterface() override;
    PElementType* getType() const override { return &staticType; }

    PRenderBinding* createIndexSourceBinding(PRenderIndexSource* source) override;
    PRenderBinding* createDataBlockBinding(PDataBlock* block) override;
    PRenderBinding* createTextureBinding(PTexture* texture) override;
    PRenderBinding* uploadIndexSource(PRenderIndexSource* source, PRenderBinding* binding,
                                      uint32_t dirty) override;
    PRenderBinding* uploadDataBlock(PDataBlock* block, PRenderBinding* binding, uint32_t dirty) override;
    PRenderBinding* uploadTexture(PTexture* texture, PRenderBinding* binding, uint32_t dirty) override;
    void releaseTextureBinding(PRenderBinding* binding) override;
    void releaseDataBlockBinding(PRenderBinding* binding) override;
    void releaseIndexSourceBinding(PRenderBinding* binding) override;

    bool beginScene(uint32_t clearFlags) override; // then clear with the same flags
    bool endScene() override;
    bool clear(uint32_t clearFlags) override;
    void initialiseContext(PRenderWindowRecord* window) override;

    PShaderInterface* createShader(PShaderGroup* group) override; // the group's GL shader; null on failure
    void bindTexture(PTexture* texture) override;
    void loadTextureMatrix(const float matrix[16]) override;
    PResult reservedOperation22(uintptr_t a, uintptr_t b) override; // PE_UNSUPPORTED
    PResult reservedOperation23(uintptr_t a, uintptr_t b) override; // PE_UNSUPPORTED

    void* mapIndexSource(PRenderIndexSource* source) override;
    void* mapDataBlock(PDataBlock* block) override;
    void* lockTexture(PTexture* texture, PTextureLockRecord* lock, uint32_t flags) override;
    void* lockTextureDefault(PTexture* texture) override;
    bool unmapIndexSource(PRenderIndexSource* source) override;
    bool unmapDataBlock(PDataBlock* block) override;
    void unlockTexture(PTexture* texture, PTextureLockRecord* lock, uint32_t flags) override;
    void unlockTextureDefault(PTexture* texture, uint32_t flags) override;
    void* lockTextureRegion(PTexture* texture, PTextureRegionRecord* region, uint32_t flags) override;
    void unlockTextureRegion(PTexture* texture, PTextureRegionRecord* region, uint32_t flags) override;

    bool drawArrays(uint32_t primitive, uint32_t first, uint32_t count) override;
    bool drawElements(uint32_t primitive, uint32_t count, uint32_t indexType, const void* indices) override;
    bool drawIndexSource(PRenderIndexSource* source) override;
    bool drawRangeElements(uint32_t primitive, uint32_t lowest, uint32_t highest, uint32_t count,
                           uint32_t indexType, const void* indices) override;
    bool drawArraysRepeated(uint32_t primitive, uint32_t first, uint32_t count, uint32_t instances) override;
    bool drawIndexSourceRepeated(PRenderIndexSource* source, uint32_t instances) override;

    PShaderContext* createShaderContext(PCameraNode* camera, uint32_t passMask) override; // null while one lives
    bool destroyShaderContext(PShaderContext* context) override;

    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void setScissor(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void setClearColour(float red, float green, float blue, float alpha) override;
    void setClearStencil(uint32_t value) override;
    void setClearDepth(float depth) override;

    PResult setRenderTarget(uint32_t index, PTexture* texture, uint32_t face, uint32_t mip,
                            uint32_t extra) override;
    PResult getRenderTarget(uint32_t index, PRenderTargetRecord* target) override;
    PResult setDepthTarget(PTexture* texture, uint32_t face, uint32_t mip, uint32_t extra) override;
    PResult getDepthTarget(PRenderTargetRecord* target) override;
    PResult copyFramebufferToTexture(PTexture* texture, uint32_t face) override;
    PResult readPixelsToDataBlock(PDataBlock* block, uint32_t width, uint32_t height, int32_t x,
                                  int32_t y) override;
    PResult getViewportSize(uint32_t* width, uint32_t* height, uint32_t* rowSize) override;
    PResult readFramebuffer(void* destination) override;

    PResult allocateDynamicBuffers(uint32_t vertexBytes, uint32_t indices16, uint32_t indices32) override;
    void mapDynamicBuffers(uint32_t set, void** vertices, uint16_t** indices16, uint32_t** indices32) override;
    PResult unmapDynamicBuffers(uint32_t set) override;

    PResult convertTargetsToTextures(PTexelConverter* const* converters, uint32_t converterCount,
                                     PTexture* const* sources, uint32_t sourceCount,
                                     PTexture* const* destinations, uint32_t destinationCount, uintptr_t word1,
                                     uintptr_t word2, uint32_t extra) override;
    PResult convertTargetToTexture(PTexelConverter* converter, PTexture* source, PTexture* destination,
                                   uintptr_t word1, uintptr_t word2, uint32_t face, uint32_t last) override;

    PResult setBlend(bool enable, uint32_t sourceFactor, uint32_t destinationFactor) override;
    PResult setAlphaTest(bool enable, uint32_t compare, float reference) override;
    PResult setAlphaToCoverage(bool enable, uint32_t level) override;
    PResult setBlendEquation(uint32_t colourEquation, uint32_t alphaEquation) override;
    PResult setDepthTest(bool enable, uint32_t compare) override;
    PResult setDepthMask(bool enable) override;
    PResult setCullMode(uint32_t cullType) override;
    PResult setPolygonMode(uint32_t fillType) override;
    PResult setPolygonOffset(bool enable, float factor, float units) override;
    PResult setColourMask(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) override;
    PResult setPointSize(float size) override;
    PResult setPointSpriteCoordReplace(uint32_t mask) override;
    PResult setStencil(bool enable, uint32_t frontCompare, uint32_t frontReference, uint32_t frontMask,
                       uint32_t frontFail, uint32_t frontDepthFail, uint32_t frontPass, uint32_t frontWriteMask,
                       uint32_t backCompare, uint32_t backReference, uint32_t backMask, uint32_t backFail,
                       uint32_t backDepthFail, uint32_t backPass, uint32_t backWriteMask) override;
    PResult setDepthBounds(bool enable, float minimum, float maximum) override;

    PResult drawDebugPrimitives(uint32_t primitive, const float* positions, const float* colours,
                                const uint32_t* indices, uint32_t count, const float* matrix) override;
    PResult drawDebugPrimitivesColoured(uint32_t primitive, const float* positions, const float colour[4],
                                        const uint32_t* indices, uint32_t count, const float* matrix) override;
    PResult drawDebugQuad(PTexture* texture, float left, float bottom, float right, float top) override;
    PResult insertMarker(const char* text) override;
    PResult beginMarker(const char* text) override;
    PResult endMarker() override;
    PRenderObjectCounts getLiveObjects() const override; // the dynamic buffers and the programs included
    PResult beginSampleCount() override; // an occlusion query of GL 1.5
    PResult endSampleCount(uint64_t* samples) override;

    // Cached buffer bindings: GL is called only when the name changes.
    void bindArrayBuffer(GLuint buffer);
    void bindElementBuffer(GLuint buffer);
    GLuint getArrayBuffer() const { return currentArrayBuffer; }
    GLuint getElementBuffer() const { return currentElementBuffer; }

    // A fixed-function array (GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY or GL_TEXTURE_COORD_ARRAY
    // of the client unit the caller selected) from a render stream, enabled; false when the stream has no
    // data type or the array kind is another.
    bool bindArrayFromStream(GLenum array, const PRenderStream* stream);
    // The vertex arrays switched off through the varying calls since the last draw are left on in GL until
    // a draw (one switched on again before it never goes off), and the programs bound and unbound reach GL
    // only then (a pass that binds the programs the last one left changes nothing); this makes both now:
    // before arrays or programs are switched in GL directly or GL's program state is read back. The render
    // states held back (PCoreGLRenderState.h) are sent with them.
    void applyHeldStates();
    // A Cg varying parameter from a render stream, through a record of the stream-parameter pool; false
    // (with a diagnostic, nothing bound) when all records are in use.
    bool bindStreamParameter(void* parameter, const PRenderStream* stream);
    void unbindStreamParameter(void* parameter); // every active record of the parameter back to the pool
    uint32_t getFreeStreamParameterCount() const;

    // The texture's binding of this interface when it has a GL texture (nothing made or updated).
    PCoreGLTextureRTTData* findTextureBinding(PTexture* texture);
    // Counts the textures made or brought up to date: each binds its texture on the active unit and leaves
    // none bound there, so that a unit set before it may have lost its texture.
    uint32_t getTextureUploadCount() const { return textureUploads; }
    // The Cg layer keeps the texture each unit holds (a sampler given it again sends nothing) and holds a
    // sampler's emptying back until a draw reads its unit: every texture bind or delete made beside it goes
    // through bindTextureName or deleteTextureName, and every read of GL's texture bindings or other change
    // of them follows touchTextureBindings (the emptyings held are made, the units' textures are asked again).
    static void touchTextureBindings();
    static void bindTextureName(GLenum target, GLuint name); // on the active unit
    static void deleteTextureName(GLuint name);

    // The Cg context of this interface's programs; null when none can be made.
    CGcontext getCgContext();

    // State that the other operations work from.
    void* getWindow() const { return window; }
    PGLContext* getContext() const { return context; }
    bool arePbufferTexturesAvailable() const { return pbufferTexturesAvailable; }
    GLuint getFramebufferObject() const { return framebufferObject; }
    uint32_t getAttachmentMask() const { return attachmentMask; }
    const int32_t* getSavedViewport() const { return savedViewport; }
    const float* getClearColour() const { return clearColour; }

    // The GL array type and component count of an engine data type; false for types without one (the
    // registered types).
    static bool toGLDataType(uint32_t dataTypeId, GLenum* type, GLint* components);
    // The GL mode of a primitive code; false above PRIMITIVE_NONE. *pointSprite for point sprites.
    static bool toGLPrimitive(uint32_t primitive, GLenum* mode, bool* pointSprite);

    static PCoreGLVaryingCalls varyingCalls;
    static uint32_t getLiveCount();                    // interfaces alive in the process
    static PFreelist* getBufferBindingPool();          // "PCoreGLBufferBinding"; null while none is alive

    static PElementType staticType; // plain class under PRenderInterface

private:
    struct PBindingList {
        PRenderInterfaceBoundData* first = nullptr;
        uint32_t count = 0;
        void add(PRenderInterfaceBoundData* binding);
        void remove(PRenderInterfaceBoundData* binding);
    };

    // Textures.
    PCoreGLTextureRTTData* asTextureBinding(PRenderBinding* binding) const;
    void updateSampler(PCoreGLTextureRTTData* binding, PTexture* texture);
    void uploadLevels(PTexture* texture, GLenum target, const PCoreGLTexelRow& row);
    GLenum allocateTargetStorage(PCoreGLTextureRTTData* binding, PTexture* texture, const PCoreGLTexelRow& row);
    bool uploadConverted(PTexture* destination, PCoreGLTextureRTTData* binding, GLenum target, uint32_t width,
                         uint32_t height, const void* pixels);

    // Buffers and draws.
    PCoreGLBufferBinding* makeBufferBinding(PRenderInterfaceBound* owner, PBindingList* list);
    void releaseBufferBinding(PRenderBinding* binding, PBindingList* list, GLuint* cached);
    PCoreGLBufferBinding* findBufferBinding(PRenderInterfaceBound* object);
    // Where a vertex or index pointer is drawn from: a mapped dynamic half, the object's own buffer or
    // client memory. The answer is the pointer to hand GL; *buffer the GL buffer to bind.
    const void* resolveVertexPointer(PDataBlock* block, uint32_t offset, GLuint* buffer);
    bool findDynamicIndexHalf(const void* pointer, GLuint* buffer, const void** offset) const;
    bool finishDraw(bool pointSprite);
    void applyDrawStates(bool pointSprite); // applyHeldStates, the point-sprite mask only for point sprites
    bool drawIndexSourceOnce(PRenderIndexSource* source);
    void resetPerInstanceParameters();
    void advancePerInstanceParameters();

    // Render targets.
    void setDrawBuffers(uint32_t mask);
    void restoreWindow();
    GLenum getAttachTarget(PTexture* texture, PCoreGLTextureRTTData* binding, uint32_t face) const;
    PTexture* getReadSource() const;
    PResult prepareTargetTexture(PTexture* texture, PCoreGLTextureRTTData** binding);
    // Attaches a texture whose format suits the attachment (null: detaches it) at its framebuffer point;
    // bit is its bit of the attachment mask.
    PResult attachTarget(PTargetAttachment& attachment, GLenum point, uint32_t bit, PTexture* texture,
                         uint32_t face, uint32_t mip, uint32_t extra);

    CGcontext cgContext = nullptr;
    GLuint currentArrayBuffer = 0;
    GLuint currentElementBuffer = 0;
    void* window = nullptr;
    PGLContext* context = nullptr;
    bool pbufferTexturesAvailable = true;
    GLuint framebufferObject = 0;
    uint32_t attachmentMask = 0;
    PTargetAttachment colourTargets[COLOUR_TARGET_COUNT];
    PTargetAttachment depthTarget;
    int32_t savedViewport[4] = {0, 0, 0, 0};
    float clearColour[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    float clearDepth = 1.0f;
    PTexture* pbufferTarget = nullptr; // never set by this back end
    uint32_t pbufferExtra = 0;
    uint32_t dynamicVertexSize = 0;
    uint32_t dynamicIndexSize = 0;
    uint32_t dynamicIndex16Size = 0;
    GLuint dynamicVertexBuffers[2] = {0, 0};
    GLuint dynamicIndexBuffers[2] = {0, 0};
    uint8_t* mappedVertices[2] = {nullptr, nullptr};
    uint8_t* mappedIndices[2] = {nullptr, nullptr}; // as mapped: the pointers handed out are aligned to 16
    PBindingList textureBindings;
    uint32_t textureUploads = 0;
    PBindingList vertexBufferBindings;
    PBindingList indexBufferBindings;
    PStreamParameter streamParameters[STREAM_PARAMETER_COUNT];
    PStreamParameter* freeStreamParameters = nullptr;
    PStreamParameter* activeStreamParameters = nullptr;
    GLuint sampleQuery = 0;             // made on the first count
    bool sampleCounting = false;
};

} // namespace VRDX
