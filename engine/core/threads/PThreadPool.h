#pragma once

#include <cstdint>

#include "engine/core/threads/PThreadPoolBase.h"

namespace VRDX {

class PThreadPoolQueued;

/*
===============================================================================

    PThreadPool

    The ring pool: jobs wait in a ring of capacity entries (a power of two;
    other capacities are rounded up) and start as soon as a worker takes
    them; each job gets a completion semaphore from the pool's cache at
    submit, and wait hands it back. The ring holds at most capacity - 1
    jobs.

    The read and write indexes count up freely and are masked where they
    index the ring. Workers claim jobs by compare-and-swap of the read
    index, a share of the queued jobs at a time (at most MAX_CLAIM, and
    one while few are queued); a stale claim could only succeed after 2^32
    others. Jobs must not wait for one another: a claimed job may sit
    behind another of its batch.

    An idle worker spins a while, then sleeps on the write index. submit
    calls the system only when no worker is idle and some sleep, and wakes
    one; a worker that takes a job and sees more behind it wakes the next.
    One such wake is in flight at a time, so a burst of submits wakes the
    pool one worker at a time without holding up the submitting thread.

    A thread waiting for a job that has not run yet runs queued jobs itself
    meanwhile (one waiting thread at a time, with the pool's waiter
    scratch), so a batch does not wait for sleeping workers to wake; a job
    must not wait for something its waiting thread does after the wait.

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
    static constexpr uint32_t MAX_CLAIM = 16;   // jobs one worker claims at once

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

private:
    void waitForJob();                          // until the ring holds a job or the pool stops
    void wakeWorker();
    // Claims up to most queued jobs into batch (a share of the queue); left: what stays queued.
    uint32_t claimJobs(PThreadPoolJob** batch, uint32_t most, uint32_t* left);
    void runJobs(PThreadPoolJob** batch, uint32_t count, uint8_t* runScratch);

public:
    uint32_t mask = 0;                          // capacity - 1
    uint32_t knownReadIndex = 0;                // submit's last look at the read index
    bool lightSubmit = false;                   // submit stores without a full fence; sleepers fence for it
    volatile uint32_t quit = 0;                 // set by a stop: workers leave once the ring is empty
    alignas(64) volatile uint32_t writeIndex = 0; // jobs submitted; idle workers sleep on it
    alignas(64) volatile uint32_t readIndex = 0;  // jobs claimed; moved by the workers' compare-and-swap
    alignas(64) volatile uint32_t idleWorkers = 0;      // workers looking for jobs, neither busy nor asleep
    volatile uint32_t sleepingWorkers = 0;
    volatile uint32_t wakeInFlight = 0;         // a sleeper was woken and is not back yet
    volatile uint32_t helping = 0;              // 1 while a waiting thread runs jobs
};

} // namespace VRDX
