#pragma once

#include <cstdint>

#include "engine/core/memory/PPageAllocator.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/nodes/PTraversal.h"

namespace VRDX {

class PCameraNode;
class PNode;
class PRenderInstance;

// A compiled subtree's visits, replayed by flushDeferred: output holds pairs of words {node, link} ended by
// a pair with a null node. Pair 0 is {null, the argument of the subtree's top}; every later pair names a
// node to render and, as its link, the index of the pair whose result is its argument. A record is in use
// while output is set; heap records are freed after the replay, a node's own record is cleared.
struct PDeferredVisit {
    PDeferredVisit* next;
    uintptr_t* output;
    uintptr_t argument;
    uint8_t heap;
};

/*
===============================================================================

    PVisibleTraversal

    A walk of a scene root as seen by a camera: what nodes meet of it
    through their visibility hooks (visitVisible, visitDeferred,
    renderVisible, enterView), and the walkers that drive them. It is a
    root class of its own, not a PTraversal, though it takes its id from
    the same counter when it is constructed, so the nodes' frame stamps
    key on it the same way.

    The nodes use:
        getId                   the frame stamp of this traversal
        getCamera               the camera it renders for
        getViewProjectionMatrix the camera's projection x view, copied when
                                a walk starts, narrowed while a portal's
                                target is walked (render nodes cull with it)
        getClipRectangle        the part of the camera's full view (its
                                normalised device coordinates) the walk
                                sees: (-1, -1, 1, 1) unless narrowed
        honoursStopTraversal    whether a stopTraversal node hides its
                                descendants (1 after construction);
                                compile nodes act as plain nodes otherwise
        getPageAllocator        memory for this traversal only (compile
                                nodes' output arrays); 4096-byte pages,
                                16-byte alignment, freed with the traversal
        addDeferred             a compiled subtree to replay
        renderInstanceList      hands it a render node's instance list;
                                the render traversals queue the list, the
                                base does nothing
        nodeInView              the traversal's own hook when a node is
                                first found in view; the base does nothing
        traverseFrom,           a portal's target: walked from where the
        traverseThroughRectangle portal stands, the second through the part
                                of the view the portal covers

    Walks. traverse (one node and what lies below it) and
    traverseWithSiblings (the node, its later siblings and what lies below
    them) copy the camera's matrices, take the argument from the function
    (0 without one), stamp the start node with this id and bring its world
    matrix up to date (updateWorldMatrixCached), whose child argument is
    the start argument; then visitNode or visitSiblings, then
    flushDeferred. Stamping first matters to a root: its child argument
    brings its lights up to date keyed by its own frame stamp.

    The base walkers cull and visit (cullAndVisit) without moving world
    matrices: a node whose frame stamp is not this id is stamped (which
    clears its in-view flag); while the flag is clear its box is tested
    against viewProjection x world, and a box not wholly outside sets the
    flag and calls the node's enterView and this traversal's nodeInView.
    Then, in view or not, the node's visitVisible, whose result its
    children receive. visitNode walks in pre-order below the start node
    (whose own stopTraversal is not consulted); visitSiblings walks a
    sibling chain, then each member's children, the last member's first;
    a stopTraversal node hides its descendants while the flag is honoured.

    visitNodeTransformed is the transform-and-render walker of the render
    traversals: a node reached with a stale stamp is stamped and its world
    matrix recomputed from its parent; then its visitVisible; then its
    children (the start node's stopTraversal is not consulted, zones rely
    on it). Pending siblings wait on a stack of 15 entries held in the
    walker, and beyond that on the heap; nothing recurses.

    flushDeferred replays the deferred records in the order they were
    added, after every compile-node job has finished: for each kept pair,
    the node's in-view flag is cleared, its frame stamp set to this id and
    its link replaced by its renderVisible (the link of the pair it names,
    this traversal). Records still listed when the traversal goes are
    dropped without a replay.

    Portals. traverseFrom walks a node (and its later siblings for a
    traversal started with siblings) under the given argument, keeping the
    clip rectangle; traverseThroughRectangle narrows the rectangle, the
    projection (the camera's off-centre projection of it) and
    viewProjection for the walk and restores them afterwards. An empty
    rectangle (x0 >= x1 or y0 >= y1) sees nothing and walks nothing.
    Compile jobs read the traversal's matrices when they run, so the
    jobs outstanding are finished before the matrices change and around
    every portal walk. Portal walks
    nest at most MAX_PORTAL_DEPTH deep, and one traversal takes at most
    MAX_PORTAL_WALKS of them; a walk beyond either (portals that lead into
    each other's sides without end) is refused with one message per
    traversal and limit.

    Usage (the scene tests' walker; the render traversals derive their own):
        class Walk : public PVisibleTraversal {
            uintptr_t visitNode(PNode* n, uintptr_t a) override { return visitNodeTransformed(n, a); }
        };
        Walk walk(camera, 0);
        walk.traverse(root, PTraversalContext::createArgument);

===============================================================================
*/
class PVisibleTraversal {
public:
    static constexpr uint32_t MAX_PORTAL_DEPTH = 64;
    static constexpr uint32_t MAX_PORTAL_WALKS = 4096;

