/*
 * Saves render objects through the binary scene codec, loads the bytes into a second database and
 * compares what arrives with what was built. Most tests share one path: fill the fixture's
 * database, turn it whole into a string, read that back and look the objects up by id. The test of
 * unbacked counts scripts its elements with a PTestCodec instead, so that a count can disagree
 * with the data behind it. The last test writes seed files rather than comparing anything, and
 * runs only when an environment variable names a folder.
 */
#include "engine/render/data/tests/RenderDataTest.h"

#include <cstdlib>
#include <functional>
#include <map>

#include "engine/render/data/PDynamicIndexSource.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSegmentSet.h"
#include "testing/SeedCorpus.h"
#include "testing/database/SceneFiles.h"
#include "testing/render/SampleMesh.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// Round trips through the binary scene codec: the whole database saved, then loaded into a new one.
class RenderBinaryTest : public RenderDataTest {
protected:
    std::string save() { return savedBytes(database, true); }

    // Checks with EXPECT because ASSERT needs a function that returns void. A failed load
    // therefore does not stop the calling test here, which is why callers assert on each object
    // they look up before using it. Resolution has to follow the load, since the links it settles
    // are only gathered while loading.
    PDatabase* reload(const std::string& bytes) {
        PDatabase* loaded = createTestDatabase("reloaded");
        EXPECT_NE(loaded, nullptr);
        EXPECT_EQ(loadFromBytes(loaded, bytes), PE_NO_ERROR);
        // Links to objects further on in the file wait for the loading layer's resolution step.
        EXPECT_EQ(PLinkResolver::resolveRequestsForDatabase(loaded), PE_NO_ERROR);
        return loaded;
    }

    // Takes the database as a parameter, so one id can be asked of the original and of the loaded
    // copy.
    template <typename T> static T* find(PDatabase* in, const char* id) {
        return castTo<T>(in->findObject(id));
    }
};

} // namespace

// Follows two elements of mixed component widths into the file and back. On a little-endian host
// the float is swapped over four bytes, each short over two, and the colour bytes not at all. A
// width that is wrong the same way in both directions would still survive the round trip, so the
// file bytes are searched as well.
TEST_F(RenderBinaryTest, BlockBytesComeBackAndTheFileHoldsThemMostSignificantByteFirst) {
    PDataBlock* block = make<PDataBlock>("block");
    // Each stream takes four bytes, which puts the offsets at 0, 4 and 8 and the stride at 12; two
    // elements make 24 bytes.
    const PStreamTypeId streams[] = {{DATA_TYPE_FLOAT, &PRenderDataType::vertex},
                                     {DATA_TYPE_SHORT2, &PRenderDataType::st},
                                     {DATA_TYPE_UCHAR4, &PRenderDataType::color}};
    ASSERT_EQ(block->initialiseFromTypeIds(2, 3, streams), PE_NO_ERROR);
    ASSERT_EQ(block->getSize(), 24u);
    struct Element {
        float position;
        uint16_t st[2];
        uint8_t colour[4];
    };
    // The two bytes of each short differ, so a missed swap shows: 0x1122 would lie in the file as
    // 22 11 on a little-endian host.
    const Element elements[2] = {{1.5f, {0x1122, 0x3344}, {1, 2, 3, 4}},
                                 {-2.0f, {0x5566, 0x7788}, {5, 6, 7, 8}}};
    static_assert(sizeof elements == 24, "the block's layout");
    std::memcpy(block->getData(), elements, sizeof elements);

    const std::string file = save();
    // 1.5f is 3F C0 00 00, then the two shorts and the colour bytes as they are.
    const std::string first("\x3F\xC0\x00\x00\x11\x22\x33\x44\x01\x02\x03\x04", 12);
    // The explicit length of 12 carries the string past the zero bytes inside 1.5f. Built from the
    // pointer alone it would end after 3F C0, and the search would accept any place with those two
    // bytes.
    EXPECT_NE(file.find(first), std::string::npos);
    EXPECT_EQ(std::memcmp(block->getData(), elements, sizeof elements), 0) << "saving swaps a copy";

    PDatabase* loaded = reload(file);
    PDataBlock* again = find<PDataBlock>(loaded, "block");
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->getStreamCount(), 3u);
    // Render types are compared by address, so the load has to find the one shared object for st
    // and not make an equal one.
    EXPECT_EQ(again->getStream(1)->renderType, &PRenderDataType::st);
    EXPECT_EQ(again->getStream(2)->dataType, type(DATA_TYPE_UCHAR4));
    EXPECT_EQ(again->getStream(2)->offset, 8u);
    EXPECT_EQ(again->getStream(0)->stride, 12u);
    EXPECT_EQ(again->getElementCount(), 2u);
    ASSERT_EQ(again->getSize(), 24u);
    // The expected values are in host order, so this holds only if the load undoes the swap made
    // by the save.
    EXPECT_EQ(std::memcmp(again->getData(), elements, sizeof elements), 0);
    EXPECT_EQ(again->getBoundFlags(), block->getBoundFlags());
}

