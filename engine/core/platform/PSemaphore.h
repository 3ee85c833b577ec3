#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    PSemaphore

    A counting semaphore with a maximum, kept in the global semaphore list
    until destroyed. release fails (9) when the count is at its maximum and
    gives the count it found; tryWait takes a count only when one is there.
    Every operation answers 1 for a null record.

===============================================================================
*/
class PSemaphore {
public:
    static constexpr int32_t MAX_COUNT = 0x7fffffff;

    static PResult create(PSemaphore** record, int32_t initialCount, int32_t maximumCount);
    static PResult wait(PSemaphore* record);    // no time-out
    static PResult tryWait(PSemaphore* record); // 0 when a count was taken, 14 when none was there
    static PResult release(PSemaphore* record, int32_t* previousCount);
    static PResult destroy(PSemaphore* record); // 19 when the record is not listed

    PSemaphore* next = nullptr;
    PSemaphore* previous = nullptr;
    std::mutex mutex;
    std::condition_variable available;
    int32_t count = 0;
    int32_t maximum = 0;
};

} // namespace VRDX
