// Render data tools: compressing and decompressing streams, interleaving, de-indexing, deleting segment sets,
// finding the segment set a node's instances share and printing an instance's sources.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/builders/PRenderDataTools.h"
#include "engine/builders/PRenderInstanceBuilders.h"
#include "engine/builders/tests/BuilderTest.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PPackedFloat.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/interface/PPrimitive.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "testing/PrintCapture.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// Runs the stream tools on small sources built from literal floats and checks both the data and
// the objects left in the database. A stream only refers to a data block and a sub-stream in it,
// so compressing, interleaving and de-indexing show up as the same stream object pointing at
// another block. The results are read back in two ways: floatsOf decodes a stream to floats, while
// elementsOf copies the stored elements undecoded. Tests of refused calls prepare the bad input
// first, then note block pointers or object counts, so that a difference can only come from the
// call itself.
const PRenderDataType* const VERTEX = &PRenderDataType::vertex;
const PRenderDataType* const NORMAL = &PRenderDataType::normal;
const PRenderDataType* const ST = &PRenderDataType::st;
const PRenderDataType* const COLOR = &PRenderDataType::color;

// The stream's floats as decompressStream gives them, with the component count.
std::vector<float> floatsOf(const PRenderStream* stream, uint32_t* components = nullptr) {
    // The count starts at 0, so a failed decompression gives an empty vector and a count of 0. The
    // check on the result is an EXPECT because an ASSERT can only be used in a function that
    // returns void.
    uint32_t n = 0;
    PResult result = PE_UNKNOWN_ERROR;
    float* values = Extra::decompressStream(stream, &n, &result);
    EXPECT_EQ(result, PE_NO_ERROR);
    std::vector<float> out;
    if (values != nullptr) {
        // The array holds one run of n floats per element. The cast makes the product a size_t
        // before it is added to the pointer.
        out.assign(values, values + (size_t)stream->getElementCount() * n);
    }
    // The array belongs to the caller and comes from the engine's allocator, so it is released
    // through PMemory, and only after its values were copied to the vector.
    PMemory::free(values);
    if (components != nullptr) {
        *components = n;
    }
    return out;
}

// Steps through the block by the descriptor's stride but copies only the element's own bytes, so
// it reads a stream in an interleaved block as well as one that is alone. T must divide the
// element size: a float3 gives 12 entries as uint8_t, a short3 gives 3 as int16_t.
template <typename T> std::vector<T> elementsOf(const PRenderStream* stream) {
    const PStreamDescriptor* descriptor = Extra::getStreamDescriptor(stream);
    const uint32_t perElement = descriptor->dataType->totalBytes / sizeof(T);
    std::vector<T> out(stream->getElementCount() * perElement);
    for (uint32_t e = 0; e < stream->getElementCount(); e++) {
        std::memcpy(&out[e * perElement], stream->getElementData() + e * descriptor->stride,
                    descriptor->dataType->totalBytes);
    }
    return out;
}

// Adds nothing to the base fixture, which provides the database and the make helpers; it gives
// these tests a suite name of their own.
class RenderDataToolsTest : public BuilderTest {};

} // namespace

// float3 to short3 scales by 32768 and clamps: 1.0 gives 32767 and -1.0 gives -32768; the stream moves to a
// new block "compressedStream..." of one stream with its render type, and the old block stays.
TEST_F(RenderDataToolsTest, CompressingToShortScalesAndClamps) {
    // Six floats make two float3 elements. 0.5 x 32768 = 16384 and -0.25 x 32768 = -8192 fit as
    // they are; 1 gives 32768 and 2 gives 65536, both beyond the range of a short and clamped to
    // 32767.
    PRenderDataSource* source =
        makeFloatSource("s", {{DATA_TYPE_FLOAT3, NORMAL, {1, -1, 0.5f, -0.25f, 0, 2}}});
    PRenderStream* stream = source->getStream(0);
    PDataBlock* old = stream->getDataBlock();
    ASSERT_EQ(Extra::compressStream(stream, DATA_TYPE_SHORT), PE_NO_ERROR);
    EXPECT_NE(stream->getDataBlock(), old);
    EXPECT_EQ(database->findObject(old->getID()), old);
    // rfind with position 0 can match only at the start, so a result of 0 means the id begins with
    // the prefix, whatever follows it.
    EXPECT_EQ(std::string(stream->getDataBlock()->getID()).rfind("compressedStream", 0), 0u);
    EXPECT_EQ(stream->getSubStream(), 0);
    EXPECT_EQ(stream->getDataTypeName(), getDataTypeInfo(DATA_TYPE_SHORT3));
    EXPECT_EQ(stream->getRenderType(), NORMAL);
    EXPECT_EQ(elementsOf<int16_t>(stream), (std::vector<int16_t>{32767, -32768, 16384, -8192, 0, 32767}));
    // Both calls depend on the stream being short3 by now: asking for the kind it already has
    // succeeds without work, while asking for another kind is refused, since only float streams
    // are compressed.
    EXPECT_EQ(Extra::compressStream(stream, DATA_TYPE_SHORT), PE_NO_ERROR) << "already short: nothing to do";
    EXPECT_EQ(Extra::compressStream(stream, DATA_TYPE_HALF), PE_INVALID_VALUE) << "not a float stream";
}

