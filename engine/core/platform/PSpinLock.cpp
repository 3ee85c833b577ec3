#include "engine/core/platform/PSpinLock.h"

#include <sched.h>

#include "engine/core/platform/PAtomic.h"

namespace VRDX {

static const int SPINS_BEFORE_YIELD = 1000;

void PSpinLock::lockContended() {
    int spins = 0;
    while (!compareAndSwap(&word, 1, 0)) {
        // Wait for the word to read free before trying the exchange again.
        while (atomicLoad(&word) != 0) {
            if (++spins < SPINS_BEFORE_YIELD) {
                cpuRelax();
            } else {
                spins = 0;
                sched_yield();
            }
        }
    }
}

} // namespace VRDX
