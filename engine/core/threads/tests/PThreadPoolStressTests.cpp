#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/platform/PMemory.h"
#include "engine/core/threads/PThreadPool.h"
#include "engine/core/threads/PThreadPoolJob.h"
#include "engine/core/threads/PThreadPoolQueued.h"

using namespace VRDX;

// 10,000 batches of random sizes, each waited for by the submitting thread and by several other threads at
// once; every job must have run exactly once by the time any wait for it returns. The run counts are
// plain fields, so under ThreadSanitizer a job run twice at once, or a wait that returns before a run is
// published, shows as a race as well as a wrong count. Now and then the submitting thread pauses long
// enough for the workers to fall asleep, so that waking them is tested along with handing over to workers
// that are still spinning.

namespace {

const int KICKS = 10000;
const int OTHER_WAITERS = 3;
const uint32_t CAPACITY = 512;
const int PAUSE_EVERY = 400;            // kicks between pauses that let the workers fall asleep
const auto PAUSE = std::chrono::microseconds(300);

class StressJob : public PThreadPoolJob {
public:
    void execute(void*, uint32_t) override {
        for (uint32_t i = 0; i < work; i++) {
            sink = sink * 31 + i;
        }
        runs++;
    }

    uint32_t runs = 0;
    uint32_t work = 0;      // a few steps of arithmetic, so that some jobs take longer than others
    uint64_t sink = 0;
};

// Mostly small batches, some medium, some up to the limit; now and then none at all.
class BatchSizes {
public:
    explicit BatchSizes(uint32_t seed) : random(seed) {}
    uint32_t next(uint32_t limit) {
        switch (random() % 8) {
        case 0:
            return 0;
        case 1:
        case 2:
            return 1 + random() % 4;
        case 3:
        case 4:
        case 5:
            return 1 + random() % 64;
        default:
            return 1 + random() % limit;
        }
    }
    uint32_t work() { return random() % 4 == 0 ? random() % 200 : 0; }
    uint32_t pick(uint32_t count) { return random() % count; }

private:
    std::mt19937 random;
};

struct StressCase {
    uint32_t workers;
    bool lightSubmit;       // ring pool: the release-store submit, or the full-fence one
};

void PrintTo(const StressCase& c, std::ostream* out) {
    *out << c.workers << " workers" << (c.lightSubmit ? "" : ", full-fence submit");
}

std::string caseName(const testing::TestParamInfo<StressCase>& info) {
    return std::to_string(info.param.workers) + "Workers" + (info.param.lightSubmit ? "" : "FullFence");
}

} // namespace

class QueuedPoolStress : public testing::TestWithParam<StressCase> {};

TEST_P(QueuedPoolStress, EveryJobRunsExactlyOnce) {
    PThreadPoolQueued* pool = PMemory::create<PThreadPoolQueued>(GetParam().workers, CAPACITY);
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->startThreads(64, 0), PE_NO_ERROR);

    std::vector<StressJob> jobs[2] = {std::vector<StressJob>(CAPACITY), std::vector<StressJob>(CAPACITY)};
    std::vector<uint32_t> expected[2] = {std::vector<uint32_t>(CAPACITY), std::vector<uint32_t>(CAPACITY)};
    BatchSizes sizes(1234);
    std::atomic<int> wrongCounts{0};
    std::barrier started(OTHER_WAITERS + 1);
    std::barrier checked(OTHER_WAITERS + 1);
    // Set by the submitting thread before the start barrier of each round.
    uint32_t roundList = 0;
    uint32_t roundCount = 0;
    bool finished = false;

    auto check = [&](uint32_t list, uint32_t count) {
        for (uint32_t j = 0; j < count; j++) {
            if (jobs[list][j].runs != expected[list][j]) {
                wrongCounts++;
            }
        }
    };
    // Submits count jobs into the current list; answers the list.
    auto fill = [&](uint32_t count) {
        uint32_t list = pool->currentList;
        for (uint32_t j = 0; j < count; j++) {
            jobs[list][j].work = sizes.work();
            expected[list][j]++;
            EXPECT_EQ(pool->submit(&jobs[list][j]), PE_NO_ERROR);
        }
        return list;
    };

    std::vector<std::thread> waiters;
    for (int w = 0; w < OTHER_WAITERS; w++) {
        waiters.emplace_back([&, w] {
            BatchSizes picks(100 + w);
            for (;;) {
                started.arrive_and_wait();
                if (finished) {
                    return;
                }
                if (roundCount > 0) {
                    pool->waitAll(&jobs[roundList][picks.pick(roundCount)]);
                    check(roundList, roundCount);
                }
                checked.arrive_and_wait();
            }
        });
    }

    bool prefilled = false;
    uint32_t nextCount = 0;
    uint32_t nextList = 0;
    uint64_t submitted = 0;
    for (int kick = 0; kick < KICKS; kick++) {
        uint32_t count = nextCount;
        uint32_t list = nextList;
        if (!prefilled) {
            count = sizes.next(CAPACITY);
            list = fill(count);
        }
        submitted += count;
        pool->kick();
        roundList = list;
        roundCount = count;
        started.arrive_and_wait();
        // While the list runs, the next one is filled now and then: submits into the other list.
        prefilled = sizes.pick(2) == 0;
        if (prefilled) {
            nextCount = sizes.next(CAPACITY);
            nextList = fill(nextCount);
        }
        if (count > 0) {
            pool->waitAll(&jobs[list][sizes.pick(count)]);
            EXPECT_TRUE(pool->isDone(list));
            check(list, count);
        }
        checked.arrive_and_wait();
        if (kick % PAUSE_EVERY == PAUSE_EVERY - 1) {
            std::this_thread::sleep_for(PAUSE);
        }
    }
    if (prefilled && nextCount > 0) {
        submitted += nextCount;
        pool->kick();
        pool->waitAll(&jobs[nextList][0]);
    }
    finished = true;
    started.arrive_and_wait();
    for (std::thread& waiter : waiters) {
        waiter.join();
    }

    EXPECT_EQ(wrongCounts.load(), 0);
    uint64_t runs = 0;
    for (uint32_t list = 0; list < 2; list++) {
        for (uint32_t j = 0; j < CAPACITY; j++) {
            EXPECT_EQ(jobs[list][j].runs, expected[list][j]) << list << " " << j;
            runs += jobs[list][j].runs;
        }
    }
    EXPECT_EQ(runs, submitted);
    PMemory::destroy(pool);
}