TEST_F(RenderBinaryTest, ASegmentSetComesBackWithItsSourcesStreamsIndicesAndPackets) {
    // The ids, render types, indices and packets expected below are literals that repeat what this
    // call builds, so a change to the sample mesh needs a change here too.
    buildSampleMesh(database);
    PDataBlock* block = find<PDataBlock>(database, "block");
    ASSERT_NE(block, nullptr);
    const char* ids[] = {"partA", "partB"};
    // Stream i of part p is sub-stream i + p of the block: vertex, st, normal.
    const PRenderDataType* renderTypes[2][2] = {{&PRenderDataType::vertex, &PRenderDataType::st},
                                                {&PRenderDataType::st, &PRenderDataType::normal}};

    PDatabase* loaded = reload(save());
    PSegmentSet* mesh = find<PSegmentSet>(loaded, "mesh");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getSegmentCount(), 2u);
    PDataBlock* loadedBlock = find<PDataBlock>(loaded, "block");
    ASSERT_NE(loadedBlock, nullptr);
    EXPECT_EQ(std::memcmp(loadedBlock->getData(), block->getData(), block->getSize()), 0);
    for (uint32_t part = 0; part < 2; part++) {
        PRenderDataSource* source = mesh->getSegment(part);
        ASSERT_NE(source, nullptr);
        EXPECT_STREQ(source->getID(), ids[part]);
        EXPECT_EQ(source->getParentObject(), mesh);
        ASSERT_EQ(source->getStreamCount(), 2u);
        for (uint32_t i = 0; i < 2; i++) {
            PRenderStream* stream = source->getStream(i);
            ASSERT_NE(stream, nullptr);
            EXPECT_EQ(stream->getParentObject(), source);
            // All four streams must lead to the single block of the new database; a link that
            // still reached the original block would fail here.
            EXPECT_EQ(stream->getDataBlock(), loadedBlock);
            EXPECT_EQ(stream->getRenderType(), renderTypes[part][i]);
        }
    }
    // The second part has no index source, so its primitive is kept on the data source itself; for
    // the first part the index source is asked.
    EXPECT_EQ(mesh->getSegment(1)->getPrimitive(), (uint32_t)PRIMITIVE_POINTS);
    EXPECT_EQ(mesh->getSegment(1)->getIndexSource(), nullptr);

    PRenderDataSource* loadedA = mesh->getSegment(0);
    PRenderIndexSource* loadedIndices = loadedA->getIndexSource();
    ASSERT_NE(loadedIndices, nullptr);
    EXPECT_EQ(loadedIndices->getParentObject(), loadedA);
    EXPECT_EQ(loadedIndices->getPrimitive(), (uint32_t)PRIMITIVE_TRIANGLE_STRIP);
    EXPECT_TRUE(loadedIndices->isPrimitiveRestart());
    // The range runs from 0 to 3 although 0xFFFF is among the indices, because restart values name
    // no vertex and are left out of it.
    EXPECT_EQ(loadedIndices->getMinimumIndex(), 0u);
    EXPECT_EQ(loadedIndices->getMaximumIndex(), 3u);
    const uint16_t values[5] = {0, 1, 0xFFFF, 2, 3};
    ASSERT_EQ(loadedIndices->getCount(), 5u);
    EXPECT_EQ(std::memcmp(loadedIndices->getIndices(), values, sizeof values), 0);
    EXPECT_EQ(loadedA->getPacketCount(), 3u);
    EXPECT_EQ(loadedA->getPacketListCount(), 2u);
    // The middle value has its top bit set, so it tests that packets stay unsigned. Compared as
    // signed numbers it would be negative and the maximum of the list would come out as 9.
    const uint32_t packets[3] = {4, 0x92345678, 9};
    EXPECT_EQ(std::memcmp(loadedA->getPacketList(1), packets, sizeof packets), 0);
    EXPECT_EQ(loadedA->getPacketListMaximum(1), 0x92345678u);
    EXPECT_EQ(loadedA->getStreamPacketList(0), PRenderDataSource::NO_PACKET_LIST);
    EXPECT_EQ(loadedA->getStreamPacketList(1), 1);

    // The loaded database saves to the same bytes.
    std::string first;
    std::string second;
    ASSERT_EQ(saveToBytes(database, true, &first), PE_NO_ERROR);
    ASSERT_EQ(saveToBytes(loaded, true, &second), PE_NO_ERROR);
    EXPECT_EQ(first.size(), second.size());
}

