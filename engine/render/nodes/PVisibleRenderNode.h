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

    Render instances. The node owns its list (instances chain through
    their own next link; the newest first) and hands it on; it never looks
    inside an instance here. A listed instance has the node as its parent
    link (so the node, not the database, saves, clones and deletes it) and
    as its render node (whose light argument and inverse world its drawing
    uses):

        addRenderInstance       pushes it at the head; PE_INVALID_VALUE
                                when it has another parent, is this node
                                or an ancestor, or lives in another
                                database (nothing changes then); an
                                instance listed already moves to the head
        removeRenderInstance    unlinks it, clearing its parent, render
                                node and next; PE_NOT_FOUND when not listed
        clearRenderInstances    unlinks them all the same way
        deleteRenderInstances   unlinks and destroys them all (each after
                                its removeAllUserData)
        moveRenderInstancesTo   hands the whole list, in front of the other
                                node's own, to another node of the same
                                database, whose parent and render node they
                                become; answers the other node's new head
                                (null, nothing moved, for another database)
        setRenderInstanceList   replaces the head as it stands: the node
                                owns what it is given
        cloneRenderInstanceList clones each instance, in list order, into
                                the clone's database and adds it to the
                                clone (so the clone's list is reversed)

    An instance that goes while listed leaves the list itself (the detach
    hook registerRenderNodeTypes installs). The instances are read after
    the child nodes inside the node element (loadNodeEnd: each element of
    RENDERINSTANCE or a kind under it is loaded through the database and
    added, so the loaded list is in reverse file order) and written there
    in list order (saveNodeEnd); a clone gets clones of them
    (copyNodeEnd); removeAllUserData reaches each of them; the destructor
    deletes them.

    Scene files: VISIBLERENDERNODE and RENDERNODE (under it), no attributes.

===============================================================================
*/
class PVisibleRenderNode : public PNode {
public:
    PVisibleRenderNode(PDatabase* database, const char* id) : PNode(database, id) {}

    ~PVisibleRenderNode() override; // deletes its instances

    PElementType* getType() const override { return &staticType; }
    PResult loadNodeEnd(PParser* parser) override;
    PResult saveNodeEnd(PParser* writer) const override;
    PResult copyNodeEnd(PNode* clone, PLinkHandler* handler) const override;
    void removeAllUserData() override;

    uintptr_t visitVisible(uintptr_t argument, PVisibleTraversal* traversal) override;
    bool visitDeferred(PVisibleTraversal* traversal) override;
    uintptr_t renderVisible(uintptr_t argument, PVisibleTraversal* traversal) override;
    bool isRenderable() const override; // true

    // The render instance list (see above).
    virtual PResult removeRenderInstance(PRenderInstance* instance);
    virtual PResult clearRenderInstances();
    virtual PResult deleteRenderInstances();
    virtual PRenderInstance* moveRenderInstancesTo(PVisibleRenderNode* node);
    virtual PResult addRenderInstance(PRenderInstance* instance); // PE_NULL_POINTER for null
    virtual PRenderInstance* setRenderInstanceList(PRenderInstance* first); // answers first
    PResult cloneRenderInstanceList(PVisibleRenderNode* clone, PLinkHandler* handler) const;
    PRenderInstance* getRenderInstanceList() const { return renderInstances; }
    uint32_t getRenderInstanceCount() const;

    // The hook through which a render instance that goes leaves its node's list.
    static void detachRenderInstance(PNode* node, PRenderInstance* instance);

    // The light set stored by the traversal of that id; 0 / null for any other traversal.
    uintptr_t getLightArgument(uint32_t traversalId) const;
    PTraversalContext* getLightContext(uint32_t traversalId) const;
    uint32_t getLightArgumentStamp() const { return lightArgumentStamp; }
    uint32_t getLastHandedStamp() const { return lastHandedStamp; }
    const PMatrix4& getInverseWorldMatrix() const { return inverseWorld; }

    static PElementType staticType; // "VISIBLERENDERNODE"

protected:
    void updateInverseWorldMatrix();
    PResult loadRenderInstanceList(PParser* parser);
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
