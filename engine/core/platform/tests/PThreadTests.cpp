/*
 * Runs real threads through PThread and checks what the entry function saw from inside. Each test
 * hands the entry a local record or size, waits for the thread to exit, and only then reads what
 * it wrote, so the wait must come before the local goes out of scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/core/platform/PThread.h"

using namespace VRDX;

namespace {

// Filled in by the thread and read by the test after waitForExit, which is why nice can be a plain
// int.
struct Probe {
    std::atomic<int> runs{0};
    int nice = 0;
};

uint32_t probeEntry(void* context) {
    Probe* probe = (Probe*)context;
    errno = 0;
    // On Linux the nice value belongs to a thread, so asking with gettid reads this thread's own
    // and not the main thread's.
    probe->nice = getpriority(PRIO_PROCESS, gettid());
    probe->runs++;
    return 1234;
}

// Reports the stack the running thread really has. If the query fails, the caller's size stays 0
// and its check fails.
uint32_t stackSizeEntry(void* context) {
    pthread_attr_t attributes;
    size_t* size = (size_t*)context;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, size);
        pthread_attr_destroy(&attributes);
    }
    return 0;
}

} // namespace

TEST(PThread, RunsEntryAndGivesExitCode) {
    Probe probe;
    PThread* thread = nullptr;
    ASSERT_EQ(PThread::create(&thread, 10240, probeEntry, &probe, PThread::PRIORITY_NORMAL, "test"), PE_NO_ERROR);
    ASSERT_NE(thread, nullptr);
    uint32_t code = 0;
    ASSERT_EQ(PThread::waitForExit(thread, &code), PE_NO_ERROR);
    EXPECT_EQ(code, 1234u);
    EXPECT_EQ(probe.runs.load(), 1);
    // A second wait gives the same code instead of joining again.
    code = 0;
    EXPECT_EQ(PThread::waitForExit(thread, &code), PE_NO_ERROR);
    EXPECT_EQ(code, 1234u);
    EXPECT_EQ(PThread::destroy(thread), PE_NO_ERROR);
}

TEST(PThread, PrioritySteps) {
    errno = 0;
    int normal = getpriority(PRIO_PROCESS, 0);
    static const struct {
        int priority;
        bool lower;
    } cases[] = {{PThread::PRIORITY_NORMAL, false}, {PThread::PRIORITY_BELOW_NORMAL, true}};
    for (const auto& c : cases) {
        Probe probe;
        PThread* thread = nullptr;
        ASSERT_EQ(PThread::create(&thread, 0, probeEntry, &probe, c.priority, "test"), PE_NO_ERROR);
        (void)PThread::waitForExit(thread, nullptr);
        (void)PThread::destroy(thread);
        // A larger nice value means a lower priority, so below normal must read greater than the
        // creator's value.
        if (c.lower) {
            EXPECT_GT(probe.nice, normal);
        } else {
            EXPECT_EQ(probe.nice, normal);
        }
    }
    // A raise may be refused; the thread still runs.
    Probe probe;
    PThread* thread = nullptr;
    ASSERT_EQ(PThread::create(&thread, 0, probeEntry, &probe, PThread::PRIORITY_ABOVE_NORMAL, "test"), PE_NO_ERROR);
    (void)PThread::waitForExit(thread, nullptr);
    (void)PThread::destroy(thread);
    EXPECT_EQ(probe.runs.load(), 1);
    // Holds both ways: a refused raise leaves the value equal, a granted one makes it smaller.
    EXPECT_LE(probe.nice, normal);
}

TEST(PThread, NullAndUnlistedRecords) {
    EXPECT_EQ(PThread::waitForExit(nullptr, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PThread::destroy(nullptr), PE_NULL_POINTER);
    // Never passed through create, so destroy has no record of it to find.
    PThread stray;
    EXPECT_EQ(PThread::destroy(&stray), PE_NOT_FOUND);
    EXPECT_EQ(PThread::create(nullptr, 0, probeEntry, nullptr, 1, "x"), PE_NULL_POINTER);
}

// Small stacks, the pool workers' 10240 bytes among them, get the floor; larger ones are kept.
TEST(PThread, StackSizeHasAFloor) {
    static const struct {
        uint32_t asked;
        size_t atLeast;
    } cases[] = {{0, PThread::MIN_STACK_SIZE},
                 {10240, PThread::MIN_STACK_SIZE},
                 {100000, PThread::MIN_STACK_SIZE},
                 {2 * 1024 * 1024, 2 * 1024 * 1024}};
    for (const auto& c : cases) {
        size_t size = 0;
        PThread* thread = nullptr;
        ASSERT_EQ(PThread::create(&thread, c.asked, stackSizeEntry, &size, PThread::PRIORITY_NORMAL, "test"),
                  PE_NO_ERROR);
        (void)PThread::waitForExit(thread, nullptr);
        (void)PThread::destroy(thread);
        // Streaming the requested size names the failing row.
        EXPECT_GE(size, c.atLeast) << c.asked;
    }
}
