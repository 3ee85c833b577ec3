/*
 * Checks textures and cube maps: sizes of mip chains, dirty bits, flips, image block bookkeeping,
 * and loading and saving. A format set on a texture makes its image blocks, one "Raw" block for a
 * plain texture or six face blocks for a cube map, each holding a whole chain of levels. Most
 * tests fill those bytes with a known pattern, run one operation and compare against a copy taken
 * before. The file tests script elements through PTestCodec, and the round trip runs once per
 * scene codec. A new format replaces the blocks, so data pointers are fetched again after each
 * change.
 */
#include "engine/render/data/tests/RenderDataTest.h"

#include <cstdlib>
#include <filesystem>
#include <numeric>

#include "engine/render/data/PCubeMapTexture.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/data/PTextureImageBlockType.h"
#include "testing/PrintCapture.h"
#include "testing/RetainModeScope.h"
#include "testing/SeedCorpus.h"

namespace VRDX::Testing {

namespace {

class TextureTest : public RenderDataTest {
protected:
    // Fills the whole "Raw" block with 0, 1, 2, ...
    static void fillCounting(uint8_t* data, size_t size) {
        // Byte i becomes (7 * i + 3) mod 256, so 3, 10, 17 and so on. As 7 is odd, the values
        // repeat only after 256 bytes, which makes a moved row or block show.
        for (size_t i = 0; i < size; i++) {
            data[i] = (uint8_t)(i * 7 + 3);
        }
    }
    // Copies the bytes at the time of the call, so a vector taken before a flip stays valid for
    // comparison after it.
    static std::vector<uint8_t> bytes(const uint8_t* data, uint64_t size) {
        return std::vector<uint8_t>(data, data + size);
    }
};

TEST_F(TextureTest, MipChainSizesAndTheLimitsOfSetFormat) {
    PTexture* texture = make<PTexture>("t");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getTexelFormat(), (uint32_t)TEXEL_UNKNOWN);
    // The level count excludes the base image. Level n needs a side of at least 2^n, so 256 allows
    // 8 levels and the ninth would need 512.
    EXPECT_EQ(texture->setFormat(256, 256, 1, TEXEL_U8X4, 9), PE_OUT_OF_RANGE) << "512 > 256";
    ASSERT_EQ(texture->setFormat(256, 256, 1, TEXEL_U8X4, 8), PE_NO_ERROR);
    const PTextureImageBlock* raw = texture->findImageBlock(&PTextureImageBlockType::raw);
    ASSERT_NE(raw, nullptr);
    // The nine images hold 65536 + 16384 + ... + 4 + 1 = 87381 texels of 4 bytes, which is 349524.
    // The 1x1 level 8 is the last 4 bytes, at 349520.
    EXPECT_EQ(raw->size, 349524u);
    EXPECT_EQ(bytes(raw->data, raw->size), std::vector<uint8_t>(raw->size, 0)) << "a new image is black";
    EXPECT_EQ(texture->getImageData(8), raw->data + 349520);
    EXPECT_EQ(texture->getImageData(9), nullptr);

    // DXT images round up to whole 4x4 blocks, level by level.
    ASSERT_EQ(texture->setFormat(6, 6, 1, TEXEL_DXT1, 1), PE_NO_ERROR);
    // 6x6 takes 2x2 blocks of 8 bytes, 32 in all, and level 1 starts right behind them.
    EXPECT_EQ(texture->getImageSize(0, 0, 0), 32u);
    EXPECT_EQ(texture->getImageOffset(1), 32u);
    ASSERT_EQ(texture->setFormat(50, 30, 1, TEXEL_DXT5, 1), PE_NO_ERROR);
    // DXT5 has 16 bytes for 16 texels, one byte per texel of the rounded size. 50x30 rounds to
    // 52x32, and level 1, 25x15, to 28x16.
    EXPECT_EQ(texture->getImageOffset(1), 52u * 32);
    EXPECT_EQ(texture->getChainSize(), 52u * 32 + 28 * 16);
    // A volume halves its depth too, never below 1.
    ASSERT_EQ(texture->setFormat(8, 4, 2, TEXEL_U8, 3), PE_NO_ERROR);
    // The levels are 8x4x2, 4x2x1, 2x1x1 and 1x1x1, one byte per texel: 64 + 8 + 2 + 1 = 75.
    EXPECT_EQ(texture->getChainSize(), 64u + 8 + 2 + 1);

    // Sides end at 16384, in depth too. 16384 is 2^14, so 15 levels are one too many. The last two
    // rows go to the edge of 32 bits: a side of 2^31 is consistent with 31 levels but above the
    // limit, and 32 levels would need a side of 2^32.
    for (const auto& [w, h, d, levels] : std::vector<std::array<uint32_t, 4>>{{16385, 1, 1, 0},
                                                                              {1, 1, 16385, 0},
                                                                              {16384, 16384, 1, 15},
                                                                              {1u << 31, 1, 1, 31},
                                                                              {4, 4, 1, 32}}) {
        EXPECT_EQ(texture->setFormat(w, h, d, TEXEL_U8X4, levels), PE_OUT_OF_RANGE) << w << " " << levels;
    }
    // 8 is the width of the volume set before the loop.
    EXPECT_EQ(texture->getWidth(), 8u) << "a declined format changes nothing";