INSTANTIATE_TEST_SUITE_P(Workers, QueuedPoolStress, testing::Values(StressCase{2, true}, StressCase{8, true}),
                         caseName);

class RingPoolStress : public testing::TestWithParam<StressCase> {};

// Each batch is shared out among the submitting thread and the other waiters, each waiting for its own
// jobs (the completion semaphores go back through the other threads' return path).
TEST_P(RingPoolStress, EveryJobRunsExactlyOnce) {
    PThreadPool* pool = PMemory::create<PThreadPool>(GetParam().workers, CAPACITY);
    ASSERT_NE(pool, nullptr);
    pool->lightSubmit = pool->lightSubmit && GetParam().lightSubmit;
    ASSERT_EQ(pool->startThreads(64, 0), PE_NO_ERROR);

    const uint32_t limit = CAPACITY - 1; // what the ring holds
    std::vector<StressJob> jobs(limit);
    std::vector<uint32_t> expected(limit);
    BatchSizes sizes(4321);
    std::atomic<int> wrongCounts{0};
    std::barrier started(OTHER_WAITERS + 1);
    std::barrier checked(OTHER_WAITERS + 1);
    uint32_t roundCount = 0;
    bool finished = false;

    // Waiter t (0 is the submitting thread) waits for the jobs t, t + 4, t + 8 ...
    auto waitShare = [&](uint32_t t) {
        for (uint32_t j = t; j < roundCount; j += OTHER_WAITERS + 1) {
            pool->wait(&jobs[j]);
            if (jobs[j].runs != expected[j] || jobs[j].completion.semaphore != nullptr) {
                wrongCounts++;
            }
        }
    };

    std::vector<std::thread> waiters;
    for (uint32_t w = 1; w <= OTHER_WAITERS; w++) {
        waiters.emplace_back([&, w] {
            for (;;) {
                started.arrive_and_wait();
                if (finished) {
                    return;
                }
                waitShare(w);
                checked.arrive_and_wait();
            }
        });
    }

    uint64_t submitted = 0;
    for (int kick = 0; kick < KICKS; kick++) {
        roundCount = sizes.next(limit);
        for (uint32_t j = 0; j < roundCount; j++) {
            jobs[j].work = sizes.work();
            expected[j]++;
            ASSERT_EQ(pool->submit(&jobs[j]), PE_NO_ERROR);
        }
        submitted += roundCount;
        pool->kick();
        started.arrive_and_wait();
        waitShare(0);
        checked.arrive_and_wait();
        if (kick % PAUSE_EVERY == PAUSE_EVERY - 1) {
            std::this_thread::sleep_for(PAUSE);
        }
    }
    finished = true;
    started.arrive_and_wait();
    for (std::thread& waiter : waiters) {
        waiter.join();
    }

    EXPECT_EQ(wrongCounts.load(), 0);
    uint64_t runs = 0;
    for (uint32_t j = 0; j < limit; j++) {
        EXPECT_EQ(jobs[j].runs, expected[j]) << j;
        runs += jobs[j].runs;
    }
    EXPECT_EQ(runs, submitted);
    PMemory::destroy(pool);
}

INSTANTIATE_TEST_SUITE_P(Workers, RingPoolStress,
                         testing::Values(StressCase{2, true}, StressCase{8, true}, StressCase{2, false},
                                         StressCase{8, false}),
                         caseName);
