#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/database/PSimpleListElement.h"
#include "engine/core/types/PBase.h"
#include "engine/render/interface/PRenderTargetRecord.h"

namespace VRDX {

class PCameraNode;
class PDataBlock;
class PRenderIndexSource;
class PRenderInstance;
class PShaderContext;
class PShaderGroup;
class PShaderInterface;
class PTexture;
struct PRenderWindowRecord;
struct PTexelConverter;

// What a render interface keeps for one bound object (a buffer, a texture name ...). Each back end
// derives its own; bound objects only store it and hand it back.
struct PRenderBinding {};

// The objects a back end holds in its graphics library for the engine's records, by kind.
struct PRenderObjectCounts {
    uint32_t textures = 0;
    uint32_t vertexBuffers = 0;
    uint32_t indexBuffers = 0;
    uint32_t framebuffers = 0;
    uint32_t programs = 0;
};

/*
===============================================================================

    PRenderInterface

    The one abstract drawing interface of the engine: everything above it
    (render instances, shaders, textures, data blocks, index sources, the
    traversals, the game) draws only through it. The order of the virtual
    operations is part of the contract; where the base class answers by
    itself, a back end may keep that answer.

    Every render interface sits on a process-wide list from construction
    to destruction and has a serial from a counter that starts at 1 and is
    never reused. Bound objects remember the serial of each interface that
    holds a copy of them and find the interface again with find; a record
    whose interface is gone is simply not released through it. The list
    and the counter belong to the main thread (the one with the graphics
    context) and are not locked.

    Codes: draw operations answer true when the draw went out without an
    error; PE_UNSUPPORTED means the back end lacks the feature, which callers
    take as a request to use their general path. Primitive codes are those of
    PPrimitive.h; index data types are data type ids: DATA_TYPE_UINT for
    32-bit indices, DATA_TYPE_UCHAR for 8-bit, any other for 16-bit.
    Render-state codes are those of the shader group pass tables.

===============================================================================
*/
class PRenderInterface : public PBase, public PSimpleListElement<PRenderInterface> {
public:
    PRenderInterface(); // takes the next serial and joins the head of the list
    PRenderInterface(const PRenderInterface&) = delete;
    PRenderInterface& operator=(const PRenderInterface&) = delete;

    PElementType* getType() const override { return &staticType; }
    ~PRenderInterface() override; // leaves the list

    // Bindings: made on first use of an object, brought up to date with the record's dirty bits, released
    // when the object goes. Render instances get none from the base class.
    virtual PRenderBinding* createRenderInstanceBinding(PRenderInstance* instance);
    virtual PRenderBinding* createIndexSourceBinding(PRenderIndexSource* source) = 0;
    virtual PRenderBinding* createDataBlockBinding(PDataBlock* block) = 0;
    virtual PRenderBinding* createTextureBinding(PTexture* texture) = 0;
    virtual PRenderBinding* uploadRenderInstance(PRenderInstance* instance, PRenderBinding* binding,
                                                 uint32_t dirty); // base: null
    virtual PRenderBinding* uploadIndexSource(PRenderIndexSource* source, PRenderBinding* binding,
                                              uint32_t dirty) = 0;
    virtual PRenderBinding* uploadDataBlock(PDataBlock* block, PRenderBinding* binding, uint32_t dirty) = 0;
    virtual PRenderBinding* uploadTexture(PTexture* texture, PRenderBinding* binding, uint32_t dirty) = 0;
    virtual void releaseTextureBinding(PRenderBinding* binding) = 0;
    virtual void releaseDataBlockBinding(PRenderBinding* binding) = 0;
    virtual void releaseIndexSourceBinding(PRenderBinding* binding) = 0;
    virtual void releaseRenderInstanceBinding(PRenderBinding* binding); // base: nothing

    // Frame. Clear flags: bit 0 colour, bit 1 depth, bit 3 stencil.
    virtual bool beginScene(uint32_t clearFlags); // base: true
    virtual bool endScene();                      // base: true
    virtual bool clear(uint32_t clearFlags) = 0;
    virtual void initialiseContext(PRenderWindowRecord* window) = 0;

    // Shading and textures.
    virtual PShaderInterface* createShader(PShaderGroup* group) = 0; // made on first use
    virtual void bindTexture(PTexture* texture) = 0;
    virtual void loadTextureMatrix(const float matrix[16]) = 0;
    virtual PResult reservedOperation22(uintptr_t a, uintptr_t b) = 0;
    virtual PResult reservedOperation23(uintptr_t a, uintptr_t b) = 0;

