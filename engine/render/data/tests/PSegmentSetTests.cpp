/*
 * Checks how a segment set holds its render data sources: resizing the list, taking and giving up
 * ownership, loading, saving and cloning. A source placed with setSegment gets the set as its
 * parent, which is what blocks a second placement and what makes the set delete it. The loading
 * tests script the elements through PTestCodec and look at both the result and what is left in the
 * database after a failure.
 */
#include "engine/render/data/tests/RenderDataTest.h"

#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSegmentSet.h"

namespace VRDX::Testing {

using SegmentSetTest = RenderDataTest;

TEST_F(SegmentSetTest, TheListGrowsWithEmptyEntriesAndShrinksWithoutDeleting) {
    PSegmentSet* set = make<PSegmentSet>("set");
    PRenderDataSource* first = make<PRenderDataSource>("first");
    PRenderDataSource* third = make<PRenderDataSource>("third");
    ASSERT_EQ(set->setSegmentCount(1), PE_NO_ERROR);
    ASSERT_EQ(set->setSegment(0, first), PE_NO_ERROR);
    EXPECT_EQ(first->getParentObject(), set);

    // Growing from 1 to 3 keeps entry 0 and adds null entries, so a set may have gaps.
    ASSERT_EQ(set->setSegmentCount(3), PE_NO_ERROR);
    EXPECT_EQ(set->getSegment(0), first);
    EXPECT_EQ(set->getSegment(1), nullptr);
    EXPECT_EQ(set->getSegment(2), nullptr);
    ASSERT_EQ(set->setSegment(2, third), PE_NO_ERROR);

    ASSERT_EQ(set->setSegmentCount(1), PE_NO_ERROR);
    EXPECT_EQ(set->getSegmentCount(), 1u);
    EXPECT_EQ(set->getSegment(0), first);
    // An index past the count reads as null, while setSegment on such an index reports
    // PE_OUT_OF_RANGE.
    EXPECT_EQ(set->getSegment(2), nullptr);
    EXPECT_EQ(third->getParentObject(), set) << "what shrinking drops is the caller's to handle";
    EXPECT_EQ(set->setSegment(1, third), PE_OUT_OF_RANGE);
    ASSERT_EQ(set->setSegmentCount(2), PE_NO_ERROR);
    EXPECT_EQ(set->getSegment(0), first);
    EXPECT_EQ(set->getSegment(1), nullptr);

    // The shortened list no longer holds third, so the test deletes it itself, and does so while
    // its parent still exists.
    delete third;
    delete set;
    EXPECT_EQ(database->findObject("first"), nullptr) << "the set deletes its segments";
}

TEST_F(SegmentSetTest, ASourceBelongsToOneSetOfItsDatabase) {
    PSegmentSet* set = make<PSegmentSet>("set");
    PSegmentSet* other = make<PSegmentSet>("other");
    ASSERT_EQ(set->setSegmentCount(2), PE_NO_ERROR);
    ASSERT_EQ(other->setSegmentCount(1), PE_NO_ERROR);
    PRenderDataSource* source = make<PRenderDataSource>("source");
    ASSERT_EQ(set->setSegment(0, source), PE_NO_ERROR);
    // The refusal rests on the source having a parent, so its own set declines it as well, even
    // for a free entry.
    EXPECT_EQ(other->setSegment(0, source), PE_INVALID_VALUE);
    EXPECT_EQ(set->setSegment(1, source), PE_INVALID_VALUE) << "a source with an owner is refused";

    PDatabase* elsewhere = createTestDatabase("elsewhere");
    ASSERT_NE(elsewhere, nullptr);
    // This source has no owner, which leaves the foreign database as the reason for the refusal.
    PRenderDataSource* foreign = elsewhere->createObject<PRenderDataSource>("foreign", nullptr);
    EXPECT_EQ(other->setSegment(0, foreign), PE_INVALID_VALUE);
    // A declined source leaves the entry as it was.
    EXPECT_EQ(other->getSegment(0), nullptr);

    // Cleared, the source is its database's again, and may be deleted alone.
    ASSERT_EQ(set->setSegment(0, nullptr), PE_NO_ERROR);
    EXPECT_EQ(source->getParentObject(), nullptr);
    EXPECT_EQ(other->setSegment(0, source), PE_NO_ERROR);
}

TEST_F(SegmentSetTest, LoadingTakesDataSourcesOnly) {
    PTestCodec codec(database);
    codec.element("SEGMENTSET")
        .text(PObject::attributeId, "set")
        .number(PSegmentSet::attributeSegmentCount, 2);
    // The first of the two announced segments is valid and loads before the bad one is met, so
    // there is something to undo.
    codec.element("RENDERDATASOURCE")
        .text(PObject::attributeId, "part0")
        .number(PRenderDataSource::attributeStreamCount, 0);
    codec.end();
    // A render stream is a known element but not a data source, so the set rejects it by its
    // class.
    codec.element("RENDERSTREAM")
        .text(PObject::attributeId, "part1")
        .text(PRenderStream::attributeDataBlock, "#x")
        .number(PRenderStream::attributeSubStream, 0);
    codec.end();
    // Each end closes the innermost open element; this one closes the set.
    codec.end();
    EXPECT_EQ(loadFromCodec(database, codec), PE_CORRUPT_DATA);
    EXPECT_EQ(database->findObject("part1"), nullptr);
    EXPECT_EQ(database->findObject("set"), nullptr);
    EXPECT_EQ(database->findObject("part0"), nullptr) << "the failed set took its first segment with it";

    // The segment count is a required attribute: a set without it is damage, not an empty set.
    PTestCodec noCount(database);
    noCount.element("SEGMENTSET").text(PObject::attributeId, "set");
    noCount.end();
    EXPECT_EQ(loadFromCodec(database, noCount), PE_CORRUPT_DATA);
}

TEST_F(SegmentSetTest, LoadedAndSavedSegmentsKeepTheirOrder) {
    PTestCodec codec(database);
    codec.element("SEGMENTSET")
        .text(PObject::attributeId, "set")
        .number(PSegmentSet::attributeSegmentCount, 3);
    for (const char* id : {"a", "b", "c"}) {
        codec.element("RENDERDATASOURCE")
            .text(PObject::attributeId, id)
            .number(PRenderDataSource::attributeStreamCount, 0);
        codec.end();
    }
    codec.end();
    PSegmentSet* set = load<PSegmentSet>(codec, "set");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->getSegmentCount(), 3u);
    EXPECT_STREQ(set->getSegment(0)->getID(), "a");
    EXPECT_STREQ(set->getSegment(2)->getID(), "c");
    EXPECT_EQ(set->getSegment(1)->getParentObject(), set);
    // The full text pins the order of the attributes, count before id, and shows that the segments
    // are written inside the set's element in list order.
    EXPECT_EQ(saved(set), "begin SEGMENTSET\nattr 1 segmentCount=3\nattr 2 id=set\n"
                          "begin RENDERDATASOURCE\nattr 1 streamCount=0\nattr 2 id=a\nend RENDERDATASOURCE\n"
                          "begin RENDERDATASOURCE\nattr 1 streamCount=0\nattr 2 id=b\nend RENDERDATASOURCE\n"
                          "begin RENDERDATASOURCE\nattr 1 streamCount=0\nattr 2 id=c\nend RENDERDATASOURCE\n"
                          "end SEGMENTSET\n");
}

