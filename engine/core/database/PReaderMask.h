#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    PReaderMask

    The engine-wide mask of reader bits for scoped read locks on databases
    and on the database tree: bits 0 to 30, so at most 31 such locks at
    once (bit 31 is the writer's). Any thread may take and return bits.

===============================================================================
*/
class PReaderMask {
public:
    static uint32_t acquire(); // the lowest free bit, 0 when all 31 are taken
    static void release(uint32_t bit);
    static uint32_t getInUse();
};

} // namespace VRDX
