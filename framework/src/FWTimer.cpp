/*
 * Reads a replaceable clock, remembers the count at which the current frame began, and works out
 * when a paced loop may go on. The timer's state is static and starts on the monotonic clock.
 */
#include "framework/src/FWTimer.h"

#include <time.h>

static const FWMonotonicClock monotonicClock;

const FWClock* FWTimer::clock = &monotonicClock;
bool FWTimer::paused = false;
uint64_t FWTimer::frameStart = 0;

uint64_t FWMonotonicClock::getNanoseconds() const {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec;
}

// Adding 0.5 before the cast rounds to nearest: 1.6e-9 seconds become 2 ns. Zero, negative and NaN
// arguments fail the comparison and change nothing.
void FWManualClock::advanceSeconds(double seconds) {
    if (seconds > 0.0) {
        now += (uint64_t)(seconds * 1e9 + 0.5);
    }
}

void FWTimer::init() {
    paused = false;
    frameStart = getCounter();
}

void FWTimer::markFrameStart() {
    if (!paused) {
        frameStart = getCounter();
    }
}

uint64_t FWTimer::getCounter() {
    return clock->getNanoseconds();
}

double FWTimer::getSeconds() {
    return (double)getCounter() / getFrequencySeconds();
}

double FWTimer::getFrameStartSeconds() {
    return (double)frameStart / getFrequencySeconds();
}

void FWTimer::setClock(const FWClock* newClock) {
    clock = newClock != nullptr ? newClock : &monotonicClock;
}

uint64_t FWFramePacer::schedule(uint64_t now, uint64_t period) {
    if (period == 0) {
        next = 0;
        return now;
    }
    // With a period of 10, calls at 100, 104 and 125 answer 100, 110 and 125; at 145, past 130 +
    // 10, the schedule restarts from 145.
    if (next == 0 || now > next + period) {
        next = now;
    }
    const uint64_t wake = next > now ? next : now;
    next += period;
    return wake;
}

void FWFramePacer::sleepUntil(uint64_t monotonicNanoseconds) {
    timespec until = {};
    until.tv_sec = (time_t)(monotonicNanoseconds / 1000000000u);
    until.tv_nsec = (long)(monotonicNanoseconds % 1000000000u);
    // A signal cuts the wait short: the loop then sees what the signal asked at once.
    (void)clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
}