TEST_F(SegmentSetTest, ACloneOwnsClonesOfTheSegments) {
    PSegmentSet* set = make<PSegmentSet>("set");
    ASSERT_EQ(set->setSegmentCount(3), PE_NO_ERROR);
    PRenderDataSource* source = make<PRenderDataSource>("source");
    ASSERT_EQ(source->createStreams(1, false), PE_NO_ERROR);
    ASSERT_EQ(set->setSegment(0, source), PE_NO_ERROR);
    // Entry 1 stays empty on purpose: the clone has to keep the gap and not move "last" forward.
    ASSERT_EQ(set->setSegment(2, make<PRenderDataSource>("last")), PE_NO_ERROR);

    PDatabase* target = createTestDatabase("target");
    ASSERT_NE(target, nullptr);
    PResult result = PE_NO_ERROR;
    PSegmentSet* copy = castTo<PSegmentSet>(set->clone(target, &result));
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDatabase(), target);
    ASSERT_EQ(copy->getSegmentCount(), 3u);
    ASSERT_NE(copy->getSegment(0), nullptr);
    EXPECT_EQ(copy->getSegment(0)->getDatabase(), target);
    EXPECT_EQ(copy->getSegment(0)->getParentObject(), copy);
    EXPECT_EQ(copy->getSegment(1), nullptr);
    // Sources and streams are copied all the way down into the target database. The stream's data
    // block is the exception, as the same pointer is expected in the clone.
    ASSERT_NE(copy->getSegment(0)->getStream(0), nullptr);
    EXPECT_EQ(copy->getSegment(0)->getStream(0)->getDatabase(), target);
    EXPECT_EQ(copy->getSegment(0)->getStream(0)->getDataBlock(), source->getStream(0)->getDataBlock())
        << "the clone links the same block, across databases";
    EXPECT_STREQ(copy->getSegment(2)->getID(), "last");
}

} // namespace VRDX::Testing
