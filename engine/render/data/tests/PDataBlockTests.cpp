/*
 * Tests how PDataBlock lays out its streams, loads, saves, swaps byte order and clones, with a
 * last test that also covers index sources and textures. Load tests script a DATABLOCK element
 * into a PTestCodec, load it by id and compare either the block or the expected error. Save tests
 * compare the text log of a codec, and one feeds the written bytes back through a load. Scripted
 * elements nest, so each codec.end() closes the innermost open one, and the block must be closed
 * before it is loaded.
 */
#include "engine/render/data/tests/RenderDataTest.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/types/PDataTypeRegistration.h"
#include "engine/core/types/PEngineSettings.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PTexture.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

using DataBlockTest = RenderDataTest;

// Streams are packed in the order given: the float3 takes bytes 0 to 11 and the uchar4 bytes 12 to
// 15. Both share the stride 12 + 4 = 16, and 10 elements make 160 bytes.
TEST_F(DataBlockTest, InitialiseInterleavesTheStreams) {
    PDataBlock* block = make<PDataBlock>("block");
    const PStreamDescription streams[] = {{&PRenderDataType::vertex, type(DATA_TYPE_FLOAT3)},
                                          {&PRenderDataType::color, type(DATA_TYPE_UCHAR4)}};
    ASSERT_EQ(block->initialiseStreams(10, 2, streams), PE_NO_ERROR);
    ASSERT_EQ(block->getStreamCount(), 2u);
    EXPECT_EQ(block->getStream(0)->offset, 0u);
    EXPECT_EQ(block->getStream(1)->offset, 12u);
    EXPECT_EQ(block->getStream(0)->stride, 16u);
    EXPECT_EQ(block->getStream(1)->stride, 16u);
    EXPECT_EQ(block->getStream(1)->renderType, &PRenderDataType::color);
    EXPECT_EQ(block->getSize(), 160u);
    EXPECT_EQ(block->getElementCount(), 10u);
    ASSERT_NE(block->getData(), nullptr);
    EXPECT_EQ((uintptr_t)block->getData() % 128, 0u);
    EXPECT_TRUE(block->ownsData());
    // An index past the last stream gives null.
    EXPECT_EQ(block->getStream(2), nullptr);

    // Without a local copy the layout is kept and no buffer is made.
    PTestCodec codec(database);
    scriptBlockStart(codec, "remote", 0, 0, 0).number(PRenderInterfaceBound::attributeLocalData, 0);
    codec.end();
    PDataBlock* remote = load<PDataBlock>(codec, "remote");
    ASSERT_NE(remote, nullptr);
    // The layout is still computed, 4 elements of 4 bytes, although no buffer backs it.
    ASSERT_EQ(remote->initialiseSingleStream(4, type(DATA_TYPE_SHORT2), &PRenderDataType::st), PE_NO_ERROR);
    EXPECT_EQ(remote->getSize(), 16u);
    EXPECT_EQ(remote->getData(), nullptr);
}