// Every target kind: the stored values, and the floats decompressStream gives back within the kind's step.
TEST_F(RenderDataToolsTest, DecompressingGivesTheValuesBackWithinTheirStep) {
    // The values stay within 0 to 1, which the signed and the unsigned kinds can all hold, so any
    // difference comes from the precision of the kind and not from clamping at a far end.
    const std::vector<float> values = {0.0f, 0.125f, 0.5f, 0.999f, 1.0f, 0.333f};
    struct Case {
        uint32_t target;
        uint32_t dataType; // for a float3 source
        // The tolerance is one whole step, so truncation passes as well as rounding. For uchar,
        // 0.333 x 255 = 84.9; stored as 84 it comes back as about 0.3294, off by 0.0036 where the
        // step is 0.0039.
        float step;
    };
    // The target names only the kind of component, and the source stream supplies the count, so
    // SHORT on a float3 gives SHORT3. 11_11_10 is the same on both sides because it packs three
    // components by itself.
    const Case cases[] = {{DATA_TYPE_SHORT, DATA_TYPE_SHORT3, 1.0f / 32768},
                          {DATA_TYPE_USHORT, DATA_TYPE_USHORT3, 1.0f / 65535},
                          {DATA_TYPE_UCHAR, DATA_TYPE_UCHAR3, 1.0f / 255},
                          {DATA_TYPE_HALF, DATA_TYPE_HALF3, 1.0f / 1024},
                          {DATA_TYPE_11_11_10, DATA_TYPE_11_11_10, 1.0f / 511}};
    for (const Case& c : cases) {
        SCOPED_TRACE(getDataTypeInfo(c.dataType)->name);
        // The target is part of the id because the sources of all the cases live in the same
        // database.
        PRenderDataSource* source =
            makeFloatSource(join("s", c.target), {{DATA_TYPE_FLOAT3, VERTEX, values}});
        PRenderStream* stream = source->getStream(0);
        ASSERT_EQ(Extra::compressStream(stream, c.target), PE_NO_ERROR);
        EXPECT_EQ(stream->getDataTypeName(), getDataTypeInfo(c.dataType));
        uint32_t components = 0;
        const std::vector<float> back = floatsOf(stream, &components);
        EXPECT_EQ(components, 3u) << "11_11_10 unpacks into three floats as well";
        ASSERT_EQ(back.size(), values.size());
        for (size_t i = 0; i < values.size(); i++) {
            EXPECT_NEAR(back[i], values[i], c.step) << i;
        }
    }
    PRenderDataSource* half = makeFloatSource("h", {{DATA_TYPE_FLOAT2, ST, {1.0f, -2.0f}}});
    ASSERT_EQ(Extra::compressStreamToHalf(half->getStream(0)), PE_NO_ERROR);
    // 1.0 as a half has the biased exponent 15 and no mantissa, 15 << 10 = 0x3C00. -2.0 has the
    // exponent 16, 0x4000, plus the sign bit 0x8000, which gives 0xC000.
    EXPECT_EQ(elementsOf<uint16_t>(half->getStream(0)), (std::vector<uint16_t>{0x3C00, 0xC000}));
}

