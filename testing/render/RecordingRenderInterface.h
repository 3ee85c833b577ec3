/*
 * Stands between drawing code and a test as a render interface that needs no GPU. Calls take one
 * of two paths: those on bindings end in the per-kind counts and the live set, the others end as
 * text in log. A test sets the public knobs, runs the code that draws through a PRenderInterface,
 * then reads getCounts, getLiveBindingCount and log. The bindings belong to the interface, so it
 * must outlive the code that still holds one. ShaderRecordingInterface derives from it and
 * replaces the shader, context and dynamic buffer calls.
 */
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "engine/render/interface/PRenderInterface.h"

namespace VRDX::Testing {

/*
===============================================================================

    RecordingRenderInterface

    A render interface without a graphics library, for tests of the code
    that draws through one. Bindings of index sources, data blocks and
    textures are small heap records (Binding) counted per kind on create,
    upload and release, with the dirty bits of the last upload; render
    instances keep the base class's answers. Every other operation appends
    one line to log ("drawArrays 4 0 12", "setStencil 1 ...") and answers
    success, or drawResult for the draws. Bindings still alive when the
    interface goes are freed with it.

    Knobs: refuseBindings makes create answer null; replaceOnUpload makes
    upload answer a new binding (the old one released), as a back end that
    reallocates does; dropOnUpload makes upload release the binding and
    answer null (the back end keeps no copy any more).

===============================================================================
*/
class RecordingRenderInterface : public PRenderInterface {
public:
    // The values index counts, so KIND_COUNT must stay last: with three kinds it is 3, the array's
    // length, and no kind itself. A new kind goes before it.
    enum Kind { INDEX_SOURCE, DATA_BLOCK, TEXTURE, KIND_COUNT };
    // Kept per kind and not per binding: uploads of two data blocks add up in one record.
    struct Counts {
        uint32_t creates = 0;
        uint32_t uploads = 0;
        uint32_t releases = 0;
        // Holds the newest upload's bits and no union: dirty 1 followed by dirty 2 leaves 2, not
        // 3. It is 0 before the first upload too, so read uploads to tell the cases apart.
        uint32_t lastDirty = 0;
    };
    // A caller gets the PRenderBinding base; reaching these fields takes a cast to Binding. They
    // have no initial values, so whoever makes a binding must fill in all three.
    struct Binding : PRenderBinding {
        Kind kind;
        const void* owner;
        // Tells bindings apart where the address can't, since the heap may give a new binding the
        // address of a freed one.
        uint32_t serial; // the how-manieth binding this interface made
    };

    RecordingRenderInterface() = default;
    ~RecordingRenderInterface() override;

    PRenderBinding* createIndexSourceBinding(PRenderIndexSource* source) override;
    PRenderBinding* createDataBlockBinding(PDataBlock* block) override;
    PRenderBinding* createTextureBinding(PTexture* texture) override;
    // The caller must go on with the pointer it gets back and forget the one it passed in: with
    // replaceOnUpload that one is already released, and with dropOnUpload there is none left.
    PRenderBinding* uploadIndexSource(PRenderIndexSource* source, PRenderBinding* binding,
                                      uint32_t dirty) override;
    PRenderBinding* uploadDataBlock(PDataBlock* block, PRenderBinding* binding, uint32_t dirty) override;
    PRenderBinding* uploadTexture(PTexture* texture, PRenderBinding* binding, uint32_t dirty) override;
    void releaseTextureBinding(PRenderBinding* binding) override;
    void releaseDataBlockBinding(PRenderBinding* binding) override;
    void releaseIndexSourceBinding(PRenderBinding* binding) override;

