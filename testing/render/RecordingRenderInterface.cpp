/*
 * Stands in for a graphics interface by writing calls down instead of carrying them out. Most
 * operations pass their arguments to note, which adds a line of text to log, and then give a fixed
 * answer or drawResult. Bindings take another road: the create, upload and release calls for index
 * sources, data blocks and textures go through three shared helpers, which count per Kind and keep
 * the existing Binding objects in live. Switches such as refuseBindings and dropOnUpload make
 * those helpers act out the less usual answers.
 */
#include "testing/render/RecordingRenderInterface.h"

#include <cstdarg>
#include <cstdio>

#include "engine/render/interface/PShaderContext.h"

namespace VRDX::Testing {

// Frees the bindings nobody released. dropBinding takes a binding out of live before deleting it,
// so none is deleted twice here.
RecordingRenderInterface::~RecordingRenderInterface() {
    for (Binding* binding : live) {
        delete binding;
    }
}

// Takes printf arguments, so the format has to match their types. The buffer holds 511 characters
// and the terminator; longer text is cut there, and the newline is added afterwards, so even a cut
// line is ended.
void RecordingRenderInterface::note(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    log += line;
    log += "\n";
}

// The new binding belongs to live until dropBinding. The serial grows by one each time, which
// tells a replacement from its predecessor even when the allocator hands out the same address
// again.
RecordingRenderInterface::Binding* RecordingRenderInterface::makeBinding(Kind kind, const void* owner) {
    Binding* binding = new Binding();
    binding->kind = kind;
    binding->owner = owner;
    binding->serial = ++madeBindings;
    live.insert(binding);
    return binding;
}

// The binding must be one that makeBinding made here, as the cast is unchecked. Its pointer is
// dead afterwards. Null does nothing, since live holds no null and deleting null has no effect.
void RecordingRenderInterface::dropBinding(PRenderBinding* binding) {
    live.erase(static_cast<Binding*>(binding));
    delete static_cast<Binding*>(binding);
}

// The request is counted even when refuseBindings turns it down; in that case the caller gets null
// and live is unchanged.
PRenderBinding* RecordingRenderInterface::create(Kind kind, const void* owner) {
    counts[kind].creates++;
    return refuseBindings ? nullptr : makeBinding(kind, owner);
}

// The caller must go on with the returned pointer, not the one passed in. There are three
// outcomes: dropOnUpload frees the binding and answers null, replaceOnUpload frees it and answers
// a new one, and with neither set the same binding comes back. dropOnUpload wins when both are
// set.
PRenderBinding* RecordingRenderInterface::upload(Kind kind, PRenderBinding* binding, uint32_t dirty) {
    counts[kind].uploads++;
    counts[kind].lastDirty = dirty;
    if (dropOnUpload) {
        dropBinding(binding);
        return nullptr;
    }
    if (!replaceOnUpload) {
        return binding;
    }
    // Read before the drop, which frees the object holding it. After one create and one replacing
    // upload, creates and uploads are both 1 while two serials have been used.
    const void* owner = static_cast<Binding*>(binding)->owner;
    dropBinding(binding);
    return makeBinding(kind, owner);
}

// Only releases asked for by the caller are counted here; bindings dropped inside upload do not
// add to releases.
void RecordingRenderInterface::release(Kind kind, PRenderBinding* binding) {
    counts[kind].releases++;
    dropBinding(binding);
}

// The source is kept only as the binding's owner, an untyped pointer that is not followed here.
PRenderBinding* RecordingRenderInterface::createIndexSourceBinding(PRenderIndexSource* source) {
    return create(INDEX_SOURCE, source);
}

PRenderBinding* RecordingRenderInterface::createDataBlockBinding(PDataBlock* block) {
    return create(DATA_BLOCK, block);
}

PRenderBinding* RecordingRenderInterface::createTextureBinding(PTexture* texture) {
    return create(TEXTURE, texture);
}

// The source itself is not looked at; the binding and the dirty value decide everything, and the
// last dirty value stays readable in the counts of its kind.
PRenderBinding* RecordingRenderInterface::uploadIndexSource(PRenderIndexSource*, PRenderBinding* binding,
                                                            uint32_t dirty) {
    return upload(INDEX_SOURCE, binding, dirty);
}

PRenderBinding* RecordingRenderInterface::uploadDataBlock(PDataBlock*, PRenderBinding* binding,
                                                          uint32_t dirty) {
    return upload(DATA_BLOCK, binding, dirty);
}

PRenderBinding* RecordingRenderInterface::uploadTexture(PTexture*, PRenderBinding* binding, uint32_t dirty) {
    return upload(TEXTURE, binding, dirty);
}

// The kind comes from the method called, not from the binding's own kind field, so the count shows
// which release the caller chose.
void RecordingRenderInterface::releaseTextureBinding(PRenderBinding* binding) {
    release(TEXTURE, binding);
}

void RecordingRenderInterface::releaseDataBlockBinding(PRenderBinding* binding) {
    release(DATA_BLOCK, binding);
}

void RecordingRenderInterface::releaseIndexSourceBinding(PRenderBinding* binding) {
    release(INDEX_SOURCE, binding);
}

// Flags are logged in decimal, so a mask of 0x11 reads "clear 17".
bool RecordingRenderInterface::clear(uint32_t clearFlags) {
    note("clear %u", clearFlags);
    return true;
}

// The cast to void* is what %p requires. The text of a pointer differs between platforms and runs,
// so an expected line has to be formatted from the same pointer.
void RecordingRenderInterface::initialiseContext(PRenderWindowRecord* window) {
    note("initialiseContext %p", (void*)window);
}

// Answers null after logging, so a group gets no shader from this class; CountingRenderInterface
// overrides it to hand one out.
PShaderInterface* RecordingRenderInterface::createShader(PShaderGroup* group) {
    note("createShader %p", (void*)group);
    return nullptr;
}

void RecordingRenderInterface::bindTexture(PTexture* texture) {
    note("bindTexture %p", (void*)texture);
}

// Only the first of the 16 elements is logged: an identity matrix gives "loadTextureMatrix 1", and
// so does any other matrix starting with 1.
void RecordingRenderInterface::loadTextureMatrix(const float matrix[16]) {
    note("loadTextureMatrix %g", matrix[0]);
}

// Leaves no line in the log; the error code is the only sign of the call.
PResult RecordingRenderInterface::reservedOperation22(uintptr_t, uintptr_t) {
    return PE_UNSUPPORTED;
}

PResult RecordingRenderInterface::reservedOperation23(uintptr_t, uintptr_t) {
    return PE_UNSUPPORTED;
}

// There is no memory behind the source, so the answer is null and the caller must not write
// through it.
void* RecordingRenderInterface::mapIndexSource(PRenderIndexSource* source) {
    note("mapIndexSource %p", (void*)source);
    return nullptr;
}

void* RecordingRenderInterface::mapDataBlock(PDataBlock* block) {
    note("mapDataBlock %p", (void*)block);
    return nullptr;
}

// The lock record is neither read nor filled in; the line holds the texture and the flags, and the
// caller gets null.
void* RecordingRenderInterface::lockTexture(PTexture* texture, PTextureLockRecord*, uint32_t flags) {
    note("lockTexture %p %u", (void*)texture, flags);
    return nullptr;
}

void* RecordingRenderInterface::lockTextureDefault(PTexture* texture) {
    note("lockTextureDefault %p", (void*)texture);
    return nullptr;
}

// Answers false, in step with mapIndexSource, which mapped nothing.
bool RecordingRenderInterface::unmapIndexSource(PRenderIndexSource* source) {
    note("unmapIndexSource %p", (void*)source);
    return false;
}

bool RecordingRenderInterface::unmapDataBlock(PDataBlock* block) {
    note("unmapDataBlock %p", (void*)block);
    return false;
}

void RecordingRenderInterface::unlockTexture(PTexture* texture, PTextureLockRecord*, uint32_t flags) {
    note("unlockTexture %p %u", (void*)texture, flags);
}

void RecordingRenderInterface::unlockTextureDefault(PTexture* texture, uint32_t flags) {
    note("unlockTextureDefault %p %u", (void*)texture, flags);
}

// The region record is left out of the log, so locks of two different regions with equal flags
// give the same line.
void* RecordingRenderInterface::lockTextureRegion(PTexture* texture, PTextureRegionRecord*, uint32_t flags) {
    note("lockTextureRegion %p %u", (void*)texture, flags);
    return nullptr;
}

void RecordingRenderInterface::unlockTextureRegion(PTexture* texture, PTextureRegionRecord*, uint32_t flags) {
    note("unlockTextureRegion %p %u", (void*)texture, flags);
}

// Arguments are logged in call order: primitive 4, first 0 and count 36 give "drawArrays 4 0 36".
// The line is written whether drawResult says success or failure.
bool RecordingRenderInterface::drawArrays(uint32_t primitive, uint32_t first, uint32_t count) {
    note("drawArrays %u %u %u", primitive, first, count);
    return drawResult;
}

// The index pointer is not logged or read, so a null one does no harm here.
bool RecordingRenderInterface::drawElements(uint32_t primitive, uint32_t count, uint32_t indexType,
                                            const void*) {
    note("drawElements %u %u %u", primitive, count, indexType);
    return drawResult;
}

bool RecordingRenderInterface::drawIndexSource(PRenderIndexSource* source) {
    note("drawIndexSource %p", (void*)source);
    return drawResult;
}

// The lowest and highest index are logged as given and not checked against the indices.
bool RecordingRenderInterface::drawRangeElements(uint32_t primitive, uint32_t lowest, uint32_t highest,
                                                 uint32_t count, uint32_t indexType, const void*) {
    note("drawRangeElements %u %u %u %u %u", primitive, lowest, highest, count, indexType);
    return drawResult;
}

// One line per call, with the instance count last: 3 instances of 36 vertices give one line, not
// three.
bool RecordingRenderInterface::drawArraysRepeated(uint32_t primitive, uint32_t first, uint32_t count,
                                                  uint32_t instances) {
    note("drawArraysRepeated %u %u %u %u", primitive, first, count, instances);
    return drawResult;
}

bool RecordingRenderInterface::drawIndexSourceRepeated(PRenderIndexSource* source, uint32_t instances) {
    note("drawIndexSourceRepeated %p %u", (void*)source, instances);
    return drawResult;
}

// Makes a real context tied to this interface. It is the caller's to hand back to
// destroyShaderContext, as no list of contexts is kept here. The camera is passed on but not
// logged.
PShaderContext* RecordingRenderInterface::createShaderContext(PCameraNode* camera, uint32_t passMask) {
    note("createShaderContext %u", passMask);
    return new PShaderContext(this, camera, passMask);
}

// Deletes the context, so it must have come from new, as createShaderContext's does, and must not
// be used afterwards.
bool RecordingRenderInterface::destroyShaderContext(PShaderContext* context) {
    note("destroyShaderContext");
    delete context;
    return true;
}

// Position and size are signed, so a viewport that starts left of the area logs a negative x.
void RecordingRenderInterface::setViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    note("setViewport %d %d %d %d", x, y, width, height);
}

