/*
 * Brings an OpenGL context into the renderer's starting state, then clears, binds textures, sets
 * viewports, draws debug shapes and emits markers for GL debuggers. Construction readies the
 * shared binding pool and the stream records, initialiseContext loads the entry table and sends
 * the first states, and beginScene, the draws and endScene follow in each frame. Render states
 * pass through a process-wide record of what GL was last sent, so code here that sets GL directly
 * makes the record forget those states. The destructor empties the three binding lists before it
 * lets the GL context go.
 */
#include "engine/render/gl/PCoreGLRenderInterface.h"

#include <cstring>
#include <initializer_list>

#include "engine/core/base/PPrint.h"
#include "engine/core/memory/PFreelist.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/gl/PCoreGLExtensions.h"
#include "engine/render/gl/PCoreGLRenderState.h"
#include "engine/render/gl/PCoreGLShader.h"
#include "engine/render/gl/PCoreGLTextureFormats.h"
#include "engine/render/interface/PPrimitive.h"
#include "platform/cg/PCg.h"
#include "platform/cg/PCgGL.h"
#include "platform/gl/PGLContext.h"

namespace VRDX {

PElementType PCoreGLRenderInterface::staticType(&PRenderInterface::staticType);
PCoreGLVaryingCalls PCoreGLRenderInterface::varyingCalls = {};

// Process-wide: the live interfaces and the pool their buffer bindings come from.
static uint32_t liveInterfaces = 0;
// Made by the first live interface and destroyed with the last, so no buffer binding may outlive
// the last interface.
static PFreelist* bufferBindingPool = nullptr;
static const uint32_t BUFFER_BINDING_GROWTH = 10;

static const float identityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

uint32_t PCoreGLRenderInterface::getLiveCount() {
    return liveInterfaces;
}

PFreelist* PCoreGLRenderInterface::getBufferBindingPool() {
    return bufferBindingPool;
}

// Pushes at the head in constant time. The binding must not be on a list already, because both of
// its links are overwritten.
void PCoreGLRenderInterface::PBindingList::add(PRenderInterfaceBoundData* binding) {
    binding->previous = nullptr;
    binding->next = first;
    if (first != nullptr) {
        first->previous = binding;
    }
    first = binding;
    count++;
}

// The binding must be on this list: count goes down whatever the links say. A binding with no
// predecessor moves the head only if it is the head. The links are cleared at the end, so the
// binding can be added again.
void PCoreGLRenderInterface::PBindingList::remove(PRenderInterfaceBoundData* binding) {
    if (binding->previous != nullptr) {
        binding->previous->next = binding->next;
    } else if (first == binding) {
        first = binding->next;
    }
    if (binding->next != nullptr) {
        binding->next->previous = binding->previous;
    }
    binding->previous = nullptr;
    binding->next = nullptr;
    count--;
}

PCoreGLRenderInterface::PCoreGLRenderInterface() {
    if (liveInterfaces == 0 && bufferBindingPool == nullptr) {
        // Without the pool buffer bindings cannot be made; draws then read client memory.
        bufferBindingPool = PMemory::create<PFreelist>((uint32_t)sizeof(PCoreGLBufferBinding),
                                                       BUFFER_BINDING_GROWTH, "PCoreGLBufferBinding");
    }
    liveInterfaces++;
    // Each record is pushed onto the free chain, so record 0 ends it and the last record of the
    // array is handed out first.
    for (uint32_t i = 0; i < STREAM_PARAMETER_COUNT; i++) {
        PStreamParameter& record = streamParameters[i];
        std::memset(&record, 0, sizeof(record));
        record.dataType = DATA_TYPE_NONE;
        record.next = freeStreamParameters;
        freeStreamParameters = &record;
    }
}

PCoreGLRenderInterface::~PCoreGLRenderInterface() {
    // Each owner drops its record of this interface, which releases the binding and unlinks it.
    for (PBindingList* list : {&textureBindings, &vertexBufferBindings, &indexBufferBindings}) {
        // The loop ends only because each turn takes the head off its list, through the owner or
        // through the direct release below. A release that left its binding linked would loop for
        // ever.
        while (list->first != nullptr) {
            PRenderInterfaceBoundData* binding = list->first;
            if (binding->owner != nullptr) {
                binding->owner->releaseBoundDataFor(this);
            }
            if (list->first == binding) {
                // The owner held no record of it: release it here.
                if (list == &textureBindings) {
                    releaseTextureBinding(binding);
                } else if (list == &vertexBufferBindings) {
                    releaseDataBlockBinding(binding);
                } else {
                    releaseIndexSourceBinding(binding);
                }
            }
        }
    }
    if (cgContext != nullptr) {
        cgDestroyContext(cgContext); // its programs leave GL while the context is current
        cgContext = nullptr;
    }
    // GL names mean something only in their own context, so the objects are deleted only while
    // this interface's context is the current one. With another context current, the same numbers
    // could belong to that context's objects.
    if (context != nullptr && PGLContext::getCurrent() == context) {
        (void)allocateDynamicBuffers(0, 0, 0); // a release; without buffer objects there is none to free
        if (framebufferObject != 0 && PCoreGLExtensions::areFramebufferObjectsUsable()) {
            PCoreGLExtensions::entries.bindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
            PCoreGLExtensions::entries.deleteFramebuffersEXT(1, &framebufferObject);
        }
        if (sampleQuery != 0) {
            // A count that was begun and not ended is closed first, so that the query is no longer
            // active when it is deleted.
            if (sampleCounting) {
                PCoreGLExtensions::entries.endQuery(GL_SAMPLES_PASSED);
            }
            PCoreGLExtensions::entries.deleteQueries(1, &sampleQuery);
        }
        context->release();
    }
    liveInterfaces--;
    if (liveInterfaces == 0) {
        PMemory::destroy(bufferBindingPool);
        bufferBindingPool = nullptr;
    }
}

// The record's context must already be current on entry: the format table and the two ranges are
// dealt with before makeCurrent is called below. A null record sets up whichever context is
// current and leaves this interface without a window or context of its own.
void PCoreGLRenderInterface::initialiseContext(PRenderWindowRecord* record) {
    const bool floatTextures = PCoreGLExtensions::hasFloatTextures();
    // The table is built again only when the float-texture flag differs from the one it was built
    // with. The point and line ranges are read at the same time, so a repeated set-up with the
    // same flag keeps the earlier values.
    if (!PCoreGLTexelFormats::isBuilt() || PCoreGLTexelFormats::isBuiltWithFloatTextures() != floatTextures) {
        PCoreGLTexelFormats::build(floatTextures);
        glGetFloatv(GL_POINT_SIZE_RANGE, PCoreGLExtensions::pointSizeRange);
        glGetFloatv(GL_LINE_WIDTH_RANGE, PCoreGLExtensions::lineWidthRange);
    }
    PGLContext* given = record != nullptr ? record->context : nullptr;
    PCoreGLExtensions::load(given != nullptr ? given : PGLContext::getCurrent());
    if (record != nullptr) {
        window = record->window;
        context = record->context;
        if (context != nullptr) {
            context->makeCurrent();
        }
    } else {
        window = nullptr;
        context = nullptr;
    }
    // What the record believes GL holds may come from another context or an earlier set-up.
    // Forgetting it makes the send at the end of this method reach GL.
    forgetSentRenderStates();
    pbufferTexturesAvailable = PCoreGLExtensions::entries.bindTexImageARB != nullptr;
    // A repeated set-up keeps the framebuffer object it already has instead of generating a second
    // one.
    if (PCoreGLExtensions::areFramebufferObjectsUsable() && framebufferObject == 0) {
        PCoreGLExtensions::entries.genFramebuffersEXT(1, &framebufferObject);
    }
    pbufferTarget = nullptr;
    pbufferExtra = 0;
    setClearColour(0.1f, 0.1f, 0.8f, 0.5f);
    glClearDepth(1.0);
    (void)setDepthTest(true, 2); // GL_LEQUAL, a valid comparison: it cannot fail
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Image rows are tightly packed; read-back keeps GL's pack alignment of 4, which its pitch assumes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    sendHeldRenderStates(); // the context starts in the set-up's states
}

bool PCoreGLRenderInterface::beginScene(uint32_t clearFlags) {
    PRenderInterface::beginScene(clearFlags);
    // This has to come before the clear, which sends the colour, depth and stencil masks by way of
    // the record. With a stale record a needed mask could be skipped and the clear would write too
    // little or too much.
    forgetSentRenderStates(); // GL may have been set directly since the last frame
    clear(clearFlags);
    return true;
}

bool PCoreGLRenderInterface::endScene() {
    PRenderInterface::endScene();
    applyHeldStates();
    return true;
}

bool PCoreGLRenderInterface::clear(uint32_t clearFlags) {
    sendHeldRenderStates(~(uint32_t)STATE_POINT_SPRITE); // the masks limit what a clear writes
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glClearDepth(clearDepth);
    // Bit 1 clears colour, 2 depth and 8 stencil; other bits are ignored. For example 11 = 1 + 2 +
    // 8 clears all three, while 4 clears nothing and still answers true.
    GLbitfield bits = 0;
    bits |= (clearFlags & 1) ? GL_COLOR_BUFFER_BIT : 0;
    bits |= (clearFlags & 2) ? GL_DEPTH_BUFFER_BIT : 0;
    bits |= (clearFlags & 8) ? GL_STENCIL_BUFFER_BIT : 0;
    if (bits != 0) {
        glClear(bits);
    }
    return true;
}

PShaderInterface* PCoreGLRenderInterface::createShader(PShaderGroup* group) {
    return group != nullptr ? PCoreGLShader::findOrCreate(group, nullptr) : nullptr;
}

PShaderContext* PCoreGLRenderInterface::createShaderContext(PCameraNode* camera, uint32_t passMask) {
    return PCoreGLShaderContext::create(this, camera, passMask);
}

bool PCoreGLRenderInterface::destroyShaderContext(PShaderContext* context) {
    return PCoreGLShaderContext::destroy(context);
}

// Made on first use. If creation fails, the member stays null and the next call tries again.
CGcontext PCoreGLRenderInterface::getCgContext() {
    if (cgContext == nullptr) {
        cgContext = cgCreateContext();
    }
    return cgContext;
}

void PCoreGLRenderInterface::touchTextureBindings() {
    cgGLForgetTextureBindings();
}

void PCoreGLRenderInterface::bindTextureName(GLenum target, GLuint name) {
    // Forgetting comes first because it also carries out the unbinds the Cg layer has held back.
    // Made after the bind, such an unbind could take the new texture off the unit again.
    cgGLForgetTextureBindings();
    glBindTexture(target, name);
}

void PCoreGLRenderInterface::deleteTextureName(GLuint name) {
    // Deleting a texture also unbinds it from the current context's units, so the Cg layer's idea
    // of what each unit holds would be out of date.
    cgGLForgetTextureBindings();
    glDeleteTextures(1, &name);
}

void PCoreGLRenderInterface::bindTexture(PTexture* texture) {
    // A null texture, or one without a GL binding here, leaves the active unit as it was; nothing
    // is unbound.
    if (texture == nullptr) {
        return;
    }
    PCoreGLTextureRTTData* binding = asTextureBinding(texture->getBoundData(this));
    if (binding != nullptr) {
        bindTextureName(binding->target, binding->name);
    }
}

void PCoreGLRenderInterface::loadTextureMatrix(const float matrix[16]) {
    // The texture matrix mode stays selected afterwards, so code that loads another matrix has to
    // select its own mode first, as the debug draws do.
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(matrix);
}

PResult PCoreGLRenderInterface::reservedOperation22(uintptr_t, uintptr_t) {
    return PE_UNSUPPORTED;
}

PResult PCoreGLRenderInterface::reservedOperation23(uintptr_t, uintptr_t) {
    return PE_UNSUPPORTED;
}

void PCoreGLRenderInterface::setViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    glViewport(x, y, width, height);
    // glClear ignores the viewport but obeys the scissor, so the scissor follows the viewport to
    // keep clears inside the same rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    // Only a rectangle set while drawing to the window is remembered. One set with a render target
    // attached must not replace the window's own.
    if (pbufferTarget == nullptr && attachmentMask == 0) {
        savedViewport[0] = x;
        savedViewport[1] = y;
        savedViewport[2] = width;
        savedViewport[3] = height;
    }
}