// Gives the block a valid layout first, then sends it requests that must fail. The checks after
// them show that each refusal came before the old layout or buffer was touched.
TEST_F(DataBlockTest, LayoutsThatCannotBeMadeChangeNothing) {
    PDataBlock* block = make<PDataBlock>("block");
    ASSERT_EQ(block->initialiseSingleStream(4, type(DATA_TYPE_FLOAT), &PRenderDataType::vertex), PE_NO_ERROR);
    // Kept to show later that the buffer was not even replaced by another of the same size.
    uint8_t* data = block->getData();

    // The first stream is valid and only the second is not, so a layout applied stream by stream
    // would show up as a change.
    const PStreamTypeId noType[] = {{DATA_TYPE_FLOAT2, &PRenderDataType::vertex},
                                    {DATA_TYPE_NONE, &PRenderDataType::st}};
    const PStreamTypeId unregistered[] = {{DATA_TYPE_FIRST_REGISTERED + 40, &PRenderDataType::vertex}};
    const PStreamTypeId noRenderType[] = {{DATA_TYPE_FLOAT2, nullptr}};
    EXPECT_EQ(block->initialiseFromTypeIds(8, 2, noType), PE_INVALID_VALUE);
    EXPECT_EQ(block->initialiseFromTypeIds(8, 1, unregistered), PE_INVALID_VALUE);
    EXPECT_EQ(block->initialiseFromTypeIds(8, 1, noRenderType), PE_INVALID_VALUE);
    EXPECT_EQ(block->initialiseFromTypeIds(8, 1, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(block->initialiseStreams(8, 1, nullptr), PE_NULL_POINTER);
    // Four float4x4 streams over 2^24 elements are 4 GiB: more than a block's size can say.
    const PStreamDescription huge[] = {{&PRenderDataType::vertex, type(DATA_TYPE_FLOAT4X4)},
                                       {&PRenderDataType::normal, type(DATA_TYPE_FLOAT4X4)},
                                       {&PRenderDataType::st, type(DATA_TYPE_FLOAT4X4)},
                                       {&PRenderDataType::color, type(DATA_TYPE_FLOAT4X4)}};
    // 4 * 64 bytes * 2^24 is exactly 2^32, which would wrap to 0 in 32-bit arithmetic and look
    // like an empty block.
    EXPECT_EQ(block->initialiseStreams(1u << 24, 4, huge), PE_OUT_OF_RANGE);

    EXPECT_EQ(block->getStreamCount(), 1u);
    EXPECT_EQ(block->getStream(0)->dataType, type(DATA_TYPE_FLOAT));
    EXPECT_EQ(block->getSize(), 16u);
    EXPECT_EQ(block->getElementCount(), 4u);
    EXPECT_EQ(block->getData(), data);

    // A type a plug-in registered is laid out like a built-in one.
    PDataTypeInfo entry = {"byte3", 1, 3, 3, DATA_TYPE_UCHAR, 0};
    // The entry is declared first, so it outlives the registration that refers to it.
    PDataTypeRegistration registration(entry);
    const PStreamTypeId mixed[] = {{registration.getId(), &PRenderDataType::color},
                                   {DATA_TYPE_SHORT, &PRenderDataType::st}};
    ASSERT_EQ(block->initialiseFromTypeIds(3, 2, mixed), PE_NO_ERROR);
    EXPECT_EQ(block->getStream(0)->dataType, &entry);
    // The short follows the three bytes directly, at an odd offset: no alignment padding is added.
    // The stride is 3 + 2 = 5, and 3 elements make 15 bytes.
    EXPECT_EQ(block->getStream(1)->offset, 3u);
    EXPECT_EQ(block->getSize(), 15u);
}

// Three elements of one stream, bytes 0, 1, 2 ...: after the swap every component of 2 or 4 bytes has its
// bytes reversed, every other byte is where it was.
TEST_F(DataBlockTest, SwapEndianReversesTwoAndFourByteComponentsOnly) {
    const uint32_t types[] = {DATA_TYPE_UCHAR4, DATA_TYPE_CHAR,     DATA_TYPE_SHORT2,   DATA_TYPE_USHORT,
                              DATA_TYPE_HALF3,  DATA_TYPE_SHORTUN2, DATA_TYPE_FLOAT,    DATA_TYPE_UINT2,
                              DATA_TYPE_INT,    DATA_TYPE_11_11_10, DATA_TYPE_FLOAT3X4, DATA_TYPE_NULL};
    for (uint32_t id : types) {
        const PDataTypeInfo* info = type(id);
        PDataBlock* block = make<PDataBlock>(info->name);
        ASSERT_EQ(block->initialiseSingleStream(3, info, &PRenderDataType::vertex), PE_NO_ERROR);
        // The largest type here takes 48 bytes, so the values stop at 3 * 48 - 1 = 143 and each
        // byte of a block is distinct.
        for (uint32_t i = 0; i < block->getSize(); i++) {
            block->getData()[i] = (uint8_t)i;
        }
        block->swapEndian(block->getData());
        const uint32_t width = info->componentSize;
        for (uint32_t i = 0; i < block->getSize(); i++) {
            const uint32_t within = i % width;
            // Works out which original byte should now stand at i. For width 4 and i = 5, within
            // is 1 and the component starts at 4, so the byte is 4 + (4 - 1 - 1) = 6: bytes 4 5 6
            // 7 have become 7 6 5 4.
            const uint32_t expected = width == 2 || width == 4 ? i - within + (width - 1 - within) : i;
            EXPECT_EQ(block->getData()[i], expected) << info->name << " byte " << i;
        }
    }
}

TEST_F(DataBlockTest, SwapEndianVisitsEachStreamAtItsOffsetAndStrideOnly) {
    // Two short components at offset 2 of 8-byte elements: bytes 0, 1, 6 and 7 of each element are padding.
    const uint8_t file[16] = {0xA0, 0xA1, 0x12, 0x34, 0x56, 0x78, 0xA6, 0xA7,
                              0xB0, 0xB1, 0x9A, 0xBC, 0xDE, 0xF0, 0xB6, 0xB7};
    PTestCodec codec(database);
    // One stream, two elements, 16 bytes: the swap must start at bytes 2 and 10 and cover 4 bytes
    // each time.
    scriptBlockStart(codec, "padded", 1, 2, 16);
    scriptBlockStream(codec, "short2", 8, 2);
    codec.element("DATABLOCKDATA").data(file, sizeof file);
    codec.end();
    codec.end();
    PDataBlock* block = load<PDataBlock>(codec, "padded");
    ASSERT_NE(block, nullptr);
    // Each pair inside the stream is reversed, 12 34 to 34 12, while the A and B padding bytes
    // keep their places.
    const uint8_t memory[16] = {0xA0, 0xA1, 0x34, 0x12, 0x78, 0x56, 0xA6, 0xA7,
                                0xB0, 0xB1, 0xBC, 0x9A, 0xF0, 0xDE, 0xB6, 0xB7};
    EXPECT_EQ(std::memcmp(block->getData(), memory, sizeof memory), 0);
    EXPECT_EQ(block->getStream(0)->renderType, &PRenderDataType::none) << "no renderType attribute";
}

// What a DATABLOCK element without flag attributes and one with each flag attribute load as, and what a
// save of the loaded block writes of them.
TEST_F(DataBlockTest, FlagAttributesLoadWithTheirDefaultsAndSaveOnlyWhenTheyDiffer) {
    struct Case {
        // Null stands for the case that scripts no flag attribute.
        int32_t* attribute;
        int32_t value;
        uint32_t flags;
        const char* saved; // the flag attributes the save writes
    };
    // The flag values can be checked against the bare load, 0x59 = 64 + 16 + 8 + 1. Clearing
    // localData takes away 1, prioritizeRead 8 and automaticBind 16; setting isRenderTarget adds
    // 2, allocateSystem 4 and discardLocalAfterBind 32. The strategy fills the two bits 0xC0, so
    // 192 gives 0xC0 + 0x19 = 0xD9 and 0 leaves 0x19.
    const Case cases[] = {
        {nullptr, 0, 0x59, ""},
        {&PRenderInterfaceBound::attributeLocalData, 0, 0x58, "attr 1 localData=0\n"},
        {&PRenderInterfaceBound::attributeIsRenderTarget, 1, 0x5B, "attr 1 isRenderTarget=1\n"},
        {&PRenderInterfaceBound::attributeAllocateSystem, 1, 0x5D, "attr 1 allocateSystem=1\n"},
        {&PRenderInterfaceBound::attributePrioritizeRead, 0, 0x51, "attr 1 prioritizeRead=0\n"},
        {&PRenderInterfaceBound::attributeAutomaticBind, 0, 0x49, "attr 1 automaticBind=0\n"},
        {&PRenderInterfaceBound::attributeDiscardLocalAfterBind, 1, 0x79, "attr 1 discardLocalAfterBind=1\n"},
        {&PRenderInterfaceBound::attributeAllocationStrategy, 192, 0xD9, "attr 1 allocationStrategy=192\n"},
        {&PRenderInterfaceBound::attributeAllocationStrategy, 0, 0x19, "attr 1 allocationStrategy=0\n"},
        // A strategy the setter refuses leaves the new object's 0.
        {&PRenderInterfaceBound::attributeAllocationStrategy, 32, 0x19, "attr 1 allocationStrategy=0\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case loads under its own id, which also appears in the expected save text.
        const std::string id = join("block", n++);
        PTestCodec codec(database);
        scriptBlockStart(codec, id.c_str(), 0, 0, 0);
        if (c.attribute != nullptr) {
            codec.number(*c.attribute, c.value);
        }
        codec.end();
        PDataBlock* block = load<PDataBlock>(codec, id.c_str());
        ASSERT_NE(block, nullptr) << id;
        EXPECT_EQ(block->getBoundFlags(), c.flags) << id;
        // The flag attribute stands between elementCount and id, so the comparison fixes the order
        // of writing as well as the content.
        EXPECT_EQ(saved(block),
                  "begin DATABLOCK\nattr 1 streamCount=0\nattr 1 size=0\nattr 1 elementCount=0\n" +
                      std::string(c.saved) + "attr 2 id=" + id + "\nend DATABLOCK\n")
            << id;
    }

    // A new object is not what a load assumes: strategy 0.
    PDataBlock* fresh = make<PDataBlock>("fresh");
    EXPECT_EQ(fresh->getBoundFlags(), (uint32_t)PRenderInterfaceBound::DEFAULT_FLAGS);
    // 25 is 0x19, the load default 0x59 without the strategy bit 64. A save therefore has to write
    // allocationStrategy=0, or the block would come back with 64.
    EXPECT_EQ(fresh->getBoundFlags(), 25u);
    EXPECT_NE(saved(fresh).find("attr 1 allocationStrategy=0\n"), std::string::npos);
}

TEST_F(DataBlockTest, TheAllocationStrategyTakesOnlyItsFourValues) {
    PDataBlock* block = make<PDataBlock>("block");
    // 0 comes last because a new block already has it; here it has to replace 192.
    for (uint32_t strategy : {64u, 128u, 192u, 0u}) {
        EXPECT_EQ(block->setAllocationStrategy(strategy), PE_NO_ERROR);
        EXPECT_EQ(block->getAllocationStrategy(), strategy);
    }
    // A value other than the initial 0, so that a refused call which reset the strategy would be
    // noticed.
    ASSERT_EQ(block->setAllocationStrategy(128), PE_NO_ERROR);
    // 32 and 1 are bits of other flags, 65 mixes the valid 64 with such a bit, and 256 lies above
    // the strategy bits.
    for (uint32_t strategy : {32u, 1u, 65u, 256u}) {
        EXPECT_EQ(block->setAllocationStrategy(strategy), PE_OUT_OF_RANGE) << strategy;
        EXPECT_EQ(block->getAllocationStrategy(), 128u);
    }
    // Masks out the strategy and leaves 16 + 8 + 1, the flags of a new block.
    EXPECT_EQ(block->getBoundFlags() & ~0xC0u, 25u) << "the other flags stay";
}

// Scripts a DATABLOCK with one stream and, when given, its data.
static void scriptBlock(PTestCodec& codec, const char* id, int32_t elementCount, int32_t size,
                        const char* dataType, int32_t stride, int32_t offset, const uint8_t* data = nullptr) {
    scriptBlockStart(codec, id, 1, elementCount, size);
    scriptBlockStream(codec, dataType, stride, offset, "Normal");
    if (data != nullptr) {
        codec.element("DATABLOCKDATA").data(data, (size_t)size);
        codec.end();
    }
    codec.end();
}

// Every element of every stream must lie inside the size the file gives, or swapping the data and
// drawing it would reach past the buffer.
TEST_F(DataBlockTest, StreamsReachingPastTheSizeAreCorrupt) {
    struct Case {
        int32_t elementCount;
        int32_t size;
        const char* dataType;
        int32_t stride;
        int32_t offset;
        PResult expected;
    };
    // With at least one element, a stream fits when offset + (elementCount - 1) * stride + element
    // width is at most size. The first row gives 0 + 3 * 4 + 4 = 16 and fits; an offset of 4 makes
    // it 20. The float3x4 rows need 48 + 48 = 96, so 95 is one byte short. The offset -1 reads as
    // 4294967295, and adding 1 + 1 in 32 bits would wrap to 1 and appear to fit, so the sum needs
    // more than 32 bits.
    const Case cases[] = {
        {4, 16, "float", 4, 0, PE_NO_ERROR},       // exactly the size
        {4, 16, "float", 4, 4, PE_CORRUPT_DATA},   // the last element one step out
        {5, 16, "float", 4, 0, PE_CORRUPT_DATA},   // one element too many
        {4, 16, "float2", 4, 0, PE_CORRUPT_DATA},  // elements wider than the size leaves
        {1, 16, "float", 100000, 12, PE_NO_ERROR}, // one element: the stride is never stepped
        {2, 16, "float", -8, 0, PE_CORRUPT_DATA},  // a stride beyond 2^31
        {2, 16, "uchar", 1, -1, PE_CORRUPT_DATA},  // an offset beyond 2^31
        {0, 8, "float4x4", 4, 100, PE_NO_ERROR},   // no element at all
        {2, 96, "float3x4", 48, 0, PE_NO_ERROR},
        {2, 95, "float3x4", 48, 0, PE_CORRUPT_DATA},
        {65536, 65536 * 4, "short2", 4, 0, PE_NO_ERROR},
        {65536, 65536 * 4, "short2", 4, 1, PE_CORRUPT_DATA},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = join("block", n++);
        // Exactly as many bytes as the size claims, so a refusal comes from the stream's reach and
        // not from missing data.
        std::vector<uint8_t> data((size_t)c.size, 0x5A);
        PTestCodec codec(database);
        scriptBlock(codec, id.c_str(), c.elementCount, c.size, c.dataType, c.stride, c.offset, data.data());
        PDataBlock* block = load<PDataBlock>(codec, id.c_str(), c.expected);
        // A refused load must also hand back no block.
        EXPECT_EQ(block != nullptr, c.expected == PE_NO_ERROR) << id;
    }
}

TEST_F(DataBlockTest, MalformedBlocksAreCorrupt) {
    // Eight bytes are just what two floats need, so in each case below the named defect is the
    // only one.
    const uint8_t bytes[8] = {};
    struct Case {
        const char* what;
        int32_t streamCount;
        int32_t elementCount;
        int32_t size;
        const char* dataType;
        bool withData;
    };
    const Case cases[] = {
        {"unknown data type", 1, 2, 8, "float5", true},
        {"no data element", 1, 2, 8, "float", false},
        {"negative stream count", -1, 2, 8, "float", true},
        {"negative element count", 1, -2, 8, "float", true},
        {"negative size", 1, 2, -8, "float", true},
    };
    // (Sizes the data element does not hold: RenderBinaryTest.ClaimsTheFileDoesNotBackAreRefused.)
    for (const Case& c : cases) {
        PTestCodec codec(database);
        scriptBlockStart(codec, "bad", c.streamCount, c.elementCount, c.size);
        scriptBlockStream(codec, c.dataType, 4, 0);
        if (c.withData) {
            codec.element("DATABLOCKDATA").data(bytes, sizeof bytes);
            codec.end();
        }
        codec.end();
        EXPECT_EQ(load<PDataBlock>(codec, "bad", PE_CORRUPT_DATA), nullptr) << c.what;
    }

    // Missing attributes.
    const int32_t* required[] = {&PDataBlock::attributeStride, &PDataBlock::attributeOffset,
                                 &PDataBlock::attributeDataType};
    for (const int32_t* missing : required) {
        PTestCodec codec(database);
        scriptBlockStart(codec, "bad", 1, 1, 4);
        codec.element("DATABLOCKSTREAM");
        if (missing != &PDataBlock::attributeDataType) {
            codec.text(PDataBlock::attributeDataType, "float");
        }
        if (missing != &PDataBlock::attributeStride) {
            codec.number(PDataBlock::attributeStride, 4);
        }
        if (missing != &PDataBlock::attributeOffset) {
            codec.number(PDataBlock::attributeOffset, 0);
        }
        // Closes the stream; the next call closes the block.
        codec.end();
        codec.end();
        EXPECT_EQ(load<PDataBlock>(codec, "bad", PE_CORRUPT_DATA), nullptr) << *missing;
    }
    // A block with no streams and no elements loads when its size is given as 0, as the flag test
    // above shows, so here the absent size alone causes the refusal.
    PTestCodec noSize(database);
    noSize.element("DATABLOCK")
        .text(PObject::attributeId, "bad")
        .number(PDataBlock::attributeStreamCount, 0)
        .number(PDataBlock::attributeElementCount, 0);
    noSize.end();
    EXPECT_EQ(load<PDataBlock>(noSize, "bad", PE_CORRUPT_DATA), nullptr);
}

TEST_F(DataBlockTest, AnUnregisteredRenderTypeLoadsAsNull) {
    const uint8_t data[4] = {};
    PTestCodec codec(database);
    // Two uchar2 streams share one 4-byte element, at offsets 0 and 2.
    scriptBlockStart(codec, "block", 2, 1, 4);
    scriptBlockStream(codec, "uchar2", 4, 0, "Sparkle");
    scriptBlockStream(codec, "uchar2", 4, 2, "ST");
    codec.element("DATABLOCKDATA").data(data, sizeof data);
    codec.end();
    codec.end();
    PDataBlock* block = load<PDataBlock>(codec, "block");
    ASSERT_NE(block, nullptr);
    // The unknown name maps to the shared none record, not to a null pointer, so the stream's
    // render type can still be followed.
    EXPECT_EQ(block->getStream(0)->renderType, &PRenderDataType::none);
    // The unknown name before it does not disturb the next stream.
    EXPECT_EQ(block->getStream(1)->renderType, &PRenderDataType::st);
}

TEST_F(DataBlockTest, SavingWritesTheStreamsAndASwappedCopyOfTheData) {
    PDataBlock* block = make<PDataBlock>("block");
    ASSERT_EQ(block->initialiseSingleStream(2, type(DATA_TYPE_SHORT2), &PRenderDataType::st), PE_NO_ERROR);
    // Two short2 elements, written in the host's byte order.
    const uint16_t values[4] = {0x1234, 0x5678, 0x9ABC, 0xDEF0};
    std::memcpy(block->getData(), values, sizeof values);

    ByteCodec writer(database);
    ASSERT_EQ(block->saveElement(&writer), PE_NO_ERROR);
    // Pins the whole sequence: block attributes, then the stream, then the data. The data goes out
    // as 8 uchar values because the swap has already been done on a copy, so the codec has nothing
    // left to swap.
    EXPECT_EQ(writer.log, "begin DATABLOCK\nattr 1 streamCount=1\nattr 1 size=8\nattr 1 elementCount=2\n"
                          "attr 1 allocationStrategy=0\nattr 2 id=block\n"
                          "begin DATABLOCKSTREAM\nattr 2 renderType=ST\nattr 2 dataType=short2\n"
                          "attr 1 offset=0\nattr 1 stride=4\nendEmpty\n"
                          "begin DATABLOCKDATA\nvalues uchar 8:\nend DATABLOCKDATA\nend DATABLOCK\n");
    ASSERT_EQ(writer.written.size(), 1u);
    // The file holds the high byte of each short first: 0x1234 is stored as 12 34.
    const std::vector<uint8_t> file = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    EXPECT_EQ(writer.written[0], file);
    EXPECT_EQ(std::memcmp(block->getData(), values, sizeof values), 0) << "the block's own buffer stays";

    // Read back, the file bytes give the same memory.
    PTestCodec codec(database);
    // The script helper names the render type Normal, so the reloaded stream has normal where the
    // saved one had st.
    scriptBlock(codec, "again", 2, 8, "short2", 4, 0, file.data());
    PDataBlock* again = load<PDataBlock>(codec, "again");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::memcmp(again->getData(), values, sizeof values), 0);
    EXPECT_EQ(again->getStream(0)->renderType, &PRenderDataType::normal);
}

// The stream is described but no DATABLOCKDATA follows. With local data that is corrupt; with
// localData=0 the load succeeds and keeps the size of 8 without a buffer. Saving must leave the
// data element out again.
TEST_F(DataBlockTest, ABlockWithoutLocalDataSavesAndLoadsWithoutData) {
    PTestCodec codec(database);
    scriptBlockStart(codec, "remote", 1, 2, 8).number(PRenderInterfaceBound::attributeLocalData, 0);
    scriptBlockStream(codec, "float", 4, 0);
    codec.end();
    PDataBlock* block = load<PDataBlock>(codec, "remote");
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->hasLocalData());
    EXPECT_EQ(block->getData(), nullptr);
    EXPECT_EQ(block->getSize(), 8u);
    EXPECT_EQ(saved(block).find("DATABLOCKDATA"), std::string::npos);
}

TEST_F(DataBlockTest, AClonedBlockHasTheLayoutTheBytesAndTheFlags) {
    PDataBlock* block = make<PDataBlock>("block");
    // 8 bytes of float2 and 4 of half2 give a stride of 12, with the second stream at offset 8 and
    // 36 bytes in all.
    const PStreamTypeId streams[] = {{DATA_TYPE_FLOAT2, &PRenderDataType::st},
                                     {DATA_TYPE_HALF2, &PRenderDataType::lightMapST}};
    ASSERT_EQ(block->initialiseFromTypeIds(3, 2, streams), PE_NO_ERROR);
    for (uint32_t i = 0; i < block->getSize(); i++) {
        // The highest value is 35 * 7 = 245, so none wraps and each byte is different; a copy
        // shifted by any amount would not compare equal.
        block->getData()[i] = (uint8_t)(i * 7);
    }
    // Moves the flags away from their defaults, so that a clone which merely started with the
    // defaults would fail the comparison.
    block->setDiscardLocalAfterBind(true);
    (void)block->setAllocationStrategy(128);

    PResult result = PE_NO_ERROR;
    PDataBlock* copy = castTo<PDataBlock>(block->clone(nullptr, &result));
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, block);
    EXPECT_EQ(copy->getBoundFlags(), block->getBoundFlags());
    ASSERT_EQ(copy->getStreamCount(), 2u);
    EXPECT_EQ(copy->getStream(1)->renderType, &PRenderDataType::lightMapST);
    EXPECT_EQ(copy->getStream(1)->offset, 8u);
    EXPECT_EQ(copy->getElementCount(), 3u);
    ASSERT_EQ(copy->getSize(), block->getSize());
    // The copy needs a buffer of its own; a shared one would pass the byte comparison too.
    ASSERT_NE(copy->getData(), block->getData());
    EXPECT_EQ(std::memcmp(copy->getData(), block->getData(), block->getSize()), 0);
}

