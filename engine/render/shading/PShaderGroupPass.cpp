/*
 * Changes the settings of a pass while the program runs. Each state setter writes its values into
 * states and then raises its override bit through setOverride, which also tells the group that
 * something changed. Program and texture links go through PLinkHandler, which can refuse, so those
 * methods hand back a result. copyInto duplicates a pass by making new links for the target,
 * whereas moveFrom hands over the existing links and empties the source. releaseLinks gives up the
 * links but leaves the states and masks as they are.
 */
#include "engine/render/shading/PShaderGroupPass.h"

#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderProgram.h"

namespace VRDX {

// A pass may be built with a null group. Its setters then still store values and raise bits, and
// only the counting is left out.
void PShaderGroupPass::noteStateChange() const {
    if (group != nullptr) {
        group->noteStateChange();
    }
}

// Setters call this last, so the change is counted once the new values are in place. A bit that is
// already set still counts as a change, because the values behind it may differ.
void PShaderGroupPass::setOverride(uint32_t bit) {
    overrideMask |= bit;
    noteStateChange();
}

// Only the bits go; the values stay in states and take part again once the bit is raised. With a
// mask of 0x5 (blend and depth test), clearing 0x4 leaves 0x1, so only blend is still overridden.
void PShaderGroupPass::clearOverride(uint32_t bits) {
    overrideMask &= ~bits;
    noteStateChange();
}

void PShaderGroupPass::setBlend(bool enable, uint32_t source, uint32_t destination) {
    // Passing false still raises the override bit: the pass then forces blending off. That differs
    // from clearOverride, after which the pass has no say in blending. The other setters with an
    // enable flag work alike.
    states.blendEnable = enable ? 1 : 0;
    states.blendSource = source;
    states.blendDestination = destination;
    setOverride(OVERRIDE_BLEND);
}

void PShaderGroupPass::setAlphaTest(bool enable, uint32_t function, float reference) {
    states.alphaTestEnable = enable ? 1 : 0;
    states.alphaTestFunction = function;
    states.alphaTestReference = reference;
    setOverride(OVERRIDE_ALPHA_TEST);
}

void PShaderGroupPass::setAlphaToDither(bool enable, uint32_t level) {
    states.alphaToDitherEnable = enable ? 1 : 0;
    states.alphaToDitherLevel = level;
    setOverride(OVERRIDE_ALPHA_TO_DITHER);
}

void PShaderGroupPass::setBlendEquation(uint32_t colour, uint32_t alpha) {
    states.blendEquationColour = colour;
    states.blendEquationAlpha = alpha;
    setOverride(OVERRIDE_BLEND_EQUATION);
}

void PShaderGroupPass::setDepthTest(bool enable, uint32_t function) {
    states.depthTestEnable = enable ? 1 : 0;
    states.depthTestFunction = function;
    setOverride(OVERRIDE_DEPTH_TEST);
}

void PShaderGroupPass::setDepthMask(bool enable) {
    states.depthMaskEnable = enable ? 1 : 0;
    setOverride(OVERRIDE_DEPTH_MASK);
}

void PShaderGroupPass::setCullFace(uint32_t cullType) {
    states.cullType = cullType;
    setOverride(OVERRIDE_CULL);
}

void PShaderGroupPass::setPolygonFill(uint32_t fill) {
    states.polygonFill = fill;
    setOverride(OVERRIDE_POLYGON_FILL);
}

void PShaderGroupPass::setPolygonOffset(bool enable, float factor, float units) {
    states.polygonOffsetEnable = enable ? 1 : 0;
    states.polygonOffsetFactor = factor;
    states.polygonOffsetUnits = units;
    setOverride(OVERRIDE_POLYGON_OFFSET);
}

void PShaderGroupPass::setColorMask(bool red, bool green, bool blue, bool alpha) {
    states.colourMask[0] = red ? 1 : 0;
    states.colourMask[1] = green ? 1 : 0;
    states.colourMask[2] = blue ? 1 : 0;
    states.colourMask[3] = alpha ? 1 : 0;
    setOverride(OVERRIDE_COLOUR_MASK);
}

void PShaderGroupPass::setStencil(bool enable, const PStencilFace& face) {
    // The mode alone tells whether the faces count, so they are stored even when enable is false.
    states.stencilMode = enable ? STENCIL_MODE_ONE_SIDED : STENCIL_MODE_NONE;
    states.stencilFront = face;
    states.stencilBack = face;
    setOverride(OVERRIDE_STENCIL);
}

void PShaderGroupPass::setStencilTwoSided(int32_t enable, const PStencilFace& front,
                                          const PStencilFace& back) {
    // The flag is signed, and only values above zero turn stencilling on: 1 gives two-sided, 0 and
    // -1 both give none.
    states.stencilMode = enable > 0 ? STENCIL_MODE_TWO_SIDED : STENCIL_MODE_NONE;
    states.stencilFront = front;
    states.stencilBack = back;
    setOverride(OVERRIDE_STENCIL);
}

void PShaderGroupPass::setPointSize(float size) {
    states.pointSize = size;
    setOverride(OVERRIDE_POINT_SIZE);
}

void PShaderGroupPass::setPointTexCoordMask(uint32_t mask) {
    states.pointTexCoordMask = mask;
    setOverride(OVERRIDE_POINT_TEXCOORD);
}

void PShaderGroupPass::setNormalize(bool enable) {
    states.normalizeEnable = enable ? 1 : 0;
    setOverride(OVERRIDE_NORMALIZE);
}

void PShaderGroupPass::setLineWidth(float width) {
    states.lineWidth = width;
    setOverride(OVERRIDE_LINE_WIDTH);
}

PResult PShaderGroupPass::setVertexProgram(PObject* owner, PShaderProgram* program, PLinkHandler* handler) {
    const PResult result = PLinkHandler::setLink<PShaderProgram>(handler, owner, program, &vertexProgram);
    // The change is counted whatever setLink answered; the caller learns of a failure only from
    // the result.
    noteStateChange();
    return result;
}

PResult PShaderGroupPass::setFragmentProgram(PObject* owner, PShaderProgram* program, PLinkHandler* handler) {
    const PResult result = PLinkHandler::setLink<PShaderProgram>(handler, owner, program, &fragmentProgram);
    noteStateChange();
    return result;
}

PResult PShaderGroupPass::setRenderTarget(PObject* owner, uint32_t index, PTexture* texture, uint32_t face,
                                          uint32_t mip, PLinkHandler* handler) {
    // The bound is 5, so index 4, the depth target, is accepted here and setDepthTarget can share
    // this method.
    if (index >= RENDER_TARGET_COUNT) {
        return PE_OUT_OF_RANGE;
    }
    PRenderTargetRecord& target = renderTargets[index];
    const PResult result = PLinkHandler::setLink<PTexture>(handler, owner, texture, &target.texture);
    // A failed link leaves face, mip and the mask bit as they were, so a target that was not set
    // before does not become set.
    if (result != PE_NO_ERROR) {
        return result;
    }
    target.face = face;
    target.mip = mip;
    renderTargetMask |= 1u << index;
    return PE_NO_ERROR;
}

PResult PShaderGroupPass::setDepthTarget(PObject* owner, PTexture* texture, uint32_t face, uint32_t mip,
                                         PLinkHandler* handler) {
    return setRenderTarget(owner, DEPTH_TARGET, texture, face, mip, handler);
}

PResult PShaderGroupPass::clearRenderTarget(uint32_t index) {
    // Stricter than setRenderTarget: only 0 to 3 pass, and the depth target has to go through
    // clearDepthTarget.
    if (index >= DEPTH_TARGET) {
        return PE_OUT_OF_RANGE;
    }
    // Only the bit is dropped; texture, face and mip stay in the record, and the link is held
    // until releaseLinks. With targets 0, 1 and depth set the mask is 0x13, and clearing target 1
    // gives 0x11.
    renderTargetMask &= ~(1u << index);
    return PE_NO_ERROR;
}

void PShaderGroupPass::clearDepthTarget() {
    renderTargetMask &= ~(1u << DEPTH_TARGET);
}

void PShaderGroupPass::setPassConfigMask(uint32_t mask) {
    passConfigMask = mask;
    // The new mask must be stored before this call, since the group works out its union from the
    // masks of its passes.
    if (group != nullptr) {
        group->updatePassConfigMask();
    }
}

// The target keeps its own group pointer, and the links are registered on the owner passed in, not
// on the owner of this pass.
PResult PShaderGroupPass::copyInto(PShaderGroupPass* target, PObject* owner, PLinkHandler* handler) const {
    PResult result =
        PLinkHandler::setLink<PShaderProgram>(handler, owner, vertexProgram, &target->vertexProgram);
    if (result == PE_NO_ERROR) {
        result =
            PLinkHandler::setLink<PShaderProgram>(handler, owner, fragmentProgram, &target->fragmentProgram);
    }
    // The programs come first so that a failure leaves the target's states, masks and textures
    // alone. If only the fragment program fails, the vertex program of the target has already been
    // linked.
    if (result != PE_NO_ERROR) {
        return result;
    }
    target->states = states;
    target->overrideMask = overrideMask;
    for (uint32_t i = 0; i < RENDER_TARGET_COUNT; i++) {
        // Goes through all five records whatever the mask says, so a texture kept behind a cleared
        // bit is copied too.
        PRenderTargetRecord& to = target->renderTargets[i];
        if (PLinkHandler::setLink<PTexture>(handler, owner, renderTargets[i].texture, &to.texture) ==
            PE_NO_ERROR) {
            to.face = renderTargets[i].face;
            to.mip = renderTargets[i].mip;
        }
    }
    target->renderTargetMask = renderTargetMask;
    target->clearMask = clearMask;
    target->passConfigMask = passConfigMask;
    // One count covers the whole copy, because the fields above are written directly and not
    // through the setters.
    target->noteStateChange();
    return PE_NO_ERROR;
}

// Each member is cleared whatever the release answers.
void PShaderGroupPass::releaseLinks(PObject* owner) {
    (void)PLinkResolver::releaseLink<PShaderProgram>(owner, &vertexProgram);
    (void)PLinkResolver::releaseLink<PShaderProgram>(owner, &fragmentProgram);
    // Visits every record and ignores renderTargetMask, since a cleared target can still hold its
    // link.
    for (PRenderTargetRecord& target : renderTargets) {
        (void)PLinkResolver::releaseLink<PTexture>(owner, &target.texture);
    }
}

// The links, and any request still pending for them, follow whatever copyLink answers: PE_NOT_FOUND only says
// that link tracking kept no record of one (an empty member).
void PShaderGroupPass::moveFrom(PShaderGroupPass& source) {
    // The plain values can be copied in any order; the links below need more care, because they
    // are tied to the address of their member.
    passConfigMask = source.passConfigMask;
    overrideMask = source.overrideMask;
    states = source.states;
    renderTargetMask = source.renderTargetMask;
    clearMask = source.clearMask;
    (void)PLinkResolver::copyLink<PShaderProgram>(&source.vertexProgram, &vertexProgram);
    (void)PLinkResolver::copyLink<PShaderProgram>(&source.fragmentProgram, &fragmentProgram);
    // Emptied only after copyLink, which takes the address of the source member. From here on just
    // this pass refers to the programs.
    source.vertexProgram = nullptr;
    source.fragmentProgram = nullptr;
    for (uint32_t i = 0; i < RENDER_TARGET_COUNT; i++) {
        renderTargets[i].face = source.renderTargets[i].face;
        renderTargets[i].mip = source.renderTargets[i].mip;
        (void)PLinkResolver::copyLink<PTexture>(&source.renderTargets[i].texture, &renderTargets[i].texture);
        source.renderTargets[i].texture = nullptr;
    }
}

} // namespace VRDX