    // Mapping and locking: a write pointer into the bound storage, null without a binding or when the
    // texture cannot be locked. Unmapping answers whether the storage kept its contents while mapped
    // (false without a binding); unlocking uploads.
    virtual void* mapIndexSource(PRenderIndexSource* source) = 0;
    virtual void* mapDataBlock(PDataBlock* block) = 0;
    virtual void* lockTexture(PTexture* texture, PTextureLockRecord* lock, uint32_t flags) = 0;
    virtual void* lockTextureDefault(PTexture* texture) = 0; // mip 0, face 0, option 1, flags 0
    virtual bool unmapIndexSource(PRenderIndexSource* source) = 0;
    virtual bool unmapDataBlock(PDataBlock* block) = 0;
    virtual void unlockTexture(PTexture* texture, PTextureLockRecord* lock, uint32_t flags) = 0;
    virtual void unlockTextureDefault(PTexture* texture, uint32_t flags) = 0;
    virtual void* lockTextureRegion(PTexture* texture, PTextureRegionRecord* region, uint32_t flags) = 0;
    virtual void unlockTextureRegion(PTexture* texture, PTextureRegionRecord* region, uint32_t flags) = 0;

    // Drawing. The repeated forms repeat the plain draw once per instance and answer true only when every
    // repetition did.
    virtual bool drawArrays(uint32_t primitive, uint32_t first, uint32_t count) = 0;
    virtual bool drawElements(uint32_t primitive, uint32_t count, uint32_t indexType,
                              const void* indices) = 0;
    virtual bool drawIndexSource(PRenderIndexSource* source) = 0; // from its binding, else its memory
    virtual bool drawRangeElements(uint32_t primitive, uint32_t lowest, uint32_t highest, uint32_t count,
                                   uint32_t indexType, const void* indices) = 0;
    virtual bool drawArraysRepeated(uint32_t primitive, uint32_t first, uint32_t count,
                                    uint32_t instances) = 0;
    virtual bool drawIndexSourceRepeated(PRenderIndexSource* source, uint32_t instances) = 0;
    virtual bool drawIndexSourceInstanced(PRenderIndexSource* source, uint32_t instances); // base: true

    // Every draw with shader groups is bracketed by a shader context; callers stop with PE_OUT_OF_MEMORY
    // without one.
    virtual PShaderContext* createShaderContext(PCameraNode* camera, uint32_t passMask) = 0;
    virtual bool destroyShaderContext(PShaderContext* context) = 0;

