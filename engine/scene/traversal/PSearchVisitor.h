#pragma once

#include "engine/scene/nodes/PTraversal.h"

namespace VRDX {

/*
===============================================================================

    PSearchVisitor

    A visitor for searches: search applies test to the root, then to every
    node below it in pre-order (first child, else next sibling, else back
    up until an ancestor below the root has a next sibling), and ends at
    the first node the test accepts. The root's siblings are never tested.
    The walk follows the tree's own links: it needs no memory, whatever
    the depth.

===============================================================================
*/
class PSearchVisitor : public PTraversal {
public:
    virtual bool test(PNode* node) = 0;     // true ends the search at this node

    PNode* search(PNode* root);             // the accepted node, or null
};

} // namespace VRDX