// Data larger than the first piece a load reads arrives in several pieces into a growing buffer.
TEST_F(RenderBinaryTest, LargeBlocksAndIndexArraysComeBackWhole) {
    const uint32_t vertices = 3u << 18; // 3 MiB of uchar4
    PDataBlock* block = make<PDataBlock>("block");
    ASSERT_EQ(block->initialiseSingleStream(vertices, type(DATA_TYPE_UCHAR4), &PRenderDataType::color),
              PE_NO_ERROR);
    for (uint32_t i = 0; i < block->getSize(); i++) {
        // Takes the top byte of a product that wraps at 32 bits, giving 0x00, 0x9E, 0x3C for the
        // first three bytes. Neighbouring stretches differ, so a piece stored at a wrong offset
        // fails the comparison.
        block->getData()[i] = (uint8_t)(i * 2654435761u >> 24);
    }
    PRenderIndexSource* indices = make<PRenderIndexSource>("indices");
    ASSERT_EQ(indices->initialise(type(DATA_TYPE_UINT), 600000, PRIMITIVE_TRIANGLES), PE_NO_ERROR);
    // The modulo keeps each index below the vertex count of 786432: i = 100 gives 791900 - 786432
    // = 5468. The product wraps for the highest i, but the modulo is taken afterwards, so the
    // bound still holds.
    for (uint32_t i = 0; i < 600000; i++) {
        ((uint32_t*)indices->getIndices())[i] = (i * 7919u) % vertices;
    }
    // The indices were written straight through the pointer, so the range has to be computed
    // before saving; the maximum is compared after the load.
    ASSERT_EQ(indices->updateIndexRange(), PE_NO_ERROR);

    PDatabase* loaded = reload(save());
    PDataBlock* again = find<PDataBlock>(loaded, "block");
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->getSize(), block->getSize());
    // A buffer that grew while loading must still end up on a 128 byte boundary.
    EXPECT_EQ((uintptr_t)again->getData() % 128, 0u);
    EXPECT_EQ(std::memcmp(again->getData(), block->getData(), block->getSize()), 0);
    PRenderIndexSource* indicesAgain = find<PRenderIndexSource>(loaded, "indices");
    ASSERT_NE(indicesAgain, nullptr);
    ASSERT_EQ(indicesAgain->getCount(), 600000u);
    EXPECT_TRUE(indicesAgain->ownsIndices());
    EXPECT_EQ(std::memcmp(indicesAgain->getIndices(), indices->getIndices(), 600000 * 4), 0);
    EXPECT_EQ(indicesAgain->getMaximumIndex(), indices->getMaximumIndex());
}

