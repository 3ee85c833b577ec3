/*
 * Walks the tree in pre-order until the visitor's test accepts a node; a null root gives null.
 */
#include "engine/scene/traversal/PSearchVisitor.h"

#include "engine/scene/nodes/PNode.h"

namespace VRDX {

PNode* PSearchVisitor::search(PNode* root) {
    for (PNode* node = root; node != nullptr; node = node->getNextInPreOrder(root)) {
        if (test(node)) {
            return node;
        }
    }
    return nullptr;
}

} // namespace VRDX
