/*
 * Fills a database with a small linked mesh for tests: one block of vertex data, streams that
 * point into it, two sources that hold the streams and a set that holds the sources. The block
 * comes first, as the streams need it. The ASSERT checks return from buildSampleMesh alone, so a
 * caller that must stop too has to test HasFatalFailure.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSegmentSet.h"

namespace VRDX::Testing {

// Render data of every kind in the database: a data block "block" of swapped component sizes, a segment set
// "mesh" of two sources ("partA", "partB") with streams into the block, an index source with primitive
// restart under partA and packet lists, one of them with a value above the largest int.
inline void buildSampleMesh(PDatabase* into) {
    // The unnamed pointer argument only carries the type T. EXPECT is used because ASSERT returns
    // without a value, which a lambda returning T* can't do.
    const auto make = [into]<typename T>(T*, const char* id) {
        T* object = into->createObject<T>(id, nullptr);
        EXPECT_NE(object, nullptr) << id;
        return object;
    };
    PDataBlock* block = make((PDataBlock*)nullptr, "block");
    const PStreamTypeId streams[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex},
                                     {DATA_TYPE_SHORT2, &PRenderDataType::st},
                                     {DATA_TYPE_11_11_10, &PRenderDataType::normal},
                                     {DATA_TYPE_UCHAR4, &PRenderDataType::color}};
    ASSERT_EQ(block->initialiseFromTypeIds(5, 4, streams), PE_NO_ERROR);
    // Cut to a byte, the pattern runs 1, 38, 75 and first wraps at i = 7, where 260 becomes 4.
    for (uint32_t i = 0; i < block->getSize(); i++) {
        block->getData()[i] = (uint8_t)(i * 37 + 1);
    }
    // Must follow the fill, which would overwrite the positions. Element 2 gets 2, -1 and 0.001.
    for (uint32_t i = 0; i < block->getElementCount(); i++) {
        const float position[3] = {(float)i, -0.5f * (float)i, 1e-3f};
        std::memcpy(block->getData() + i * block->getStream(0)->stride, position, sizeof(position));
    }
    PSegmentSet* set = make((PSegmentSet*)nullptr, "mesh");
    ASSERT_EQ(set->setSegmentCount(2), PE_NO_ERROR);
    const char* ids[] = {"partA", "partB"};
    for (uint32_t part = 0; part < 2; part++) {
        PRenderDataSource* source = make((PRenderDataSource*)nullptr, ids[part]);
        ASSERT_EQ(source->setStreamCount(2, false), PE_NO_ERROR);
        for (uint32_t i = 0; i < 2; i++) {
            const std::string id = std::string(ids[part]) + "_s" + std::to_string(i);
            PRenderStream* stream = make((PRenderStream*)nullptr, id.c_str());
            // partA uses block streams 0 and 1, partB 1 and 2, so the two parts share stream 1.
            ASSERT_EQ(stream->setDataBlock(block, (int32_t)(i + part), PLinkHandler::getDefault()),
                      PE_NO_ERROR);
            ASSERT_EQ(source->setStream(i, stream), PE_NO_ERROR);
        }
        ASSERT_EQ(set->setSegment(part, source), PE_NO_ERROR);
    }
    PRenderDataSource* partA = set->getSegment(0);
    PRenderIndexSource* indices = make((PRenderIndexSource*)nullptr, "partA_indices");
    ASSERT_EQ(indices->initialise(getDataTypeInfo(DATA_TYPE_USHORT), 5, PRIMITIVE_TRIANGLE_STRIP),
              PE_NO_ERROR);
    const uint16_t values[5] = {0, 1, 0xFFFF, 2, 3};
    std::memcpy(indices->getIndices(), values, sizeof values);
    // Set before the range update, so that 0xFFFF can be told from a vertex index; the real
    // indices run from 0 to 3.
    indices->setPrimitiveRestart(true, 0xFFFF);
    ASSERT_EQ(indices->updateIndexRange(), PE_NO_ERROR);
    partA->setIndexSource(indices);
    ASSERT_EQ(partA->initialisePackets(3, 2), PE_NO_ERROR);
    // 0x92345678 is 2452903544, above 2147483647, so a path through a 32-bit signed int would turn
    // it negative.
    const uint32_t packets[3] = {4, 0x92345678, 9};
    ASSERT_EQ(partA->setPacket(1, packets), PE_NO_ERROR);
    ASSERT_EQ(partA->setStreamPacketList(1, 1), PE_NO_ERROR);
    // partB is given no index source, so the sample covers a part without indices too.
    set->getSegment(1)->setPrimitive(PRIMITIVE_POINTS);
}

} // namespace VRDX::Testing
