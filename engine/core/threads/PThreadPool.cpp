#include "engine/core/threads/PThreadPool.h"

#include <cstdlib>

#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PSemaphore.h"
#include "engine/core/threads/PThreadPoolJob.h"
#include "engine/core/threads/PThreadPoolQueued.h"

namespace VRDX {

static uint32_t threadCount = 0;
static uint32_t scratchSize = 0x40000;
static uint32_t stackSize = 10240;
static uint32_t queueSize = 1024;

static PThreadPool* sharedPool = nullptr;
static PThreadPoolQueued* sharedQueuedPool = nullptr;
static bool stopRegistered = false;

// The ring indexes by masking, so its size must be a power of two; below 2 it could hold nothing.
static uint32_t ringCapacity(uint32_t capacity) {
    uint32_t size = 2;
    while (size < capacity && size < 0x80000000u) {
        size <<= 1;
    }
    return size;
}

PThreadPool::PThreadPool(uint32_t workerCount, uint32_t capacity)
    : PThreadPoolBase(workerCount, ringCapacity(capacity)) {
    mask = this->capacity - 1;
    // Room for the jobs and for the one wake-up per worker that a stop adds.
    uint64_t maximum = umin<uint64_t>((uint64_t)this->capacity + this->workerCount, PSemaphore::MAX_COUNT);
    PResult result = PSemaphore::create(&semaphore, 0, (int32_t)maximum);
    if (result != PE_NO_ERROR && setupResult == PE_NO_ERROR) {
        setupResult = result;
    }
}

PThreadPool::~PThreadPool() {
    stopThreads();
    PSemaphore::destroy(semaphore);
}

void PThreadPool::workerMain(PThreadPoolWorker* worker) {
    for (;;) {
        PSemaphore::wait(semaphore);
        lock.lock();
        uint32_t read = readIndex;
        if (read == atomicLoad(&writeIndex)) {
            // Every job has its own count, so a wake-up that finds the ring empty is a stop.
            lock.unlock();
            return;
        }
        PThreadPoolJob* job = jobs[read];
        atomicStore(&readIndex, (read + 1) & mask);
        lock.unlock();
        PSemaphore* done = job->completion.semaphore;
        job->execute(worker->scratch, scratchBytes);
        PSemaphore::release(done, nullptr);
    }
}

PResult PThreadPool::submit(PThreadPoolJob* job) {
    uint32_t write = writeIndex;
    if (((write + 1) & mask) == atomicLoad(&readIndex)) {
        return PE_RESOURCE_UNAVAILABLE;
    }
    PSemaphore* done = getCompletionSemaphore();
    if (done == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    job->completion.semaphore = done;
    jobs[write] = job;
    atomicStore(&writeIndex, (write + 1) & mask);
    PSemaphore::release(semaphore, nullptr);
    return PE_NO_ERROR;
}

void PThreadPool::kick() {
}

void PThreadPool::wait(PThreadPoolJob* job) {
    PSemaphore* done = job->completion.semaphore;
    if (done == nullptr) {
        return;
    }
    PSemaphore::wait(done);
    putCompletionSemaphore(done);
    job->completion.semaphore = nullptr;
}

void PThreadPool::wakeToStop() {
    for (uint32_t i = 0; i < workerCount; i++) {
        PSemaphore::release(semaphore, nullptr);
    }
}

void PThreadPool::setThreadCount(uint32_t count) {
    threadCount = count;
}

void PThreadPool::setScratchSize(uint32_t bytes) {
    scratchSize = bytes;
}

void PThreadPool::setStackSize(uint32_t bytes) {
    stackSize = bytes;
}

void PThreadPool::setQueueSize(uint32_t capacity) {
    queueSize = capacity;
}

static void stopAllAtExit() {
    PThreadPool::stopAll();
}

template <typename Pool> static Pool* startSharedPool() {
    if (threadCount == 0) {
        return nullptr;
    }
    Pool* pool = PMemory::create<Pool>(threadCount, queueSize);
    if (pool == nullptr) {
        return nullptr;
    }
    if (pool->startThreads(scratchSize, stackSize) != PE_NO_ERROR) {
        PMemory::destroy(pool);
        return nullptr;
    }
    // Workers must be gone before exit tears down what they block on.
    if (!stopRegistered) {
        stopRegistered = true;
        std::atexit(stopAllAtExit);
    }
    return pool;
}

PThreadPool* PThreadPool::getPool() {
    if (sharedPool == nullptr) {
        sharedPool = startSharedPool<PThreadPool>();
    }
    return sharedPool;
}

PThreadPoolQueued* PThreadPool::getQueuedPool() {
    if (sharedQueuedPool == nullptr) {
        sharedQueuedPool = startSharedPool<PThreadPoolQueued>();
    }
    return sharedQueuedPool;
}

void PThreadPool::stopAll() {
    PMemory::destroy(sharedPool);
    sharedPool = nullptr;
    PMemory::destroy(sharedQueuedPool);
    sharedQueuedPool = nullptr;
}

} // namespace VRDX