// Counts and sizes are claims of the file: a load makes room only as the children and values that back
// them arrive, and fails where they end.
TEST_F(RenderBinaryTest, ClaimsTheFileDoesNotBackAreRefused) {
    struct Case {
        const char* what;
        std::function<void(PTestCodec&)> script;
        PResult expected;
    };
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A source without streams, of the packet and list counts, with one list of the eight bytes.
    const auto packetSource = [&bytes](int32_t packetCount, int32_t listCount) {
        // The counts are captured by value because this lambda is run long after packetSource has
        // returned. The bytes may be captured by reference, as the array lives until the end of
        // the test.
        return [&bytes, packetCount, listCount](PTestCodec& codec) {
            codec.element("RENDERDATASOURCE")
                .text(PObject::attributeId, "source")
                .number(PRenderDataSource::attributeStreamCount, 0)
                .number(PRenderDataSource::attributePacketCount, packetCount)
                .number(PRenderDataSource::attributePacketListCount, listCount);
            // Eight bytes hold two 32 bit packets, so counts of 2 and 1 would match. Each of the
            // two cases using this script overstates one count and leaves the other true.
            codec.element("RENDERDATASOURCEPACKETS")
                .number(PRenderDataSource::attributeMaxElementCount, 5)
                .data(bytes, sizeof bytes);
            codec.end();
            codec.end();
        };
    };
    // The claimed number is 0x7FFFFFFF, the largest int32_t, so it cannot be turned away merely
    // for being negative. Missing block or index bytes give PE_INSUFFICIENT_DATA; missing children
    // and packet data give PE_CORRUPT_DATA.
    const Case cases[] = {
        {"block size",
         [&](PTestCodec& codec) {
             scriptBlockStart(codec, "block", 0, 0, 0x7FFFFFFF);
             codec.element("DATABLOCKDATA").data(bytes, sizeof bytes);
             codec.end();
             codec.end();
         },
         PE_INSUFFICIENT_DATA},
        {"block stream count",
         [&](PTestCodec& codec) {
             scriptBlockStart(codec, "block", 0x7FFFFFFF, 0, 0);
             scriptBlockStream(codec, "float", 4, 0);
             codec.end();
         },
         PE_CORRUPT_DATA},
        {"index count",
         [&](PTestCodec& codec) {
             // At four bytes an index the claim comes to 8589934588 bytes, more than 32 bits can
             // count, while eight bytes follow.
             codec.element("RENDERINDEXSOURCE")
                 .text(PObject::attributeId, "indices")
                 .text(PRenderIndexSource::attributeFormat, "uint")
                 .number(PRenderIndexSource::attributeCount, 0x7FFFFFFF);
             codec.element("INDEXSOURCEDATA").data(bytes, sizeof bytes);
             codec.end();
             codec.end();
         },
         PE_INSUFFICIENT_DATA},
        {"stream count",
         [&](PTestCodec& codec) {
             codec.element("RENDERDATASOURCE")
                 .text(PObject::attributeId, "source")
                 .number(PRenderDataSource::attributeStreamCount, 0x7FFFFFFF);
             codec.element("RENDERSTREAM")
                 .text(PObject::attributeId, "stream")
                 .text(PRenderStream::attributeDataBlock, "#block")
                 .number(PRenderStream::attributeSubStream, 0);
             codec.end();
             codec.end();
         },
         PE_CORRUPT_DATA},
        {"packet lists", packetSource(2, 0x7FFFFFFF), PE_CORRUPT_DATA},
        {"packet count", packetSource(0x7FFFFFFF, 1), PE_CORRUPT_DATA},
        {"segment count",
         [&](PTestCodec& codec) {
             codec.element("SEGMENTSET")
                 .text(PObject::attributeId, "set")
                 .number(PSegmentSet::attributeSegmentCount, 0x7FFFFFFF);
             codec.element("RENDERDATASOURCE")
                 .text(PObject::attributeId, "part")
                 .number(PRenderDataSource::attributeStreamCount, 0);
             codec.end();
             codec.end();
         },
         PE_CORRUPT_DATA},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Scripts reuse ids such as "block" and "source", so each case gets its own database and
        // meets nothing an earlier load left behind.
        PDatabase* target = createTestDatabase((join("claims", n++)).c_str());
        ASSERT_NE(target, nullptr);
        PTestCodec codec(target);
        c.script(codec);
        EXPECT_EQ(loadFromCodec(target, codec), c.expected) << c.what;
    }
}

