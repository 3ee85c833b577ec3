/*
 * Checks how a data source holds its streams, its index source and its packet tables, from
 * building and loading through binding to cloning and deletion. Sources come about in two ways: by
 * calls on objects in a test database, or from elements scripted into a PTestCodec and then
 * loaded. Ownership runs through the tests: a source is the parent of its streams and index source
 * and takes them along when it is deleted, while data blocks stay with the database and can be
 * shared. Order matters for packets, whose tables are sized by the streams present when they are
 * made.
 */
#include "engine/render/data/tests/RenderDataTest.h"

#include "engine/core/database/PLinkHandler.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSegmentSet.h"
#include "testing/PrintCapture.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// The two builders return a pointer and so check with EXPECT, which lets a test run on after a
// failure. The two script helpers write elements in pieces, and the test closes what they leave
// open.
class DataSourceTest : public RenderDataTest {
protected:
    // A source over one interleaved block: stream i views sub-stream i.
    PRenderDataSource* makeSource(const char* id, const std::vector<PStreamTypeId>& pairs,
                                  uint32_t elements) {
        // The call below names what it creates: tests find the block as "block" and a stream as
        // "stream".
        PRenderDataSource* source = make<PRenderDataSource>(id);
        EXPECT_EQ(source->createInterleavedStreams((uint32_t)pairs.size(), pairs.data(), elements),
                  PE_NO_ERROR);
        return source;
    }

    // A vertex and an st stream over three elements, drawn as one triangle through the index source
    // "indices".
    PRenderDataSource* makeIndexedSource() {
        PRenderDataSource* source = makeSource(
            "source",
            {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex}, {DATA_TYPE_FLOAT2, &PRenderDataType::st}}, 3);
        PRenderIndexSource* indices = make<PRenderIndexSource>("indices");
        EXPECT_EQ(indices->initialise(type(DATA_TYPE_USHORT), 3, PRIMITIVE_TRIANGLES), PE_NO_ERROR);
        const uint16_t triangle[3] = {0, 1, 2};
        std::memcpy(indices->getIndices(), triangle, sizeof triangle);
        // Run after the copy, as it reads the indices. The range becomes 0 to 2, which is below
        // the three elements, so bind accepts the source.
        EXPECT_EQ(indices->updateIndexRange(), PE_NO_ERROR);
        source->setIndexSource(indices);
        return source;
    }

    // A DATABLOCK of n float3 vertices named block, then the start of a RENDERDATASOURCE.
    static void scriptSource(PTestCodec& codec, int32_t streamCount, int32_t packetCount = 0,
                             int32_t listCount = 0) {
        // Two float3 vertices of 12 bytes each, matching the element count of 2 and the size of 24
        // in the block start.
        std::vector<uint8_t> bytes(24, 0);
        scriptBlockStart(codec, "block", 1, 2, 24);
        scriptBlockStream(codec, "float3", 12, 0, "Vertex");
        codec.element("DATABLOCKDATA").data(bytes.data(), bytes.size());
        codec.end();
        codec.end();
        // Left open on purpose of the caller's children: the test adds streams, index source or
        // packet records and then calls end itself.
        codec.element("RENDERDATASOURCE")
            .text(PObject::attributeId, "source")
            .number(PRenderDataSource::attributeStreamCount, streamCount)
            .text(PRenderDataSource::attributePrimitive, "lines");
        // Both counts are written as soon as one is not zero. With 0 packets and 1 list the zero
        // therefore stands in the script, which is a different input from leaving the count out.
        if (packetCount != 0 || listCount != 0) {
            codec.number(PRenderDataSource::attributePacketCount, packetCount)
                .number(PRenderDataSource::attributePacketListCount, listCount);
        }
    }
    // Each stream made here views sub-stream 0 of the same block, so only the id tells two of them
    // apart.
    static void scriptStream(PTestCodec& codec, const char* id) {
        codec.element("RENDERSTREAM")
            .text(PObject::attributeId, id)
            .text(PRenderStream::attributeDataBlock, "#block")
            .number(PRenderStream::attributeSubStream, 0);
        codec.end();
    }
};

} // namespace

