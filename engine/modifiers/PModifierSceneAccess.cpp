#include "engine/modifiers/PModifierSceneAccess.h"

#include "engine/modifiers/PModifierBlocks.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/render/nodes/PSkinNode.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PSkeleton.h"
#include "engine/scene/nodes/PTraversalContext.h"

namespace VRDX {

const PNode* PModifierSceneAccess::getInstanceNode(const PModifierNetworkInstance* instance) {
    return instance != nullptr ? instance->getInstanceNode() : nullptr;
}

const float* PModifierSceneAccess::getInstanceParameter(const PModifierNetworkInstance* instance, const char* name) {
    const int32_t index = instance != nullptr ? instance->getParameterIndex(name, 0) : -1;
    const PShaderParameterValue* value = index >= 0 ? instance->findParameterValue((uint32_t)index) : nullptr;
    return value != nullptr ? value->getEffective()->data : nullptr;
}

const PMatrix4* PModifierSceneAccess::getViewProjection(const PNode* camera) {
    const PCameraNode* node = castTo<PCameraNode>(camera);
    return node != nullptr ? &node->getViewProjectionMatrix() : nullptr;
}

// The skin's palette (joint k in the skin's space, brought up to date by the skin's visit) and its
// skeleton's inverse binds. The count is the smaller of the joint and matrix counts, so a skeleton made
// in code that is shorter than the joint list is never read past; without a skeleton nothing is paired.
bool PModifierSceneAccess::getSkin(const PNode* node, PModifierSkin* skin) {
    const PSkinNode* skinNode = castTo<PSkinNode>(node);
    if (skinNode == nullptr) {
        return false;
    }
    const PSkeleton* skeleton = skinNode->getSkeleton();
    const uint32_t joints = skinNode->getMatrixPalette() != nullptr ? skinNode->getJointCount() : 0;
    const uint32_t binds = skeleton != nullptr ? skeleton->getMatrixCount() : 0;
    skin->jointCount = joints < binds ? joints : binds;
    skin->jointMatrices = skinNode->getMatrixPalette();
    skin->inverseBinds = skin->jointCount > 0 ? skeleton->getInverseBindMatrices() : nullptr;
    return true;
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