// The unsigned forms clamp both ends: a negative value or NaN gives 0 instead of an undefined conversion;
// shortun keeps plain integers.
TEST_F(RenderDataToolsTest, UnsignedTargetsClampBothEnds) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One stream per target kind. Each compression moves only its own stream to a new block, so
    // the three calls do not affect each other.
    PRenderDataSource* source =
        makeFloatSource("u", {{DATA_TYPE_FLOAT2, ST, {-0.5f, 2.0f, nan, 1.0f}},
                              {DATA_TYPE_FLOAT2, ST, {-0.5f, 2.0f, nan, 1.0f}},
                              {DATA_TYPE_FLOAT2, ST, {-40000.0f, 12.75f, nan, -3.5f}}});
    ASSERT_EQ(Extra::compressStream(source->getStream(0), DATA_TYPE_USHORT), PE_NO_ERROR);
    ASSERT_EQ(Extra::compressStream(source->getStream(1), DATA_TYPE_UCHAR), PE_NO_ERROR);
    ASSERT_EQ(Extra::compressStream(source->getStream(2), DATA_TYPE_SHORTUN), PE_NO_ERROR);
    EXPECT_EQ(elementsOf<uint16_t>(source->getStream(0)), (std::vector<uint16_t>{0, 65535, 0, 65535}));
    EXPECT_EQ(elementsOf<uint8_t>(source->getStream(1)), (std::vector<uint8_t>{0, 255, 0, 255}));
    // Shortun is not scaled: -40000 is clamped to -32768, and fractions are cut towards zero, so
    // 12.75 gives 12 and -3.5 gives -3 rather than -4.
    EXPECT_EQ(elementsOf<int16_t>(source->getStream(2)), (std::vector<int16_t>{-32768, 12, 0, -3}));
    EXPECT_EQ(source->getStream(2)->getDataTypeName(), getDataTypeInfo(DATA_TYPE_SHORTUN2));
    // Decompressing applies no scale either, so the stored integers come back as the same whole
    // floats.
    EXPECT_EQ(floatsOf(source->getStream(2)), (std::vector<float>{-32768.0f, 12.0f, 0.0f, -3.0f}));
}

// What compressStream refuses leaves the stream as it was and makes no block.
TEST_F(RenderDataToolsTest, RefusedCompressionsChangeNothing) {
    PRenderDataSource* source =
        makeFloatSource("r", {{DATA_TYPE_FLOAT2, ST, {0.5f, 0.5f}},
                              {DATA_TYPE_FLOAT4X4, VERTEX, std::vector<float>(16, 0.0f)},
                              {DATA_TYPE_FLOAT3, NORMAL, {0, 0, 1}}});
    PRenderStream* detached = make<PRenderStream>("detached");
    // The third stream keeps its float3 type and loses only its bytes. It therefore passes the
    // type checks and is refused for the missing data, with another result than the streams of an
    // unsuitable type.
    source->getStream(2)->getDataBlock()->discardLocalData();
    struct Case {
        const char* name;
        PRenderStream* stream;
        uint32_t target;
        PResult expected;
    };
    const Case cases[] = {
        {"11_11_10 of two components", source->getStream(0), DATA_TYPE_11_11_10, PE_INVALID_VALUE},
        {"more than four components", source->getStream(1), DATA_TYPE_SHORT, PE_INVALID_VALUE},
        {"a target the tools do not make", source->getStream(0), DATA_TYPE_INT, PE_INVALID_VALUE},
        {"no block: the NULL data type", detached, DATA_TYPE_SHORT, PE_INVALID_VALUE},
        {"a block without data", source->getStream(2), DATA_TYPE_SHORT, PE_INSUFFICIENT_INFORMATION},
        {"no stream", nullptr, DATA_TYPE_SHORT, PE_NULL_POINTER},
    };
    // Counted after the sources and the detached stream exist, so a block left behind by any
    // refused call in the loop would show in the comparison after it.
    const uint32_t blocks = count(&PDataBlock::staticType);
    for (const Case& c : cases) {
        const PDataBlock* before = c.stream != nullptr ? c.stream->getDataBlock() : nullptr;
        EXPECT_EQ(Extra::compressStream(c.stream, c.target), c.expected) << c.name;
        if (c.stream != nullptr) {
            EXPECT_EQ(c.stream->getDataBlock(), before) << c.name;
        }
    }
    EXPECT_EQ(count(&PDataBlock::staticType), blocks);
    PResult result = PE_NO_ERROR;
    EXPECT_EQ(Extra::decompressStream(source->getStream(2), nullptr, &result), nullptr);
    EXPECT_EQ(result, PE_INSUFFICIENT_INFORMATION);
    // An element count that reaches past the block's data is refused instead of read.
    PDataBlock* block = source->getStream(0)->getDataBlock();
    // The block holds a single float2, 8 bytes, while 1000 elements would need 8000. The
    // extraction has to compare the count with the size of the data before it copies.
    block->setElementCount(1000);
    EXPECT_EQ(Extra::extractStream(source->getStream(0), &result), nullptr);
    EXPECT_EQ(result, PE_CORRUPT_DATA);
    // Puts the true count back, so the block describes its data correctly again for whatever still
    // uses it.
    block->setElementCount(1);
}

