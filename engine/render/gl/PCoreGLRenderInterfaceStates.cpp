/*
 * Changes render states group by group, keeping the shared record and GL in step. Setters that
 * take codes turn them into local GL values first, so a refused code returns before the record is
 * written. The fields of the group are then stored, and the record goes to applyRenderStates with
 * the STATE_ bit that names the group. Stencil and depth bounds call GL themselves instead, and
 * the stencil setter also has to settle what is still held for its group.
 */
#include "engine/render/gl/PCoreGLExtensions.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/gl/PCoreGLRenderState.h"

// The render-state setters: each converts its codes and records the GL values in the process-wide record,
// which pass switches and the debug draws restore from, and applies them (held until the next draw; the
// stencil and depth bounds reach GL at once). A code outside its table
// answers 5 and changes nothing.

namespace VRDX {

static float clampTo(const float range[2], float value) {
    return value < range[0] ? range[0] : value > range[1] ? range[1] : value;
}

PResult PCoreGLRenderInterface::setBlend(bool enable, uint32_t sourceFactor, uint32_t destinationFactor) {
    GLenum source = 0;
    GLenum destination = 0;
    // Both factors must convert before either is stored, so a good source with a bad destination
    // leaves the old pair whole. They must be valid, and are recorded, even when enable is false.
    if (!toGLBlendFactor(sourceFactor, &source) || !toGLBlendFactor(destinationFactor, &destination)) {
        return PE_INVALID_VALUE;
    }
    PCoreGLRenderStates& states = getDefaultRenderStates();
    states.blend = enable ? 1 : 0;
    states.blendSource = source;
    states.blendDestination = destination;
    applyRenderStates(states, STATE_BLEND);
    return PE_NO_ERROR;
}

PResult PCoreGLRenderInterface::setAlphaTest(bool enable, uint32_t compare, float reference) {
    GLenum function = 0;
    // The compare code has to be valid even when the test is being switched off. The reference is
    // stored as given, with no clamping here.
    if (!toGLCompare(compare, &function)) {
        return PE_INVALID_VALUE;
    }
    PCoreGLRenderStates& states = getDefaultRenderStates();
    states.alphaTest = enable ? 1 : 0;
    states.alphaFunction = function;
    states.alphaReference = reference;
    applyRenderStates(states, STATE_ALPHA_TEST);
    return PE_NO_ERROR;
}

PResult PCoreGLRenderInterface::setAlphaToCoverage(bool enable, uint32_t) {
    PCoreGLRenderStates& states = getDefaultRenderStates();
    states.alphaToCoverage = enable ? 1 : 0;
    applyRenderStates(states, STATE_ALPHA_TO_COVERAGE);
    return PE_NO_ERROR;
}

PResult PCoreGLRenderInterface::setBlendEquation(uint32_t colourEquation, uint32_t alphaEquation) {
    GLenum colour = 0;
    GLenum alpha = 0;
    // The colour and alpha equations form one group: both must convert, or neither is stored.
    if (!toGLBlendEquation(colourEquation, &colour) || !toGLBlendEquation(alphaEquation, &alpha)) {
        return PE_INVALID_VALUE;
    }
    PCoreGLRenderStates& states = getDefaultRenderStates();
    states.colourEquation = colour;
    states.alphaEquation = alpha;
    applyRenderStates(states, STATE_BLEND_EQUATION);
    return PE_NO_ERROR;
}

PResult PCoreGLRenderInterface::setDepthTest(bool enable, uint32_t compare) {
    GLenum function = 0;
    if (!toGLCompare(compare, &function)) {
        return PE_INVALID_VALUE;
    }
    PCoreGLRenderStates& states = getDefaultRenderStates();
    states.depthTest = enable ? 1 : 0;
    states.depthFunction = function; // recorded even when the test goes off
    applyRenderStates(states, STATE_DEPTH_TEST);
    return PE_NO_ERROR;
}

PResult PCoreGLRenderInterface::setDepthMask(bool enable) {
    PCoreGLRenderStates& states = getDefaultRenderStates();
    states.depthWrite = enable ? 1 : 0;
    applyRenderStates(states, STATE_DEPTH_WRITE);
    return PE_NO_ERROR;
}

PResult PCoreGLRenderInterface::setCullMode(uint32_t cullType) {
    PCoreGLRenderStates& states = getDefaultRenderStates();
    if (cullType > 2) {
        return PE_INVALID_VALUE;
    }
    // 2 culls the back faces of clockwise geometry (a shader pass's cull mode 2 culls front faces instead).
    states.cull = cullType != 0 ? 1 : 0;
    // The back is the culled face in both modes; what differs is the winding that counts as front.
    // Type 1 makes counter-clockwise the front and so drops clockwise triangles, while type 2
    // makes clockwise the front and drops counter-clockwise ones.
    states.cullFace = GL_BACK;
    // With culling off the winding is left alone: frontFace keeps its last value and
    // STATE_FRONT_FACE is not passed on.
    if (cullType == 0) {
        applyRenderStates(states, STATE_CULL);
        return PE_NO_ERROR;
    }
    states.frontFace = cullType == 2 ? GL_CW : GL_CCW;
    applyRenderStates(states, STATE_CULL | STATE_FRONT_FACE);
    return PE_NO_ERROR;
}

PResult PCoreGLRenderInterface::setPolygonMode(uint32_t fillType) {
    GLenum mode = 0;
    if (!toGLPolygonMode(fillType, &mode)) {
        return PE_INVALID_VALUE;
    }
    PCoreGLRenderStates& states = getDefaultRenderStates();
    states.polygonModeFace = GL_FRONT_AND_BACK;
    states.polygonMode = mode;
    applyRenderStates(states, STATE_POLYGON_MODE);
    return PE_NO_ERROR;
}

PResult PCoreGLRenderInterface::setPolygonOffset(bool enable, float factor, float units) {
    PCoreGLRenderStates& states = getDefaultRenderStates();
    states.polygonOffset = enable ? 1 : 0;
    states.polygonOffsetFactor = factor;
    states.polygonOffsetUnits = units;
    applyRenderStates(states, STATE_POLYGON_OFFSET);
    return PE_NO_ERROR;
}

PResult PCoreGLRenderInterface::setColourMask(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    PCoreGLRenderStates& states = getDefaultRenderStates();
    states.colourMask[0] = (uint8_t)red;
    states.colourMask[1] = (uint8_t)green;
    states.colourMask[2] = (uint8_t)blue;
    states.colourMask[3] = (uint8_t)alpha;
    applyRenderStates(states, STATE_COLOUR_MASK);
    return PE_NO_ERROR;
}

PResult PCoreGLRenderInterface::setPointSize(float size) {
    PCoreGLRenderStates& states = getDefaultRenderStates();
    // The clamped size is what gets recorded, so a later restore from the record sends a size
    // within the range and not the one asked for.
    states.pointSize = clampTo(PCoreGLExtensions::pointSizeRange, size);
    applyRenderStates(states, STATE_POINT_SIZE);
    return PE_NO_ERROR;
}

// This state can stay held across many draws: applyDrawStates lets it through for a draw with
// point sprites, and applyHeldStates sends it along with everything else.
PResult PCoreGLRenderInterface::setPointSpriteCoordReplace(uint32_t mask) {
    PCoreGLRenderStates& states = getDefaultRenderStates();
    states.pointSpriteMask = mask;
    applyRenderStates(states, STATE_POINT_SPRITE);
    return PE_NO_ERROR;
}

// One face's seven stencil codes as GL values; false for a code outside its table.
static bool toStencilFace(uint32_t compare, uint32_t reference, uint32_t mask, uint32_t fail, uint32_t depthFail,
                          uint32_t pass, uint32_t writeMask, PCoreGLStencilFace* face) {
    // The plain values are written before the codes are checked, so face is partly filled on
    // failure. setStencil passes locals and drops them in that case, which keeps the shared record
    // whole.
    face->reference = (GLint)reference;
    face->compareMask = mask;
    face->writeMask = writeMask;
    return toGLCompare(compare, &face->function) && toGLStencilOperation(fail, &face->fail) &&
           toGLStencilOperation(depthFail, &face->depthFail) && toGLStencilOperation(pass, &face->pass);
}

PResult PCoreGLRenderInterface::setStencil(bool enable, uint32_t frontCompare, uint32_t frontReference,
                                           uint32_t frontMask, uint32_t frontFail, uint32_t frontDepthFail,
                                           uint32_t frontPass, uint32_t frontWriteMask, uint32_t backCompare,
                                           uint32_t backReference, uint32_t backMask, uint32_t backFail,
                                           uint32_t backDepthFail, uint32_t backPass, uint32_t backWriteMask) {
    PCoreGLStencilFace front;
    PCoreGLStencilFace back;
    if (!toStencilFace(frontCompare, frontReference, frontMask, frontFail, frontDepthFail, frontPass,
                       frontWriteMask, &front) ||
        !toStencilFace(backCompare, backReference, backMask, backFail, backDepthFail, backPass, backWriteMask,
                       &back)) {
        return PE_INVALID_VALUE;
    }
    PCoreGLRenderStates& states = getDefaultRenderStates();
    states.stencilMode = enable ? 2 : 0;
    states.front = front;
    states.back = back;
    // Set in GL directly: a stencil state held from before goes first, and the next send makes it afresh.
    sendHeldRenderStates(STATE_STENCIL);
    forgetSentRenderStates(STATE_STENCIL);
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    if (enable) {
        glEnable(GL_STENCIL_TEST);
        glEnable(GL_STENCIL_TEST_TWO_SIDE_EXT);
        // The ATI call sets both compare functions at once but takes a single reference and mask,
        // so the front face's values serve for both sides. It runs where the EXT active-face entry
        // is absent.
        if (gl.activeStencilFaceEXT == nullptr && gl.stencilFuncSeparateATI != nullptr) {
            gl.stencilFuncSeparateATI(front.function, back.function, front.reference, front.compareMask);
        }
    } else {
        glDisable(GL_STENCIL_TEST_TWO_SIDE_EXT);
        glDisable(GL_STENCIL_TEST);
    }
    // Both faces are applied in either case, so their values are set even while the test is off.
    applyStencilFace(GL_FRONT, front);
    applyStencilFace(GL_BACK, back);
    return PE_NO_ERROR;
}

PResult PCoreGLRenderInterface::setDepthBounds(bool enable, float minimum, float maximum) {
    PCoreGLRenderStates& states = getDefaultRenderStates();
    states.depthBoundsTest = enable ? 1 : 0;
    states.depthBoundsMinimum = minimum;
    states.depthBoundsMaximum = maximum;
    // The record is already written at this point, so the bounds are remembered even where the
    // call returns PE_UNSUPPORTED.
    if (PCoreGLExtensions::entries.depthBoundsEXT == nullptr) {
        return PE_UNSUPPORTED;
    }
    if (enable) {
        glEnable(GL_DEPTH_BOUNDS_TEST_EXT);
        PCoreGLExtensions::entries.depthBoundsEXT(minimum, maximum);
    } else {
        // Switching the test off leaves GL's own bounds as they were; the new ones are just
        // recorded.
        glDisable(GL_DEPTH_BOUNDS_TEST_EXT);
    }
    return PE_NO_ERROR;
}

} // namespace VRDX
