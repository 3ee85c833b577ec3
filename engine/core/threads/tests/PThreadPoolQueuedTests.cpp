#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <set>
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

    // Submits the jobs, each sleeping that long, kicks and waits for the list: each must have run once.
    void runList(std::vector<RecordJob>& jobs, int sleepMicroseconds) {
        for (RecordJob& job : jobs) {
            job.sleepMicroseconds = sleepMicroseconds;
            job.runs = 0;
            ASSERT_EQ(pool->submit(&job), PE_NO_ERROR);
        }
        pool->kick();
        pool->waitAll(&jobs[0]);
        for (const RecordJob& job : jobs) {
            EXPECT_EQ(job.runs.load(), 1);
        }
    }

    // The worker whose scratch part the job was given, or workerCount for the waiter's part.
    int runnerOf(const RecordJob& job) const { return (int)((job.scratch - pool->scratch) / SCRATCH_BYTES); }

    PThreadPoolQueued* pool = nullptr;
};

} // namespace

// Slow jobs: waitAll must not return before the last one, and whoever is awake runs them, each with a
// scratch part of its own (the workers', or the waiter's behind them).
TEST_F(QueuedPoolTest, EveryJobRunsOnceBeforeWaitAllReturns) {
    start(4, 16);
    ASSERT_EQ(pool->waiterScratch, pool->scratch + 4 * SCRATCH_BYTES);
    std::vector<RecordJob> jobs(10);
    for (RecordJob& job : jobs) {
        job.sleepMicroseconds = 2000;
        ASSERT_EQ(pool->submit(&job), PE_NO_ERROR);
    }
    pool->kick();
    pool->waitAll(&jobs[0]);
    std::set<int> runners;
    for (int j = 0; j < 10; j++) {
        EXPECT_EQ(jobs[j].runs.load(), 1) << j;
        int runner = runnerOf(jobs[j]);
        EXPECT_TRUE(runner >= 0 && runner <= 4) << j;
        EXPECT_EQ(jobs[j].scratch, pool->scratch + (size_t)runner * SCRATCH_BYTES) << j;
        runners.insert(runner);
    }
    EXPECT_GT(runners.size(), 1u); // the list did not run on one thread alone
}

// Without workers the waiting thread runs the whole list itself.
TEST_F(QueuedPoolTest, WaiterRunsTheListWhenThereAreNoWorkers) {
    start(0, 8);
    std::vector<RecordJob> jobs(5);
    for (RecordJob& job : jobs) {
        ASSERT_EQ(pool->submit(&job), PE_NO_ERROR);
    }
    pool->kick();
    EXPECT_FALSE(pool->isDone(0));
    pool->waitAll(&jobs[3]);
    EXPECT_TRUE(pool->isDone(0));
    for (RecordJob& job : jobs) {
        EXPECT_EQ(job.runs.load(), 1);
        EXPECT_EQ(job.scratch, pool->waiterScratch);
    }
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
    pool->waitAll(&first); // the list is done: returns at once
    EXPECT_TRUE(pool->isDone(0));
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

// A list is cut into a range per worker and one for the waiting thread, which starts at the front of its
// own range: with jobs far longer than a wake-up the same job goes to the waiting thread kick after kick.
// Ranges it does not own are taken from their back, so every job still runs once.
TEST_F(QueuedPoolTest, TheWaiterStartsOnItsOwnRangeEveryKick) {
    start(2, 8);
    std::vector<RecordJob> jobs(6); // ranges: 0-1, 2-3 for the workers, 4-5 for the waiter
    for (int round = 0; round < 3; round++) {
        runList(jobs, 10000);
        EXPECT_EQ(runnerOf(jobs[4]), 2) << round;
    }
}

// Job indices share a word with the range ends: a list holds at most 65535 jobs, whatever was asked.
TEST(QueuedPoolCapacityTest, ListsHoldAtMost65535Jobs) {
    PThreadPoolQueued* pool = PMemory::create<PThreadPoolQueued>(1u, 100000u);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->capacity, 65535u);
    PMemory::destroy(pool);
}

