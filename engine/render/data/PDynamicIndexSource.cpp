/*
 * Implements an index source that only describes its indices: the binding and local-data hooks do
 * nothing, and initialise is the one method here that changes state.
 */
#include "engine/render/data/PDynamicIndexSource.h"

namespace VRDX {

PElementType PDynamicIndexSource::staticType("DYNAMICINDEXSOURCE",
                                             &PObject::createFunction<PDynamicIndexSource>,
                                             &PRenderIndexSource::staticType, nullptr, 0);

PRenderBinding* PDynamicIndexSource::createBoundData(PRenderInterface*) {
    return nullptr;
}

PRenderBinding* PDynamicIndexSource::updateBoundData(PRenderInterface*, PRenderBinding*, uint32_t) {
    return nullptr;
}

void PDynamicIndexSource::releaseBoundData(PRenderInterface*, PRenderBinding*) {
}

PResult PDynamicIndexSource::createLocalData() {
    return PE_NO_ERROR;
}

void PDynamicIndexSource::discardLocalData() {
}

PResult PDynamicIndexSource::initialise(const PDataTypeInfo* newFormat, uint32_t newCount,
                                        uint32_t newPrimitive) {
    // The comparison needs the old format and count, so this runs before they are overwritten. A
    // change of primitive alone passes false as the second argument.
    markBoundDataDirty(true, newFormat != format || newCount != count);
    format = newFormat;
    count = newCount;
    primitive = newPrimitive;
    return PE_NO_ERROR;
}

} // namespace VRDX
