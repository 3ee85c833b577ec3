/*
 * Saves a sample mesh as XML, loads it into a second database and compares what comes back. The
 * comparison walks from the data block through the segment set to its sources, their streams,
 * indices and packets, so it covers raw bytes as well as the links between objects. The same mesh
 * can also be written out as a fuzzer seed.
 */
#include "engine/render/data/tests/RenderDataTest.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSegmentSet.h"
#include "testing/SeedCorpus.h"
#include "testing/database/SceneFiles.h"
#include "testing/render/SampleMesh.h"

namespace VRDX::Testing {

namespace {

// Compares the stored bytes rather than values, so floats have to come back bit for bit.
bool sameBits(const void* a, const void* b, size_t bytes) {
    return std::memcmp(a, b, bytes) == 0;
}

} // namespace

// Round trips through the XML scene codec.
using RenderXMLTest = RenderDataTest;

TEST_F(RenderXMLTest, RenderDataComesBackWhole) {
    PDatabase* source = createTestDatabase("mesh.vrdx");
    buildSampleMesh(source);
    PDatabase* loaded = reloadBytes("loaded.vrdx", savedBytes(source, false));
    PDataBlock* block = castTo<PDataBlock>(source->findObject("block"));
    PDataBlock* again = castTo<PDataBlock>(loaded->findObject("block"));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->getStreamCount(), 4u);
    EXPECT_EQ(again->getStream(2)->dataType, getDataTypeInfo(DATA_TYPE_11_11_10));
    EXPECT_EQ(again->getStream(1)->renderType, &PRenderDataType::st);
    ASSERT_EQ(again->getSize(), block->getSize());
    EXPECT_TRUE(sameBits(again->getData(), block->getData(), block->getSize()));

    PSegmentSet* mesh = castTo<PSegmentSet>(loaded->findObject("mesh"));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getSegmentCount(), 2u);
    PRenderDataSource* partA = mesh->getSegment(0);
    ASSERT_NE(partA, nullptr);
    EXPECT_STREQ(partA->getID(), "partA");
    ASSERT_EQ(partA->getStreamCount(), 2u);
    // The link has to lead to the block of the loaded database, not to the one it was saved from.
    EXPECT_EQ(partA->getStream(1)->getDataBlock(), again);
    PRenderIndexSource* indices = partA->getIndexSource();
    ASSERT_NE(indices, nullptr);
    // 0xFFFF is the restart index for 16 bit indices and has to survive as a value in the list,
    // along with the flag that turns restart on.
    const uint16_t values[5] = {0, 1, 0xFFFF, 2, 3};
    ASSERT_EQ(indices->getCount(), 5u);
    EXPECT_TRUE(sameBits(indices->getIndices(), values, sizeof values));
    EXPECT_TRUE(indices->isPrimitiveRestart());
    // 0x92345678 is above the signed range and is written as -1842063752. Reading it has to give
    // the same 32 bits again.
    const uint32_t packets[3] = {4, 0x92345678, 9};
    EXPECT_TRUE(sameBits(partA->getPacketList(1), packets, sizeof packets)) << "uint written as %d";
    EXPECT_EQ(mesh->getSegment(1)->getPrimitive(), (uint32_t)PRIMITIVE_POINTS);
}

// With VRDX_SEED_CORPUS set, writes the render data seed of the XML scene fuzzer into that folder.
TEST_F(RenderXMLTest, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    // Without the variable the test is skipped, so an ordinary run writes no files.
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    PDatabase* mesh = createTestDatabase("mesh.vrdx");
    buildSampleMesh(mesh);
    writeSeeds(folder, {{"render-mesh", savedBytes(mesh, false)}});
}

} // namespace VRDX::Testing
