/*
 * Holds one process-wide clock function pointer and reads the time through it.
 */
#include "engine/core/startup/PEngineClock.h"

namespace VRDX {

static PEngineClockFunction engineClock;

void setEngineClock(PEngineClockFunction clock) {
    engineClock = clock;
}

float getEngineTime() {
    return engineClock != nullptr ? engineClock() : 0.0f;
}

} // namespace VRDX
