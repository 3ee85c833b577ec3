#include "engine/core/platform/PSpinLock.h"

#include <sched.h>

#include "engine/core/platform/PAtomic.h"

namespace VRDX {

// A waiter reads the word between pauses that double from 1 to MAX_PAUSES (a few microseconds in all); past
// that it yields its processor between reads, so that a holder that lost its processor gets one back.
static const uint32_t MAX_PAUSES = 64;

void PSpinLock::lockContended() {
    uint32_t pauses = 1;
    do {
        // Wait for the word to read free before trying the exchange again: a failed exchange takes the
        // word's cache line from the holder and the other waiters.
        while (atomicLoad(&word) != 0) {
            if (pauses <= MAX_PAUSES) {
                for (uint32_t i = 0; i < pauses; i++) {
                    cpuRelax();
                }
                pauses *= 2;
            } else {
                sched_yield();
            }
        }
    } while (!compareAndSwap(&word, 1, 0));
}

} // namespace VRDX
