/*
 * Exercises index sources from filling and range finding through validation, loading, saving,
 * drawing, device bindings and cloning. Most tests build a source with makeSource, set a restart
 * value or a range, and then compare what updateIndexRange or checkIndexRange makes of the data.
 * Writing through getIndices() does not update the stored minimum and maximum, so the range has to
 * be computed or set afterwards. Loading tests describe elements in a PTestCodec, saving tests
 * compare a codec's text log, and drawing and binding tests read the log and counters of a
 * recording render interface.
 */
#include "engine/render/data/tests/RenderDataTest.h"

#include "engine/render/data/PDynamicIndexSource.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "testing/PrintCapture.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

class IndexSourceTest : public RenderDataTest {
protected:
    // A source with its own copy of the indices, each given as a 32-bit number and stored at the width of
    // the format.
    PRenderIndexSource* makeSource(const char* id, uint32_t format, const std::vector<uint32_t>& values) {
        PRenderIndexSource* source = make<PRenderIndexSource>(id);
        // initialise allocates the array that the loop below fills and resets the range to 0 to 0,
        // so it has to come first, and a test that needs a range must set one after this helper
        // returns.
        EXPECT_EQ(source->initialise(type(format), (uint32_t)values.size(), PRIMITIVE_TRIANGLE_STRIP),
                  PE_NO_ERROR);
        for (size_t i = 0; i < values.size(); i++) {
            // The width is chosen by the size of the whole format. A uint2 format matches neither
            // small case, so its values are written as consecutive 32-bit numbers, one per index.
            switch (type(format)->totalBytes) {
            case 1:
                ((uint8_t*)source->getIndices())[i] = (uint8_t)values[i];
                break;
            case 2:
                ((uint16_t*)source->getIndices())[i] = (uint16_t)values[i];
                break;
            default:
                ((uint32_t*)source->getIndices())[i] = values[i];
                break;
            }
        }
        return source;
    }
};

} // namespace

TEST_F(IndexSourceTest, TheRangeCoversEveryIndexButTheRestartValue) {
    struct Case {
        uint32_t format;
        std::vector<uint32_t> indices;
        bool restart;
        uint32_t restartValue;
        uint32_t minimum;
        uint32_t maximum;
    };
    // In the first row the restart value 0xFFFFFFFF cut to 16 bits is 0xFFFF, so that entry is
    // skipped and 2 to 7 remains. With restart off the same entry is a plain index and becomes the
    // maximum. The third row begins with restart values, so a scan that took its starting minimum
    // and maximum from the first entry would wrongly end at 0xFFFF. With {3, 1, 2} and restart
    // value 1, the smallest entry is the one skipped, which gives 2 to 3.
    const Case cases[] = {
        {DATA_TYPE_USHORT, {5, 0xFFFF, 2, 7}, true, 0xFFFFFFFF, 2, 7},
        {DATA_TYPE_USHORT, {5, 0xFFFF, 2, 7}, false, 0xFFFFFFFF, 2, 0xFFFF},
        {DATA_TYPE_USHORT, {0xFFFF, 0xFFFF, 9, 4}, true, 0xFFFF, 4, 9},
        {DATA_TYPE_UCHAR, {9, 3, 255, 4}, true, 0xFFFFFFFF, 3, 9}, // compared at the format's width
        {DATA_TYPE_UCHAR, {9, 3, 255, 4}, false, 0, 3, 255},
        {DATA_TYPE_UINT, {70000, 0xFFFFFFFF, 12, 70001}, true, 0xFFFFFFFF, 12, 70001},
        {DATA_TYPE_UINT, {3, 1, 2}, true, 1, 2, 3},
        {DATA_TYPE_UINT2, {8, 6, 7}, false, 0, 6, 8}, // any format of base type uint
        {DATA_TYPE_USHORT, {42}, false, 0, 42, 42},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each row gets its own id, such as source0 and source1, which also tells in a failure
        // message which row went wrong.
        const std::string id = join("source", n++);
        PRenderIndexSource* source = makeSource(id.c_str(), c.format, c.indices);
        source->setPrimitiveRestart(c.restart, c.restartValue);
        EXPECT_EQ(source->updateIndexRange(), PE_NO_ERROR) << id;
        EXPECT_EQ(source->getMinimumIndex(), c.minimum) << id;
        EXPECT_EQ(source->getMaximumIndex(), c.maximum) << id;
    }
}

