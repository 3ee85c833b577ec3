#pragma once

#include <cstddef>

#include "engine/core/platform/PMemory.h"

namespace VRDX {

/*
===============================================================================

    PMemoryBase

    An empty base whose class operators new and delete use the engine heap.
    new answers null when the heap is exhausted (no exception), so callers
    test the pointer. The placement forms stay visible for classes that
    construct their instances in memory they took elsewhere (instance pools).

===============================================================================
*/
class PMemoryBase {
public:
    static void* operator new(size_t bytes) noexcept { return PMemory::allocate(bytes); }
    static void operator delete(void* block) noexcept { PMemory::free(block); }
    static void* operator new(size_t bytes, void* place) noexcept { return place; }
    static void operator delete(void* block, void* place) noexcept {}
};

} // namespace VRDX