TEST_F(DataSourceTest, InterleavedStreamsViewOneBlock) {
    PRenderDataSource* source = makeSource(
        "source", {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex}, {DATA_TYPE_UCHAR4, &PRenderDataType::color}},
        5);
    ASSERT_EQ(source->getStreamCount(), 2u);
    PRenderStream* vertices = source->getStream(0);
    PRenderStream* colours = source->getStream(1);
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(vertices->getDataBlock(), colours->getDataBlock());
    EXPECT_EQ(vertices->getParentObject(), source);
    EXPECT_EQ(colours->getSubStream(), 1);
    EXPECT_EQ(colours->getRenderType(), &PRenderDataType::color);
    EXPECT_EQ(colours->getDataTypeName(), type(DATA_TYPE_UCHAR4));
    // The float3 before it takes 12 bytes of each element, so the colours begin 12 bytes into the
    // same buffer.
    EXPECT_EQ(colours->getElementData(), vertices->getElementData() + 12);
    EXPECT_EQ(colours->getElementCount(), 5u);
    EXPECT_STREQ(vertices->getID(), "stream");
    // An index equal to the stream count gives null, so a caller can probe past the end.
    EXPECT_EQ(source->getStream(2), nullptr);

    // The search starts at the given index and returns the first match. When there is none it
    // returns the stream count, here 2, which is no valid index.
    EXPECT_EQ(source->findStreamByRenderType(&PRenderDataType::color, 0), 1u);
    EXPECT_EQ(source->findStreamByRenderType(&PRenderDataType::vertex, 1), 2u) << "none at or after 1";
    EXPECT_EQ(source->findStreamByRenderType(&PRenderDataType::normal, 0), 2u);
    // A start beyond the end comes back unchanged, 7 and not 2. A caller must therefore test for a
    // result at or above the stream count, not for equality with it.
    EXPECT_EQ(source->findStreamByRenderType(&PRenderDataType::vertex, 7), 7u);

    // Streams of a sub-stream the block does not have read as the "NULL" type with no data.
    PRenderStream* loose = make<PRenderStream>("loose");
    // Setting the block succeeds although it has only sub-streams 0 and 1; the missing one shows
    // when the stream is read. The element count still comes from the block and stays 5.
    ASSERT_EQ(loose->setDataBlock(vertices->getDataBlock(), 2, PLinkHandler::getDefault()), PE_NO_ERROR);
    EXPECT_EQ(loose->getRenderType(), &PRenderDataType::none);
    EXPECT_EQ(loose->getDataTypeName(), type(DATA_TYPE_NULL));
    EXPECT_EQ(loose->getElementData(), nullptr);
    EXPECT_EQ(loose->getElementCount(), 5u);
    PRenderStream* unset = make<PRenderStream>("unset");
    EXPECT_EQ(unset->getRenderType(), &PRenderDataType::none);
    EXPECT_EQ(unset->getElementCount(), 0u);
}

TEST_F(DataSourceTest, SeparateStreamsGetABlockEach) {
    PRenderDataSource* source = make<PRenderDataSource>("source");
    // Gives each stream a block with one sub-stream that has no type yet, so both streams view
    // sub-stream 0 of their own block and report the none type.
    ASSERT_EQ(source->createStreams(2, false), PE_NO_ERROR);
    ASSERT_NE(source->getStream(1), nullptr);
    PDataBlock* first = source->getStream(0)->getDataBlock();
    PDataBlock* second = source->getStream(1)->getDataBlock();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getStreamCount(), 1u);
    EXPECT_EQ(source->getStream(1)->getSubStream(), 0);
    EXPECT_EQ(source->getStream(1)->getRenderType(), &PRenderDataType::none);

    // Growing with keep adds streams after the kept ones.
    PRenderStream* kept = source->getStream(0);
    ASSERT_EQ(source->createStreams(3, true), PE_NO_ERROR);
    EXPECT_EQ(source->getStream(0), kept);
    EXPECT_NE(source->getStream(2), nullptr);
}