void RecordingRenderInterface::setScissor(int32_t x, int32_t y, int32_t width, int32_t height) {
    note("setScissor %d %d %d %d", x, y, width, height);
}

// %g keeps six significant digits and drops trailing zeros: 0.5 reads 0.5, 1.0 reads 1 and a third
// reads 0.333333. Colours that differ only beyond that give the same line.
void RecordingRenderInterface::setClearColour(float red, float green, float blue, float alpha) {
    note("setClearColour %g %g %g %g", red, green, blue, alpha);
}

void RecordingRenderInterface::setClearStencil(uint32_t value) {
    note("setClearStencil %u", value);
}

void RecordingRenderInterface::setClearDepth(float depth) {
    note("setClearDepth %g", depth);
}

// The target is logged but not remembered, so a later getRenderTarget cannot give it back.
PResult RecordingRenderInterface::setRenderTarget(uint32_t index, PTexture* texture, uint32_t face,
                                                  uint32_t mip, uint32_t extra) {
    note("setRenderTarget %u %p %u %u %u", index, (void*)texture, face, mip, extra);
    return PE_NO_ERROR;
}

// Answers success without touching the record; whatever the caller put there before the call is
// still there.
PResult RecordingRenderInterface::getRenderTarget(uint32_t index, PRenderTargetRecord*) {
    note("getRenderTarget %u", index);
    return PE_NO_ERROR;
}

