#include "engine/scene/nodes/PTraversalDelete.h"

#include "engine/core/platform/POwner.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

bool PTraversalDelete::leave(PNode* node, uintptr_t) {
    // The walk has left every child's subtree already: each child goes alone.
    while (PNode* child = node->detachFirstChild()) {
        POwner<PNode> detached(child);
    }
    return true;
}

} // namespace VRDX
