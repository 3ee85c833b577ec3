#pragma once

namespace VRDX {

/*
===============================================================================

    Engine clock

    The engine-wide time, in seconds, for code that steps by it without
    knowing who keeps it (the particle effects' clocks). The animation
    system keeps the time and installs its reader from its registration
    (registerAnimationModule), called explicitly before the engine starts;
    without a reader the clock reads 0. Like the start-up hooks, the reader
    stays installed for the life of the process.

        const float now = getEngineTime();

===============================================================================
*/
typedef float (*PEngineClockFunction)();

void setEngineClock(PEngineClockFunction clock); // null removes the reader
float getEngineTime();                           // the reader's answer; 0 without one

} // namespace VRDX
