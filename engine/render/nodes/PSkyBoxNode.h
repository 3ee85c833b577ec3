#pragma once

#include "engine/render/nodes/PVisibleRenderNode.h"

namespace VRDX::Extra {

/*
===============================================================================

    PSkyBoxNode

    A visible render node that follows its parent's position but not its
    rotation, so that a box drawn around the camera stays lined up with
    the world. Whenever the visible traversal reaches it (visitVisible, or
    renderVisible when a compiled subtree is replayed) the rotation part
    of its local matrix becomes the inverse of the upper 3x3 of the
    parent's world matrix (the inverse, not the transpose, so that a
    scaled parent is undone as well), the local translation stays, and
    the world matrix is recomputed as parent world x local: its world
    rotation is the identity. It then queues its render instances as a
    visible render node does, without a bounds test. Without a parent the
    local matrix is left alone.

    Scene files: SKYBOXNODE (under VISIBLERENDERNODE), no attributes of
    its own.

        Extra::PSkyBoxNode* sky = database->createObject<Extra::PSkyBoxNode>("sky", &result);
        camera->addChild(sky);          // the sky follows the camera around

===============================================================================
*/
class PSkyBoxNode : public PVisibleRenderNode {
public:
    PSkyBoxNode(PDatabase* database, const char* id) : PVisibleRenderNode(database, id) {}

    PElementType* getType() const override { return &staticType; }

    uintptr_t visitVisible(uintptr_t argument, PVisibleTraversal* traversal) override;
    bool visitDeferred(PVisibleTraversal* traversal) override; // the inverse world; whether enabled
    uintptr_t renderVisible(uintptr_t argument, PVisibleTraversal* traversal) override;
    bool isRenderable() const override; // true

    // The local rotation undoes the parent's world rotation and the world matrix follows; nothing
    // without a parent.
    void alignWithWorld();

    static PElementType staticType; // "SKYBOXNODE"
};

} // namespace VRDX::Extra
