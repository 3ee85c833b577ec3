#pragma once

#include <cstdint>

#include "engine/core/threads/PThreadPoolBase.h"

namespace VRDX {

/*
===============================================================================

    PThreadPoolQueued

    The batch pool: jobs collect in the current one of two lists; kick hands
    the whole list to the workers and switches submits to the other list.
    Of a list of n jobs and N workers, worker i runs jobs i, i + N, i + 2N ...
    below n; the list is done when every worker has signalled it once.

    Only one kicked list may be in flight: wait for it before the next kick.
    Because the workers take the lists in turn, kicks alternate lists too.

    Usage: submit ... kick(); (submit into the other list); waitAll(anyJobOfTheKickedList).

===============================================================================
*/
class PThreadPoolQueued : public PThreadPoolBase {
public:
    PThreadPoolQueued(uint32_t workerCount, uint32_t capacity);
    ~PThreadPoolQueued() override;

    void workerMain(PThreadPoolWorker* worker) override;
    PResult submit(PThreadPoolJob* job) override; // 14 when the current list holds the capacity
    void kick() override;                         // nothing for an empty current list
    void wait(PThreadPoolJob* job) override;      // the same as waitAll
    void waitAll(PThreadPoolJob* job);            // until every job of the job's list has run

protected:
    void wakeToStop() override;

public:
    PThreadPoolJob** lists[2] = {};             // lists[0] is the base's job array
    PSemaphore* startSemaphores[2] = {};        // released once per worker by kick
    PSemaphore* doneSemaphores[2] = {};         // released once per worker when it finished the list
    uint32_t currentList = 0;                   // receives submits
    uint32_t currentCount = 0;
    uint32_t kickedList = 0;
    uint32_t kickedCount = 0;
    bool done[2] = {true, true};                // set once the list was waited for
    volatile uint32_t quit = 0;                 // set by a stop before it wakes the workers

private:
    void waitList(uint32_t list);
};

} // namespace VRDX
