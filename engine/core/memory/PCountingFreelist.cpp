#include "engine/core/memory/PCountingFreelist.h"

namespace VRDX {

void* PCountingFreelist::allocate() {
    void* element = PFreelist::allocate();
    if (element != nullptr && ++inUseCount > highWaterMark) {
        highWaterMark = inUseCount;
    }
    return element;
}

void PCountingFreelist::free(void* element) {
    PFreelist::free(element);
    inUseCount--;
}

} // namespace VRDX