// Jobs of a few nanoseconds are claimed many at a time once a thread has timed a run of them: however
// large the claims grow, each stays inside its range, so over lists from one job to the largest every job
// runs once per kick.
TEST_F(QueuedPoolTest, TinyJobsOfAnyListLengthRunOncePerKick) {
    class CountJob : public PThreadPoolJob {
    public:
        void execute(void*, uint32_t) override { runs++; }
        uint32_t runs = 0; // a plain count: a job run twice at once is a race under ThreadSanitizer
    };
    start(3, 65535);
    std::vector<CountJob> jobs(65535);
    for (const uint32_t count : {1u, 4u, 5u, 2048u, 65535u}) {
        for (uint32_t kick = 1; kick <= 3; kick++) {
            for (uint32_t j = 0; j < count; j++) {
                ASSERT_EQ(pool->submit(&jobs[j]), PE_NO_ERROR);
            }
            pool->kick();
            pool->waitAll(&jobs[0]);
            uint32_t wrong = 0;
            for (uint32_t j = 0; j < count; j++) {
                wrong += jobs[j].runs != kick ? 1 : 0;
                if (kick == 3) {
                    jobs[j].runs = 0;
                }
            }
            EXPECT_EQ(wrong, 0u) << count << " jobs, kick " << kick;
        }
    }
}

// Only one list runs at a time: a kick that comes before the wait lets the running list finish first, so
// neither list loses or repeats a job.
TEST_F(QueuedPoolTest, KickBeforeTheWaitFinishesTheRunningListFirst) {
    start(2, 16);
    std::vector<RecordJob> first(6);
    std::vector<RecordJob> second(6);
    for (RecordJob& job : first) {
        job.sleepMicroseconds = 1000;
        ASSERT_EQ(pool->submit(&job), PE_NO_ERROR);
    }
    pool->kick();
    for (RecordJob& job : second) {
        ASSERT_EQ(pool->submit(&job), PE_NO_ERROR);
    }
    pool->kick();
    EXPECT_TRUE(pool->isDone(0));
    pool->waitAll(&second[0]);
    pool->waitAll(&first[0]);
    for (int j = 0; j < 6; j++) {
        EXPECT_EQ(first[j].runs.load(), 1) << j;
        EXPECT_EQ(second[j].runs.load(), 1) << j;
    }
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

// An idle worker spins only while the workers and the submitting thread fit on the processors; with more
// threads than that it sleeps at once, so that its spin does not take a processor from one with work.
TEST(PoolIdleSpinTest, WorkersSpinOnlyWhileTheyAndTheSubmitterFitOnTheProcessors) {
    struct Case {
        uint32_t workers;
        uint32_t processors;
        bool spins;
    };
    const Case cases[] = {
        {0, 1, true}, {1, 2, true}, {3, 4, true}, {7, 8, true},   // one processor left for the submitter
        {1, 1, false}, {2, 2, false}, {8, 8, false}, {4, 2, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PThreadPoolBase::idleSpinFor(c.workers, c.processors),
                  c.spins ? PThreadPoolBase::SPIN_NANOSECONDS : 0u)
            << c.workers << " workers on " << c.processors << " processors";
    }
}

// Workers that sleep at once (more threads than the one processor this thread may run on) are still woken
// by each kick: kicks that follow each other after a pause all finish, on more than the waiting thread.
TEST_F(QueuedPoolTest, WorkersThatSleepAtOnceAreWokenByEveryKick) {
    // The thread's processors back as they were however the test ends.
    struct AffinityGuard {
        AffinityGuard() { ok = sched_getaffinity(0, sizeof(saved), &saved) == 0; }
        ~AffinityGuard() {
            if (ok) {
                (void)sched_setaffinity(0, sizeof(saved), &saved);
            }
        }
        cpu_set_t saved;
        bool ok = false;
    } guard;
    ASSERT_TRUE(guard.ok);
    const cpu_set_t& saved = guard.saved;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) {
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    start(2, 16);
    EXPECT_EQ(pool->idleSpinNanoseconds, 0u);
    std::set<int> runners;
    for (int round = 0; round < 5; round++) {
        std::vector<RecordJob> jobs(6);
        runList(jobs, 1000);
        for (const RecordJob& job : jobs) {
            runners.insert(runnerOf(job));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the workers are asleep again
    }
    EXPECT_GT(runners.size(), 1u);
}