void PCoreGLRenderInterface::setScissor(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Narrows the rectangle until the next setViewport, which sets the scissor again. The test
    // itself is switched on by setViewport, not here.
    glScissor(x, y, width, height);
}

void PCoreGLRenderInterface::setClearColour(float red, float green, float blue, float alpha) {
    // Only recorded; clear hands it to GL. The clear depth works the same way, whereas the clear
    // stencil goes to GL at once.
    clearColour[0] = red;
    clearColour[1] = green;
    clearColour[2] = blue;
    clearColour[3] = alpha;
}

void PCoreGLRenderInterface::setClearStencil(uint32_t value) {
    glClearStencil((GLint)value);
}

void PCoreGLRenderInterface::setClearDepth(float depth) {
    clearDepth = depth;
}

// The debug draws: identity model-view, the given projection (identity for null), client arrays only.
static void setDebugMatrices(const float* projection) {
    // With an identity model-view, the caller's matrix alone takes positions to clip space, so it
    // must already combine view and projection if both are wanted.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection != nullptr ? projection : identityMatrix);
}

PResult PCoreGLRenderInterface::drawDebugPrimitives(uint32_t primitive, const float* positions,
                                                    const float* colours, const uint32_t* indices, uint32_t count,
                                                    const float* matrix) {
    if (positions == nullptr) {
        return PE_NULL_POINTER;
    }
    setDebugMatrices(matrix);
    // While a buffer is bound, GL reads array and index pointers as offsets into it. Both are
    // unbound because the data here is in client memory.
    bindArrayBuffer(0);
    bindElementBuffer(0);
    // Array switches held back since the last draw are made now, before the arrays are enabled
    // directly. Otherwise arrays of the previous draw could still be on, or a late switch-off
    // could hit the ones enabled here.
    applyDrawStates(primitive == PRIMITIVE_POINT_SPRITE);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Positions are tightly packed groups of four floats, and so are the colours.
    glVertexPointer(4, GL_FLOAT, 0, positions);
    if (colours != nullptr) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, colours);
    }
    if (indices != nullptr) {
        // The range draw needs the largest index used: indices 0, 5, 2 give the range 0 to 5. A
        // count of zero leaves it at 0.
        uint32_t highest = 0;
        for (uint32_t i = 0; i < count; i++) {
            highest = umax(highest, indices[i]);
        }
        drawRangeElements(primitive, 0, highest, count, DATA_TYPE_UINT, indices);
    } else {
        drawArrays(primitive, 0, count);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    return PE_NO_ERROR;
}

