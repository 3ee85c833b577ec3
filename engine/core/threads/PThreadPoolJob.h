#pragma once

#include <cstdint>

namespace VRDX {

class PSemaphore;

/*
===============================================================================

    PThreadPoolJob

    One piece of work for a worker pool. execute runs on a worker thread, or
    on a thread waiting for the pool, and gets that thread's private scratch
    memory in the pool, which the job must not keep pointers into once it
    returns. The job's one field is set by the pool at
    submit: the ring pool stores the semaphore that signals completion, the
    queued pool the list (0 or 1) the job went to.

===============================================================================
*/
class PThreadPoolJob {
public:
    virtual ~PThreadPoolJob() = default;
    virtual void execute(void* scratch, uint32_t scratchBytes) = 0;

    union {
        PSemaphore* semaphore = nullptr;        // ring pool: released when the job has run
        uint32_t list;                          // queued pool: the list the job was submitted to
    } completion;
};

} // namespace VRDX
