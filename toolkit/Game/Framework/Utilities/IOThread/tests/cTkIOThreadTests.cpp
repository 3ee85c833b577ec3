#include <gtest/gtest.h>

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

namespace {

// Polls until the condition holds; false after ten seconds.
bool waitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

bool taskAlive(pid_t tid) {
    return access((join("/proc/self/task/", tid)).c_str(), F_OK) == 0;
}

// What the jobs of one test write: the order they ran in, under a mutex.
struct Journal {
    std::mutex mutex;
    std::vector<uintptr_t> ran;
    std::vector<pid_t> threads;              // kernel thread ids: never reused at once, unlike pthread ids

    size_t size() {
        std::lock_guard<std::mutex> hold(mutex);
        return ran.size();
    }
    std::vector<uintptr_t> order() {
        std::lock_guard<std::mutex> hold(mutex);
        return ran;
    }
};

void record(uintptr_t journal, uintptr_t value) {
    Journal* j = (Journal*)journal;
    std::lock_guard<std::mutex> hold(j->mutex);
    j->ran.push_back(value);
    j->threads.push_back(gettid());
}

// The processor-time clock of the worker that runs the job, for measuring that thread alone (the process's
// clock also counts the test thread and, under a sanitizer, the runtime's own background thread).
struct WorkerClock {
    clockid_t clock{};
    std::atomic<bool> known{false};
};

void recordWorkerClock(uintptr_t target, uintptr_t) {
    WorkerClock* w = (WorkerClock*)target;
    if (pthread_getcpuclockid(pthread_self(), &w->clock) == 0) {
        w->known = true;
    }
}

double secondsOn(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// A job that holds the worker until the test opens the gate.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
    pid_t worker = 0;

    void waitEntered() {
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait(hold, [this] { return entered; });
    }
    void release() {
        std::lock_guard<std::mutex> hold(mutex);
        open = true;
        changed.notify_all();
    }
};

void holdAtGate(uintptr_t gate, uintptr_t) {
    Gate* g = (Gate*)gate;
    std::unique_lock<std::mutex> hold(g->mutex);
    g->entered = true;
    g->worker = gettid();
    g->changed.notify_all();
    g->changed.wait(hold, [g] { return g->open; });
}

TEST(cTkIOThreadTest, JobsRunLastInFirstOut) {
    Journal journal;
    cTkIOThread thread;
    thread.Init();
    EXPECT_EQ(thread.AddJob(record, (uintptr_t)&journal, 'A'), 0);
    EXPECT_EQ(thread.AddJob(record, (uintptr_t)&journal, 'B'), 1);
    EXPECT_EQ(thread.AddJob(record, (uintptr_t)&journal, 'C'), 2);
    thread.Start();
    ASSERT_TRUE(waitUntil([&] { return journal.size() == 3; }));
    EXPECT_EQ(journal.order(), (std::vector<uintptr_t>{'C', 'B', 'A'}));
    EXPECT_NE(journal.threads[0], gettid());
}

TEST(cTkIOThreadTest, ArgumentsKeepAllTheirBits) {
    Journal journal;
    cTkIOThread thread;
    thread.Init();
    const uintptr_t wide = (uintptr_t)0xFEDCBA9876543210ull;
    thread.Start();
    ASSERT_GE(thread.AddJob(record, (uintptr_t)&journal, wide), 0);
    ASSERT_TRUE(waitUntil([&] { return journal.size() == 1; }));
    EXPECT_EQ(journal.order()[0], wide);
}

TEST(cTkIOThreadTest, FullQueueRefusesUntilAJobIsTaken) {
    Journal journal;
    cTkIOThread thread;
    thread.Init();
    for (int i = 0; i < cTkIOThread::MAX_JOBS; i++) {
        ASSERT_EQ(thread.AddJob(record, (uintptr_t)&journal, (uintptr_t)i), i);
    }
    EXPECT_EQ(thread.AddJob(record, (uintptr_t)&journal, 99), -1);
    EXPECT_EQ(thread.GetJobCount(), 32);
    EXPECT_TRUE(thread.RunNextJob());           // takes the last queued, slot 31
    EXPECT_EQ(journal.order(), std::vector<uintptr_t>{31});
    EXPECT_EQ(thread.AddJob(record, (uintptr_t)&journal, 100), 31);
    EXPECT_EQ(thread.AddJob(record, (uintptr_t)&journal, 101), -1);
    thread.Init();
    EXPECT_FALSE(thread.RunNextJob());
}

// One worker: while a job holds it, a job queued after waits, where a second worker would take it.
void expectOneWorker(cTkIOThread& thread, Journal& journal, uintptr_t value) {
    Gate gate;
    const size_t ran = journal.size();
    ASSERT_GE(thread.AddJob(holdAtGate, (uintptr_t)&gate, 0), 0);
    gate.waitEntered();
    ASSERT_GE(thread.AddJob(record, (uintptr_t)&journal, value), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(journal.size(), ran);
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return journal.size() == ran + 1; }));
    EXPECT_EQ(journal.threads.back(), gate.worker);
}

TEST(cTkIOThreadTest, StartingTwiceLeavesOneWorker) {
    Journal journal;
    cTkIOThread thread;
    thread.Init();
    thread.Start();
    thread.Start();
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.IsLoopFinished());
    expectOneWorker(thread, journal, 1);
}