PResult PCoreGLRenderInterface::drawDebugPrimitivesColoured(uint32_t primitive, const float* positions,
                                                            const float colour[4], const uint32_t* indices,
                                                            uint32_t count, const float* matrix) {
    if (positions == nullptr || colour == nullptr) {
        return PE_NULL_POINTER;
    }
    // The draw below passes no colour array, so this current colour applies to every vertex.
    glColor4f(colour[0], colour[1], colour[2], colour[3]);
    const bool translucent = colour[3] != 1.0f;
    if (translucent) {
        // States still held back are sent before the direct calls, so that they do not land on top
        // of them.
        sendHeldRenderStates(~(uint32_t)STATE_POINT_SPRITE);
        forgetSentRenderStates(STATE_DEPTH_WRITE | STATE_BLEND); // set here directly, restored below
        // Translucent shapes are tested against depth but do not write it, so they do not hide
        // what is drawn behind them later. With alpha 0.25, a pixel becomes a quarter shape colour
        // and three quarters of what was there.
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    // The answer is kept rather than returned at once, so that depth writing and blending are
    // restored even when the draw fails.
    const PResult result = drawDebugPrimitives(primitive, positions, nullptr, indices, count, matrix);
    if (translucent) {
        restoreRenderStates(STATE_DEPTH_WRITE | STATE_BLEND);
        sendHeldRenderStates(STATE_DEPTH_WRITE | STATE_BLEND); // GL left as the record says
    }
    return result;
}

PResult PCoreGLRenderInterface::drawDebugQuad(PTexture* texture, float left, float bottom, float right,
                                              float top) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The corners are fractions of the viewport with the origin at the bottom left: left 0, bottom
    // 0, right 0.5, top 1 covers its left half.
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // Depth test and culling go off through the process-wide record and come back from what it held.
    PCoreGLRenderStates& states = getDefaultRenderStates();
    // The record is shared by the whole process, so the fields changed here are copied first and
    // written back after the draw.
    const uint8_t depthTest = states.depthTest;
    const GLenum depthFunction = states.depthFunction;
    const uint8_t cull = states.cull;
    const GLenum frontFace = states.frontFace;
    states.depthTest = 0;
    states.cull = 0;
    applyRenderStates(states, STATE_DEPTH_TEST | STATE_CULL);

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    // Unit 0 is selected on both the server and client side, because the texture bind follows the
    // first and the coordinate array the second.
    if (gl.activeTexture != nullptr) {
        gl.activeTexture(GL_TEXTURE0);
    }
    if (gl.clientActiveTexture != nullptr) {
        gl.clientActiveTexture(GL_TEXTURE0);
    }
    glEnable(GL_TEXTURE_2D);
    bindTexture(texture);
    // With comparison on, sampling a depth texture gives the result of a test instead of the
    // stored depth. The setting belongs to the bound texture, so it follows the bind.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, GL_NONE);
    bindArrayBuffer(0);
    bindElementBuffer(0);

    // Strip order: bottom left, bottom right, top left, top right, making two triangles that share
    // a diagonal. The texture's t = 0 edge lies along the bottom.
    const float positions[8] = {left, bottom, right, bottom, left, top, right, top};
    const float coordinates[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    // Sends held states and array switches before the client arrays are enabled directly in GL.
    applyHeldStates();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, positions);
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);

    // The comparison mode is put back from the texture's own flag, and this must happen before the
    // texture is unbound below.
    const bool compare = texture != nullptr && (texture->getTextureFlags() & PTexture::FLAG_ENABLE_COMPARE) != 0;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, compare ? GL_COMPARE_R_TO_TEXTURE_ARB : GL_NONE);
    glDisable(GL_TEXTURE_2D);
    bindTextureName(GL_TEXTURE_2D, 0);

    states.depthTest = depthTest;
    states.depthFunction = depthFunction;
    states.cull = cull;
    states.cullFace = GL_BACK;
    states.frontFace = frontFace;
    applyRenderStates(states, STATE_CULL | STATE_FRONT_FACE | STATE_DEPTH_TEST);
    sendHeldRenderStates(STATE_CULL | STATE_FRONT_FACE | STATE_DEPTH_TEST); // GL left as the record says
    return PE_NO_ERROR;
}