TEST_F(IndexSourceTest, ARangeThatCannotBeFoundStaysAsItWas) {
    PRenderIndexSource* restarts = makeSource("restarts", DATA_TYPE_USHORT, {0xFFFF, 0xFFFF});
    restarts->setPrimitiveRestart(true, 0xFFFF);
    // Neither 1 nor 5 occurs in the data. Finding both unchanged shows that a scan which meets
    // nothing but restart values does not write back its starting values.
    restarts->setRange(1, 5);
    EXPECT_EQ(restarts->updateIndexRange(), PE_INVALID_VALUE);
    EXPECT_EQ(restarts->getMinimumIndex(), 1u);
    EXPECT_EQ(restarts->getMaximumIndex(), 5u);

    PRenderIndexSource* empty = make<PRenderIndexSource>("empty");
    EXPECT_EQ(empty->updateIndexRange(), PE_INSUFFICIENT_INFORMATION);
    int16_t external[3] = {1, 2, 3};
    // setExternalIndices takes the short format without complaint, so updateIndexRange has to
    // check the format itself. The result also differs from the call above, where there were no
    // indices to scan.
    empty->setExternalIndices(3, type(DATA_TYPE_SHORT), external);
    EXPECT_EQ(empty->updateIndexRange(), PE_INVALID_VALUE) << "short is no index format";
    EXPECT_EQ(empty->getMinimumIndex(), 0u);
}

TEST_F(IndexSourceTest, OnlyIndexFormatsInitialise) {
    PRenderIndexSource* source = make<PRenderIndexSource>("source");
    for (uint32_t format :
         {DATA_TYPE_FLOAT, DATA_TYPE_SHORT, DATA_TYPE_HALF, DATA_TYPE_NULL, DATA_TYPE_SHORTUN}) {
        EXPECT_EQ(source->initialise(type(format), 6, PRIMITIVE_TRIANGLES), PE_INVALID_VALUE)
            << type(format)->name;
    }
    EXPECT_EQ(source->initialise(nullptr, 6, PRIMITIVE_TRIANGLES), PE_INVALID_VALUE);
    // After six refused calls the same source still has no count and no primitive, so a failed
    // initialise leaves no half-set state behind.
    EXPECT_EQ(source->getCount(), 0u);
    EXPECT_EQ(source->getPrimitive(), (uint32_t)PRIMITIVE_NONE);

    // The range is moved away from 0 to 0 first. Without this the reset checked below could not be
    // told from a range that was never touched.
    source->setRange(3, 4);
    ASSERT_EQ(source->initialise(type(DATA_TYPE_UINT), 6, PRIMITIVE_TRIANGLES), PE_NO_ERROR);
    EXPECT_TRUE(source->ownsIndices());
    EXPECT_EQ((uintptr_t)source->getIndices() % 128, 0u);
    EXPECT_EQ(source->getCapacity(), 6u);
    EXPECT_EQ(source->getMinimumIndex(), 0u) << "initialise resets the range";
    EXPECT_EQ(source->getMaximumIndex(), 0u);

    // Clearing puts back the entry of the NULL type, not a null format pointer, so saving can
    // still write a format name.
    source->clear();
    EXPECT_EQ(source->getIndices(), nullptr);
    EXPECT_EQ(source->getCount(), 0u);
    EXPECT_EQ(source->getFormat(), type(DATA_TYPE_NULL));
    EXPECT_NE(saved(source).find("attr 2 format=NULL\n"), std::string::npos);
}