    bool clear(uint32_t clearFlags) override;
    void initialiseContext(PRenderWindowRecord* window) override;
    PShaderInterface* createShader(PShaderGroup* group) override;
    void bindTexture(PTexture* texture) override;
    void loadTextureMatrix(const float matrix[16]) override;
    PResult reservedOperation22(uintptr_t a, uintptr_t b) override;
    PResult reservedOperation23(uintptr_t a, uintptr_t b) override;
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
    // In the log's "drawArrays 4 0 12" the numbers are primitive 4, first 0 and count 12, in
    // parameter order.
    bool drawArrays(uint32_t primitive, uint32_t first, uint32_t count) override;
    bool drawElements(uint32_t primitive, uint32_t count, uint32_t indexType, const void* indices) override;
    bool drawIndexSource(PRenderIndexSource* source) override;
    bool drawRangeElements(uint32_t primitive, uint32_t lowest, uint32_t highest, uint32_t count,
                           uint32_t indexType, const void* indices) override;
    bool drawArraysRepeated(uint32_t primitive, uint32_t first, uint32_t count, uint32_t instances) override;
    bool drawIndexSourceRepeated(PRenderIndexSource* source, uint32_t instances) override;
    PShaderContext* createShaderContext(PCameraNode* camera, uint32_t passMask) override;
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
    // Size comes before position here, the reverse of setViewport and setScissor, and the integer
    // types convert silently.
    PResult readPixelsToDataBlock(PDataBlock* block, uint32_t width, uint32_t height, int32_t x,
                                  int32_t y) override;
    PResult getViewportSize(uint32_t* width, uint32_t* height, uint32_t* rowSize) override;
    PResult readFramebuffer(void* destination) override;
    // ShaderRecordingInterface overrides this and the next two calls without calling the versions
    // here, so its record of them is in events and log gets no line.
    PResult allocateDynamicBuffers(uint32_t vertexBytes, uint32_t indices16, uint32_t indices32) override;
    void mapDynamicBuffers(uint32_t set, void** vertices, uint16_t** indices16,
                           uint32_t** indices32) override;
    PResult unmapDynamicBuffers(uint32_t set) override;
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
    // Seven front values, then the same seven for the back in the same order. All fourteen are
    // uint32_t, so the compiler can't catch two that are swapped.
    PResult setStencil(bool enable, uint32_t frontCompare, uint32_t frontReference, uint32_t frontMask,
                       uint32_t frontFail, uint32_t frontDepthFail, uint32_t frontPass,
                       uint32_t frontWriteMask, uint32_t backCompare, uint32_t backReference,
                       uint32_t backMask, uint32_t backFail, uint32_t backDepthFail, uint32_t backPass,
                       uint32_t backWriteMask) override;
    PResult setDepthBounds(bool enable, float minimum, float maximum) override;
    PResult drawDebugPrimitives(uint32_t primitive, const float* positions, const float* colours,
                                const uint32_t* indices, uint32_t count, const float* matrix) override;
    PResult drawDebugPrimitivesColoured(uint32_t primitive, const float* positions, const float colour[4],
                                        const uint32_t* indices, uint32_t count,
                                        const float* matrix) override;
    PResult drawDebugQuad(PTexture* texture, float left, float bottom, float right, float top) override;
    PResult insertMarker(const char* text) override;
    PResult beginMarker(const char* text) override;
    PResult endMarker() override;

    // kind must be below KIND_COUNT, as the index isn't checked. The reference follows later
    // calls, so copy the record to compare before and after.
    const Counts& getCounts(Kind kind) const { return counts[kind]; }
    size_t getLiveBindingCount() const { return live.size(); }

    bool refuseBindings = false;
    bool replaceOnUpload = false;
    bool dropOnUpload = false;
    // When false, the draws still log their line, which lets a test see what the caller does after
    // a failed draw.
    bool drawResult = true;
    std::string log;

private:
    PRenderBinding* create(Kind kind, const void* owner);
    PRenderBinding* upload(Kind kind, PRenderBinding* binding, uint32_t dirty);
    void release(Kind kind, PRenderBinding* binding);
    Binding* makeBinding(Kind kind, const void* owner); // a new live binding
    void dropBinding(PRenderBinding* binding);          // out of the live set, deleted
    // The attribute counts the hidden this as argument 1, so format is 2 and the values start at
    // 3; with it the compiler can check the values against the format. A bool passes as int, hence
    // the 1 in "setStencil 1".
    void note(const char* format, ...) __attribute__((format(printf, 2, 3)));

    Counts counts[KIND_COUNT];
    std::set<Binding*> live;
    // Not the same as live.size(), which falls when a binding is dropped.
    uint32_t madeBindings = 0;
};

} // namespace VRDX::Testing
