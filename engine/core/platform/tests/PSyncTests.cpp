/*
 * Exercises the semaphore, event, spin lock and mutex, first on one thread for their results and
 * limits, then between threads for lost counts, missed wake-ups and broken exclusion. The threaded
 * tests share locals by reference with their threads and join them before those locals go away.
 * Several use short sleeps to make a particular interleaving likely, and repeat or poll because a
 * sleep cannot guarantee it. Some failures show as a test that never ends, since the plain waits
 * have no time-out.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/platform/PEvent.h"
#include "engine/core/platform/PMutex.h"
#include "engine/core/platform/PSemaphore.h"
#include "engine/core/platform/PSpinLock.h"

using namespace VRDX;

// The count goes 1, 2, then stays at 2 when the second release is refused. tryWait and wait take
// those two, so wait finds a count and cannot block here, and the last tryWait meets 0.
TEST(PSemaphore, CountsUpToItsMaximum) {
    PSemaphore* semaphore = nullptr;
    ASSERT_EQ(PSemaphore::create(&semaphore, 1, 2), PE_NO_ERROR);
    int32_t previous = -1;
    EXPECT_EQ(PSemaphore::release(semaphore, &previous), PE_NO_ERROR);
    EXPECT_EQ(previous, 1);
    EXPECT_EQ(PSemaphore::release(semaphore, &previous), PE_UNKNOWN_ERROR); // at the maximum
    EXPECT_EQ(PSemaphore::tryWait(semaphore), PE_NO_ERROR);
    EXPECT_EQ(PSemaphore::wait(semaphore), PE_NO_ERROR);
    EXPECT_EQ(PSemaphore::tryWait(semaphore), PE_RESOURCE_UNAVAILABLE);
    EXPECT_EQ(PSemaphore::destroy(semaphore), PE_NO_ERROR);
    EXPECT_EQ(PSemaphore::destroy(semaphore), PE_NOT_FOUND);
}

// Asking 10 of a count of 2 takes 2 and leaves 0; asking 0 of 4 takes nothing and leaves 4. The
// call never waits for the rest.
TEST(PSemaphore, TryWaitManyTakesWhatIsThereUpToTheAsk) {
    struct Case {
        int32_t count;
        uint32_t asked;
        uint32_t taken;
    };
    const Case cases[] = {{5, 3, 3}, {2, 10, 2}, {4, 0, 0}, {0, 1, 0}, {7, 7, 7}};
    for (const Case& c : cases) {
        PSemaphore* semaphore = nullptr;
        ASSERT_EQ(PSemaphore::create(&semaphore, c.count, 100), PE_NO_ERROR);
        EXPECT_EQ(PSemaphore::tryWaitMany(semaphore, c.asked), c.taken) << c.count << " asked " << c.asked;
        EXPECT_EQ(PSemaphore::getCount(semaphore), c.count - (int32_t)c.taken);
        EXPECT_EQ(PSemaphore::destroy(semaphore), PE_NO_ERROR);
    }
    EXPECT_EQ(PSemaphore::tryWaitMany(nullptr, 3), 0u);
}

// Two threads release 5000 each while this one takes up to 7 at a time. Since 10000 is 1428 times
// 7 plus 4, at least one take has to be partial. A lost count would keep the loop from ending, and
// a count taken twice would push the total past 10000 or leave a wrong count behind.
TEST(PSemaphore, TryWaitManyLosesNoCountToReleasesMeanwhile) {
    PSemaphore* semaphore = nullptr;
    ASSERT_EQ(PSemaphore::create(&semaphore, 0, PSemaphore::MAX_COUNT), PE_NO_ERROR);
    const uint32_t PER_THREAD = 5000;
    std::vector<std::thread> releasers;
    for (int i = 0; i < 2; i++) {
        releasers.emplace_back([&] {
            for (uint32_t j = 0; j < PER_THREAD; j++) {
                (void)PSemaphore::release(semaphore, nullptr);
            }
        });
    }
    uint32_t taken = 0;
    while (taken < 2 * PER_THREAD) {
        taken += PSemaphore::tryWaitMany(semaphore, 7);
    }
    for (auto& t : releasers) {
        t.join();
    }
    EXPECT_EQ(taken, 2 * PER_THREAD);
    EXPECT_EQ(PSemaphore::getCount(semaphore), 0);
    EXPECT_EQ(PSemaphore::destroy(semaphore), PE_NO_ERROR);
}

TEST(PSemaphore, InvalidArguments) {
    PSemaphore* semaphore = nullptr;
    EXPECT_EQ(PSemaphore::create(nullptr, 0, 1), PE_NULL_POINTER);
    // An initial count above the maximum is refused, and the caller's pointer stays null.
    EXPECT_EQ(PSemaphore::create(&semaphore, 3, 2), PE_UNKNOWN_ERROR);
    EXPECT_EQ(semaphore, nullptr);
    EXPECT_EQ(PSemaphore::wait(nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PSemaphore::release(nullptr, nullptr), PE_NULL_POINTER);
    ASSERT_EQ(PSemaphore::create(&semaphore, 0, INT32_MAX), PE_NO_ERROR);
    EXPECT_EQ(semaphore->maximum, PSemaphore::MAX_COUNT);
    EXPECT_EQ(PE_NO_ERROR, PSemaphore::destroy(semaphore));
}

// Four waiters take 100 each, matching the 400 releases exactly, so every waiter can finish. The
// count cannot pass 400, well below the maximum of 1000, so the retry around release is not
// expected to run.
TEST(PSemaphore, HandsCountsBetweenThreads) {
    PSemaphore* semaphore = nullptr;
    ASSERT_EQ(PSemaphore::create(&semaphore, 0, 1000), PE_NO_ERROR);
    std::atomic<int> taken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; i++) {
        waiters.emplace_back([&] {
            for (int j = 0; j < 100; j++) {
                EXPECT_EQ(PE_NO_ERROR, PSemaphore::wait(semaphore));
                taken++;
            }
        });
    }
    for (int i = 0; i < 400; i++) {
        while (PSemaphore::release(semaphore, nullptr) != PE_NO_ERROR) {
            std::this_thread::yield();
        }
    }
    for (auto& t : waiters) {
        t.join();
    }
    EXPECT_EQ(taken.load(), 400);
    EXPECT_EQ(PE_NO_ERROR, PSemaphore::destroy(semaphore));
}

// A completion signal handed between two threads many times: trySoleWait takes each release exactly once.
TEST(PSemaphore, TrySoleWaitTakesEachReleaseOnce) {
    PSemaphore* semaphore = nullptr;
    ASSERT_EQ(PSemaphore::create(&semaphore, 0, 1), PE_NO_ERROR);
    EXPECT_FALSE(PSemaphore::trySoleWait(semaphore));
    EXPECT_FALSE(PSemaphore::trySoleWait(nullptr));
    int done = 0;  // written before each release, read after each take: a race if the take came early
    // The go-ahead allows one release per round. That keeps the rule trySoleWait depends on, at
    // most one release before each wait, and keeps the count within its maximum of 1.
    std::atomic<bool> go{false};
    std::thread releaser([&] {
        for (int i = 1; i <= 20000; i++) {
            // exchange consumes the go-ahead as it reads it, so one signal cannot start two
            // rounds.
            while (!go.exchange(false)) {
                std::this_thread::yield();
            }
            done = i;
            EXPECT_EQ(PE_NO_ERROR, PSemaphore::release(semaphore, nullptr));
        }
    });
    int taken = 0;
    for (int i = 1; i <= 20000; i++) {
        go = true;
        while (!PSemaphore::trySoleWait(semaphore)) {
            std::this_thread::yield();
        }
        // done is a plain int, so it is ordered only by the release and the take. A take that came
        // before its release could read the previous round's number, and the round would not be
        // counted.
        taken += done == i;
        EXPECT_EQ(PSemaphore::getCount(semaphore), 0);
    }
    releaser.join();
    EXPECT_EQ(taken, 20000);
    EXPECT_FALSE(PSemaphore::trySoleWait(semaphore));
    EXPECT_EQ(PE_NO_ERROR, PSemaphore::destroy(semaphore));
}

// A waiter may destroy the semaphore as soon as its wait returns, while the releasing thread may still be
// inside release: release must not touch the record after handing over the count (AddressSanitizer shows
// it). The waiter is sometimes asleep when the count comes, sometimes not yet waiting.
TEST(PSemaphore, WaiterDestroysItAsSoonAsItsWaitReturns) {
    // Rounds rotate through three timings: with remainder 0 the release comes late and the waiter
    // is probably asleep, with 1 the wait comes late and the count is probably there, and with 2
    // both race. The kind of wait alternates by even and odd rounds, so six rounds cover every
    // pairing.
    for (int round = 0; round < 2000; round++) {
        PSemaphore* semaphore = nullptr;
        ASSERT_EQ(PSemaphore::create(&semaphore, 0, 1), PE_NO_ERROR);
        std::thread releaser([semaphore, round] {
            if (round % 3 == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            EXPECT_EQ(PSemaphore::release(semaphore, nullptr), PE_NO_ERROR);
        });
        if (round % 3 == 1) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_EQ(round % 2 == 0 ? PSemaphore::wait(semaphore) : PSemaphore::waitSpinning(semaphore, 20000),
                  PE_NO_ERROR);
        ASSERT_EQ(PSemaphore::destroy(semaphore), PE_NO_ERROR);
        // Joined only after the destroy, so that the releasing thread may still be inside release
        // when the record is freed.
        releaser.join();
    }
}

// waitSpinning takes a count that comes while it spins, and one that comes after it has gone to sleep.
TEST(PSemaphore, WaitSpinningTakesCountsBeforeAndAfterItSleeps) {
    // In order: a release during a spin of 1 ms, one at 2 ms after that spin has run out, one at
    // 20 ms after a spin of 0.1 ms, and one with no spin at all.
    static const struct {
        int releaseAfterMicroseconds;
        uint32_t spinNanoseconds;
    } cases[] = {{0, 1000000}, {2000, 1000000}, {20000, 100000}, {20000, 0}};
    for (const auto& c : cases) {
        PSemaphore* semaphore = nullptr;
        ASSERT_EQ(PSemaphore::create(&semaphore, 0, 4), PE_NO_ERROR);
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(c.releaseAfterMicroseconds));
            EXPECT_EQ(PE_NO_ERROR, PSemaphore::release(semaphore, nullptr));
        });
        EXPECT_EQ(PSemaphore::waitSpinning(semaphore, c.spinNanoseconds), PE_NO_ERROR);
        releaser.join();
        EXPECT_EQ(PSemaphore::getCount(semaphore), 0) << c.releaseAfterMicroseconds;
        // state holds the count and the sleepers together, so 0 proves both halves are back to
        // nothing, where getCount shows only the first.
        EXPECT_EQ(semaphore->state, 0u) << c.releaseAfterMicroseconds; // no sleeper left counted
        EXPECT_EQ(PE_NO_ERROR, PSemaphore::destroy(semaphore));
    }
    EXPECT_EQ(PSemaphore::waitSpinning(nullptr, 0), PE_NULL_POINTER);
    EXPECT_EQ(PSemaphore::getCount(nullptr), 0);
}

// Waiters asleep on one semaphore are woken one per release, whichever way they wait.
TEST(PSemaphore, EachReleaseWakesOneSleeper) {
    static const int WAITERS = 6;
    PSemaphore* semaphore = nullptr;
    ASSERT_EQ(PSemaphore::create(&semaphore, 0, WAITERS), PE_NO_ERROR);
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < WAITERS; i++) {
        waiters.emplace_back([&, i] {
            // Even waiters sleep through wait; odd ones spin for 1 microsecond first and then
            // sleep, so both kinds are asleep on the same word.
            EXPECT_EQ(i % 2 == 0 ? PSemaphore::wait(semaphore) : PSemaphore::waitSpinning(semaphore, 1000),
                      PE_NO_ERROR);
            passed++;
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // all asleep by now
    for (int released = 1; released <= WAITERS; released++) {
        ASSERT_EQ(PSemaphore::release(semaphore, nullptr), PE_NO_ERROR);
        // Polls for up to 2 seconds for the expected waiter. The exact comparison after it also
        // catches a release that let more than one through.
        for (int i = 0; i < 400 && passed.load() < released; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(passed.load(), released);
    }
    for (auto& t : waiters) {
        t.join();
    }
    EXPECT_EQ(semaphore->state, 0u);
    EXPECT_EQ(PE_NO_ERROR, PSemaphore::destroy(semaphore));
}

// One set lets both waits through, because a wait does not clear the event; only reset does.
TEST(PEvent, ManualResetSemantics) {
    PEvent* event = nullptr;
    ASSERT_EQ(PEvent::create(&event), PE_NO_ERROR);
    ASSERT_EQ(PEvent::set(event), PE_NO_ERROR);
    EXPECT_EQ(PEvent::wait(event), PE_NO_ERROR); // stays set
    EXPECT_EQ(PEvent::wait(event), PE_NO_ERROR);
    EXPECT_EQ(PEvent::reset(event), PE_NO_ERROR);
    EXPECT_EQ(PEvent::destroy(event), PE_NO_ERROR);
    EXPECT_EQ(PEvent::destroy(event), PE_NOT_FOUND);
    EXPECT_EQ(PEvent::wait(nullptr), PE_NULL_POINTER);
}

// The reset may come before any woken waiter has run. Waiters already blocked at the set must
// still pass, so they cannot rely on finding the event set when they wake.
TEST(PEvent, SetReleasesEveryWaiterEvenWhenResetAtOnce) {
    PEvent* event = nullptr;
    ASSERT_EQ(PEvent::create(&event), PE_NO_ERROR);
    std::atomic<int> waiting{0};
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 6; i++) {
        waiters.emplace_back([&] {
            waiting++;
            EXPECT_EQ(PE_NO_ERROR, PEvent::wait(event));
            released++;
        });
    }
    // waiting is raised just before the call to wait, so reaching 6 shows only that the threads
    // are about to block, not that they have.
    while (waiting.load() < 6) {
        std::this_thread::yield();
    }
    // Give the waiters time to block; a late one passes only while the event is set.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(PE_NO_ERROR, PEvent::set(event));
    EXPECT_EQ(PE_NO_ERROR, PEvent::reset(event));
    for (int i = 0; i < 200 && released.load() < 6; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (released.load() < 6) {
        (void)PEvent::set(event); // unblock stragglers so the test can end, then fail
    }
    for (auto& t : waiters) {
        t.join();
    }
    EXPECT_EQ(released.load(), 6);
    EXPECT_EQ(PE_NO_ERROR, PEvent::destroy(event));
}

// The generation is read before the set, which raises it by one; the reset leaves it alone.
// waitSince therefore finds generation + 1 where it was given generation, and returns although the
// event is no longer set.
TEST(PEvent, WaitSinceCountsASetThatWasResetAlready) {
    PEvent* event = nullptr;
    ASSERT_EQ(PEvent::create(&event), PE_NO_ERROR);
    uint64_t generation = PEvent::getGeneration(event);
    // Another thread's unlock and another waiter's reset, both before this waiter sleeps.
    EXPECT_EQ(PE_NO_ERROR, PEvent::set(event));
    EXPECT_EQ(PE_NO_ERROR, PEvent::reset(event));
    EXPECT_EQ(PEvent::waitSince(event, generation), PE_NO_ERROR); // returns instead of sleeping
    EXPECT_EQ(PEvent::getGeneration(event), generation + 1);
    EXPECT_EQ(PEvent::getGeneration(nullptr), 0u);
    EXPECT_EQ(PEvent::waitSince(nullptr, 0), PE_NULL_POINTER);
    EXPECT_EQ(PE_NO_ERROR, PEvent::destroy(event));
}

// Unlocking a free lock answers false and leaves it free, so the lock that follows is taken at
// once.
TEST(PSpinLock, UnlockReportsWhetherHeld) {
    PSpinLock lock;
    EXPECT_FALSE(lock.unlock());
    lock.lock();
    EXPECT_EQ(lock.word, 1u);
    EXPECT_TRUE(lock.unlock());
    EXPECT_EQ(lock.word, 0u);
}

// counter is a plain long, so only the lock keeps the increments apart. Two threads inside
// together could lose one, and the sum would fall short of 160000. The scope ends with each pass
// of the loop, so the lock is freed and fought over 20000 times per thread.
TEST(PSpinLock, StaysConsistentUnderContention) {
    PSpinLock lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; i++) {
        threads.emplace_back([&] {
            for (int j = 0; j < 20000; j++) {
                PSpinLockScope scope(lock);
                counter++;
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, 8 * 20000);
    EXPECT_EQ(lock.word, 0u);
}

// The same check for the mutex, with explicit lock and unlock calls: four threads must bring the
// plain counter to exactly 20000. The mutex is destroyed only after the joins, when no thread can
// still be using it.
TEST(PMutex, ExcludesAcrossThreads) {
    PMutex* mutex = PMutex::create();
    ASSERT_NE(mutex, nullptr);
    long counter = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; i++) {
        threads.emplace_back([&] {
            for (int j = 0; j < 5000; j++) {
                PMutex::lock(mutex);
                counter++;
                PMutex::unlock(mutex);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, 4 * 5000);
    PMutex::destroy(mutex);
}
