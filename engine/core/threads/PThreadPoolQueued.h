#pragma once

#include <cstdint>

#include "engine/core/threads/PThreadPoolBase.h"

namespace VRDX {

/*
===============================================================================

    PThreadPoolQueued

    The batch pool: jobs collect in the current one of two lists; kick hands
    the whole list to the workers and switches submits to the other list.
    Every job of a kicked list runs exactly once; the list is done when its
    last job has finished.

    Each kick starts a new generation: kick cuts the list into one range
    per worker and one for the waiting thread, publishes each range in a
    claim word of its own (the generation, the range's end and its next
    job), then advances the generation word, and wakes sleeping workers
    with one call only when some sleep. A thread takes runs of jobs (one
    job at a time once few are left) from the front of its own range by
    compare-and-swap, then from the back of the others' ranges; a late worker finds the generation changed
    and takes nothing, and whoever is awake runs the jobs. Once a thread
    has timed a run of the list's jobs it claims as many as take about
    2 us, if that is more: jobs of a few nanoseconds go a range at a
    time. A worker that finds work left wakes the next sleeping worker,
    and the waiting thread wakes one for each range in which it finds
    more work left than a wake-up takes, so one worker woken late (its
    processor busy with another program) does not keep the others
    asleep. A list that is
    submitted in the same order every frame gives each thread the same
    jobs every frame, so the data of a job stays in the caches of the
    processor that ran it last, unless a thread had to take over another's
    jobs. A remaining-jobs counter falls by what each thread ran once it
    finds nothing left to claim; the thread that takes it to 0 records the
    generation as finished and wakes the waiters, again only when some
    sleep.

    An idle worker that may not spin (the workers and the submitting
    thread outnumber the processors) gives its processor up between looks
    at the generation word for as long as the others spin, then sleeps: a
    thread with work runs in its place, and lists kicked soon after each
    other (the batches of one frame) find the workers awake instead of
    paying a wake-up each. A waiting thread that has run out of jobs to
    claim waits for the others' last jobs the same way: a worker that was
    preempted while it held jobs of the list gets the processor back
    instead of the waiter spinning beside it.

    One kicked list is in flight at a time: a kick while the previous list
    still runs waits for that list first. Because kicks switch lists, they
    alternate between the two.

    waitAll may be called from several threads at once; one of them at a
    time runs jobs itself (with the pool's waiter scratch), the others only
    wait. submit and kick belong to one thread.

    Usage: submit ... kick(); (submit into the other list); waitAll(anyJobOfTheKickedList).

===============================================================================
*/
class PThreadPoolQueued : public PThreadPoolBase {
public:
    PThreadPoolQueued(uint32_t workerCount, uint32_t capacity); // capacity: at most 65535 jobs a list
    ~PThreadPoolQueued() override;

    void workerMain(PThreadPoolWorker* worker) override;
    PResult submit(PThreadPoolJob* job) override; // 14 when the current list holds the capacity
    void kick() override;                         // nothing for an empty current list
    void wait(PThreadPoolJob* job) override;      // the same as waitAll
    void waitAll(PThreadPoolJob* job);            // until every job of the job's list has run
    bool isDone(uint32_t list) const;             // true when the list's last kick has finished

protected:
    void wakeToStop() override;

public:
    PThreadPoolJob** lists[2] = {};             // lists[0] is the base's job array
    uint32_t currentList = 0;                   // receives submits
    uint32_t currentCount = 0;
    uint32_t kickedList = 0;                    // the list of the last kick

private:
    void waitList(uint32_t list);
    // An idle worker's wait for a kick after seen, before it sleeps: true once the generation moved on.
    bool idleUntilKick(uint32_t seen);
    // Claims jobs of the given generation, first from the range of home (a worker's index, workerCount
    // for the waiting thread), then from the others', and executes them until none is left; a worker
    // (wakeOthers) wakes a sleeping one for the jobs it leaves.
    void runJobs(uint32_t kickGeneration, uint8_t* runScratch, uint32_t home, bool wakeOthers);

    // One range of the kicked list: generation << 32 | end << 16 | next job; a cache line each.
    struct alignas(64) ClaimWord {
        volatile uint64_t value;
    };

    // Written by kick before it advances the generation; a reader that saw the generation reads them.
    volatile uint32_t listGeneration[2] = {};   // the generation of each list's last kick, 0 before any
    volatile uint32_t kickedJobsList = 0;       // kickedList as the workers read it
    volatile uint32_t quit = 0;                 // set by a stop before it wakes the workers

    // Each word that many threads write has a cache line of its own.
    alignas(64) volatile uint32_t generation = 0; // advanced by every kick; idle workers sleep on it
    volatile uint32_t sleepingWorkers = 0;
    ClaimWord* claims = nullptr;                  // workerCount + 1 ranges, the waiting thread's last
    alignas(64) volatile uint32_t remaining = 0;  // jobs of the kicked list not finished yet
    alignas(64) volatile uint32_t finished = 0;   // last generation whose jobs all ran; waiters sleep on it
    volatile uint32_t sleepingWaiters = 0;
    volatile uint32_t helping = 0;                // 1 while a waiting thread runs jobs
};

} // namespace VRDX
