#pragma once

#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/traversal/PSearchVisitor.h"

namespace VRDX {

/*
===============================================================================

    PVisitorFindCamera

    The camera search's test: accepts an enabled camera node that is
    perspective, or of either kind when acceptAny is set, and keeps it as
    found.

    Usage: PVisitorFindCamera visitor(false); visitor.search(root);

===============================================================================
*/
class PVisitorFindCamera : public PSearchVisitor {
public:
    explicit PVisitorFindCamera(bool acceptAny) : acceptAny(acceptAny) {}

    bool test(PNode* node) override {
        PCameraNode* camera = castTo<PCameraNode>(node);
        if (camera == nullptr || !camera->isEnabled() || !(camera->isPerspective() || acceptAny)) {
            return false;
        }
        found = camera;
        return true;
    }

    PCameraNode* found = nullptr;
    bool acceptAny;
};

} // namespace VRDX