PRenderObjectCounts PCoreGLRenderInterface::getLiveObjects() const {
    PRenderObjectCounts counts;
    counts.textures = textureBindings.count;
    counts.vertexBuffers = vertexBufferBindings.count;
    counts.indexBuffers = indexBufferBindings.count;
    // Dynamic buffers are on no binding list, so the non-zero names are added here: three bound
    // vertex buffers and two dynamic ones count as five.
    for (const GLuint buffer : dynamicVertexBuffers) {
        counts.vertexBuffers += buffer != 0 ? 1 : 0;
    }
    for (const GLuint buffer : dynamicIndexBuffers) {
        counts.indexBuffers += buffer != 0 ? 1 : 0;
    }
    counts.framebuffers = framebufferObject != 0 ? 1 : 0;
    counts.programs = cgGLGetLoadedProgramCount();
    return counts;
}

PResult PCoreGLRenderInterface::insertMarker(const char* text) {
    if (text == nullptr) {
        return PE_NULL_POINTER;
    }
    if (PCoreGLExtensions::entries.stringMarkerGREMEDY == nullptr) {
        return PE_UNSUPPORTED;
    }
    // A length of 0 tells GL that the text ends at its terminator.
    PCoreGLExtensions::entries.stringMarkerGREMEDY(0, text);
    return PE_NO_ERROR;
}

