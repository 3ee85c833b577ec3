#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    PTimer

    The engine clock: a monotonic counter started by engine initialise.
    getTime gives the seconds since then.

===============================================================================
*/
class PTimer {
public:
    static void start();
    static double getTime();
    static uint64_t getFrequency();             // counter ticks per second
    static uint64_t getCounter();

private:
    static uint64_t startCounter;
};

} // namespace VRDX
