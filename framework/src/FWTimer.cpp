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
