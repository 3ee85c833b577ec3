#pragma once

#include <cstddef>

#include "engine/core/memory/PFreelist.h"
#include "engine/core/platform/PSpinLock.h"

namespace VRDX {

/*
===============================================================================

    PLockedFreelist

    A free list any thread may use: allocate, free and trim hold one spin
    lock. grow is not locked; call it only while no other thread uses the
    list (for example to fill the list before starting workers).

===============================================================================
*/
class PLockedFreelist : public PFreelist {
public:
    PLockedFreelist(uint32_t elementSize, uint32_t growCount, const char* name)
        : PFreelist(elementSize, growCount, name) {}

    void* allocate();
    void free(void* element);
    void freeAll(void* const* elements, size_t count); // under one hold of the lock
    void trim();

private:
    PSpinLock lock;
};

} // namespace VRDX
