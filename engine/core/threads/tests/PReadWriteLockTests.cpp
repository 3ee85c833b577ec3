#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/platform/PEvent.h"
#include "engine/core/threads/PReadWriteLock.h"
#include "testing/SanitizerBuild.h"

using namespace VRDX;

#if VRDX_THREAD_SANITIZER
#define VRDX_UNDER_TSAN 1
#endif

namespace {

bool eventIsSet(PEvent* event) {
    std::lock_guard<std::mutex> hold(event->mutex);
    return event->isSet;
}

// Long enough for a thread that is wrongly let in to show itself.
void settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

} // namespace

TEST(PReadWriteLock, ReadersAreIdentifiedByTheirBits) {
    PReadWriteLock lock;
    ASSERT_NE(lock.event, nullptr);
    EXPECT_EQ(lock.lockRead(1), PE_NO_ERROR);
    EXPECT_EQ(lock.lockRead(2), PE_NO_ERROR);
    EXPECT_EQ(lock.state, 3u);
    EXPECT_EQ(lock.getReaders(), 3u);
    EXPECT_EQ(lock.lockRead(2), PE_NO_ERROR); // the same bit again is held once
    EXPECT_EQ(lock.state, 3u);
    lock.unlockRead(2);
    EXPECT_EQ(lock.getReaders(), 1u);
    EXPECT_FALSE(eventIsSet(lock.event));
    lock.unlockRead(1);
    EXPECT_EQ(lock.state, 0u);
    EXPECT_TRUE(eventIsSet(lock.event));
}

TEST(PReadWriteLock, UnlockReadOfBitsNotHeldLeavesTheState) {
    PReadWriteLock lock;
    ASSERT_EQ(lock.lockRead(1), PE_NO_ERROR);
    lock.unlockRead(4);
    EXPECT_EQ(lock.state, 1u);
    lock.unlockRead(1);

    // With the lock free the state stays 0 and the event is signalled again.
    EXPECT_EQ(PE_NO_ERROR, PEvent::reset(lock.event));
    lock.unlockRead(8);
    EXPECT_EQ(lock.state, 0u);
    EXPECT_TRUE(eventIsSet(lock.event));

    // The writer's bit is no reader's: a reader's unlock cannot release the writer.
    lock.lockWrite();
    lock.unlockRead(PReadWriteLock::WRITER | 1);
    EXPECT_EQ(lock.state, PReadWriteLock::WRITER);
    lock.unlockWrite();
    EXPECT_EQ(lock.state, 0u);
}

TEST(PReadWriteLock, ReaderWithoutAFreeBitIsRefused) {
    PReadWriteLock lock;
    // 31 readers hold bits 0 to 30: the 32nd finds no free reader bit; the lowest free bit left is the
    // writer's.
    for (uint32_t bit = 0; bit < 31; bit++) {
        ASSERT_EQ(lock.lockRead(1u << bit), PE_NO_ERROR);
    }
    ASSERT_EQ(lock.getReaders(), PReadWriteLock::READER_BITS);
    uint32_t lowestFree = ~lock.state & (0u - ~lock.state);
    ASSERT_EQ(lowestFree, PReadWriteLock::WRITER);

    static const uint32_t refused[] = {PReadWriteLock::WRITER, 0, PReadWriteLock::WRITER | 1};
    for (uint32_t bits : refused) {
        EXPECT_EQ(lock.lockRead(bits), PE_RESOURCE_UNAVAILABLE) << bits;
        EXPECT_EQ(lock.state, PReadWriteLock::READER_BITS) << bits;
    }
    lock.unlockRead(PReadWriteLock::READER_BITS);
    // On a free lock such bits must not pass either: 0 would hold nothing, bit 31 would look like a writer.
    for (uint32_t bits : refused) {
        EXPECT_EQ(lock.lockRead(bits), PE_RESOURCE_UNAVAILABLE) << bits;
        EXPECT_EQ(lock.state, 0u) << bits;
    }
}