TEST_F(DataSourceTest, StreamsBelongToOneSourceOfTheirDatabase) {
    PRenderDataSource* owner = makeSource("owner", {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex}}, 3);
    PRenderDataSource* other = make<PRenderDataSource>("other");
    ASSERT_EQ(other->setStreamCount(2, false), PE_NO_ERROR);
    PRenderStream* owned = owner->getStream(0);
    // A stream that already has another source as parent is refused and stays where it was; it is
    // not moved over.
    EXPECT_EQ(other->setStream(0, owned), PE_INVALID_VALUE);
    EXPECT_EQ(other->setStream(2, nullptr), PE_OUT_OF_RANGE);
    EXPECT_EQ(owned->getParentObject(), owner);

    PDatabase* elsewhere = createTestDatabase("elsewhere");
    ASSERT_NE(elsewhere, nullptr);
    PRenderStream* foreign = elsewhere->createObject<PRenderStream>("foreign", nullptr);
    // A stream of another database is refused even though it has no parent, so being free is not
    // enough.
    EXPECT_EQ(other->setStream(0, foreign), PE_INVALID_VALUE);
    EXPECT_EQ(foreign->getParentObject(), nullptr);

    // A stream the source lets go of belongs to its database again.
    PRenderStream* spare = make<PRenderStream>("spare");
    ASSERT_EQ(other->setStream(0, spare), PE_NO_ERROR);
    // One stream may stand in two entries of the same source. Clearing one entry keeps the parent,
    // and only clearing the last one releases the stream.
    ASSERT_EQ(other->setStream(1, spare), PE_NO_ERROR);
    ASSERT_EQ(other->setStream(0, nullptr), PE_NO_ERROR);
    EXPECT_EQ(spare->getParentObject(), other) << "still listed at 1";
    ASSERT_EQ(other->setStream(1, nullptr), PE_NO_ERROR);
    EXPECT_EQ(spare->getParentObject(), nullptr);
    EXPECT_FALSE(spare->isExternal());
}

TEST_F(DataSourceTest, StreamsNotCarriedOverAreDeleted) {
    PRenderDataSource* source = make<PRenderDataSource>("source");
    ASSERT_EQ(source->setStreamCount(3, false), PE_NO_ERROR);
    const char* ids[] = {"a", "b", "c"};
    for (uint32_t i = 0; i < 3; i++) {
        ASSERT_EQ(source->setStream(i, make<PRenderStream>(ids[i])), PE_NO_ERROR);
    }
    // Shrinking deletes the streams that fall away, b and c here, whereas setting an entry to null
    // hands its stream back to the database alive.
    ASSERT_EQ(source->setStreamCount(1, true), PE_NO_ERROR);
    EXPECT_NE(database->findObject("a"), nullptr);
    EXPECT_EQ(database->findObject("b"), nullptr);
    EXPECT_EQ(database->findObject("c"), nullptr);
    EXPECT_STREQ(source->getStream(0)->getID(), "a");

    // Growing with keep leaves the new entries null; streams have to be set into them.
    ASSERT_EQ(source->setStreamCount(2, true), PE_NO_ERROR);
    EXPECT_STREQ(source->getStream(0)->getID(), "a");
    EXPECT_EQ(source->getStream(1), nullptr);
    // The count does not change, but without keep the old streams are still deleted and both
    // entries start empty.
    ASSERT_EQ(source->setStreamCount(2, false), PE_NO_ERROR);
    EXPECT_EQ(database->findObject("a"), nullptr);
    EXPECT_EQ(source->getStream(0), nullptr);

    // A stream deleted on its own leaves an empty entry.
    ASSERT_EQ(source->setStream(1, make<PRenderStream>("d")), PE_NO_ERROR);
    // The source must notice the deletion and clear its entry, otherwise getStream would return a
    // pointer to freed memory.
    delete source->getStream(1);
    EXPECT_EQ(source->getStream(1), nullptr);
}

