#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/render/traversal/PRenderQueueTree.h"
#include "engine/scene/nodes/PVisibleTraversal.h"

namespace VRDX {

class PRenderInterface;
class PShaderContext;

/*
===============================================================================

    PVisibleTraversalRender

    A visible traversal that queues what the render nodes hand it and
    draws it. renderInstanceList takes each instance of a list in order
    (following the instances' next links); an instance whose shader
    group has a pass configuration that shares a bit with the render mask
    is brought up to date for the traversal (updateForTraversal) and
    queued; instances without shader instance or group are passed over.

    Two queues (PRenderQueueTree):

        opaque  groups whose instances need no sorting, under the render
                state key: high word the instance's sort bits (its stream
                sort bits OR its shader instance's sort key), low word the
                bit pattern of its camera depth. Ascending keys group by
                shader state and, within one state, draw front to back.
        sorted  groups whose instances require sorting, under the depth
                key: the depth's bit pattern XOR 0x7FFFFFFF, high word 0.
                Ascending keys draw back to front.

    The camera depth is the projected depth of the instance's render node
    centre (the camera's own view, not a portal's narrowed one); a
    negative depth counts as 0 (a NaN stays as it is). Among equal keys
    the instance queued later is drawn first.

    renderQueued draws both queues, opaque first, between the render
    interface's createShaderContext (camera, render mask) and
    destroyShaderContext, each through renderInstanceBatches: no context
    is PE_OUT_OF_MEMORY; a failing queue skips the rest and its code is
    the result. renderQueuedOpaque and renderQueuedSorted draw one queue
    each and answer 0 whatever the drawing answered (PE_OUT_OF_MEMORY
    without a context).

===============================================================================
*/
class PVisibleTraversalRender : public PVisibleTraversal {
public:
    PVisibleTraversalRender(PCameraNode* camera, uint32_t renderMask);

    void nodeInView(PNode* node, uintptr_t argument) override; // nothing
    void renderInstanceList(PRenderInstance* first) override;

    void queueRenderInstance(PRenderInstance* instance);
    PResult renderQueued(PRenderInterface* renderInterface, uint32_t mask);
    PResult renderQueuedOpaque(PRenderInterface* renderInterface, uint32_t mask);
    PResult renderQueuedSorted(PRenderInterface* renderInterface, uint32_t mask);

    PRenderQueueTree& getOpaqueQueue() { return opaque; }
    PRenderQueueTree& getSortedQueue() { return sorted; }
    uint32_t getRenderMask() const { return renderMask; }

    static float getQueueDepth(PRenderInstance* instance, const PCameraNode* camera); // negative: 0
    static uint64_t renderStateKey(PRenderInstance* instance, const PCameraNode* camera);
    static uint64_t depthKey(PRenderInstance* instance, const PCameraNode* camera);

protected:
    PResult drawQueue(PRenderQueueTree& queue, PShaderContext* context);

    PRenderQueueTree opaque;
    PRenderQueueTree sorted;
    uint32_t renderMask;
};

/*
===============================================================================

    PVisibleTraversalTransformAndRender

    The render traversal of the render entry points: it walks with the
    transform-and-render walker (world matrices brought up to date as it
    goes, the start node's own stopTraversal not consulted), resets the
    clip rectangle before each walk, and walks a node's later siblings
    never (traverseWithSiblings is traverse).

        PVisibleTraversalTransformAndRender traversal(camera, renderMask);
        traversal.traverse(root, PTraversalContext::createArgument);
        const PResult result = traversal.renderQueued(renderInterface, renderMask);

===============================================================================
*/
class PVisibleTraversalTransformAndRender : public PVisibleTraversalRender {
public:
    PVisibleTraversalTransformAndRender(PCameraNode* camera, uint32_t renderMask)
        : PVisibleTraversalRender(camera, renderMask) {}

    uintptr_t visitNode(PNode* node, uintptr_t argument) override;
    uintptr_t visitSiblings(PNode* node, uintptr_t argument) override;
    void traverseWithSiblings(PNode* node, PTraversalArgumentFunction argumentFunction) override;
    void traverse(PNode* node, PTraversalArgumentFunction argumentFunction) override;
};

} // namespace VRDX
