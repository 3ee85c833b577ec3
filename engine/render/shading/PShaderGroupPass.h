#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/types/PElementType.h"
#include "engine/render/interface/PRenderTargetRecord.h"
#include "engine/render/shading/PRenderStateNames.h"

namespace VRDX {

class PLinkHandler;
class PObject;
class PParser;
class PShaderGroup;
class PShaderProgram;
class PTexture;

// The stencil settings of one face.
struct PStencilFace {
    uint32_t compare = COMPARE_ALWAYS;
    uint32_t reference = 0xFFFFFFFFu;
    uint32_t compareMask = 0xFFFFFFFFu;
    uint32_t fail = STENCIL_OP_KEEP;
    uint32_t depthFail = STENCIL_OP_KEEP;
    uint32_t pass = STENCIL_OP_KEEP;
    uint32_t writeMask = 0xFFFFFFFFu;
};

// The fixed-function states of a pass, with the values a pass that overrides nothing holds. Codes are
// those of PRenderStateNames.h.
struct PShaderPassStates {
    uint8_t blendEnable = 0;
    uint32_t blendSource = BLEND_SRC_ALPHA;
    uint32_t blendDestination = BLEND_ONE_MINUS_SRC_ALPHA;
    uint32_t blendEquationColour = BLEND_EQUATION_ADD;
    uint32_t blendEquationAlpha = BLEND_EQUATION_ADD;
    uint8_t alphaTestEnable = 0;
    uint32_t alphaTestFunction = COMPARE_ALWAYS;
    float alphaTestReference = 0.0f;
    uint8_t alphaToDitherEnable = 0;
    uint32_t alphaToDitherLevel = 1;
    uint8_t depthTestEnable = 0;
    uint32_t depthTestFunction = COMPARE_LESS;
    uint8_t depthMaskEnable = 1;
    uint32_t cullType = CULL_NONE;
    uint32_t polygonFill = POLYGON_FILL_SOLID;
    uint8_t polygonOffsetEnable = 0;
    float polygonOffsetFactor = 0.0f;
    float polygonOffsetUnits = 0.0f;
    uint8_t colourMask[4] = {1, 1, 1, 1};
    uint32_t stencilMode = STENCIL_MODE_NONE;
    PStencilFace stencilFront;
    PStencilFace stencilBack;
    float pointSize = 1.0f;
    uint32_t pointTexCoordMask = 0;
    uint8_t normalizeEnable = 0;
    float lineWidth = 1.0f;
};

/*
===============================================================================

    PShaderGroupPass

    One pass of a shader group: the vertex and fragment programs it draws
    with, the render states it overrides, and the render targets it draws
    into. A state takes part only while its bit is in the override mask;
    a new pass overrides nothing. Every setter stores its values, sets
    its bit and counts a change on the group (the state change counter
    that consumers compare); clearOverride takes bits out again.

    Override bits: OVERRIDE_BLEND 0x1 .. OVERRIDE_BLEND_EQUATION 0x8000
    (0x2000 is not used). Render targets 0 to 3 are colour targets,
    DEPTH_TARGET (4) the depth target; bit i of the render target mask
    tells that target i is set. The pass configuration mask selects the
    passes a shader context draws (they share a bit with its pass mask).

    Links (programs, target textures) are registered on the group that
    owns the pass; the group releases them.

    Scene files ("SHADERGROUPPASS"): the program links, the attributes of
    each overridden state group by name (a state group with an attribute
    missing is not taken), passConfigMask (1 when absent), renderTargetMask
    and clearMask (required), then one "RENDERTARGET" child per set target.
    The stencil faces are written back face first.

===============================================================================
*/
class PShaderGroupPass {
public:
    enum OverrideBit : uint32_t {
        OVERRIDE_BLEND = 0x1,
        OVERRIDE_ALPHA_TEST = 0x2,
        OVERRIDE_DEPTH_TEST = 0x4,
        OVERRIDE_DEPTH_MASK = 0x8,
        OVERRIDE_CULL = 0x10,
        OVERRIDE_POLYGON_FILL = 0x20,
        OVERRIDE_POLYGON_OFFSET = 0x40,
        OVERRIDE_COLOUR_MASK = 0x80,
        OVERRIDE_STENCIL = 0x100,
        OVERRIDE_POINT_SIZE = 0x200,
        OVERRIDE_POINT_TEXCOORD = 0x400,
        OVERRIDE_NORMALIZE = 0x800,
        OVERRIDE_LINE_WIDTH = 0x1000,
        OVERRIDE_ALPHA_TO_DITHER = 0x4000,
        OVERRIDE_BLEND_EQUATION = 0x8000,
    };
    static constexpr uint32_t RENDER_TARGET_COUNT = 5;
    static constexpr uint32_t DEPTH_TARGET = 4;

    explicit PShaderGroupPass(PShaderGroup* group) : group(group) {}
    PShaderGroupPass(const PShaderGroupPass&) = delete;
    PShaderGroupPass& operator=(const PShaderGroupPass&) = delete;

    // States.
    void setBlend(bool enable, uint32_t source, uint32_t destination);
    void setAlphaTest(bool enable, uint32_t function, float reference);
    void setAlphaToDither(bool enable, uint32_t level);
    void setBlendEquation(uint32_t colour, uint32_t alpha);
    void setDepthTest(bool enable, uint32_t function);
    void setDepthMask(bool enable);
    void setCullFace(uint32_t cullType);
    void setPolygonFill(uint32_t fill);
    void setPolygonOffset(bool enable, float factor, float units);
    void setColorMask(bool red, bool green, bool blue, bool alpha);
    void setStencil(bool enable, const PStencilFace& face); // one-sided: the back face gets the same
    void setStencilTwoSided(int32_t enable, const PStencilFace& front, const PStencilFace& back);
    void setPointSize(float size);
    void setPointTexCoordMask(uint32_t mask);
    void setNormalize(bool enable);
    void setLineWidth(float width);
    void clearOverride(uint32_t bits);