TEST_F(DataSourceTest, ADeletedSourceTakesItsStreamsAndIndexSourceWithIt) {
    PRenderDataSource* source = makeSource("source", {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex}}, 3);
    PRenderIndexSource* indices = make<PRenderIndexSource>("indices");
    source->setIndexSource(indices);
    EXPECT_EQ(indices->getParentObject(), source);
    EXPECT_EQ(source->getIndexSource(), indices);
    // The ids are looked up afterwards rather than the old pointers, as the index source and the
    // stream are gone with their parent.
    delete source;
    EXPECT_EQ(database->findObject("indices"), nullptr);
    EXPECT_EQ(database->findObject("stream"), nullptr);
    EXPECT_NE(database->findObject("block"), nullptr) << "blocks belong to the database";

    // An index source replaced goes back to the database.
    PRenderDataSource* second = make<PRenderDataSource>("second");
    PRenderIndexSource* first = make<PRenderIndexSource>("first");
    PRenderIndexSource* next = make<PRenderIndexSource>("next");
    second->setIndexSource(first);
    // Unlike a stream dropped by a smaller count, the index source replaced here lives on without
    // a parent.
    second->setIndexSource(next);
    EXPECT_EQ(first->getParentObject(), nullptr);
    EXPECT_EQ(next->getParentObject(), second);
}

