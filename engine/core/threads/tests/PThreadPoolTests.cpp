#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PFutex.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/threads/PThreadPool.h"
#include "engine/core/threads/PThreadPoolJob.h"

using namespace VRDX;

namespace {

const uint32_t SCRATCH_BYTES = 256;

// Counts its runs and remembers the scratch memory it was given.
class CountJob : public PThreadPoolJob {
public:
    void execute(void* scratchMemory, uint32_t bytes) override {
        runs++;
        scratch = scratchMemory;
        scratchBytes = bytes;
    }

    std::atomic<int> runs{0};
    void* scratch = nullptr;
    uint32_t scratchBytes = 0;
};

// Holds its worker until the gate opens.
class Gate {
public:
    void open() {
        {
            std::lock_guard<std::mutex> hold(mutex);
            isOpen = true;
        }
        opened.notify_all();
    }
    void pass() {
        entered++;
        std::unique_lock<std::mutex> hold(mutex);
        opened.wait(hold, [this] { return isOpen; });
    }

    std::atomic<int> entered{0};

private:
    std::mutex mutex;
    std::condition_variable opened;
    bool isOpen = false;
};

class GateJob : public PThreadPoolJob {
public:
    explicit GateJob(Gate* gate) : gate(gate) {}
    void execute(void*, uint32_t) override { gate->pass(); }

    Gate* gate;
};

class RingPoolTest : public testing::Test {
protected:
    void start(uint32_t workers, uint32_t capacity) {
        pool = PMemory::create<PThreadPool>(workers, capacity);
        ASSERT_NE(pool, nullptr);
        ASSERT_EQ(pool->startThreads(SCRATCH_BYTES, 0), PE_NO_ERROR);
    }
    void TearDown() override { PMemory::destroy(pool); }

    PThreadPool* pool = nullptr;
};

} // namespace

// Every job runs once, with the scratch part of whoever ran it: a worker, or the waiting thread.
TEST_F(RingPoolTest, RunsEveryJobOnceWithItsRunnersScratch) {
    start(4, 256);
    ASSERT_EQ((uintptr_t)pool->scratch % PThreadPoolBase::SCRATCH_ALIGNMENT, 0u);
    std::vector<CountJob> jobs(200);
    for (CountJob& job : jobs) {
        ASSERT_EQ(pool->submit(&job), PE_NO_ERROR);
    }
    pool->kick();
    for (CountJob& job : jobs) {
        pool->wait(&job);
        EXPECT_EQ(job.completion.semaphore, nullptr);
    }
    for (CountJob& job : jobs) {
        EXPECT_EQ(job.runs.load(), 1);
        EXPECT_EQ(job.scratchBytes, SCRATCH_BYTES);
        bool runnersScratch = job.scratch == pool->waiterScratch;
        for (uint32_t w = 0; w < pool->workerCount; w++) {
            runnersScratch = runnersScratch || job.scratch == pool->workers[w].scratch;
        }
        EXPECT_TRUE(runnersScratch);
    }
}

TEST_F(RingPoolTest, CompletionSemaphoresComeBackFromTheCache) {
    start(1, 16);
    CountJob first;
    CountJob second;
    ASSERT_EQ(pool->submit(&first), PE_NO_ERROR);
    PSemaphore* used = first.completion.semaphore;
    ASSERT_NE(used, nullptr);
    pool->wait(&first);
    ASSERT_EQ(pool->submit(&second), PE_NO_ERROR);
    EXPECT_EQ(second.completion.semaphore, used);

    // Waited for on another thread, the semaphore comes back through the return shelf.
    std::thread([&] { pool->wait(&second); }).join();
    EXPECT_EQ(second.completion.semaphore, nullptr);
    EXPECT_EQ(pool->returnedCount, 1u);
    ASSERT_EQ(pool->submit(&first), PE_NO_ERROR);
    EXPECT_EQ(first.completion.semaphore, used);
    EXPECT_EQ(pool->returnedCount, 0u);
    pool->wait(&first);
    EXPECT_EQ(first.runs.load(), 2);
    EXPECT_EQ(second.runs.load(), 1);
}

// Without workers the waiting thread runs the queued jobs itself, in ring order up to the one it waits for.
TEST_F(RingPoolTest, WaiterRunsQueuedJobsWhenThereAreNoWorkers) {
    start(0, 16);
    std::vector<CountJob> jobs(6);
    for (CountJob& job : jobs) {
        ASSERT_EQ(pool->submit(&job), PE_NO_ERROR);
    }
    pool->wait(&jobs[2]);
    for (int j = 0; j < 6; j++) {
        EXPECT_EQ(jobs[j].runs.load(), j <= 2 ? 1 : 0) << j;
    }
    for (CountJob& job : jobs) {
        pool->wait(&job);
        EXPECT_EQ(job.runs.load(), 1);
        EXPECT_EQ(job.scratch, pool->waiterScratch);
    }
}

