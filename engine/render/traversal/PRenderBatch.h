#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/render/traversal/PRenderQueueTree.h"

namespace VRDX {

class PCameraNode;
class PRenderInstance;
class PRenderInterface;
class PShaderContext;
class PShaderGroup;
class PShaderInstance;
class PShaderInterface;

/*
===============================================================================

    PRenderBindingCache

    Binds shaders, passes and shader instances only when they change from
    one drawn instance to the next, within one shader context and one
    traversal id:

        bindGroup       the shader of the instance's group, made by the
                        render interface (createShader) when the group
                        changes; PE_INSUFFICIENT_INFORMATION without group
                        or shader
        selectPass      makes a pass ready: a disabled pass (isPassEnabled)
                        changes nothing; the same shader, pass and shader
                        instance bind nothing; another shader instance is
                        unbound and the new one bound; another pass ends
                        the bound one (its shader instance unbound) but
                        not the shader; another shader ends the one begun
                        and begins its own (beginShader); then bindPass
                        and bindShaderInstance
        drawInstance    bindGroup, then every ready pass of the group draws
                        the instance (drawInstancePass); per-pass draw
                        results are not reported
        end             unbinds, ends the pass and the shader begun

===============================================================================
*/
class PRenderBindingCache {
public:
    PRenderBindingCache(PShaderContext* context, uint32_t traversalId) : traversalId(traversalId), context(context) {}

    PResult bindGroup(PShaderInstance* shaderInstance);
    bool selectPass(PShaderInstance* shaderInstance, uint32_t pass);
    void end();
    PResult drawInstance(PRenderInstance* renderInstance, PShaderInstance* shaderInstance);

    PShaderInterface* getBegunShader() const { return begun; }
    PShaderInstance* getBoundShaderInstance() const { return bound; }

private:
    void unbindPass(); // the bound shader instance and its pass, when one is bound

    uint32_t traversalId;
    PShaderGroup* group = nullptr;
    PShaderInterface* shader = nullptr; // the group's
    PShaderInterface* begun = nullptr;
    PShaderInstance* bound = nullptr;
    uint32_t pass = 0;
    PShaderContext* context;
};

/*
===============================================================================

    PRenderBatch

    Up to CAPACITY instances whose processing was started into one half of
    the process buffer (or one set of the interface's dynamic buffers):
    add rebuilds an instance that is not built and starts its processing
    (PE_OUT_OF_MEMORY when the batch is full, PE_RESOURCE_UNAVAILABLE when
    the processing does not start, the instance not taken); waitAll polls
    each instance in order until its processing is finished (a busy wait
    that pauses the processor and then yields); draw draws each in order
    through the binding cache, asking the processor for the records the
    next few draws will read (nothing is written ahead).

===============================================================================
*/
class PRenderBatch {
public:
    static constexpr uint32_t CAPACITY = 256;

    PResult add(PRenderInterface* renderInterface, void* vertexPlace, void* indexPlace, PRenderInstance* instance,
                PShaderInstance* shaderInstance);
    void waitAll(PRenderInterface* renderInterface) const;
    void draw(PRenderBindingCache& cache) const;
    void clear() { count = 0; }
    uint32_t getCount() const { return count; }

private:
    PRenderInstance* instances[CAPACITY];
    PShaderInstance* shaderInstances[CAPACITY];
    uint32_t count = 0;
};

// Interface-buffer mode: set, batched drawing processes into the render interface's dynamic buffers instead
// of the process buffer. Clear by default; main thread only, outside drawing.
bool getTraversalModeFlag();
void setTraversalModeFlag(bool flag);

// Polls the instance's isProcessingFinished until it answers true: the processor is paused between the
// first polls and the thread yields after them.
void waitForProcessing(PRenderInstance* instance, PRenderInterface* renderInterface);

namespace Extra {

/*
===============================================================================

    Batched drawing

    renderInstanceBatches draws a list of queued instances (from
    PRenderQueueTree::toList, with its needs) through a binding cache made
    for the context and traversal id and ended on every way out.

        direct mode     no instance needs vertex bytes or indices: each in
                        turn is rebuilt when not built, its processing
                        started (no interface, no places; when it does not
                        start the drawing stops with
                        PE_RESOURCE_UNAVAILABLE), the engine's queued pool
                        kicked, the processing waited for, the instance
                        drawn
        process buffer  the list is cut into batches of at most 256 that
                        fit half the process buffer each; while the
                        workers process batch n + 1 (kicked after the
                        wait for batch n), the main thread draws batch n.
                        An instance whose processing does not start is
                        skipped (its space stays used)
        interface       with the traversal mode flag set, the same with
                        the render interface's two sets of dynamic buffers
                        (vertex, 16-bit and 32-bit index budgets apart);
                        when they cannot be allocated the process buffer
                        is used

    An instance that does not fit an empty batch (it needs more than half
    the process buffer, or no buffer is installed) would never be placed:
    it is skipped with a printed error and the rest are drawn. An empty
    list answers 0 at once.

    drawInstancePass draws one instance in one ready pass: unless
    bindRenderInstance succeeds nothing is drawn and nothing unbound;
    bindStreams, the instance's draw (a failure is PE_UNKNOWN_ERROR),
    unbindStreams, unbindRenderInstance.

    renderRenderInstance draws one instance at once, outside any
    traversal, with the given shader instance or its own: in every
    enabled pass of its group's shader, within a shader context of its
    own and a fresh traversal id. PE_INSUFFICIENT_INFORMATION no shader
    instance or group, PE_INVALID_VALUE no shader for the group,
    PE_OUT_OF_MEMORY no context (the render interface makes one at a
    time: a draw inside a batched draw gets none), PE_UNKNOWN_ERROR a draw
    failed (the pass and the shader are ended and the context destroyed
    first). It processes nothing: the instance must hold drawable data.

===============================================================================
*/
PResult renderInstanceBatches(const PRenderQueueNode* list, uint32_t traversalId, PShaderContext* context,
                              const PProcessNeeds& needs);
PResult drawInstancePass(PRenderInstance* renderInstance, PShaderContext* context, PShaderInterface* shader);
PResult renderRenderInstance(PRenderInstance* renderInstance, PRenderInterface* renderInterface, PCameraNode* camera,
                             uint32_t renderMask, PShaderInstance* shaderInstance);

} // namespace Extra

} // namespace VRDX
