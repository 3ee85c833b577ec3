#include "engine/core/threads/PThreadPool.h"

#include <cstdlib>
#include <sched.h>

#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PFutex.h"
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
    waiterParts = 1;
    idleWorkers = this->workerCount;
    lightSubmit = asymmetricFences();
    // Enough for every job of a full ring to be waited for after the last submit, so that steady rounds of
    // submits and waits create no semaphores.
    if (!createCompletionCache(this->capacity) && setupResult == PE_NO_ERROR) {
        setupResult = PE_OUT_OF_MEMORY;
    }
}

PThreadPool::~PThreadPool() {
    stopThreads();
}

// Spins, then sleeps, until the ring holds a job or the pool stops. A worker stops counting as idle and
// counts as asleep before its last look at the ring, so submit either sees it asleep with nobody idle, or
// the worker sees the job; with light submits the heavy fence here stands in for the fence that submit
// leaves out. Back from the system (woken or not), a worker is idle and spins again before it sleeps
// again: a wake that comes while it looks again is then never lost, and a burst of jobs finds it awake.
void PThreadPool::waitForJob() {
    auto ready = [this] {
        return atomicLoad(&readIndex) != atomicLoad(&writeIndex) || atomicLoad(&quit) != 0;
    };
    while (!spinFor(idleSpinNanoseconds, ready)) {
        atomicAdd(&sleepingWorkers, 1);
        atomicAdd(&idleWorkers, (uint32_t)-1);
        if (lightSubmit) {
            heavyFence();
        }
        const uint32_t write = atomicLoad(&writeIndex);
        const bool sleep = atomicLoad(&readIndex) == write && atomicLoad(&quit) == 0;
        if (sleep) {
            futexWait(&writeIndex, write);
        }
        atomicAdd(&idleWorkers, 1);
        atomicAdd(&sleepingWorkers, (uint32_t)-1);
        if (!sleep) {
            return;
        }
        atomicStore(&wakeInFlight, 0); // any wake on its way to a sleeper has come by now
    }
}

// Wakes one sleeping worker unless a wake is on its way already; the mark is cleared by the next worker
// back from its sleep, or here when nobody was asleep after all.
void PThreadPool::wakeWorker() {
    if (atomicLoad(&wakeInFlight) == 0 && atomicExchange(&wakeInFlight, 1) == 0 &&
        futexWake(&writeIndex, 1) == 0) {
        atomicStore(&wakeInFlight, 0);
    }
}

uint32_t PThreadPool::claimJobs(PThreadPoolJob** batch, uint32_t most, uint32_t* left) {
    uint32_t read = atomicLoad(&readIndex);
    for (;;) {
        const uint32_t write = atomicLoad(&writeIndex);
        const uint32_t queued = write - read;
        if (queued == 0) {
            *left = 0;
            return 0;
        }
        // A share of what is queued, so that a long burst is not fought over job by job.
        const uint32_t take = umin(umax(queued / (workerCount * 2 + 1), 1u), most);
        // Read before the claim: once the read index moves on, submit may fill these slots again. A claim
        // that fails finds the index moved and reads again.
        for (uint32_t i = 0; i < take; i++) {
            batch[i] = __atomic_load_n(&jobs[(read + i) & mask], __ATOMIC_RELAXED);
        }
        if (compareAndSwap(&readIndex, read + take, read)) {
            *left = queued - take;
            return take;
        }
        read = atomicLoad(&readIndex);
    }
}

void PThreadPool::runJobs(PThreadPoolJob** batch, uint32_t count, uint8_t* runScratch) {
    for (uint32_t i = 0; i < count; i++) {
        PSemaphore* done = batch[i]->completion.semaphore;
        batch[i]->execute(runScratch, scratchBytes);
        (void)PSemaphore::release(done, nullptr);
    }
}

