#include "engine/core/threads/PThreadPoolQueued.h"

#include <sched.h>

#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PFutex.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/threads/PThreadPoolJob.h"

namespace VRDX {

// Job indices and range ends share a claim word in 16 bits each.
static const uint32_t MAX_LIST = 0xFFFF;

static uint64_t loadClaim(const volatile uint64_t* word) {
    return __atomic_load_n(word, __ATOMIC_SEQ_CST);
}

// A claim takes at least this share of what is left in a range (at least one job). A range is already one
// thread's part of the list, so the last jobs of a range, and short lists of long jobs, are claimed one at a
// time and spread over whoever is awake.
static const uint32_t CLAIM_SHARE = 8;

// A thread that has timed a run of the list's jobs takes, beyond that share, as many jobs as it ran in this
// time: jobs of a few nanoseconds then go a range or two at a time instead of a claim word's round trip per
// few dozen jobs, while a run stays short enough that no thread holds many jobs back from the others. A
// thread times its runs only until one takes that long, so lists of long jobs read the clock (a hundred
// nanoseconds or so a read in a virtual machine) once or twice a kick.
static const uint64_t CLAIM_RUN_NANOSECONDS = 2000;

// Takes a run of jobs of a range of the given generation: from its front for the range's owner, from its
// back for another thread; at least the range's share, at most wanted jobs beyond it. *first and *count give
// the run, *left the jobs left in the range after it. False when the range is empty or belongs to another
// kick.
static bool claimJobs(volatile uint64_t* word, uint32_t kickGeneration, bool owner, uint32_t wanted,
                      uint32_t* first, uint32_t* count, uint32_t* left) {
    uint64_t current = loadClaim(word);
    for (;;) {
        const uint32_t next = (uint32_t)current & MAX_LIST;
        const uint32_t end = (uint32_t)(current >> 16) & MAX_LIST;
        if ((uint32_t)(current >> 32) != kickGeneration || next >= end) {
            return false;
        }
        const uint32_t take =
            umin(umax<uint32_t>((end - next) / CLAIM_SHARE, umax<uint32_t>(wanted, 1)), end - next);
        const uint64_t taken = owner ? current + take : current - ((uint64_t)take << 16);
        if (__atomic_compare_exchange_n(word, &current, taken, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {
            *first = owner ? next : end - take;
            *count = take;
            *left = end - next - take;
            return true;
        }
    }
}

// How many jobs fit in a claim's run, from a run of count jobs that took the given time; 0 for none beyond
// the share (a run that was preempted counts as slow, which only keeps the claims small).
static uint32_t jobsPerRun(uint32_t count, uint64_t nanoseconds) {
    const uint64_t jobs = CLAIM_RUN_NANOSECONDS * count / umax<uint64_t>(nanoseconds, 1);
    return (uint32_t)umin<uint64_t>(jobs, MAX_LIST);
}

// The work a waiting thread must see left in a range before it wakes a sleeping worker for it: more than a
// wake-up takes before the worker runs, even on a busy machine.
static const uint64_t WAKE_WORTH_NANOSECONDS = 50000;

// Generations are compared by their difference, so the counter may wrap.
static bool reached(uint32_t generation, uint32_t wanted) {
    return (int32_t)(generation - wanted) >= 0;
}

PThreadPoolQueued::PThreadPoolQueued(uint32_t workerCount, uint32_t capacity)
    : PThreadPoolBase(workerCount, umin(capacity, MAX_LIST)) {
    waiterParts = 1;
    const size_t claimBytes = sizeof(ClaimWord) * ((size_t)this->workerCount + 1);
    claims = (ClaimWord*)PMemory::allocateAligned(claimBytes, alignof(ClaimWord));
    if (claims == nullptr && setupResult == PE_NO_ERROR) {
        setupResult = PE_OUT_OF_MEMORY;
    }
    for (uint32_t t = 0; claims != nullptr && t <= this->workerCount; t++) {
        claims[t].value = 0;
    }
    lists[0] = jobs;
    lists[1] = (PThreadPoolJob**)PMemory::allocate(sizeof(PThreadPoolJob*) * (size_t)capacity);
    if (lists[1] == nullptr && setupResult == PE_NO_ERROR) {
        setupResult = PE_OUT_OF_MEMORY;
    }
}

PThreadPoolQueued::~PThreadPoolQueued() {
    stopThreads();
    PMemory::free(lists[1]);
    PMemory::free(claims);
}

void PThreadPoolQueued::workerMain(PThreadPoolWorker* worker) {
    uint32_t seen = 0;
    for (;;) {
        if (!idleUntilKick(seen)) {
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
        runJobs(seen, worker->scratch, worker->index, true);
    }
}

// Waits up to SPIN_NANOSECONDS for ready(): by spinning while the pool's threads fit on the processors,
// else by giving the processor up between looks, so that a thread with work (a worker that holds jobs of
// the list, or the submitting thread) runs in its place. True once ready() answers true.
template <typename Ready> static bool waitBriefly(uint32_t idleSpinNanoseconds, Ready ready) {
    if (idleSpinNanoseconds != 0 || ready()) {
        return spinFor(idleSpinNanoseconds, ready);
    }
    const uint64_t start = monotonicNanoseconds();
    do {
        sched_yield();
        if (ready()) {
            return true;
        }
    } while (monotonicNanoseconds() - start < PThreadPoolBase::SPIN_NANOSECONDS);
    return false;
}

bool PThreadPoolQueued::idleUntilKick(uint32_t seen) {
    return waitBriefly(idleSpinNanoseconds, [&] { return atomicLoad(&generation) != seen; });
}

// kick stores the claim words before the list, and the list before the generation. A thread that read a
// newer kick's list therefore finds that kick's generation in every claim word and takes nothing; a claim
// that succeeds for a generation ran against that generation's list.
//
// A worker that takes jobs while more are left in that range wakes a sleeping worker, once per kick, so a
// burst wakes as many workers as it keeps busy: the kick wakes one, and each that finds work
// wakes the next. A worker woken late (its processor busy with other programs) would hold that chain up,
// so the waiting thread too wakes a sleeper, once per range, when its timed runs show more work left in
// the range than a wake-up takes; lists of short jobs it runs without waking anyone.
void PThreadPoolQueued::runJobs(uint32_t kickGeneration, uint8_t* runScratch, uint32_t home, bool wakeOthers) {
    PThreadPoolJob** listJobs = lists[atomicLoad(&kickedJobsList)];
    const uint32_t threads = workerCount + 1;
    uint32_t ran = 0;
    bool woke = !wakeOthers;
    uint32_t wanted = 0;         // jobs a claim may take beyond its share, from the last run's time
    bool timing = true;          // until a run takes a claim's time; then the share alone sizes the claims
    uint64_t jobNanoseconds = 0; // a job's time in the last timed run
    for (uint32_t k = 0; k < threads; k++) {
        volatile uint64_t* word = &claims[(home + k) % threads].value;
        uint32_t first = 0;
        uint32_t count = 0;
        uint32_t left = 0;
        bool wokeForRange = wakeOthers;
        while (claimJobs(word, kickGeneration, k == 0, wanted, &first, &count, &left)) {
            if (!woke && left != 0) {
                woke = true;
                if (atomicLoad(&sleepingWorkers) != 0) {
                    futexWake(&generation, 1);
                }
            }
            const uint64_t start = timing ? monotonicNanoseconds() : 0;
            for (uint32_t i = first; i < first + count; i++) {
                listJobs[i]->execute(runScratch, scratchBytes);
            }
            if (timing) {
                const uint64_t took = monotonicNanoseconds() - start;
                wanted = jobsPerRun(count, took);
                timing = took < CLAIM_RUN_NANOSECONDS;
                jobNanoseconds = took / count;
            }
            ran += count;
            if (!wokeForRange && (uint64_t)left * jobNanoseconds >= WAKE_WORTH_NANOSECONDS) {
                wokeForRange = true;
                if (atomicLoad(&sleepingWorkers) != 0) {
                    futexWake(&generation, 1);
                }
            }
        }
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
    const uint32_t threads = workerCount + 1;
    for (uint32_t t = 0; t < threads; t++) {
        const uint64_t first = (uint64_t)currentCount * t / threads;
        const uint64_t end = (uint64_t)currentCount * (t + 1) / threads;
        __atomic_store_n(&claims[t].value, (uint64_t)kickGeneration << 32 | end << 16 | first, __ATOMIC_SEQ_CST);
    }
    atomicStore(&kickedJobsList, kickedList);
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
        runJobs(wanted, waiterScratch, workerCount, false);
        atomicStore(&helping, 0);
    }
    if (waitBriefly(idleSpinNanoseconds, [&] { return reached(atomicLoad(&finished), wanted); })) {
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