PResult RecordingRenderInterface::setDepthTarget(PTexture* texture, uint32_t face, uint32_t mip,
                                                 uint32_t extra) {
    note("setDepthTarget %p %u %u %u", (void*)texture, face, mip, extra);
    return PE_NO_ERROR;
}

PResult RecordingRenderInterface::getDepthTarget(PRenderTargetRecord*) {
    note("getDepthTarget");
    return PE_NO_ERROR;
}

PResult RecordingRenderInterface::copyFramebufferToTexture(PTexture* texture, uint32_t face) {
    note("copyFramebufferToTexture %p %u", (void*)texture, face);
    return PE_NO_ERROR;
}

// The block's contents stay as they were. In the log the size comes before the position, following
// the parameters.
PResult RecordingRenderInterface::readPixelsToDataBlock(PDataBlock* block, uint32_t width, uint32_t height,
                                                        int32_t x, int32_t y) {
    note("readPixelsToDataBlock %p %u %u %d %d", (void*)block, width, height, x, y);
    return PE_NO_ERROR;
}

// All three pointers are written, so none may be null. The area is reported as 0 x 0;
// CountingRenderInterface overrides this with a real size.
PResult RecordingRenderInterface::getViewportSize(uint32_t* width, uint32_t* height, uint32_t* rowSize) {
    *width = 0;
    *height = 0;
    *rowSize = 0;
    note("getViewportSize");
    return PE_NO_ERROR;
}

