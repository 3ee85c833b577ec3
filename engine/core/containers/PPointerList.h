#pragma once

namespace VRDX {

/*
===============================================================================

    PPointerList

    A doubly linked list of pointers whose nodes come from the engine heap.
    The list's own three words double as the ends of the chain: the first
    node's previous is the list itself, and the last node's next is the
    address of the terminator word, which is always null. So linking and
    unlinking never test for an end, and a walk stops at the node whose
    next is null:

        for (PPointerList::Node* n = list.getFirst(); n->next != nullptr; n = n->next) {
            use(n->value);
        }

    Not locked: one thread at a time.

===============================================================================
*/
class PPointerList {
public:
    struct Node {
        Node* next;
        Node* previous;
        void* value;
    };

    PPointerList();
    ~PPointerList();                            // frees every node
    PPointerList(const PPointerList&) = delete;
    PPointerList& operator=(const PPointerList&) = delete;

    Node* pushBack(void* value);                // null when the heap is exhausted
    bool contains(const Node* node) const;
    bool remove(Node* node);                    // false when the node is not in the list, else freed
    void clear();                               // frees every node

    Node* getFirst() const { return first; }    // the terminator pseudo-node when empty

private:
    Node* head() { return reinterpret_cast<Node*>(&first); }
    Node* tail() { return reinterpret_cast<Node*>(&terminator); }

    // head() overlays {first, terminator} and tail() overlays {terminator, last}: keep this order.
    Node* first;
    Node* terminator = nullptr;
    Node* last;
};

} // namespace VRDX
