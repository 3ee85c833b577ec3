#include "engine/core/containers/PRedBlackTree.h"

namespace VRDX {

PRedBlackTree::PRedBlackTree() {
    header.left = getNil();
    header.right = getNil();
    header.setParent(getNil(), BLACK);
}

PRedBlackTreeNode* PRedBlackTree::getRoot() const {
    return header.left != getNil() ? header.left : nullptr;
}

PRedBlackTreeNode* PRedBlackTree::successor(const PRedBlackTreeNode* node) const {
    PRedBlackTreeNode* nil = getNil();
    if (node->right != nil) {
        PRedBlackTreeNode* next = node->right;
        while (next->left != nil) {
            next = next->left;
        }
        return next;
    }
    PRedBlackTreeNode* parent = node->getParent();
    while (parent != &header && node == parent->right) {
        node = parent;
        parent = parent->getParent();
    }
    return parent != &header ? parent : nil;
}

PRedBlackTree::PLink PRedBlackTree::sideOf(const PRedBlackTreeNode* child, const PRedBlackTreeNode* parent) {
    return child == parent->left ? &PRedBlackTreeNode::left : &PRedBlackTreeNode::right;
}

PRedBlackTree::PLink PRedBlackTree::otherThan(PLink side) {
    return side == &PRedBlackTreeNode::left ? &PRedBlackTreeNode::right : &PRedBlackTreeNode::left;
}

// The nil node's parent is left alone here: eraseFixup may be reading it.
void PRedBlackTree::rotate(PRedBlackTreeNode* node, PLink side, PLink other) {
    PRedBlackTreeNode* child = node->*other;
    node->*other = child->*side;
    if (child->*side != getNil()) {
        (child->*side)->setParentKeepColour(node);
    }
    PRedBlackTreeNode* parent = node->getParent();
    child->setParentKeepColour(parent);
    parent->replaceChild(node, child);
    child->*side = node;
    node->setParentKeepColour(child);
}

void PRedBlackTree::insert(PRedBlackTreeNode* node) {
    while (node->getParent()->isRed()) {
        PRedBlackTreeNode* parent = node->getParent();
        PRedBlackTreeNode* grandparent = parent->getParent();
        const PLink side = sideOf(parent, grandparent);
        const PLink other = otherThan(side);
        PRedBlackTreeNode* uncle = grandparent->*other;
        if (uncle->isRed()) {
            parent->setColour(BLACK);
            uncle->setColour(BLACK);
            grandparent->setColour(RED);
            node = grandparent;
            continue;
        }
        if (node == parent->*other) {
            node = parent;
            rotate(node, side, other);
            parent = node->getParent();
        }
        parent->setColour(BLACK);
        grandparent->setColour(RED);
        rotate(grandparent, other, side);
    }
    header.left->setColour(BLACK);
}

void PRedBlackTree::erase(PRedBlackTreeNode* node) {
    if (node->isDetached()) {
        return;
    }
    PRedBlackTreeNode* nil = getNil();
    // spliced is the node that actually leaves its place: node itself, or its successor when node has
    // two children (the successor then takes node's place once the tree is balanced again).
    PRedBlackTreeNode* spliced = (node->left == nil || node->right == nil) ? node : successor(node);
    PRedBlackTreeNode* child = spliced->left != nil ? spliced->left : spliced->right;
    PRedBlackTreeNode* parent = spliced->getParent();
    child->setParentKeepColour(parent);
    parent->replaceChild(spliced, child);

    if (!spliced->isRed()) {
        eraseFixup(child);
    }
    if (spliced != node) {
        spliced->copyLinks(*node);
        spliced->left->setParentKeepColour(spliced);
        spliced->right->setParentKeepColour(spliced);
        spliced->getParent()->replaceChild(node, spliced);
    }
    node->detach();
}

void PRedBlackTree::eraseFixup(PRedBlackTreeNode* x) {
    while (!isRoot(x) && !x->isRed()) {
        PRedBlackTreeNode* parent = x->getParent();
        const PLink side = sideOf(x, parent);
        const PLink other = otherThan(side);
        PRedBlackTreeNode* sibling = parent->*other;
        if (sibling->isRed()) {
            sibling->setColour(BLACK);
            parent->setColour(RED);
            rotate(parent, side, other);
            sibling = parent->*other;
        }
        if (!(sibling->*side)->isRed() && !(sibling->*other)->isRed()) {
            sibling->setColour(RED);
            x = parent;
            continue;
        }
        if (!(sibling->*other)->isRed()) {
            (sibling->*side)->setColour(BLACK);
            sibling->setColour(RED);
            rotate(sibling, other, side);
            sibling = parent->*other;
        }
        sibling->setColour(parent->getColour());
        parent->setColour(BLACK);
        (sibling->*other)->setColour(BLACK);
        rotate(parent, side, other);
        x = header.left;
    }
    x->setColour(BLACK);
}

// The middle node of each range is the root of its subtree, so subtree sizes differ by at most one and the
// first blackDepth levels are full: those nodes are black and the few below them red, which gives every path
// the same number of black nodes. The recursion is as deep as the tree, about log2 of the count.
PRedBlackTreeNode* PRedBlackTree::build(PRedBlackTreeNode* const* sorted, size_t count, PRedBlackTreeNode* parent,
                                        uint32_t depth, uint32_t blackDepth) {
    if (count == 0) {
        return getNil();
    }
    const size_t middle = count / 2;
    PRedBlackTreeNode* node = sorted[middle];
    node->setParent(parent, depth < blackDepth ? BLACK : RED);
    node->left = build(sorted, middle, node, depth + 1, blackDepth);
    node->right = build(sorted + middle + 1, count - middle - 1, node, depth + 1, blackDepth);
    return node;
}

void PRedBlackTree::rebuild(PRedBlackTreeNode* const* sorted, size_t count) {
    uint32_t fullLevels = 0;                    // floor(log2(count + 1))
    while (((size_t)2 << fullLevels) - 1 <= count) {
        fullLevels++;
    }
    header.left = build(sorted, count, &header, 0, fullLevels);
}

void PRedBlackTree::clear() {
    while (header.left != getNil()) {
        erase(header.left);
    }
}

} // namespace VRDX