// checkIndexRange works in two steps. It compares the stored minimum and maximum with the range
// passed in, then compares each index with the stored range. The second step runs even when the
// first has failed, and a failure in either makes the result false.
TEST_F(IndexSourceTest, ValidationPrintsEveryIndexOutsideTheRange) {
    PrintCapture capture;
    PRenderIndexSource* inside = makeSource("inside", DATA_TYPE_USHORT, {4, 0xFFFF, 6, 5});
    inside->setPrimitiveRestart(true, 0xFFFF);
    ASSERT_EQ(inside->updateIndexRange(), PE_NO_ERROR);
    // The entry 0xFFFF lies far outside 0 to 6 but is the restart value, so it is not reported.
    EXPECT_TRUE(inside->checkIndexRange(0, 6));
    EXPECT_EQ(capture.output, "");

    // The stored range is 4 to 6, so both of its ends miss 5 to 5. The indices are measured
    // against 4 to 6 and pass, which is why no index line is printed.
    EXPECT_FALSE(inside->checkIndexRange(5, 5));
    EXPECT_EQ(capture.output, "Render index source minimumIndex 4 falls outside of specified range 5->5\n"
                              "Render index source maximumIndex 6 falls outside of specified range 5->5\n");

    capture.clear();
    PRenderIndexSource* stale = makeSource("stale", DATA_TYPE_UCHAR, {2, 9, 3, 1});
    // The range is set by hand to disagree with {2, 9, 3, 1}. It fits into 0 to 100, so the first
    // step is silent, and the second reports 9 and 1 against 2 to 3 without stopping at the first
    // bad index.
    stale->setRange(2, 3);
    EXPECT_FALSE(stale->checkIndexRange(0, 100));
    EXPECT_EQ(capture.output, "Index #1 (value=9) falls outside of permissable range 2->3\n"
                              "Index #3 (value=1) falls outside of permissable range 2->3\n");

    capture.clear();
    // 100000 does not fit into 16 bits. Reading the data at that width would show 34464 in the
    // message.
    PRenderIndexSource* wide = makeSource("wide", DATA_TYPE_UINT, {100000, 7});
    wide->setRange(7, 7);
    EXPECT_FALSE(wide->checkIndexRange(0, 10));
    EXPECT_EQ(capture.output, "Index #0 (value=100000) falls outside of permissable range 7->7\n");

    capture.clear();
    PRenderIndexSource* floats = make<PRenderIndexSource>("floats");
    float values[2] = {1.0f, 2.0f};
    floats->setExternalIndices(2, type(DATA_TYPE_FLOAT), values);
    // The maximum of 50 fails against 10, and the check still goes on to the data, where the float
    // format gets a message of its own because its values cannot be read as indices.
    floats->setRange(0, 50);
    EXPECT_FALSE(floats->checkIndexRange(0, 10));
    EXPECT_EQ(capture.output, "Render index source maximumIndex 50 falls outside of specified range 0->10\n"
                              "Render index source has unrecognized index data type\n");
}

TEST_F(IndexSourceTest, ARangeTheFileDoesNotGiveIsComputedOnLoad) {
    const uint16_t indices[4] = {4, 8, 6, 5};
    struct Case {
        int32_t minimum;
        int32_t maximum;
        uint32_t expectedMinimum;
        uint32_t expectedMaximum;
    };
    // The indices run from 4 to 8. A reversed pair such as 9 and 2, an equal pair such as 3 and 3,
    // and a pair of -1 all count as no range, so 4 to 8 is computed. The pair 0 and 20 is kept as
    // it stands, although it is wider than the data needs.
    const Case cases[] = {{9, 2, 4, 8}, {3, 3, 4, 8}, {-1, -1, 4, 8}, {0, 20, 0, 20}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = join("source", n++);
        PTestCodec codec(database);
        codec.element("RENDERINDEXSOURCE")
            .text(PObject::attributeId, id.c_str())
            .text(PRenderIndexSource::attributePrimitive, "trianglestrip")
            .number(PRenderIndexSource::attributeMinimumIndex, c.minimum)
            .number(PRenderIndexSource::attributeMaximumIndex, c.maximum)
            .number(PRenderIndexSource::attributeCount, 4)
            .text(PRenderIndexSource::attributeFormat, "ushort");
        // The data element is opened while the source element is still open and so becomes its
        // child. That is why two end() calls follow.
        codec.element("INDEXSOURCEDATA").data(indices, sizeof indices);
        codec.end();
        codec.end();
        PRenderIndexSource* source = load<PRenderIndexSource>(codec, id.c_str());
        ASSERT_NE(source, nullptr) << id;
        EXPECT_EQ(source->getMinimumIndex(), c.expectedMinimum) << id;
        EXPECT_EQ(source->getMaximumIndex(), c.expectedMaximum) << id;
        EXPECT_EQ(source->getPrimitive(), (uint32_t)PRIMITIVE_TRIANGLE_STRIP);
        EXPECT_EQ(std::memcmp(source->getIndices(), indices, sizeof indices), 0);
    }
}

