// Running process contexts: the stream and packet runners, their jobs on the queued worker pool, and the
// module's statics.

#include <cstring>
#include <new>

#include "engine/core/platform/PArray.h"
#include "engine/core/memory/PFreelist.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/startup/PModifier.h"
#include "engine/core/threads/PThreadPool.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/modifiers/PModifierContextArena.h"
#include "engine/modifiers/PModifierProcess.h"
#include "engine/render/interface/PRenderInterface.h"

namespace VRDX {

namespace {

// Passed to PFreelist as its second argument when useModifierJobPool makes the job list.
constexpr uint32_t JOB_GROW_COUNT = 128;
// The larger of the two job types, so that one free list serves both: queueJob constructs either a
// stream job or a packet job in an element of this size.
constexpr size_t JOB_SIZE = sizeof(PModifierNetworkInstance::PMNIThreadPoolJobStream) >
                                    sizeof(PModifierNetworkInstance::PMNIThreadPoolJobPacket)
                                ? sizeof(PModifierNetworkInstance::PMNIThreadPoolJobStream)
                                : sizeof(PModifierNetworkInstance::PMNIThreadPoolJobPacket);

// The module's state: where contexts go to run, and the jobs submitted and not finished yet (so that the
// pool can be given up only once they have run).
struct ModifierJobState {
    // Both runners start as the inline ones, so a context runs on the calling thread until
    // useModifierJobPool adopts a pool and swaps in the queueing versions.
    PModifierProcessFunction streamFunction = runStreamJob;
    PModifierProcessFunction packetFunction = runPacketJob;
    // Set and cleared together with jobs: pool is non-null only while jobs is, which is why
    // queueJob tests jobs alone before it uses pool.
    PThreadPoolQueued* pool = nullptr;
    PFreelist* jobs = nullptr;
    // Holds a null slot for a moment while queueJob submits. The order means nothing, since
    // releaseJob fills a gap with the last element.
    PArray<PThreadPoolJob*> pending;
};

ModifierJobState state;

// One static buffer for contexts that run on the calling thread. It holds the intermediate streams
// of a single run, so two inline runs must not overlap in time.
alignas(128) uint8_t inlineWorkArea[WORK_AREA_SIZE];

// Stores the counts, then (last, with release) the completion value.
void complete(PModifierProcessContextHeader* context, uint32_t elements, uint32_t indices) {
    // A plain store, so it has to come before the atomic ones: whoever sees the completion value
    // may then read both counts.
    context->indexCount = indices;
    atomicStore(&context->elementCount, elements);
    // A context without a completion target only gets its counts; there is no value to announce.
    if (context->completionTarget != nullptr) {
        atomicStore(context->completionTarget, context->completionValue);
    }
}

// Records read in place; a strided input is gathered into the work area instead.
bool inPlace(const PModifierPlanStream&) {
    // Plan streams have no stride to test. The overload exists so that resolve can ask the same
    // question of every record type.
    return true;
}
bool inPlace(const PModifierPlanPacketInput&) {
    return true;
}
// Stride 0 counts as dense. With 12-byte elements, strides 0 and 12 are read where they lie, while
// stride 32 makes runStreamJob gather the input and makes resolve answer with the gathered copy.
bool inPlace(const PModifierPlanStridedInput& record) {
    return record.stride == 0 || record.stride == record.elementSize;
}

// Copies count elements of size bytes, stride bytes apart, into one dense run. The common sizes copy with a
// constant length (a few moves each) instead of a library call per element.
template <uint32_t Size> void gatherFixed(uint8_t* to, const uint8_t* from, uint32_t count, uint32_t stride) {
    // With Size 12 and stride 32, element 2 is copied from byte 64 to byte 24. The casts make the
    // products 64 bits wide, so long streams do not wrap.
    for (uint32_t e = 0; e < count; e++) {
        std::memcpy(to + (size_t)e * Size, from + (size_t)e * stride, Size);
    }
}

void gatherStrided(uint8_t* to, const uint8_t* from, uint32_t count, uint32_t size, uint32_t stride) {
    using Gather = void (*)(uint8_t*, const uint8_t*, uint32_t, uint32_t);
    // Indexed by size in words: 12 bytes give index 3, gatherFixed<12>. Entry 0 is never called,
    // as the test below turns size 0 away; sizes such as 6 or 20 take the general loop.
    constexpr Gather BY_WORDS[5] = {nullptr, gatherFixed<4>, gatherFixed<8>, gatherFixed<12>, gatherFixed<16>};
    if (size != 0 && size <= 16 && size % 4 == 0) {
        BY_WORDS[size / 4](to, from, count, stride);
        return;
    }
    for (uint32_t e = 0; e < count; e++) {
        std::memcpy(to + (size_t)e * size, from + (size_t)e * stride, size);
    }
}

// The address a work offset stands for: a record of the first table holding it (at its current place plus
// element size x first), else one of the second, else the work area. A record without data is no match.
template <typename Primary, typename Secondary>
uint8_t* resolve(uint32_t offset, const Primary* primary, uint32_t primaryCount, const Secondary* secondary,
                 uint32_t secondaryCount, uint8_t* work, uint64_t first) {
    // The work offset serves as the stream's identity, and the first record with data wins. The
    // stream runner leaves record addresses alone and passes its chunk start as first; the packet
    // runner moves the addresses themselves and passes 0.
    for (uint32_t r = 0; r < primaryCount; r++) {
        if (primary[r].workOffset == offset && primary[r].address != nullptr && inPlace(primary[r])) {
            return (uint8_t*)primary[r].address + primary[r].elementSize * first;
        }
    }
    for (uint32_t r = 0; r < secondaryCount; r++) {
        if (secondary[r].workOffset == offset && secondary[r].address != nullptr && inPlace(secondary[r])) {
            return (uint8_t*)secondary[r].address + secondary[r].elementSize * first;
        }
    }
    // Reached for streams that only pass between modifiers and for gathered strided inputs. Their
    // data starts at the work offset for each chunk or packet, so first is not added.
    return workAddress(work, offset);
}

// Output stream records that share a work offset receive the first one's data.
template <typename Record> void copySharedOutputs(const Record* outputs, uint32_t count, uint32_t elements) {
    constexpr uint32_t MOST_TRACKED = 64;
    bool copiedInto[MOST_TRACKED] = {};
    for (uint32_t r = 0; r < count && r < MOST_TRACKED; r++) {
        // A record that received a copy is not used as a source again: with records 0, 2 and 5 on
        // one offset, 0 is copied to 2 and 5, and both are then skipped. Record 0 is also the one
        // resolve picked for the kernels, as both take the first with an address.
        if (copiedInto[r] || outputs[r].address == nullptr) {
            continue;
        }
        for (uint32_t s = r + 1; s < count && s < MOST_TRACKED; s++) {
            if (outputs[s].workOffset != outputs[r].workOffset || outputs[s].address == nullptr) {
                continue;
            }
            // memmove, because nothing here keeps two output records from naming overlapping
            // memory.
            std::memmove((void*)outputs[s].address, outputs[r].address, (size_t)elements * outputs[s].elementSize);
            copiedInto[s] = true;
        }
    }
}

// The stream addresses of one entry, refilled before every kernel call. The extra output slot is
// for runPacketJob, which puts the index output right behind a packet modifier's streams.
struct EntryStreams {
    const void* inputs[MOST_MODIFIER_STREAMS + 1];
    void* outputs[MOST_MODIFIER_STREAMS + 1];
};

} // namespace

uint8_t* getInlineWorkArea() {
    return inlineWorkArea;
}

// Either runStreamJob or queueStreamJob, depending on the last useModifierJobPool. The first
// returns null because the work is done, the second may return a job to wait for.
PModifierProcessFunction getStreamProcessFunction() {
    return state.streamFunction;
}

PModifierProcessFunction getPacketProcessFunction() {
    return state.packetFunction;
}

// Null while contexts run inline, including after a pool was turned down for too little scratch.
PThreadPoolQueued* getModifierJobPool() {
    return state.pool;
}

// Runs a whole stream context, taking each chunk through all entries before the next chunk starts,
// so intermediate streams need room for one chunk only. The plan's tables lie back to back behind
// its header, each found from the count of the one before, so their order here must match the code
// that writes the plan. Null is returned as nothing is left to wait for.
PThreadPoolJob* runStreamJob(PModifierProcessContextHeader* context, uint8_t* work, PRenderInterface*) {
    PModifierProcessRecord* records = contextRecords(context);
    // The low byte holds the entry count, so a context has at most 255 entries.
    const uint32_t entries = context->modifierCountAndStrategy & 0xFF;
    PModifierStreamPlan* plan = (PModifierStreamPlan*)contextPlan(context);
    const PModifierPlanStridedInput* inputs = (const PModifierPlanStridedInput*)(plan + 1);
    const PModifierPlanStream* outputs = (const PModifierPlanStream*)(inputs + plan->uniqueInputCount);
    const uint32_t* inputOffsets = (const uint32_t*)(outputs + plan->outputStreamCount);
    const uint32_t* outputOffsets = inputOffsets + plan->modifierInputCount;
    EntryStreams streams;
    uint32_t first = 0;
    uint32_t remaining = plan->elementCount;
    while (remaining != 0) {
        // With 1000 elements and a chunk size of 256 the chunks hold 256, 256, 256 and 232
        // elements, and first runs 0, 256, 512, 768. The chunk size must not be 0 while elements
        // remain, or the loop would make no progress.
        const uint32_t n = remaining < plan->chunkSize ? remaining : plan->chunkSize;
        for (uint32_t u = 0; u < plan->uniqueInputCount; u++) {
            if (!inPlace(inputs[u])) {
                // Taken from the stream's start each time, as the record's address is not moved
                // between chunks.
                const uint8_t* from = (const uint8_t*)inputs[u].address + (size_t)inputs[u].stride * first;
                gatherStrided(workAddress(work, inputs[u].workOffset), from, n, inputs[u].elementSize,
                              inputs[u].stride);
            }
        }
        // The offset lists are flat, all entries' inputs in a row and all outputs in another.
        // These two cursors step through them by each entry's counts and start over for every
        // chunk.
        const uint32_t* in = inputOffsets;
        const uint32_t* out = outputOffsets;
        for (uint32_t i = 0; i < entries; i++) {
            const PModifierProcessRecord& record = records[i];
            for (uint32_t k = 0; k < record.inputCount; k++) {
                // Inputs look in the input table first and then among the outputs, so an entry can
                // read what an earlier one wrote straight from the output buffer. Outputs below
                // search the other way round.
                streams.inputs[k] = resolve(in[k], inputs, plan->uniqueInputCount, outputs, plan->outputStreamCount,
                                            work, first);
            }
            for (uint32_t k = 0; k < record.outputCount; k++) {
                streams.outputs[k] = resolve(out[k], outputs, plan->outputStreamCount, inputs,
                                             plan->uniqueInputCount, work, first);
            }
            in += record.inputCount;
            out += record.outputCount;
            const PModifierKernel kernel = record.modifier->getKernel();
            // An entry without a kernel is passed over, but the cursors have already moved, so the
            // entries after it still find their own offsets.
            if (kernel != nullptr) {
                // State offsets share their origin with stagingOffset, while stateBlock points at
                // the staged part: offset 208 with staging at 128 is byte 80 of the block. The
                // second value tells the kernel which element of the whole stream its chunk begins
                // with.
                const PModifierKernelContext argument = {
                    (uint8_t*)context->stateBlock + (record.stateOffset - context->stagingOffset), first};
                kernel(record.prepare.block, n, streams.inputs, streams.outputs, &argument);
            }
        }
        first += n;
        remaining -= n;
    }
    // Done once, after the last chunk, because it copies whole streams from their starts. It must
    // precede complete, since a waiter may read any output as soon as the completion value shows.
    copySharedOutputs(outputs, plan->outputStreamCount, plan->elementCount);
    complete(context, plan->elementCount, 0);
    return nullptr;
}

// Runs a packet context. In each packet the entries before the packet modifiers run once, then the
// packet block and the entries behind it repeat while the block asks to be called again. The
// addresses in the plan's records are moved on along the way, so a plan can be run only once.
PThreadPoolJob* runPacketJob(PModifierProcessContextHeader* context, uint8_t* work,
                             PRenderInterface* renderInterface) {
    PModifierProcessRecord* records = contextRecords(context);
    const uint32_t entries = context->modifierCountAndStrategy & 0xFF;
    PModifierPacketPlan* plan = (PModifierPacketPlan*)contextPlan(context);
    const PModifierPlanPacketModifier* packetRecords = (const PModifierPlanPacketModifier*)(plan + 1);
    PModifierPlanPacketInput* inputs = (PModifierPlanPacketInput*)(packetRecords + plan->packetModifierCount);
    PModifierPlanPacketInput* outputs = inputs + plan->uniqueInputCount;
    const uint32_t* const* packetLists = (const uint32_t* const*)(outputs + plan->outputStreamCount);
    const PModifierPlanPacketModifierInput* packetInputs =
        (const PModifierPlanPacketModifierInput*)(packetLists + plan->packetListCount);
    const uint32_t* packetOutputSizes = (const uint32_t*)(packetInputs + plan->packetModifierInputCount);
    const uint32_t* rootInputs = packetOutputSizes + plan->packetOutputCount;
    // There is one root input for each entry ahead of the packet block, so the input offsets begin
    // that many words further on.
    const uint32_t* inputOffsets = rootInputs + plan->firstPacketModifier;
    const uint32_t* outputOffsets = inputOffsets + plan->modifierInputCount;

    // The runner's arrays, in the reserved part of the work area: the current size of each packet list and
    // the extra slot (the block's vertices), the cursors, the elements consumed per list, the input counts.
    const uint32_t lists = plan->packetListCount;
    uint32_t* sizes = (uint32_t*)work;
    // The sizes take lists + 1 words, rounded up to 8 so that the pointers are aligned. With 2
    // lists and 8-byte pointers: sizes at 0 to 11, cursors at 16 to 31, consumed at 32 to 39,
    // counts from 40.
    const uint32_t** cursors = (const uint32_t**)(work + (((size_t)(lists + 1) * 4 + 7) & ~(size_t)7));
    uint32_t* consumed = (uint32_t*)(cursors + lists);
    uint32_t* counts = consumed + lists;
    for (uint32_t l = 0; l < lists; l++) {
        cursors[l] = packetLists[l];
        consumed[l] = 0;
    }
    // The packet modifiers are taken as one unbroken run of entries, from first up to but not
    // including last.
    const uint32_t first = plan->firstPacketModifier;
    const uint32_t last = first + plan->packetModifierCount; // the first entry after the block

    // May be null for a plan without indices. The kernels are handed it all the same, and it is
    // then never moved.
    uint8_t* indexOutput = plan->indexData;
    uint32_t elements = 0;
    uint32_t indices = 0;
    EntryStreams streams;
    // Runs one ordinary entry, before or behind the packet block. The record addresses already
    // stand at the current packet, hence the 0 given to resolve; firstIndex only reaches the
    // kernel, as the element's number in the whole stream. Entries with no elements are not
    // called.
    auto runEntry = [&](uint32_t i, const uint32_t* in, const uint32_t* out, uint32_t count, uint32_t firstIndex) {
        const PModifierProcessRecord& record = records[i];
        for (uint32_t k = 0; k < record.inputCount; k++) {
            streams.inputs[k] =
                resolve(in[k], inputs, plan->uniqueInputCount, outputs, plan->outputStreamCount, work, 0);
        }
        for (uint32_t k = 0; k < record.outputCount; k++) {
            streams.outputs[k] =
                resolve(out[k], outputs, plan->outputStreamCount, inputs, plan->uniqueInputCount, work, 0);
        }
        const PModifierKernel kernel = record.modifier->getKernel();
        if (kernel != nullptr && count != 0) {
            const PModifierKernelContext argument = {
                (uint8_t*)context->stateBlock + (record.stateOffset - context->stagingOffset), firstIndex};
            kernel(record.prepare.block, count, streams.inputs, streams.outputs, &argument);
        }
    };
    // Where each entry's offsets start.
    uint32_t inputStart[256];
    uint32_t outputStart[256];
    for (uint32_t i = 0, m = 0, o = 0; i < entries; i++) {
        inputStart[i] = m;
        outputStart[i] = o;
        m += records[i].inputCount;
        o += records[i].outputCount;
    }

    for (uint32_t p = 0; p < plan->packetCount; p++) {
        for (uint32_t l = 0; l < lists; l++) {
            // Every list yields one size per packet, so it needs packetCount values; a missing
            // list counts as 0 elements.
            sizes[l] = cursors[l] != nullptr ? *cursors[l]++ : 0;
        }
        sizes[lists] = 0;
        for (uint32_t i = 0; i < first; i++) {
            const uint32_t root = rootInputs[i];
            // An entry ahead of the block handles as many elements as the network input at its
            // root has in this packet. With sizes 100, 60 and 80 in that list, the third packet
            // runs 80 elements starting at 160. A root outside the input table gives a count of 0,
            // so the kernel is skipped.
            const uint32_t id = root < plan->uniqueInputCount ? inputs[root].packetSizeId : lists;
            runEntry(i, inputOffsets + inputStart[i], outputOffsets + outputStart[i], id < lists ? sizes[id] : 0,
                     id < lists ? consumed[id] : 0);
        }
        // Only after the leading entries, which need the totals of the packets before this one.
        // The sizes themselves stay for moving the addresses at the packet's end.
        for (uint32_t l = 0; l < lists; l++) {
            consumed[l] += sizes[l];
        }
        for (uint32_t m = 0; m < plan->packetModifierInputCount; m++) {
            // Counts are fixed before the block runs and hold for all its calls. The id equal to
            // lists reads the slot zeroed above, and anything larger gives 0.
            const uint32_t id = packetInputs[m].packetSizeId;
            counts[m] = id <= lists ? sizes[id] : 0;
        }
        uint64_t result = 0;
        uint32_t call = 0;
        const uint32_t verticesBefore = elements;
        // Input addresses and counts stay the same for every call on a packet; the call number is
        // how a kernel can tell which part of its output is wanted.
        do {
            for (uint32_t b = 0, m = 0; b < plan->packetModifierCount; b++) {
                const uint32_t i = first + b;
                const PModifierProcessRecord& record = records[i];
                const uint32_t* in = inputOffsets + inputStart[i];
                const uint32_t* out = outputOffsets + outputStart[i];
                for (uint32_t k = 0; k < record.inputCount; k++) {
                    streams.inputs[k] =
                        resolve(in[k], inputs, plan->uniqueInputCount, outputs, plan->outputStreamCount, work, 0);
                }
                for (uint32_t k = 0; k < record.outputCount; k++) {
                    streams.outputs[k] =
                        resolve(out[k], outputs, plan->outputStreamCount, inputs, plan->uniqueInputCount, work, 0);
                }
                // One place past the entry's own outputs, which is what the spare element in
                // EntryStreams is for.
                streams.outputs[record.outputCount] = indexOutput;
                // verticesBefore is the vertex total at the packet's start and stays put over
                // repeated calls, unlike elements, which grows with each call.
                const PModifierPacketContext argument = {
                    (uint8_t*)context->stateBlock + (record.stateOffset - context->stagingOffset),
                    workAddress(work, plan->temporaryOffset), workAddress(work, packetRecords[b].scratchOffset), call,
                    verticesBefore};
                const PModifierPacketKernel kernel = record.modifier->getPacketKernel();
                // Each packet modifier overwrites the result, so the last one in the block decides
                // the vertex count, the index count and whether to call again. Without a kernel
                // the result is 0, which makes nothing and ends the loop.
                result = kernel != nullptr ? kernel(record.prepare.block, counts + m, streams.inputs,
                                                    streams.outputs, &argument)
                                           : 0;
                m += packetRecords[b].inputCount;
            }
            const uint32_t n = (uint32_t)(result & PACKET_VERTEX_MASK);
            const uint32_t madeIndices = (uint32_t)(result >> PACKET_INDEX_SHIFT);
            sizes[lists] = n;
            // These entries see only the vertices of this call, and must run before the outputs
            // move on, as they work on the same addresses the block just wrote.
            for (uint32_t i = last; i < entries; i++) {
                runEntry(i, inputOffsets + inputStart[i], outputOffsets + outputStart[i], n, elements);
            }
            // The block's outputs move on by what it made; writeback streams wait for the packet's end.
            for (uint32_t r = 0; r < plan->outputStreamCount; r++) {
                // Calls that make 60 and then 20 vertices of 12 bytes move the address by 720 and
                // then 240. A null address stays null, so resolve keeps sending that stream to the
                // work area.
                if (outputs[r].packetSizeId == lists && outputs[r].address != nullptr) {
                    outputs[r].address = (const uint8_t*)outputs[r].address + (size_t)n * outputs[r].elementSize;
                }
            }
            elements += n;
            indices += madeIndices;
            if (indexOutput != nullptr) {
                indexOutput += (size_t)madeIndices * plan->bytesPerIndex;
            }
            call++;
        } while ((result & PACKET_CALL_AGAIN) != 0);
        // Inputs move by the size of their list once the block is finished with the packet; moving
        // them earlier would make a repeated call read the next packet's elements.
        for (uint32_t u = 0; u < plan->uniqueInputCount; u++) {
            const uint32_t id = inputs[u].packetSizeId;
            if (id < lists && inputs[u].address != nullptr) {
                inputs[u].address = (const uint8_t*)inputs[u].address + (size_t)sizes[id] * inputs[u].elementSize;
            }
        }
        // Outputs sized by a packet list rather than by the block were written by element, so they
        // advance with the inputs.
        for (uint32_t r = 0; r < plan->outputStreamCount; r++) {
            const uint32_t id = outputs[r].packetSizeId;
            if (id < lists && outputs[r].address != nullptr) {
                outputs[r].address = (const uint8_t*)outputs[r].address + (size_t)sizes[id] * outputs[r].elementSize;
            }
        }
    }
    // Submits the totals of all packets with the start of the index data, not the moved
    // indexOutput. It comes before complete, because after that the owner may take the context
    // back.
    if (renderInterface != nullptr && plan->bufferData != nullptr) {
        (void)renderInterface->submitPacket((uintptr_t)plan->indexData, plan->descriptorFourth, plan->descriptorFifth,
                                            elements, indices, plan->outputPrimitive, plan->bytesPerIndex,
                                            plan->descriptorFirst);
    }
    complete(context, elements, indices);
    return nullptr;
}

// The worker's scratch serves as the work area. useModifierJobPool only accepts pools whose
// scratch is at least WORK_AREA_SIZE, which this cast relies on.
void PModifierNetworkInstance::PMNIThreadPoolJobStream::execute(void* scratch, uint32_t) {
    (void)runStreamJob(context, (uint8_t*)scratch, renderInterface);
}

void PModifierNetworkInstance::PMNIThreadPoolJobPacket::execute(void* scratch, uint32_t) {
    (void)runPacketJob(context, (uint8_t*)scratch, renderInterface);
}

namespace {

// Hands a context to the pool, or runs it at once if no pool, no element, no pending slot or no
// room in the pool is to be had. Either way the context gets processed: a returned job has to be
// waited for, null means the work is done.
template <typename Job>
PThreadPoolJob* queueJob(PModifierProcessContextHeader* context, PRenderInterface* renderInterface,
                         PModifierProcessFunction runner) {
    void* element = state.jobs != nullptr ? state.jobs->allocate() : nullptr;
    if (element == nullptr) {
        return runner(context, getInlineWorkArea(), renderInterface);
    }
    // The job's slot among the pending ones comes first: a job out of sight could never be waited for.
    if (!state.pending.push(nullptr)) {
        state.jobs->free(element);
        return runner(context, getInlineWorkArea(), renderInterface);
    }
    Job* job = new (element) Job(context, renderInterface);
    if (state.pool->submit(job) != PE_NO_ERROR) {
        // The pool's list is full: the job would never run, and the frame would wait for it.
        state.pending.truncate(state.pending.size() - 1);
        job->~Job();
        state.jobs->free(element);
        return runner(context, getInlineWorkArea(), renderInterface);
    }
    // Fills the slot reserved above. Nothing is pushed in between, so it is still the last one.
    state.pending[state.pending.size() - 1] = job;
    return job;
}

// Runs the job to its end: a job still in the pool's current list is kicked first (the pool's wait returns
// at once for a list never kicked; the kick waits for the list in flight).
void waitForJob(PThreadPoolJob* job) {
    PThreadPoolQueued* pool = state.pool;
    if (job->completion.list == pool->currentList && pool->currentCount != 0) {
        pool->kick();
    }
    pool->wait(job);
}

// The job's element goes back to the free list; false for a job the module no longer knows (its free list
// went with the pool it ran on).
bool releaseJob(PThreadPoolJob* job) {
    for (size_t i = 0; i < state.pending.size(); i++) {
        if (state.pending[i] == job) {
            // The last job takes the freed place, which also works when the job is itself the
            // last. Loops over pending must therefore not rely on positions after a release.
            state.pending[i] = state.pending[state.pending.size() - 1];
            state.pending.truncate(state.pending.size() - 1);
            job->~PThreadPoolJob();
            state.jobs->free(job);
            return true;
        }
    }
    return false;
}

} // namespace

// The work area passed in is ignored: a queued job uses its worker's scratch, and a fallback run
// uses the inline area.
PThreadPoolJob* queueStreamJob(PModifierProcessContextHeader* context, uint8_t*, PRenderInterface* renderInterface) {
    return queueJob<PModifierNetworkInstance::PMNIThreadPoolJobStream>(context, renderInterface, runStreamJob);
}

PThreadPoolJob* queuePacketJob(PModifierProcessContextHeader* context, uint8_t*, PRenderInterface* renderInterface) {
    return queueJob<PModifierNetworkInstance::PMNIThreadPoolJobPacket>(context, renderInterface, runPacketJob);
}

// Waits for the instance's job, if there is one, and gives its element back. The instance forgets
// the job first, so a second call returns at once.
void finishProcessing(PModifierNetworkInstance* instance) {
    PThreadPoolJob* job = (PThreadPoolJob*)instance->getPendingJob();
    if (job == nullptr) {
        return;
    }
    instance->setPendingJob(nullptr);
    // A job of a pool given up since has run already (useModifierJobPool waited for it).
    bool known = false;
    // Compares addresses only. The job must not be read before it is found, as its memory may have
    // gone with an earlier free list.
    for (size_t i = 0; i < state.pending.size() && !known; i++) {
        known = state.pending[i] == job;
    }
    if (known) {
        waitForJob(job);
        (void)releaseJob(job);
    }
}

// Switches between running contexts on a pool and running them inline. The module is first brought
// back to the inline state, so every early return below leaves it usable.
PResult useModifierJobPool(PThreadPoolQueued* pool) {
    // Every job still out runs to its end before its pool and free list are given up.
    while (state.pending.size() != 0) {
        PThreadPoolJob* job = state.pending[0];
        waitForJob(job);
        (void)releaseJob(job);
    }
    state.pending.~PArray();
    new (&state.pending) PArray<PThreadPoolJob*>();
    state.pool = nullptr;
    state.streamFunction = runStreamJob;
    state.packetFunction = runPacketJob;
    // Safe to destroy only now that every element has been returned by the loop above.
    PMemory::destroy(state.jobs);
    state.jobs = nullptr;
    // A pool whose workers have less scratch than a work area cannot run contexts.
    if (pool == nullptr || pool->scratchBytes < WORK_AREA_SIZE) {
        return PE_NO_ERROR;
    }
    // Made before the pool is taken over: if it fails, pool stays null and both runners remain
    // inline.
    state.jobs = PMemory::create<PFreelist>((uint32_t)JOB_SIZE, JOB_GROW_COUNT, "MNIThreadPoolJobs");
    if (state.jobs == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    state.pool = pool;
    state.streamFunction = queueStreamJob;
    state.packetFunction = queuePacketJob;
    return PE_NO_ERROR;
}

PResult PModifierNetworkInstance::initialize() {
    return useModifierJobPool(PThreadPool::getQueuedPool());
}

// Passing no pool waits for every job still out and leaves the inline runners in place.
PResult PModifierNetworkInstance::terminate() {
    (void)useModifierJobPool(nullptr);
    return PE_NO_ERROR;
}

namespace {

// Fits processNetworkInstance to the hook's two arguments; the remaining ones are given as null
// and 0.
bool processHook(PModifierNetworkInstance* instance, PRenderInterface* renderInterface) {
    return processNetworkInstance(instance, renderInterface, nullptr, 0, nullptr);
}

void releaseHook(PModifierProcessContextHeader* context, uint32_t size) {
    getContextArena().free(context, size);
}

// Has static storage because setProcessHooks is handed its address.
constexpr PModifierNetworkInstance::ProcessHooks processHooks = {processHook, finishProcessing, releaseHook};

} // namespace

// The hooks go in only once the arena is ready, so a failed start leaves no way to process an
// instance through them.
PResult initializeModifierProcessStatics() {
    const PResult result = getContextArena().initialize();
    if (result != PE_NO_ERROR) {
        return result;
    }
    PModifierNetworkInstance::setProcessHooks(&processHooks);
    return PE_NO_ERROR;
}

PResult terminateModifierProcessStatics() {
    getContextArena().terminate();
    return PE_NO_ERROR;
}

} // namespace VRDX
