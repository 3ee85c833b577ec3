#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <sched.h>
#include <string>
#include <vector>
#include <unistd.h>

#include "engine/core/platform/PPlatform.h"
#include "engine/core/platform/PTimer.h"
#include "testing/SanitizerBuild.h"

using namespace VRDX;

TEST(PPlatform, EnvironmentVariable) {
    char buffer[8];
    unsetenv("VRDX_TEST_UNSET");
    EXPECT_EQ(PPlatform::getEnvironmentVariable("VRDX_TEST_UNSET", buffer, sizeof(buffer)), PE_INVALID_VALUE);
    setenv("VRDX_TEST_EMPTY", "", 1);
    EXPECT_EQ(PPlatform::getEnvironmentVariable("VRDX_TEST_EMPTY", buffer, sizeof(buffer)), PE_INVALID_VALUE);
    setenv("VRDX_TEST_LONG", "longer than eight", 1);
    EXPECT_EQ(PPlatform::getEnvironmentVariable("VRDX_TEST_LONG", buffer, sizeof(buffer)), PE_INSUFFICIENT_DATA);
    setenv("VRDX_TEST_FITS", "1234567", 1);
    EXPECT_EQ(PPlatform::getEnvironmentVariable("VRDX_TEST_FITS", buffer, sizeof(buffer)), PE_NO_ERROR);
    EXPECT_STREQ(buffer, "1234567");
}

TEST(PPlatform, NamesReportTheNeededSize) {
    char buffer[256];
    uint32_t size = sizeof(buffer);
    ASSERT_EQ(PPlatform::getUserName(buffer, &size), PE_NO_ERROR);
    EXPECT_EQ(size, std::strlen(buffer) + 1);
    EXPECT_GT(std::strlen(buffer), 0u);

    size = sizeof(buffer);
    ASSERT_EQ(PPlatform::getComputerName(buffer, &size), PE_NO_ERROR);
    EXPECT_GT(std::strlen(buffer), 0u);
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
    EXPECT_STREQ(buffer, host);                 // the host name as it is, not looked up
    uint32_t needed = size;

    char tiny[1];
    size = sizeof(tiny);
    EXPECT_EQ(PPlatform::getComputerName(tiny, &size), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(size, needed);
}

TEST(PPlatform, CurrentDirectory) {
    char buffer[4096];
    ASSERT_EQ(PPlatform::getCurrentDirectory(buffer, sizeof(buffer)), PE_NO_ERROR);
    char expected[4096];
    ASSERT_NE(getcwd(expected, sizeof(expected)), nullptr);
    EXPECT_STREQ(buffer, expected);
    char tiny[1];
    EXPECT_EQ(PPlatform::getCurrentDirectory(tiny, sizeof(tiny)), PE_INSUFFICIENT_DATA);
}

TEST(PPlatform, TimestampFormat) {
    char buffer[64];
    ASSERT_EQ(PPlatform::getTimestamp(buffer, sizeof(buffer)), PE_NO_ERROR);
    EXPECT_TRUE(std::regex_match(buffer, std::regex(R"(\d\d:\d\d:\d\d on \d\d/\d\d/\d{4})"))) << buffer;
    EXPECT_EQ(PPlatform::getTimestamp(buffer, 10), PE_INSUFFICIENT_DATA);
}

TEST(PPlatform, ProcessorCount) {
    EXPECT_GE(PPlatform::getProcessorCount(), 1u);
}

// Resident memory grows by what the process touches: 64 MiB written page by page.
TEST(PPlatform, ResidentBytesGrowWithTouchedMemory) {
    const uint64_t before = PPlatform::getResidentBytes();
    EXPECT_GT(before, 0u);
    constexpr size_t SIZE = 64u << 20;
    std::vector<char> block(SIZE);
    for (size_t i = 0; i < SIZE; i += 4096) {
        block[i] = (char)i;
    }
    const uint64_t after = PPlatform::getResidentBytes();
    EXPECT_GE(after, before + SIZE / 2) << before << " then " << after;
    EXPECT_EQ(block[4096], (char)4096);
}

// The heap behaviour set at start-up, seen in the heap's figures: blocks of the map threshold and more are
// mapped on their own and go back whole when freed; smaller ones are held in the arenas, and freeing a run of them
// at the top of the heap keeps their memory (below the trim threshold) for the next ones. The sanitizers bring
// allocators of their own, which these settings and figures do not describe.
TEST(PPlatform, HeapBehaviourMapsLargeBlocksAndKeepsTheTop) {
    if (VRDX_ADDRESS_SANITIZER || VRDX_THREAD_SANITIZER) {
        GTEST_SKIP() << "the sanitizer's allocator replaces the C heap";
    }
    PPlatform::setHeapBehaviour();
    struct Case {
        const char* name;
        size_t size;
        size_t count;
        bool mapped;
    };
    const Case cases[] = {
        {"one block at the map threshold", (size_t)PPlatform::HEAP_MAP_THRESHOLD, 1, true},
        {"eight blocks of twice the threshold", 2 * (size_t)PPlatform::HEAP_MAP_THRESHOLD, 8, true},
        {"sixteen blocks just below the threshold", (size_t)PPlatform::HEAP_MAP_THRESHOLD - 4096, 16, false},
        // A scene database's worth of records, deleted whole: its pages stay for the next load.
        {"64 MB of small records", 64 * 1024, 1024, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PHeapFigures before = PPlatform::getHeapFigures();
        std::vector<char*> blocks;
        for (size_t i = 0; i < c.count; i++) {
            blocks.push_back(static_cast<char*>(std::malloc(c.size)));
            ASSERT_NE(blocks.back(), nullptr);
            std::memset(blocks.back(), (int)i, c.size);
        }
        const PHeapFigures held = PPlatform::getHeapFigures();
        const uint64_t total = (uint64_t)c.size * c.count;
        if (c.mapped) {
            EXPECT_GE(held.mappedBytes, before.mappedBytes + total);
        } else {
            EXPECT_EQ(held.mappedBytes, before.mappedBytes);
            EXPECT_GE(held.usedBytes, before.usedBytes + total);
        }
        for (size_t i = c.count; i-- > 0;) {
            std::free(blocks[i]);
        }
        const PHeapFigures freed = PPlatform::getHeapFigures();
        EXPECT_EQ(freed.mappedBytes, before.mappedBytes);
        if (!c.mapped) {
            // Kept for the next blocks, not handed back: the top is not trimmed below the threshold.
            EXPECT_EQ(freed.arenaBytes, held.arenaBytes);
            EXPECT_GE(freed.freeBytes, held.freeBytes + total);
        }
    }
}

// A container or a caller that limits the processors this process may use limits the count too.
TEST(PPlatform, ProcessorCountFollowsTheAffinity) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    int first = 0;
    while (!CPU_ISSET(first, &all)) {
        first++;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof(one), &one) != 0) {
        GTEST_SKIP() << "the affinity cannot be changed here";
    }
    EXPECT_EQ(PPlatform::getProcessorCount(), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
    EXPECT_EQ(PPlatform::getProcessorCount(), (uint32_t)CPU_COUNT(&all));
}

TEST(PTimer, CountsSecondsFromStart) {
    PTimer::start();
    double first = PTimer::getTime();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
    usleep(2000);
    EXPECT_GT(PTimer::getTime(), first);
    EXPECT_EQ(PTimer::getFrequency(), 1000000000u);
}
