#pragma once

#include "engine/scene/nodes/PTraversal.h"

namespace VRDX {

/*
===============================================================================

    PTraversalDelete

    Deletes a subtree bottom-up: its leave deletes every child of the node
    being left. A destroyed node runs it over its own subtree. The children
    are unlinked before they go, without notifications: every node that
    would hear of them belongs to the subtree being deleted, and telling
    each ancestor of each deleted node would cost the square of the depth.

===============================================================================
*/
class PTraversalDelete : public PTraversal {
public:
    bool leave(PNode* node, uintptr_t argument) override;
};

} // namespace VRDX
