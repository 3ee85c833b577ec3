/*
 * Decides, node by node, how long a scene walk goes on, and leaves what was found in the traversal
 * object's own fields. A null type or text matches nothing, so those searches end empty.
 */
#include "game/core/engine/cGameTraversals.h"

#include <cstring>

#include "engine/core/types/PElementType.h"
#include "engine/scene/nodes/PNode.h"

using namespace VRDX;

PVisitResult cFindNodeOfTypeTraversal::visit(PNode* node, uintptr_t) {
    if (type != nullptr && node->isA(type)) {
        result = node;
        return VISIT_STOP;
    }
    return VISIT_CONTINUE;
}

PVisitResult cSceneTraversal::visit(PNode* node, uintptr_t) {
    // Tested before the write, so nodes[256] is never touched.
    if (count >= CAPACITY) {
        return VISIT_STOP;
    }
    if (type != nullptr && node->isA(type)) {
        nodes[count++] = node;
    }
    return VISIT_CONTINUE;
}

PVisitResult cFindNodeByNameTraversal::visit(PNode* node, uintptr_t) {
    const char* name = node->getID();
    if (text != nullptr && name != nullptr && std::strstr(name, text) != nullptr) {
        result = node;
        return VISIT_STOP;
    }
    return VISIT_CONTINUE;
}
