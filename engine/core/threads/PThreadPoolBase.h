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
    into a part per worker, the job array, the start and stop of the worker
    threads, and the process-wide cache of completion semaphores.

    submit, kick and wait belong to one thread (the engine's main thread);
    so do the completion-semaphore cache, construction, startThreads and
    stopThreads. Workers run below normal priority so that the main thread
    keeps its processor.

    Usage: construct a pool, startThreads once, submit/kick/wait; destroying
    the pool stops its workers first.

===============================================================================
*/
class PThreadPoolBase {
public:
    static constexpr uint32_t COMPLETION_CACHE_SIZE = 32;
    static constexpr uint32_t SCRATCH_ALIGNMENT = 128;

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
    static PSemaphore* getCompletionSemaphore();               // the last cached one, else a new one
    static void putCompletionSemaphore(PSemaphore* semaphore); // cached while fewer than 32 are

protected:
    virtual void wakeToStop() = 0;              // makes every worker leave its loop

public:
    PThreadPoolWorker* workers = nullptr;
    uint32_t workerCount = 0;
    uint8_t* scratch = nullptr;                 // workerCount x scratchBytes, 128-byte aligned
    uint32_t scratchBytes = 0;                  // per worker
    PThreadPoolJob** jobs = nullptr;            // capacity entries
    uint32_t capacity = 0;
    PResult setupResult = PE_NO_ERROR;          // the first failure of construction, given by startThreads
};

} // namespace VRDX
