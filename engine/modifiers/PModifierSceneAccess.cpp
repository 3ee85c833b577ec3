#include "engine/modifiers/PModifierSceneAccess.h"

#include "engine/modifiers/PModifierBlocks.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PTraversalContext.h"

namespace VRDX {

// The network instance keeps its node and its shader parameter group; it is not part of the engine yet.
const PNode* PModifierSceneAccess::getInstanceNode(const PModifierNetworkInstance*) {
    return nullptr;
}

const float* PModifierSceneAccess::getInstanceParameter(const PModifierNetworkInstance*, const char*) {
    return nullptr;
}

const PMatrix4* PModifierSceneAccess::getViewProjection(const PNode* camera) {
    const PCameraNode* node = castTo<PCameraNode>(camera);
    return node != nullptr ? &node->getViewProjectionMatrix() : nullptr;
}

// A skin node keeps its joints, their matrices relative to it and its skeleton link; it is not part of the
// engine yet.
bool PModifierSceneAccess::getSkin(const PNode*, PModifierSkin*) {
    return false;
}

const PMatrix4* PModifierSceneAccess::getInverseWorldMatrix(const PNode* node) {
    const PVisibleRenderNode* drawn = castTo<PVisibleRenderNode>(node);
    return drawn != nullptr ? &drawn->getInverseWorldMatrix() : nullptr;
}

void PModifierSceneAccess::addLights(const PNode* node, uint32_t stamp, PLightSelection* selection) {
    const PVisibleRenderNode* drawn = castTo<PVisibleRenderNode>(node);
    const PTraversalContext* lights = drawn != nullptr ? drawn->getLightContext(stamp) : nullptr;
    for (uint32_t i = 0; lights != nullptr && i < lights->lightCount; i++) {
        const PLightNode* light = lights->lights[i];
        if (light != nullptr) {
            selection->add(light->getWorldMatrix().getCol(3), light->getColor());
        }
    }
}

} // namespace VRDX
