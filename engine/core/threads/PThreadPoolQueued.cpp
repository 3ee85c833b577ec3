#include "engine/core/threads/PThreadPoolQueued.h"

#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PSemaphore.h"
#include "engine/core/threads/PThreadPoolJob.h"

namespace VRDX {

PThreadPoolQueued::PThreadPoolQueued(uint32_t workerCount, uint32_t capacity)
    : PThreadPoolBase(workerCount, capacity) {
    lists[0] = jobs;
    lists[1] = (PThreadPoolJob**)PMemory::allocate(sizeof(PThreadPoolJob*) * (size_t)capacity);
    if (lists[1] == nullptr && setupResult == PE_NO_ERROR) {
        setupResult = PE_OUT_OF_MEMORY;
    }
    int32_t maximum = (int32_t)umax<uint32_t>(this->workerCount, 1);
    for (int i = 0; i < 2; i++) {
        PResult started = PSemaphore::create(&startSemaphores[i], 0, maximum);
        PResult finished = PSemaphore::create(&doneSemaphores[i], 0, maximum);
        if (setupResult == PE_NO_ERROR) {
            setupResult = started != PE_NO_ERROR ? started : finished;
        }
    }
}

PThreadPoolQueued::~PThreadPoolQueued() {
    stopThreads();
    for (int i = 0; i < 2; i++) {
        PSemaphore::destroy(startSemaphores[i]);
        PSemaphore::destroy(doneSemaphores[i]);
    }
    PMemory::free(lists[1]);
}

void PThreadPoolQueued::workerMain(PThreadPoolWorker* worker) {
    for (;;) {
        for (uint32_t list = 0; list < 2; list++) {
            PSemaphore::wait(startSemaphores[list]);
            if (atomicLoad(&quit) != 0) {
                return;
            }
            uint32_t count = kickedCount;
            PThreadPoolJob** listJobs = lists[list];
            for (uint32_t i = worker->index; i < count; i += worker->count) {
                listJobs[i]->execute(worker->scratch, scratchBytes);
            }
            PSemaphore::release(doneSemaphores[list], nullptr);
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
    kickedList = currentList;
    kickedCount = currentCount;
    done[kickedList] = false;
    currentList = 1 - currentList;
    currentCount = 0;
    for (uint32_t i = 0; i < workerCount; i++) {
        PSemaphore::release(startSemaphores[kickedList], nullptr);
    }
}

void PThreadPoolQueued::wait(PThreadPoolJob* job) {
    waitAll(job);
}

void PThreadPoolQueued::waitAll(PThreadPoolJob* job) {
    waitList(job->completion.list);
}

void PThreadPoolQueued::waitList(uint32_t list) {
    if (done[list]) {
        return;
    }
    for (uint32_t i = 0; i < workerCount; i++) {
        PSemaphore::wait(doneSemaphores[list]);
    }
    done[list] = true;
}

void PThreadPoolQueued::wakeToStop() {
    // A kicked list runs to its end first; after it every worker waits on the current list's start.
    waitList(kickedList);
    atomicStore(&quit, 1);
    for (uint32_t i = 0; i < workerCount; i++) {
        PSemaphore::release(startSemaphores[currentList], nullptr);
    }
}

} // namespace VRDX