TEST_F(IndexSourceTest, MalformedSourcesAreCorrupt) {
    const uint16_t indices[3] = {0, 1, 2};
    struct Case {
        const char* what;
        const char* primitive;
        const char* format;
        int32_t count;
        bool withData;
        PResult expected;
    };
    // Three ushort indices take 6 bytes, but three uint indices need 12, so the last row runs out
    // of data and gets a result different from the corrupt ones. A NULL format with a count of 0
    // may leave out the data element, which matches the format and count that an empty source
    // saves.
    const Case cases[] = {
        {"unknown primitive", "triangle", "ushort", 3, true, PE_CORRUPT_DATA},
        {"no format entry", "triangles", "ushort7", 3, true, PE_CORRUPT_DATA},
        {"no data element", "triangles", "ushort", 3, false, PE_CORRUPT_DATA},
        {"negative count", "triangles", "ushort", -3, true, PE_CORRUPT_DATA},
        // Indices are drawn at their format's width: data of another format would be read past its end.
        {"float indices", "triangles", "float", 3, true, PE_CORRUPT_DATA},
        {"no indices of no format", "triangles", "NULL", 0, false, PE_NO_ERROR},
        {"short data", "triangles", "uint", 3, true, PE_INSUFFICIENT_DATA},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = join("source", n++);
        PTestCodec codec(database);
        codec.element("RENDERINDEXSOURCE")
            .text(PObject::attributeId, id.c_str())
            .text(PRenderIndexSource::attributePrimitive, c.primitive)
            .number(PRenderIndexSource::attributeCount, c.count)
            .text(PRenderIndexSource::attributeFormat, c.format);
        if (c.withData) {
            codec.element("INDEXSOURCEDATA").data(indices, sizeof indices);
            codec.end();
        }
        codec.end();
        EXPECT_EQ(loadFromCodec(database, codec), c.expected) << c.what;
    }
    // Leaving the count out altogether ends in the same result as giving a negative one.
    PTestCodec noCount(database);
    noCount.element("RENDERINDEXSOURCE")
        .text(PObject::attributeId, "bad")
        .text(PRenderIndexSource::attributeFormat, "ushort");
    noCount.end();
    EXPECT_EQ(loadFromCodec(database, noCount), PE_CORRUPT_DATA);
}

