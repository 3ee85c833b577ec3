/*
 * Links heap nodes between two pseudo-nodes laid over the list's own fields, so the same pointer
 * writes serve the middle and both ends.
 */
#include "engine/core/containers/PPointerList.h"

#include "engine/core/platform/PMemory.h"

namespace VRDX {

PPointerList::PPointerList() : first(tail()), last(head()) {}

PPointerList::~PPointerList() {
    clear();
}

PPointerList::Node* PPointerList::pushBack(void* value) {
    Node* node = PMemory::create<Node>();
    if (node == nullptr) {
        return nullptr;
    }
    node->value = value;
    node->next = tail();
    node->previous = last;
    // In an empty list last is head(), so this write sets first.
    last->next = node;
    last = node;
    return node;
}

bool PPointerList::contains(const Node* node) const {
    for (const Node* n = first; n->next != nullptr; n = n->next) {
        if (n == node) {
            return true;
        }
    }
    return false;
}

bool PPointerList::remove(Node* node) {
    if (!contains(node)) {
        return false;
    }
    // For the only node, these two writes set first to tail() and last to head().
    node->previous->next = node->next;
    node->next->previous = node->previous;
    PMemory::destroy(node);
    return true;
}

void PPointerList::clear() {
    Node* n = first;
    while (n->next != nullptr) {
        // Read before destroy frees the node.
        Node* next = n->next;
        PMemory::destroy(n);
        n = next;
    }
    first = tail();
    last = head();
}

} // namespace VRDX
