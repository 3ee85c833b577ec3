#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/threads/PFreelistAllocatedThreadPoolJob.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/modifiers/PModifierProcessContext.h"

namespace VRDX {

class PRenderInterface;
class PThreadPoolQueued;

/*
===============================================================================

    Network instance processing

    processNetworkInstance turns a built instance into one self-contained
    job: a process context (from the context arena, kept by the instance
    until finishProcessing) holding the header, one record per entry and
    the stream plan (every element through every modifier, in chunks) or
    the packet plan (packet modifiers emitting vertices and indices per
    source packet). The job reads and writes only what the context points
    at and its work area of WORK_AREA_SIZE bytes: the first
    WORK_RESERVED_SIZE bytes are the runner's own, then constant blocks,
    the temporary buffer, the modifiers' scratch and state slices, then
    the chunk buffers, within a budget of WORK_BUDGET bytes counted with
    the context itself. Offsets are u32 into the work area (workAddress).

    The runners (runStreamJob, runPacketJob) push the context through the
    kernels; the process functions either call them at once (inline, on
    the one static work area: main thread only) or, once initialize found
    the engine's queued worker pool, wrap the context in a job from the
    "MNIThreadPoolJobs" free list and submit it (queueStreamJob,
    queuePacketJob). A job the pool cannot take runs inline.
    finishProcessing waits for a pending job (kicking the pool's current
    list first when the job still sits in it).

    A layout whose fixed part exceeds the budget, whose per-element or
    per-packet bytes are 0 or whose buffers would leave the work area is
    refused: process answers false and prints one warning per process run.

        processNetworkInstance(instance, renderInterface, nullptr, 0, nullptr);
        ...kick the pool...
        finishProcessing(instance);   // the counts are in the context now

    Main thread only, except the runners.

===============================================================================
*/

constexpr uint32_t WORK_AREA_SIZE = 262144;
constexpr uint32_t WORK_RESERVED_SIZE = 0x4A00;
constexpr uint32_t WORK_BUDGET = 0x3BFD0;
constexpr uint32_t MOST_MODIFIER_STREAMS = 32; // inputs or outputs of one modifier a process accepts

inline uint8_t* workAddress(uint8_t* workArea, uint32_t offset) {
    return workArea + offset;
}

// The records and the plan that follow a context header.
inline PModifierProcessRecord* contextRecords(PModifierProcessContextHeader* context) {
    return (PModifierProcessRecord*)(context + 1);
}
inline uint8_t* contextPlan(PModifierProcessContextHeader* context) {
    return (uint8_t*)context + processContextBaseSize(context->modifierCountAndStrategy & 0xFF);
}

typedef PThreadPoolJob* (*PModifierProcessFunction)(PModifierProcessContextHeader* context, uint8_t* workArea,
                                                    PRenderInterface* renderInterface);

// The runners: null (the work is done on return).
PThreadPoolJob* runStreamJob(PModifierProcessContextHeader* context, uint8_t* workArea,
                             PRenderInterface* renderInterface);
PThreadPoolJob* runPacketJob(PModifierProcessContextHeader* context, uint8_t* workArea,
                             PRenderInterface* renderInterface);
// The queued forms: the job submitted, or null when it ran inline instead.
PThreadPoolJob* queueStreamJob(PModifierProcessContextHeader* context, uint8_t* workArea,
                               PRenderInterface* renderInterface);
PThreadPoolJob* queuePacketJob(PModifierProcessContextHeader* context, uint8_t* workArea,
                               PRenderInterface* renderInterface);

PModifierProcessFunction getStreamProcessFunction();
PModifierProcessFunction getPacketProcessFunction();
// The queued pool the jobs go to (null: inline); for tests, to run on a pool of their own. Every job still
// out runs to its end first (an instance's finish then finds nothing to wait for). Main thread.
PResult useModifierJobPool(PThreadPoolQueued* pool);
PThreadPoolQueued* getModifierJobPool();

// The render instance's process: completion {target, value}, packet output descriptor (six words) or null.
bool processNetworkInstance(PModifierNetworkInstance* instance, PRenderInterface* renderInterface,
                            uint32_t* completionTarget, uint32_t completionValue, const uint32_t* descriptor);
// Waits for the instance's pending job, if any, and gives its element back.
void finishProcessing(PModifierNetworkInstance* instance);

// The static inline work area (main thread only).
uint8_t* getInlineWorkArea();

// Start-up and shut-down of the module's statics: the context arena and the instance's process hooks.
PResult initializeModifierProcessStatics();
PResult terminateModifierProcessStatics();

class PModifierNetworkInstance::PMNIThreadPoolJobStream : public PFreelistAllocatedThreadPoolJob {
public:
    PMNIThreadPoolJobStream(PModifierProcessContextHeader* context, PRenderInterface* renderInterface)
        : context(context), renderInterface(renderInterface) {}
    void execute(void* scratch, uint32_t scratchBytes) override;

    PModifierProcessContextHeader* context;
    PRenderInterface* renderInterface;
};

class PModifierNetworkInstance::PMNIThreadPoolJobPacket : public PFreelistAllocatedThreadPoolJob {
public:
    PMNIThreadPoolJobPacket(PModifierProcessContextHeader* context, PRenderInterface* renderInterface)
        : context(context), renderInterface(renderInterface) {}
    void execute(void* scratch, uint32_t scratchBytes) override;

    PModifierProcessContextHeader* context;
    PRenderInterface* renderInterface;
};

} // namespace VRDX
