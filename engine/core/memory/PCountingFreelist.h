#pragma once

#include "engine/core/memory/PFreelist.h"

namespace VRDX {

/*
===============================================================================

    PCountingFreelist

    A free list that remembers the most elements that were ever in use at
    once (the list itself counts those in use). Not locked.

===============================================================================
*/
class PCountingFreelist : public PFreelist {
public:
    PCountingFreelist(uint32_t elementSize, uint32_t growCount, const char* name)
        : PFreelist(elementSize, growCount, name) {}

    void* allocate();

    uint32_t getHighWaterMark() const { return highWaterMark; }

private:
    uint32_t highWaterMark = 0;
};

} // namespace VRDX