// Interleaving keeps the streams' order except for the one odd-sized stream, which goes last; each stream
// reads the same elements from its place in the new block.
TEST_F(RenderDataToolsTest, InterleavingPutsTheOddSizedStreamLast) {
    PRenderDataSource* source =
        makeFloatSource("mesh", {{DATA_TYPE_FLOAT3, VERTEX, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                 {DATA_TYPE_FLOAT, COLOR, {0, 0, 0}},
                                 {DATA_TYPE_FLOAT2, ST, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}}});
    // The colour stream becomes uchar3: 3 bytes an element.
    PDataBlock* colours = source->getStream(1)->getDataBlock();
    // The block is laid out anew under the stream that already uses it. It keeps 3 elements like
    // the other two streams, because interleaving refuses differing counts.
    ASSERT_EQ(colours->initialiseSingleStream(3, getDataTypeInfo(DATA_TYPE_UCHAR3), COLOR), PE_NO_ERROR);
    const uint8_t rgb[9] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    std::memcpy(colours->getData(), rgb, sizeof rgb);
    // The bytes are saved now because afterwards the streams read from the new block. Comparing
    // raw bytes lets one check cover float3, uchar3 and float2 alike.
    std::vector<std::vector<uint8_t>> before;
    for (uint32_t i = 0; i < 3; i++) {
        before.push_back(elementsOf<uint8_t>(source->getStream(i)));
    }

    ASSERT_EQ(Extra::interleaveSourceStreams(source), PE_NO_ERROR);
    PDataBlock* block = source->getStream(0)->getDataBlock();
    EXPECT_EQ(std::string(block->getID()).rfind("interleavedBlock", 0), 0u);
    ASSERT_EQ(block->getStreamCount(), 3u);
    EXPECT_EQ(block->getStream(0)->renderType, VERTEX);
    EXPECT_EQ(block->getStream(1)->renderType, ST);
    EXPECT_EQ(block->getStream(2)->renderType, COLOR) << "the uchar3 stream last";
    EXPECT_EQ(block->getStream(2)->dataType, getDataTypeInfo(DATA_TYPE_UCHAR3));
    // The elements are packed without padding: the vertex starts at byte 0, ST at 12 and the
    // colour at 20, and the next element follows at 23.
    EXPECT_EQ(block->getStream(0)->stride, 12u + 8u + 3u);
    // The source keeps its own stream order; only the sub-stream numbers change. Stream 1, the
    // colour, now reads sub-stream 2, and stream 2, ST, reads sub-stream 1.
    const int32_t expectedSubStreams[3] = {0, 2, 1};
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(source->getStream(i)->getDataBlock(), block) << i;
        EXPECT_EQ(source->getStream(i)->getSubStream(), expectedSubStreams[i]) << i;
        EXPECT_EQ(elementsOf<uint8_t>(source->getStream(i)), before[i])
            << "stream " << i << " reads the same";
    }
}

