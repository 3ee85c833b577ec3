/*
 * Draws a visible node that ignores its parent's rotation, by giving it a local rotation that
 * cancels the parent's. Alignment changes the node's matrices, so it happens in visitVisible and
 * renderVisible but not in visitDeferred, whose result is corrected when renderVisible runs.
 */
#include "engine/render/nodes/PSkyBoxNode.h"

#include "engine/scene/math/PTransform3.h"

namespace VRDX::Extra {

PElementType PSkyBoxNode::staticType("SKYBOXNODE", &PObject::createFunction<PSkyBoxNode>,
                                     &PVisibleRenderNode::staticType, nullptr, 0);

// A parent turned 90 degrees about y gives a local turn of -90 degrees, and the two cancel. Any
// rotation set on the node itself is overwritten. Without a parent nothing changes.
void PSkyBoxNode::alignWithWorld() {
    const PNode* parent = getParent();
    if (parent == nullptr) {
        return;
    }
    const PMatrix4& parentWorld = parent->getWorldMatrix();
    // The translation is zeroed so that the inverse concerns rotation alone.
    const PTransform3 parentRotation(PTransform3::fromMatrix4(parentWorld).getRotation(), PVector3(0.0f));
    const PMatrix3 inverse = parentRotation.inverse().getRotation();
    PMatrix4 local = getLocalMatrix();
    copyMatrixRotation(local, inverse);
    setLocalMatrix(local);
    // Needed before the base class runs, which would otherwise work with the old world matrix.
    refreshWorldMatrix();
}

uintptr_t PSkyBoxNode::visitVisible(uintptr_t argument, PVisibleTraversal* traversal) {
    alignWithWorld();
    return PVisibleRenderNode::visitVisible(argument, traversal);
}

bool PSkyBoxNode::visitDeferred(PVisibleTraversal* traversal) {
    return PVisibleRenderNode::visitDeferred(traversal);
}

uintptr_t PSkyBoxNode::renderVisible(uintptr_t argument, PVisibleTraversal* traversal) {
    alignWithWorld();
    if (isEnabled()) {
        // The replay follows a worker's visit, which saw the world matrix before it was aligned.
        updateInverseWorldMatrix();
    }
    return PVisibleRenderNode::renderVisible(argument, traversal);
}

bool PSkyBoxNode::isRenderable() const {
    return true;
}

} // namespace VRDX::Extra
