#pragma once

#include <cstdint>

#include "engine/core/platform/PAtomic.h"

namespace VRDX {

/*
===============================================================================

    PSpinLock

    The engine's and the game's lock for short critical sections: one word,
    0 free and 1 held, taken by compare-and-swap and freed by a release store. A waiter backs off: it reads
    the word between pauses that double up to 64 (a few microseconds in all),
    then yields its processor between reads so that a descheduled holder can
    run; it tries the exchange only when the word reads free. Not re-entrant.

    Usage: lock(); ...; unlock(); or a PSpinLockScope for a block.

===============================================================================
*/
class PSpinLock {
public:
    // A free lock is taken inline; only a waiter calls out.
    void lock() {
        if (!compareAndSwap(&word, 1, 0)) {
            lockContended();
        }
    }
    // False when the lock was not held. Only the holder frees it, so a read and a release store do: the
    // store orders the critical section's writes before it without a locked instruction.
    bool unlock() {
        if (atomicLoad(&word) == 0) {
            return false;
        }
        atomicStoreRelease(&word, 0);
        return true;
    }

    volatile uint32_t word = 0;

private:
    void lockContended();
};

/*
===============================================================================

    PSpinLockScope

    Holds a spin lock for the life of a block.

===============================================================================
*/
class PSpinLockScope {
public:
    explicit PSpinLockScope(PSpinLock& lock) : held(lock) { held.lock(); }
    ~PSpinLockScope() { held.unlock(); }
    PSpinLockScope(const PSpinLockScope&) = delete;
    PSpinLockScope& operator=(const PSpinLockScope&) = delete;

private:
    PSpinLock& held;
};

} // namespace VRDX
