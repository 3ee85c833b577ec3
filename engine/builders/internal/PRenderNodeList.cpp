/*
 * Links render instances into a visible render node's singly linked list, which runs through the
 * instances' own next pointers, and unlinks them again. An instance without a render node counts
 * as free: adding demands that state and removal restores it. To change lists, an instance must
 * first be removed from the old one.
 */
#include "engine/builders/internal/PRenderNodeList.h"

#include "engine/render/instances/PRenderInstance.h"
#include "engine/render/nodes/PVisibleRenderNode.h"

namespace VRDX::Extra {

// SEAM: becomes node->addRenderInstance (instance) once the render node keeps its list itself.
PResult addToRenderNode(PVisibleRenderNode* node, PRenderInstance* instance) {
    if (node == nullptr || instance == nullptr || instance->getDatabase() != node->getDatabase() ||
        instance->getRenderNode() != nullptr) {
        return PE_INVALID_VALUE;
    }
    instance->setRenderNode(node);
    // The old head has to go into next before it is replaced, or the rest of the list is lost.
    instance->next = node->getRenderInstanceList();
    node->setRenderInstanceList(instance);
    return PE_NO_ERROR;
}

// SEAM: becomes node->removeRenderInstance (instance) once the render node keeps its list itself.
PResult removeFromRenderNode(PVisibleRenderNode* node, PRenderInstance* instance) {
    if (node == nullptr || instance == nullptr) {
        return PE_NOT_FOUND;
    }
    PRenderInstance* previous = nullptr;
    // previous trails i by one, so it is still null when the match is the head.
    for (PRenderInstance* i = node->getRenderInstanceList(); i != nullptr; previous = i, i = i->next) {
        if (i != instance) {
            continue;
        }
        if (previous == nullptr) {
            node->setRenderInstanceList(instance->next);
        } else {
            previous->next = instance->next;
        }
        instance->next = nullptr;
        instance->setRenderNode(nullptr);
        return PE_NO_ERROR;
    }
    return PE_NOT_FOUND;
}

} // namespace VRDX::Extra
