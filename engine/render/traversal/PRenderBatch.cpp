/*
 * Draws queued render instances whose vertex and index data may still have to be processed.
 * renderInstanceBatches picks a path from the summed needs: direct drawing, the two halves of the
 * process buffer, or two sets of the interface's dynamic buffers. The buffered paths fill one
 * PRenderBatch, wait for the other, kick the pool and then draw that other one, so processing and
 * drawing overlap. Their draws all pass through one PRenderBindingCache, which keeps shader state
 * from instance to instance until end is called. renderRenderInstance uses neither list nor cache
 * and does its own binding and unbinding.
 */
#include "engine/render/traversal/PRenderBatch.h"

#include "engine/core/base/PPrint.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PThread.h"
#include "engine/core/startup/PProcessBuffer.h"
#include "engine/core/threads/PThreadPool.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/instances/PRenderInstance.h"
#include "engine/render/interface/PRenderInterface.h"
#include "engine/render/interface/PShaderContext.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderInterface.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/nodes/PTraversal.h"

namespace VRDX {

// Read once per renderInstanceBatches call that needs buffers, so a change takes effect with the
// next call.
static uint8_t traversalModeFlag = 0; // an engine setting: the interface-buffer mode

bool getTraversalModeFlag() {
    return traversalModeFlag != 0;
}

void setTraversalModeFlag(bool flag) {
    traversalModeFlag = flag ? 1 : 0;
}

void waitForProcessing(PRenderInstance* instance, PRenderInterface* renderInterface) {
    // The first 64 polls only pause the processor, which suits work that is nearly done; from the
    // 65th on the thread yields instead. There is no time limit, so the jobs waited for must
    // already have been kicked: one still sitting in the queued pool would keep this loop running
    // forever.
    constexpr uint32_t PAUSES = 64;
    for (uint32_t polls = 0; !instance->isProcessingFinished(renderInterface); polls++) {
        if (polls < PAUSES) {
            cpuRelax();
        } else {
            PThread::sleep(0);
        }
    }
}

// The engine's queued pool starts what was submitted since its last kick.
static void kickQueuedPool() {
    // The null test lets callers kick without asking whether a queued pool exists.
    if (PThreadPoolQueued* pool = PThreadPool::getQueuedPool()) {
        pool->kick();
    }
}

// Reading ahead of the draws.

// A draw reads its instance's record, the records of its streams, their data blocks and the blocks' stream
// descriptors, its node and its material: lines that the driver's work between two draws has mostly pushed out
// of the caches, each behind the one before. The instances a few places ahead are asked for one link further
// at each draw, so that every link is loaded by the time its instance is drawn; nothing is written.
namespace {

// Has to agree with the cases of prefetchLink: a larger value would send the extra depths to its
// default case, a smaller one would leave the descriptors out.
constexpr uint32_t AHEAD = 5; // the links followed: the record, its links, streams, blocks, descriptors

// Link `depth` of an instance (0 its record ... AHEAD - 1 its streams' descriptors); the links before it were
// asked for at earlier draws.
void prefetchLink(const PRenderInstance* instance, uint32_t depth) {
    if (instance == nullptr) {
        return;
    }
    if (depth == 0) {
        prefetchLines(instance, sizeof(PRenderInstance));
        return;
    }
    // This already reads the instance record, which is why depth 0 returns earlier: it would
    // otherwise wait for the very lines it is only meant to request.
    const uint32_t streams = instance->getStreamCount();
    switch (depth) {
    case 1:
        if (streams != 0) {
            __builtin_prefetch(instance->getStreamLinks());
        }
        prefetchLines(instance->getShaderInstance(), sizeof(PShaderInstance));
        prefetchLines(instance->getRenderNode(), sizeof(PNode));
        break;
    case 2:
        for (uint32_t s = 0; s < streams; s++) {
            // The link array read here was requested at depth 1. A null stream needs no test,
            // because a prefetch of a bad address does not fault.
            __builtin_prefetch(instance->getStream(s));
        }
        if (const PShaderInstance* material = instance->getShaderInstance()) {
            material->prefetchValues(0);
        }
        break;
    case 3:
        for (uint32_t s = 0; s < streams; s++) {
            const PRenderStream* stream = instance->getStream(s);
            // Unlike at depth 2, the stream itself is read here to find its block, so a null
            // stream has to be left out.
            if (stream != nullptr) {
                __builtin_prefetch(stream->getDataBlock());
            }
        }
        if (const PShaderInstance* material = instance->getShaderInstance()) {
            material->prefetchValues(1);
        }
        break;
    default:
        for (uint32_t s = 0; s < streams; s++) {
            const PRenderStream* stream = instance->getStream(s);
            const PDataBlock* block = stream != nullptr ? stream->getDataBlock() : nullptr;
            // The cast would turn a negative substream into a huge index, -1 into 4294967295, so
            // such a stream gets no descriptor request.
            if (block != nullptr && stream->getSubStream() >= 0) {
                __builtin_prefetch(block->getStream((uint32_t)stream->getSubStream()));
            }
        }
        break;
    }
}

// Before an entry's processing starts: the entries after it asked for one link further each.
void prefetchProcessingAhead(const PRenderQueueNode* entry) {
    const PRenderQueueNode* ahead = entry->next;
    // The nearest entry is asked for the deepest link and each later one for a link less, down to
    // the bare record at depth 0. With three links the next entry would get depth 2, the second
    // depth 1 and the third depth 0. The walk ends early when the list does.
    for (uint32_t depth = PRenderInstance::PROCESS_LINKS; depth-- > 0 && ahead != nullptr; ahead = ahead->next) {
        if (depth == 0) {
            prefetchLines(ahead->instance, sizeof(PRenderInstance));
        } else {
            ahead->instance->prefetchForProcessing(depth);
        }
    }
}

} // namespace

// Binding cache.

PResult PRenderBindingCache::bindGroup(PShaderInstance* shaderInstance) {
    PShaderGroup* wanted = shaderInstance != nullptr ? shaderInstance->getShaderGroup() : nullptr;
    // This test has to come before the comparison: group is null in a new cache, so a missing
    // group would otherwise pass as already bound while shader is still null.
    if (wanted == nullptr) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    if (wanted == group) {
        return PE_NO_ERROR;
    }
    PShaderInterface* made = context->getRenderInterface()->createShader(wanted);
    if (made == nullptr) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    // Group and shader change together and only after success, so a failed createShader leaves the
    // previous pair matching. The shader begun earlier is not ended here; selectPass does that
    // once it finds shader and begun different.
    group = wanted;
    shader = made;
    return PE_NO_ERROR;
}

void PRenderBindingCache::unbindPass() {
    // The calls go to begun and not to shader, because bindGroup may already have put the next
    // group's shader there. The shader instance is unbound before its pass ends, the reverse of
    // the binding order. Clearing bound makes a second call do nothing.
    if (bound != nullptr) {
        (void)begun->unbindShaderInstance(context, bound);
        (void)begun->endPass(context, pass);
        bound = nullptr;
    }
}

// Needs a successful bindGroup first, since shader is used without a test. Take a one-pass shader
// and three draws with materials M, M and N: the first begins the shader and binds pass 0 and M,
// the second returns at once, and the third only swaps M for N.
bool PRenderBindingCache::selectPass(PShaderInstance* shaderInstance, uint32_t wantedPass) {
    if (!shader->isPassEnabled(context, wantedPass)) {
        return false;
    }
    if (shader == begun) {
        // The pass number keeps its old value after unbindPass and is 0 in a new cache, so it does
        // not prove by itself that a pass is bound; bound must be set as well.
        if (wantedPass == pass && bound != nullptr) {
            if (bound == shaderInstance) {
                return true;
            }
            (void)begun->unbindShaderInstance(context, bound);
            (void)begun->bindShaderInstance(context, shaderInstance);
            bound = shaderInstance;
            return true;
        }
        unbindPass();
    } else {
        if (begun != nullptr) {
            unbindPass();
            (void)begun->endShader(context);
            begun = nullptr;
        }
        if (shader->beginShader(context, traversalId) == 0) {
            return false;
        }
        begun = shader;
    }
    // When the pass cannot be bound, the shader stays begun and bound stays null. The next
    // selectPass then tries bindPass again, and end still ends the shader.
    if (!begun->bindPass(context, wantedPass)) {
        return false;
    }
    (void)begun->bindShaderInstance(context, shaderInstance);
    pass = wantedPass;
    bound = shaderInstance;
    return true;
}

void PRenderBindingCache::end() {
    // Tests begun rather than bound, because a shader can be begun without a bound pass. Group and
    // shader are kept, so a later draw with this cache would begin the shader anew.
    if (begun != nullptr) {
        unbindPass();
        (void)begun->endShader(context);
        begun = nullptr;
    }
}

PResult PRenderBindingCache::drawInstance(PRenderInstance* renderInstance, PShaderInstance* shaderInstance) {
    const PResult result = bindGroup(shaderInstance);
    if (result != PE_NO_ERROR) {
        return result;
    }
    const uint32_t passes = group->getPassCount();
    // All passes of one instance are drawn before the next instance. Two instances A and B with
    // two enabled passes are drawn as A0, A1, B0, B1, which changes the pass at every step; with a
    // single pass, B needs at most a new shader instance.
    for (uint32_t i = 0; i < passes; i++) {
        if (selectPass(shaderInstance, i)) {
            (void)Extra::drawInstancePass(renderInstance, context, shader);
        }
    }
    return PE_NO_ERROR;
}

// Batches.

PResult PRenderBatch::add(PRenderInterface* renderInterface, void* vertexPlace, void* indexPlace,
                          PRenderInstance* instance, PShaderInstance* shaderInstance) {
    // Tested before anything is rebuilt or started, so the caller can offer the same instance to
    // the next batch.
    if (count == CAPACITY) {
        return PE_OUT_OF_MEMORY;
    }
    if (!instance->isBuilt()) {
        (void)instance->rebuild();
    }
    // An instance that does not start is not stored, since waitAll would otherwise poll for work
    // that never began.
    if (!instance->startProcessing(renderInterface, vertexPlace, indexPlace)) {
        return PE_RESOURCE_UNAVAILABLE;
    }
    instances[count] = instance;
    shaderInstances[count] = shaderInstance;
    count++;
    return PE_NO_ERROR;
}

void PRenderBatch::waitAll(PRenderInterface* renderInterface) const {
    for (uint32_t i = 0; i < count; i++) {
        waitForProcessing(instances[i], renderInterface);
    }
}

void PRenderBatch::draw(PRenderBindingCache& cache) const {
    for (uint32_t i = 0; i < count; i++) {
        for (uint32_t depth = 0; depth < AHEAD; depth++) {
            // At i = 10 this asks for the record of instance 15 (depth 0), the links of 14 (depth
            // 1) and so on to the descriptors of 11 (depth 4). Places past the end are passed as
            // null. Instances 1 to 4 of a batch get only their later links requested, as no
            // earlier draw could ask for the first ones.
            const uint32_t at = i + AHEAD - depth;
            prefetchLink(at < count ? instances[at] : nullptr, depth);
        }
        (void)cache.drawInstance(instances[i], shaderInstances[i]);
    }
}

namespace Extra {

PResult drawInstancePass(PRenderInstance* renderInstance, PShaderContext* context, PShaderInterface* shader) {
    // A refused bindRenderInstance or bindStreams means that nothing is drawn and is not reported
    // as an error. Whatever was bound is unbound again on the way out, also after a failed draw.
    if (!shader->bindRenderInstance(context, renderInstance)) {
        return PE_NO_ERROR;
    }
    PResult result = PE_NO_ERROR;
    if (shader->bindStreams(context, renderInstance)) {
        if (!renderInstance->draw(context->getRenderInterface())) {
            result = PE_UNKNOWN_ERROR;
        }
        (void)shader->unbindStreams(context, renderInstance);
    }
    (void)shader->unbindRenderInstance(context, renderInstance);
    return result;
}

static void reportUnplaced(const PRenderInstance* instance, uint64_t need, uint64_t room) {
    VRDX::printf("renderInstanceBatches : %s needs %llu bytes to process, a batch holds %llu; it is not drawn\n",
                 instance->getID() != nullptr ? instance->getID() : "a render instance",
                 (unsigned long long)need, (unsigned long long)room);
}

static PResult drawDirect(const PRenderQueueNode* list, PRenderBindingCache& cache) {
    for (const PRenderQueueNode* entry = list; entry != nullptr; entry = entry->next) {
        PRenderInstance* instance = entry->instance;
        if (!instance->isBuilt()) {
            (void)instance->rebuild();
        }
        prefetchProcessingAhead(entry);
        // No places are passed, because this path runs only when the summed needs are zero.
        // Instances drawn before a failing start stay drawn; those after it are not reached.
        if (!instance->startProcessing(nullptr, nullptr, nullptr)) {
            return PE_RESOURCE_UNAVAILABLE;
        }
        // Jobs queued by the start run only once the pool is kicked.
        kickQueuedPool();
        waitForProcessing(instance, nullptr);
        const PRenderQueueNode* ahead = entry->next;
        // The same pattern as in PRenderBatch::draw, followed along the list: the next entry gets
        // depth 4, the fifth one depth 0.
        for (uint32_t depth = AHEAD; depth-- > 0 && ahead != nullptr; ahead = ahead->next) {
            prefetchLink(ahead->instance, depth);
        }
        (void)cache.drawInstance(instance, instance->getShaderInstance());
    }
    return PE_NO_ERROR;
}

// Bytes of one half of the process buffer an instance takes: its vertex bytes and its indices.
static uint64_t processNeed(const PRenderInstance* instance) {
    // The sign of the count gives the index width: positive for 32-bit, negative for 16-bit. With
    // 1000 vertex bytes, a count of 300 needs 2200 bytes and a count of -300 needs 1600.
    const int64_t indices = instance->getIndexCountNeeded();
    return (uint64_t)instance->getVertexBytesNeeded() + (indices > 0 ? 4 * (uint64_t)indices : 2 * (uint64_t)-indices);
}

static void drawThroughProcessBuffer(const PRenderQueueNode* list, PRenderBindingCache& cache,
                                     PRenderInterface* renderInterface) {
    uint8_t* base = (uint8_t*)getProcessBuffer();
    // Without a process buffer half is 0, so only instances that need no bytes are placed and the
    // others are reported.
    const uint64_t half = base != nullptr ? (uint64_t)(getProcessBufferSize() >> 1) : 0;
    PRenderBatch batches[2];
    uint32_t current = 0;
    const PRenderQueueNode* entry = list;
    while (entry != nullptr) {
        PRenderBatch& batch = batches[current];
        // Whatever this batch held was drawn in the round before, so its half of the buffer may
        // now be overwritten.
        batch.clear();
        uint8_t* cursor = base != nullptr ? base + current * half : nullptr;
        uint64_t room = half;
        while (entry != nullptr) {
            PRenderInstance* instance = entry->instance;
            const uint64_t need = processNeed(instance);
            if (need > room) {
                // With the whole half still free, another batch would offer no more room, and
                // trying again would loop forever. Otherwise the instance waits for the next batch
                // and so keeps its place in the drawing order.
                if (room == half) {
                    reportUnplaced(instance, need, half);
                    entry = entry->next;
                    continue;
                }
                break;
            }
            prefetchProcessingAhead(entry);
            const PResult added = batch.add(renderInterface, cursor,
                                            cursor != nullptr ? cursor + instance->getVertexBytesNeeded() : nullptr,
                                            instance, instance->getShaderInstance());
            // The entry is not advanced, so the instance that found the batch full becomes the
            // first of the next one.
            if (added == PE_OUT_OF_MEMORY) {
                break;
            }
            entry = entry->next;
            cursor = cursor != nullptr ? cursor + need : nullptr;
            room -= need;
        }
        // Round 1 fills batch 0, finds batch 1 empty with nothing to wait for or draw, and kicks
        // batch 0. Round 2 fills batch 1, waits for batch 0, kicks batch 1 and draws batch 0
        // meanwhile. Kicking after the draw would leave the workers idle during it.
        current = 1 - current;
        batches[current].waitAll(renderInterface);
        kickQueuedPool();
        batches[current].draw(cache);
    }
    // The batch filled in the last round was kicked inside the loop but not yet drawn; the other
    // one is already done.
    batches[1 - current].waitAll(renderInterface);
    batches[1 - current].draw(cache);
}

// The three budgets of one set of dynamic buffers and where the next instance goes in them.
struct DynamicPlaces {
    uint8_t* vertices;
    uint16_t* indices16;
    uint32_t* indices32;
    // Vertex room is counted in bytes, the two index rooms in indices.
    uint64_t vertexRoom;
    uint64_t room16;
    uint64_t room32;
};

static uint32_t bufferSize(uint32_t total, uint32_t largest, uint32_t cap) {
    // An eighth of the total, but no less than the largest single instance, so that it can be
    // placed unless the cap is lower. A total of 4000 with a largest of 300 gives 500; a total of
    // 1600 with the same largest gives 300.
    const uint32_t size = (total >> 3) > largest ? total >> 3 : largest;
    return size < cap ? size : cap;
}

// False when the render interface has no dynamic buffers of those sizes: the process buffer serves then.
static bool drawThroughInterfaceBuffers(const PRenderQueueNode* list, PRenderBindingCache& cache,
                                        PRenderInterface* renderInterface, const PProcessNeeds& needs) {
    const uint32_t vertexBytes = bufferSize(needs.totalVertexBytes, needs.largestVertexBytes, 16777216u);
    const uint32_t count16 = bufferSize(needs.totalIndices16, needs.largestIndices16, 524288u);
    const uint32_t count32 = bufferSize(needs.totalIndices32, needs.largestIndices32, 262144u);
    // Nothing has been started or drawn at this point, so the caller can still send the whole list
    // through the process buffer.
    if (renderInterface->allocateDynamicBuffers(vertexBytes, count16, count32) != PE_NO_ERROR) {
        return false;
    }
    PRenderBatch batches[2];
    bool mapped[2] = {false, false};
    uint32_t current = 0;
    const PRenderQueueNode* entry = list;
    while (entry != nullptr) {
        PRenderBatch& batch = batches[current];
        batch.clear();
        // Set to null first, so that a pointer the interface leaves untouched counts as a buffer
        // that was not mapped.
        void* vertices = nullptr;
        uint16_t* indices16 = nullptr;
        uint32_t* indices32 = nullptr;
        renderInterface->mapDynamicBuffers(current, &vertices, &indices16, &indices32);
        mapped[current] = true;
        // A buffer the interface could not map takes nothing.
        DynamicPlaces places = {(uint8_t*)vertices, indices16, indices32,
                                vertices != nullptr ? vertexBytes : 0, indices16 != nullptr ? count16 : 0,
                                indices32 != nullptr ? count32 : 0};
        // The starting values tell an unused set from a partly used one. An instance that does not
        // fit while all three rooms still equal them is skipped; otherwise it waits for the next
        // set.
        const DynamicPlaces empty = places;
        while (entry != nullptr) {
            PRenderInstance* instance = entry->instance;
            const uint64_t bytes = instance->getVertexBytesNeeded();
            const int64_t indices = instance->getIndexCountNeeded();
            // At most one of the two needs is nonzero: a count of -300 gives need16 = 300 and
            // need32 = 0. The same sign later picks the index place.
            const uint64_t need16 = indices < 0 ? (uint64_t)-indices : 0;
            const uint64_t need32 = indices > 0 ? (uint64_t)indices : 0;
            if (bytes > places.vertexRoom || need16 > places.room16 || need32 > places.room32) {
                if (places.vertexRoom == empty.vertexRoom && places.room16 == empty.room16 &&
                    places.room32 == empty.room32) {
                    reportUnplaced(instance, processNeed(instance), 2 * (uint64_t)count16 + 4 * (uint64_t)count32 +
                                                                        (uint64_t)vertexBytes);
                    entry = entry->next;
                    continue;
                }
                break;
            }
            void* indexPlace = indices < 0 ? (void*)places.indices16 : (void*)places.indices32;
            prefetchProcessingAhead(entry);
            if (batch.add(renderInterface, places.vertices, indexPlace, instance, instance->getShaderInstance()) ==
                PE_OUT_OF_MEMORY) {
                break;
            }
            entry = entry->next;
            places.vertices = places.vertices != nullptr ? places.vertices + bytes : nullptr;
            places.indices16 = places.indices16 != nullptr ? places.indices16 + need16 : nullptr;
            places.indices32 = places.indices32 != nullptr ? places.indices32 + need32 : nullptr;
            places.vertexRoom -= bytes;
            places.room16 -= need16;
            places.room32 -= need32;
        }
        current = 1 - current;
        // False in the first round, when the other set has not been filled yet.
        if (mapped[current]) {
            batches[current].waitAll(renderInterface);
        }
        // Every round: the batch just filled must start even when the other was never filled.
        kickQueuedPool();
        // The order matters: processing writes through the mapped pointers, so the set is unmapped
        // only after the wait, and its instances are drawn only after the unmapping.
        if (mapped[current]) {
            (void)renderInterface->unmapDynamicBuffers(current);
            mapped[current] = false;
            batches[current].draw(cache);
        }
    }
    // The set filled in the last round is still mapped and not yet drawn. Its jobs were kicked in
    // the loop, so waiting is enough.
    const uint32_t last = 1 - current;
    if (mapped[last]) {
        batches[last].waitAll(renderInterface);
        (void)renderInterface->unmapDynamicBuffers(last);
        batches[last].draw(cache);
    }
    (void)renderInterface->allocateDynamicBuffers(0, 0, 0);
    return true;
}

PResult renderInstanceBatches(const PRenderQueueNode* list, uint32_t traversalId, PShaderContext* context,
                              const PProcessNeeds& needs) {
    if (list == nullptr) {
        return PE_NO_ERROR;
    }
    PRenderBindingCache cache(context, traversalId);
    PRenderInterface* renderInterface = context->getRenderInterface();
    PResult result = PE_NO_ERROR;
    // One nonzero total is enough to send the whole list through buffers, including the instances
    // that need no bytes themselves.
    if (needs.totalVertexBytes == 0 && needs.totalIndices32 == 0 && needs.totalIndices16 == 0) {
        result = drawDirect(list, cache);
    } else if (!getTraversalModeFlag() || !drawThroughInterfaceBuffers(list, cache, renderInterface, needs)) {
        drawThroughProcessBuffer(list, cache, renderInterface);
    }
    // Reached from each path, also when drawDirect stopped early and left a pass and a shader
    // instance bound.
    cache.end();
    return result;
}

// Immediate draw.

PResult renderRenderInstance(PRenderInstance* renderInstance, PRenderInterface* renderInterface, PCameraNode* camera,
                             uint32_t renderMask, PShaderInstance* shaderInstance) {
    PShaderInstance* material = shaderInstance != nullptr ? shaderInstance : renderInstance->getShaderInstance();
    PShaderGroup* group = material != nullptr ? material->getShaderGroup() : nullptr;
    if (group == nullptr) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    PShaderInterface* shader = renderInterface->createShader(group);
    if (shader == nullptr) {
        return PE_INVALID_VALUE;
    }
    // Made after the group and shader tests, so the returns above have no context to destroy.
    PShaderContext* context = renderInterface->createShaderContext(camera, renderMask);
    if (context == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    const uint32_t traversalId = PTraversal::takeTraversalId();
    const uint32_t passes = shader->beginShader(context, traversalId);
    PResult result = PE_NO_ERROR;
    for (uint32_t pass = 0; pass < passes && result == PE_NO_ERROR; pass++) {
        // A pass that is disabled or cannot be bound is passed over without an error, and without
        // endPass, since no pass was bound.
        if (!shader->isPassEnabled(context, pass) || !shader->bindPass(context, pass)) {
            continue;
        }
        (void)shader->bindShaderInstance(context, material);
        result = drawInstancePass(renderInstance, context, shader);
        // After a failed draw too: the state of the pass must not leak into later draws.
        (void)shader->unbindShaderInstance(context, material);
        (void)shader->endPass(context, pass);
    }
    (void)shader->endShader(context);
    (void)renderInterface->destroyShaderContext(context);
    return result;
}

} // namespace Extra

} // namespace VRDX
