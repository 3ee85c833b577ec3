#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/interface/PRenderFlag.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/PTestCodec.h"
#include "testing/render/RecordingRenderInterface.h"
#include "testing/render/RenderRecordsTest.h"
#include "testing/render/RenderRecords.h"

namespace VRDX::Testing {

// The render records join the registry before the runtime builds the type tables.
struct RenderDataRecords {
    RenderDataRecords() { registerRenderRecords(); }
};

// A test codec that also keeps the bytes of every data element it writes.
class ByteCodec : public PTestCodec {
public:
    using PTestCodec::PTestCodec;
    PResult writeValues(const PDataTypeInfo* dataType, const void* source, uint32_t count) override {
        const uint8_t* first = (const uint8_t*)source;
        written.emplace_back(first, first + (size_t)count * dataType->totalBytes);
        return PTestCodec::writeValues(dataType, source, count);
    }
    std::vector<std::vector<uint8_t>> written;
};

// Scripts the start of a DATABLOCK with the attributes every block has; the caller adds further
// attributes and the children, then ends it.
inline PTestCodec& scriptBlockStart(PTestCodec& codec, const char* id, int32_t streamCount,
                                    int32_t elementCount, int32_t size) {
    return codec.element("DATABLOCK")
        .text(PObject::attributeId, id)
        .number(PDataBlock::attributeStreamCount, streamCount)
        .number(PDataBlock::attributeElementCount, elementCount)
        .number(PDataBlock::attributeSize, size);
}

// Scripts one DATABLOCKSTREAM child; without a render type it has no renderType attribute.
inline void scriptBlockStream(PTestCodec& codec, const char* dataType, int32_t stride, int32_t offset,
                              const char* renderType = nullptr) {
    codec.element("DATABLOCKSTREAM").text(PDataBlock::attributeDataType, dataType);
    if (renderType != nullptr) {
        codec.text(PDataBlock::attributeRenderType, renderType);
    }
    codec.number(PDataBlock::attributeStride, stride).number(PDataBlock::attributeOffset, offset);
    codec.end();
}

// The runtime with the render records and a database "render" to work in.
class RenderDataTest : public RenderRecordsTest<RenderDataRecords> {
protected:
    RenderDataTest() : RenderRecordsTest("render") {}

    // Loads the codec's script into the database; the object of that id, or null.
    template <typename T> T* load(PTestCodec& codec, const char* id, PResult expected = PE_NO_ERROR) {
        EXPECT_EQ(loadFromCodec(database, codec), expected);
        return castTo<T>(database->findObject(id));
    }

    static const PDataTypeInfo* type(uint32_t id) { return getDataTypeInfo(id); }
};

} // namespace VRDX::Testing