    // A zero dimension gives a chain without bytes, whose levels the flips leave alone.
    for (uint32_t format : {TEXEL_U8X4, TEXEL_DXT3}) {
        // A width of 0 makes each level empty although the height is large, both for plain and for
        // block formats.
        ASSERT_EQ(texture->setFormat(0, 260, 4, format, 2), PE_NO_ERROR);
        EXPECT_EQ(texture->getChainSize(), 0u);
        EXPECT_EQ(texture->flipVertically(), PE_NO_ERROR);
    }
}

TEST_F(TextureTest, EffectiveLevelsAndDirtyBitsOfTheBindings) {
    PTexture* texture = make<PTexture>("t");
    ASSERT_EQ(texture->setFormat(256, 64, 1, TEXEL_U8X4, 2), PE_NO_ERROR);
    EXPECT_TRUE(texture->isAutomipmap());
    // With automipmap the whole chain counts, and the longer side decides: 256 = 2^8 gives 8.
    // Without it the stored 2 levels count.
    EXPECT_EQ(texture->getEffectiveMipLevels(), 8u);
    texture->setAutomipmap(false);
    EXPECT_EQ(texture->getEffectiveMipLevels(), 2u);

    RecordingRenderInterface renderInterface;
    ASSERT_NE(texture->getBoundData(&renderInterface), nullptr);
    const PBoundRecord* record = texture->getFirstBoundRecord();
    // Creating the binding left no dirty bits, so the mask holds exactly the parameter bit,
    // without the high bits a contents mark sets.
    texture->setMinFilter(3);
    EXPECT_EQ(record->dirty, (uint32_t)PTexture::DIRTY_PARAMETERS);
    texture->getBoundData(&renderInterface);
    EXPECT_EQ(renderInterface.getCounts(RecordingRenderInterface::TEXTURE).lastDirty, 16u);
    EXPECT_EQ(texture->setFormat(256, 64, 1, TEXEL_U8X4, 2), PE_NO_ERROR);
    EXPECT_EQ(record->dirty, 0u) << "an unchanged format marks nothing";
    texture->setTransient(true);
    EXPECT_EQ(record->dirty, 0u);
    // Changing the width sets the contents and size bits as well as the high bits, the same mask a
    // data block gets when it is resized.
    EXPECT_EQ(texture->setFormat(128, 64, 1, TEXEL_U8X4, 2), PE_NO_ERROR);
    EXPECT_EQ(record->dirty, 0xFFFFFFF3u);
}

TEST_F(TextureTest, VerticalFlipsExchangeRowsAndTwoFlipsRestoreTheImage) {
    PTexture* texture = make<PTexture>("t");
    ASSERT_EQ(texture->setFormat(3, 4, 2, TEXEL_U8X3, 1), PE_NO_ERROR);
    uint8_t* data = texture->getImageData(0);
    fillCounting(data, texture->getChainSize());
    const std::vector<uint8_t> before = bytes(data, texture->getChainSize());
    ASSERT_EQ(texture->flipVertically(), PE_NO_ERROR);
    // Slice 1, row 0 now holds what was slice 1, row 3 (9 bytes a row, 36 a slice).
    EXPECT_EQ(bytes(data + 36, 9), std::vector<uint8_t>(before.begin() + 36 + 27, before.begin() + 36 + 36));
    ASSERT_EQ(texture->flipVertically(), PE_NO_ERROR);
    EXPECT_EQ(bytes(data, texture->getChainSize()), before);

    for (uint32_t format : {TEXEL_DXT1, TEXEL_DXT3, TEXEL_DXT5}) {
        ASSERT_EQ(texture->setFormat(8, 8, 1, format, 3), PE_NO_ERROR);
        data = texture->getImageData(0);
        fillCounting(data, texture->getChainSize());
        const std::vector<uint8_t> original = bytes(data, texture->getChainSize());
        ASSERT_EQ(texture->flipVertically(), PE_NO_ERROR);
        // Without this check a flip that did nothing would pass the comparison after the second
        // flip.
        EXPECT_NE(bytes(data, texture->getChainSize()), original);
        // The chain holds 8x8, 4x4, 2x2 and 1x1, so the round trip covers swapping whole blocks as
        // well as rows inside a single block.
        ASSERT_EQ(texture->flipVertically(), PE_NO_ERROR);
        EXPECT_EQ(bytes(data, texture->getChainSize()), original) << getTexelFormatName(format);
    }
}

TEST_F(TextureTest, CompressedFlipsMoveTheIndicesOfEachBlock) {
    PTexture* texture = make<PTexture>("t");
    ASSERT_EQ(texture->setFormat(4, 8, 1, TEXEL_DXT1, 0), PE_NO_ERROR);
    uint8_t* data = texture->getImageData(0);
    // A DXT1 block is two 16 bit colours and then four index bytes, one per row of texels. 4x8
    // texels make two blocks, one above the other: the flip exchanges the blocks and reverses the
    // last four bytes of each, while the colours stay in order.
    const uint8_t first[8] = {1, 2, 3, 4, 0x10, 0x20, 0x30, 0x40};
    const uint8_t second[8] = {5, 6, 7, 8, 0x50, 0x60, 0x70, 0x80};
    std::memcpy(data, first, 8);
    std::memcpy(data + 8, second, 8);
    ASSERT_EQ(texture->flipVertically(), PE_NO_ERROR);
    EXPECT_EQ(bytes(data, 16),
              std::vector<uint8_t>({5, 6, 7, 8, 0x80, 0x70, 0x60, 0x50, 1, 2, 3, 4, 0x40, 0x30, 0x20, 0x10}));

    // A width that is not whole blocks still takes whole blocks: every block of a row moves.
    ASSERT_EQ(texture->setFormat(6, 8, 1, TEXEL_DXT1, 0), PE_NO_ERROR);
    data = texture->getImageData(0);
    // 6x8 texels take two rows of two blocks, 4 * 8 = 32 bytes.
    fillCounting(data, 32);
    const std::vector<uint8_t> wide = bytes(data, 32);
    ASSERT_EQ(texture->flipVertically(), PE_NO_ERROR);
    // Block 1, at byte 8, takes the colours of block 3, at byte 24. Its first index row, byte 12,
    // is the last one of block 3, byte 31.
    EXPECT_EQ(bytes(data + 8, 4), std::vector<uint8_t>(wide.begin() + 24, wide.begin() + 28));
    EXPECT_EQ(data[12], wide[31]);

    // DXT5 alpha indices: sixteen 3-bit fields; row 0 holds 0..3, row 3 holds 4..7.
    ASSERT_EQ(texture->setFormat(4, 4, 1, TEXEL_DXT5, 0), PE_NO_ERROR);
    data = texture->getImageData(0);
    uint64_t alpha = 0;
    for (uint32_t i = 0; i < 4; i++) {
        // Texel t has its field at bit 3 * t. Row 0 is texels 0 to 3 and row 3 is texels 12 to 15,
        // so the values land in bits 0 to 11 and 36 to 47. The middle rows stay 0.
        alpha |= (uint64_t)i << (3 * i) | (uint64_t)(4 + i) << (3 * (12 + i));
    }
    // Two alpha end points come first, then the 48 index bits from the lowest byte up, then four
    // colour bytes and four rows of colour indices.
    const uint8_t block[16] = {200,
                               100,
                               (uint8_t)alpha,
                               (uint8_t)(alpha >> 8),
                               (uint8_t)(alpha >> 16),
                               (uint8_t)(alpha >> 24),
                               (uint8_t)(alpha >> 32),
                               (uint8_t)(alpha >> 40),
                               9,
                               9,
                               9,
                               9,
                               0x1B,
                               0,
                               0,
                               0};
    std::memcpy(data, block, 16);
    ASSERT_EQ(texture->flipVertically(), PE_NO_ERROR);
    uint64_t flipped = 0;
    // Puts bytes 2 to 7 together again in the same order in which they were split above.
    for (uint32_t i = 0; i < 6; i++) {
        flipped |= (uint64_t)data[2 + i] << (8 * i);
    }
    // Whole rows of fields changed places, but the texels within a row kept their order: row 0
    // reads 4, 5, 6, 7 and row 3 reads 0, 1, 2, 3.
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ((flipped >> (3 * i)) & 7, 4 + i);
        EXPECT_EQ((flipped >> (3 * (12 + i))) & 7, i);
    }
    // The end points apply to the whole block, so they do not move.
    EXPECT_EQ(data[0], 200);
    EXPECT_EQ(data[15], 0x1B) << "colour rows reversed";
    EXPECT_EQ(data[12], 0);