// Interleaving refuses, making nothing: a second odd-sized stream, another element count, a stream without
// data.
TEST_F(RenderDataToolsTest, InterleavingRefusesWhatItCannotMerge) {
    // The helper is given floats here, so both blocks are laid out again as uchar3 in the loop.
    // One stream of 3 bytes could go last, but two cannot.
    PRenderDataSource* twoOdd =
        makeFloatSource("twoOdd", {{DATA_TYPE_FLOAT, COLOR, {0}}, {DATA_TYPE_FLOAT, COLOR, {0}}});
    for (uint32_t i = 0; i < 2; i++) {
        ASSERT_EQ(twoOdd->getStream(i)->getDataBlock()->initialiseSingleStream(
                      1, getDataTypeInfo(DATA_TYPE_UCHAR3), COLOR),
                  PE_NO_ERROR);
    }
    // One float2 element against two, so there is no common element count to interleave by.
    PRenderDataSource* counts =
        makeFloatSource("counts", {{DATA_TYPE_FLOAT2, ST, {0, 0}}, {DATA_TYPE_FLOAT2, ST, {0, 0, 1, 1}}});
    PRenderDataSource* empty =
        makeFloatSource("empty", {{DATA_TYPE_FLOAT2, ST, {0, 0}}, {DATA_TYPE_FLOAT2, ST, {1, 1}}});
    empty->getStream(1)->getDataBlock()->discardLocalData();
    const uint32_t blocks = count(&PDataBlock::staticType);
    EXPECT_EQ(Extra::interleaveSourceStreams(twoOdd), PE_INVALID_VALUE);
    EXPECT_EQ(Extra::interleaveSourceStreams(counts), PE_INVALID_VALUE);
    EXPECT_EQ(Extra::interleaveSourceStreams(empty), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(count(&PDataBlock::staticType), blocks);
    EXPECT_EQ(counts->getStream(0)->getDataBlock()->getStreamCount(), 1u);

    PSegmentSet* set = make<PSegmentSet>("set");
    // Segment 0 stays empty, so the set has a slot without a source beside the one whose source
    // cannot be interleaved.
    ASSERT_EQ(set->setSegmentCount(2), PE_NO_ERROR);
    ASSERT_EQ(set->setSegment(1, counts), PE_NO_ERROR);
    EXPECT_EQ(Extra::interleaveSegmentSet(set), PE_INVALID_VALUE) << "the first failure of its sources";
}

// Gathering with the strip join repeats the first and last elements twice; an index beyond the source is
// refused before anything is written.
TEST_F(RenderDataToolsTest, GatheringJoinsStripsAndChecksIndices) {
    // Each value is 100 plus its index, so the output shows directly which element was fetched.
    const uint32_t elements[8] = {100, 101, 102, 103, 104, 105, 106, 107};
    uint32_t out[8] = {};
    const uint8_t small[3] = {4, 5, 6};
    const uint16_t medium[3] = {4, 5, 6};
    const uint32_t large[3] = {4, 5, 6};
    // The join adds four elements, two copies of the first in front and two of the last behind:
    // the indices 4, 5, 6 become 4, 4, 4, 5, 6, 6, 6. The output therefore needs room for the
    // index count plus 4.
    const std::vector<uint32_t> joined = {104, 104, 104, 105, 106, 106, 106};
    EXPECT_EQ(Extra::gatherByIndex(out, small, 3, elements, 8, 4, true), PE_NO_ERROR);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 7), joined);
    // Cleared between the calls, as the values left by the previous index width would otherwise
    // satisfy the next check.
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(Extra::gatherByIndex(out, medium, 3, elements, 8, 4, true), PE_NO_ERROR);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 7), joined);
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(Extra::gatherByIndex(out, large, 3, elements, 8, 4, false), PE_NO_ERROR);
    // Without the join exactly three elements are written, and the fourth word keeps its 0.
    EXPECT_EQ(std::vector<uint32_t>(out, out + 4), (std::vector<uint32_t>{104, 105, 106, 0}));

    std::memset(out, 0, sizeof out);
    // With 8 elements the last valid index is 7. The bad index comes second, so a gather that
    // checked while writing would already have stored 104 in the first word.
    const uint16_t beyond[3] = {4, 8, 6};
    EXPECT_EQ(Extra::gatherByIndex(out, beyond, 3, elements, 8, 4, true), PE_INVALID_VALUE);
    EXPECT_EQ(out[0], 0u) << "nothing written";
    EXPECT_EQ(Extra::gatherByIndex(out, small, 3, nullptr, 8, 4, false), PE_NULL_POINTER);
    EXPECT_EQ(Extra::gatherByIndex(nullptr, small, 3, elements, 8, 4, false), PE_NULL_POINTER);
    // The cast settles the index width, which a bare nullptr would leave open.
    EXPECT_EQ(Extra::gatherByIndex(out, (const uint8_t*)nullptr, 3, elements, 8, 4, false), PE_NULL_POINTER);
}