// The destination is left unwritten despite the success answer, so a caller should not expect
// pixels in it.
PResult RecordingRenderInterface::readFramebuffer(void*) {
    note("readFramebuffer");
    return PE_NO_ERROR;
}

// Records the sizes asked for and allocates nothing; mapDynamicBuffers accordingly gives out null
// pointers.
PResult RecordingRenderInterface::allocateDynamicBuffers(uint32_t vertexBytes, uint32_t indices16,
                                                         uint32_t indices32) {
    note("allocateDynamicBuffers %u %u %u", vertexBytes, indices16, indices32);
    return PE_NO_ERROR;
}

// The outputs are set to null rather than left alone, so a caller can test them instead of reading
// stale pointers. Each of the three addresses must be valid.
void RecordingRenderInterface::mapDynamicBuffers(uint32_t set, void** vertices, uint16_t** indices16,
                                                 uint32_t** indices32) {
    *vertices = nullptr;
    *indices16 = nullptr;
    *indices32 = nullptr;
    note("mapDynamicBuffers %u", set);
}

PResult RecordingRenderInterface::unmapDynamicBuffers(uint32_t set) {
    note("unmapDynamicBuffers %u", set);
    return PE_NO_ERROR;
}

// A bool is passed through the variable arguments as an int, hence %d: enabling with factors 2 and
// 3 gives "setBlend 1 2 3". No state is kept, so setting the same blend twice logs two lines.
PResult RecordingRenderInterface::setBlend(bool enable, uint32_t sourceFactor, uint32_t destinationFactor) {
    note("setBlend %d %u %u", enable, sourceFactor, destinationFactor);
    return PE_NO_ERROR;
}

PResult RecordingRenderInterface::setAlphaTest(bool enable, uint32_t compare, float reference) {
    note("setAlphaTest %d %u %g", enable, compare, reference);
    return PE_NO_ERROR;
}

PResult RecordingRenderInterface::setAlphaToCoverage(bool enable, uint32_t level) {
    note("setAlphaToCoverage %d %u", enable, level);
    return PE_NO_ERROR;
}

PResult RecordingRenderInterface::setBlendEquation(uint32_t colourEquation, uint32_t alphaEquation) {
    note("setBlendEquation %u %u", colourEquation, alphaEquation);
    return PE_NO_ERROR;
}

PResult RecordingRenderInterface::setDepthTest(bool enable, uint32_t compare) {
    note("setDepthTest %d %u", enable, compare);
    return PE_NO_ERROR;
}

PResult RecordingRenderInterface::setDepthMask(bool enable) {
    note("setDepthMask %d", enable);
    return PE_NO_ERROR;
}

