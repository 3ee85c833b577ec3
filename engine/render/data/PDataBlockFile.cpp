/*
 * Reads and writes a data block as attributes for its counts and size, one child element per
 * stream, and a data child with the raw bytes. Loading takes the counts first, because loadStream
 * checks each stream's extent against the element count and size already stored in the block. The
 * data is read last and byte-swapped in place, which needs the stream descriptors to be complete.
 * Saving emits the same order and swaps a copy instead.
 */
#include <cstring>

#include "engine/core/database/PParser.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PSceneFileValues.h"

namespace VRDX {

// Every byte that swapEndian and the back ends touch for this stream must lie inside the block's size.
static bool streamFits(const PStreamDescriptor& stream, uint32_t elementCount, uint32_t size) {
    // An empty block touches no bytes, and elementCount - 1 below would wrap to 4294967295.
    if (elementCount == 0) {
        return true;
    }
    const PDataTypeInfo* type = stream.dataType;
    // The larger of the two sizes counts, since swapEndian walks componentSize x componentCount
    // bytes whatever totalBytes says.
    const uint64_t elementBytes =
        umax<uint64_t>(type->totalBytes, (uint64_t)type->componentSize * type->componentCount);
    // The end of the last element decides: offset 12, stride 20, 100 elements of 8 bytes end at 12
    // + 1980 + 8 = 2000, which just fits a size of 2000. The 64-bit product keeps large file
    // values from wrapping past the test.
    return stream.offset + (uint64_t)(elementCount - 1) * stream.stride + elementBytes <= size;
}

PResult PDataBlock::loadStream(PParser* parser, PStreamDescriptor* descriptor) const {
    if (parser->getCurrentElement() != &streamElementType) {
        return PE_CORRUPT_DATA;
    }
    const char* text = nullptr;
    if (parser->readStringAttribute(attributeRenderType, &text)) {
        const PRenderDataType* renderType = PRenderDataType::find(text);
        // An unknown or absent render type is tolerated and leaves the default descriptor's value,
        // whereas a missing stride, offset or data type fails the load, as the bytes could not be
        // laid out.
        if (renderType != nullptr) {
            descriptor->renderType = renderType;
        }
    }
    int32_t stride = 0;
    int32_t offset = 0;
    if (!parser->getAttribute(attributeStride, &stride) || !parser->getAttribute(attributeOffset, &offset) ||
        !parser->readStringAttribute(attributeDataType, &text)) {
        return PE_CORRUPT_DATA;
    }
    const PDataTypeInfo* type = getDataTypeInfo(getDataTypeId(text));
    if (type == nullptr) {
        return PE_CORRUPT_DATA;
    }
    descriptor->dataType = type;
    descriptor->stride = (uint32_t)stride;
    // A negative offset turns into a huge one, -4 into 4294967292, and streamFits then refuses it
    // for a block of 2000 bytes with elements.
    descriptor->offset = (uint32_t)offset;
    if (!streamFits(*descriptor, elementCount, size)) {
        return PE_CORRUPT_DATA;
    }
    // Moves the parser past this stream, so the next check of the current element sees the
    // following child.
    parser->skipChildElement();
    return PE_NO_ERROR;
}

PResult PDataBlock::load(PParser* parser) {
    uint32_t streamsInFile = 0;
    uint32_t elementsInFile = 0;
    uint32_t sizeInFile = 0;
    if (!readFileCount(parser, attributeStreamCount, &streamsInFile) ||
        !readFileCount(parser, attributeElementCount, &elementsInFile) ||
        !readFileCount(parser, attributeSize, &sizeInFile)) {
        return PE_CORRUPT_DATA;
    }
    // The descriptors and the buffer are made as the children that back them arrive, not from the counts.
    elementCount = elementsInFile;
    freeData();
    // Stored directly, because setSize could allocate a buffer of whatever size the file claims.
    size = sizeInFile;
    PResult result = setStreamCount(umin(streamsInFile, FILE_LIST_START));
    if (result == PE_NO_ERROR) {
        result = PRenderInterfaceBound::load(parser);
    }
    for (uint32_t i = 0; i < streamsInFile && result == PE_NO_ERROR; i++) {
        // All descriptors made so far are filled, so the list grows; keep carries over the streams
        // already loaded.
        if (i == streamCount) {
            result = resizeStreams(nextListCapacity(streamCount, streamsInFile), true);
        }
        if (result == PE_NO_ERROR) {
            result = loadStream(parser, &streams[i]);
        }
    }
    // Without local data the block is complete here and no data child is asked for.
    if (result != PE_NO_ERROR || !hasLocalData()) {
        return result;
    }
    // save writes no data child for size 0, so none is expected. The block still gets a buffer,
    // holding just the spare bytes.
    if (size == 0) {
        return reallocate(0);
    }
    if (parser->getCurrentElement() != &dataElementType) {
        return PE_CORRUPT_DATA;
    }
    void* block = nullptr;
    // Read as single bytes, since the component sizes differ by stream and swapEndian applies them
    // afterwards. Alignment and spare bytes match those of reallocate.
    result =
        readFileValues(parser, getDataTypeInfo(DATA_TYPE_UCHAR), size, DATA_ALIGNMENT, DATA_SPARE, &block);
    if (result != PE_NO_ERROR) {
        return result;
    }
    data = (uint8_t*)block;
    owned = true;
    // Each stream has passed streamFits by now, which is what keeps this swap inside the buffer.
    swapEndian(data);
    parser->skipChildElement();
    return PE_NO_ERROR;
}

PResult PDataBlock::saveStream(PParser* writer, const PStreamDescriptor& descriptor) const {
    // The file identifies a data type by its name, so a stream without one cannot be written.
    if (descriptor.dataType == nullptr || descriptor.dataType->name == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    const char* renderTypeName =
        descriptor.renderType != nullptr ? descriptor.renderType->getName() : nullptr;
    // Attributes are signed; values above 2147483647 go out negative and the casts in loadStream
    // turn them back.
    const int32_t offset = (int32_t)descriptor.offset;
    const int32_t stride = (int32_t)descriptor.stride;
    PResult result = writer->beginElement(&streamElementType);
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeRenderType, ATTRIBUTE_TEXT,
                                        renderTypeName != nullptr ? renderTypeName
                                                                  : PRenderDataType::none.getName());
    }
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeDataType, ATTRIBUTE_TEXT, descriptor.dataType->name);
    }
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeOffset, ATTRIBUTE_INT, &offset);
    }
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeStride, ATTRIBUTE_INT, &stride);
    }
    return result == PE_NO_ERROR ? writer->endEmptyElement() : result;
}