// De-indexing a source: each stream becomes the gathered elements, the owned index source goes and the
// source draws its own primitive; a triangle strip is joined. Indices of every width; an index beyond the
// streams leaves the source as it was.
TEST_F(RenderDataToolsTest, ExpandingIndicesGathersEveryStream) {
    struct Case {
        uint32_t format;
        uint32_t primitive;
        std::vector<uint32_t> indices;
        std::vector<float> expected; // of the first stream (x of each vertex)
        PResult result;
    };
    // The strip grows from 3 indices to 7 elements, while triangle lists keep their length. A
    // repeated index repeats its element, and index 7 is the first one past the 7 elements of the
    // streams.
    const Case cases[] = {
        {DATA_TYPE_USHORT, PRIMITIVE_TRIANGLE_STRIP, {4, 5, 6}, {4, 4, 4, 5, 6, 6, 6}, PE_NO_ERROR},
        {DATA_TYPE_UCHAR, PRIMITIVE_TRIANGLES, {0, 6, 3}, {0, 6, 3}, PE_NO_ERROR},
        {DATA_TYPE_UINT, PRIMITIVE_TRIANGLES, {2, 2, 1}, {2, 2, 1}, PE_NO_ERROR},
        {DATA_TYPE_USHORT, PRIMITIVE_TRIANGLES, {0, 1, 7}, {}, PE_INVALID_VALUE},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // In the first stream each value equals its own index, so the expected floats read like
        // the index list. The 14 floats of the second stream are 7 float2 elements, matching the
        // first.
        PRenderDataSource* source = makeFloatSource(join("indexed", n++),
                                                    {{DATA_TYPE_FLOAT, VERTEX, {0, 1, 2, 3, 4, 5, 6}},
                                                     {DATA_TYPE_FLOAT2, ST, std::vector<float>(14, 0.5f)}});
        // Kept as a string because the index source no longer exists after a successful expansion;
        // its absence is then checked by id and not through the old pointer.
        const std::string indexId = std::string(source->getID()) + "_indices";
        PRenderIndexSource* indices = make<PRenderIndexSource>(indexId);
        ASSERT_EQ(indices->initialise(getDataTypeInfo(c.format), (uint32_t)c.indices.size(), c.primitive),
                  PE_NO_ERROR);
        // The index memory is untyped, so each index is written in the width that the index source
        // was initialised with.
        for (size_t i = 0; i < c.indices.size(); i++) {
            const uint32_t v = c.indices[i];
            if (c.format == DATA_TYPE_UINT) {
                ((uint32_t*)indices->getIndices())[i] = v;
            } else if (c.format == DATA_TYPE_USHORT) {
                ((uint16_t*)indices->getIndices())[i] = (uint16_t)v;
            } else {
                ((uint8_t*)indices->getIndices())[i] = (uint8_t)v;
            }
        }
        source->setIndexSource(indices);
        const PDataBlock* before = source->getStream(0)->getDataBlock();
        EXPECT_EQ(Extra::expandSourceIndices(source), c.result);
        // A refused expansion must leave both the index source and the block in place. The
        // continue skips the checks that hold only for an expanded source.
        if (c.result != PE_NO_ERROR) {
            EXPECT_EQ(source->getIndexSource(), indices);
            EXPECT_EQ(source->getStream(0)->getDataBlock(), before);
            continue;
        }
        EXPECT_EQ(source->getIndexSource(), nullptr);
        EXPECT_EQ(database->findObject(indexId.c_str()), nullptr) << "the owned index source is deleted";
        EXPECT_EQ(source->getPrimitive(), c.primitive);
        EXPECT_EQ(floatsOf(source->getStream(0)), c.expected);
        // The second stream is gathered with the same indices and the same join, so its count must
        // equal that of the first, 7 for the strip.
        EXPECT_EQ(source->getStream(1)->getElementCount(), c.expected.size());
        EXPECT_EQ(std::string(source->getStream(0)->getDataBlock()->getID()).rfind("deindexedBlock", 0), 0u);
    }
}

