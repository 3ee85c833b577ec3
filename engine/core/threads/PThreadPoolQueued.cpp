#include "engine/core/threads/PThreadPoolQueued.h"

#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PFutex.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/threads/PThreadPoolJob.h"

namespace VRDX {

// A claim takes at most this share of the jobs left per thread that could run them, so that large lists
// of tiny jobs are not fought over job by job and the last runs still spread over the threads.
static const uint32_t CLAIMS_PER_THREAD = 2;

static uint64_t loadClaim(const volatile uint64_t* word) {
    return __atomic_load_n(word, __ATOMIC_SEQ_CST);
}

// Generations are compared by their difference, so the counter may wrap.
static bool reached(uint32_t generation, uint32_t wanted) {
    return (int32_t)(generation - wanted) >= 0;
}

PThreadPoolQueued::PThreadPoolQueued(uint32_t workerCount, uint32_t capacity)
    : PThreadPoolBase(workerCount, capacity) {
    waiterParts = 1;
    lists[0] = jobs;
    lists[1] = (PThreadPoolJob**)PMemory::allocate(sizeof(PThreadPoolJob*) * (size_t)capacity);
    if (lists[1] == nullptr && setupResult == PE_NO_ERROR) {
        setupResult = PE_OUT_OF_MEMORY;
    }
}

PThreadPoolQueued::~PThreadPoolQueued() {
    stopThreads();
    PMemory::free(lists[1]);
}

void PThreadPoolQueued::workerMain(PThreadPoolWorker* worker) {
    uint32_t seen = 0;
    for (;;) {
        if (!spinFor(idleSpinNanoseconds, [&] { return atomicLoad(&generation) != seen; })) {
            atomicAdd(&sleepingWorkers, 1);
            while (atomicLoad(&generation) == seen) {
                futexWait(&generation, seen);
            }
            atomicAdd(&sleepingWorkers, (uint32_t)-1);
        }
        seen = atomicLoad(&generation);
        if (atomicLoad(&quit) != 0) {
            return;
        }
        runJobs(seen, worker->scratch, true);
    }
}

// kick stores the claim word before the list and count, and those before the generation. A thread that
// read a newer kick's count or list therefore finds that kick's generation in the claim word and takes
// nothing; a claim that succeeds for a generation ran against that generation's list and count.
//
// A worker that claims jobs while more are left and some workers sleep wakes one of them, so a burst wakes
// as many workers as it keeps busy: the kick wakes one, and each that finds work wakes the next. The
// waiting thread runs jobs without waking anyone.
void PThreadPoolQueued::runJobs(uint32_t kickGeneration, uint8_t* runScratch, bool wakeOthers) {
    const uint32_t count = atomicLoad(&kickedCount);
    PThreadPoolJob** listJobs = lists[atomicLoad(&kickedJobsList)];
    const uint32_t threads = workerCount + 1;
    uint32_t ran = 0;
    uint64_t current = loadClaim(&claim);
    for (;;) {
        const uint32_t first = (uint32_t)current;
        if ((uint32_t)(current >> 32) != kickGeneration || first >= count) {
            break;
        }
        const uint32_t take = umax<uint32_t>((count - first) / (threads * CLAIMS_PER_THREAD), 1);
        if (!__atomic_compare_exchange_n(&claim, &current, current + take, false, __ATOMIC_SEQ_CST,
                                         __ATOMIC_SEQ_CST)) {
            continue;
        }
        if (wakeOthers && first + take < count && atomicLoad(&sleepingWorkers) != 0) {
            futexWake(&generation, 1);
        }
        for (uint32_t i = first; i < first + take; i++) {
            listJobs[i]->execute(runScratch, scratchBytes);
        }
        ran += take;
        current = loadClaim(&claim);
    }
    // Counted off once per thread and kick rather than per claim: one contended word less per claim.
    if (ran != 0 && atomicAdd(&remaining, (uint32_t)-ran) == 0) {
        atomicStore(&finished, kickGeneration);
        if (atomicLoad(&sleepingWaiters) != 0) {
            futexWake(&finished, UINT32_MAX);
        }
    }
}

PResult PThreadPoolQueued::submit(PThreadPoolJob* job) {
    job->completion.list = currentList;
    if (currentCount >= capacity) {
        return PE_RESOURCE_UNAVAILABLE;
    }
    lists[currentList][currentCount++] = job;
    return PE_NO_ERROR;
}

void PThreadPoolQueued::kick() {
    if (currentCount == 0) {
        return;
    }
    // The claim word, the count and the remaining jobs belong to one list at a time.
    waitList(kickedList);
    const uint32_t kickGeneration = generation + 1;
    kickedList = currentList;
    __atomic_store_n(&claim, (uint64_t)kickGeneration << 32, __ATOMIC_SEQ_CST);
    atomicStore(&kickedJobsList, kickedList);
    atomicStore(&kickedCount, currentCount);
    atomicStore(&remaining, currentCount);
    atomicStore(&listGeneration[kickedList], kickGeneration);
    atomicStore(&generation, kickGeneration);
    // One sleeper; the workers wake more while they find work (runJobs).
    if (atomicLoad(&sleepingWorkers) != 0) {
        futexWake(&generation, 1);
    }
    currentList = 1 - currentList;
    currentCount = 0;
}

void PThreadPoolQueued::wait(PThreadPoolJob* job) {
    waitAll(job);
}

void PThreadPoolQueued::waitAll(PThreadPoolJob* job) {
    waitList(job->completion.list);
}

bool PThreadPoolQueued::isDone(uint32_t list) const {
    return reached(atomicLoad(&finished), atomicLoad(&listGeneration[list]));
}

void PThreadPoolQueued::waitList(uint32_t list) {
    const uint32_t wanted = atomicLoad(&listGeneration[list]);
    if (reached(atomicLoad(&finished), wanted)) {
        return;
    }
    // The waiting thread runs jobs too instead of idling while the workers wake.
    if (atomicExchange(&helping, 1) == 0) {
        runJobs(wanted, waiterScratch, false);
        atomicStore(&helping, 0);
    }
    if (spinFor(SPIN_NANOSECONDS, [&] { return reached(atomicLoad(&finished), wanted); })) {
        return;
    }
    atomicAdd(&sleepingWaiters, 1);
    for (;;) {
        uint32_t seen = atomicLoad(&finished);
        if (reached(seen, wanted)) {
            break;
        }
        futexWait(&finished, seen);
    }
    atomicAdd(&sleepingWaiters, (uint32_t)-1);
}

void PThreadPoolQueued::wakeToStop() {
    // A kicked list runs to its end first; then the workers see the generation move with quit set.
    waitList(kickedList);
    atomicStore(&quit, 1);
    atomicAdd(&generation, 1);
    futexWake(&generation, UINT32_MAX);
}

} // namespace VRDX
