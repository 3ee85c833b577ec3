/*
 * Gathers the instances a visible traversal hands over into two key-ordered queues and draws them
 * through a shader context. During the walk each instance is filtered by the render mask, built if
 * needed, updated and filed under a 64-bit key whose layout depends on whether its shader group
 * requires sorting. Drawing sorts a queue, sums what its instances need of the process buffer and
 * passes both to the batch renderer. The walk must come first; drawing does not empty the queues.
 */
#include "engine/render/traversal/PVisibleTraversalRender.h"

#include <cstring>

#include "engine/render/instances/PRenderInstance.h"
#include "engine/render/interface/PRenderInterface.h"
#include "engine/render/interface/PShaderContext.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/traversal/PRenderBatch.h"
#include "engine/scene/nodes/PCameraNode.h"

namespace VRDX {

PVisibleTraversalRender::PVisibleTraversalRender(PCameraNode* camera, uint32_t renderMask)
    : PVisibleTraversal(camera, 0), renderMask(renderMask) {
}

void PVisibleTraversalRender::nodeInView(PNode*, uintptr_t) {
}

void PVisibleTraversalRender::renderInstanceList(PRenderInstance* first) {
    for (PRenderInstance* instance = first; instance != nullptr; instance = instance->next) {
        const PShaderGroup* group = instance->getShaderGroup();
        // Tests the union of the group's pass configurations, so an instance with no pass in the
        // mask costs neither a rebuild nor an update.
        if (group == nullptr || (group->getPassConfigUnion() & renderMask) == 0) {
            continue;
        }
        // An instance saved unbuilt compiles on first use, before its blocks are prepared; one that still
        // cannot prepare them (no node to read, no memory) stays out of the frame: its kernels would read
        // blocks that are not there.
        if (!instance->isBuilt()) {
            (void)instance->rebuild();
        }
        if (instance->updateForTraversal(id, camera)) {
            queueRenderInstance(instance);
        }
    }
}

float PVisibleTraversalRender::getQueueDepth(PRenderInstance* instance, const PCameraNode* camera) {
    float depth = camera != nullptr
                      ? instance->getCameraDepth(camera->getViewProjectionMatrix(), !camera->isPerspective())
                      : 0.0f;
    // -0 too: its bit pattern would sort after every positive depth.
    if (depth <= 0.0f) {
        depth = 0.0f;
    }
    return depth;
}

static uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint64_t PVisibleTraversalRender::renderStateKey(PRenderInstance* instance, const PCameraNode* camera) {
    // The cast applies before the shift, which therefore runs in 64 bits. Sort bits 5 at depth 1.0
    // give 0x000000053F800000, so depth decides only between equal sort bits.
    return (uint64_t)instance->getSortBits() << 32 | bitsOf(getQueueDepth(instance, camera));
}

uint64_t PVisibleTraversalRender::depthKey(PRenderInstance* instance, const PCameraNode* camera) {
    // Flipping the low 31 bits reverses the order: depth 1.0 becomes 0x407FFFFF and 2.0 becomes
    // 0x3FFFFFFF, so the farther one sorts first, and depth 0 gives 0x7FFFFFFF, behind every
    // positive depth.
    return bitsOf(getQueueDepth(instance, camera)) ^ 0x7FFFFFFFu;
}

// A queue that cannot take a node passes the instance over: nothing to draw it with.
void PVisibleTraversalRender::queueRenderInstance(PRenderInstance* instance) {
    // renderInstanceList has already checked this, but the method is public and can be called
    // directly.
    const PShaderGroup* group = instance->getShaderGroup();
    if (group == nullptr) {
        return;
    }
    if (!group->getInstancesRequireSorting()) {
        (void)opaque.insert(instance, renderStateKey(instance, camera));
    } else {
        (void)sorted.insert(instance, depthKey(instance, camera));
    }
}

PResult PVisibleTraversalRender::drawQueue(PRenderQueueTree& queue, PShaderContext* context) {
    // Starts at zero for each queue, because toList adds to the sums it is given.
    PProcessNeeds needs;
    const PRenderQueueNode* list = queue.toList(&needs);
    return Extra::renderInstanceBatches(list, id, context, needs);
}

// The mask given here goes to the shader context only; which instances were queued was settled by
// the constructor's renderMask.
PResult PVisibleTraversalRender::renderQueued(PRenderInterface* renderInterface, uint32_t mask) {
    PShaderContext* context = renderInterface->createShaderContext(camera, mask);
    if (context == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    PResult result = drawQueue(opaque, context);
    // A failure skips the sorted queue without returning, so the context is still destroyed below.
    if (result == PE_NO_ERROR) {
        result = drawQueue(sorted, context);
    }
    (void)renderInterface->destroyShaderContext(context);
    return result;
}

PResult PVisibleTraversalRender::renderQueuedOpaque(PRenderInterface* renderInterface, uint32_t mask) {
    PShaderContext* context = renderInterface->createShaderContext(camera, mask);
    if (context == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    (void)drawQueue(opaque, context);
    (void)renderInterface->destroyShaderContext(context);
    return PE_NO_ERROR;
}

// Uses a context of its own, so the two queues can be drawn at separate times; keeping opaque
// ahead of sorted is then up to the caller.
PResult PVisibleTraversalRender::renderQueuedSorted(PRenderInterface* renderInterface, uint32_t mask) {
    PShaderContext* context = renderInterface->createShaderContext(camera, mask);
    if (context == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    (void)drawQueue(sorted, context);
    (void)renderInterface->destroyShaderContext(context);
    return PE_NO_ERROR;
}

// The transform-and-render walk.

uintptr_t PVisibleTraversalTransformAndRender::visitNode(PNode* node, uintptr_t argument) {
    return visitNodeTransformed(node, argument);
}

// Visits just the given node, which keeps the walk off its later siblings.
uintptr_t PVisibleTraversalTransformAndRender::visitSiblings(PNode* node, uintptr_t argument) {
    return visitNode(node, argument);
}

void PVisibleTraversalTransformAndRender::traverseWithSiblings(PNode* node, PTraversalArgumentFunction function) {
    traverse(node, function);
}

void PVisibleTraversalTransformAndRender::traverse(PNode* node, PTraversalArgumentFunction function) {
    // One traversal may walk several starts, as renderNodeWithPortals does with its zones; without
    // the reset a walk would begin with the clip rectangle the one before left behind.
    resetClipRectangle();
    PVisibleTraversal::traverse(node, function);
}

} // namespace VRDX