    // Heights that are not whole blocks: two rows swap within the block, others cannot flip.
    ASSERT_EQ(texture->setFormat(4, 2, 1, TEXEL_DXT1, 0), PE_NO_ERROR);
    data = texture->getImageData(0);
    std::memcpy(data, first, 8);
    ASSERT_EQ(texture->flipVertically(), PE_NO_ERROR);
    // Only the index rows of the two real rows, 0x10 and 0x20, change places. Bytes 6 and 7
    // describe padding and stay.
    EXPECT_EQ(bytes(data, 8), std::vector<uint8_t>({1, 2, 3, 4, 0x20, 0x10, 0x30, 0x40}));
    ASSERT_EQ(texture->setFormat(4, 10, 1, TEXEL_DXT1, 1), PE_NO_ERROR);
    data = texture->getImageData(0);
    fillCounting(data, texture->getChainSize());
    const std::vector<uint8_t> tall = bytes(data, texture->getChainSize());
    // Captures from here on, so the comparison sees the messages of this flip alone.
    PrintCapture capture;
    ASSERT_EQ(texture->flipVertically(), PE_NO_ERROR);
    EXPECT_EQ(capture.output,
              "PTexture::flipCompressed: Compressed texture is a multiple of 4 plus extra lines so "
              "will not flip correctly\n")
        << "once, for level 0 (10 rows); level 1 has 5 rows, one past a block: left alone";
    // Neither level was touched, yet the flip reports success.
    EXPECT_EQ(bytes(data, texture->getChainSize()), tall);
}

