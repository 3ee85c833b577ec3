#include "engine/core/memory/PLockedFreelist.h"

namespace VRDX {

void* PLockedFreelist::allocate() {
    PSpinLockScope scope(lock);
    return PFreelist::allocate();
}

void PLockedFreelist::free(void* element) {
    PSpinLockScope scope(lock);
    PFreelist::free(element);
}

void PLockedFreelist::trim() {
    PSpinLockScope scope(lock);
    PFreelist::trim();
}

} // namespace VRDX
