#pragma once

#include <cstdint>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

class PRenderInstance;
class PTraversalContext;

/*
===============================================================================

    PVisibleRenderNode

    A node that draws: it hands its list of render instances to the
    visible traversal once per traversal, together with the light set that
    reached it, whenever it is reached and enabled. PRenderNode first tests
    its bounds against the view. Skin, sky-box and particle emitter nodes
    derive from these two.

    Each visit of an enabled node (visitVisible, and visitDeferred on a
    compile node's worker) recomputes the inverse world matrix, which the
    renderer takes light positions into the node's space with. The list
    is handed (traversal->renderInstanceList) at most once per traversal
    id, however many paths reach the node (the walk, a compiled subtree's
    replay, portals); renderVisible hands it the same way without the
    inverse. A disabled node does neither.

    The light argument is the last non-null traversal argument (a
    PTraversalContext) under which the list was handed, kept with the id of
    that traversal: it points into the frame page allocator, which is reset
    before every root is rendered, and may name lights deleted since, so
    getLightContext answers it only to the traversal that stored it and
    null (no lights) to any later one.

    Render instances. The node keeps the head of its list (instances chain
    through their own next link) and hands it on; it never looks inside an
    instance here. What needs the render instance records comes with them
    and is not in this class yet: addRenderInstance, removeRenderInstance,
    clearRenderInstances, deleteRenderInstances, moveRenderInstancesTo,
    cloneRenderInstanceList, reading the RENDERINSTANCE elements that
    follow the child nodes (loadNodeEnd), writing them (saveNodeEnd),
    cloning the list in copyNodeEnd, each instance's removeAllUserData, and
    deleting the list in the destructor. Until then the list is whatever
    setRenderInstanceList was given, owned by the caller.

    Scene files: VISIBLERENDERNODE and RENDERNODE (under it), no attributes.

===============================================================================
*/
class PVisibleRenderNode : public PNode {
public:
    PVisibleRenderNode(PDatabase* database, const char* id) : PNode(database, id) {}

    PElementType* getType() const override { return &staticType; }

    uintptr_t visitVisible(uintptr_t argument, PVisibleTraversal* traversal) override;
    bool visitDeferred(PVisibleTraversal* traversal) override;
    uintptr_t renderVisible(uintptr_t argument, PVisibleTraversal* traversal) override;
    bool isRenderable() const override; // true

    // The list head; answers first.
    virtual PRenderInstance* setRenderInstanceList(PRenderInstance* first);
    PRenderInstance* getRenderInstanceList() const { return renderInstances; }

    // The light set stored by the traversal of that id; 0 / null for any other traversal.
    uintptr_t getLightArgument(uint32_t traversalId) const;
    PTraversalContext* getLightContext(uint32_t traversalId) const;
    uint32_t getLightArgumentStamp() const { return lightArgumentStamp; }
    uint32_t getLastHandedStamp() const { return lastHandedStamp; }
    const PMatrix4& getInverseWorldMatrix() const { return inverseWorld; }

    static PElementType staticType; // "VISIBLERENDERNODE"

protected:
    void updateInverseWorldMatrix();
    void handList(uintptr_t argument, PVisibleTraversal* traversal);

private:
    PRenderInstance* renderInstances = nullptr;
    uintptr_t lightArgument = 0;
    uint32_t lightArgumentStamp = 0xFFFFFFFFu;
    uint32_t lastHandedStamp = 0xFFFFFFFFu;
    PMatrix4 inverseWorld = PMatrix4::identity();
};

/*
===============================================================================

    PRenderNode

    A render node that draws only when its bounds may be in view: the box
    is tested against the traversal's view-projection x world while the
    node's in-view flag is clear (the flag caches a positive answer for the
    traversal whose id is the node's frame stamp); a box wholly outside
    hands nothing. renderVisible, the replay of a compiled subtree whose
    job already tested the box, sets the flag and hands the list.

===============================================================================
*/
class PRenderNode : public PVisibleRenderNode {
public:
    PRenderNode(PDatabase* database, const char* id) : PVisibleRenderNode(database, id) {}

    PElementType* getType() const override { return &staticType; }

    uintptr_t visitVisible(uintptr_t argument, PVisibleTraversal* traversal) override;
    bool visitDeferred(PVisibleTraversal* traversal) override;
    uintptr_t renderVisible(uintptr_t argument, PVisibleTraversal* traversal) override;

    static PElementType staticType; // "RENDERNODE"

private:
    bool testInView(PVisibleTraversal* traversal); // the in-view flag, computed while it is clear
};

} // namespace VRDX