TEST_F(TextureTest, CubeMapsMirrorTheirFacesAndExchangePlusAndMinusX) {
    PCubeMapTexture* cube = make<PCubeMapTexture>("cube");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->getWrapS(), 2u);
    ASSERT_EQ(cube->setFormat2D(4, 4, TEXEL_U8X4, 2), PE_NO_ERROR);
    // A cube map has six face blocks and no "Raw" block, so the plain accessor finds nothing.
    EXPECT_EQ(cube->getImageData(0), nullptr);
    EXPECT_EQ(cube->getImageBlockCount(), 6u);
    EXPECT_EQ(cube->getFaceData(6, 0), nullptr);
    for (uint32_t face = 0; face < 6; face++) {
        uint32_t* texels = (uint32_t*)cube->getFaceData(face, 0);
        ASSERT_NE(texels, nullptr);
        // 4x4, 2x2 and 1x1 make 16 + 4 + 1 = 21 texels per face. Texel i of face f holds 100 * f +
        // i, so a value tells where it came from.
        std::iota(texels, texels + 21, face * 100);
    }
    const uint8_t* plusX = cube->getFaceData(0, 0);
    RecordingRenderInterface renderInterface;
    ASSERT_NE(cube->getBoundData(&renderInterface), nullptr);
    // Mirroring a face reverses each row, and since +X and -X lie on opposite sides they must also
    // change places.
    ASSERT_EQ(cube->flipHorizontally(), PE_NO_ERROR);
    EXPECT_EQ(cube->getFirstBoundRecord()->dirty, 0x20u | 0x40u);
    EXPECT_EQ(cube->getFaceData(1, 0), plusX) << "the blocks changed tags; the data stayed";
    const uint32_t* negativeX = (const uint32_t*)cube->getFaceData(1, 0);
    // The first row of the old face 0 was 0, 1, 2, 3.
    EXPECT_EQ(std::vector<uint32_t>(negativeX, negativeX + 4), std::vector<uint32_t>({3, 2, 1, 0}));
    const uint32_t* positiveX = (const uint32_t*)cube->getFaceData(0, 0);
    // Texel 4 starts the second row of what was face 1: 104 to 107 reversed begins with 107.
    EXPECT_EQ(positiveX[4], 107u);
    const uint32_t* level2 = (const uint32_t*)cube->getFaceData(5, 2);
    // Level 2 comes after 16 + 4 texels, so face 5 holds 5 * 100 + 20 = 520 there.
    EXPECT_EQ(level2[0], 520u) << "a 1x1 level stays";
    EXPECT_EQ(cube->flipVertically(), PE_NO_ERROR);
    ASSERT_EQ(cube->setFormat2D(4, 4, TEXEL_DXT1, 0), PE_NO_ERROR);
    // Compressed cube maps decline the vertical flip but accept the horizontal one, as the DXT1
    // case further down shows.
    EXPECT_EQ(cube->flipVertically(), PE_INVALID_VALUE);
    // setFormat2D takes this number although it has no texel size; the flip is what refuses it.
    ASSERT_EQ(cube->setFormat2D(4, 4, TEXEL_U10X3U2 + 20, 0), PE_NO_ERROR);
    EXPECT_EQ(cube->flipHorizontally(), PE_INVALID_VALUE) << "a format without texel size";

    // DXT1 mirrors each row's four 2-bit indices.
    ASSERT_EQ(cube->setFormat2D(4, 4, TEXEL_DXT1, 0), PE_NO_ERROR);
    uint8_t* block = cube->getFaceData(0, 0);
    // 0x1B is the index row 3, 2, 1, 0 from the low bits up, and its mirror is 0xE4. 0 and 0xFF
    // read the same both ways.
    const uint8_t indices[8] = {1, 2, 3, 4, 0x1B, 0xE4, 0, 0xFF};
    std::memcpy(block, indices, 8);
    ASSERT_EQ(cube->flipHorizontally(), PE_NO_ERROR);
    // The pointer is fetched from face 1 because the flip gave the block of face 0 that tag.
    block = cube->getFaceData(1, 0);
    EXPECT_EQ(bytes(block, 8), std::vector<uint8_t>({1, 2, 3, 4, 0xE4, 0x1B, 0, 0xFF}));
}

