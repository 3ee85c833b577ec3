#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/database/PObject.h"
#include "engine/core/types/PDataTypeInfo.h"

namespace VRDX::Testing {

/*
===============================================================================

    PTestDataObject

    A synthetic scene class that carries one data block, for the codec,
    loading and benchmark code: "TESTDATA" with the attributes dataType
    (the data type's name) and elementCount, its object part, then, when
    it holds elements, one child "TESTDATAVALUES" whose content is the
    block. values holds elementCount elements of dataType in memory order,
    in an engine-heap block that is not cleared (as a loader's would be).
    A load refuses (6) an unknown data type and blocks over MAX_BYTES.

===============================================================================
*/
class PTestDataObject : public PObject {
public:
    static constexpr uint64_t MAX_BYTES = 16u << 20;

    PTestDataObject(PDatabase* database, const char* id) : PObject(database, id) {}
    ~PTestDataObject() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;

    // Sets the type and count and makes values of that size (contents zero); false without memory.
    bool setBlock(uint32_t typeId, uint32_t count);
    size_t getByteSize() const { return (size_t)elementCount * dataType->totalBytes; }
    std::string getBytes() const { return std::string((const char*)values, getByteSize()); }

    const PDataTypeInfo* dataType = getDataTypeInfo(DATA_TYPE_UCHAR);
    uint32_t elementCount = 0;
    uint8_t* values = nullptr;

    static PElementType staticType;
    static PElementType valuesType; // "TESTDATAVALUES"
    static int32_t attributeDataType;
    static int32_t attributeElementCount;
};

// Registers "TESTDATA" and "TESTDATAVALUES" and sets the pooled instance size; before the type tables.
void registerTestDataTypes();

} // namespace VRDX::Testing