TEST_F(DataSourceTest, PacketTables) {
    PRenderDataSource* source = makeSource(
        "source",
        {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex}, {DATA_TYPE_FLOAT3, &PRenderDataType::normal}}, 4);
    // A table needs at least one packet and one list; a zero on either side is refused with
    // PE_EMPTY_STRING.
    EXPECT_EQ(source->initialisePackets(0, 2), PE_EMPTY_STRING);
    EXPECT_EQ(source->initialisePackets(3, 0), PE_EMPTY_STRING);
    ASSERT_EQ(source->initialisePackets(3, 2), PE_NO_ERROR);
    EXPECT_EQ((uintptr_t)source->getPacketList(0) % 128, 0u);
    // Three packets take the room of four values, so list 1 starts 16 bytes after list 0. Only the
    // start of the whole table is checked for the 128 byte boundary.
    EXPECT_EQ(source->getPacketList(1), source->getPacketList(0) + 4) << "lists padded to four values";
    EXPECT_EQ(source->getStreamPacketList(0), PRenderDataSource::NO_PACKET_LIST);
    EXPECT_EQ(source->getPacketList(1)[2], 0u);

    const uint32_t values[3] = {4, 9, 2};
    EXPECT_EQ(source->setPacket(0, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(source->setPacket(2, values), PE_OUT_OF_RANGE);
    ASSERT_EQ(source->setPacket(0, values), PE_NO_ERROR);
    // setPacket and fillPacketList keep the maximum in step with the values: 4, 9, 2 gives 9, and
    // a list filled with 6 gives 6.
    EXPECT_EQ(source->getPacketListMaximum(0), 9u);
    ASSERT_EQ(source->fillPacketList(1, 6), PE_NO_ERROR);
    EXPECT_EQ(source->getPacketList(1)[2], 6u);
    EXPECT_EQ(source->getPacketListMaximum(1), 6u);
    EXPECT_EQ(source->fillPacketList(2, 6), PE_OUT_OF_RANGE);
    // Stream and list are checked separately. With two of each, the index 2 is the first one out
    // of range in both places.
    EXPECT_EQ(source->setStreamPacketList(2, 0), PE_OUT_OF_RANGE);
    EXPECT_EQ(source->setStreamPacketList(0, 2), PE_OUT_OF_RANGE);
    ASSERT_EQ(source->setStreamPacketList(1, 1), PE_NO_ERROR);
    EXPECT_EQ(source->getStreamPacketList(1), 1);

    // A stream added after the tables were made has no entry.
    ASSERT_EQ(source->setStreamCount(3, true), PE_NO_ERROR);
    EXPECT_EQ(source->setStreamPacketList(2, 0), PE_OUT_OF_RANGE);
    EXPECT_EQ(source->getStreamPacketList(2), PRenderDataSource::NO_PACKET_LIST);
}

TEST_F(DataSourceTest, LoadingReadsTheIndexSourceStreamsAndPackets) {
    const uint32_t list0[3] = {1, 5, 3};
    const uint32_t list1[3] = {7, 7, 2};
    const uint16_t indices[2] = {0, 1};
    PTestCodec codec(database);
    // Announces two streams and two lists of three packets. The children then follow in the order
    // index source, streams, packet lists, packet sources, the same order in which saving writes
    // them.
    scriptSource(codec, 2, 3, 2);
    codec.element("RENDERINDEXSOURCE")
        .text(PObject::attributeId, "indices")
        .text(PRenderIndexSource::attributeFormat, "ushort")
        .number(PRenderIndexSource::attributeCount, 2);
    codec.element("INDEXSOURCEDATA").data(indices, sizeof indices);
    codec.end();
    codec.end();
    scriptStream(codec, "s0");
    scriptStream(codec, "s1");
    codec.element("RENDERDATASOURCEPACKETS")
        .number(PRenderDataSource::attributeMaxElementCount, 5)
        .data(list0, sizeof list0);
    codec.end();
    codec.element("RENDERDATASOURCEPACKETS")
        .number(PRenderDataSource::attributeMaxElementCount, 7)
        .data(list1, sizeof list1);
    codec.end();
    // One record for each stream, in stream order: stream 0 uses list 1, and stream 1 has -1,
    // which reads back as NO_PACKET_LIST.
    codec.element("RENDERDATAPACKETSOURCE").number(PRenderDataSource::attributePacketSource, 1);
    codec.end();
    codec.element("RENDERDATAPACKETSOURCE").number(PRenderDataSource::attributePacketSource, -1);
    codec.end();
    codec.end();
    PRenderDataSource* source = load<PRenderDataSource>(codec, "source");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getPrimitive(), (uint32_t)PRIMITIVE_LINES);
    ASSERT_NE(source->getIndexSource(), nullptr);
    EXPECT_EQ(source->getIndexSource()->getParentObject(), source);
    ASSERT_EQ(source->getStreamCount(), 2u);
    EXPECT_STREQ(source->getStream(0)->getID(), "s0") << "streams keep the order of the file";
    EXPECT_STREQ(source->getStream(1)->getID(), "s1");
    EXPECT_EQ(source->getStream(1)->getParentObject(), source);
    // The script names the block only as "#block", so this holds once the link has been resolved
    // to the object itself.
    EXPECT_EQ(source->getStream(1)->getDataBlock(), database->findObject("block"));
    EXPECT_EQ(source->getPacketCount(), 3u);
    EXPECT_EQ(std::memcmp(source->getPacketList(1), list1, sizeof list1), 0);
    EXPECT_EQ(source->getPacketListMaximum(0), 5u);
    EXPECT_EQ(source->getStreamPacketList(0), 1);
    EXPECT_EQ(source->getStreamPacketList(1), PRenderDataSource::NO_PACKET_LIST);

    ByteCodec writer(database);
    ASSERT_EQ(source->saveElement(&writer), PE_NO_ERROR);
    // The script gave the index source no range, yet maximumIndex=1 is saved: it was worked out
    // from the indices 0 and 1. The minimum of 0 does not appear in the log.
    EXPECT_EQ(
        writer.log,
        "begin RENDERDATASOURCE\nattr 1 streamCount=2\nattr 1 packetCount=3\nattr 1 packetListCount=2\n"
        "attr 2 primitive=lines\nattr 2 id=source\n"
        "begin RENDERINDEXSOURCE\nattr 1 maximumIndex=1\nattr 2 format=ushort\nattr 1 count=2\n"
        "attr 2 id=indices\nbegin INDEXSOURCEDATA\nvalues ushort 2:\nend INDEXSOURCEDATA\nend "
        "RENDERINDEXSOURCE\n"
        "begin RENDERSTREAM\nlink dataBlock=#block\nattr 1 subStream=0\nattr 2 id=s0\nend RENDERSTREAM\n"
        "begin RENDERSTREAM\nlink dataBlock=#block\nattr 1 subStream=0\nattr 2 id=s1\nend RENDERSTREAM\n"
        "begin RENDERDATASOURCEPACKETS\nattr 1 maxElementCount=5\nvalues uint 3:\nend "
        "RENDERDATASOURCEPACKETS\n"
        "begin RENDERDATASOURCEPACKETS\nattr 1 maxElementCount=7\nvalues uint 3:\nend "
        "RENDERDATASOURCEPACKETS\n"
        "begin RENDERDATAPACKETSOURCE\nattr 1 packetSource=1\nendEmpty\n"
        "begin RENDERDATAPACKETSOURCE\nattr 1 packetSource=-1\nendEmpty\n"
        "end RENDERDATASOURCE\n");
    // The three arrays are the indices and the two packet lists in the order written, so entry 2
    // is list1.
    ASSERT_EQ(writer.written.size(), 3u);
    EXPECT_EQ(std::memcmp(writer.written[2].data(), list1, sizeof list1), 0);
}

