#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/core/threads/PThreadPool.h"
#include "engine/core/threads/PThreadPoolJob.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/core/threads/tests/ThreadCount.h"

using namespace VRDX;
using VRDX::Testing::threadsOfThisProcess;

namespace {

std::atomic<int> runs{0};

class CountJob : public PThreadPoolJob {
public:
    void execute(void*, uint32_t) override { runs++; }
};

void configure(uint32_t threads) {
    PThreadPool::stopAll();
    PThreadPool::setThreadCount(threads);
    PThreadPool::setScratchSize(4096);
    PThreadPool::setStackSize(10240);
    PThreadPool::setQueueSize(64);
}

int threadsBeforePools = 0;
const int EXIT_JOBS = 12;

// A joined thread can stay listed for a moment; a worker still blocked stays for good.
bool threadsDropTo(int count) {
    for (int i = 0; i < 200; i++) {
        if (threadsOfThisProcess() <= count) {
            return true;
        }
        usleep(10000);
    }
    return false;
}

// Registered before the first pool starts, so it runs after the pools' own exit hook.
void checkWorkersGoneAtExit() {
    if (!threadsDropTo(threadsBeforePools)) {
        _exit(3);
    }
    if (runs.load() != EXIT_JOBS) {
        _exit(4);
    }
}

} // namespace

TEST(PSharedPools, NoWorkersNoPools) {
    configure(0);
    EXPECT_EQ(PThreadPool::getPool(), nullptr);
    EXPECT_EQ(PThreadPool::getQueuedPool(), nullptr);
}

TEST(PSharedPools, CreatedOnceFromTheSettingsAndAgainAfterAStop) {
    configure(3);
    PThreadPoolQueued* queued = PThreadPool::getQueuedPool();
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(PThreadPool::getQueuedPool(), queued);
    EXPECT_EQ(queued->workerCount, 3u);
    EXPECT_EQ(queued->scratchBytes, 4096u);
    EXPECT_EQ(queued->capacity, 64u);
    PThreadPool* ring = PThreadPool::getPool();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(PThreadPool::getPool(), ring);
    EXPECT_EQ(ring->capacity, 64u);

    PThreadPool::stopAll();
    PThreadPool::setThreadCount(2);
    queued = PThreadPool::getQueuedPool();
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->workerCount, 2u);
    runs = 0;
    CountJob job;
    ASSERT_EQ(queued->submit(&job), PE_NO_ERROR);
    queued->kick();
    queued->waitAll(&job);
    EXPECT_EQ(runs.load(), 1);
    PThreadPool::stopAll();
}

// The pools stay up when the test returns: the process must still exit.
TEST(PSharedPools, LeftRunningAtExit) {
    configure(4);
    runs = 0;
    std::vector<CountJob> jobs(8);
    PThreadPoolQueued* queued = PThreadPool::getQueuedPool();
    PThreadPool* ring = PThreadPool::getPool();
    ASSERT_NE(queued, nullptr);
    ASSERT_NE(ring, nullptr);
    for (int j = 0; j < 4; j++) {
        ASSERT_EQ(queued->submit(&jobs[j]), PE_NO_ERROR);
        ASSERT_EQ(ring->submit(&jobs[4 + j]), PE_NO_ERROR);
    }
    queued->kick();
    queued->waitAll(&jobs[0]);
    for (int j = 4; j < 8; j++) {
        ring->wait(&jobs[j]);
    }
    EXPECT_EQ(runs.load(), 8);
}

// At exit the workers leave (after finishing a kicked list nobody waited for) before memory goes.
TEST(PSharedPoolsDeathTest, ExitStopsTheWorkers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            configure(4);
            runs = 0;
            // Runtime helper threads (a sanitizer's) start with the first thread: count them in.
            std::thread([] {}).join();
            usleep(50000);
            threadsBeforePools = threadsOfThisProcess();
            std::atexit(checkWorkersGoneAtExit);
            static CountJob jobs[EXIT_JOBS];
            PThreadPoolQueued* queued = PThreadPool::getQueuedPool();
            PThreadPool::getPool();
            for (CountJob& job : jobs) {
                EXPECT_EQ(PE_NO_ERROR, queued->submit(&job));
            }
            queued->kick();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}
