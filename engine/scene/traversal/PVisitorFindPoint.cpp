/*
 * Collects matching nodes in the caller's list; test answers true only when the list cannot take
 * one, which ends the search.
 */
#include "engine/scene/traversal/PVisitorFindPoint.h"

#include "engine/core/containers/PPointerList.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

bool PVisitorFindPoint::test(PNode* node) {
    if (node->getStopTraversal() == 0 || !node->containsWorldPoint(point)) {
        return false;
    }
    if (results->pushBack(node) == nullptr) {
        result = PE_OUT_OF_MEMORY;
        return true;
    }
    return false;
}

} // namespace VRDX
