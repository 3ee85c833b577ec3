/*
 * Keeps the shared attribute counter and table, and bounds-checks lookups.
 */
#include "engine/core/types/PAttributeDescriptor.h"

namespace VRDX {

int32_t PAttributeDescriptor::counter = 1;
const PAttributeDescriptor** PAttributeDescriptor::table = nullptr;
int32_t PAttributeDescriptor::tableSize = 0;

const PAttributeDescriptor* PAttributeDescriptor::get(int32_t index) {
    // While tableSize is 0 no index passes, so the null table is not read.
    return index >= 0 && index < tableSize ? table[index] : nullptr;
}

int32_t PAttributeDescriptor::getCounter() {
    return counter;
}

} // namespace VRDX
