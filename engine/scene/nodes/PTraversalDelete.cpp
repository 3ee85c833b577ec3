#include "engine/scene/nodes/PTraversalDelete.h"

#include "engine/scene/nodes/PNode.h"

namespace VRDX {

bool PTraversalDelete::leave(PNode* node, uintptr_t) {
    for (PNode* child = node->detachFirstChild(); child != nullptr; child = node->detachFirstChild()) {
        delete child;
    }
    return true;
}

} // namespace VRDX
