#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/containers/PRedBlackTreeNode.h"

namespace VRDX {

/*
===============================================================================

    PRedBlackTree

    A balanced search tree of nodes embedded in their owners. The tree does
    no comparing and no allocating: the owner finds the place of a new node
    by its own key order, links it there as a red leaf and calls insert,
    which rebalances. erase unlinks a node and rebalances; the node's memory
    always stays with its owner.

    The tree object itself is the nil node that stands for every missing
    child (getNil). A header node (getHeader) holds the root in its left
    link; the root's parent is the header.

    Adding an owner whose key is `key` (node is its embedded node):

        PRedBlackTreeNode* parent = tree.getHeader();
        PRedBlackTreeNode** link = &parent->left;
        while (*link != tree.getNil()) {
            parent = *link;
            link = key < keyOf(parent) ? &parent->left : &parent->right;
        }
        node->left = node->right = tree.getNil();
        node->setParent(parent, PRedBlackTreeNode::RED);
        *link = node;
        tree.insert(node);

    Finding is the same walk from getRoot() down to the nil node. In-order
    walk: start at the leftmost node and call successor until it answers
    the nil node.

    Many nodes at once: rebuild takes every node the tree is to hold, in key
    order, and links them as a balanced tree without comparing or
    rebalancing, in time linear in their number.

===============================================================================
*/
class PRedBlackTree : private PRedBlackTreeNode {
public:
    PRedBlackTree();                            // empty: the header's links point at the nil node

    void insert(PRedBlackTreeNode* node);       // node linked as a red leaf where its key belongs
    void erase(PRedBlackTreeNode* node);        // a detached node is left alone
    void clear();                               // erases the root until empty; owners keep the memory
    // The tree holds exactly these nodes afterwards, sorted ascending by their owners' keys: those it held
    // before and new ones, all of them listed.
    void rebuild(PRedBlackTreeNode* const* sorted, size_t count);

    PRedBlackTreeNode* getRoot() const;         // null when the tree is empty
    PRedBlackTreeNode* successor(const PRedBlackTreeNode* node) const;     // nil node after the last

    PRedBlackTreeNode* getNil() const { return const_cast<PRedBlackTree*>(this); }
    PRedBlackTreeNode* getHeader() { return &header; }

private:
    // The rebalancing cases come in mirror pairs, each written once for a `side` (a parent's link to the
    // node the case is about) and the `other` link; the mirror case has the two swapped.
    using PLink = PRedBlackTreeNode* PRedBlackTreeNode::*;
    static PLink sideOf(const PRedBlackTreeNode* child, const PRedBlackTreeNode* parent);
    static PLink otherThan(PLink side);

    void eraseFixup(PRedBlackTreeNode* x);
    PRedBlackTreeNode* build(PRedBlackTreeNode* const* sorted, size_t count, PRedBlackTreeNode* parent,
                             uint32_t depth, uint32_t blackDepth);
    void rotate(PRedBlackTreeNode* node, PLink side, PLink other);  // node sinks to side, other child rises
    bool isRoot(const PRedBlackTreeNode* node) const { return node == header.left; }

    PRedBlackTreeNode header;
};

} // namespace VRDX
