#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    PRedBlackTreeNode

    The links of one member of a PRedBlackTree, embedded in the object that
    the tree keeps, so that joining and leaving a tree never allocates. The
    parent's address and the node's colour share one word: bit 0 is the
    colour (1 red, 0 black), which works because nodes are pointer aligned.

    A node that is in no tree has all three links pointing at itself; that
    is how it starts and how erase and clear leave it.

===============================================================================
*/
class PRedBlackTreeNode {
public:
    enum : uintptr_t { BLACK = 0, RED = 1 };

    PRedBlackTreeNode() : left(this), right(this), parentAndColour((uintptr_t)this) {}
    PRedBlackTreeNode(const PRedBlackTreeNode&) = delete;   // links are not values
    PRedBlackTreeNode& operator=(const PRedBlackTreeNode&) = delete;

    PRedBlackTreeNode* getParent() const { return (PRedBlackTreeNode*)(parentAndColour & ~(uintptr_t)RED); }
    uintptr_t getColour() const { return parentAndColour & RED; }
    bool isRed() const { return (parentAndColour & RED) != 0; }
    bool isDetached() const;                    // all three links point at the node itself

    void setParent(PRedBlackTreeNode* parent, uintptr_t colour) {
        parentAndColour = (uintptr_t)parent | colour;
    }
    void setParentKeepColour(PRedBlackTreeNode* parent) { setParent(parent, getColour()); }
    void setColour(uintptr_t colour) { parentAndColour = (parentAndColour & ~(uintptr_t)RED) | colour; }
    void copyLinks(const PRedBlackTreeNode& other);     // left, right and parent-with-colour
    void detach();                              // points all three links at the node itself
    // Puts replacement in the right link when oldChild is the right child, else in the left one.
    void replaceChild(const PRedBlackTreeNode* oldChild, PRedBlackTreeNode* replacement);

    PRedBlackTreeNode* left;
    PRedBlackTreeNode* right;
    uintptr_t parentAndColour;
};

inline bool PRedBlackTreeNode::isDetached() const {
    return left == this && right == this && parentAndColour == (uintptr_t)this;
}

inline void PRedBlackTreeNode::copyLinks(const PRedBlackTreeNode& other) {
    left = other.left;
    right = other.right;
    parentAndColour = other.parentAndColour;
}

inline void PRedBlackTreeNode::detach() {
    left = this;
    right = this;
    parentAndColour = (uintptr_t)this;
}

inline void PRedBlackTreeNode::replaceChild(const PRedBlackTreeNode* oldChild,
                                            PRedBlackTreeNode* replacement) {
    if (right == oldChild) {
        right = replacement;
    } else {
        left = replacement;
    }
}

} // namespace VRDX