void PThreadPool::workerMain(PThreadPoolWorker* worker) {
    PThreadPoolJob* batch[MAX_CLAIM];
    for (;;) {
        waitForJob();
        // Busy from before the claim that may take the last queued job: a submit that still counts this
        // worker idle is then seen by the claim, or sees the worker busy and wakes a sleeper. With light
        // submits only a heavy fence makes that hold, and only a sleeper would need the wake.
        atomicAdd(&idleWorkers, (uint32_t)-1);
        if (lightSubmit && atomicLoad(&sleepingWorkers) != 0) {
            heavyFence();
        }
        uint32_t left = 0;
        while (uint32_t taken = claimJobs(batch, MAX_CLAIM, &left)) {
            // More jobs behind these: bring another worker in rather than leave them to the busy ones.
            if (left != 0 && atomicLoad(&sleepingWorkers) != 0) {
                wakeWorker();
            }
            runJobs(batch, taken, worker->scratch);
        }
        atomicAdd(&idleWorkers, 1);
        if (atomicLoad(&quit) != 0) {
            return; // a stop, and nothing left to run
        }
    }
}

PResult PThreadPool::submit(PThreadPoolJob* job) {
    const uint32_t write = writeIndex;
    // The read index is re-read only when the ring looks full: workers write it all the time.
    if (write - knownReadIndex >= mask) {
        knownReadIndex = atomicLoad(&readIndex);
        if (write - knownReadIndex >= mask) {
            return PE_RESOURCE_UNAVAILABLE;
        }
    }
    PSemaphore* done = getCompletionSemaphore();
    if (done == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    job->completion.semaphore = done;
    __atomic_store_n(&jobs[write & mask], job, __ATOMIC_RELAXED);
    // Spinning workers keep reading the write index: a full fence here would wait for its cache line
    // every time, so where the sleepers can fence for both sides the store only has release order.
    if (lightSubmit) {
        __atomic_store_n(&writeIndex, write + 1, __ATOMIC_RELEASE);
        lightFence();
    } else {
        atomicStore(&writeIndex, write + 1);
    }
    // Idle workers find the job themselves; with none idle and some asleep one is woken, so that a job
    // never waits behind busy workers while another sleeps. Until the woken worker is back, it still
    // counts as asleep: the in-flight mark keeps the next submits from calling the system for nothing.
    if (atomicLoad(&idleWorkers) == 0 && atomicLoad(&sleepingWorkers) != 0) {
        wakeWorker();
    }
    return PE_NO_ERROR;
}

void PThreadPool::kick() {
}

void PThreadPool::wait(PThreadPoolJob* job) {
    PSemaphore* done = job->completion.semaphore;
    if (done == nullptr) {
        return;
    }
    if (!PSemaphore::trySoleWait(done)) {
        // Until the job is done the waiting thread runs queued jobs itself, one at a time, its own among
        // them when no worker has taken it yet. One waiting thread at a time does so: there is one waiter
        // scratch.
        if (atomicLoad(&helping) == 0 && atomicExchange(&helping, 1) == 0) {
            PThreadPoolJob* next = nullptr;
            uint32_t left = 0;
            while (PSemaphore::getCount(done) == 0 && claimJobs(&next, 1, &left) != 0) {
                runJobs(&next, 1, waiterScratch);
            }
            atomicStore(&helping, 0);
        }
        (void)PSemaphore::waitSpinning(done, SPIN_NANOSECONDS);
    }
    putCompletionSemaphore(done);
    job->completion.semaphore = nullptr;
}

// A stop does not move the write index that the workers sleep on, so the system cannot turn away a worker
// that looked at quit just before it was set and sleeps only after the wake below: such a worker counts as
// asleep all the while. The wake is therefore repeated until nobody counts as asleep; a worker that counts
// itself asleep after quit was set sees quit and does not sleep.
void PThreadPool::wakeToStop() {
    atomicStore(&quit, 1);
    while (atomicLoad(&sleepingWorkers) != 0) {
        if (futexWake(&writeIndex, UINT32_MAX) == 0) {
            sched_yield(); // the late worker is not asleep yet: let it get there
        }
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