    // Viewport and clear values. setViewport sets the scissor too; without a render target bound it is
    // remembered as the back buffer's viewport.
    virtual void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void setScissor(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void setClearColour(float red, float green, float blue, float alpha) = 0;
    virtual void setClearStencil(uint32_t value) = 0;
    virtual void setClearDepth(float depth) = 0;

    // Render targets: four colour targets (0..3) and one depth target; a null texture detaches.
    // PE_UNSUPPORTED without framebuffer objects and, for an index above 0, without draw buffers;
    // PE_INVALID_VALUE for an index above 3 or a texture that cannot be that target.
    virtual PResult setRenderTarget(uint32_t index, PTexture* texture, uint32_t face, uint32_t mip,
                                    uint32_t extra) = 0;
    virtual PResult getRenderTarget(uint32_t index, PRenderTargetRecord* target) = 0;
    virtual PResult setDepthTarget(PTexture* texture, uint32_t face, uint32_t mip, uint32_t extra) = 0;
    virtual PResult getDepthTarget(PRenderTargetRecord* target) = 0;
    virtual PResult copyFramebufferToTexture(PTexture* texture, uint32_t face) = 0;
    virtual PResult readPixelsToDataBlock(PDataBlock* block, uint32_t width, uint32_t height, int32_t x,
                                          int32_t y) = 0;
    virtual PResult getViewportSize(uint32_t* width, uint32_t* height, uint32_t* rowSize) = 0;
    virtual PResult readFramebuffer(void* destination) = 0;

    // Dynamic buffers: two sets (0 and 1) of a vertex and an index buffer; the caller fills one while the
    // other may still be drawn. All-zero sizes free them. PE_NOT_INITIALIZED without buffer objects,
    // PE_OUT_OF_RANGE for another set.
    virtual PResult allocateDynamicBuffers(uint32_t vertexBytes, uint32_t indices16, uint32_t indices32) = 0;
    virtual void mapDynamicBuffers(uint32_t set, void** vertices, uint16_t** indices16,
                                   uint32_t** indices32) = 0;
    virtual PResult unmapDynamicBuffers(uint32_t set) = 0;

    // Conversions of the current render target into a texture through a texel converter; the batch and
    // packet operations. The base class has none of these features.
    virtual PResult convertTargetsToTextures(PTexelConverter* const* converters, uint32_t converterCount,
                                             PTexture* const* sources, uint32_t sourceCount,
                                             PTexture* const* destinations, uint32_t destinationCount,
                                             // PE_UNSUPPORTED
                                             uintptr_t word1, uintptr_t word2, uint32_t extra);
    virtual PResult convertTargetToTexture(PTexelConverter* converter, PTexture* source,
                                           PTexture* destination, uintptr_t word1, uintptr_t word2,
                                           uint32_t face, uint32_t last);                   // PE_UNSUPPORTED
    virtual PResult openBatchRecord(void** batch);                                          // PE_UNSUPPORTED
    virtual uintptr_t getPacketIndexData(uint32_t vertexCount, PRenderIndexSource* source); // 0
    virtual PResult closeBatchRecord(void* batch);                                          // PE_UNSUPPORTED
    virtual PResult drawPacketStream(uintptr_t word);                                       // PE_UNSUPPORTED
    virtual void* getPacketContext();                                                       // null
    virtual PResult submitPacket(uintptr_t w0, uintptr_t w1, uintptr_t w2, uintptr_t w3, uintptr_t w4,
                                 uintptr_t w5, uintptr_t w6, uintptr_t w7); // 0
    virtual PResult reservedOperation67(uintptr_t a, uintptr_t b);          // PE_UNSUPPORTED

    // Render states, set at once and kept as the default state that pass switching returns to.
    // PE_INVALID_VALUE for a code the back end cannot express.
    virtual PResult setBlend(bool enable, uint32_t sourceFactor, uint32_t destinationFactor) = 0;
    virtual PResult setAlphaTest(bool enable, uint32_t compare, float reference) = 0;
    virtual PResult setAlphaToCoverage(bool enable, uint32_t level) = 0;
    virtual PResult setBlendEquation(uint32_t colourEquation, uint32_t alphaEquation) = 0;
    virtual PResult setDepthTest(bool enable, uint32_t compare) = 0;
    virtual PResult setDepthMask(bool enable) = 0;
    virtual PResult setCullMode(uint32_t cullType) = 0;
    virtual PResult setPolygonMode(uint32_t fillType) = 0;
    virtual PResult setPolygonOffset(bool enable, float factor, float units) = 0;
    virtual PResult setColourMask(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) = 0;
    virtual PResult setPointSize(float size) = 0;
    virtual PResult setPointSpriteCoordReplace(uint32_t mask) = 0;
    virtual PResult setStencil(bool enable, uint32_t frontCompare, uint32_t frontReference,
                               uint32_t frontMask, uint32_t frontFail, uint32_t frontDepthFail,
                               uint32_t frontPass, uint32_t frontWriteMask, uint32_t backCompare,
                               uint32_t backReference, uint32_t backMask, uint32_t backFail,
                               uint32_t backDepthFail, uint32_t backPass, uint32_t backWriteMask) = 0;
    // setStencil with the same seven values for the front and the back.
    virtual PResult setStencilBothFaces(bool enable, uint32_t compare, uint32_t reference, uint32_t mask,
                                        uint32_t fail, uint32_t depthFail, uint32_t pass, uint32_t writeMask);
    virtual PResult setDepthBounds(bool enable, float minimum, float maximum) = 0;

    // Debug drawing and markers. Positions and colours have four floats each; indices are 32-bit.
    virtual PResult drawDebugPrimitives(uint32_t primitive, const float* positions, const float* colours,
                                        const uint32_t* indices, uint32_t count, const float* matrix) = 0;
    virtual PResult drawDebugPrimitivesColoured(uint32_t primitive, const float* positions,
                                                const float colour[4], const uint32_t* indices,
                                                uint32_t count, const float* matrix) = 0;
    virtual PResult drawDebugQuad(PTexture* texture, float left, float bottom, float right, float top) = 0;
    virtual PResult insertMarker(const char* text) = 0;
    virtual PResult beginMarker(const char* text) = 0;
    virtual PResult endMarker() = 0;

    // What the back end holds alive now, for the figures of long runs (a count that only grows is a leak).
    virtual PRenderObjectCounts getLiveObjects() const; // base: none

    // Counting the samples the draws between the two calls write (those the alpha, depth and stencil tests
    // pass): end waits for those draws and answers the count. One count at a time; PE_UNSUPPORTED without the
    // feature (base), PE_INVALID_VALUE for an end without a begin or a null count.
    virtual PResult beginSampleCount();
    virtual PResult endSampleCount(uint64_t* samples);

    uint32_t getSerial() const { return serial; }

    static PRenderInterface* find(uint32_t serial); // the live interface with that serial, or null
    static PRenderInterface* getFirst();            // the newest; the others follow through next

    static PElementType staticType; // plain class under PBase

private:
    uint32_t serial;
};

} // namespace VRDX
