/*
 * Creates, resizes and lays out the streams a network instance makes for its outputs, together
 * with the data block they view. PDynamicStreamSet owns both: setCount builds or drops streams
 * and, on request, the block, and destroy releases everything. The static layout functions work on
 * any block: data types are set first, then layoutOutputBlock derives strides, offsets and the
 * total size from them.
 */
#include "engine/modifiers/PDynamicStream.h"

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"

namespace VRDX {

PElementType PDynamicStream::staticType("DYNAMICSTREAM", &PObject::createFunction<PDynamicStream>,
                                        &PRenderStream::staticType, nullptr, 0);

namespace {

// A new object of the class in the owner's database under a name made unique from base, parented to the
// owner and marked not to be saved; null with the failure.
template <typename T> T* createOwned(PObject* owner, const char* base, PResult* result) {
    PDatabase* database = owner->getDatabase();
    PUniqueName name(database, "%s", base);
    if (name.getName() == nullptr) {
        *result = name.getResult();
        return nullptr;
    }
    // The not-saved flag and the parent link are applied by the callers, createBlock and setCount,
    // once the object exists.
    return database->createObject<T>(name.getName(), result);
}

constexpr uint32_t NOT_SAVED = 0x1;

} // namespace

// The streams go before the block because they view it. count is reset only after the loop, since
// slot uses it to choose between single and array. Clearing every member lets the destructor run
// this again after an explicit call.
void PDynamicStreamSet::destroy() {
    for (uint32_t i = 0; i < count; i++) {
        PDynamicStream** place = slot(i);
        delete *place;
        *place = nullptr;
    }
    PMemory::free(array);
    array = nullptr;
    count = 0;
    delete block;
    block = nullptr;
}

PResult PDynamicStreamSet::createBlock(PObject* owner) {
    PResult result = PE_NO_ERROR;
    PDataBlock* made = createOwned<PDataBlock>(owner, "dynamicBlock", &result);
    if (made == nullptr) {
        return result;
    }
    // The render interfaces never take the block over on their own: its data is the frame's buffer.
    made->setAutomaticBind(false);
    made->setFlags(made->getFlags() | NOT_SAVED);
    // The set takes ownership before the parent link is tried, so a block whose link fails is
    // still released by destroy.
    block = made;
    return setParentObject(made, owner);
}

PResult PDynamicStreamSet::setCount(PObject* owner, uint32_t newCount, bool makeBlock) {
    if (newCount == count) {
        return PE_NO_ERROR;
    }
    if (newCount < count) {
        for (uint32_t i = newCount; i < count; i++) {
            PDynamicStream** place = slot(i);
            delete *place;
            *place = nullptr;
        }
        // Going below two streams moves the survivor from the array to single, and it must be read
        // before the array is freed. From 3 to 1, streams 1 and 2 are deleted and array[0] moves
        // over; from 3 to 2 the array stays as it is.
        if (newCount < 2 && count >= 2) {
            single = newCount == 1 ? array[0] : nullptr;
            PMemory::free(array);
            array = nullptr;
        }
        count = newCount;
        return block != nullptr ? block->setStreamCount(count) : PE_NO_ERROR;
    }
    PDynamicStream** grown = nullptr;
    if (newCount >= 2) {
        // Allocating before anything is deleted means a failure here returns with the old streams
        // and count untouched.
        grown = (PDynamicStream**)PMemory::allocate((size_t)newCount * sizeof(PDynamicStream*));
        if (grown == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        // Creation may stop early, and slots it did not reach must read as null for get and for
        // later deletes.
        for (uint32_t i = 0; i < newCount; i++) {
            grown[i] = nullptr;
        }
    }
    // Growing makes every stream anew.
    for (uint32_t i = 0; i < count; i++) {
        PDynamicStream** place = slot(i);
        delete *place;
        *place = nullptr;
    }
    PMemory::free(array);
    array = grown;
    single = nullptr;
    count = newCount;

    PResult result = PE_NO_ERROR;
    if (block == nullptr && makeBlock) {
        result = createBlock(owner);
    }
    if (block != nullptr) {
        // The block follows the new count even if making it reported an error, but the earlier
        // error is the one returned.
        const PResult streams = block->setStreamCount(count);
        result = result != PE_NO_ERROR ? result : streams;
    }
    for (uint32_t k = 0; k < count && result == PE_NO_ERROR; k++) {
        PDynamicStream* stream = createOwned<PDynamicStream>(owner, "dynamicStream", &result);
        if (stream == nullptr) {
            break;
        }
        if (block != nullptr) {
            result = stream->setDataBlock(block, (int32_t)k, PLinkHandler::getDefault());
        }
        if (result == PE_NO_ERROR) {
            result = setParentObject(stream, owner);
        }
        stream->setFlags(stream->getFlags() | NOT_SAVED);
        // A stream that failed to link has not been stored in a slot yet, so it has to be deleted
        // here.
        if (result != PE_NO_ERROR) {
            delete stream;
            break;
        }
        *slot(k) = stream;
    }
    return result;
}

// With 100 elements, a float3 stream starts at 0 and ends at 1200, rounded up to 1280; a float2
// stream after it starts at 1280, ends at 2080 and brings the size to 2176.
PResult PDynamicStreamSet::layoutOutputBlock(PDataBlock* block, uint32_t elements, uint32_t limit) {
    if (block == nullptr) {
        return PE_NULL_POINTER;
    }
    block->setElementCount(elements);
    uint64_t offset = 0;
    bool wide = false;
    for (uint32_t k = 0; k < block->getStreamCount(); k++) {
        PStreamDescriptor descriptor = *block->getStream(k);
        // A sub-stream without a data type gets stride 0 and takes no room.
        const uint32_t stride = descriptor.dataType != nullptr ? descriptor.dataType->totalBytes : 0;
        descriptor.stride = stride;
        descriptor.offset = (uint32_t)offset;
        wide = wide || offset > 0xFFFFFFFFu;
        (void)block->setStreamDescriptor(k, descriptor);
        offset = (offset + (uint64_t)stride * elements + 127) & ~(uint64_t)127;
    }
    // The loop tests each offset before advancing it, so the final total needs its own test.
    wide = wide || offset > 0xFFFFFFFFu;
    // Only the size is recorded, with no data yet; a total beyond 32 bits is stored as the largest
    // 32-bit value.
    block->setExternalData(nullptr, wide ? 0xFFFFFFFFu : (uint32_t)offset);
    if (wide || (limit != 0 && offset > limit)) {
        return PE_INSUFFICIENT_DATA;
    }
    return PE_NO_ERROR;
}

PResult PDynamicStreamSet::setOutputDataType(PDataBlock* block, uint32_t k, const PDataTypeInfo* dataType) {
    if (block == nullptr || k >= block->getStreamCount()) {
        return PE_OUT_OF_RANGE;
    }
    // Working on a copy of the descriptor keeps the other fields. Stride and offset stay those of
    // the former type until layoutOutputBlock runs again.
    PStreamDescriptor descriptor = *block->getStream(k);
    descriptor.dataType = dataType;
    return block->setStreamDescriptor(k, descriptor);
}

} // namespace VRDX
