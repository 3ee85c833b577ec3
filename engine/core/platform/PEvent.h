#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    PEvent

    A manual-reset event, clear at creation, kept in the global event list
    until destroyed. set releases every thread already waiting, even when
    another thread resets the event right after; later waiters pass while it
    stays set. Every operation answers 1 for a null record.

    A waiter that decides to wait from a condition it read earlier takes the
    generation before reading it and waits with waitSince: a set that came in
    between then counts even when another thread has reset the event since.

===============================================================================
*/
class PEvent {
public:
    static PResult create(PEvent** record);
    static PResult wait(PEvent* record);        // no time-out
    static uint64_t getGeneration(PEvent* record);  // counts sets; 0 for a null record
    static PResult waitSince(PEvent* record, uint64_t generation);   // until set, or set since generation
    static PResult set(PEvent* record);
    static PResult reset(PEvent* record);
    static PResult destroy(PEvent* record);     // 19 when the record is not listed

    PEvent* next = nullptr;
    PEvent* previous = nullptr;
    std::mutex mutex;
    std::condition_variable signalled;
    bool isSet = false;
    uint64_t generation = 0;                    // counts sets, so a set wakes its waiters for good
};

} // namespace VRDX
