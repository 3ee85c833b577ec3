#pragma once

#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/traversal/PVisitorFindCamera.h"
#include "engine/scene/traversal/PVisitorFindPoint.h"

namespace VRDX::Extra {

/*
===============================================================================

    Scene searches

    findCamera: the first enabled camera below root (root included), in
    pre-order, that is perspective or, with acceptAny, of either kind. The
    camera found gets its world matrix brought up to date along its parent
    chain and its view matrix set to the inverse of it. Null when there is
    none. The render entry points search twice: perspective first, then
    any.

    findNodesContainingPoint: appends to resultList every stopTraversal
    node below startNode (or, when it is null, below the camera's topmost
    ancestor) whose bounds hold the point on the camera's near plane
    straight ahead of it: world translation - world z axis x nearPlane.
    PE_NO_ERROR, or PE_OUT_OF_MEMORY when the list could not take a node.

===============================================================================
*/
inline PCameraNode* findCamera(PNode* root, bool acceptAny) {
    PVisitorFindCamera visitor(acceptAny);
    visitor.search(root);
    PCameraNode* camera = visitor.found;
    if (camera != nullptr) {
        camera->updateWorldMatrix();
        camera->setViewMatrix(
            PMatrix4::fromInverseTransform3(PTransform3::fromMatrix4(camera->getWorldMatrix())));
    }
    return camera;
}

inline PResult findNodesContainingPoint(PCameraNode* camera, PPointerList* resultList, PNode* startNode) {
    PNode* start = startNode;
    if (start == nullptr) {
        start = camera;
        while (start->getParent() != nullptr) {
            start = start->getParent();
        }
    }
    const PMatrix4& world = camera->getWorldMatrix();
    PVisitorFindPoint visitor(world.getCol(3).getXYZ() - world.getCol(2).getXYZ() * camera->getNearPlane(),
                              resultList);
    visitor.search(start);
    return visitor.result;
}

} // namespace VRDX::Extra
