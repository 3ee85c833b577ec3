#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    PSemaphore

    A counting semaphore with a maximum, kept in the global semaphore list
    until destroyed. release fails (9) when the count is at its maximum and
    gives the count it found; tryWait takes a count only when one is there,
    tryWaitMany as many of the asked as are there.
    Every operation answers 1 for a null record.

    The count and the number of sleeping waiters share one 64-bit word, so
    a count is taken or given by one compare-and-swap and release calls
    the system only when a waiter sleeps. Waiters sleep on the count's half
    of the word. release touches the record only through that swap before
    it wakes anyone, so a waiter may destroy the semaphore as soon as its
    wait returns.

    waitSpinning checks the count for up to the given time before it
    sleeps: for hand-overs between threads that are expected within
    microseconds. Each record has a cache line to itself, so that threads
    releasing neighbouring semaphores do not slow each other down.

    trySoleWait serves a thread that goes through many completion signals
    in a row: without a locked instruction per signal, the processor can
    fetch the next signals' cache lines while it still waits for one.

    Usage: create(&s, 0, 1); worker: ...; release(s, nullptr); owner: wait(s); destroy(s).

===============================================================================
*/
class alignas(64) PSemaphore {
public:
    static constexpr int32_t MAX_COUNT = 0x7fffffff;

    static PResult create(PSemaphore** record, int32_t initialCount, int32_t maximumCount);
    static PResult wait(PSemaphore* record);    // no time-out
    static PResult waitSpinning(PSemaphore* record, uint32_t spinNanoseconds);
    static PResult tryWait(PSemaphore* record); // 0 when a count was taken, 14 when none was there
    // Takes up to count counts, as many as are there, in one swap; answers how many it took (0 for a null
    // record).
    static uint32_t tryWaitMany(PSemaphore* record, uint32_t count);
    // For a completion signal (released at most once before each wait, waited for by one thread): takes
    // the count with a read and a plain write instead of a locked swap. False when no count is there.
    static bool trySoleWait(PSemaphore* record);
    static PResult release(PSemaphore* record, int32_t* previousCount);
    static PResult destroy(PSemaphore* record); // 19 when the record is not listed
    static int32_t getCount(const PSemaphore* record);  // 0 for a null record

    PSemaphore* next = nullptr;
    PSemaphore* previous = nullptr;
    // One word for both halves: changed only as a whole, by compare-and-swap; count is the half that
    // sleepers wait on, and can be read on its own.
    union {
        volatile uint64_t state = 0;
        struct {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            volatile uint32_t sleepers;
            volatile int32_t count;
#else
            volatile int32_t count;
            volatile uint32_t sleepers;         // waiters announced as sleeping
#endif
        };
    };
    int32_t maximum = 0;
};

} // namespace VRDX