// Unlike an index source, a data source takes a primitive name it does not know as none.
TEST_F(DataSourceTest, AnUnknownPrimitiveNameLoadsAsNone) {
    // The stream count is given even though it is 0, because a data source without that attribute
    // fails to load.
    PTestCodec codec(database);
    codec.element("RENDERDATASOURCE")
        .text(PObject::attributeId, "source")
        .number(PRenderDataSource::attributeStreamCount, 0)
        .text(PRenderDataSource::attributePrimitive, "triangle");
    codec.end();
    PRenderDataSource* source = load<PRenderDataSource>(codec, "source");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getPrimitive(), (uint32_t)PRIMITIVE_NONE);
}

TEST_F(DataSourceTest, OnlyRenderStreamsAreTakenAsStreams) {
    PTestCodec notAStream(database);
    scriptSource(notAStream, 2);
    scriptStream(notAStream, "s0");
    // Stands where the second of the two announced streams belongs, so the load fails on the kind
    // of child and not on the number of children.
    notAStream.element("SEGMENTSET")
        .text(PObject::attributeId, "set")
        .number(PSegmentSet::attributeSegmentCount, 0);
    notAStream.end();
    notAStream.end();
    EXPECT_EQ(loadFromCodec(database, notAStream), PE_CORRUPT_DATA);
    EXPECT_EQ(database->findObject("set"), nullptr) << "nothing is made of the wrong child";

    // The script writes a block with the same id again, so it goes into a database of its own.
    PDatabase* second = createTestDatabase("second");
    ASSERT_NE(second, nullptr);
    PTestCodec tooFew(second);
    scriptSource(tooFew, 2);
    scriptStream(tooFew, "t0");
    // Closes the source after one of its two announced streams; the load treats the shortfall as
    // corrupt data and does not leave an empty entry.
    tooFew.end();
    EXPECT_EQ(loadFromCodec(second, tooFew), PE_CORRUPT_DATA);

    PTestCodec noCount(database);
    // Writes neither the block nor an id used before, so the first database can serve again.
    noCount.element("RENDERDATASOURCE").text(PObject::attributeId, "nocount");
    noCount.end();
    EXPECT_EQ(loadFromCodec(database, noCount), PE_CORRUPT_DATA);
}

TEST_F(DataSourceTest, PacketRecordsMustMatchTheTables) {
    const uint32_t list[2] = {1, 2};
    struct Case {
        const char* what;
        int32_t packetCount;
        int32_t listCount;
        int32_t packetSource;
        bool listElement;
        PResult expected;
    };
    // Each failing row departs from the last one, which loads and so shows that the script itself
    // is sound. With one list the only valid source is 0, and as -1 stands for no list, -2 is the
    // first bad negative. The short list offers 8 bytes where three packets need 12.
    const Case cases[] = {
        {"packet source past the lists", 2, 1, 1, true, PE_CORRUPT_DATA},
        {"negative packet source", 2, 1, -2, true, PE_CORRUPT_DATA},
        {"no list element", 2, 1, 0, false, PE_CORRUPT_DATA},
        {"zero packets", 0, 1, 0, true, PE_EMPTY_STRING},
        {"negative list count", 2, -1, 0, true, PE_CORRUPT_DATA},
        {"short list", 3, 1, 0, true, PE_CORRUPT_DATA},
        {"in range", 2, 1, 0, true, PE_NO_ERROR},
    };
    int n = 0;
    for (const Case& c : cases) {
        PDatabase* fresh = createTestDatabase((join("case", n++)).c_str());
        ASSERT_NE(fresh, nullptr);
        PTestCodec codec(fresh);
        scriptSource(codec, 1, c.packetCount, c.listCount);
        scriptStream(codec, "s");
        // Without the list element the packet source record comes directly after the stream, where
        // a list is still owed.
        if (c.listElement) {
            codec.element("RENDERDATASOURCEPACKETS")
                .number(PRenderDataSource::attributeMaxElementCount, 2)
                .data(list, sizeof list);
            codec.end();
        }
        codec.element("RENDERDATAPACKETSOURCE")
            .number(PRenderDataSource::attributePacketSource, c.packetSource);
        codec.end();
        codec.end();
        EXPECT_EQ(loadFromCodec(fresh, codec), c.expected) << c.what;
    }
}