// Storage made in code reads as zeros until written: what the heap held before (here the garbage of a block
// of the same size freed just before, which a plain heap hands out again) never reaches a draw or a file.
TEST_F(DataBlockTest, FreshStorageReadsAsZeros) {
    auto allZero = [](const void* data, size_t size) {
        const uint8_t* bytes = (const uint8_t*)data;
        return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
    };
    // The first round leaves 0xAB garbage behind in each size, and the second asks for the same
    // sizes again.
    for (int round = 0; round < 2; round++) {
        // Objects of both rounds need different names.
        const std::string suffix = std::to_string(round);
        PDataBlock* block = make<PDataBlock>(("block" + suffix).c_str());
        ASSERT_EQ(block->initialiseSingleStream(64, type(DATA_TYPE_FLOAT4), &PRenderDataType::vertex), PE_NO_ERROR);
        EXPECT_TRUE(allZero(block->getData(), block->getSize())) << "data block, round " << round;
        // Dirties the storage before discardLocalData gives it up, so a reused buffer that was not
        // cleared would show 0xAB.
        std::memset(block->getData(), 0xAB, block->getSize());
        block->discardLocalData();

        PRenderIndexSource* indices = make<PRenderIndexSource>(("indices" + suffix).c_str());
        ASSERT_EQ(indices->initialise(getDataTypeInfo(DATA_TYPE_USHORT), 300, PRIMITIVE_TRIANGLES), PE_NO_ERROR);
        // 300 indices of 2 bytes each are 600 bytes.
        EXPECT_TRUE(allZero(indices->getIndices(), 600)) << "index source, round " << round;
        std::memset(indices->getIndices(), 0xAB, 600);
        indices->discardLocalData();

        PTexture* texture = make<PTexture>(("texture" + suffix).c_str());
        // 8 * 8 texels of 4 bytes are 256 bytes, with no mip levels after them.
        ASSERT_EQ(texture->setFormat(8, 8, 1, TEXEL_U8X4, 0), PE_NO_ERROR);
        EXPECT_TRUE(allZero(texture->getImageData(0), 256)) << "texture, round " << round;
        std::memset(texture->getImageData(0), 0xAB, 256);
        texture->discardLocalData();
    }
}

} // namespace VRDX::Testing
