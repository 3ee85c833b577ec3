#pragma once

#include "engine/core/base/PResult.h"
#include "engine/scene/math/PVector3.h"
#include "engine/scene/traversal/PSearchVisitor.h"

namespace VRDX {

class PPointerList;

/*
===============================================================================

    PVisitorFindPoint

    The point search's test: appends to the caller's list every node with
    stopTraversal set whose bounds contain the world point (in the node's
    current world matrix), and goes on. When the list cannot take another
    node the result becomes PE_OUT_OF_MEMORY and the search ends there.

===============================================================================
*/
class PVisitorFindPoint : public PSearchVisitor {
public:
    PVisitorFindPoint(const PVector3& point, PPointerList* results) : point(point), results(results) {}

    bool test(PNode* node) override;

    PVector3 point;
    PPointerList* results;                  // the caller's
    PResult result = PE_NO_ERROR;
};

} // namespace VRDX
