#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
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
    the worker threads, and the process-wide cache of completion semaphores.

    submit and kick belong to one thread (the engine's main thread); so do
    startThreads and stopThreads. Each thread keeps its own cache of
    completion semaphores (what its waits gave back, for its submits), so
    the cache takes no lock and jobs may be waited for on any thread. Workers
    run below normal priority so that the main thread keeps its processor.

    An idle worker spins for SPIN_NANOSECONDS before it sleeps, and so does
    a waiting thread: work that follows work within tens of microseconds is
    handed over without a system call, and an idle pool costs nothing.

    Usage: construct a pool, startThreads once, submit/kick/wait; destroying
    the pool stops its workers first.

===============================================================================
*/
class PThreadPoolBase {
public:
    // Per thread: enough for every job of a full ring of the engine's capacity to be waited for after
    // the last submit, so that a steady round of submits and waits creates no semaphores.
    static constexpr uint32_t COMPLETION_CACHE_SIZE = 4096;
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

    static uint32_t threadEntry(void* context);                // context: the worker record
    static PSemaphore* getCompletionSemaphore();               // this thread's last cached one, else a new one
    static void putCompletionSemaphore(PSemaphore* semaphore); // cached by this thread while its cache has room

protected:
    virtual void wakeToStop() = 0;              // makes every worker leave its loop

public:
    PThreadPoolWorker* workers = nullptr;
    uint32_t workerCount = 0;
    uint8_t* scratch = nullptr;                 // (workerCount + waiterParts) x scratchBytes, 128-byte aligned
    uint8_t* waiterScratch = nullptr;           // the part after the workers' when waiterParts is 1
    uint32_t scratchBytes = 0;                  // per worker
    uint32_t waiterParts = 0;                   // 1 when a waiting thread runs jobs with its own scratch
    PThreadPoolJob** jobs = nullptr;            // capacity entries
    uint32_t capacity = 0;
    PResult setupResult = PE_NO_ERROR;          // the first failure of construction, given by startThreads
};

} // namespace VRDX