// Every face of a new cube map reads black, as a plain image does, even where the heap gives back blocks a
// texture filled before; the loaders' setFormatToFill makes the same blocks without clearing them.
TEST_F(TextureTest, CubeMapFacesComeBlackAndSetFormatToFillMakesTheSameBlocks) {
    // Several rounds are needed because the first may get fresh memory that reads 0 anyway. Later
    // rounds can be given blocks that were filled here.
    for (int round = 0; round < 3; round++) {
        PCubeMapTexture* cube = make<PCubeMapTexture>(round == 0 ? "c0" : round == 1 ? "c1" : "c2");
        ASSERT_NE(cube, nullptr);
        ASSERT_EQ(cube->setFormat2D(16, 16, TEXEL_U8X4, 4), PE_NO_ERROR);
        // 16x16 with four levels is 341 texels, 1364 bytes per face.
        const uint64_t chain = cube->getChainSize();
        for (uint32_t face = 0; face < 6; face++) {
            EXPECT_EQ(bytes(cube->getFaceData(face, 0), chain), std::vector<uint8_t>(chain, 0)) << face;
            fillCounting(cube->getFaceData(face, 0), chain);
        }
        // Without the levels a face needs 1024 bytes instead of 1364, so the chains have to be
        // made anew.
        ASSERT_EQ(cube->setFormat2D(16, 16, TEXEL_U8X4, 0), PE_NO_ERROR); // the filled blocks go back
    }

    struct Case {
        bool cube;
        uint32_t width, height, depth, format, levels;
    };
    int made = 0;
    // One case each for a plain chain, a volume, a block format with uneven sides and a cube map.
    for (const Case& c : std::vector<Case>{{false, 64, 32, 1, TEXEL_U8X4, 6},
                                           {false, 8, 4, 2, TEXEL_U8, 3},
                                           {false, 50, 30, 1, TEXEL_DXT5, 1},
                                           {true, 16, 16, 1, TEXEL_U8X4, 4}}) {
        // The two initialisers run in order, so both names get the same number and the increment
        // takes effect for the next case.
        const std::string a = "a" + std::to_string(made), b = "b" + std::to_string(made++);
        PTexture* cleared = c.cube ? (PTexture*)make<PCubeMapTexture>(a.c_str()) : make<PTexture>(a.c_str());
        PTexture* filled = c.cube ? (PTexture*)make<PCubeMapTexture>(b.c_str()) : make<PTexture>(b.c_str());
        ASSERT_TRUE(cleared != nullptr && filled != nullptr);
        ASSERT_EQ(cleared->setFormat(c.width, c.height, c.depth, c.format, c.levels), PE_NO_ERROR);
        ASSERT_EQ(filled->setFormatToFill(c.width, c.height, c.depth, c.format, c.levels), PE_NO_ERROR);
        ASSERT_EQ(filled->getImageBlockCount(), cleared->getImageBlockCount()) << c.width;
        for (uint32_t i = 0; i < cleared->getImageBlockCount(); i++) {
            // Types and sizes are compared but not the bytes, since setFormatToFill leaves those
            // undefined until a loader writes them.
            EXPECT_EQ(filled->getImageBlock(i)->type, cleared->getImageBlock(i)->type) << c.width << " " << i;
            EXPECT_EQ(filled->getImageBlock(i)->size, cleared->getImageBlock(i)->size) << c.width << " " << i;
        }
        EXPECT_EQ(filled->getChainSize(), cleared->getChainSize());
        // 1 << 15 is 32768, above the limit of 16384, so this path keeps the same bounds as
        // setFormat.
        EXPECT_EQ(filled->setFormatToFill(c.width, 1u << 15, 1, c.format, 0), PE_OUT_OF_RANGE);
    }
}

TEST_F(TextureTest, CopiesOwnTheirBlocksAndLeaveTheBorderColour) {
    PTexture* texture = make<PTexture>("t");
    ASSERT_EQ(texture->setFormat(4, 4, 1, TEXEL_U565, 2), PE_NO_ERROR);
    texture->setBorderColor(0xFF00FF00u);
    texture->setAutomipmap(false);
    texture->setLodBias(0.5f);
    texture->setGammaRemap(true, false, true, false);
    fillCounting(texture->getImageData(0), texture->getChainSize());
    PResult result = PE_NO_ERROR;
    PTexture* copy = castTo<PTexture>(texture->clone(nullptr, &result));
    ASSERT_NE(copy, nullptr);
    // The border colour is the one setting that does not carry over: the copy has 0, while the LOD
    // bias, flags and level count match.
    EXPECT_EQ(copy->getBorderColor(), 0u);
    EXPECT_EQ(copy->getLodBias(), 0.5f);
    EXPECT_EQ(copy->getTextureFlags(), texture->getTextureFlags());
    EXPECT_EQ(copy->getNumberMipMapLevels(), 2u);
    ASSERT_NE(copy->getImageData(0), texture->getImageData(0));
    EXPECT_EQ(bytes(copy->getImageData(0), copy->getChainSize()),
              bytes(texture->getImageData(0), texture->getChainSize()));
    // Writing to the copy must leave the source alone, which rules out two textures sharing one
    // block.
    copy->getImageData(0)[0] ^= 0xFF;
    EXPECT_NE(copy->getImageData(0)[0], texture->getImageData(0)[0]);
}

TEST_F(TextureTest, ImageBlocksAreOnePerTypeAndTypesAreFoundByName) {
    PTexture* texture = make<PTexture>("t");
    EXPECT_EQ(PTextureImageBlockType::find("RawNegativeZ"), PTextureImageBlockType::faces[5]);
    // Names are matched with their case, so "raw" is not "Raw".
    EXPECT_EQ(PTextureImageBlockType::find("raw"), nullptr);
    PTextureImageBlockType again("Raw", nullptr, nullptr);
    // Both types here are locals of the test. As they are refused, the registry keeps no pointer
    // to them.
    EXPECT_EQ(PTextureImageBlockType::registerType(&again), PE_DUPLICATE_NAME);
    PTextureImageBlockType unnamed(nullptr, nullptr, nullptr);
    EXPECT_EQ(PTextureImageBlockType::registerType(&unnamed), PE_INSUFFICIENT_DATA);

    ASSERT_EQ(texture->setFormat(2, 2, 1, TEXEL_U8, 0), PE_NO_ERROR);
    // The declined add leaves the memory with the caller, so the same pointer can be handed over
    // by the next call. After a successful add it belongs to the texture.
    void* extra = PMemory::allocate(4);
    EXPECT_EQ(texture->addImageBlock(&PTextureImageBlockType::raw, extra, 4), PE_DUPLICATE_NAME);
    EXPECT_EQ(texture->addImageBlock(PTextureImageBlockType::faces[3], extra, 4), PE_NO_ERROR);
    // The blocks are now "Raw", face 3 and an empty record, which removing "Raw" then moves to
    // index 0. Indices therefore do not survive a removal.
    ASSERT_EQ(texture->setImageBlockCount(3), PE_NO_ERROR);
    EXPECT_EQ(texture->getImageBlock(2)->data, nullptr);
    texture->removeImageBlocks(&PTextureImageBlockType::raw);
    EXPECT_EQ(texture->getImageBlockCount(), 2u);
    EXPECT_EQ(texture->getImageBlock(0)->data, nullptr) << "the last record filled the gap";
    EXPECT_EQ(texture->getImageData(0), nullptr);
    // setImageData writes into an existing "Raw" block and does not make one.
    EXPECT_EQ(texture->setImageData("abcd", 0), PE_NOT_INITIALIZED);

    // A block shorter than the chain answers no level past its end.
    ASSERT_EQ(texture->addImageBlock(&PTextureImageBlockType::raw, PMemory::allocate(4), 4), PE_NO_ERROR);
    // Level 0 now needs 16 bytes, so the 4 byte block added above has to be replaced.
    ASSERT_EQ(texture->setFormat(4, 4, 1, TEXEL_U8, 0), PE_NO_ERROR);
    ASSERT_NE(texture->getImageData(0), nullptr) << "setFormat made a new chain";
    texture->removeImageBlocks(&PTextureImageBlockType::raw);
    ASSERT_EQ(texture->addImageBlock(&PTextureImageBlockType::raw, PMemory::allocate(8), 8), PE_NO_ERROR);
    // 8 bytes cannot hold the 16 of level 0, so even the first level is refused.
    EXPECT_EQ(texture->getImageData(0), nullptr);
}

