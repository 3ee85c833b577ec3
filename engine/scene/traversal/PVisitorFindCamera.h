#pragma once

#include "engine/scene/nodes/PNode.h"
#include "engine/scene/traversal/PSearchVisitor.h"

namespace VRDX {

/*
===============================================================================

    PVisitorFindCamera

    The camera search's test: accepts an enabled node of the camera class
    that is perspective, or of either kind when acceptAny is set, and keeps
    it as found. Camera is the camera node class (its record, isEnabled and
    isPerspective are all the test asks of it).

    Usage: PVisitorFindCamera<PCameraNode> visitor(false); visitor.search(root);

===============================================================================
*/
template <typename Camera> class PVisitorFindCamera : public PSearchVisitor {
public:
    explicit PVisitorFindCamera(bool acceptAny) : acceptAny(acceptAny) {}

    bool test(PNode* node) override {
        Camera* camera = castTo<Camera>(node);
        if (camera == nullptr || !camera->isEnabled() || !(camera->isPerspective() || acceptAny)) {
            return false;
        }
        found = camera;
        return true;
    }

    Camera* found = nullptr;
    bool acceptAny;
};

} // namespace VRDX
