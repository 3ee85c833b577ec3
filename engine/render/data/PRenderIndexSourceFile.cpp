/*
 * Reads an index source from its scene file element and writes it back. Both directions take the
 * attributes first, then the part of PRenderInterfaceBound, then the index values in a data
 * element of their own. Loading fixes the count and format before it reads the values, because
 * they size and type the block that the source then takes over. The index range comes from the
 * file, or is worked out again when its two bounds are equal.
 */
#include "engine/core/database/PParser.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PSceneFileValues.h"

namespace VRDX {

PResult PRenderIndexSource::load(PParser* parser) {
    const char* text = nullptr;
    if (parser->readStringAttribute(attributePrimitive, &text)) {
        // A name that findPrimitive does not know fails the load, while a missing attribute leaves
        // the primitive as it was.
        primitive = findPrimitive(text);
        if (primitive == PRIMITIVE_NONE) {
            return PE_CORRUPT_DATA;
        }
    }
    int32_t value = 0;
    if (parser->getAttribute(attributeMinimumIndex, &value)) {
        // The file holds signed integers, so only the bits are carried over: save writes
        // 4294967295 as -1 and this cast turns it back.
        minimumIndex = (uint32_t)value;
    }
    if (parser->getAttribute(attributeMaximumIndex, &value)) {
        maximumIndex = (uint32_t)value;
    }
    // A reversed range such as 10 to 4 becomes 0 to 0, and those equal bounds make the end of load
    // compute the range anew.
    if (minimumIndex > maximumIndex) {
        minimumIndex = 0;
        maximumIndex = 0;
    }
    if (parser->getAttribute(attributePrimitiveRestart, &value)) {
        // The presence of the attribute turns restart on, whatever its value, so 0 can be a
        // restart value too.
        primitiveRestart = 1;
        restartValue = (uint32_t)value;
    }
    uint32_t countInFile = 0;
    if (!readFileCount(parser, attributeCount, &countInFile) ||
        !parser->readStringAttribute(attributeFormat, &text)) {
        return PE_CORRUPT_DATA;
    }
    const PDataTypeInfo* formatInFile = getDataTypeInfo(getDataTypeId(text));
    // Indices are read and drawn at the width of their format: a count of anything else is no index data.
    if (formatInFile == nullptr || (countInFile != 0 && !isIndexFormat(formatInFile))) {
        return PE_CORRUPT_DATA;
    }
    count = countInFile;
    format = formatInFile;
    PResult result = PRenderInterfaceBound::load(parser);
    if (result != PE_NO_ERROR) {
        return result;
    }
    if (hasLocalData() && count != 0) {
        if (parser->getCurrentElement() != &dataElementType) {
            return PE_CORRUPT_DATA;
        }
        // The array grows as the indices arrive: a count the element does not hold is never allocated.
        void* block = nullptr;
        result = readFileValues(parser, format, count, INDEX_ALIGNMENT, INDEX_SPARE, &block);
        if (result != PE_NO_ERROR) {
            return result;
        }
        // The old indices are let go only once the new block has been read whole.
        freeIndices();
        indices = block;
        owned = true;
        capacity = count;
        parser->skipChildElement();
    }
    // This also holds for a real one-index range such as 7 to 7, which is simply worked out again.
    // A failure here does not fail the load.
    if (minimumIndex == maximumIndex) {
        (void)updateIndexRange();
    }
    return PE_NO_ERROR;
}

PResult PRenderIndexSource::save(PParser* writer) const {
    PResult result = PE_NO_ERROR;
    if (primitive != PRIMITIVE_NONE) {
        result = writer->writeAttribute(attributePrimitive, ATTRIBUTE_TEXT, getPrimitiveName(primitive));
    }
    const int32_t minimum = (int32_t)minimumIndex;
    const int32_t maximum = (int32_t)maximumIndex;
    const int32_t restart = (int32_t)restartValue;
    const int32_t countOut = (int32_t)count;
    if (result == PE_NO_ERROR && minimumIndex != 0) {
        result = writer->writeAttribute(attributeMinimumIndex, ATTRIBUTE_INT, &minimum);
    }
    if (result == PE_NO_ERROR && maximumIndex != 0) {
        result = writer->writeAttribute(attributeMaximumIndex, ATTRIBUTE_INT, &maximum);
    }
    // Written only with restart on, because load takes the attribute itself as the switch.
    if (result == PE_NO_ERROR && primitiveRestart != 0) {
        result = writer->writeAttribute(attributePrimitiveRestart, ATTRIBUTE_INT, &restart);
    }
    if (result == PE_NO_ERROR) {
        // A dynamic source may have been given no format by its producer.
        result =
            writer->writeAttribute(attributeFormat, ATTRIBUTE_TEXT,
                                   format != nullptr ? format->name : getDataTypeInfo(DATA_TYPE_NULL)->name);
    }
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeCount, ATTRIBUTE_INT, &countOut);
    }
    if (result == PE_NO_ERROR) {
        result = PRenderInterfaceBound::save(writer);
    }
    if (result != PE_NO_ERROR || !hasLocalData() || indices == nullptr || count == 0) {
        return result;
    }
    result = writer->beginElement(&dataElementType);
    if (result == PE_NO_ERROR) {
        result = writer->writeValues(format, indices, count);
    }
    return result == PE_NO_ERROR ? writer->endElement(&dataElementType) : result;
}

} // namespace VRDX