TEST(PReadWriteLock, WriterWaitsForTheLastReader) {
    PReadWriteLock lock;
    ASSERT_EQ(lock.lockRead(1), PE_NO_ERROR);
    ASSERT_EQ(lock.lockRead(2), PE_NO_ERROR);
    std::atomic<bool> writing{false};
    std::thread writer([&] {
        lock.lockWrite();
        writing = true;
        EXPECT_EQ(lock.state, PReadWriteLock::WRITER);
        lock.unlockWrite();
    });
    settle();
    EXPECT_FALSE(writing.load());
    lock.unlockRead(1);
    settle();
    EXPECT_FALSE(writing.load());
    lock.unlockRead(2);
    writer.join();
    EXPECT_TRUE(writing.load());
    EXPECT_EQ(lock.state, 0u);
}

TEST(PReadWriteLock, ReaderArrivingDuringAWriteWaits) {
    PReadWriteLock lock;
    lock.lockWrite();
    std::atomic<bool> reading{false};
    std::thread reader([&] {
        EXPECT_EQ(lock.lockRead(4), PE_NO_ERROR);
        reading = true;
    });
    settle();
    EXPECT_FALSE(reading.load());
    lock.unlockWrite();
    reader.join();
    EXPECT_TRUE(reading.load());
    EXPECT_EQ(lock.getReaders(), 4u);
    lock.unlockRead(4);
    EXPECT_EQ(lock.state, 0u);
}

// Readers with their own bits and writers on six threads, in rounds that end at a barrier so that the
// lock keeps going idle with sleepers possibly left behind. The shared value is a plain variable: a missing
// exclusion or ordering shows as a wrong count here and as a race under ThreadSanitizer. A lost wake-up
// leaves a thread asleep while the others wait at the barrier; the watchdog counts it and wakes it.
TEST(PReadWriteLock, ExcludesAndWakesUnderRandomLoad) {
    static const int THREADS = 6;
    static const int ROUND = 1000;
#ifdef VRDX_UNDER_TSAN
    static const int TOTAL_OPERATIONS = 100000;
#else
    static const int TOTAL_OPERATIONS = 1000000;
#endif
    PReadWriteLock lock;
    std::atomic<int> readersIn{0};
    std::atomic<int> writersIn{0};
    std::atomic<int> violations{0};
    std::atomic<long> progress{0};
    std::atomic<int> finished{0};
    long writes[THREADS] = {};
    long shared = 0;
    std::barrier roundEnd(THREADS);

    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++) {
        threads.emplace_back([&, t] {
            std::mt19937 random(1234u + (uint32_t)t);
            uint32_t bit = 1u << t;
            long seen = 0;
            for (int i = 1; i <= TOTAL_OPERATIONS / THREADS; i++) {
                if (random() % 4 == 0) {
                    lock.lockWrite();
                    if (writersIn.fetch_add(1) != 0 || readersIn.load() != 0) {
                        violations++;
                    }
                    shared++;
                    writes[t]++;
                    writersIn--;
                    lock.unlockWrite();
                } else if (lock.lockRead(bit) == PE_NO_ERROR) {
                    readersIn++;
                    if (writersIn.load() != 0) {
                        violations++;
                    }
                    seen += shared;
                    readersIn--;
                    lock.unlockRead(bit);
                } else {
                    violations++;
                }
                progress++;
                if (i % ROUND == 0) {
                    roundEnd.arrive_and_wait();
                }
            }
            roundEnd.arrive_and_drop();
            EXPECT_GE(seen, 0);
            finished++;
        });
    }

    int stalls = 0;
    long last = -1;
    auto lastChange = std::chrono::steady_clock::now();
    while (finished.load() < THREADS) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        long now = progress.load();
        if (now != last) {
            last = now;
            lastChange = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - lastChange > std::chrono::seconds(5)) {
            stalls++;
            EXPECT_EQ(PE_NO_ERROR, PEvent::set(lock.event));
            lastChange = std::chrono::steady_clock::now();
        }
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(stalls, 0);
    EXPECT_EQ(violations.load(), 0);
    long totalWrites = 0;
    for (long w : writes) {
        totalWrites += w;
    }
    EXPECT_EQ(shared, totalWrites);
    EXPECT_EQ(lock.state, 0u);
}