// Loading and saving through the test codec.
class TextureFileTest : public TextureTest {
protected:
    // Leaves the element open and returns the codec, so a caller can add attributes and child
    // blocks. The caller has to write the matching end.
    PTestCodec& texture(PTestCodec& codec, const char* id, const char* format, int32_t width,
                        int32_t height) {
        codec.element("TEXTURE").text(PObject::attributeId, id).text(PTexture::attributeTexelFormat, format);
        return codec.number(PTexture::attributeWidth, width).number(PTexture::attributeHeight, height);
    }
    // Writes a complete block with its data nested inside and closes both elements. The size
    // attribute and the data length come from the same argument, so they agree.
    void block(PTestCodec& codec, const char* type, const void* data, int32_t size) {
        codec.element("TEXTUREIMAGEBLOCK")
            .text(PTexture::attributeTypeName, type)
            .number(PTexture::attributeSize, size);
        codec.element("TEXTUREIMAGEBLOCKDATA").data(data, (size_t)size);
        codec.end();
        codec.end();
    }
};

TEST_F(TextureFileTest, FormatNamesAndRequiredAttributes) {
    PTestCodec unknown(database);
    // "unknown" is a valid format name, unlike "u9x4" below, and goes with a 0x0 image without
    // data.
    texture(unknown, "unknown", "unknown", 0, 0).end();
    PTexture* loaded = load<PTexture>(unknown, "unknown");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getTexelFormat(), (uint32_t)TEXEL_UNKNOWN);
    EXPECT_TRUE(loaded->isAutomipmap()) << "no numberMipMapLevels";

    PTestCodec bogus(database);
    texture(bogus, "bogus", "u9x4", 4, 4).end();
    load<PTexture>(bogus, "bogus", PE_CORRUPT_DATA);

    PTestCodec noHeight(database);
    // Written by hand because the helper adds both width and height, and the height is what has to
    // be absent.
    noHeight.element("TEXTURE").text(PObject::attributeId, "h").text(PTexture::attributeTexelFormat, "u8");
    noHeight.number(PTexture::attributeWidth, 4).end();
    load<PTexture>(noHeight, "h", PE_CORRUPT_DATA);

    PTestCodec tooMany(database);
    // Three levels need a side of 8, but the texture has 4.
    texture(tooMany, "levels", "u8", 4, 4).number(PTexture::attributeNumberMipMapLevels, 3);
    tooMany.number(PTexture::attributeAutomipmap, 0).end();
    EXPECT_EQ(load<PTexture>(tooMany, "levels", PE_OUT_OF_RANGE), nullptr);
}

TEST_F(TextureFileTest, BlocksLoadAndUnknownTypesAreDiscardedOrKept) {
    // 20 bytes are more than the 16 of a 4x4 u8 image. A block longer than its chain is accepted.
    uint8_t pixels[20];
    std::iota(pixels, pixels + 20, 0);
    PTestCodec codec(database);
    texture(codec, "t", "u8", 4, 4).number(PTexture::attributeImageBlockCount, 2);
    block(codec, "Swizzled", pixels, 3);
    block(codec, "Raw", pixels, 20);
    codec.end();
    PrintCapture capture;
    PTexture* loaded = load<PTexture>(codec, "t");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(capture.output, "Discarding image block type Swizzled at load time\n");
    // The discarded block leaves no empty record behind, although the file announced two.
    ASSERT_EQ(loaded->getImageBlockCount(), 1u);
    EXPECT_EQ(bytes(loaded->getImageData(0), 16), bytes(pixels, 16));
    EXPECT_EQ(saved(loaded).find("TEXTUREIMAGEBLOCK") != std::string::npos, true);

    PTestCodec kept(database);
    texture(kept, "kept", "u8", 1, 1).number(PTexture::attributeImageBlockCount, 1);
    block(kept, "Swizzled", pixels, 3);
    kept.end();
    {
        // While retaining, an unknown name becomes a new type and its block is kept. The inner
        // scope ends this mode before the checks.
        RetainModeScope retain(true);
        loaded = load<PTexture>(kept, "kept");
    }
    ASSERT_NE(loaded, nullptr);
    PTextureImageBlockType* made = PTextureImageBlockType::find("Swizzled");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isCreatedAtLoad());
    EXPECT_EQ(loaded->findImageBlock(made)->size, 3u);
    // Removes the types that loading made and keeps the built-in ones. made is not used after this
    // call.
    EXPECT_EQ(PTexture::terminateImageBlockTypes(), PE_NO_ERROR);
    EXPECT_EQ(PTextureImageBlockType::find("Swizzled"), nullptr);
    EXPECT_NE(PTextureImageBlockType::find("Raw"), nullptr);
}

