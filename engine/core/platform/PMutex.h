#pragma once

#include <cstdint>

namespace VRDX {

class PEvent;

/*
===============================================================================

    PMutex

    A lock that sleeps on an event instead of spinning: one lock word taken
    by compare-and-swap, and an event that every unlock sets. For sections
    too long for a spin lock.

===============================================================================
*/
class PMutex {
public:
    static PMutex* create();                    // null without memory or event
    static void lock(PMutex* mutex);
    static void unlock(PMutex* mutex);
    static void destroy(PMutex* mutex);

    PEvent* event = nullptr;
    volatile uint32_t word = 0;
};

} // namespace VRDX
