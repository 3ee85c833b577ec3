/*
 * Registers the joint and bundle node types, and puts a joint at the head of its parent's child
 * list each time it gains a parent.
 */
#include "engine/scene/nodes/PJointNode.h"

namespace VRDX {

PElementType PJointNode::staticType("JOINTNODE", &PObject::createFunction<PJointNode>, &PNode::staticType, nullptr,
                                    0);
PElementType PBundleNode::staticType("BUNDLENODE", &PObject::createFunction<PBundleNode>, &PNode::staticType,
                                     nullptr, 0);

PResult PJointNode::setParent(PNode* parent) {
    const PResult result = PNode::setParent(parent);
    // A null parent leaves no child list to reorder, so the base result is returned as it is.
    if (result != PE_NO_ERROR || parent == nullptr) {
        return result;
    }
    return moveToFirstChild();
}

} // namespace VRDX
