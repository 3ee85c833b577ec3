/*
 * Holds vertex streams in one buffer, described by an array of stream descriptors, and passes them
 * to render interfaces through bindings. The layout operations end in initialiseStreams, which
 * checks its input, replaces the descriptors and then sizes the buffer through setSize. The buffer
 * is either owned, and freed here, or lent by the block's user; the owned flag decides which.
 * Changes of size or buffer mark the bindings dirty so that they can be uploaded again.
 */
#include "engine/render/data/PDataBlock.h"

#include <cstring>

#include "engine/core/database/PByteOrder.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/interface/PRenderInterface.h"

namespace VRDX {

// The tables below hold the addresses of these ids, and load and save pass their values to the
// parser to name an attribute.
int32_t PDataBlock::attributeStreamCount = 0;
int32_t PDataBlock::attributeSize = 0;
int32_t PDataBlock::attributeElementCount = 0;
int32_t PDataBlock::attributeDataType = 0;
int32_t PDataBlock::attributeRenderType = 0;
int32_t PDataBlock::attributeStride = 0;
int32_t PDataBlock::attributeOffset = 0;

static const PAttributeDescriptor blockAttributes[] = {
    {"streamCount", &PDataBlock::attributeStreamCount, ATTRIBUTE_INT},
    {"size", &PDataBlock::attributeSize, ATTRIBUTE_INT},
    {"elementCount", &PDataBlock::attributeElementCount, ATTRIBUTE_INT},
};
static const PAttributeDescriptor streamAttributes[] = {
    {"dataType", &PDataBlock::attributeDataType, ATTRIBUTE_TEXT},
    {"renderType", &PDataBlock::attributeRenderType, ATTRIBUTE_TEXT},
    {"stride", &PDataBlock::attributeStride, ATTRIBUTE_INT},
    {"offset", &PDataBlock::attributeOffset, ATTRIBUTE_INT},
};

PElementType PDataBlock::staticType("DATABLOCK", &PObject::createFunction<PDataBlock>,
                                    &PRenderInterfaceBound::staticType, blockAttributes);
// Streams and data have no create function: they are not objects of their own but children that
// the block's load reads itself.
PElementType PDataBlock::streamElementType("DATABLOCKSTREAM", nullptr, nullptr, streamAttributes);
PElementType PDataBlock::dataElementType("DATABLOCKDATA", nullptr, nullptr, nullptr, 0);

PDataBlock::PDataBlock(PDatabase* database, const char* id) : PRenderInterfaceBound(database, id) {
}

PDataBlock::~PDataBlock() {
    freeData();
    PMemory::free(streams);
    // Bindings are released here because a virtual call made from the base destructor would no
    // longer reach this class's releaseBoundData.
    releaseAllBoundData();
}

PRenderBinding* PDataBlock::createBoundData(PRenderInterface* renderInterface) {
    return renderInterface->createDataBlockBinding(this);
}

PRenderBinding* PDataBlock::updateBoundData(PRenderInterface* renderInterface, PRenderBinding* binding,
                                            uint32_t dirty) {
    return renderInterface->uploadDataBlock(this, binding, dirty);
}

void PDataBlock::releaseBoundData(PRenderInterface* renderInterface, PRenderBinding* binding) {
    renderInterface->releaseDataBlockBinding(binding);
}

// Lent data is only forgotten, not freed. The size stays as it is, so callers that change it store
// the new one themselves.
void PDataBlock::freeData() {
    if (owned) {
        PMemory::free(data);
    }
    data = nullptr;
    owned = false;
}

PResult PDataBlock::reallocate(uint32_t bytes) {
    // The sum is made in size_t: in 32 bits, 4294967288 + 16 would wrap to 8.
    uint8_t* fresh = (uint8_t*)PMemory::allocateAligned((size_t)bytes + DATA_SPARE, DATA_ALIGNMENT);
    if (fresh == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    // Bytes nobody writes save as zero, never as whatever the heap held before.
    std::memset(fresh, 0, (size_t)bytes + DATA_SPARE);
    // The old buffer goes only once the new one exists, so a failed allocation leaves the block as
    // it was.
    freeData();
    data = fresh;
    owned = true;
    return PE_NO_ERROR;
}

PResult PDataBlock::createLocalData() {
    return size != 0 ? reallocate(size) : PE_NO_ERROR;
}

// Lent data is left in place. The size is kept too, so createLocalData can later make a buffer of
// the same size, though zeroed.
void PDataBlock::discardLocalData() {
    if (owned && data != nullptr) {
        (void)getLocalDataManager()->release(this, data);
        data = nullptr;
        owned = false;
    }
}

PResult PDataBlock::setSize(uint32_t bytes) {
    if (hasLocalData()) {
        const PResult result = reallocate(bytes);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    // Marked before the size is stored, since the second argument compares the new size with the
    // old one. Without local data nothing is allocated and just the number changes.
    markBoundDataDirty(hasLocalData(), bytes != size);
    size = bytes;
    return PE_NO_ERROR;
}

PResult PDataBlock::setStreamDescriptor(uint32_t index, const PStreamDescriptor& descriptor) {
    if (index >= streamCount) {
        return PE_OUT_OF_RANGE;
    }
    streams[index] = descriptor;
    return PE_NO_ERROR;
}

// The block keeps the pointer without copying, so the bytes must outlive its use of them. owned is
// false afterwards in either case, which keeps freeData from freeing them.
void PDataBlock::setExternalData(uint8_t* bytes, uint32_t bytesSize) {
    if (owned) {
        freeData();
    }
    markBoundDataDirty(true, bytesSize != size);
    data = bytes;
    size = bytesSize;
}

PResult PDataBlock::setStreamCount(uint32_t count) {
    return resizeStreams(count, false);
}

PResult PDataBlock::resizeStreams(uint32_t count, bool keep) {
    PStreamDescriptor* fresh = nullptr;
    if (count != 0) {
        fresh = (PStreamDescriptor*)PMemory::allocate((size_t)count * sizeof(PStreamDescriptor));
        if (fresh == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
    }
    // Growing from 4 to 8 with keep carries 4 descriptors over and adds 4 defaults; shrinking from
    // 8 to 3 carries 3. Without keep all are defaults.
    const uint32_t kept = keep ? umin(count, streamCount) : 0;
    const PDataTypeInfo* none = getDataTypeInfo(DATA_TYPE_NULL);
    // Each slot is filled because the allocation is raw memory, and swapEndian follows dataType
    // without a null check.
    for (uint32_t i = 0; i < count; i++) {
        fresh[i] = i < kept ? streams[i] : PStreamDescriptor{&PRenderDataType::none, none, 0, 0};
    }
    PMemory::free(streams);
    streams = fresh;
    streamCount = count;
    return PE_NO_ERROR;
}

// Two types of 12 and 8 bytes over 100 elements give a stride of 20 for both streams, offsets 0
// and 12, and a size of 2000. Null entries and oversized layouts are turned away before the old
// descriptors are touched.
PResult PDataBlock::initialiseStreams(uint32_t elements, uint32_t count,
                                      const PStreamDescription* descriptions) {
    if (descriptions == nullptr) {
        return PE_NULL_POINTER;
    }
    uint64_t stride = 0;
    for (uint32_t i = 0; i < count; i++) {
        if (descriptions[i].renderType == nullptr || descriptions[i].dataType == nullptr) {
            return PE_INVALID_VALUE;
        }
        stride += descriptions[i].dataType->totalBytes;
    }
    // Computed in 64 bits so the limit can be tested: a stride of 20 over 300000000 elements is
    // 6000000000 bytes, more than 32 bits hold, and is refused.
    const uint64_t bytes = stride * elements;
    if (bytes > UINT32_MAX) {
        return PE_OUT_OF_RANGE;
    }
    PResult result = setStreamCount(count);
    if (result != PE_NO_ERROR) {
        return result;
    }
    uint32_t offset = 0;
    for (uint32_t i = 0; i < count; i++) {
        streams[i] = {descriptions[i].renderType, descriptions[i].dataType, (uint32_t)stride, offset};
        offset += descriptions[i].dataType->totalBytes;
    }
    result = setSize((uint32_t)bytes);
    if (result == PE_NO_ERROR) {
        elementCount = elements;
    }
    return result;
}

PResult PDataBlock::initialiseSingleStream(uint32_t elements, const PDataTypeInfo* type,
                                           const PRenderDataType* renderType) {
    const PStreamDescription description = {renderType, type};
    return initialiseStreams(elements, 1, &description);
}

PResult PDataBlock::initialiseFromTypeIds(uint32_t elements, uint32_t count, const PStreamTypeId* pairs) {
    if (pairs == nullptr) {
        return PE_NULL_POINTER;
    }
    // The ids are all resolved once before anything is allocated, so a bad pair leaves the block
    // unchanged.
    for (uint32_t i = 0; i < count; i++) {
        if (getDataTypeInfo(pairs[i].dataTypeId) == nullptr || pairs[i].renderType == nullptr) {
            return PE_INVALID_VALUE;
        }
    }
    PMemoryHolder holder(PMemory::allocate((size_t)count * sizeof(PStreamDescription)));
    PStreamDescription* descriptions = (PStreamDescription*)holder.get();
    if (count != 0 && descriptions == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    for (uint32_t i = 0; i < count; i++) {
        descriptions[i] = {pairs[i].renderType, getDataTypeInfo(pairs[i].dataTypeId)};
    }
    return initialiseStreams(elements, count, descriptions);
}

// Reversing bytes twice restores them, so the same pass serves load and save. The target must hold
// the whole layout, as there is no bounds check here.
void PDataBlock::swapEndian(void* target) const {
    for (uint32_t s = 0; s < streamCount; s++) {
        const PStreamDescriptor& stream = streams[s];
        const uint32_t componentSize = stream.dataType->componentSize;
        // Single bytes have no order to reverse, and other sizes are left as they are.
        if (componentSize != 2 && componentSize != 4) {
            continue;
        }
        const size_t elementBytes = (size_t)stream.dataType->componentCount * componentSize;
        for (uint32_t e = 0; e < elementCount; e++) {
            // Stepping by the stride passes over the other streams' bytes between two elements.
            // The size_t cast keeps the product from wrapping at 32 bits where size_t is wider.
            uint8_t* element = (uint8_t*)target + stream.offset + (size_t)e * stream.stride;
            swapComponents(element, element, elementBytes, componentSize);
        }
    }
}

PResult PDataBlock::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PRenderInterfaceBound::copyInto(target, handler);
    PDataBlock* block = castTo<PDataBlock>(target);
    // A target that is not a data block has received the base part, and that result is returned.
    if (result != PE_NO_ERROR || block == nullptr) {
        return result;
    }
    result = block->setStreamCount(streamCount);
    if (result != PE_NO_ERROR) {
        return result;
    }
    if (streamCount != 0) {
        // The descriptors are copied flat, so both blocks point at the same render type and data
        // type entries.
        std::memcpy(block->streams, streams, (size_t)streamCount * sizeof(PStreamDescriptor));
    }
    block->elementCount = elementCount;
    result = block->setSize(size);
    // The bytes follow only if both blocks have a buffer once setSize has run; a block without one
    // gets the layout alone.
    if (result == PE_NO_ERROR && data != nullptr && block->data != nullptr) {
        std::memcpy(block->data, data, size);
    }
    return result;
}

} // namespace VRDX
