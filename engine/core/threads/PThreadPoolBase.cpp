/*
 * Carries a worker pool from allocation to joined threads and recycles completion semaphores,
 * leaving the job loop to derived classes. The constructor cannot return an error, so it records
 * one in setupResult, and startThreads hands it back before touching anything else. Threads enter
 * through threadEntry, which passes control to the derived workerMain; stopThreads gets them out
 * again through the derived wakeToStop and then joins them. Semaphores circulate separately, from
 * getCompletionSemaphore to a job and back through putCompletionSemaphore.
 */
#include "engine/core/threads/PThreadPoolBase.h"

#include <cstring>

#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/platform/PSemaphore.h"
#include "engine/core/platform/PThread.h"

namespace VRDX {

// Worker records keep their index and count in 16 bits.
static const uint32_t MAX_WORKERS = 0xffff;

// Its address differs from thread to thread.
static thread_local char threadTag;

// The strict comparison reserves one processor for the submitting thread: on 8 processors, 7
// workers spin for 50000 ns, while 8 workers get 0.
uint32_t PThreadPoolBase::idleSpinFor(uint32_t workerCount, uint32_t processorCount) {
    return workerCount < processorCount ? SPIN_NANOSECONDS : 0;
}

// Inside the initializers workerCount names the unclamped parameter, hence the second umin; the
// body reads this->workerCount for the clamped member.
PThreadPoolBase::PThreadPoolBase(uint32_t workerCount, uint32_t capacity)
    : workerCount(umin(workerCount, MAX_WORKERS)), capacity(capacity),
      idleSpinNanoseconds(idleSpinFor(umin(workerCount, MAX_WORKERS), PPlatform::getProcessorCount())) {
    workers = (PThreadPoolWorker*)PMemory::allocate(sizeof(PThreadPoolWorker) * this->workerCount);
    jobs = (PThreadPoolJob**)PMemory::allocate(sizeof(PThreadPoolJob*) * (size_t)capacity);
    if (workers == nullptr || jobs == nullptr) {
        setupResult = PE_OUT_OF_MEMORY;
        return;
    }
    std::memset(jobs, 0, sizeof(PThreadPoolJob*) * (size_t)capacity);
    for (uint32_t i = 0; i < this->workerCount; i++) {
        // The block is raw memory, so each record is constructed in place. The clamp keeps both
        // casts lossless: a count of 65536 would be stored as 0.
        PThreadPoolWorker* worker = new (&workers[i]) PThreadPoolWorker;
        worker->pool = this;
        worker->index = (uint16_t)i;
        worker->count = (uint16_t)this->workerCount;
    }
}

// Does not stop the threads: wakeToStop is pure virtual here, so a derived destructor must call
// stopThreads while its own part still exists.
PThreadPoolBase::~PThreadPoolBase() {
    PMemory::free(workers);
    PMemory::free(jobs);
    PMemory::free(scratch);
    while (cachedCount > 0) {
        (void)PSemaphore::destroy(cachedSemaphores[--cachedCount]);
    }
    for (uint32_t i = 0; i < returnedCount; i++) {
        (void)PSemaphore::destroy(returnedSemaphores[i]);
    }
    PMemory::free(cachedSemaphores);
    PMemory::free(returnedSemaphores);
}

// Gets both arrays or neither. On failure completionCacheSize stays 0, so putCompletionSemaphore
// finds no room and destroys what it is given.
bool PThreadPoolBase::createCompletionCache(uint32_t cacheSize) {
    cachedSemaphores = (PSemaphore**)PMemory::allocate(sizeof(PSemaphore*) * (size_t)cacheSize);
    returnedSemaphores = (PSemaphore**)PMemory::allocate(sizeof(PSemaphore*) * (size_t)cacheSize);
    if (cachedSemaphores == nullptr || returnedSemaphores == nullptr) {
        PMemory::free(cachedSemaphores);
        PMemory::free(returnedSemaphores);
        cachedSemaphores = returnedSemaphores = nullptr;
        return false;
    }
    completionCacheSize = cacheSize;
    return true;
}

const void* PThreadPoolBase::currentThreadTag() {
    return &threadTag;
}

PResult PThreadPoolBase::startThreads(uint32_t scratchBytesPerWorker, uint32_t stackSize) {
    if (setupResult != PE_NO_ERROR) {
        return setupResult;
    }
    // With 4 workers, one waiter part and 1024 bytes each, the block is 5120 bytes: worker 3
    // starts at offset 3072 and the waiter at 4096.
    scratch = (uint8_t*)PMemory::allocateAligned((size_t)(workerCount + waiterParts) * scratchBytesPerWorker,
                                                 SCRATCH_ALIGNMENT);
    if (scratch == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    scratchBytes = scratchBytesPerWorker;
    for (uint32_t i = 0; i < workerCount; i++) {
        workers[i].scratch = scratch + (size_t)i * scratchBytes;
    }
    if (waiterParts != 0) {
        waiterScratch = scratch + (size_t)workerCount * scratchBytes;
    }
    // A thread may enter workerMain before create returns, so all scratch pointers are set before
    // the first one starts.
    for (uint32_t i = 0; i < workerCount; i++) {
        PResult result = PThread::create(&workers[i].thread, stackSize, threadEntry, &workers[i],
                                         PThread::PRIORITY_BELOW_NORMAL, "ZephalEngineWorkerThread");
        if (result != PE_NO_ERROR) {
            // A pool short of workers would never finish a list: run with all of them or none.
            stopThreads();
            return result;
        }
    }
    return PE_NO_ERROR;
}

void PThreadPoolBase::stopThreads() {
    bool running = false;
    for (uint32_t i = 0; workers != nullptr && i < workerCount; i++) {
        running = running || workers[i].thread != nullptr;
    }
    if (!running) {
        return;
    }
    // Must precede the joins, since a sleeping worker would never exit by itself.
    wakeToStop();
    for (uint32_t i = 0; i < workerCount; i++) {
        if (workers[i].thread != nullptr) {
            (void)PThread::waitForExit(workers[i].thread, nullptr);
            (void)PThread::destroy(workers[i].thread);
            // Clearing the handle makes a later stopThreads find nothing running and return early.
            workers[i].thread = nullptr;
        }
    }
}

uint32_t PThreadPoolBase::threadEntry(void* context) {
    PThreadPoolWorker* worker = (PThreadPoolWorker*)context;
    worker->pool->workerMain(worker);
    return 0;
}

PSemaphore* PThreadPoolBase::getCompletionSemaphore() {
    const void* tag = currentThreadTag();
    // Stores only on a change, so repeated submits do not keep invalidating the cache line that
    // waiting threads read.
    if (__atomic_load_n(&submitter, __ATOMIC_RELAXED) != tag) {
        __atomic_store_n(&submitter, tag, __ATOMIC_RELAXED);
    }
    // The unlocked look keeps the lock out of the usual path; missing a semaphore just returned
    // merely leaves it for a later call.
    if (cachedCount == 0 && atomicLoad(&returnedCount) != 0) {
        PSpinLockScope scope(returnLock);
        uint32_t returned = returnedCount;
        while (returned > 0 && cachedCount < completionCacheSize) {
            cachedSemaphores[cachedCount++] = returnedSemaphores[--returned];
        }
        atomicStore(&returnedCount, returned);
    }
    if (cachedCount > 0) {
        return cachedSemaphores[--cachedCount];
    }
    // Null when none can be made; the caller answers that.
    PSemaphore* semaphore = nullptr;
    (void)PSemaphore::create(&semaphore, 0, 1);
    return semaphore;
}

void PThreadPoolBase::putCompletionSemaphore(PSemaphore* semaphore) {
    if (__atomic_load_n(&submitter, __ATOMIC_RELAXED) == currentThreadTag()) {
        if (cachedCount < completionCacheSize) {
            cachedSemaphores[cachedCount++] = semaphore;
            return;
        }
    } else {
        // The lock covers only this branch, so a semaphore that finds the shelf full is destroyed
        // after the lock is released.
        PSpinLockScope scope(returnLock);
        if (returnedCount < completionCacheSize) {
            returnedSemaphores[returnedCount] = semaphore;
            atomicStore(&returnedCount, returnedCount + 1);
            return;
        }
    }
    (void)PSemaphore::destroy(semaphore);
}

} // namespace VRDX
