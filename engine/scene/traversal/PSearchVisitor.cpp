#include "engine/scene/traversal/PSearchVisitor.h"

#include "engine/scene/nodes/PNode.h"

namespace VRDX {

PNode* PSearchVisitor::search(PNode* root) {
    PNode* node = root;
    for (;;) {
        if (test(node)) {
            return node;
        }
        if (node->getFirstChild() != nullptr) {
            node = node->getFirstChild();
            continue;
        }
        while (node != root && node->getNextSibling() == nullptr) {
            node = node->getParent();
        }
        if (node == root) {
            return nullptr;
        }
        node = node->getNextSibling();
    }
}

} // namespace VRDX
