#pragma once

#include <cstdint>
#include <vector>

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
    block. values holds elementCount elements of dataType in memory order.
    A load refuses (6) an unknown data type and blocks over MAX_BYTES.

===============================================================================
*/
class PTestDataObject : public PObject {
public:
    static constexpr uint64_t MAX_BYTES = 16u << 20;

    PTestDataObject(PDatabase* database, const char* id) : PObject(database, id) {}

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;

    // Sets the type and count and sizes values to match (contents zero).
    void setBlock(uint32_t typeId, uint32_t count);

    const PDataTypeInfo* dataType = getDataTypeInfo(DATA_TYPE_UCHAR);
    uint32_t elementCount = 0;
    std::vector<uint8_t> values;

    static PElementType staticType;
    static PElementType valuesType; // "TESTDATAVALUES"
    static int32_t attributeDataType;
    static int32_t attributeElementCount;
};

// Registers "TESTDATA" and "TESTDATAVALUES" and sets the pooled instance size; before the type tables.
void registerTestDataTypes();

} // namespace VRDX::Testing
