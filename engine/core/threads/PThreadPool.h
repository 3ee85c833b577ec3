#pragma once

#include <cstdint>

#include "engine/core/platform/PSpinLock.h"
#include "engine/core/threads/PThreadPoolBase.h"

namespace VRDX {

class PThreadPoolQueued;

/*
===============================================================================

    PThreadPool

    The ring pool: jobs wait in a ring of capacity entries (a power of two;
    other capacities are rounded up) and are handed out one at a time to
    whichever worker wakes first; each job gets a completion semaphore from
    the shared cache at submit, and wait hands it back. The ring holds at
    most capacity - 1 jobs.

    The class also keeps the settings of the engine's shared pools, set
    before the first request, and the shared pools themselves: each is
    created and started on its first request and stopped by stopAll, which
    also runs at program exit.

    Usage: submit(job) ... wait(job); a job whose submit failed must not be
    waited for (a wait then returns at once).

===============================================================================
*/
class PThreadPool : public PThreadPoolBase {
public:
    PThreadPool(uint32_t workerCount, uint32_t capacity);
    ~PThreadPool() override;

    void workerMain(PThreadPoolWorker* worker) override;
    PResult submit(PThreadPoolJob* job) override; // 14 when the ring is full
    void kick() override;                         // jobs start at submit: nothing to do
    void wait(PThreadPoolJob* job) override;      // returns at once for a job holding no semaphore

    static void setThreadCount(uint32_t count);   // 0: no shared pools
    static void setScratchSize(uint32_t bytes);   // per worker
    static void setStackSize(uint32_t bytes);
    static void setQueueSize(uint32_t capacity);
    static PThreadPool* getPool();                // null with no workers or when the pool cannot start
    static PThreadPoolQueued* getQueuedPool();
    // Stops and destroys the shared pools; the next request creates them again. Main thread only.
    static void stopAll();

protected:
    void wakeToStop() override;

public:
    PSemaphore* semaphore = nullptr;            // counts the jobs in the ring
    PSpinLock lock;                             // over taking jobs from the ring
    uint32_t mask = 0;                          // capacity - 1
    volatile uint32_t writeIndex = 0;           // written by submit only
    volatile uint32_t readIndex = 0;            // written by workers under the lock
};

} // namespace VRDX
