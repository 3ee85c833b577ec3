#include "engine/render/nodes/PVisibleRenderNode.h"

#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PTraversalContext.h"
#include "engine/scene/nodes/PVisibleTraversal.h"

namespace VRDX {

PElementType PVisibleRenderNode::staticType("VISIBLERENDERNODE", &PObject::createFunction<PVisibleRenderNode>,
                                            &PNode::staticType, nullptr, 0);
PElementType PRenderNode::staticType("RENDERNODE", &PObject::createFunction<PRenderNode>,
                                     &PVisibleRenderNode::staticType, nullptr, 0);

void PVisibleRenderNode::updateInverseWorldMatrix() {
    inverseWorld = PMatrix4::fromInverseTransform3(PTransform3::fromMatrix4(getWorldMatrix()));
}

void PVisibleRenderNode::handList(uintptr_t argument, PVisibleTraversal* traversal) {
    if (lastHandedStamp == getFrameStamp()) {
        return;
    }
    lastHandedStamp = getFrameStamp();
    if (argument != 0) {
        lightArgument = argument;
        lightArgumentStamp = traversal->getId();
    }
    traversal->renderInstanceList(renderInstances);
}

uintptr_t PVisibleRenderNode::visitVisible(uintptr_t argument, PVisibleTraversal* traversal) {
    if (!isEnabled()) {
        return argument;
    }
    updateInverseWorldMatrix();
    handList(argument, traversal);
    return argument;
}

bool PVisibleRenderNode::visitDeferred(PVisibleTraversal*) {
    if (!isEnabled()) {
        return false;
    }
    updateInverseWorldMatrix();
    return true;
}

uintptr_t PVisibleRenderNode::renderVisible(uintptr_t argument, PVisibleTraversal* traversal) {
    if (isEnabled()) {
        handList(argument, traversal);
    }
    return argument;
}

bool PVisibleRenderNode::isRenderable() const {
    return true;
}

PRenderInstance* PVisibleRenderNode::setRenderInstanceList(PRenderInstance* first) {
    renderInstances = first;
    return first;
}

uintptr_t PVisibleRenderNode::getLightArgument(uint32_t traversalId) const {
    return lightArgumentStamp == traversalId ? lightArgument : 0;
}

PTraversalContext* PVisibleRenderNode::getLightContext(uint32_t traversalId) const {
    return PTraversalContext::fromArgument(getLightArgument(traversalId));
}

bool PRenderNode::testInView(PVisibleTraversal* traversal) {
    if (!isInView()) {
        setInView(!isBoundsOutsideTransformed(traversal->getViewProjectionMatrix(), getWorldMatrix()));
    }
    return isInView();
}

uintptr_t PRenderNode::visitVisible(uintptr_t argument, PVisibleTraversal* traversal) {
    if (!testInView(traversal)) {
        return argument;
    }
    return PVisibleRenderNode::visitVisible(argument, traversal);
}

bool PRenderNode::visitDeferred(PVisibleTraversal* traversal) {
    return testInView(traversal) && PVisibleRenderNode::visitDeferred(traversal);
}

uintptr_t PRenderNode::renderVisible(uintptr_t argument, PVisibleTraversal* traversal) {
    setInView(true);
    return PVisibleRenderNode::renderVisible(argument, traversal);
}

} // namespace VRDX
