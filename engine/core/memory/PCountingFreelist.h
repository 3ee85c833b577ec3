#pragma once

#include "engine/core/memory/PFreelist.h"

namespace VRDX {

/*
===============================================================================

    PCountingFreelist

    A free list that counts its elements in use and remembers the most that
    were ever in use at once. Not locked.

===============================================================================
*/
class PCountingFreelist : public PFreelist {
public:
    PCountingFreelist(uint32_t elementSize, uint32_t growCount, const char* name)
        : PFreelist(elementSize, growCount, name) {}

    void* allocate();
    void free(void* element);

    uint32_t getInUseCount() const { return inUseCount; }
    uint32_t getHighWaterMark() const { return highWaterMark; }

private:
    uint32_t inUseCount = 0;
    uint32_t highWaterMark = 0;
};

} // namespace VRDX