TEST_F(RingPoolTest, WaitForAJobNeverSubmittedReturnsAtOnce) {
    start(1, 16);
    CountJob job;
    pool->wait(&job);
    EXPECT_EQ(job.runs.load(), 0);
}

// Workers held inside gate jobs take nothing more from the ring, so the ring fills to capacity - 1.
TEST_F(RingPoolTest, FullRingRefusesWithoutHoldingASemaphore) {
    start(2, 2048);
    Gate gate;
    std::vector<GateJob> gateJobs(pool->workerCount, GateJob(&gate));
    for (GateJob& job : gateJobs) {
        ASSERT_EQ(pool->submit(&job), PE_NO_ERROR);
    }
    while (gate.entered.load() < (int)pool->workerCount) {
        std::this_thread::yield();
    }

    std::vector<CountJob> jobs(2048);
    uint32_t accepted = 0;
    while (accepted < jobs.size() && pool->submit(&jobs[accepted]) == PE_NO_ERROR) {
        accepted++;
    }
    EXPECT_EQ(accepted, 2047u);
    CountJob& refused = jobs[accepted];
    EXPECT_EQ(refused.completion.semaphore, nullptr);
    pool->wait(&refused); // returns at once
    EXPECT_EQ(pool->submit(&refused), PE_RESOURCE_UNAVAILABLE);

    gate.open();
    for (GateJob& job : gateJobs) {
        pool->wait(&job);
    }
    for (uint32_t i = 0; i < accepted; i++) {
        pool->wait(&jobs[i]);
        EXPECT_EQ(jobs[i].runs.load(), 1);
    }
    EXPECT_EQ(refused.runs.load(), 0);
    ASSERT_EQ(pool->submit(&refused), PE_NO_ERROR);
    pool->wait(&refused);
    EXPECT_EQ(refused.runs.load(), 1);
}

// A job submitted while the only awake worker is held in a long job is taken by a sleeping worker; nobody
// waits for it, so no waiting thread runs it either.
TEST_F(RingPoolTest, JobsDoNotQueueBehindABusyWorkerWhileAnotherSleeps) {
    start(2, 16);
    for (int round = 0; round < 20; round++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // both workers asleep
        Gate gate;
        GateJob held(&gate);
        CountJob next;
        ASSERT_EQ(pool->submit(&held), PE_NO_ERROR);
        while (gate.entered.load() == 0) {
            std::this_thread::yield();
        }
        ASSERT_EQ(pool->submit(&next), PE_NO_ERROR);
        for (int i = 0; i < 5000 && next.runs.load() == 0; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(next.runs.load(), 1) << round;
        gate.open();
        pool->wait(&held);
        pool->wait(&next);
    }
}

TEST(PThreadPool, RingCapacityIsAPowerOfTwo) {
    static const struct {
        uint32_t asked;
        uint32_t capacity;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 4}, {1000, 1024}, {2048, 2048}};
    for (const auto& c : cases) {
        PThreadPool pool(1, c.asked);
        EXPECT_EQ(pool.capacity, c.capacity) << c.asked;
        EXPECT_EQ(pool.mask, c.capacity - 1) << c.asked;
    }
}

// A stop lets the workers run what is in the ring, then ends them.
TEST_F(RingPoolTest, StopRunsQueuedJobsThenEndsTheWorkers) {
    start(3, 128);
    std::vector<CountJob> jobs(100);
    for (CountJob& job : jobs) {
        ASSERT_EQ(pool->submit(&job), PE_NO_ERROR);
    }
    pool->stopThreads();
    for (uint32_t w = 0; w < pool->workerCount; w++) {
        EXPECT_EQ(pool->workers[w].thread, nullptr);
    }
    for (CountJob& job : jobs) {
        EXPECT_EQ(job.runs.load(), 1);
        pool->wait(&job); // its semaphore was released before the worker left
    }
    pool->stopThreads(); // a second stop does nothing
}

// A worker that counted itself asleep and looked at quit just before a stop set it goes to sleep only after
// the stop's wake has gone by. The stop must still wake it, or stopping waits for it forever. The test
// thread plays that worker: it follows the workers' steps, with its sleep held back until the stop is under
// way, so the late sleep happens every time.
TEST_F(RingPoolTest, StopWakesAWorkerThatSleepsAfterTheStopsWake) {
    start(1, 16);
    std::atomic<bool> woken{false};
    atomicAdd(&pool->sleepingWorkers, 1);
    std::thread late([&] {
        const uint32_t write = atomicLoad(&pool->writeIndex);
        while (atomicLoad(&pool->quit) == 0) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the stop's first wake comes by now
        futexWait(&pool->writeIndex, write);
        woken = true;
        atomicAdd(&pool->sleepingWorkers, (uint32_t)-1);
    });
    pool->stopThreads();
    EXPECT_TRUE(woken.load()) << "the stop returned with a worker left asleep";
    while (!woken.load()) {
        futexWake(&pool->writeIndex, UINT32_MAX); // let the test end either way
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    late.join();
}
