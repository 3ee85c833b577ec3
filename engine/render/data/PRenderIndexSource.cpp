/*
 * Keeps the index array of a piece of geometry, the range of vertex numbers it uses and the copies
 * bound to render interfaces in step. The array is either owned or the caller's, and the owned
 * flag decides whether replacing it also frees it. Changing the array or its layout marks the
 * bindings dirty, so that the render interface uploads it again. Filling the array does not update
 * the range: updateIndexRange has to follow, since drawing and the checks rely on it. The code
 * that reads indices picks their width from the format's base type.
 */
#include "engine/render/data/PRenderIndexSource.h"

#include <cstring>

#include "engine/core/base/PPrint.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PIndexRange.h"
#include "engine/render/interface/PRenderInterface.h"

namespace VRDX {

int32_t PRenderIndexSource::attributePrimitive = 0;
int32_t PRenderIndexSource::attributeMinimumIndex = 0;
int32_t PRenderIndexSource::attributeMaximumIndex = 0;
int32_t PRenderIndexSource::attributePrimitiveRestart = 0;
int32_t PRenderIndexSource::attributeFormat = 0;
int32_t PRenderIndexSource::attributeCount = 0;

static const PAttributeDescriptor indexSourceAttributes[] = {
    {"primitive", &PRenderIndexSource::attributePrimitive, ATTRIBUTE_TEXT},
    {"minimumIndex", &PRenderIndexSource::attributeMinimumIndex, ATTRIBUTE_INT},
    {"maximumIndex", &PRenderIndexSource::attributeMaximumIndex, ATTRIBUTE_INT},
    {"primitiveRestart", &PRenderIndexSource::attributePrimitiveRestart, ATTRIBUTE_INT},
    {"format", &PRenderIndexSource::attributeFormat, ATTRIBUTE_TEXT},
    {"count", &PRenderIndexSource::attributeCount, ATTRIBUTE_INT},
};

PElementType PRenderIndexSource::staticType("RENDERINDEXSOURCE", &PObject::createFunction<PRenderIndexSource>,
                                            &PRenderInterfaceBound::staticType, indexSourceAttributes);
// Given no create function, parent or attributes: it names the child element that holds the
// indices and makes no object of its own.
PElementType PRenderIndexSource::dataElementType("INDEXSOURCEDATA", nullptr, nullptr, nullptr, 0);

// Starts with the "NULL" entry instead of a null pointer, so format can be dereferenced before
// initialise has run.
PRenderIndexSource::PRenderIndexSource(PDatabase* database, const char* id)
    : PRenderInterfaceBound(database, id), format(getDataTypeInfo(DATA_TYPE_NULL)) {
}

// The bindings are released here and not left to the base class: once this destructor has
// finished, virtual calls no longer reach this class's releaseBoundData.
PRenderIndexSource::~PRenderIndexSource() {
    freeIndices();
    releaseAllBoundData();
}

// Refuses a null pointer as well as the "NULL" entry. The switches over the base type depend on
// this test, as their default case reads the array as 8-bit indices.
bool PRenderIndexSource::isIndexFormat(const PDataTypeInfo* type) {
    return type != nullptr && (type->baseTypeId == DATA_TYPE_UINT || type->baseTypeId == DATA_TYPE_USHORT ||
                               type->baseTypeId == DATA_TYPE_UCHAR);
}

PRenderBinding* PRenderIndexSource::createBoundData(PRenderInterface* renderInterface) {
    return renderInterface->createIndexSourceBinding(this);
}

PRenderBinding* PRenderIndexSource::updateBoundData(PRenderInterface* renderInterface,
                                                    PRenderBinding* binding, uint32_t dirty) {
    return renderInterface->uploadIndexSource(this, binding, dirty);
}

void PRenderIndexSource::releaseBoundData(PRenderInterface* renderInterface, PRenderBinding* binding) {
    renderInterface->releaseIndexSourceBinding(binding);
}

// Can rebuild after discardLocalData because that leaves format, count and primitive in place. The
// new array is zeroed and initialise resets the range, so both must be filled in again.
PResult PRenderIndexSource::createLocalData() {
    return initialise(format, count, primitive);
}

void PRenderIndexSource::discardLocalData() {
    // An array of the caller's is left alone. An owned one goes back through the local-data
    // manager, unlike in freeIndices, which hands it straight to the heap.
    if (owned && indices != nullptr) {
        (void)getLocalDataManager()->release(this, indices);
        indices = nullptr;
        owned = false;
    }
}

// For an external array this does nothing, not even clear the pointer; the callers that go on
// using the source store a new one right after.
void PRenderIndexSource::freeIndices() {
    if (owned) {
        PMemory::free(indices);
        indices = nullptr;
        owned = false;
    }
}

PResult PRenderIndexSource::initialise(const PDataTypeInfo* newFormat, uint32_t newCount,
                                       uint32_t newPrimitive) {
    // Checked before any member changes, so a refused format leaves the source as it was.
    if (!isIndexFormat(newFormat)) {
        return PE_INVALID_VALUE;
    }
    primitive = newPrimitive;
    minimumIndex = 0;
    maximumIndex = 0;
    if (hasLocalData()) {
        return allocateIndices(newFormat, newCount);
    }
    // Without local data just the count and format are recorded, with no array behind them.
    setExternalIndices(newCount, newFormat, nullptr);
    return PE_NO_ERROR;
}

PResult PRenderIndexSource::allocateIndices(const PDataTypeInfo* newFormat, uint32_t newCount) {
    if (hasLocalData()) {
        // The cast makes the product size_t, so a large count does not wrap at 32 bits. For 1000
        // indices of 2 bytes this gives 2000 + 16 = 2016 bytes.
        const size_t bytes = (size_t)newFormat->totalBytes * newCount + INDEX_SPARE;
        void* fresh = PMemory::allocateAligned(bytes, INDEX_ALIGNMENT);
        if (fresh == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        // Indices nobody writes save as zero, never as whatever the heap held before.
        std::memset(fresh, 0, bytes);
        // The old array goes once the new one exists, so running out of memory keeps the old
        // indices, count and format. The old contents are not carried over.
        freeIndices();
        indices = fresh;
        owned = true;
        capacity = newCount;
    }
    // Has to come before the two assignments below: it compares the new format and count with the
    // old ones.
    markBoundDataDirty(hasLocalData(), newFormat != format || newCount != count);
    count = newCount;
    format = newFormat;
    return PE_NO_ERROR;
}

void PRenderIndexSource::setExternalIndices(uint32_t newCount, const PDataTypeInfo* newFormat, void* data) {
    minimumIndex = 0;
    maximumIndex = 0;
    freeIndices();
    // Compares with the capacity still in place from the previous array, so it must precede the
    // assignments.
    markBoundDataDirty(data != nullptr, newCount != capacity);
    indices = data;
    count = newCount;
    capacity = newCount;
    format = newFormat;
}

void PRenderIndexSource::clear() {
    minimumIndex = 0;
    maximumIndex = 0;
    discardLocalData();
    // The "NULL" entry rather than no entry: every reader of the format may rely on having one.
    format = getDataTypeInfo(DATA_TYPE_NULL);
    // A count of 0 makes updateIndexRange refuse to scan and draw fall back to unindexed vertices.
    count = 0;
    capacity = 0;
    owned = false;
}

// The lowest and highest index at the format's width, restart values skipped when restart is on; false
// when no index counts. The caller has checked that there are indices in an index format.
bool PRenderIndexSource::scanIndexRange(uint32_t* lowest, uint32_t* highest) const {
    // The restart value is cut to the width of the indices before comparing. The default
    // 0xFFFFFFFF thus matches 0xFFFF in a 16-bit array and 0xFF in an 8-bit one.
    const bool restart = primitiveRestart != 0;
    switch (format->baseTypeId) {
    case DATA_TYPE_UINT:
        return restart ? findIndexRange((const uint32_t*)indices, count, restartValue, lowest, highest)
                       : findIndexRange((const uint32_t*)indices, count, lowest, highest);
    case DATA_TYPE_USHORT:
        return restart
                   ? findIndexRange((const uint16_t*)indices, count, (uint16_t)restartValue, lowest, highest)
                   : findIndexRange((const uint16_t*)indices, count, lowest, highest);
    default:
        return restart
                   ? findIndexRange((const uint8_t*)indices, count, (uint8_t)restartValue, lowest, highest)
                   : findIndexRange((const uint8_t*)indices, count, lowest, highest);
    }
}

PResult PRenderIndexSource::updateIndexRange() {
    // These two tests provide what scanIndexRange takes for granted: an array with at least one
    // index, in a format whose width is known.
    if (indices == nullptr || count == 0) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    if (!isIndexFormat(format)) {
        return PE_INVALID_VALUE;
    }
    return scanIndexRange(&minimumIndex, &maximumIndex) ? PE_NO_ERROR : PE_INVALID_VALUE;
}

bool PRenderIndexSource::fitsVertexCount(uint32_t vertexCount) const {
    // Without indices, draw passes vertexCount itself to drawArrays, so no vertex beyond it is
    // read.
    if (count == 0) {
        return true;
    }
    // The stored range is the cheap test and comes first. For 100 vertices a maximum of 99 passes
    // and 100 fails.
    if (maximumIndex >= vertexCount || !isIndexFormat(format)) {
        return false;
    }
    // The range may come from a file and need not hold every index: the indices themselves decide.
    uint32_t lowest = 0;
    uint32_t highest = 0;
    // With no array, or with nothing but restart values in it, the range test above stands.
    // Otherwise the scan can overrule it: a stored maximum of 10 does not help an array that
    // contains 500 when there are 100 vertices.
    return indices == nullptr || !scanIndexRange(&lowest, &highest) || highest < vertexCount;
}

bool PRenderIndexSource::checkIndexRange(uint32_t lowest, uint32_t highest) const {
    // Collects the outcome instead of returning at the first problem, so that one call reports as
    // many as it can.
    bool inside = true;
    if (minimumIndex < lowest) {
        printf("Render index source minimumIndex %d falls outside of specified range %d->%d\n",
               (int)minimumIndex, (int)lowest, (int)highest);
        inside = false;
    }
    if (maximumIndex > highest) {
        printf("Render index source maximumIndex %d falls outside of specified range %d->%d\n",
               (int)maximumIndex, (int)lowest, (int)highest);
        inside = false;
    }
    // Ends here because the array cannot be read without a known index width.
    if (!isIndexFormat(format)) {
        printf("Render index source has unrecognized index data type\n");
        return false;
    }
    if (indices == nullptr) {
        return inside;
    }
    const bool restart = primitiveRestart != 0;
    // The number of indices outside the source's own minimumIndex..maximumIndex, not outside
    // lowest..highest. Together with the two range tests above this covers both: indices within
    // the stored range, and that range within the limits asked for.
    uint32_t outside;
    switch (format->baseTypeId) {
    case DATA_TYPE_UINT:
        outside =
            restart ? checkIndices((const uint32_t*)indices, count, restartValue, minimumIndex, maximumIndex)
                    : checkIndices((const uint32_t*)indices, count, minimumIndex, maximumIndex);
        break;
    case DATA_TYPE_USHORT:
        outside = restart ? checkIndices((const uint16_t*)indices, count, (uint16_t)restartValue,
                                         minimumIndex, maximumIndex)
                          : checkIndices((const uint16_t*)indices, count, minimumIndex, maximumIndex);
        break;
    default:
        outside = restart ? checkIndices((const uint8_t*)indices, count, (uint8_t)restartValue, minimumIndex,
                                         maximumIndex)
                          : checkIndices((const uint8_t*)indices, count, minimumIndex, maximumIndex);
        break;
    }
    return inside && outside == 0;
}

bool PRenderIndexSource::draw(PRenderInterface* renderInterface, uint32_t vertexCount) {
    if (count == 0) {
        return renderInterface->drawArrays(primitive, 0, vertexCount);
    }
    return renderInterface->drawIndexSource(this);
}

PResult PRenderIndexSource::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PRenderInterfaceBound::copyInto(target, handler);
    PRenderIndexSource* copy = castTo<PRenderIndexSource>(target);
    // A target that is not an index source gets the base class part alone, and that part's result
    // is returned.
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    if (indices != nullptr) {
        result = copy->allocateIndices(format, count);
        // allocateIndices makes an array only if the copy keeps local data, so success alone does
        // not mean there is somewhere to copy to.
        if (result == PE_NO_ERROR && copy->owned) {
            // Copies the indices without the spare bytes, which allocateIndices has already zeroed
            // in the new array.
            std::memcpy(copy->indices, indices, (size_t)count * format->totalBytes);
        }
    } else {
        copy->setExternalIndices(count, format, nullptr);
    }
    // These follow the array set-up because setExternalIndices resets the range to 0 and would
    // wipe out copied values.
    copy->primitive = primitive;
    copy->primitiveRestart = primitiveRestart;
    copy->restartValue = restartValue;
    copy->minimumIndex = minimumIndex;
    copy->maximumIndex = maximumIndex;
    // The primitive and restart settings may differ even when count and format match, so the
    // copy's bindings are marked dirty regardless of what was marked above.
    copy->markBoundDataDirty(true, true);
    return result;
}

} // namespace VRDX