TEST_F(IndexSourceTest, SavingWritesOnlyWhatDiffersFromTheDefaults) {
    // Format, count and id are written even for an untouched source, while primitive, range and
    // restart value are left out.
    PRenderIndexSource* plain = make<PRenderIndexSource>("plain");
    EXPECT_EQ(saved(plain), "begin RENDERINDEXSOURCE\nattr 2 format=NULL\nattr 1 count=0\n"
                            "attr 1 allocationStrategy=0\nattr 2 id=plain\nend RENDERINDEXSOURCE\n");

    PRenderIndexSource* strip = makeSource("strip", DATA_TYPE_USHORT, {1, 0xFFFF, 3});
    strip->setPrimitiveRestart(true, 0xFFFF);
    ASSERT_EQ(strip->updateIndexRange(), PE_NO_ERROR);
    // A strategy of 64 does not show up in the log below, while the 0 of the plain source is
    // written. A missing attribute therefore stands for 64, not for the strategy of a fresh
    // source.
    ASSERT_EQ(strip->setAllocationStrategy(64), PE_NO_ERROR);
    ByteCodec writer(database);
    ASSERT_EQ(strip->saveElement(&writer), PE_NO_ERROR);
    EXPECT_EQ(writer.log, "begin RENDERINDEXSOURCE\nattr 2 primitive=trianglestrip\nattr 1 minimumIndex=1\n"
                          "attr 1 maximumIndex=3\nattr 1 primitiveRestart=65535\nattr 2 format=ushort\n"
                          "attr 1 count=3\nattr 2 id=strip\nbegin INDEXSOURCEDATA\nvalues ushort 3:\n"
                          "end INDEXSOURCEDATA\nend RENDERINDEXSOURCE\n");
    // The log gives only the format and the count of the values. The bytes are collected apart,
    // here one block of three 2-byte indices.
    ASSERT_EQ(writer.written.size(), 1u);
    EXPECT_EQ(writer.written[0].size(), 6u);

    // And back.
    PTestCodec codec(database);
    codec.element("RENDERINDEXSOURCE")
        .text(PObject::attributeId, "again")
        .text(PRenderIndexSource::attributePrimitive, "trianglestrip")
        .number(PRenderIndexSource::attributeMinimumIndex, 1)
        .number(PRenderIndexSource::attributeMaximumIndex, 3)
        .number(PRenderIndexSource::attributePrimitiveRestart, 65535)
        .text(PRenderIndexSource::attributeFormat, "ushort")
        .number(PRenderIndexSource::attributeCount, 3);
    codec.element("INDEXSOURCEDATA").data(writer.written[0].data(), 6);
    codec.end();
    codec.end();
    PRenderIndexSource* again = load<PRenderIndexSource>(codec, "again");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isPrimitiveRestart());
    EXPECT_EQ(again->getRestartValue(), 0xFFFFu);
    // The two texts may differ only in the id. The position found in one saved text is used in
    // another, which works because saving the same source twice gives the same text.
    EXPECT_EQ(saved(again), saved(strip).replace(saved(strip).find("id=strip"), 8, "id=again"));
}

TEST_F(IndexSourceTest, DrawingWithoutIndicesDrawsTheVerticesInOrder) {
    RecordingRenderInterface renderInterface;
    PRenderIndexSource* none = make<PRenderIndexSource>("none");
    none->setPrimitive(PRIMITIVE_POINTS);
    PRenderIndexSource* some = makeSource("some", DATA_TYPE_USHORT, {0, 1, 2});
    // The 12 is the vertex count, used only when there are no indices. The source with indices
    // goes to drawIndexSource, and its log line holds just the pointer, so the expected text has
    // to be formatted at run time.
    EXPECT_TRUE(none->draw(&renderInterface, 12));
    EXPECT_TRUE(some->draw(&renderInterface, 12));
    char expected[128];
    std::snprintf(expected, sizeof expected, "drawArrays 0 0 12\ndrawIndexSource %p\n", (void*)some);
    EXPECT_EQ(renderInterface.log, expected);
}

TEST_F(IndexSourceTest, BindingsFollowTheIndicesAndGoWithTheSource) {
    RecordingRenderInterface renderInterface;
    PRenderIndexSource* source = makeSource("source", DATA_TYPE_USHORT, {0, 1, 2});
    ASSERT_NE(source->getBoundData(&renderInterface), nullptr);
    // Each allocation is followed by getBoundData, so the binding can take up the change before
    // the uploads are counted.
    ASSERT_EQ(source->allocateIndices(type(DATA_TYPE_USHORT), 3), PE_NO_ERROR);
    source->getBoundData(&renderInterface);
    ASSERT_EQ(source->allocateIndices(type(DATA_TYPE_UINT), 3), PE_NO_ERROR);
    source->getBoundData(&renderInterface);
    // Held by reference, so the check after the delete reads the current number of releases and
    // not an old copy.
    const auto& counts = renderInterface.getCounts(RecordingRenderInterface::INDEX_SOURCE);
    EXPECT_EQ(counts.uploads, 2u);
    EXPECT_EQ(counts.lastDirty, 0xFFFFFFF3u) << "a new format is a new size";
    delete source;
    EXPECT_EQ(counts.releases, 1u);
    EXPECT_EQ(renderInterface.getLiveBindingCount(), 0u);
}