TEST_F(DataSourceTest, BindingBindsTheIndexSourceAndEachBlockOnce) {
    PRenderDataSource* source = makeIndexedSource();
    ASSERT_NE(source->getIndexSource(), nullptr);

    RecordingRenderInterface renderInterface;
    source->bind(&renderInterface);
    // The second bind must create nothing new. Two live bindings remain, one for the index source
    // and one for the block that both streams share.
    source->bind(&renderInterface);
    EXPECT_EQ(renderInterface.getCounts(RecordingRenderInterface::INDEX_SOURCE).creates, 1u);
    EXPECT_EQ(renderInterface.getCounts(RecordingRenderInterface::DATA_BLOCK).creates, 1u);
    EXPECT_EQ(renderInterface.getLiveBindingCount(), 2u);
    // One unbind undoes both binds, so binds are not counted and calls need not be paired.
    source->unbind(&renderInterface);
    EXPECT_EQ(renderInterface.getLiveBindingCount(), 0u);
    EXPECT_EQ(renderInterface.getCounts(RecordingRenderInterface::DATA_BLOCK).releases, 1u);
    EXPECT_EQ(renderInterface.getCounts(RecordingRenderInterface::INDEX_SOURCE).releases, 1u);
}

// Indices (or a range) reaching the element count of the streams would make drawing read past their
// buffers: bind refuses such a source, binds nothing and says so once. The indices decide, not only the
// range a file may give; restart values are no vertices.
TEST_F(DataSourceTest, BindingRefusesIndicesPastTheVertices) {
    struct Case {
        const char* what;
        std::vector<uint16_t> indices;
        uint32_t minimum, maximum; // minimum == maximum: computed from the indices
        bool restart;
        bool binds;
    };
    // The block has three vertices, so valid indices are 0 to 2. In the third row the range of 0
    // to 2 fits but the index 7 does not; in the fourth the indices fit but the range reaches 3.
    // Either is enough to refuse. The last row differs from the one before in its restart flag and
    // takes 0xFFFF as vertex 65535.
    const Case cases[] = {
        {"inside", {0, 1, 2}, 0, 0, false, true},
        {"index at the count", {0, 1, 3}, 0, 0, false, false},
        {"range claims less than the indices", {0, 1, 7}, 0, 2, false, false},
        {"range reaches the count", {0, 1, 2}, 0, 3, false, false},
        {"restart values are skipped", {0, 0xFFFF, 2}, 0, 0, true, true},
        {"restart off: 0xFFFF is an index", {0, 0xFFFF, 2}, 0, 2, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PDatabase* fresh = createTestDatabase((join("fit", n++)).c_str());
        ASSERT_NE(fresh, nullptr);
        PRenderDataSource* source = fresh->createObject<PRenderDataSource>("source", nullptr);
        const PStreamTypeId pairs[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex}};
        ASSERT_EQ(source->createInterleavedStreams(1, pairs, 3), PE_NO_ERROR);
        PRenderIndexSource* indices = fresh->createObject<PRenderIndexSource>("indices", nullptr);
        ASSERT_EQ(
            indices->initialise(type(DATA_TYPE_USHORT), (uint32_t)c.indices.size(), PRIMITIVE_TRIANGLES),
            PE_NO_ERROR);
        std::memcpy(indices->getIndices(), c.indices.data(), c.indices.size() * sizeof(uint16_t));
        // Set before the range is computed, so that the restart row leaves 0xFFFF out and gets the
        // range 0 to 2.
        indices->setPrimitiveRestart(c.restart, 0xFFFF);
        indices->setRange(c.minimum, c.maximum);
        // Equal bounds in the table mean the range just set is a placeholder and is replaced by
        // one taken from the indices. The other rows keep their stated range, even where it
        // contradicts the indices.
        if (c.minimum == c.maximum) {
            ASSERT_EQ(indices->updateIndexRange(), PE_NO_ERROR);
        }
        source->setIndexSource(indices);

        RecordingRenderInterface renderInterface;
        // Has to exist before the first bind, as the message is expected in what it captures.
        PrintCapture capture;
        EXPECT_EQ(source->bind(&renderInterface), c.binds);
        // Repeats the call to show that a refusal stays a refusal while the message is printed a
        // single time.
        EXPECT_EQ(source->bind(&renderInterface), c.binds);
        // Success means one binding for the block and one for the index source; a refusal must not
        // leave the block bound on its own.
        EXPECT_EQ(renderInterface.getLiveBindingCount(), c.binds ? 2u : 0u);
        EXPECT_EQ(capture.output,
                  c.binds
                      ? ""
                      : "PRenderDataSource::bind : Indices of source reach past its vertices, not drawn\n");
        source->unbind(&renderInterface);
    }
}