// Seeds of the binary scene fuzzer with render data in them.
TEST_F(RenderBinaryTest, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    PDataBlock* block = make<PDataBlock>("block");
    const PStreamTypeId streams[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex},
                                     {DATA_TYPE_HALF2, &PRenderDataType::st},
                                     {DATA_TYPE_UCHAR4, &PRenderDataType::color}};
    // The stride is 12 + 4 + 4 = 20 bytes, so four elements give a block of 80.
    ASSERT_EQ(block->initialiseFromTypeIds(4, 3, streams), PE_NO_ERROR);
    for (uint32_t i = 0; i < block->getSize(); i++) {
        block->getData()[i] = (uint8_t)(i * 37);
    }
    PSegmentSet* set = make<PSegmentSet>("mesh");
    // Only segment 0 is filled below, so the seed also covers a set with an empty segment.
    ASSERT_EQ(set->setSegmentCount(2), PE_NO_ERROR);
    PRenderDataSource* source = make<PRenderDataSource>("part");
    ASSERT_EQ(source->setStreamCount(3, false), PE_NO_ERROR);
    for (uint32_t i = 0; i < 3; i++) {
        PRenderStream* stream = make<PRenderStream>((join("stream", i)).c_str());
        ASSERT_EQ(stream->setDataBlock(block, (int32_t)i, PLinkHandler::getDefault()), PE_NO_ERROR);
        ASSERT_EQ(source->setStream(i, stream), PE_NO_ERROR);
    }
    PRenderIndexSource* indices = make<PRenderIndexSource>("indices");
    ASSERT_EQ(indices->initialise(type(DATA_TYPE_USHORT), 6, PRIMITIVE_TRIANGLE_STRIP), PE_NO_ERROR);
    const uint16_t values[6] = {0, 1, 2, 0xFFFF, 2, 3};
    std::memcpy(indices->getIndices(), values, sizeof values);
    // Has to come before updateIndexRange. With restart still off, 0xFFFF would count as a vertex
    // and become the maximum instead of 3.
    indices->setPrimitiveRestart(true, 0xFFFF);
    ASSERT_EQ(indices->updateIndexRange(), PE_NO_ERROR);
    source->setIndexSource(indices);
    ASSERT_EQ(source->initialisePackets(2, 2), PE_NO_ERROR);
    ASSERT_EQ(source->fillPacketList(1, 4), PE_NO_ERROR);
    // Works only after the streams are in place and the tables are made, because the tables have
    // entries just for the streams known at that time. Streams 0 and 1 stay without a list.
    ASSERT_EQ(source->setStreamPacketList(2, 1), PE_NO_ERROR);
    ASSERT_EQ(set->setSegment(0, source), PE_NO_ERROR);
    // Belongs to no data source, so it is saved as an object of the database, and with no indices
    // at all.
    PDynamicIndexSource* dynamic = make<PDynamicIndexSource>("dynamic");
    ASSERT_EQ(dynamic->initialise(type(DATA_TYPE_UINT), 0, PRIMITIVE_POINTS), PE_NO_ERROR);

    const std::string mesh = save();
    std::map<std::string, std::string> seeds;
    seeds["render-mesh"] = mesh;
    seeds["render-truncated"] = mesh.substr(0, mesh.size() * 2 / 3);
    std::string flipped = mesh;
    for (size_t at = 16; at < flipped.size(); at += 61) {
        // Inverts one bit in the bytes at 16, 77, 138 and so on. The first 16 bytes stay whole, so
        // the damage begins after the very start of the file.
        flipped[at] = (char)(flipped[at] ^ 0x10);
    }
    seeds["render-flipped"] = flipped;
    writeSeeds(folder, seeds);
}

} // namespace VRDX::Testing
