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

// The nil node's parent is left alone here: eraseFixup may be reading it.
void PRedBlackTree::rotateLeft(PRedBlackTreeNode* node) {
    PRedBlackTreeNode* child = node->right;
    node->right = child->left;
    if (child->left != getNil()) {
        child->left->setParentKeepColour(node);
    }
    PRedBlackTreeNode* parent = node->getParent();
    child->setParentKeepColour(parent);
    parent->replaceChild(node, child);
    child->left = node;
    node->setParentKeepColour(child);
}

void PRedBlackTree::rotateRight(PRedBlackTreeNode* node) {
    PRedBlackTreeNode* child = node->left;
    node->left = child->right;
    if (child->right != getNil()) {
        child->right->setParentKeepColour(node);
    }
    PRedBlackTreeNode* parent = node->getParent();
    child->setParentKeepColour(parent);
    parent->replaceChild(node, child);
    child->right = node;
    node->setParentKeepColour(child);
}

void PRedBlackTree::insert(PRedBlackTreeNode* node) {
    while (node->getParent()->isRed()) {
        PRedBlackTreeNode* parent = node->getParent();
        PRedBlackTreeNode* grandparent = parent->getParent();
        if (parent == grandparent->left) {
            PRedBlackTreeNode* uncle = grandparent->right;
            if (uncle->isRed()) {
                parent->setColour(BLACK);
                uncle->setColour(BLACK);
                grandparent->setColour(RED);
                node = grandparent;
                continue;
            }
            if (node == parent->right) {
                node = parent;
                rotateLeft(node);
                parent = node->getParent();
            }
            parent->setColour(BLACK);
            grandparent->setColour(RED);
            rotateRight(grandparent);
        } else {
            PRedBlackTreeNode* uncle = grandparent->left;
            if (uncle->isRed()) {
                parent->setColour(BLACK);
                uncle->setColour(BLACK);
                grandparent->setColour(RED);
                node = grandparent;
                continue;
            }
            if (node == parent->left) {
                node = parent;
                rotateRight(node);
                parent = node->getParent();
            }
            parent->setColour(BLACK);
            grandparent->setColour(RED);
            rotateLeft(grandparent);
        }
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
        if (x == parent->left) {
            PRedBlackTreeNode* sibling = parent->right;
            if (sibling->isRed()) {
                sibling->setColour(BLACK);
                parent->setColour(RED);
                rotateLeft(parent);
                sibling = parent->right;
            }
            if (!sibling->left->isRed() && !sibling->right->isRed()) {
                sibling->setColour(RED);
                x = parent;
                continue;
            }
            if (!sibling->right->isRed()) {
                sibling->left->setColour(BLACK);
                sibling->setColour(RED);
                rotateRight(sibling);
                sibling = parent->right;
            }
            sibling->setColour(parent->getColour());
            parent->setColour(BLACK);
            sibling->right->setColour(BLACK);
            rotateLeft(parent);
        } else {
            PRedBlackTreeNode* sibling = parent->left;
            if (sibling->isRed()) {
                sibling->setColour(BLACK);
                parent->setColour(RED);
                rotateRight(parent);
                sibling = parent->left;
            }
            if (!sibling->left->isRed() && !sibling->right->isRed()) {
                sibling->setColour(RED);
                x = parent;
                continue;
            }
            if (!sibling->left->isRed()) {
                sibling->right->setColour(BLACK);
                sibling->setColour(RED);
                rotateLeft(sibling);
                sibling = parent->left;
            }
            sibling->setColour(parent->getColour());
            parent->setColour(BLACK);
            sibling->left->setColour(BLACK);
            rotateRight(parent);
        }
        x = header.left;
    }
    x->setColour(BLACK);
}

void PRedBlackTree::clear() {
    while (header.left != getNil()) {
        erase(header.left);
    }
}

} // namespace VRDX
