#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

namespace VRDX {

// One face's stencil settings, as GL values.
struct PCoreGLStencilFace {
    GLenum function = GL_ALWAYS;
    GLint reference = 0;
    GLuint compareMask = 0xFFFFFFFFu;
    GLenum fail = GL_KEEP;
    GLenum depthFail = GL_KEEP;
    GLenum pass = GL_KEEP;
    GLuint writeMask = 0xFFFFFFFFu;
};

/*
===============================================================================

    PCoreGLRenderStates

    Every fixed-pipeline state that a shader pass can override, as GL
    values. One process-wide record (getDefaultRenderStates) holds the
    default state: the render interface's state setters record what they
    set there and apply it, and whatever changes states for a while (the
    debug draws, pass switches) restores them from it. Each GL
    shader pass carries a record of its own with an override mask
    (PCoreGLStateBits).

    The defaults are those of the record, not GL's: depth test on with
    GL_LESS. The render interface's set-up switches the process-wide
    record to GL_LEQUAL.

    applyRenderStates holds the states in the mask back: they reach GL
    when sendHeldRenderStates is called (the render interface calls it
    before every draw and clear, and whenever held state is applied for
    a reader of GL's state), and then only the groups whose values differ
    from those last sent to the current context. A pass that overrides a
    state and the next that restores it between two draws change nothing
    in GL. The point-sprite mask matters only to point-sprite draws: the
    draws send it only before those. Code that sets these states in GL
    directly sends the held ones first and then forgets what was sent
    (forgetSentRenderStates), so that the next send makes them again; so
    does the start of a scene (GL calls made outside between frames). A
    context other than the last one's forgets what was sent and drops
    what was held for the one before. A pass switch
    (switchPassRenderStates) first restores, from the process-wide record,
    the states the previous pass overrode and the new one does not, then
    applies the new pass's record under its mask.

        PCoreGLRenderStates pass;
        pass.blend = 1;
        switchPassRenderStates(&context->scratch, pass, STATE_BLEND);
        ... draw ...
        restoreRenderStates(context->scratch);

===============================================================================
*/
struct PCoreGLRenderStates {
    GLenum alphaFunction = GL_ALWAYS;
    float alphaReference = 0.0f;
    GLenum blendSource = GL_ONE;
    GLenum blendDestination = GL_ZERO;
    GLenum colourEquation = GL_FUNC_ADD;
    GLenum alphaEquation = GL_FUNC_ADD;
    GLenum depthFunction = GL_LESS;
    GLenum cullFace = GL_BACK;
    GLenum frontFace = GL_CCW;
    uint32_t stencilMode = 0; // 0 off, 1 the front record for both faces, 2 two-sided
    PCoreGLStencilFace front;
    PCoreGLStencilFace back;
    float polygonOffsetFactor = 0.0f;
    float polygonOffsetUnits = 0.0f;
    float lineWidth = 1.0f;
    float pointSize = 1.0f;        // 0 or less: the vertex program's point size
    uint32_t pointSpriteMask = 0;  // bit n: coordinate replacement on texture unit n (0..7)
    GLenum polygonModeFace = GL_FRONT_AND_BACK;
    GLenum polygonMode = GL_FILL;
    float depthBoundsMinimum = 0.0f;
    float depthBoundsMaximum = 1.0f;
    uint8_t colourMask[4] = {1, 1, 1, 1};
    uint8_t alphaTest = 0;
    uint8_t alphaToCoverage = 0;
    uint8_t blend = 0;
    uint8_t depthTest = 1;
    uint8_t depthWrite = 1;
    uint8_t cull = 0;
    uint8_t polygonOffset = 0;
    uint8_t normalize = 0;
    uint8_t depthBoundsTest = 0;
};

// Override mask bits: the pass render-state mask of the shader group passes plus front face.
enum PCoreGLStateBits : uint32_t {
    STATE_BLEND = 0x1,
    STATE_ALPHA_TEST = 0x2,
    STATE_DEPTH_TEST = 0x4,
    STATE_DEPTH_WRITE = 0x8,
    STATE_CULL = 0x10,
    STATE_POLYGON_MODE = 0x20,
    STATE_POLYGON_OFFSET = 0x40,
    STATE_COLOUR_MASK = 0x80,
    STATE_STENCIL = 0x100,
    STATE_POINT_SIZE = 0x200,
    STATE_POINT_SPRITE = 0x400,
    STATE_NORMALIZE = 0x800,
    STATE_LINE_WIDTH = 0x1000,
    STATE_FRONT_FACE = 0x2000,
    STATE_ALPHA_TO_COVERAGE = 0x4000,
    STATE_BLEND_EQUATION = 0x8000
};

// Texture units whose point-sprite coordinate replacement the records keep.
const uint32_t POINT_SPRITE_UNITS = 8;

PCoreGLRenderStates& getDefaultRenderStates();
// Holds the mask's states of the record until the next send (the unit selection of the point-sprite mask,
// texture unit 0, is made at once).
void applyRenderStates(const PCoreGLRenderStates& states, uint32_t mask);
// Sends the held states of the mask that differ from what GL was last sent (all of them in another
// context than the last send's, or after forgetSentRenderStates); the active texture unit is kept.
void sendHeldRenderStates(uint32_t mask = ~0u);
// What was sent for the mask's groups is no longer trusted: GL was set behind the record's back.
void forgetSentRenderStates(uint32_t mask = ~0u);
void restoreRenderStates(uint32_t mask); // applyRenderStates with the process-wide record
// The pass switch: *appliedMask holds the previous pass's mask and becomes passMask.
void switchPassRenderStates(uintptr_t* appliedMask, const PCoreGLRenderStates& pass, uint32_t passMask);

// Applies one stencil face record to GL_FRONT or GL_BACK with whatever two-sided stencil the driver has.
void applyStencilFace(GLenum face, const PCoreGLStencilFace& record);
// Selects texture unit 0..7 and sets its coordinate replacement from the mask, then unit 0.
void applyPointSpriteMask(uint32_t mask);

// Engine codes of the shader group tables to GL values; false for a code outside the table.
bool toGLCompare(uint32_t code, GLenum* value);        // 0 never .. 7 always
bool toGLBlendFactor(uint32_t code, GLenum* value);    // 0 zero .. 14 source alpha saturate
bool toGLBlendEquation(uint32_t code, GLenum* value);  // 0 add .. 4 max
bool toGLPolygonMode(uint32_t code, GLenum* value);    // 0 point, 1 line, 2 fill
bool toGLStencilOperation(uint32_t code, GLenum* value); // 0 keep .. 7 invert

} // namespace VRDX