PResult PCoreGLRenderInterface::beginMarker(const char* text) {
    if (text == nullptr) {
        return PE_NULL_POINTER;
    }
    if (PCoreGLExtensions::entries.stringMarkerGREMEDY == nullptr) {
        return PE_UNSUPPORTED;
    }
    static const char suffix[] = "_Start";
    const size_t length = std::strlen(text);
    // The suffix size includes its terminator: "Pass" needs 4 + 7 = 11 bytes for "Pass_Start". The
    // holder must stay in scope until the marker call has read the text.
    PMemoryHolder marker(PMemory::allocate(length + sizeof(suffix)));
    if (marker.get() == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    std::memcpy(marker.get(), text, length);
    std::memcpy((char*)marker.get() + length, suffix, sizeof(suffix));
    PCoreGLExtensions::entries.stringMarkerGREMEDY(0, marker.get());
    return PE_NO_ERROR;
}

PResult PCoreGLRenderInterface::endMarker() {
    if (PCoreGLExtensions::entries.stringMarkerGREMEDY == nullptr) {
        return PE_UNSUPPORTED;
    }
    // The end marker carries no name, so a reader of the trace pairs it with its start by nesting
    // order.
    PCoreGLExtensions::entries.stringMarkerGREMEDY(0, "End");
    return PE_NO_ERROR;
}

} // namespace VRDX