PResult PDataBlock::save(PParser* writer) const {
    const int32_t streamsOut = (int32_t)streamCount;
    const int32_t sizeOut = (int32_t)size;
    const int32_t elementsOut = (int32_t)elementCount;
    PResult result = writer->writeAttribute(attributeStreamCount, ATTRIBUTE_INT, &streamsOut);
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeSize, ATTRIBUTE_INT, &sizeOut);
    }
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeElementCount, ATTRIBUTE_INT, &elementsOut);
    }
    if (result == PE_NO_ERROR) {
        // The base part goes between the block's attributes and its streams, where load reads it.
        result = PRenderInterfaceBound::save(writer);
    }
    for (uint32_t i = 0; i < streamCount && result == PE_NO_ERROR; i++) {
        result = saveStream(writer, streams[i]);
    }
    if (result != PE_NO_ERROR || !hasLocalData() || data == nullptr || size == 0) {
        return result;
    }
    // Files hold the file byte order; the block's own buffer stays as it is.
    PMemoryHolder copy(PMemory::allocate(size));
    if (copy.get() == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    std::memcpy(copy.get(), data, size);
    swapEndian(copy.get());
    result = writer->beginElement(&dataElementType);
    if (result == PE_NO_ERROR) {
        // Written as plain bytes because the copy is already in file order.
        result = writer->writeValues(getDataTypeInfo(DATA_TYPE_UCHAR), copy.get(), size);
    }
    return result == PE_NO_ERROR ? writer->endElement(&dataElementType) : result;
}

} // namespace VRDX
