#include "engine/modifiers/PModifierSceneAccess.h"

namespace VRDX {

// The network instance keeps its node and its shader parameter group.
const PNode* PModifierSceneAccess::getInstanceNode(const PModifierNetworkInstance*) {
    return nullptr;
}

const float* PModifierSceneAccess::getInstanceParameter(const PModifierNetworkInstance*, const char*) {
    return nullptr;
}

// A camera node keeps its view-projection matrix.
const PMatrix4* PModifierSceneAccess::getViewProjection(const PNode*) {
    return nullptr;
}

// A skin node keeps its joints, their matrices relative to it and its skeleton link.
bool PModifierSceneAccess::getSkin(const PNode*, PModifierSkin*) {
    return false;
}

// A visible render node keeps its inverse world matrix and its current light list.
const PMatrix4* PModifierSceneAccess::getInverseWorldMatrix(const PNode*) {
    return nullptr;
}

void PModifierSceneAccess::addLights(const PNode*, PLightSelection*) {
}

} // namespace VRDX