// Stop while the worker is in a job, Start at once: the same worker carries on and runs what follows.
TEST(cTkIOThreadTest, StartRightAfterStopRevivesTheWorker) {
    Journal journal;
    Gate gate;
    cTkIOThread thread;
    thread.Init();
    thread.Start();
    ASSERT_GE(thread.AddJob(holdAtGate, (uintptr_t)&gate, 0), 0);
    gate.waitEntered();
    thread.Stop();
    thread.Start();
    ASSERT_GE(thread.AddJob(record, (uintptr_t)&journal, 1), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(journal.size(), 0u);              // no second worker took it
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return journal.size() == 1; }));
    EXPECT_EQ(journal.threads[0], gate.worker);
    EXPECT_FALSE(thread.IsLoopFinished());
    expectOneWorker(thread, journal, 2);

    // Stopped for good this time: the next Start joins the old worker and makes one new one.
    thread.Stop();
    ASSERT_TRUE(waitUntil([&] { return thread.IsLoopFinished(); }));
    thread.Start();
    EXPECT_TRUE(waitUntil([&] { return !taskAlive(gate.worker); }));   // the kernel lets a joined thread go soon after
    expectOneWorker(thread, journal, 3);
    EXPECT_NE(journal.threads.back(), gate.worker);
}

TEST(cTkIOThreadTest, StopDuringAJobFinishesItAndDropsTheRest) {
    Journal journal;
    Gate gate;
    cTkIOThread thread;
    thread.Init();
    thread.Start();
    ASSERT_GE(thread.AddJob(holdAtGate, (uintptr_t)&gate, 0), 0);
    gate.waitEntered();
    ASSERT_EQ(thread.AddJob(record, (uintptr_t)&journal, 1), 0);
    ASSERT_EQ(thread.AddJob(record, (uintptr_t)&journal, 2), 1);
    thread.Stop();
    EXPECT_FALSE(thread.IsLoopFinished());      // the job in hand goes on
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return thread.IsLoopFinished() && thread.HasThreadExited(); }));
    EXPECT_EQ(thread.GetJobCount(), 0);
    thread.JoinIfFinished();
    EXPECT_FALSE(thread.HasThreadExited());
    EXPECT_TRUE(waitUntil([&] { return !taskAlive(gate.worker); }));   // the kernel lets a joined thread go soon after
    EXPECT_EQ(journal.size(), 0u);

    // The dropped jobs stay dropped after a new start.
    thread.Start();
    ASSERT_GE(thread.AddJob(record, (uintptr_t)&journal, 3), 0);
    ASSERT_TRUE(waitUntil([&] { return journal.size() == 1; }));
    EXPECT_EQ(journal.order(), std::vector<uintptr_t>{3});
}

TEST(cTkIOThreadTest, InitStateHasNoThreadToJoin) {
    cTkIOThread thread;
    thread.Init();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.IsLoopFinished());
    EXPECT_TRUE(thread.HasThreadExited());
    thread.JoinIfFinished();                    // both flags set, but no thread: nothing to wait for
    EXPECT_TRUE(thread.HasThreadExited());
    thread.Stop();
    EXPECT_TRUE(thread.IsLoopFinished());
}

// The worker sleeps once it has been idle a while; a job queued then still starts, and the sleeping
// worker costs next to nothing.
TEST(cTkIOThreadTest, IdleWorkerSleepsAndWakesForAJob) {
    Journal journal;
    cTkIOThread thread;
    thread.Init();
    thread.Start();
    WorkerClock worker;
    ASSERT_GE(thread.AddJob(recordWorkerClock, (uintptr_t)&worker, 0), 0);
    ASSERT_TRUE(waitUntil([&] { return worker.known.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));    // idle long past the spin: asleep
    const double start = secondsOn(worker.clock);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double used = secondsOn(worker.clock) - start;
    EXPECT_LT(used, 0.005) << "an idle worker used " << used * 1000 << " ms of processor time in 500 ms";
    for (uintptr_t i = 0; i < 20; i++) {
        ASSERT_GE(thread.AddJob(record, (uintptr_t)&journal, i), 0);
        ASSERT_TRUE(waitUntil([&] { return journal.size() == i + 1; }));
        std::this_thread::sleep_for(std::chrono::microseconds(i * 10));
    }
}

// The running flag cleared by itself (the game's shut-down handshake) ends the loop of a worker that has gone
// to sleep, as Stop does.
TEST(cTkIOThreadTest, ClearingTheRunningFlagEndsASleepingWorkersLoop) {
    cTkIOThread thread;
    thread.Init();
    thread.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));     // idle long past the spin: asleep
    thread.SetRunning(false);
    EXPECT_TRUE(waitUntil([&] { return thread.IsLoopFinished(); }));
    EXPECT_TRUE(waitUntil([&] { return thread.HasThreadExited(); }));
    thread.JoinIfFinished();
}

// Jobs queued as fast as the queue takes them, while the worker runs them: each runs exactly once.
TEST(cTkIOThreadTest, EveryQueuedJobRunsOnce) {
    const int JOBS = 20000;
    static std::atomic<int> counts[JOBS];
    for (std::atomic<int>& count : counts) {
        count = 0;
    }
    cTkIOThread thread;
    thread.Init();
    thread.Start();
    auto job = [](uintptr_t index, uintptr_t) { counts[index].fetch_add(1); };
    for (int i = 0; i < JOBS; i++) {
        while (thread.AddJob(job, (uintptr_t)i, 0) < 0) {
            std::this_thread::yield();
        }
    }
    ASSERT_TRUE(waitUntil([&] { return thread.GetJobCount() == 0; }));
    thread.Stop();
    ASSERT_TRUE(waitUntil([&] { return thread.IsLoopFinished(); }));
    for (int i = 0; i < JOBS; i++) {
        ASSERT_EQ(counts[i].load(), 1) << i;
    }
}

} // namespace
