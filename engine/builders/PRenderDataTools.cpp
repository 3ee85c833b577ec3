/*
 * Rewrites the vertex data behind render streams: it packs, converts, interleaves and de-indexes
 * elements, and it finds, prints and destroys the objects that hold them. The conversions build a
 * new data block beside the old one, fill it, and move the stream over with setDataBlock. A holder
 * owns the new block until that move succeeds, so a failure before it deletes the block and leaves
 * the stream on its old data. The stream's descriptor, with offset, stride and type, drives the
 * reads, and the copies made by extractStream are the common input of the type conversion and the
 * index expansion. Functions over segment sets and databases apply the per-source work in turn and
 * stop at the first failure.
 */
#include "engine/builders/PRenderDataTools.h"

#include <cstring>

#include "engine/builders/internal/PUniqueObject.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/platform/PArray.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/core/types/PPackedFloat.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/interface/PPrimitive.h"
#include "engine/render/nodes/PVisibleRenderNode.h"

namespace VRDX::Extra {

namespace {

// The component kind the tools convert by: the base type, except that "11_11_10" words (stored as "uint")
// are a kind of their own.
uint32_t kindOf(const PDataTypeInfo* info) {
    // The id has to be tested first: by base type alone these words would count as plain unsigned
    // integers, which the conversions here do not handle.
    return info->id == DATA_TYPE_11_11_10 ? DATA_TYPE_11_11_10 : info->baseTypeId;
}

// Whether every element of the descriptor lies inside the block's data.
bool elementsFit(const PDataBlock* block, const PStreamDescriptor* descriptor) {
    const uint64_t count = block->getElementCount();
    // Returning early for an empty block also keeps count - 1 below from wrapping round to a huge
    // number.
    if (count == 0) {
        return true;
    }
    // The last element needs only its own bytes, not a full stride. With offset 12, stride 32, 10
    // elements and 12-byte elements the end is 12 + 9 * 32 + 12 = 312, so a block of 312 bytes is
    // enough.
    const uint64_t end =
        (uint64_t)descriptor->offset + (count - 1) * descriptor->stride + descriptor->dataType->totalBytes;
    return end <= block->getSize();
}

// One float in [-1, 1] of the tools' conversions into the component kind, written at out.
void convertComponent(uint32_t kind, float value, uint8_t* out) {
    // The multi-byte results are written with memcpy, so out needs no particular alignment. A kind
    // without a case writes nothing; compressStream admits only kinds listed here to the loop that
    // calls this.
    switch (kind) {
    case DATA_TYPE_SHORT: {
        const int16_t converted = floatToShort(value);
        std::memcpy(out, &converted, sizeof converted);
        break;
    }
    case DATA_TYPE_USHORT: {
        const uint16_t converted = floatToUShort(value);
        std::memcpy(out, &converted, sizeof converted);
        break;
    }
    case DATA_TYPE_UCHAR:
        *out = floatToUByte(value);
        break;
    case DATA_TYPE_HALF: {
        const uint16_t converted = floatToHalf(value);
        std::memcpy(out, &converted, sizeof converted);
        break;
    }
    case DATA_TYPE_SHORTUN: {
        // The plain integer value, clamped and truncated; NaN gives 0.
        float clamped = value;
        // NaN is the only value that differs from itself. It has to be replaced before the cast,
        // as do values beyond the 16-bit range, because converting them to int16_t is undefined.
        if (clamped != clamped) {
            clamped = 0.0f;
        } else if (clamped > 32767.0f) {
            clamped = 32767.0f;
        } else if (clamped < -32768.0f) {
            clamped = -32768.0f;
        }
        // The cast drops the fraction towards zero: 1.9 gives 1, -1.9 gives -1, and 40000 has
        // already become 32767.
        const int16_t converted = (int16_t)clamped;
        std::memcpy(out, &converted, sizeof converted);
        break;
    }
    default:
        break;
    }
}

// The float of one stored component of the kind.
float readComponent(uint32_t kind, const uint8_t* in) {
    // The reverse of convertComponent. Floats and packed 11_11_10 words have no case because
    // decompressStream deals with them before it gets here.
    switch (kind) {
    case DATA_TYPE_SHORT: {
        int16_t value;
        std::memcpy(&value, in, sizeof value);
        return shortToFloat(value);
    }
    case DATA_TYPE_USHORT: {
        uint16_t value;
        std::memcpy(&value, in, sizeof value);
        return ushortToFloat(value);
    }
    case DATA_TYPE_UCHAR:
        return ubyteToFloat(*in);
    case DATA_TYPE_HALF: {
        uint16_t value;
        std::memcpy(&value, in, sizeof value);
        return halfToFloat(value);
    }
    case DATA_TYPE_SHORTUN: {
        int16_t value;
        std::memcpy(&value, in, sizeof value);
        return (float)value;
    }
    default:
        return 0.0f;
    }
}

// A stream's place before a tool moved it, to put it back when a later step fails.
struct StreamPlace {
    // These pointers own nothing. The old block has to stay alive until the move is finished,
    // which holds because the tools that use this do not delete it.
    PRenderStream* stream;
    PDataBlock* block;
    int32_t subStream;
};

void restore(const StreamPlace* places, size_t count) {
    for (size_t i = 0; i < count; i++) {
        // Back onto a block the stream was linked to a moment ago; nothing else can be done if it fails.
        (void)places[i].stream->setDataBlock(places[i].block, places[i].subStream,
                                             PLinkHandler::getDefault());
    }
}

// Whether every index lies below count: the index format's base type picks the width.
PResult checkIndices(const PRenderIndexSource* indexSource, uint32_t count) {
    const PDataTypeInfo* format = indexSource->getFormat();
    const uint32_t base = format != nullptr ? format->baseTypeId : DATA_TYPE_NONE;
    const void* indices = indexSource->getIndices();
    const uint32_t indexCount = indexSource->getCount();
    if (base != DATA_TYPE_UINT && base != DATA_TYPE_USHORT && base != DATA_TYPE_UCHAR) {
        return PE_INVALID_VALUE;
    }
    // An empty index source may have a null pointer, since the loop below then reads nothing.
    if (indexCount != 0 && indices == nullptr) {
        return PE_NULL_POINTER;
    }
    for (uint32_t i = 0; i < indexCount; i++) {
        const uint32_t index = base == DATA_TYPE_UINT     ? ((const uint32_t*)indices)[i]
                               : base == DATA_TYPE_USHORT ? ((const uint16_t*)indices)[i]
                                                          : ((const uint8_t*)indices)[i];
        // Valid indices run from 0 to count - 1: with 100 elements, 99 passes and 100 is refused.
        // With a count of 0, the first index present already fails.
        if (index >= count) {
            return PE_INVALID_VALUE;
        }
    }
    return PE_NO_ERROR;
}

// Copies the picked elements back to back into destination. The caller provides room for
// indexCount elements, plus four more when stripJoin is set and there are indices. The index type
// only changes how wide each read is.
template <typename Index>
PResult gather(void* destination, const Index* indices, uint32_t indexCount, const void* source,
               uint32_t sourceCount, uint32_t elementSize, bool stripJoin) {
    if (destination == nullptr || indices == nullptr || source == nullptr) {
        return PE_NULL_POINTER;
    }
    // A complete pass over the indices comes before the first write, so a call refused for a bad
    // index leaves destination as it was.
    for (uint32_t i = 0; i < indexCount; i++) {
        if ((uint32_t)indices[i] >= sourceCount) {
            return PE_INVALID_VALUE;
        }
    }
    uint8_t* out = (uint8_t*)destination;
    const uint8_t* elements = (const uint8_t*)source;
    // Each call copies one element and moves out forward, so the order of the calls is the order
    // of the elements in the result.
    auto put = [&](Index index) {
        std::memcpy(out, elements + (size_t)index * elementSize, elementSize);
        out += elementSize;
    };
    // The first index is written three times in all, and the last likewise: 0 1 2 3 becomes 0 0 0
    // 1 2 3 3 3. The repeats form triangles of no area, so strips laid end to end can be drawn as
    // one. Two extra elements in front, an even number, keep the winding of the original
    // triangles.
    if (stripJoin && indexCount != 0) {
        put(indices[0]);
        put(indices[0]);
    }
    for (uint32_t i = 0; i < indexCount; i++) {
        put(indices[i]);
    }
    if (stripJoin && indexCount != 0) {
        put(indices[indexCount - 1]);
        put(indices[indexCount - 1]);
    }
    return PE_NO_ERROR;
}

// One stream as the elements the index source picks, in a new block.
PResult expandStream(PRenderStream* stream, const PRenderIndexSource* indexSource) {
    PResult result = PE_NO_ERROR;
    // The old elements are first copied out tightly packed, so the gathering below can find
    // element i at i * size whatever stride and offset the old block had.
    PMemoryHolder elements(extractStream(stream, &result));
    if (elements.get() == nullptr) {
        return result;
    }
    const PDataTypeInfo* dataType = stream->getDataTypeName();
    const uint32_t sourceCount = stream->getElementCount();
    const uint32_t indexCount = indexSource->getCount();
    // Only triangle strips get the joining repeats; other primitives are expanded one element per
    // index.
    const bool strip = indexSource->getPrimitive() == PRIMITIVE_TRIANGLE_STRIP;
    const uint32_t base =
        indexSource->getFormat() != nullptr ? indexSource->getFormat()->baseTypeId : DATA_TYPE_NONE;
    if (base != DATA_TYPE_UINT && base != DATA_TYPE_USHORT && base != DATA_TYPE_UCHAR) {
        return PE_INVALID_VALUE;
    }
    // The four joining elements are allowed for before the 32-bit addition below, so that count
    // cannot wrap to a small number and make the new block too small.
    if ((uint64_t)indexCount + 4 > UINT32_MAX) {
        return PE_OUT_OF_RANGE;
    }
    // A strip of 6 indices needs 10 elements and a list of 6 needs 6. An empty strip gets no extra
    // elements because it has no first or last index to repeat.
    const uint32_t count = indexCount + (strip && indexCount != 0 ? 4 : 0);
    POwner<PDataBlock> block(
        createUniqueObject<PDataBlock>(stream->getDatabase(), "deindexedBlock", &result));
    if (block == nullptr) {
        return result;
    }
    result = block->initialiseSingleStream(count, dataType, stream->getRenderType());
    if (result != PE_NO_ERROR) {
        return result;
    }
    // An empty result skips the gathering, which answers PE_NULL_POINTER for null pointers even
    // when there is nothing to copy.
    if (count != 0) {
        const void* indices = indexSource->getIndices();
        const uint32_t size = dataType->totalBytes;
        // The cast chooses the gatherByIndex overload, and with it the width at which the indices
        // are read. It must match the base type, or the indices would be read at the wrong step.
        result = base == DATA_TYPE_UINT ? gatherByIndex(block->getData(), (const uint32_t*)indices,
                                                        indexCount, elements.get(), sourceCount, size, strip)
                 : base == DATA_TYPE_USHORT
                     ? gatherByIndex(block->getData(), (const uint16_t*)indices, indexCount, elements.get(),
                                     sourceCount, size, strip)
                     : gatherByIndex(block->getData(), (const uint8_t*)indices, indexCount, elements.get(),
                                     sourceCount, size, strip);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    // The block the stream leaves is not deleted here; other streams may still be reading from it,
    // as interleaved ones do.
    result = stream->setDataBlock(block.get(), 0, PLinkHandler::getDefault());
    if (result != PE_NO_ERROR) {
        return result;
    }
    (void)block.release(); // the stream's block now, kept by the database
    return PE_NO_ERROR;
}

// Each stream of the database's data sources leaves its block and comes back to it, so that what was bound
// for the old layout is made again.
PResult reattachStreams(PDatabase* database) {
    for (PDatabase::TypeIterator it(database, &PRenderDataSource::staticType); it.get() != nullptr;
         it.next()) {
        PRenderDataSource* source = static_cast<PRenderDataSource*>(it.get());
        for (uint32_t i = 0; i < source->getStreamCount(); i++) {
            PRenderStream* stream = source->getStream(i);
            if (stream == nullptr) {
                continue;
            }
            // Block and sub-stream have to be read before the detaching call, which replaces both
            // with null and -1.
            PDataBlock* block = stream->getDataBlock();
            const int32_t subStream = stream->getSubStream();
            PResult result = stream->setDataBlock(nullptr, -1, PLinkHandler::getDefault());
            if (result == PE_NO_ERROR) {
                result = stream->setDataBlock(block, subStream, PLinkHandler::getDefault());
            }
            if (result != PE_NO_ERROR) {
                return result;
            }
        }
    }
    return PE_NO_ERROR;
}

// Stops at the first set that fails; sets expanded before it stay expanded.
PResult expandSegmentSets(PDatabase* database) {
    for (PDatabase::TypeIterator it(database, &PSegmentSet::staticType); it.get() != nullptr; it.next()) {
        const PResult result = expandSegmentSetIndices(static_cast<PSegmentSet*>(it.get()));
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    return PE_NO_ERROR;
}

// One round over every database, in ascending id order, each under its writer lock.
PResult forEachDatabaseLocked(PResult (*work)(PDatabase* database)) {
    // The walk goes by id and not by pointer, so a database deleted between two steps does not
    // break it. An id of 0 both starts the walk and marks its end.
    for (PDatabaseKey id = PLinkResolver::getNextDatabaseId(0); id != 0;
         id = PLinkResolver::getNextDatabaseId(id)) {
        PDatabase* database = PLinkResolver::lockDatabase(id, false);
        if (database == nullptr) {
            continue; // deleted since the id was read
        }
        const PResult result = work(database);
        // Unlocked before the result is looked at, so a failure does not return with the database
        // still locked.
        database->unlock();
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    return PE_NO_ERROR;
}

bool isSourceOf(const PRenderStreamInstance* instance, const PRenderDataSource* source) {
    for (uint32_t i = 0; i < instance->getSourceCount(); i++) {
        if (instance->getSource(i) == source) {
            return true;
        }
    }
    return false;
}

// The sharing test of findSharedSegmentSet, and the render type test when one is given.
bool isSharedBy(const PSegmentSet* set, const PVisibleRenderNode* node, const PRenderDataType* renderType) {
    // The first half checks that each segment present is drawn by some stream instance of the
    // node. For a set of A and B, an instance drawing only A leaves B undrawn and the answer is
    // false.
    for (uint32_t s = 0; s < set->getSegmentCount(); s++) {
        const PRenderDataSource* segment = set->getSegment(s);
        if (segment == nullptr) {
            continue;
        }
        // A search that finds no stream of the type returns an index at or past the stream count,
        // hence the comparison with >=.
        if (renderType != nullptr &&
            segment->findStreamByRenderType(renderType, 0) >= segment->getStreamCount()) {
            return false;
        }
        bool drawn = false;
        for (const PRenderInstance* i = node->getRenderInstanceList(); i != nullptr && !drawn; i = i->next) {
            const PRenderStreamInstance* instance = castTo<PRenderStreamInstance>(i);
            drawn = instance != nullptr && isSourceOf(instance, segment);
        }
        if (!drawn) {
            return false;
        }
    }
    // The second half checks the other direction: each stream instance must draw at least one
    // segment of the set. If a third instance draws only a source from another set, the node does
    // not share this one. Instances of other kinds are ignored.
    for (const PRenderInstance* i = node->getRenderInstanceList(); i != nullptr; i = i->next) {
        const PRenderStreamInstance* instance = castTo<PRenderStreamInstance>(i);
        if (instance == nullptr) {
            continue;
        }
        bool drawsSet = false;
        for (uint32_t k = 0; k < instance->getSourceCount() && !drawsSet; k++) {
            const PRenderDataSource* source = instance->getSource(k);
            drawsSet = source != nullptr && source->getParentObject() == set;
        }
        if (!drawsSet) {
            return false;
        }
    }
    return true;
}

// Whether a stream of the block's database other than the ones already detached still uses the block.
bool isBlockInUse(const PDataBlock* block) {
    // Walks the streams of the whole database for one block, so the cost grows with the number of
    // streams times the number of blocks asked about.
    for (PDatabase::TypeIterator it(block->getDatabase(), &PRenderStream::staticType); it.get() != nullptr;
         it.next()) {
        if (static_cast<const PRenderStream*>(it.get())->getDataBlock() == block) {
            return true;
        }
    }
    return false;
}

} // namespace

const PStreamDescriptor* getStreamDescriptor(const PRenderStream* stream) {
    // The sub-stream is tested for being negative before the cast below, where -1 would turn into
    // 4294967295. A detached stream has a null block and sub-stream -1.
    if (stream == nullptr || stream->getDataBlock() == nullptr || stream->getSubStream() < 0) {
        return nullptr;
    }
    return stream->getDataBlock()->getStream((uint32_t)stream->getSubStream());
}

uint32_t getStreamStride(const PRenderStream* stream) {
    const PStreamDescriptor* descriptor = getStreamDescriptor(stream);
    return descriptor != nullptr ? descriptor->stride : 0;
}

// Returns a new packed copy that the caller owns. A stream without a usable descriptor counts as
// having no elements rather than as an error, so callers that need real data have to test for the
// block themselves.
void* extractStream(const PRenderStream* stream, PResult* result) {
    if (stream == nullptr) {
        setResult(result, PE_NULL_POINTER);
        return nullptr;
    }
    const PStreamDescriptor* descriptor = getStreamDescriptor(stream);
    const uint32_t count = descriptor != nullptr ? stream->getElementCount() : 0;
    const uint32_t size = descriptor != nullptr ? descriptor->dataType->totalBytes : 0;
    // Data and bounds are checked only when there is something to copy, so an empty block without
    // data is accepted.
    if (count != 0 && size != 0) {
        const PDataBlock* block = stream->getDataBlock();
        if (block->getData() == nullptr) {
            setResult(result, PE_INSUFFICIENT_INFORMATION);
            return nullptr;
        }
        if (!elementsFit(block, descriptor)) {
            setResult(result, PE_CORRUPT_DATA);
            return nullptr;
        }
    }
    PMemoryHolder packed(PMemory::allocate((size_t)count * size));
    if (packed.get() == nullptr) {
        setResult(result, PE_OUT_OF_MEMORY);
        return nullptr;
    }
    if (count != 0 && size != 0) {
        const uint8_t* in = stream->getDataBlock()->getData() + descriptor->offset;
        uint8_t* out = (uint8_t*)packed.get();
        for (uint32_t i = 0; i < count; i++) {
            // Closes the gaps between elements. With 12-byte elements at a stride of 32, element 2
            // is read 64 bytes after the stream's offset and written at byte 24.
            std::memcpy(out + (size_t)i * size, in + (size_t)i * descriptor->stride, size);
        }
    }
    setResult(result, PE_NO_ERROR);
    return packed.release();
}

float* decompressStream(const PRenderStream* stream, uint32_t* componentsOut, PResult* result) {
    if (stream == nullptr) {
        setResult(result, PE_NULL_POINTER);
        return nullptr;
    }
    const PDataTypeInfo* dataType = stream->getDataTypeName();
    const uint32_t kind = kindOf(dataType);
    // A packed word holds three values in one stored unit, so its component count is fixed at 3
    // here instead of being taken from the type.
    const uint32_t components = kind == DATA_TYPE_11_11_10 ? 3 : dataType->componentCount;
    switch (kind) {
    case DATA_TYPE_FLOAT:
    case DATA_TYPE_SHORT:
    case DATA_TYPE_USHORT:
    case DATA_TYPE_UCHAR:
    case DATA_TYPE_HALF:
    case DATA_TYPE_11_11_10:
    case DATA_TYPE_SHORTUN:
        break;
    // Other kinds are refused before memory is allocated and before componentsOut is written.
    default:
        setResult(result, PE_INVALID_VALUE);
        return nullptr;
    }
    PMemoryHolder packed(extractStream(stream, result));
    if (packed.get() == nullptr) {
        return nullptr;
    }
    // Written before the second allocation, so the caller may find it filled in even when the
    // function then returns null for lack of memory.
    if (componentsOut != nullptr) {
        *componentsOut = components;
    }
    // Float data needs no conversion, so the packed copy itself is handed over. In the other cases
    // the holder frees that copy and a separate array is returned.
    if (kind == DATA_TYPE_FLOAT) {
        return (float*)packed.release();
    }
    const size_t count = stream->getElementCount();
    // The size is that of the floats, not of the stored data: 100 elements of three halves take
    // 600 bytes in and 1200 bytes out.
    float* values = (float*)PMemory::allocate(count * components * sizeof(float));
    if (values == nullptr) {
        setResult(result, PE_OUT_OF_MEMORY);
        return nullptr;
    }
    const uint8_t* in = (const uint8_t*)packed.get();
    if (kind == DATA_TYPE_11_11_10) {
        for (size_t i = 0; i < count; i++) {
            uint32_t word;
            std::memcpy(&word, in + i * 4, sizeof word);
            unpack11_11_10(word, &values[3 * i], &values[3 * i + 1], &values[3 * i + 2]);
        }
    } else {
        const uint32_t componentSize = dataType->componentSize;
        // Elements are packed, so the loop runs over components in one flat count. For three
        // halves, component y of element 2 is number 2 * 3 + 1 = 7 and is read at byte 14.
        for (size_t i = 0; i < count * components; i++) {
            values[i] = readComponent(kind, in + i * componentSize);
        }
    }
    return values;
}

PResult compressStream(PRenderStream* stream, uint32_t targetBaseType) {
    if (stream == nullptr) {
        return PE_NULL_POINTER;
    }
    const PDataTypeInfo* dataType = stream->getDataTypeName();
    // A stream already of the wanted kind succeeds at once, even without a data block, so
    // repeating the call does no harm.
    if (kindOf(dataType) == targetBaseType) {
        return PE_NO_ERROR;
    }
    const uint32_t components = dataType->componentCount;
    // Only float streams of up to four components are converted. Going from one compressed kind to
    // another is refused, and so is a stream of packed words, whose base type is not float.
    if (dataType->baseTypeId != DATA_TYPE_FLOAT || components > 4) {
        return PE_INVALID_VALUE;
    }
    uint32_t targetId;
    switch (targetBaseType) {
    case DATA_TYPE_SHORT:
    case DATA_TYPE_USHORT:
    case DATA_TYPE_UCHAR:
    case DATA_TYPE_HALF:
    case DATA_TYPE_SHORTUN:
        // Relies on the type ids of one base type following each other by component count,
        // starting with the single component: three halves are DATA_TYPE_HALF + 2. Reordering
        // those ids would make this pick a wrong type.
        targetId = targetBaseType + components - 1;
        break;
    case DATA_TYPE_11_11_10:
        // One word packs exactly x, y and z: fewer components would be read from the next element.
        if (components != 3) {
            return PE_INVALID_VALUE;
        }
        targetId = DATA_TYPE_11_11_10;
        break;
    default:
        return PE_INVALID_VALUE;
    }
    // This test is needed because extractStream treats a missing block as an empty stream, which
    // would otherwise be given a new empty block.
    if (stream->getDataBlock() == nullptr || stream->getDataBlock()->getData() == nullptr) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    PResult result = PE_NO_ERROR;
    PMemoryHolder packed(extractStream(stream, &result));
    if (packed.get() == nullptr) {
        return result;
    }
    const PDataTypeInfo* target = getDataTypeInfo(targetId);
    const uint32_t count = stream->getElementCount();
    POwner<PDataBlock> block(
        createUniqueObject<PDataBlock>(stream->getDatabase(), "compressedStream", &result));
    if (block == nullptr) {
        return result;
    }
    result = block->initialiseSingleStream(count, target, stream->getRenderType());
    if (result != PE_NO_ERROR) {
        return result;
    }
    const float* in = (const float*)packed.get();
    uint8_t* out = block->getData();
    if (targetId == DATA_TYPE_11_11_10) {
        for (uint32_t i = 0; i < count; i++) {
            uint32_t word;
            packFloat3To11_11_10(&word, in[3 * i], in[3 * i + 1], in[3 * i + 2]);
            std::memcpy(out + (size_t)i * 4, &word, sizeof word);
        }
    } else {
        const size_t values = (size_t)count * components;
        for (size_t i = 0; i < values; i++) {
            // Input and output share the same flat component count and differ only in step. For
            // halves, component 4 is read from float 4 and written at byte 8.
            convertComponent(targetBaseType, in[i], out + i * target->componentSize);
        }
    }
    block->markBoundDataDirty(true, false);
    // Remembered before the move, because the stream reports the new block once it is attached.
    PDataBlock* previous = stream->getDataBlock();
    const int32_t previousSubStream = stream->getSubStream();
    result = stream->setDataBlock(block.get(), 0, PLinkHandler::getDefault());
    if (result != PE_NO_ERROR) {
        // The holder deletes the new block on return, so the stream must be put back on its old
        // one first and not keep a link to deleted memory.
        const StreamPlace place = {stream, previous, previousSubStream};
        restore(&place, 1);
        return result;
    }
    (void)block.release(); // the stream's block now, kept by the database
    return PE_NO_ERROR;
}

PResult compressStreamToHalf(PRenderStream* stream) {
    return compressStream(stream, DATA_TYPE_HALF);
}

// Moves the streams of one source into a single new block with one shared layout. Everything is
// collected and the data copied while the streams still sit on their old blocks; only the last
// loop moves them.
PResult interleaveSourceStreams(PRenderDataSource* source) {
    if (source == nullptr) {
        return PE_NULL_POINTER;
    }
    // The streams in their new order (the odd-sized one last) and where each was.
    PArray<StreamPlace> places;
    PArray<PStreamDescription> layout;
    PRenderStream* odd = nullptr;
    uint32_t elementCount = 0;
    for (uint32_t i = 0; i < source->getStreamCount(); i++) {
        PRenderStream* stream = source->getStream(i);
        if (stream == nullptr) {
            continue;
        }
        const PStreamDescriptor* descriptor = getStreamDescriptor(stream);
        if (descriptor == nullptr || stream->getDataBlock()->getData() == nullptr) {
            return PE_INSUFFICIENT_INFORMATION;
        }
        // Bounds are checked here because the copy further down reads the old blocks directly
        // instead of going through extractStream.
        if (!elementsFit(stream->getDataBlock(), descriptor)) {
            return PE_CORRUPT_DATA;
        }
        if (!places.isEmpty() && stream->getElementCount() != elementCount) {
            return PE_INVALID_VALUE;
        }
        elementCount = stream->getElementCount();
        // At most one element type may have an odd size, and it is held back to go last. Laid end
        // to end, sizes 12, 4 and 3 start at 0, 12 and 16, whereas 3 in front would push the
        // others to odd offsets.
        if (descriptor->dataType->totalBytes % 2 != 0) {
            if (odd != nullptr) {
                return PE_INVALID_VALUE;
            }
            odd = stream;
            continue;
        }
        // Places and layout are filled in step, so entry j of one describes entry j of the other.
        // The later loops use j as the sub-stream number in the new block.
        if (!places.push({stream, stream->getDataBlock(), stream->getSubStream()}) ||
            !layout.push({descriptor->renderType, descriptor->dataType})) {
            return PE_OUT_OF_MEMORY;
        }
    }
    if (odd != nullptr) {
        const PStreamDescriptor* descriptor = getStreamDescriptor(odd);
        if (!places.push({odd, odd->getDataBlock(), odd->getSubStream()}) ||
            !layout.push({descriptor->renderType, descriptor->dataType})) {
            return PE_OUT_OF_MEMORY;
        }
    }
    // A source without streams succeeds without a block being made.
    if (places.isEmpty()) {
        return PE_NO_ERROR;
    }

    PResult result = PE_NO_ERROR;
    POwner<PDataBlock> block(
        createUniqueObject<PDataBlock>(source->getDatabase(), "interleavedBlock", &result));
    if (block == nullptr) {
        return result;
    }
    result = block->initialiseStreams(elementCount, (uint32_t)layout.size(), layout.data());
    if (result != PE_NO_ERROR) {
        return result;
    }
    for (size_t j = 0; j < places.size(); j++) {
        // This reads the old layout, which works only while the stream is still attached to its
        // old block. That is why the copying finishes for each stream before the first one is
        // moved.
        const PStreamDescriptor* from = getStreamDescriptor(places[j].stream);
        const PStreamDescriptor* to = block->getStream((uint32_t)j);
        const uint8_t* in = places[j].block->getData() + from->offset;
        uint8_t* out = block->getData() + to->offset;
        for (uint32_t e = 0; e < elementCount; e++) {
            // Each side advances by its own stride while only the element's own bytes are copied.
            // A 12-byte position may thus go from a stride of 12 to one of 24, leaving the other
            // 12 bytes to its neighbours.
            std::memcpy(out + (size_t)e * to->stride, in + (size_t)e * from->stride,
                        from->dataType->totalBytes);
        }
    }
    for (size_t j = 0; j < places.size(); j++) {
        result = places[j].stream->setDataBlock(block.get(), (int32_t)j, PLinkHandler::getDefault());
        if (result != PE_NO_ERROR) {
            // The count j + 1 includes the stream whose move just failed. If stream 2 fails,
            // streams 0, 1 and 2 are put back, and later ones have not left their old blocks.
            restore(places.data(), j + 1);
            return result;
        }
    }
    (void)block.release(); // the streams' block now, kept by the database
    return PE_NO_ERROR;
}

// Each source gets a block of its own; streams of different segments are not merged. After a
// failure the sources already done stay interleaved.
PResult interleaveSegmentSet(PSegmentSet* segmentSet) {
    if (segmentSet == nullptr) {
        return PE_NULL_POINTER;
    }
    for (uint32_t i = 0; i < segmentSet->getSegmentCount(); i++) {
        PRenderDataSource* source = segmentSet->getSegment(i);
        if (source == nullptr) {
            continue;
        }
        const PResult result = interleaveSourceStreams(source);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    return PE_NO_ERROR;
}

PResult expandIndexedSources() {
    const PResult result = forEachDatabaseLocked(expandSegmentSets);
    // Streams are reattached only in a second round, once the sets of every database visited have
    // been expanded without failure. An error in the first round skips the second.
    return result != PE_NO_ERROR ? result : forEachDatabaseLocked(reattachStreams);
}

PResult expandSegmentSetIndices(PSegmentSet* segmentSet) {
    if (segmentSet == nullptr) {
        return PE_NULL_POINTER;
    }
    for (uint32_t i = 0; i < segmentSet->getSegmentCount(); i++) {
        PRenderDataSource* source = segmentSet->getSegment(i);
        // Sources without streams are passed over, so an index source on one of them stays in
        // place.
        if (source == nullptr || source->getStreamCount() == 0) {
            continue;
        }
        const PResult result = expandSourceIndices(source);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    return PE_NO_ERROR;
}

PResult expandSourceIndices(PRenderDataSource* source) {
    if (source == nullptr) {
        return PE_NULL_POINTER;
    }
    PRenderIndexSource* indexSource = source->getIndexSource();
    // A source without indices already has its elements in drawing order, so this counts as
    // success and makes repeated calls harmless.
    if (indexSource == nullptr) {
        return PE_NO_ERROR;
    }
    // Every index is checked against every stream first, so that a bad index leaves the whole source as it
    // was instead of some streams expanded and others not.
    for (uint32_t i = 0; i < source->getStreamCount(); i++) {
        const PRenderStream* stream = source->getStream(i);
        if (stream != nullptr) {
            const PResult result = checkIndices(indexSource, stream->getElementCount());
            if (result != PE_NO_ERROR) {
                return result;
            }
        }
    }
    for (uint32_t i = 0; i < source->getStreamCount(); i++) {
        PRenderStream* stream = source->getStream(i);
        if (stream != nullptr) {
            // Each stream is expanded by the same indices, so the streams keep matching element
            // for element. Indices 0 1 2 2 1 3 over 4 elements give 6 elements in each stream.
            const PResult result = expandStream(stream, indexSource);
            if (result != PE_NO_ERROR) {
                return result;
            }
        }
    }
    // Primitive and ownership are read before the index source is detached, since it may be
    // deleted just below.
    const uint32_t primitive = indexSource->getPrimitive();
    const bool owned = indexSource->getParentObject() == source;
    // Detached before the deletion, so the source does not point at a deleted object. An index
    // source whose parent is something else is only unlinked and stays alive.
    source->setIndexSource(nullptr);
    if (owned) {
        delete indexSource;
    }
    // With the indices gone, the source itself has to say how its elements are to be drawn, so it
    // takes over the primitive the index source had.
    source->setPrimitive(primitive);
    return PE_NO_ERROR;
}

// The three overloads differ only in index width and share gather, so their checks and the strip
// joining are the same.
PResult gatherByIndex(void* destination, const uint8_t* indices, uint32_t indexCount, const void* source,
                      uint32_t sourceCount, uint32_t elementSize, bool stripJoin) {
    return gather(destination, indices, indexCount, source, sourceCount, elementSize, stripJoin);
}

PResult gatherByIndex(void* destination, const uint16_t* indices, uint32_t indexCount, const void* source,
                      uint32_t sourceCount, uint32_t elementSize, bool stripJoin) {
    return gather(destination, indices, indexCount, source, sourceCount, elementSize, stripJoin);
}

PResult gatherByIndex(void* destination, const uint32_t* indices, uint32_t indexCount, const void* source,
                      uint32_t sourceCount, uint32_t elementSize, bool stripJoin) {
    return gather(destination, indices, indexCount, source, sourceCount, elementSize, stripJoin);
}

PResult destroySegmentSet(PSegmentSet* segmentSet) {
    if (segmentSet == nullptr) {
        return PE_NULL_POINTER;
    }
    // Interleaved streams share a block: each block is collected once, every stream of the set detached,
    // and only then are the blocks deleted that no other stream uses.
    PArray<PDataBlock*> blocks;
    for (uint32_t s = 0; s < segmentSet->getSegmentCount(); s++) {
        const PRenderDataSource* source = segmentSet->getSegment(s);
        // The source is tested in the loop condition, so a missing segment is passed over without
        // entering the loop.
        for (uint32_t i = 0; source != nullptr && i < source->getStreamCount(); i++) {
            PRenderStream* stream = source->getStream(i);
            PDataBlock* block = stream != nullptr ? stream->getDataBlock() : nullptr;
            if (block == nullptr) {
                continue;
            }
            bool listed = false;
            // Three streams interleaved in one block give one entry in the list. A second entry
            // would delete the block twice.
            for (PDataBlock* other : blocks) {
                listed = listed || other == block;
            }
            if (!listed && !blocks.push(block)) {
                return PE_OUT_OF_MEMORY;
            }
            // A failure here returns with the set and its blocks undeleted, though the streams
            // handled so far are already detached.
            const PResult result = stream->setDataBlock(nullptr, -1, PLinkHandler::getDefault());
            if (result != PE_NO_ERROR) {
                return result;
            }
        }
    }
    for (PDataBlock* block : blocks) {
        // The set's own streams no longer count as users after the detaching above, so a block
        // found in use belongs to a stream outside the set and is kept.
        if (!isBlockInUse(block)) {
            delete block;
        }
    }
    // After this the caller's pointer is no longer valid. On the failing returns above, the set
    // still exists.
    delete segmentSet;
    return PE_NO_ERROR;
}

// Candidates come from the parents of the sources that the node's stream instances draw, and the
// first one to pass isSharedBy is returned. The caller does not become its owner. A null
// renderType leaves out the stream type test.
PSegmentSet* findSharedSegmentSet(const PVisibleRenderNode* node, const PRenderDataType* renderType) {
    if (node == nullptr) {
        return nullptr;
    }
    for (const PRenderInstance* i = node->getRenderInstanceList(); i != nullptr; i = i->next) {
        const PRenderStreamInstance* instance = castTo<PRenderStreamInstance>(i);
        for (uint32_t k = 0; instance != nullptr && k < instance->getSourceCount(); k++) {
            const PRenderDataSource* source = instance->getSource(k);
            PSegmentSet* set = source != nullptr ? castTo<PSegmentSet>(source->getParentObject()) : nullptr;
            // The full check is needed because one drawn source shows only that the set is used,
            // not that the node draws the whole of it.
            if (set != nullptr && isSharedBy(set, node, renderType)) {
                return set;
            }
        }
    }
    return nullptr;
}

void printRenderInstanceSources(const PRenderInstance* renderInstance) {
    if (renderInstance == nullptr) {
        return;
    }
    const PRenderStreamInstance* instance = castTo<PRenderStreamInstance>(renderInstance);
    if (instance == nullptr) {
        printf("VRDX::Extra::printRenderInstanceSources: The specified render instance (%s) is not a render "
               "stream instance\n",
               renderInstance->getID());
        return;
    }
    printf("RenderStreamInstance %s has %d sources\n", instance->getID(), (int)instance->getSourceCount());
    for (uint32_t k = 0; k < instance->getSourceCount(); k++) {
        const PRenderDataSource* source = instance->getSource(k);
        // Missing sources and streams are printed under their own index instead of being dropped,
        // so the printed numbers match the positions used by getSource and getStream.
        if (source == nullptr) {
            printf("\t%d: is NULL\n", (int)k);
            continue;
        }
        printf("\t%d: is %s with %d streams\n", (int)k, source->getID(), (int)source->getStreamCount());
        for (uint32_t i = 0; i < source->getStreamCount(); i++) {
            const PRenderStream* stream = source->getStream(i);
            if (stream == nullptr) {
                printf("\t\t%d: is NULL\n", (int)i);
                continue;
            }
            const PRenderDataType* renderType = stream->getRenderType();
            const PDataTypeInfo* dataType = stream->getDataTypeName();
            // Names are fetched with a null test at each step, because passing a null pointer to
            // %s is undefined.
            const char* renderName = renderType != nullptr ? renderType->getName() : nullptr;
            const char* dataName = dataType != nullptr ? dataType->name : nullptr;
            printf("\t\t%d: is of render type %s and data type %s\n", (int)i,
                   renderName != nullptr ? renderName : "UNKNOWN",
                   dataName != nullptr ? dataName : "UNKNOWN");
        }
    }
}

} // namespace VRDX::Extra