TEST_F(IndexSourceTest, ACloneHasItsOwnIndicesAndIsMarkedDirty) {
    PRenderIndexSource* source = makeSource("source", DATA_TYPE_UINT, {7, 3, 5});
    source->setPrimitiveRestart(true, 3);
    source->setRange(5, 7);
    PResult result = PE_NO_ERROR;
    PRenderIndexSource* copy = castTo<PRenderIndexSource>(source->clone(nullptr, &result));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->ownsIndices());
    // If both shared one array, the comparison of the bytes below would pass without proving
    // anything, and two sources would own the same memory. The 12 bytes compared are three 4-byte
    // indices.
    ASSERT_NE(copy->getIndices(), source->getIndices());
    EXPECT_EQ(std::memcmp(copy->getIndices(), source->getIndices(), 12), 0);
    EXPECT_EQ(copy->getCount(), 3u);
    EXPECT_EQ(copy->getFormat(), type(DATA_TYPE_UINT));
    EXPECT_EQ(copy->getPrimitive(), (uint32_t)PRIMITIVE_TRIANGLE_STRIP);
    EXPECT_TRUE(copy->isPrimitiveRestart());
    EXPECT_EQ(copy->getRestartValue(), 3u);
    EXPECT_EQ(copy->getMinimumIndex(), 5u);
    EXPECT_EQ(copy->getMaximumIndex(), 7u);

    // A source that draws from someone else's array gets a copy of its own; one without indices none.
    PRenderIndexSource* external = make<PRenderIndexSource>("external");
    uint16_t values[2] = {1, 2};
    external->setExternalIndices(2, type(DATA_TYPE_USHORT), values);
    // The original only points at the local array. The clone owns its copy, so it does not depend
    // on how long that array lives.
    PRenderIndexSource* externalCopy = castTo<PRenderIndexSource>(external->clone(nullptr, &result));
    ASSERT_NE(externalCopy, nullptr);
    EXPECT_TRUE(externalCopy->ownsIndices());
    EXPECT_EQ(std::memcmp(externalCopy->getIndices(), values, sizeof values), 0);

    PRenderIndexSource* described = make<PRenderIndexSource>("described");
    // A null array with a count of 4 describes indices without holding them. The clone must carry
    // over the count and format without allocating an array to match.
    described->setExternalIndices(4, type(DATA_TYPE_UCHAR), nullptr);
    PRenderIndexSource* describedCopy = castTo<PRenderIndexSource>(described->clone(nullptr, &result));
    ASSERT_NE(describedCopy, nullptr);
    EXPECT_EQ(describedCopy->getIndices(), nullptr);
    EXPECT_EQ(describedCopy->getCount(), 4u);
    EXPECT_EQ(describedCopy->getFormat(), type(DATA_TYPE_UCHAR));
}

TEST_F(IndexSourceTest, ADynamicSourceKeepsNoBindingAndNoCheck) {
    RecordingRenderInterface renderInterface;
    PDynamicIndexSource* dynamic = make<PDynamicIndexSource>("dynamic");
    // The same float format that a plain index source refuses is accepted here. The call records
    // format and count but allocates nothing, so getIndices() stays null.
    EXPECT_EQ(dynamic->initialise(type(DATA_TYPE_FLOAT), 5, PRIMITIVE_LINES), PE_NO_ERROR);
    EXPECT_EQ(dynamic->getFormat(), type(DATA_TYPE_FLOAT));
    EXPECT_EQ(dynamic->getCount(), 5u);
    EXPECT_EQ(dynamic->getIndices(), nullptr);
    // Null is the expected answer, not a failure: the count of creates below shows that the render
    // interface was never asked for a binding.
    EXPECT_EQ(dynamic->getBoundData(&renderInterface), nullptr);
    EXPECT_EQ(renderInterface.getCounts(RecordingRenderInterface::INDEX_SOURCE).creates, 0u);
    EXPECT_TRUE(dynamic->isA(&PRenderIndexSource::staticType));
    EXPECT_NE(saved(dynamic).find("begin DYNAMICINDEXSOURCE\n"), std::string::npos);
}

} // namespace VRDX::Testing
