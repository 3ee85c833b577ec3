#pragma once

#include <climits>
#include <cstdint>
#include <ctime>
#include <linux/futex.h>
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PPlatform.h"

namespace VRDX {

/*
===============================================================================

    Waiting on a word

    The two calls that the semaphores and the worker pools sleep and wake
    with, and the bounded spin they try first.

    futexWait sleeps while the 32-bit word still holds the expected value;
    it also returns on a wake, a signal or for no reason, so the caller
    checks its condition again in a loop. futexWake wakes up to count
    threads sleeping on the word and answers how many it woke. Both are
    private to the process. A waker only calls futexWake when a sleeper has
    announced itself (a count the sleeper raises before it checks the word
    for the last time), so a hand-over between running threads makes no
    system call.

    spinFor gives a condition a few microseconds to come true before the
    caller goes to sleep: it pauses between checks, longer as it goes on,
    and gives up after the time given, so an idle thread never burns a
    processor for long. On a single processor it does not spin at all:
    nobody could make the condition true while it spins.

    Usage (a sleeper waiting for a word to move on from seen):
        if (!spinFor(SPIN_NANOSECONDS, [&] { return atomicLoad(&word) != seen; })) {
            atomicAdd(&sleepers, 1);
            while (atomicLoad(&word) == seen) futexWait(&word, seen);
            atomicAdd(&sleepers, (uint32_t)-1);
        }
    and the waker: atomicStore(&word, seen + 1); if (atomicLoad(&sleepers)) futexWake(&word, n);

    The sleeper's announcement and the waker's store need a full fence on
    both sides (store, then load the other side's word). Where the waker
    stores for every job and the sleeper comes by rarely, the pair
    lightFence / heavyFence moves that cost to the sleeper: the waker
    stores with release order and only keeps the compiler from moving its
    load up, while the sleeper makes every running thread of the process
    execute a fence (the membarrier call) between its announcement and its
    last look. Without that call (kernels before 4.14) asymmetricFences()
    answers false and the waker has to store with a full fence.

===============================================================================
*/

inline void futexWait(const volatile uint32_t* word, uint32_t expected) {
    syscall(SYS_futex, (const uint32_t*)word, FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

// Answers how many sleepers it woke.
inline uint32_t futexWake(const volatile uint32_t* word, uint32_t count) {
    const int most = count > INT_MAX ? INT_MAX : (int)count;
    long woken = syscall(SYS_futex, (const uint32_t*)word, FUTEX_WAKE_PRIVATE, most, nullptr, nullptr, 0);
    return woken > 0 ? (uint32_t)woken : 0;
}

// True when heavyFence can stand in for the waker's half; registers the process once.
inline bool asymmetricFences() {
    static const bool available =
        syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    return available;
}

// The waker's half: keeps the compiler from moving the loads after it above the stores before it.
inline void lightFence() {
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
}

// The sleeper's half: a full fence on every running thread of the process. Only after asymmetricFences().
inline void heavyFence() {
    syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
}

inline uint64_t monotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec;
}

// True when this process may run on more than one processor; read once.
inline bool spinningHelps() {
    static const bool helps = PPlatform::getProcessorCount() > 1;
    return helps;
}

// Checks ready() for up to nanoseconds, with pauses between the checks that double up to MAX_SPIN_PAUSES:
// a spinner that reads a word again and again keeps taking its cache line from the thread that writes
// it, so the longer it has waited the less often it looks. True as soon as ready() answers true.
static constexpr uint32_t MAX_SPIN_PAUSES = 64;

template <typename Ready> bool spinFor(uint32_t nanoseconds, Ready ready) {
    if (ready()) {
        return true;
    }
    if (nanoseconds == 0 || !spinningHelps()) {
        return false;
    }
    uint64_t start = monotonicNanoseconds();
    uint32_t pauses = 1;
    for (;;) {
        for (uint32_t i = 0; i < pauses; i++) {
            cpuRelax();
        }
        if (ready()) {
            return true;
        }
        if (pauses < MAX_SPIN_PAUSES) {
            pauses *= 2;
        } else if (monotonicNanoseconds() - start >= nanoseconds) {
            return false;
        }
    }
}

} // namespace VRDX
