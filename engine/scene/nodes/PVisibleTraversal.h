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
    renderVisible, enterView). It is a root class of its own, not a
    PTraversal, though it takes its id from the same counter when it is
    constructed, so the nodes' frame stamps key on it the same way.

    The nodes use:
        getId                   the frame stamp of this traversal
        getCamera               the camera it renders for
        getViewProjectionMatrix the camera's projection x view, copied when
                                a walk starts (render nodes cull with it)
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

    flushDeferred replays the deferred records in the order they were
    added, after every compile-node job has finished: for each kept pair,
    the node's in-view flag is cleared, its frame stamp set to this id and
    its link replaced by its renderVisible (the link of the pair it names,
    this traversal). Records still listed when the traversal goes are
    dropped without a replay.

    The walkers (transform-and-render walk, cull-and-visit, siblings,
    portals' sub-rectangles), the render queues and the render entry points
    derive from or drive this class (the render traversals).

    Usage (a walker):
        PVisibleTraversal traversal(camera, 0);
        traversal.copyCameraMatrices();
        ... node->visitVisible(argument, &traversal) for every node reached ...
        traversal.flushDeferred();

===============================================================================
*/
class PVisibleTraversal {
public:
    PVisibleTraversal(PCameraNode* camera, uintptr_t userWord);
    virtual ~PVisibleTraversal();
    PVisibleTraversal(const PVisibleTraversal&) = delete;
    PVisibleTraversal& operator=(const PVisibleTraversal&) = delete;

    virtual void nodeInView(PNode* node, uintptr_t argument); // base: nothing
    virtual void renderInstanceList(PRenderInstance* first);  // base: nothing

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

    bool honoursStopTraversal() const { return honourStopTraversal != 0; }
    void setHonourStopTraversal(bool flag) { honourStopTraversal = flag ? 1 : 0; }

    PPageAllocator& getPageAllocator() { return pageAllocator; }

    void addDeferred(PDeferredVisit* record); // at the end of the list
    uint32_t getDeferredCount() const { return deferredCount; }
    void flushDeferred();

protected:
    void releaseDeferred(PDeferredVisit* record);

    uint32_t id;
    float clipRectangle[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    PCameraNode* camera;
    uintptr_t userWord;
    PMatrix4 viewProjection = PMatrix4::identity();
    PMatrix4 projection = PMatrix4::identity();
    PTraversalArgumentFunction argumentFunction = nullptr;
    uint8_t singleNode = 0;
    uint8_t honourStopTraversal = 1;
    PDeferredVisit* deferredFirst = nullptr;
    PDeferredVisit* deferredLast = nullptr;
    uint32_t deferredCount = 0;
    PPageAllocator pageAllocator{4096, 16};
};

} // namespace VRDX
