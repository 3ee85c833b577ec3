#include "engine/core/threads/PThreadPoolBase.h"

#include <cstring>

#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PSemaphore.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PThread.h"

namespace VRDX {

// Worker records keep their index and count in 16 bits.
static const uint32_t MAX_WORKERS = 0xffff;

namespace {

// Each thread keeps the completion semaphores its waits gave back, for its next submits: the cache needs no
// lock (a locked instruction per job would stall the submitting thread on the lines the workers read), and
// jobs may be waited for on any thread. Allocated on the thread's first give-back; destroyed when the thread
// ends or the last pool goes.
struct CompletionCache {
    PSemaphore* semaphores[PThreadPoolBase::COMPLETION_CACHE_SIZE];
    uint32_t count = 0;
};

thread_local CompletionCache* threadCache = nullptr;

void destroyThreadCache() {
    CompletionCache* cache = threadCache;
    if (cache == nullptr) {
        return;
    }
    threadCache = nullptr;
    while (cache->count > 0) {
        PSemaphore::destroy(cache->semaphores[--cache->count]);
    }
    PMemory::destroy(cache);
}

// Only touched when a thread's cache is made, so the fast path reads a plain pointer. Once the thread's
// destructors have run, semaphores given back are destroyed instead of cached again.
struct CacheOwner {
    ~CacheOwner() {
        ended = true;
        destroyThreadCache();
    }
    bool ended = false;
};

thread_local CacheOwner cacheOwner;

} // namespace

static uint32_t livePools = 0;

PThreadPoolBase::PThreadPoolBase(uint32_t workerCount, uint32_t capacity)
    : workerCount(umin(workerCount, MAX_WORKERS)), capacity(capacity) {
    atomicAdd(&livePools, 1);
    workers = (PThreadPoolWorker*)PMemory::allocate(sizeof(PThreadPoolWorker) * this->workerCount);
    jobs = (PThreadPoolJob**)PMemory::allocate(sizeof(PThreadPoolJob*) * (size_t)capacity);
    if (workers == nullptr || jobs == nullptr) {
        setupResult = PE_OUT_OF_MEMORY;
        return;
    }
    std::memset(jobs, 0, sizeof(PThreadPoolJob*) * (size_t)capacity);
    for (uint32_t i = 0; i < this->workerCount; i++) {
        PThreadPoolWorker* worker = new (&workers[i]) PThreadPoolWorker;
        worker->pool = this;
        worker->index = (uint16_t)i;
        worker->count = (uint16_t)this->workerCount;
    }
}

PThreadPoolBase::~PThreadPoolBase() {
    PMemory::free(workers);
    PMemory::free(jobs);
    PMemory::free(scratch);
    if (atomicAdd(&livePools, (uint32_t)-1) == 0) {
        destroyThreadCache();
    }
}

PResult PThreadPoolBase::startThreads(uint32_t scratchBytesPerWorker, uint32_t stackSize) {
    if (setupResult != PE_NO_ERROR) {
        return setupResult;
    }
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
    wakeToStop();
    for (uint32_t i = 0; i < workerCount; i++) {
        if (workers[i].thread != nullptr) {
            PThread::waitForExit(workers[i].thread, nullptr);
            PThread::destroy(workers[i].thread);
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
    CompletionCache* cache = threadCache;
    if (cache != nullptr && cache->count > 0) {
        return cache->semaphores[--cache->count];
    }
    PSemaphore* semaphore = nullptr;
    PSemaphore::create(&semaphore, 0, 1);
    return semaphore;
}

void PThreadPoolBase::putCompletionSemaphore(PSemaphore* semaphore) {
    CompletionCache* cache = threadCache;
    if (cache == nullptr && !cacheOwner.ended) {
        cache = threadCache = PMemory::create<CompletionCache>();
    }
    if (cache != nullptr && cache->count < COMPLETION_CACHE_SIZE) {
        cache->semaphores[cache->count++] = semaphore;
    } else {
        PSemaphore::destroy(semaphore);
    }
}

} // namespace VRDX