// expandIndexedSources works through every database's segment sets; the streams keep their blocks after
// being detached and attached again.
TEST_F(RenderDataToolsTest, ExpandingEveryDatabaseUnindexesEverySegmentSet) {
    PDatabase* other = makeDatabase("other");
    ASSERT_NE(other, nullptr);
    std::vector<PRenderDataSource*> sources;
    // Both databases use the same ids, "set", "part" and "part_indices", so the expansion has to
    // keep the objects of each database apart.
    for (PDatabase* in : {database, other}) {
        PSegmentSet* set = make<PSegmentSet>("set", in);
        ASSERT_EQ(set->setSegmentCount(2), PE_NO_ERROR);
        PRenderDataSource* source = makeFloatSource("part", {{DATA_TYPE_FLOAT, VERTEX, {10, 11, 12}}}, in);
        PRenderIndexSource* indices = make<PRenderIndexSource>("part_indices", in);
        // Two indices, 2 and 0, draw one line. They pick 12 and then 10, so the result shows the
        // order of the indices and leaves out the unused 11.
        ASSERT_EQ(indices->initialise(getDataTypeInfo(DATA_TYPE_USHORT), 2, PRIMITIVE_LINES), PE_NO_ERROR);
        ((uint16_t*)indices->getIndices())[0] = 2;
        ((uint16_t*)indices->getIndices())[1] = 0;
        source->setIndexSource(indices);
        ASSERT_EQ(set->setSegment(1, source), PE_NO_ERROR);
        sources.push_back(source);
    }
    ASSERT_EQ(Extra::expandIndexedSources(), PE_NO_ERROR);
    for (PRenderDataSource* source : sources) {
        EXPECT_EQ(source->getIndexSource(), nullptr);
        EXPECT_EQ(source->getPrimitive(), (uint32_t)PRIMITIVE_LINES);
        EXPECT_EQ(floatsOf(source->getStream(0)), (std::vector<float>{12, 10}));
        EXPECT_EQ(source->getStream(0)->getSubStream(), 0);
    }
}

// Deleting a segment set deletes each block of its streams once (interleaved streams share one), but not a
// block that a stream outside the set still uses.
TEST_F(RenderDataToolsTest, DestroyingASegmentSetDeletesItsBlocksOnce) {
    // After interleaving, both streams of this source refer to one block, so deleting a block for
    // each stream would delete it twice.
    PRenderDataSource* a =
        makeFloatSource("a", {{DATA_TYPE_FLOAT, VERTEX, {1, 2}}, {DATA_TYPE_FLOAT2, ST, {0, 0, 1, 1}}});
    ASSERT_EQ(Extra::interleaveSourceStreams(a), PE_NO_ERROR);
    // The id is copied because the block, and the text of its id with it, is gone by the time of
    // the lookup.
    const std::string interleaved = a->getStream(0)->getDataBlock()->getID();
    PRenderDataSource* b = makeFloatSource("b", {{DATA_TYPE_FLOAT, VERTEX, {3, 4}}});
    PDataBlock* shared = b->getStream(0)->getDataBlock();
    PRenderStream* outside = make<PRenderStream>("outside");
    // This stream belongs to no source of the set, and its use of the block is what must keep the
    // block alive.
    ASSERT_EQ(outside->setDataBlock(shared, 0, PLinkHandler::getDefault()), PE_NO_ERROR);
    PSegmentSet* set = make<PSegmentSet>("set");
    // Slot 1 is never filled, so the deletion also has to pass over an empty segment.
    ASSERT_EQ(set->setSegmentCount(3), PE_NO_ERROR);
    ASSERT_EQ(set->setSegment(0, a), PE_NO_ERROR);
    ASSERT_EQ(set->setSegment(2, b), PE_NO_ERROR);

    ASSERT_EQ(Extra::destroySegmentSet(set), PE_NO_ERROR);
    EXPECT_EQ(database->findObject("set"), nullptr);
    EXPECT_EQ(database->findObject("a"), nullptr);
    EXPECT_EQ(database->findObject(interleaved.c_str()), nullptr);
    EXPECT_EQ(database->findObject(shared->getID()), shared) << "still used by a stream outside the set";
    EXPECT_EQ(outside->getDataBlock(), shared);
    EXPECT_EQ(Extra::destroySegmentSet(nullptr), PE_NULL_POINTER);
}

