/*
 * Defines a test object that owns a typed block of values and stores it in a child element of its
 * own. save writes the type name and count as attributes, then the PObject part, then the values,
 * and load reads them back in that order. valuesType is the record of the child element; load
 * compares the parser's current element with its address.
 */
#include "testing/database/PTestDataObject.h"

#include <cstring>

#include "engine/core/database/PParser.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX::Testing {

int32_t PTestDataObject::attributeDataType = 0;
int32_t PTestDataObject::attributeElementCount = 0;

static const PAttributeDescriptor dataAttributes[] = {
    {"dataType", &PTestDataObject::attributeDataType, ATTRIBUTE_TEXT},
    {"elementCount", &PTestDataObject::attributeElementCount, ATTRIBUTE_INT},
};

PElementType PTestDataObject::staticType("TESTDATA", &PObject::createFunction<PTestDataObject>,
                                         &PObject::staticType, dataAttributes);
PElementType PTestDataObject::valuesType("TESTDATAVALUES", nullptr, nullptr, nullptr, 0);

void registerTestDataTypes() {
    PTestDataObject::staticType.registerType();
    PTestDataObject::valuesType.registerType();
    PTestDataObject::staticType.setInstanceSize(sizeof(PTestDataObject));
}

PTestDataObject::~PTestDataObject() {
    PMemory::free(values);
}

bool PTestDataObject::setBlock(uint32_t typeId, uint32_t count) {
    dataType = getDataTypeInfo(typeId);
    elementCount = count;
    // The old content is not carried over. The new block starts zeroed, and a false return means
    // that the allocation failed.
    PMemory::free(values);
    values = (uint8_t*)PMemory::allocate(getByteSize());
    if (values != nullptr) {
        std::memset(values, 0, getByteSize());
    }
    return values != nullptr;
}

PResult PTestDataObject::load(PParser* parser) {
    const char* name = nullptr;
    int32_t count = 0;
    // Both attributes are read before PObject::load, because the parser is expected to stand on
    // the values element after that call.
    if (parser->readStringAttribute(attributeDataType, &name)) {
        dataType = getDataTypeInfo(getDataTypeId(name));
    }
    if (parser->getAttribute(attributeElementCount, &count)) {
        elementCount = (uint32_t)count;
    }
    // The product is taken in 64 bits so that a large count cannot wrap: 1073741824 elements of 4
    // bytes make 4294967296, which 32 bits would turn into 0. A negative count has become a very
    // large one through the cast above.
    if (dataType == nullptr || (uint64_t)elementCount * dataType->totalBytes > MAX_BYTES) {
        return PE_CORRUPT_DATA;
    }
    PMemory::free(values);
    values = (uint8_t*)PMemory::allocate(getByteSize());
    if (values == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    PResult result = PObject::load(parser);
    // An empty block has no values element, as save writes none, so loading ends here.
    if (result != PE_NO_ERROR || getByteSize() == 0) {
        return result;
    }
    if (parser->getCurrentElement() != &valuesType) {
        return PE_CORRUPT_DATA;
    }
    result = parser->readValues(dataType, values, elementCount);
    if (result == PE_NO_ERROR) {
        parser->skipChildElement();
    }
    return result;
}

PResult PTestDataObject::save(PParser* writer) const {
    // The attribute is declared ATTRIBUTE_INT and passed by address, hence a signed copy of the
    // unsigned count.
    const int32_t count = (int32_t)elementCount;
    PResult result = writer->writeAttribute(attributeDataType, ATTRIBUTE_TEXT, dataType->name);
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeElementCount, ATTRIBUTE_INT, &count);
    }
    if (result == PE_NO_ERROR) {
        result = PObject::save(writer);
    }
    if (result != PE_NO_ERROR || getByteSize() == 0) {
        return result;
    }
    result = writer->beginElement(&valuesType);
    if (result == PE_NO_ERROR) {
        result = writer->writeValues(dataType, values, elementCount);
    }
    return result == PE_NO_ERROR ? writer->endElement(&valuesType) : result;
}

} // namespace VRDX::Testing
