#include "engine/core/database/PReaderMask.h"

#include "engine/core/platform/PSpinLock.h"
#include "engine/core/threads/PReadWriteLock.h"

namespace VRDX {

static PSpinLock maskLock;
static uint32_t inUse = 0;

uint32_t PReaderMask::acquire() {
    PSpinLockScope scope(maskLock);
    const uint32_t free = ~inUse & PReadWriteLock::READER_BITS;
    const uint32_t bit = free & (0u - free);
    inUse |= bit;
    return bit;
}

void PReaderMask::release(uint32_t bit) {
    PSpinLockScope scope(maskLock);
    inUse &= ~bit;
}

uint32_t PReaderMask::getInUse() {
    PSpinLockScope scope(maskLock);
    return inUse;
}

} // namespace VRDX
