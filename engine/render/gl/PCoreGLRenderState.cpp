#include "engine/render/gl/PCoreGLRenderState.h"

#include <cstddef>

#include "engine/render/gl/PCoreGLExtensions.h"

namespace VRDX {

static PCoreGLRenderStates defaultStates;

PCoreGLRenderStates& getDefaultRenderStates() {
    return defaultStates;
}

template <size_t N> static bool lookUp(const GLenum (&table)[N], uint32_t code, GLenum* value) {
    if (code >= N) {
        return false;
    }
    *value = table[code];
    return true;
}

bool toGLCompare(uint32_t code, GLenum* value) {
    static const GLenum table[] = {GL_NEVER,   GL_LESS,     GL_LEQUAL, GL_EQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return lookUp(table, code, value);
}

bool toGLBlendFactor(uint32_t code, GLenum* value) {
    static const GLenum table[] = {GL_ZERO,
                                   GL_ONE,
                                   GL_SRC_COLOR,
                                   GL_ONE_MINUS_SRC_COLOR,
                                   GL_DST_COLOR,
                                   GL_ONE_MINUS_DST_COLOR,
                                   GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_ALPHA,
                                   GL_DST_ALPHA,
                                   GL_ONE_MINUS_DST_ALPHA,
                                   GL_CONSTANT_COLOR,
                                   GL_ONE_MINUS_CONSTANT_COLOR,
                                   GL_CONSTANT_ALPHA,
                                   GL_ONE_MINUS_CONSTANT_ALPHA,
                                   GL_SRC_ALPHA_SATURATE};
    return lookUp(table, code, value);
}

bool toGLBlendEquation(uint32_t code, GLenum* value) {
    static const GLenum table[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return lookUp(table, code, value);
}

bool toGLPolygonMode(uint32_t code, GLenum* value) {
    static const GLenum table[] = {GL_POINT, GL_LINE, GL_FILL};
    return lookUp(table, code, value);
}

bool toGLStencilOperation(uint32_t code, GLenum* value) {
    static const GLenum table[] = {GL_KEEP, GL_ZERO,      GL_REPLACE,   GL_INCR,
                                   GL_DECR, GL_INCR_WRAP, GL_DECR_WRAP, GL_INVERT};
    return lookUp(table, code, value);
}

static void enable(GLenum capability, bool on) {
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

static float clampTo(const float range[2], float value) {
    return value < range[0] ? range[0] : value > range[1] ? range[1] : value;
}

void applyStencilFace(GLenum face, const PCoreGLStencilFace& record) {
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    if (gl.activeStencilFaceEXT != nullptr) {
        gl.activeStencilFaceEXT(face);
        glStencilOp(record.fail, record.depthFail, record.pass);
        glStencilMask(record.writeMask);
        glStencilFunc(record.function, record.reference, record.compareMask);
    } else if (gl.stencilOpSeparateATI != nullptr) {
        gl.stencilOpSeparateATI(face, record.fail, record.depthFail, record.pass);
    }
}

void applyPointSpriteMask(uint32_t mask) {
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    if (gl.activeTexture == nullptr) {
        return;
    }
    for (uint32_t unit = 0; unit < POINT_SPRITE_UNITS; unit++) {
        gl.activeTexture(GL_TEXTURE0 + unit);
        glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, (mask >> unit) & 1 ? GL_TRUE : GL_FALSE);
    }
    gl.activeTexture(GL_TEXTURE0);
}

static void applyStencil(const PCoreGLRenderStates& states) {
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    if (states.stencilMode != 1 && states.stencilMode != 2) {
        glDisable(GL_STENCIL_TEST_TWO_SIDE_EXT);
        glDisable(GL_STENCIL_TEST);
        glStencilMask(states.front.writeMask);
        return;
    }
    const bool twoSided = states.stencilMode == 2;
    const PCoreGLStencilFace& back = twoSided ? states.back : states.front;
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_STENCIL_TEST_TWO_SIDE_EXT);
    applyStencilFace(GL_BACK, back);
    applyStencilFace(GL_FRONT, states.front);
    if (gl.activeStencilFaceEXT == nullptr && gl.stencilFuncSeparateATI != nullptr) {
        gl.stencilFuncSeparateATI(states.front.function, back.function, states.front.reference,
                                  states.front.compareMask);
    }
}

void applyRenderStates(const PCoreGLRenderStates& states, uint32_t mask) {
    if (mask & STATE_BLEND) {
        enable(GL_BLEND, states.blend != 0);
        if (states.blend != 0) {
            glBlendFunc(states.blendSource, states.blendDestination);
        }
    }
    if (mask & STATE_BLEND_EQUATION) {
        PCoreGLExtensions::entries.blendEquationSeparate(states.colourEquation, states.alphaEquation);
    }
    if (mask & STATE_ALPHA_TEST) {
        enable(GL_ALPHA_TEST, states.alphaTest != 0);
        if (states.alphaTest != 0) {
            glAlphaFunc(states.alphaFunction, states.alphaReference);
        }
    }
    if (mask & STATE_ALPHA_TO_COVERAGE) {
        enable(GL_SAMPLE_ALPHA_TO_COVERAGE, states.alphaToCoverage != 0);
    }
    if (mask & STATE_DEPTH_TEST) {
        enable(GL_DEPTH_TEST, states.depthTest != 0);
        if (states.depthTest != 0) {
            glDepthFunc(states.depthFunction);
        }
    }
    if (mask & STATE_DEPTH_WRITE) {
        glDepthMask(states.depthWrite != 0 ? GL_TRUE : GL_FALSE);
    }
    if (mask & STATE_CULL) {
        enable(GL_CULL_FACE, states.cull != 0);
        if (states.cull != 0) {
            glCullFace(states.cullFace);
        }
    }
    if (mask & STATE_FRONT_FACE) {
        glFrontFace(states.frontFace);
    }
    if (mask & STATE_STENCIL) {
        applyStencil(states);
    }
    if (mask & STATE_POLYGON_OFFSET) {
        enable(GL_POLYGON_OFFSET_FILL, states.polygonOffset != 0);
        if (states.polygonOffset != 0) {
            glPolygonOffset(states.polygonOffsetFactor, states.polygonOffsetUnits);
        }
    }
    if (mask & STATE_COLOUR_MASK) {
        glColorMask(states.colourMask[0], states.colourMask[1], states.colourMask[2], states.colourMask[3]);
    }
    if (mask & STATE_NORMALIZE) {
        enable(GL_NORMALIZE, states.normalize != 0);
    }
    if (mask & STATE_LINE_WIDTH) {
        glLineWidth(clampTo(PCoreGLExtensions::lineWidthRange, states.lineWidth));
    }
    if (mask & STATE_POINT_SIZE) {
        if (states.pointSize <= 0.0f) {
            glPointSize(1.0f);
            glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
        } else {
            glDisable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
            glPointSize(clampTo(PCoreGLExtensions::pointSizeRange, states.pointSize));
        }
    }
    if (mask & STATE_POINT_SPRITE) {
        applyPointSpriteMask(states.pointSpriteMask);
    }
    if (mask & STATE_POLYGON_MODE) {
        glPolygonMode(states.polygonModeFace, states.polygonMode);
    }
}

void restoreRenderStates(uint32_t mask) {
    applyRenderStates(defaultStates, mask);
}

void switchPassRenderStates(uintptr_t* appliedMask, const PCoreGLRenderStates& pass, uint32_t passMask) {
    restoreRenderStates((uint32_t)*appliedMask & ~passMask);
    applyRenderStates(pass, passMask);
    *appliedMask = passMask;
}

} // namespace VRDX
