#include "engine/core/threads/PThreadPoolBase.h"

#include <cstring>

#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PSemaphore.h"
#include "engine/core/platform/PThread.h"

namespace VRDX {

// Worker records keep their index and count in 16 bits.
static const uint32_t MAX_WORKERS = 0xffff;

// Owned by the thread that drives the pools, like submit and wait.
static PSemaphore* cachedSemaphores[PThreadPoolBase::COMPLETION_CACHE_SIZE];
static uint32_t cachedCount = 0;
static uint32_t livePools = 0;

PThreadPoolBase::PThreadPoolBase(uint32_t workerCount, uint32_t capacity)
    : workerCount(umin(workerCount, MAX_WORKERS)), capacity(capacity) {
    livePools++;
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
    if (--livePools == 0) {
        while (cachedCount > 0) {
            PSemaphore::destroy(cachedSemaphores[--cachedCount]);
        }
    }
}

PResult PThreadPoolBase::startThreads(uint32_t scratchBytesPerWorker, uint32_t stackSize) {
    if (setupResult != PE_NO_ERROR) {
        return setupResult;
    }
    scratch =
        (uint8_t*)PMemory::allocateAligned((size_t)workerCount * scratchBytesPerWorker, SCRATCH_ALIGNMENT);
    if (scratch == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    scratchBytes = scratchBytesPerWorker;
    for (uint32_t i = 0; i < workerCount; i++) {
        workers[i].scratch = scratch + (size_t)i * scratchBytes;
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
    if (cachedCount > 0) {
        return cachedSemaphores[--cachedCount];
    }
    PSemaphore* semaphore = nullptr;
    PSemaphore::create(&semaphore, 0, 1);
    return semaphore;
}

void PThreadPoolBase::putCompletionSemaphore(PSemaphore* semaphore) {
    if (cachedCount < COMPLETION_CACHE_SIZE) {
        cachedSemaphores[cachedCount++] = semaphore;
    } else {
        PSemaphore::destroy(semaphore);
    }
}

} // namespace VRDX