    PVisibleTraversal(PCameraNode* camera, uintptr_t userWord);
    virtual ~PVisibleTraversal();
    PVisibleTraversal(const PVisibleTraversal&) = delete;
    PVisibleTraversal& operator=(const PVisibleTraversal&) = delete;

    // The walkers; each answers the result of the last visitVisible.
    virtual uintptr_t visitNode(PNode* node, uintptr_t argument);
    virtual uintptr_t visitSiblings(PNode* node, uintptr_t argument);
    virtual void nodeInView(PNode* node, uintptr_t argument); // base: nothing
    virtual void traverseWithSiblings(PNode* node, PTraversalArgumentFunction argumentFunction);
    virtual void traverse(PNode* node, PTraversalArgumentFunction argumentFunction);
    virtual void renderInstanceList(PRenderInstance* first);  // base: nothing

    uintptr_t cullAndVisit(PNode* node, uintptr_t argument);
    void traverseFrom(PNode* node, uintptr_t argument);
    void traverseThroughRectangle(PNode* node, uintptr_t argument, const float rectangle[4]);

    uint32_t getId() const { return id; }
    PCameraNode* getCamera() const { return camera; }
    uintptr_t getUserWord() const { return userWord; }
    const PMatrix4& getViewProjectionMatrix() const { return viewProjection; }
    const PMatrix4& getProjectionMatrix() const { return projection; }
    void setViewProjectionMatrix(const PMatrix4& matrix) { viewProjection = matrix; }
    void setProjectionMatrix(const PMatrix4& matrix) { projection = matrix; }
    void copyCameraMatrices(); // nothing without a camera
    const float* getClipRectangle() const { return clipRectangle; }
    void resetClipRectangle(); // (-1, -1, 1, 1)
    PTraversalArgumentFunction getArgumentFunction() const { return argumentFunction; }
    bool isSingleNode() const { return singleNode != 0; }

    bool honoursStopTraversal() const { return honourStopTraversal != 0; }
    void setHonourStopTraversal(bool flag) { honourStopTraversal = flag ? 1 : 0; }

    PPageAllocator& getPageAllocator() { return pageAllocator; }

    void addDeferred(PDeferredVisit* record); // at the end of the list
    uint32_t getDeferredCount() const { return deferredCount; }
    void flushDeferred();

protected:
    void releaseDeferred(PDeferredVisit* record);
    // The start of traverse and traverseWithSiblings: the argument of the walk from the start node.
    uintptr_t startWalk(PNode* node, PTraversalArgumentFunction function, uint8_t single);
    uintptr_t visitNodeTransformed(PNode* node, uintptr_t argument);
    bool enterPortal();  // false (with a message once) when portal walks nest too deep
    void leavePortal() { portalDepth--; }

    uint32_t id;
    float clipRectangle[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    PCameraNode* camera;
    uintptr_t userWord;
    PMatrix4 viewProjection = PMatrix4::identity();
    PMatrix4 projection = PMatrix4::identity();
    PTraversalArgumentFunction argumentFunction = nullptr;
    uint8_t singleNode = 0;
    uint8_t honourStopTraversal = 1;
    uint8_t portalDepthReported = 0;
    uint8_t portalWalksReported = 0;
    uint32_t portalDepth = 0;
    uint32_t portalWalks = 0;
    PDeferredVisit* deferredFirst = nullptr;
    PDeferredVisit* deferredLast = nullptr;
    uint32_t deferredCount = 0;
    PPageAllocator pageAllocator{4096, 16};
};

} // namespace VRDX