PResult RecordingRenderInterface::setCullMode(uint32_t cullType) {
    note("setCullMode %u", cullType);
    return PE_NO_ERROR;
}

PResult RecordingRenderInterface::setPolygonMode(uint32_t fillType) {
    note("setPolygonMode %u", fillType);
    return PE_NO_ERROR;
}

// The factor and units are logged even when enable is false, so a disabling call still shows what
// was passed with it.
PResult RecordingRenderInterface::setPolygonOffset(bool enable, float factor, float units) {
    note("setPolygonOffset %d %g %g", enable, factor, units);
    return PE_NO_ERROR;
}

PResult RecordingRenderInterface::setColourMask(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    note("setColourMask %u %u %u %u", red, green, blue, alpha);
    return PE_NO_ERROR;
}

PResult RecordingRenderInterface::setPointSize(float size) {
    note("setPointSize %g", size);
    return PE_NO_ERROR;
}

PResult RecordingRenderInterface::setPointSpriteCoordReplace(uint32_t mask) {
    note("setPointSpriteCoordReplace %u", mask);
    return PE_NO_ERROR;
}

// The log line groups the values as the parameters do: the enable flag, seven for the front, then
// seven for the back.
PResult RecordingRenderInterface::setStencil(bool enable, uint32_t frontCompare, uint32_t frontReference,
                                             uint32_t frontMask, uint32_t frontFail, uint32_t frontDepthFail,
                                             uint32_t frontPass, uint32_t frontWriteMask,
                                             uint32_t backCompare, uint32_t backReference, uint32_t backMask,
                                             uint32_t backFail, uint32_t backDepthFail, uint32_t backPass,
                                             uint32_t backWriteMask) {
    // The format needs one %d and fourteen %u in exactly the order of the arguments; a parameter
    // added or moved has to change both, or the log shows values in the wrong places.
    note("setStencil %d front %u %u %u %u %u %u %u back %u %u %u %u %u %u %u", enable, frontCompare,
         frontReference, frontMask, frontFail, frontDepthFail, frontPass, frontWriteMask, backCompare,
         backReference, backMask, backFail, backDepthFail, backPass, backWriteMask);
    return PE_NO_ERROR;
}

PResult RecordingRenderInterface::setDepthBounds(bool enable, float minimum, float maximum) {
    note("setDepthBounds %d %g %g", enable, minimum, maximum);
    return PE_NO_ERROR;
}

// The arrays are not read or logged, so two calls with the same primitive and count give the same
// line even when their vertices differ.
PResult RecordingRenderInterface::drawDebugPrimitives(uint32_t primitive, const float*, const float*,
                                                      const uint32_t*, uint32_t count, const float*) {
    note("drawDebugPrimitives %u %u", primitive, count);
    return PE_NO_ERROR;
}

PResult RecordingRenderInterface::drawDebugPrimitivesColoured(uint32_t primitive, const float*, const float*,
                                                              const uint32_t*, uint32_t count, const float*) {
    note("drawDebugPrimitivesColoured %u %u", primitive, count);
    return PE_NO_ERROR;
}

// The edges are logged in the order left, bottom, right, top, which is not a position and a size.
PResult RecordingRenderInterface::drawDebugQuad(PTexture* texture, float left, float bottom, float right,
                                                float top) {
    note("drawDebugQuad %p %g %g %g %g", (void*)texture, left, bottom, right, top);
    return PE_NO_ERROR;
}

// The text goes in through %s, so a percent sign in it is copied as it is. It must end in a zero
// and not be null. With the 13 characters of "insertMarker " in front, 498 characters of it fit.
PResult RecordingRenderInterface::insertMarker(const char* text) {
    note("insertMarker %s", text);
    return PE_NO_ERROR;
}

// No nesting depth is kept; which beginMarker an endMarker closes can only be told from the order
// of the lines in log.
PResult RecordingRenderInterface::beginMarker(const char* text) {
    note("beginMarker %s", text);
    return PE_NO_ERROR;
}

PResult RecordingRenderInterface::endMarker() {
    note("endMarker");
    return PE_NO_ERROR;
}

} // namespace VRDX::Testing
