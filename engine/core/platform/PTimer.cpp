/*
 * Reads the monotonic clock as whole nanoseconds and turns the difference from the stored start
 * into seconds; until start runs, that stored value is 0.
 */
#include "engine/core/platform/PTimer.h"

#include <ctime>

namespace VRDX {

uint64_t PTimer::startCounter = 0;

uint64_t PTimer::getCounter() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000000000ull + (uint64_t)now.tv_nsec;
}

uint64_t PTimer::getFrequency() {
    return 1000000000ull;
}

void PTimer::start() {
    startCounter = getCounter();
}

double PTimer::getTime() {
    return (double)(getCounter() - startCounter) / (double)getFrequency();
}

} // namespace VRDX