TEST_F(TextureFileTest, RawAndFaceBlocksShorterThanTheChainAreDamage) {
    uint8_t pixels[21] = {};
    PTestCodec shortRaw(database);
    // 4x4 with two levels is 16 + 4 + 1 = 21 bytes, so a block of 20 is one short.
    texture(shortRaw, "short", "u8", 4, 4).number(PTexture::attributeImageBlockCount, 1);
    shortRaw.number(PTexture::attributeNumberMipMapLevels, 2).number(PTexture::attributeAutomipmap, 0);
    block(shortRaw, "Raw", pixels, 20);
    shortRaw.end();
    load<PTexture>(shortRaw, "short", PE_CORRUPT_DATA);

    PTestCodec shortFace(database);
    shortFace.element("CUBEMAPTEXTURE")
        .text(PObject::attributeId, "cube")
        .text(PTexture::attributeTexelFormat, "u8");
    shortFace.number(PTexture::attributeWidth, 2).number(PTexture::attributeHeight, 2);
    shortFace.number(PTexture::attributeImageBlockCount, 2);
    // The "Raw" block is long enough for 2x2, which leaves the face of 3 bytes as the reason for
    // the failure.
    block(shortFace, "Raw", pixels, 4);
    block(shortFace, "RawPositiveZ", pixels, 3);
    shortFace.end();
    load<PCubeMapTexture>(shortFace, "cube", PE_CORRUPT_DATA);

    PTestCodec twice(database);
    // Each block alone would be valid for 1x1; the repeated type is what fails.
    texture(twice, "twice", "u8", 1, 1).number(PTexture::attributeImageBlockCount, 2);
    block(twice, "Raw", pixels, 1);
    block(twice, "Raw", pixels, 1);
    twice.end();
    load<PTexture>(twice, "twice", PE_DUPLICATE_NAME);
}

TEST_F(TextureFileTest, TheOlderLayoutFillsTheLevelsItNames) {
    uint8_t level0[16];
    std::iota(level0, level0 + 16, 10);
    const uint8_t level1[4] = {1, 2, 3, 4};
    PTestCodec codec(database);
    // This layout has no block count and no typed blocks: TEXTUREIMAGE carries level 0 and each
    // TEXTUREMIPMAP the next level.
    texture(codec, "old", "u8", 4, 4).number(PTexture::attributeNumberMipMapLevels, 2);
    codec.number(PTexture::attributeAutomipmap, 0);
    codec.element("TEXTUREIMAGE").data(level0, 16);
    codec.end();
    codec.element("TEXTUREMIPMAP").data(level1, 4);
    codec.end();
    codec.end();
    PTexture* loaded = load<PTexture>(codec, "old");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(bytes(loaded->getImageData(0), 16), bytes(level0, 16));
    EXPECT_EQ(bytes(loaded->getImageData(1), 4), bytes(level1, 4));
    // Storage is made for the whole chain, so the 1x1 level has memory although the file gave no
    // data for it.
    EXPECT_NE(loaded->getImageData(2), nullptr) << "level 2 left unread";

    // Without the layout's data a texture whose file claims a huge chain makes no storage.
    PTestCodec huge(database);
    // 16384 * 16384 texels of 16 bytes would be 4 GiB, so allocating on the word of the attributes
    // alone would be costly.
    texture(huge, "huge", "f32x4", 16384, 16384).end();
    loaded = load<PTexture>(huge, "huge");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getImageBlockCount(), 0u);
    // With it, a file whose first image is cut short makes none either.
    PTestCodec cut(database);
    texture(cut, "cut", "f32x4", 16384, 16384);
    // 16 bytes are far less than the level needs, and that has to be noticed before the memory is
    // claimed.
    cut.element("TEXTUREIMAGE").data(level0, 16);
    cut.end();
    cut.end();
    EXPECT_EQ(load<PTexture>(cut, "cut", PE_CORRUPT_DATA), nullptr);
}

// Both scene codecs: the binary one stores texels most significant byte first.
class TextureCodecTest : public TextureFileTest, public ::testing::WithParamInterface<bool> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Codecs, TextureCodecTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Binary" : "Xml";
                         });