TEST_F(DataSourceTest, ACloneHasItsOwnStreamsIndexSourceAndPackets) {
    PRenderDataSource* source = makeIndexedSource();
    PRenderIndexSource* indices = source->getIndexSource();
    ASSERT_NE(indices, nullptr);
    // Differs from the triangles of the index source, so the check on the copy shows that the
    // source's own primitive was carried over.
    source->setPrimitive(PRIMITIVE_QUADS);
    ASSERT_EQ(source->initialisePackets(5, 2), PE_NO_ERROR);
    ASSERT_EQ(source->fillPacketList(1, 11), PE_NO_ERROR);
    ASSERT_EQ(source->setStreamPacketList(0, 1), PE_NO_ERROR); // stream 1 keeps no list

    PResult result = PE_NO_ERROR;
    // The outcome comes back through the second argument as well as the pointer, and both are
    // checked before the copy is used.
    PRenderDataSource* copy = castTo<PRenderDataSource>(source->clone(nullptr, &result));
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPrimitive(), (uint32_t)PRIMITIVE_QUADS);
    ASSERT_NE(copy->getIndexSource(), nullptr);
    EXPECT_NE(copy->getIndexSource(), indices);
    EXPECT_EQ(copy->getIndexSource()->getParentObject(), copy);
    ASSERT_EQ(copy->getStreamCount(), 2u);
    for (uint32_t i = 0; i < 2; i++) {
        ASSERT_NE(copy->getStream(i), nullptr);
        EXPECT_NE(copy->getStream(i), source->getStream(i));
        EXPECT_EQ(copy->getStream(i)->getParentObject(), copy);
        EXPECT_EQ(copy->getStream(i)->getDataBlock(), source->getStream(i)->getDataBlock())
            << "blocks are shared";
        EXPECT_EQ(copy->getStream(i)->getSubStream(), (int32_t)i);
    }
    EXPECT_EQ(copy->getPacketCount(), 5u);
    // Index 4 is the last of the five packets, so a copy that stopped short would be caught here.
    EXPECT_EQ(copy->getPacketList(1)[4], 11u);
    EXPECT_EQ(copy->getPacketListMaximum(1), 11u);
    EXPECT_EQ(copy->getStreamPacketList(0), 1);
    // The missing list of stream 1 must be copied as missing and not turned into list 0.
    EXPECT_EQ(copy->getStreamPacketList(1), PRenderDataSource::NO_PACKET_LIST);
}

} // namespace VRDX::Testing
