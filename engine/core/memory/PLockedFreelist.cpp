/*
 * Takes the list's spin lock for the length of each call and forwards to PFreelist; freeAll takes
 * it once for the whole array, not per element.
 */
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

void PLockedFreelist::freeAll(void* const* elements, size_t count) {
    PSpinLockScope scope(lock);
    for (size_t i = 0; i < count; i++) {
        PFreelist::free(elements[i]);
    }
}

void PLockedFreelist::trim() {
    PSpinLockScope scope(lock);
    PFreelist::trim();
}

} // namespace VRDX
