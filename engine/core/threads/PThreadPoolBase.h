#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/platform/PSpinLock.h"
#include "engine/core/threads/PThreadPoolWorker.h"

namespace VRDX {

class PSemaphore;
class PThreadPoolJob;

/*
===============================================================================

    PThreadPoolBase

    What both worker pools share: the worker records, one scratch block cut
    into a part per worker (and one for a waiting thread that runs jobs
    itself, for the pools that let it), the job array, the start and stop of
    the worker threads, and the cache of completion semaphores of the pools
    that give them out.

    submit and kick belong to one thread at a time (the engine's main
    thread); so do construction, startThreads and stopThreads. The cache
    belongs to the submitting thread and takes no lock (a locked
    instruction per job would stall it on the cache lines the workers
    read); a wait on another thread gives its semaphore back through a
    locked return shelf that the submitting thread empties when its cache
    runs out. So jobs may be waited for on any thread. Workers run below
    normal priority so that the main thread keeps its processor.

    An idle worker spins for SPIN_NANOSECONDS before it sleeps, and so does
    a waiting thread: work that follows work within tens of microseconds is
    handed over without a system call, and an idle pool costs nothing. When
    the workers and the submitting thread outnumber the processors the
    process may run on, an idle worker does not spin: its spin would take
    a processor from a thread that has work (the submitting thread between
    its kicks, or the other pool's workers). The ring pool's worker sleeps
    at once; the queued pool's yields its processor between looks for the
    same time first.

    Usage: construct a pool, startThreads once, submit/kick/wait; destroying
    the pool stops its workers first.

===============================================================================
*/
class PThreadPoolBase {
public:
    static constexpr uint32_t SCRATCH_ALIGNMENT = 128;
    static constexpr uint32_t SPIN_NANOSECONDS = 50000;

    PThreadPoolBase(uint32_t workerCount, uint32_t capacity);
    PThreadPoolBase(const PThreadPoolBase&) = delete;
    PThreadPoolBase& operator=(const PThreadPoolBase&) = delete;

    virtual void workerMain(PThreadPoolWorker* worker) = 0; // the loop of one worker thread
    virtual ~PThreadPoolBase();
    virtual PResult submit(PThreadPoolJob* job) = 0;
    virtual void kick() = 0;
    virtual void wait(PThreadPoolJob* job) = 0;

    // 13 without the scratch block or the pool's own records; a thread that cannot start stops the others.
    PResult startThreads(uint32_t scratchBytesPerWorker, uint32_t stackSize);
    // Lets the workers finish what was handed to them, then ends and joins them. The pool cannot restart.
    void stopThreads();

    static uint32_t threadEntry(void* context);         // context: the worker record
    // How long an idle worker spins before it sleeps: SPIN_NANOSECONDS while the workers and one
    // submitting thread fit on processorCount processors, else 0.
    static uint32_t idleSpinFor(uint32_t workerCount, uint32_t processorCount);
    PSemaphore* getCompletionSemaphore();               // the last cached one, else a new one; submitter only
    void putCompletionSemaphore(PSemaphore* semaphore); // cached while there is room, else destroyed

protected:
    virtual void wakeToStop() = 0;              // makes every worker leave its loop
    // Room for cacheSize semaphores in the cache and as many on the return shelf; false without memory.
    bool createCompletionCache(uint32_t cacheSize);

public:
    PThreadPoolWorker* workers = nullptr;
    uint32_t workerCount = 0;
    uint8_t* scratch = nullptr;                 // (workerCount + waiterParts) x scratchBytes, 128-aligned
    uint8_t* waiterScratch = nullptr;           // the part after the workers' when waiterParts is 1
    uint32_t scratchBytes = 0;                  // per worker
    uint32_t waiterParts = 0;                   // 1 when a waiting thread runs jobs with its own scratch
    PThreadPoolJob** jobs = nullptr;            // capacity entries
    uint32_t capacity = 0;
    uint32_t idleSpinNanoseconds = 0;           // idleSpinFor this pool on the processors at construction
    PResult setupResult = PE_NO_ERROR;          // the first failure of construction, given by startThreads

    // Completion semaphores waited for and free again (none unless createCompletionCache ran).
    PSemaphore** cachedSemaphores = nullptr;    // the submitting thread's, unlocked
    uint32_t cachedCount = 0;
    uint32_t completionCacheSize = 0;
    const void* volatile submitter = nullptr;   // the thread that submits: the owner of the cache
    alignas(64) PSpinLock returnLock;           // over the return shelf
    PSemaphore** returnedSemaphores = nullptr;  // given back on other threads
    volatile uint32_t returnedCount = 0;        // written under the lock, read by the submitter without it

protected:
    static const void* currentThreadTag();      // tells threads apart by the address of a thread-local
};

} // namespace VRDX
