#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/platform/PMemory.h"
#include "engine/core/threads/PThreadPoolJob.h"
#include "engine/core/threads/PThreadPoolQueued.h"

using namespace VRDX;

namespace {

const uint32_t SCRATCH_BYTES = 128;

std::atomic<int> totalRuns{0};

// Remembers which worker ran it, told by the scratch memory it was given; slow enough that a wait
// returning early would find jobs not yet run.
class RecordJob : public PThreadPoolJob {
public:
    void execute(void* scratchMemory, uint32_t) override {
        std::this_thread::sleep_for(std::chrono::microseconds(sleepMicroseconds));
        scratch = (uint8_t*)scratchMemory;
        runs++;
        totalRuns++;
    }

    uint8_t* scratch = nullptr;
    std::atomic<int> runs{0};
    int sleepMicroseconds = 0;
};

class QueuedPoolTest : public testing::Test {
protected:
    void start(uint32_t workers, uint32_t capacity) {
        pool = PMemory::create<PThreadPoolQueued>(workers, capacity);
        ASSERT_NE(pool, nullptr);
        ASSERT_EQ(pool->startThreads(SCRATCH_BYTES, 0), PE_NO_ERROR);
    }
    void TearDown() override { PMemory::destroy(pool); }

    int workerOf(const RecordJob& job) const { return (int)((job.scratch - pool->scratch) / SCRATCH_BYTES); }

    PThreadPoolQueued* pool = nullptr;
};

} // namespace

TEST_F(QueuedPoolTest, WorkersTakeJobsByStride) {
    start(4, 16);
    std::vector<RecordJob> jobs(10);
    for (RecordJob& job : jobs) {
        job.sleepMicroseconds = 2000;
        ASSERT_EQ(pool->submit(&job), PE_NO_ERROR);
    }
    pool->kick();
    pool->waitAll(&jobs[0]);
    std::vector<int> byWorker[4];
    for (int j = 0; j < 10; j++) {
        EXPECT_EQ(jobs[j].runs.load(), 1) << j; // every job ran before waitAll returned
        byWorker[workerOf(jobs[j])].push_back(j);
    }
    EXPECT_EQ(byWorker[0], (std::vector<int>{0, 4, 8}));
    EXPECT_EQ(byWorker[1], (std::vector<int>{1, 5, 9}));
    EXPECT_EQ(byWorker[2], (std::vector<int>{2, 6}));
    EXPECT_EQ(byWorker[3], (std::vector<int>{3, 7}));
}

TEST_F(QueuedPoolTest, EmptyKickChangesNothingAndASecondWaitReturnsAtOnce) {
    start(2, 16);
    RecordJob first;
    RecordJob second;
    pool->kick();
    EXPECT_EQ(pool->currentList, 0u);
    ASSERT_EQ(pool->submit(&first), PE_NO_ERROR);
    EXPECT_EQ(first.completion.list, 0u);
    pool->kick();
    EXPECT_EQ(pool->currentList, 1u);
    pool->waitAll(&first);
    pool->waitAll(&first); // the list is marked done: no second wait on the workers
    EXPECT_TRUE(pool->done[0]);
    EXPECT_EQ(first.runs.load(), 1);

    pool->kick();
    EXPECT_EQ(pool->currentList, 1u);
    ASSERT_EQ(pool->submit(&second), PE_NO_ERROR);
    EXPECT_EQ(second.completion.list, 1u);
    pool->kick();
    pool->wait(&second);
    EXPECT_EQ(second.runs.load(), 1);
    EXPECT_EQ(first.runs.load(), 1);
}

TEST_F(QueuedPoolTest, FullListRefuses) {
    start(2, 4);
    std::vector<RecordJob> jobs(5);
    for (int j = 0; j < 4; j++) {
        ASSERT_EQ(pool->submit(&jobs[j]), PE_NO_ERROR);
    }
    EXPECT_EQ(pool->submit(&jobs[4]), PE_RESOURCE_UNAVAILABLE);
    pool->kick();
    pool->waitAll(&jobs[0]);
    for (int j = 0; j < 4; j++) {
        EXPECT_EQ(jobs[j].runs.load(), 1);
    }
    EXPECT_EQ(jobs[4].runs.load(), 0);
}

// The documented calling order: while one list runs, the next is filled; then wait and kick again.
TEST_F(QueuedPoolTest, ListsAlternateOverManyKicks) {
    static const int ROUNDS = 300;
    static const int JOBS_PER_ROUND = 7;
    start(3, 16);
    totalRuns = 0;
    std::vector<RecordJob> jobs(2 * JOBS_PER_ROUND);
    RecordJob* lists[2] = {&jobs[0], &jobs[JOBS_PER_ROUND]};
    int list = 0;
    for (int j = 0; j < JOBS_PER_ROUND; j++) {
        ASSERT_EQ(pool->submit(&lists[list][j]), PE_NO_ERROR);
    }
    for (int round = 0; round < ROUNDS; round++) {
        pool->kick();
        if (round + 1 < ROUNDS) {
            for (int j = 0; j < JOBS_PER_ROUND; j++) {
                ASSERT_EQ(pool->submit(&lists[1 - list][j]), PE_NO_ERROR);
            }
        }
        pool->waitAll(&lists[list][0]);
        EXPECT_EQ(totalRuns.load(), (round + 1) * JOBS_PER_ROUND);
        list = 1 - list;
    }
}

// A stop lets a kicked list finish before the workers leave.
TEST_F(QueuedPoolTest, StopFinishesTheKickedListThenEndsTheWorkers) {
    start(3, 32);
    std::vector<RecordJob> jobs(20);
    for (RecordJob& job : jobs) {
        job.sleepMicroseconds = 500;
        ASSERT_EQ(pool->submit(&job), PE_NO_ERROR);
    }
    pool->kick();
    pool->stopThreads();
    for (uint32_t w = 0; w < pool->workerCount; w++) {
        EXPECT_EQ(pool->workers[w].thread, nullptr);
    }
    for (RecordJob& job : jobs) {
        EXPECT_EQ(job.runs.load(), 1);
    }
}
