#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/containers/PPointerList.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/PSpinLock.h"

namespace VRDX {

class PDatabaseRequest;
class PDatabaseState;

/*
===============================================================================

    PLoadingThreads

    The loading steps and the threads that run them. One step resolves
    the newest pending link request or, when there is none, processes the
    first queued database request; a blocking step waits on the request
    semaphore first. The loading threads (started by the first threaded
    load, one priority step below normal) run blocking steps until
    shut-down stops and joins them: stop raises the quitting flag and
    releases one count of the semaphore per thread, so that each wakes,
    or finishes the step it is in, and sees the flag.

===============================================================================
*/
class PLoadingThreads {
public:
    explicit PLoadingThreads(PDatabaseState& state) : state(state) {}
    ~PLoadingThreads() { stop(); }
    PLoadingThreads(const PLoadingThreads&) = delete;
    PLoadingThreads& operator=(const PLoadingThreads&) = delete;

    PLinkResolver::LoadStep processRequests(bool blocking);
    PLinkResolver::LoadStep processRequest(PDatabaseRequest* request);
    PResult start(uint32_t count); // until count threads have been started
    void stop();
    uint32_t getCount() const;

    // The body of a loading thread (PLinkResolver::loadingThreadMain): blocking steps until stop.
    void run();

private:
    PDatabaseState& state;
    PSpinLock threadsLock;
    PPointerList threadRecords; // kept so that shut-down can join them
    volatile uint32_t threadCount = 0;
    volatile uint32_t quitting = 0;
};

} // namespace VRDX
