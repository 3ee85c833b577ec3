/*
 * Raises a peak after each successful allocation; calls through a PFreelist pointer skip it.
 */
#include "engine/core/memory/PCountingFreelist.h"

namespace VRDX {

void* PCountingFreelist::allocate() {
    void* element = PFreelist::allocate();
    if (element != nullptr && getInUseCount() > highWaterMark) {
        highWaterMark = getInUseCount();
    }
    return element;
}

} // namespace VRDX