TEST_P(TextureCodecTest, TexturesRoundTripWithTheirBlocksAndSettings) {
    const bool binary = GetParam();
    PTexture* packed = make<PTexture>("packed");
    ASSERT_EQ(packed->setFormat2D(2, 1, TEXEL_U565, 0), PE_NO_ERROR);
    const uint16_t texels[2] = {0x1234, 0xABCD};
    std::memcpy(packed->getImageData(0), texels, 4);
    packed->setWrapS(3);
    packed->setMaxAnisotropy(4.0f);
    PCubeMapTexture* cube = make<PCubeMapTexture>("cube");
    ASSERT_EQ(cube->setFormat2D(2, 2, TEXEL_F16, 1), PE_NO_ERROR);
    cube->setAutomipmap(false);
    for (uint32_t face = 0; face < 6; face++) {
        uint16_t* halves = (uint16_t*)cube->getFaceData(face, 0);
        for (uint32_t i = 0; i < 5; i++) {
            // A cube face has 4 + 1 = 5 half floats. The values differ by face and by texel, so a
            // swapped face or level would show.
            halves[i] = (uint16_t)(0x3C00 + face * 16 + i);
        }
    }
    PTexture* plain = make<PTexture>("plain");
    ASSERT_EQ(plain->setFormat(3, 2, 2, TEXEL_U8X3, 1), PE_NO_ERROR);
    fillCounting(plain->getImageData(0), plain->getChainSize());
    plain->setResolveMSAA(false); // on by default: off must be said in the file

    std::string file;
    ASSERT_EQ(saveToBytes(database, binary, &file), PE_NO_ERROR);
    if (binary) {
        // 0x1234 and 0xABCD have to appear as 12 34 AB CD whatever the byte order of the machine.
        // Only the binary file holds raw bytes to search for.
        EXPECT_NE(file.find(std::string("\x12\x34\xAB\xCD", 4)), std::string::npos)
            << "u565 most significant first";
        // These are texels 1 and 2 of face 0, 0x3C01 and 0x3C02.
        EXPECT_NE(file.find(std::string("\x3C\x01\x3C\x02", 4)), std::string::npos) << "f16 likewise";
    }

    PDatabase* loaded = createTestDatabase("reloaded");
    ASSERT_NE(loaded, nullptr);
    // No flag is passed here, so the loader tells the two formats apart from the bytes.
    ASSERT_EQ(loadFromBytes(loaded, file), PE_NO_ERROR);
    PTexture* packedAgain = castTo<PTexture>(loaded->findObject("packed"));
    ASSERT_NE(packedAgain, nullptr);
    // Compared with the values in memory, so the load has to undo the byte order of the file.
    EXPECT_EQ(std::memcmp(packedAgain->getImageData(0), texels, 4), 0);
    EXPECT_EQ(packedAgain->getWrapS(), 3u);
    EXPECT_EQ(packedAgain->getMaxAnisotropy(), 4.0f);
    EXPECT_EQ(packedAgain->getTexelFormat(), (uint32_t)TEXEL_U565);
    PCubeMapTexture* cubeAgain = castTo<PCubeMapTexture>(loaded->findObject("cube"));
    ASSERT_NE(cubeAgain, nullptr);
    EXPECT_FALSE(cubeAgain->isAutomipmap());
    EXPECT_EQ(cubeAgain->getNumberMipMapLevels(), 1u);
    for (uint32_t face = 0; face < 6; face++) {
        EXPECT_EQ(bytes(cubeAgain->getFaceData(face, 0), 10), bytes(cube->getFaceData(face, 0), 10)) << face;
    }
    PTexture* plainAgain = castTo<PTexture>(loaded->findObject("plain"));
    ASSERT_NE(plainAgain, nullptr);
    EXPECT_EQ(plainAgain->getDepth(), 2u);
    EXPECT_EQ(plainAgain->getTextureFlags() & PTexture::FLAG_RESOLVE_MSAA, 0u);
    // packed kept the default, so the flag has to be on here and off for plain. Together they show
    // that the setting is read per texture.
    EXPECT_NE(packedAgain->getTextureFlags() & PTexture::FLAG_RESOLVE_MSAA, 0u);
    // The volume takes 3 * 2 * 2 * 3 = 36 bytes and its 1x1x1 level 3 more, 39 in all.
    EXPECT_EQ(bytes(plainAgain->getImageData(0), plain->getChainSize()),
              bytes(plain->getImageData(0), plain->getChainSize()));
}

// A binary scene of a plain texture with mips, a cube map and a volume, for the binary scene fuzz target.
TEST_F(TextureFileTest, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    // Skipped unless a folder is named, so normal runs leave the disk alone.
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    PTexture* plain = make<PTexture>("plain");
    // Levels of 4x2, 2x1 and 1x1 make 11 texels of 2 bytes, 22 in all.
    ASSERT_EQ(plain->setFormat2D(4, 2, TEXEL_U565, 2), PE_NO_ERROR);
    plain->setAutomipmap(false);
    fillCounting(plain->getImageData(0), plain->getChainSize());
    PCubeMapTexture* cube = make<PCubeMapTexture>("cube");
    ASSERT_EQ(cube->setFormat2D(4, 4, TEXEL_DXT1, 0), PE_NO_ERROR);
    PTexture* volume = make<PTexture>("volume");
    ASSERT_EQ(volume->setFormat(2, 2, 2, TEXEL_F32, 1), PE_NO_ERROR);
    std::string file;
    ASSERT_EQ(saveToBytes(database, true, &file), PE_NO_ERROR);
    const std::string target = std::string(folder) + "/binary_scene_fuzzer";
    // The subfolder may not exist yet, so it is made before the seed is written.
    std::filesystem::create_directories(target);
    writeSeeds(target, {{"textures.vrdx", file}});
}

} // namespace VRDX::Testing