// The segment set a node's render stream instances draw together: every segment drawn by some instance and
// every instance drawing one of the set's segments; with a render type, every segment has a stream of it.
TEST_F(RenderDataToolsTest, FindsTheSegmentSetTheInstancesShare) {
    PVisibleRenderNode* node = make<PVisibleRenderNode>("node");
    PSegmentSet* mesh = make<PSegmentSet>("mesh");
    PSegmentSet* other = make<PSegmentSet>("other");
    ASSERT_EQ(mesh->setSegmentCount(2), PE_NO_ERROR);
    ASSERT_EQ(other->setSegmentCount(1), PE_NO_ERROR);
    PRenderDataSource* parts[3];
    // part0 and part2 carry normals, part1 a colour instead. The mesh set holds part0 and part1,
    // the other set only part2.
    for (uint32_t i = 0; i < 3; i++) {
        parts[i] = makeFloatSource(
            join("part", i),
            {{DATA_TYPE_FLOAT3, VERTEX, {0, 0, 0}}, {DATA_TYPE_FLOAT3, i == 1 ? COLOR : NORMAL, {0, 0, 1}}});
    }
    ASSERT_EQ(mesh->setSegment(0, parts[0]), PE_NO_ERROR);
    ASSERT_EQ(mesh->setSegment(1, parts[1]), PE_NO_ERROR);
    ASSERT_EQ(other->setSegment(0, parts[2]), PE_NO_ERROR);

    EXPECT_EQ(Extra::findSharedSegmentSet(node, nullptr), nullptr) << "no instances";
    // The instances are added one at a time, and each check relies on those before it: part0 alone
    // leaves the mesh set incomplete, and part1 completes it.
    ASSERT_EQ(Extra::createRenderStreamInstance(node, parts[0], nullptr), PE_NO_ERROR);
    EXPECT_EQ(Extra::findSharedSegmentSet(node, nullptr), nullptr) << "part1 is drawn by no instance";
    ASSERT_EQ(Extra::createRenderStreamInstance(node, parts[1], nullptr), PE_NO_ERROR);
    EXPECT_EQ(Extra::findSharedSegmentSet(node, nullptr), mesh);
    EXPECT_EQ(Extra::findSharedSegmentSet(node, VERTEX), mesh);
    EXPECT_EQ(Extra::findSharedSegmentSet(node, NORMAL), nullptr) << "part1 has no normals";
    // With part2 drawn as well, neither set fits: the mesh set does not contain part2, and the
    // other set contains neither part0 nor part1.
    ASSERT_EQ(Extra::createRenderStreamInstance(node, parts[2], nullptr), PE_NO_ERROR);
    EXPECT_EQ(Extra::findSharedSegmentSet(node, nullptr), nullptr) << "an instance draws only another set";
    EXPECT_EQ(Extra::findSharedSegmentSet(nullptr, nullptr), nullptr);
}

// The diagnostic print of an instance's sources and their streams.
TEST_F(RenderDataToolsTest, PrintsAnInstancesSources) {
    PRenderDataSource* source =
        makeFloatSource("quad", {{DATA_TYPE_FLOAT3, VERTEX, {0, 0, 0}}, {DATA_TYPE_FLOAT2, ST, {0, 0}}});
    // Growing to three streams keeps the first two and leaves the third without an object, which
    // gives the print an empty stream to report. The source count below is raised to 2 in the same
    // way.
    ASSERT_EQ(source->setStreamCount(3, true), PE_NO_ERROR);
    PRenderStreamInstance* instance = make<PRenderStreamInstance>("ri");
    ASSERT_EQ(instance->addSource(source, PLinkHandler::getDefault()), PE_NO_ERROR);
    ASSERT_EQ(instance->setSourceCount(2, true), PE_NO_ERROR);
    // The capture starts after the set-up, so it holds only the text of the print. The comparison
    // is exact, including the tabs that indent sources by one level and streams by two.
    PrintCapture capture;
    Extra::printRenderInstanceSources(instance);
    EXPECT_EQ(capture.output, "RenderStreamInstance ri has 2 sources\n"
                              "\t0: is quad with 3 streams\n"
                              "\t\t0: is of render type Vertex and data type float3\n"
                              "\t\t1: is of render type ST and data type float2\n"
                              "\t\t2: is NULL\n"
                              "\t1: is NULL\n");
}

} // namespace VRDX::Testing