    // Programs and targets, linked through the handler and registered on the owner (the group); the
    // handler's code. clearRenderTarget: PE_OUT_OF_RANGE above 3.
    PResult setVertexProgram(PObject* owner, PShaderProgram* program, PLinkHandler* handler);
    PResult setFragmentProgram(PObject* owner, PShaderProgram* program, PLinkHandler* handler);
    PResult setRenderTarget(PObject* owner, uint32_t index, PTexture* texture, uint32_t face, uint32_t mip,
                            PLinkHandler* handler); // PE_OUT_OF_RANGE beyond the depth target
    PResult setDepthTarget(PObject* owner, PTexture* texture, uint32_t face, uint32_t mip,
                           PLinkHandler* handler);
    PResult clearRenderTarget(uint32_t index);
    void clearDepthTarget();
    void setClearMask(uint32_t mask) { clearMask = mask; }
    void setPassConfigMask(uint32_t mask); // then the group's union is recomputed

    uint32_t getOverrideMask() const { return overrideMask; }
    bool overrides(uint32_t bit) const { return (overrideMask & bit) != 0; }
    const PShaderPassStates& getStates() const { return states; }
    PShaderProgram* getVertexProgram() const { return vertexProgram; }
    PShaderProgram* getFragmentProgram() const { return fragmentProgram; }
    const PRenderTargetRecord& getRenderTarget(uint32_t index) const { return renderTargets[index]; }
    uint32_t getRenderTargetMask() const { return renderTargetMask; }
    uint32_t getClearMask() const { return clearMask; }
    uint32_t getPassConfigMask() const { return passConfigMask; }
    PShaderGroup* getGroup() const { return group; }

    // Reads the pass element the reader stands on and moves past it; links are requested on the owner.
    // PE_CORRUPT_DATA for another element, without renderTargetMask or clearMask, or a malformed
    // "RENDERTARGET"; else a link request's code.
    PResult load(PParser* parser, PObject* owner);
    PResult save(PParser* writer) const; // the first failing writer call
    // The pass copy into target (owned by owner): links through the handler, every state and mask.
    PResult copyInto(PShaderGroupPass* target, PObject* owner, PLinkHandler* handler) const;
    void releaseLinks(PObject* owner);
    // Takes over source's states and links (with their pending requests); source's storage is about
    // to be freed. The group stays this pass's own.
    void moveFrom(PShaderGroupPass& source);

    // The attributes, in their registration order.
    enum Attribute : uint32_t {
        PASS_VERTEX_PROGRAM,
        PASS_FRAGMENT_PROGRAM,
        PASS_BLEND_ENABLE,
        PASS_BLEND_SOURCE,
        PASS_BLEND_DEST,
        PASS_BLEND_EQUATION_COLOR,
        PASS_BLEND_EQUATION_ALPHA,
        PASS_ALPHA_TEST_ENABLE,
        PASS_ALPHA_TEST_FUNC,
        PASS_ALPHA_TEST_REF,
        PASS_ALPHA_TO_DITHER_ENABLE,
        PASS_ALPHA_TO_DITHER_LEVEL,
        PASS_DEPTH_TEST_ENABLE,
        PASS_DEPTH_TEST_FUNC,
        PASS_DEPTH_MASK_ENABLE,
        PASS_CULL_FACE_TYPE,
        PASS_POLY_FILL_TYPE,
        PASS_POLY_OFFSET_ENABLE,
        PASS_POLY_OFFSET_FACTOR,
        PASS_POLY_OFFSET_UNITS,
        PASS_COLOR_MASK_RED,
        PASS_COLOR_MASK_GREEN,
        PASS_COLOR_MASK_BLUE,
        PASS_COLOR_MASK_ALPHA,
        PASS_STENCIL_MODE,
        PASS_STENCIL_FRONT, // the seven front attributes from here
        PASS_STENCIL_BACK = PASS_STENCIL_FRONT + 7,
        PASS_POINT_SIZE = PASS_STENCIL_BACK + 7,
        PASS_POINT_TEXCOORD_MASK,
        PASS_RENDER_TARGET_MASK,
        PASS_CLEAR_MASK,
        PASS_NORMALIZE_ENABLE,
        PASS_LINE_WIDTH,
        PASS_CONFIG_MASK,
        PASS_ATTRIBUTE_COUNT
    };

    static PElementType elementType;                 // "SHADERGROUPPASS": no parent, not creatable
    static int32_t attributes[PASS_ATTRIBUTE_COUNT]; // global indices by Attribute

private:
    void setOverride(uint32_t bit);
    void noteStateChange() const; // counted on the group, if the pass has one
    void loadStencil(PParser* parser);
    PResult loadRenderTargets(PParser* parser, PObject* owner);

    uint32_t passConfigMask = 1;
    uint32_t overrideMask = 0;
    PShaderGroup* group;
    PShaderProgram* vertexProgram = nullptr;
    PShaderProgram* fragmentProgram = nullptr;
    PShaderPassStates states;
    PRenderTargetRecord renderTargets[RENDER_TARGET_COUNT];
    uint32_t renderTargetMask = 0;
    uint32_t clearMask = 0;
};

} // namespace VRDX
