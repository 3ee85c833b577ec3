#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/core/platform/PThread.h"

using namespace VRDX;

namespace {

struct Probe {
    std::atomic<int> runs{0};
    int nice = 0;
};

uint32_t probeEntry(void* context) {
    Probe* probe = (Probe*)context;
    errno = 0;
    probe->nice = getpriority(PRIO_PROCESS, gettid());
    probe->runs++;
    return 1234;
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
        PThread::waitForExit(thread, nullptr);
        PThread::destroy(thread);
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
    PThread::waitForExit(thread, nullptr);
    PThread::destroy(thread);
    EXPECT_EQ(probe.runs.load(), 1);
    EXPECT_LE(probe.nice, normal);
}

TEST(PThread, NullAndUnlistedRecords) {
    EXPECT_EQ(PThread::waitForExit(nullptr, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PThread::destroy(nullptr), PE_NULL_POINTER);
    PThread stray;
    EXPECT_EQ(PThread::destroy(&stray), PE_NOT_FOUND);
    EXPECT_EQ(PThread::create(nullptr, 0, probeEntry, nullptr, 1, "x"), PE_NULL_POINTER);
}
