/*
 * Builds DDS files in memory, loads them through PUtilityDDS and compares the resulting textures
 * with the bytes that went in. Most tests describe a file with a DdsFile, size its random data
 * with chainBytes, serialise both with writeDds and pass the result to loadImage. The expected
 * texel order differs from the file's: plain images come out with their rows reversed, cube faces
 * mirrored with the first two faces exchanged, and two 16-bit formats with their bits rotated. The
 * last tests decode bare headers and send textures through saveTexture and reloadTexture.
 */
#include "engine/core/platform/PMemory.h"
#include "engine/render/data/PTextureImageBlockType.h"
#include "engine/render/image/PImageFile.h"
#include "engine/render/image/PUtilityDDS.h"
#include "engine/render/image/tests/DdsTestWriter.h"
#include "engine/render/image/tests/ImageLoadTest.h"
#include "testing/PrintCapture.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// Bytes of one image of the file: DXT images in whole 4x4 blocks.
uint64_t levelBytes(const DdsPixelFormat& format, uint32_t width, uint32_t height) {
    // A null fourCC marks an uncompressed format. Sizes round up to whole blocks: 50x30 in DXT5
    // gives 13 * 8 = 104 blocks of 16 bytes, 1664 bytes. Only a code ending in '1' has 8-byte
    // blocks.
    if (format.fourCC != nullptr) {
        return (uint64_t)((width + 3) / 4) * ((height + 3) / 4) * (format.fourCC[3] == '1' ? 8 : 16);
    }
    // Rows are packed without padding. The widening cast comes first so that the product is formed
    // in 64 bits, and dividing last keeps formats of under a byte per texel from rounding to zero.
    return (uint64_t)width * height * format.bitCount / 8;
}

// Adds up the levels of one image chain. For a cube this is a single face, so the caller
// multiplies by six. A 4x4x4 volume of one-byte texels with 3 levels gives 64 + 8 + 1 = 73 bytes.
uint64_t chainBytes(const DdsFile& file) {
    uint64_t total = 0;
    uint32_t w = file.width;
    uint32_t h = file.height;
    uint32_t d = file.depth != 0 ? file.depth : 1;
    // A count of 0 still means one image, the base level, just as a depth of 0 counts as one
    // slice.
    for (uint32_t level = 0; level < (file.mipMapCount != 0 ? file.mipMapCount : 1); level++) {
        total += levelBytes(file.format, w, h) * d;
        // Each side stops at 1 while the others go on halving: 4x2 is followed by 2x1 and then
        // 1x1.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        d = d > 1 ? d / 2 : 1;
    }
    return total;
}

// The rows of an uncompressed image in the opposite order.
std::vector<uint8_t> flipRows(const std::vector<uint8_t>& image, uint32_t height) {
    // Takes a single level whose rows all have the same size; height must not be zero. 24 bytes
    // over 3 rows gives 8 bytes a row.
    const size_t rowBytes = image.size() / height;
    std::vector<uint8_t> flipped;
    // The test runs before the decrement, so the body sees height - 1 down to 0 and the unsigned
    // counter never has to go below zero to end the loop.
    for (uint32_t row = height; row-- > 0;) {
        flipped.insert(flipped.end(), image.begin() + row * rowBytes, image.begin() + (row + 1) * rowBytes);
    }
    return flipped;
}

} // namespace

// Adds nothing to its base; the separate type gives these tests their own suite name.
class DdsLoadTest : public ImageLoadTest {};

// The file's mip count includes the base level while the texture's count leaves it out, so 7 in
// the file becomes 6. Counts 0 and 1 both mean a lone base level, and for those the texture is
// expected to have automipmap set.
TEST_F(DdsLoadTest, FormatsAndMipCountsOfFilesWrittenFromTheLayout) {
    struct Case {
        const char* name;
        DdsFile file;
        uint32_t texelFormat;
        uint32_t levels;
        bool automipmap;
    };
    const Case cases[] = {
        {"dxt1 64x64, 7 levels", {64, 64, 0, 7, false, DDS_DXT1}, TEXEL_DXT1, 6, false},
        {"dxt3, count 1", {16, 8, 0, 1, false, DDS_DXT3}, TEXEL_DXT3, 0, true},
        {"dxt5, count 0", {8, 8, 0, 0, false, DDS_DXT5}, TEXEL_DXT5, 0, true},
        {"dxt5 NPOT", {50, 30, 0, 2, false, DDS_DXT5}, TEXEL_DXT5, 1, false},
        {"A8R8G8B8", {4, 2, 0, 3, false, DDS_A8R8G8B8}, TEXEL_UI8X4, 2, false},
        {"A8B8G8R8", {4, 2, 0, 0, false, DDS_A8B8G8R8}, TEXEL_U8X4, 0, true},
        {"X8R8G8B8", {3, 3, 0, 0, false, DDS_X8R8G8B8}, TEXEL_UI8X4, 0, true},
        {"R8G8B8", {5, 3, 0, 0, false, DDS_R8G8B8}, TEXEL_UI8X3, 0, true},
        {"A1R5G5B5", {4, 4, 0, 2, false, DDS_A1R5G5B5}, TEXEL_U5551, 1, false},
        {"A4R4G4B4", {4, 4, 0, 0, false, DDS_A4R4G4B4}, TEXEL_U4444, 0, true},
        {"R5G6B5", {8, 2, 0, 4, false, DDS_R5G6B5}, TEXEL_U565, 3, false},
        {"L8 volume", {4, 4, 4, 3, false, DDS_L8}, TEXEL_U8, 2, false},
    };
    uint32_t seed = 1;
    for (const Case& c : cases) {
        const std::vector<uint8_t> data = randomData(chainBytes(c.file), seed++);
        PTexture* texture = loadImage(PUtilityDDS::loadTexture, writeDds(c.file, data));
        ASSERT_NE(texture, nullptr) << c.name;
        // Has to stop the test on a mismatch, because the copies below read data.size() bytes
        // starting at level 0 and so run through all the levels.
        ASSERT_EQ(texture->getChainSize(), data.size()) << c.name;
        EXPECT_EQ(texture->getTexelFormat(), c.texelFormat) << c.name;
        EXPECT_EQ(texture->getNumberMipMapLevels(), c.levels) << c.name;
        EXPECT_EQ(texture->isAutomipmap(), c.automipmap) << c.name;
        EXPECT_EQ(texture->getMinFilter(), 5u) << c.name;
        EXPECT_EQ(texture->getMagFilter(), 1u) << c.name;
        EXPECT_EQ(texture->getChainSize(), data.size()) << c.name;
        // Searching backwards from position 0 can only match at the start, so this checks a
        // prefix.
        EXPECT_EQ(std::string(texture->getID()).rfind("texture", 0), 0u);
        // Flipped once on load: once more gives the file's bytes back.
        std::vector<uint8_t> flippedBack(texture->getImageData(0), texture->getImageData(0) + data.size());
        // Flips the texture in place, so flippedBack, copied before this call, keeps the bytes as
        // loaded, and again holds them after the second flip.
        ASSERT_EQ(texture->flipVertically(), PE_NO_ERROR);
        std::vector<uint8_t> again(texture->getImageData(0), texture->getImageData(0) + data.size());
        // Picks the 16-bit formats with the alpha flag. Loading also rotates their texels, which a
        // second flip does not undo, so neither comparison below would fit them.
        if (c.file.format.bitCount == 16 && (c.file.format.flags & 1) != 0) {
            continue; // the texels were rotated; below
        }
        EXPECT_EQ(again, data) << c.name;
        // The 50x30 DXT5 case is left out: 30 is not a whole number of block rows, so its image is
        // not flipped and equals the file from the start.
        if (c.file.height % 4 == 0 || c.file.format.fourCC == nullptr) {
            EXPECT_NE(flippedBack, data) << c.name;
        }
    }
}

TEST_F(DdsLoadTest, RowsEndUpBottomUp) {
    // Three rows of two 4-byte texels: 24 bytes, 8 to a row. An odd number of rows leaves the
    // middle one in place.
    const DdsFile file = {2, 3, 0, 0, false, DDS_A8B8G8R8};
    const std::vector<uint8_t> data = randomData(24, 7);
    PTexture* texture = loadImage(PUtilityDDS::loadTexture, writeDds(file, data));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(image(texture), flipRows(data, 3));

    // An 8x8 DXT1 image: block row 1 of the file comes first, each block's rows reversed.
    const DdsFile dxt = {8, 8, 0, 1, false, DDS_DXT1};
    const std::vector<uint8_t> blocks = randomData(32, 8);
    texture = loadImage(PUtilityDDS::loadTexture, writeDds(dxt, blocks));
    ASSERT_NE(texture, nullptr);
    const std::vector<uint8_t> first = image(texture);
    // An 8x8 image has two 8-byte blocks per block row, so block row 1 starts at byte 16. The
    // block's first four bytes, its two colours, stay in order; the next four hold one texel row
    // each and are reversed.
    const std::vector<uint8_t> expected = {blocks[16], blocks[17], blocks[18], blocks[19],
                                           blocks[23], blocks[22], blocks[21], blocks[20]};
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.begin() + 8), expected);

    // A height that is not whole blocks stays as it is, with a warning.
    const DdsFile odd = {4, 6, 0, 1, false, DDS_DXT1};
    // 4x6 takes two block rows of one 8-byte block, 16 bytes in all, the second block only half
    // used.
    const std::vector<uint8_t> oddBlocks = randomData(16, 9);
    // Has to exist before the load, since the warning is printed during it.
    PrintCapture capture;
    texture = loadImage(PUtilityDDS::loadTexture, writeDds(odd, oddBlocks));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(image(texture), oddBlocks);
    EXPECT_NE(capture.output.find("extra lines"), std::string::npos);
}

TEST_F(DdsLoadTest, SixteenBitAlphaFormatsAreRotatedIntoTheEngineOrder) {
    // A1R5G5B5 0x8421 (alpha set) becomes R5G5B5A1 0x0843; A4R4G4B4 0x1234 becomes R4G4B4A4 0x2341.
    const std::vector<uint8_t> a1 = {0x21, 0x84};
    PTexture* texture = loadImage(PUtilityDDS::loadTexture, writeDds({1, 1, 0, 0, false, DDS_A1R5G5B5}, a1));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(image(texture), std::vector<uint8_t>({0x43, 0x08}));
    const std::vector<uint8_t> a4 = {0x34, 0x12};
    texture = loadImage(PUtilityDDS::loadTexture, writeDds({1, 1, 0, 0, false, DDS_A4R4G4B4}, a4));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(image(texture), std::vector<uint8_t>({0x41, 0x23}));
}

TEST_F(DdsLoadTest, CubeFacesAreMirroredWithPlusAndMinusXExchanged) {
    const DdsFile file = {2, 2, 0, 2, true, DDS_A8B8G8R8};
    const uint64_t chain = chainBytes(file);
    // Each face carries its whole chain before the next face begins: 16 bytes for 2x2 and 4 for
    // 1x1, so faces lie 20 bytes apart and the file holds 120.
    const std::vector<uint8_t> data = randomData(6 * chain, 11);
    PCubeMapTexture* cube =
        castTo<PCubeMapTexture>(loadImage(PUtilityDDS::loadTexture, writeDds(file, data)));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->getNumberMipMapLevels(), 1u);
    for (uint32_t f = 0; f < 6; f++) {
        // Texture face 0 comes from the file's second image and face 1 from its first; the other
        // four keep their places.
        const uint32_t source = f == 0 ? 1 : f == 1 ? 0 : f;
        const uint8_t* in = data.data() + source * chain;
        // Each 2-texel row mirrored: texel 1 first.
        const std::vector<uint8_t> expected = {in[4],  in[5],  in[6],  in[7],  in[0], in[1], in[2],  in[3],
                                               in[12], in[13], in[14], in[15], in[8], in[9], in[10], in[11]};
        EXPECT_EQ(face(cube, f), expected) << f;
        EXPECT_EQ(face(cube, f, 1), std::vector<uint8_t>(in + 16, in + 20)) << "a 1x1 level stays";
    }

    // DXT cube faces are mirrored block by block.
    const DdsFile dxt = {4, 4, 0, 1, true, DDS_DXT1};
    std::vector<uint8_t> blocks;
    for (uint32_t f = 0; f < 6; f++) {
        // Byte 6 carries the face number, so each block tells which file image it came from.
        const std::vector<uint8_t> block = {1, 2, 3, 4, 0x1B, 0xE4, (uint8_t)f, 0xFF};
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    cube = castTo<PCubeMapTexture>(loadImage(PUtilityDDS::loadTexture, writeDds(dxt, blocks)));
    ASSERT_NE(cube, nullptr);
    // Mirroring reverses the four 2-bit indices in each row byte: 0x1B is 00 01 10 11 and turns
    // into 11 10 01 00, which is 0xE4. The rows keep their order. Face 1 shows the file's image 0,
    // whose tag 0 is unchanged; face 0 shows image 1, whose tag 0x01 becomes 0x40.
    EXPECT_EQ(face(cube, 1), std::vector<uint8_t>({1, 2, 3, 4, 0xE4, 0x1B, 0, 0xFF}));
    EXPECT_EQ(face(cube, 0), std::vector<uint8_t>({1, 2, 3, 4, 0xE4, 0x1B, 0x40, 0xFF}));
}

TEST_F(DdsLoadTest, DeclinedFilesLeaveNothingBehind) {
    const DdsFile file = {16, 16, 0, 3, false, DDS_DXT5};
    const std::vector<uint8_t> whole = writeDds(file, randomData(chainBytes(file), 3));
    ASSERT_NE(loadImage(PUtilityDDS::loadTexture, whole), nullptr);
    // Counted after one successful load, so that texture is part of the number and any texture
    // left by a refused file would raise it.
    const uint32_t before = countObjects(database, &PTexture::staticType);

    // The levels take 256 + 64 + 16 bytes, so losing 5 leaves the first two whole and cuts only
    // the last.
    std::vector<uint8_t> truncated(whole.begin(), whole.end() - 5); // inside the last level
    EXPECT_EQ(loadImage(PUtilityDDS::loadTexture, truncated), nullptr);
    std::vector<uint8_t> badMagic = whole;
    badMagic[3] = 'X';
    EXPECT_EQ(loadImage(PUtilityDDS::loadTexture, badMagic), nullptr);
    const DdsFile alpha24 = {1, 1, 0, 0, false, {0x41, nullptr, 24, {0xFF0000, 0xFF00, 0xFF, 0}}};
    EXPECT_EQ(loadImage(PUtilityDDS::loadTexture, writeDds(alpha24, {1, 2, 3})), nullptr)
        << "not representable";
    // 16 bytes are one full 4x4 block of 16 bytes, so it is the unknown code and not a lack of
    // data that is refused.
    const DdsFile otherFourCC = {4, 4, 0, 0, false, {0x4, "ATI2", 0, {0, 0, 0, 0}}};
    EXPECT_EQ(loadImage(PUtilityDDS::loadTexture, writeDds(otherFourCC, randomData(16, 1))), nullptr);
    // The header promises 2^42 bytes of texels, but only 64 follow.
    const DdsFile huge = {1u << 20, 1u << 20, 0, 0, false, DDS_A8B8G8R8};
    EXPECT_EQ(loadImage(PUtilityDDS::loadTexture, writeDds(huge, randomData(64, 1))), nullptr);
    // A 4x4 image reaches 1x1 at its third level, so 40 levels cannot exist.
    const DdsFile levels = {4, 4, 0, 40, false, DDS_A8B8G8R8};
    EXPECT_EQ(loadImage(PUtilityDDS::loadTexture, writeDds(levels, randomData(128, 1))), nullptr);
    // The sides and the 15 levels agree with each other, but level 0 alone takes 1 GiB per face,
    // so the six faces together go past what 32 bits can count.
    const DdsFile bigCube = {16384, 16384, 0, 15, true, DDS_A8B8G8R8};
    EXPECT_EQ(loadImage(PUtilityDDS::loadTexture, writeDds(bigCube, randomData(64, 1))), nullptr);
    EXPECT_EQ(countObjects(database, &PTexture::staticType), before);
}

// Above 64 MiB the chain is read before the texture is made, and that block becomes the image block.
TEST_F(DdsLoadTest, ChainsBeyondSixtyFourMebibytesAreReadFirst) {
    // Level 0 is exactly 64 MiB; the second level adds 16 MiB and takes the chain over the
    // threshold.
    const DdsFile file = {4096, 4096, 0, 2, false, DDS_A8B8G8R8};
    const size_t level0 = (size_t)4096 * 4096 * 4;
    // A pattern whose period (a prime) is not a multiple of a row, so that rows differ.
    const size_t period = 65521;
    std::vector<uint8_t> data = randomData(period, 12);
    data.resize(level0 + level0 / 4);
    // Repeats the first period through the rest of the buffer. Source and target never overlap, as
    // done starts at period, and std::min trims the last copy to the end.
    for (size_t done = period; done < data.size(); done += period) {
        std::memcpy(data.data() + done, data.data(), std::min(period, data.size() - done));
    }
    std::vector<uint8_t> whole = writeDds(file, data);
    whole.pop_back();
    EXPECT_EQ(loadImage(PUtilityDDS::loadTexture, whole), nullptr) << "one byte short";
    // The short read fails before a texture exists, so not even a temporary one is left.
    EXPECT_EQ(countObjects(database, &PTexture::staticType), 0u);
    whole.push_back(data.back());
    PTexture* texture = loadImage(PUtilityDDS::loadTexture, whole);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->getChainSize(), data.size());
    const uint8_t* image = texture->getImageData(0);
    const size_t row = 4096 * 4;
    EXPECT_EQ(std::memcmp(image, data.data() + level0 - row, row), 0)
        << "the last row of the file comes first";
    const uint8_t* level1 = texture->getImageData(1);
    // Rows of level 1 are half as long, and the file's final row, at the very end of the data,
    // comes first here too: each level is flipped on its own.
    EXPECT_EQ(std::memcmp(level1, data.data() + data.size() - row / 2, row / 2), 0);
}

TEST_F(DdsLoadTest, PixelFormatDecodingFollowsTheTableInOrder) {
    struct Case {
        uint32_t flags;
        uint32_t fourCC;
        uint32_t bits;
        uint32_t alphaMask;
        uint32_t format;
        bool rotate1;
        bool rotate4;
    };
    // The code is held with the file's first byte on top, so a numeric code such as 111 appears as
    // 111 << 24, and a plain 111 is not recognised. For 16-bit alpha formats the mask decides:
    // alpha in the lowest bits already fits the engine's order, alpha in the top 1 or 4 bits asks
    // for a rotation, and 0x00F0 fits neither.
    const Case cases[] = {
        {0x4, 111u << 24, 0, 0, TEXEL_F16, false, false},
        {0x4, 113u << 24, 0, 0, TEXEL_F16X4, false, false},
        {0x4, 116u << 24, 0, 0, TEXEL_F32X4, false, false},
        {0x4, 63u << 24, 0, 0, TEXEL_S8X4, false, false},
        {0x4, 111, 0, 0, TEXEL_UNREPRESENTABLE, false, false},
        {0x41, 0, 16, 0xFF00, TEXEL_U8X2, false, false},
        {0x41, 0, 16, 0x000F, TEXEL_U4444, false, false},
        {0x41, 0, 16, 0x0001, TEXEL_U5551, false, false},
        {0x41, 0, 16, 0x00F0, TEXEL_UNREPRESENTABLE, false, false},
        {0x20000, 0, 16, 0, TEXEL_U565, false, false},
        {0x80040, 0, 16, 0, TEXEL_U8X2, false, false},
        {0x40, 0, 12, 0, TEXEL_UNREPRESENTABLE, false, false},
        {0x41, 0, 16, 0x8000, TEXEL_U5551, true, false},
        {0x41, 0, 16, 0xF000, TEXEL_U4444, false, true},
    };
    for (const Case& c : cases) {
        PDDSHeader header = {};
        header.pixelFlags = c.flags;
        header.fourCC = c.fourCC;
        header.bitCount = c.bits;
        header.alphaMask = c.alphaMask;
        const PDDSPixelFormat format = PUtilityDDS::decodePixelFormat(header);
        EXPECT_EQ(format.texelFormat, c.format)
            << std::hex << c.flags << " " << c.fourCC << " " << c.alphaMask;
        EXPECT_EQ(format.rotateLeft1, c.rotate1);
        EXPECT_EQ(format.rotateLeft4, c.rotate4);
    }
    // The first character takes the highest byte: 'D' is 0x44, 'X' 0x58, 'T' 0x54 and '1' 0x31.
    EXPECT_EQ(makeFourCC('D', 'X', 'T', '1'), 0x44585431u);
}

TEST_F(DdsLoadTest, TheEngineWriterReadsBackIdentical) {
    struct Case {
        uint32_t format;
        uint32_t width;
        uint32_t height;
        uint32_t levels;
        bool cube;
    };
    const Case cases[] = {{TEXEL_U8X4, 8, 4, 3, false},
                          {TEXEL_UI8X3, 5, 3, 0, false},
                          {TEXEL_UI8X4, 4, 4, 2, true},
                          {TEXEL_DXT1, 16, 8, 4, false},
                          {TEXEL_DXT5, 8, 8, 1, true}};
    uint32_t seed = 20;
    for (const Case& c : cases) {
        // Filling the blocks advances seed, so the names built from it differ from case to case.
        PTexture* texture = c.cube ? make<PCubeMapTexture>((join("cube", seed)).c_str())
                                   : make<PTexture>((join("plain", seed)).c_str());
        ASSERT_EQ(texture->setFormat2D(c.width, c.height, c.format, c.levels), PE_NO_ERROR);
        for (uint32_t i = 0; i < texture->getImageBlockCount(); i++) {
            const PTextureImageBlock* block = texture->getImageBlock(i);
            const std::vector<uint8_t> bytes = randomData(block->size, seed++);
            std::memcpy(block->data, bytes.data(), bytes.size());
        }
        MemoryStream out("");
        ASSERT_EQ(PUtilityDDS::saveTexture(texture, &out), PE_NO_ERROR) << c.format;
        out.close();

        PTexture* again = c.cube ? make<PCubeMapTexture>((join("again", seed)).c_str())
                                 : make<PTexture>((join("again", seed)).c_str());
        MemoryStream in(out.written);
        ASSERT_EQ(PUtilityDDS::reloadTexture(again, &in, 0), PE_NO_ERROR) << c.format;
        EXPECT_EQ(again->getTexelFormat(), c.format);
        EXPECT_EQ(again->getNumberMipMapLevels(), c.levels);
        // Compares a whole chain per face, smaller levels included. Whatever reordering
        // saveTexture applies, reloadTexture has to undo for the bytes to match.
        for (uint32_t f = 0; f < (c.cube ? 6u : 1u); f++) {
            const uint8_t* original =
                c.cube ? PCubeMapTexture::cast(texture)->getFaceData(f, 0) : texture->getImageData(0);
            const uint8_t* read =
                c.cube ? PCubeMapTexture::cast(again)->getFaceData(f, 0) : again->getImageData(0);
            EXPECT_EQ(std::memcmp(original, read, texture->getChainSize()), 0) << c.format << " face " << f;
        }
    }
    PTexture* unsupported = make<PTexture>("u565");
    ASSERT_EQ(unsupported->setFormat2D(2, 2, TEXEL_U565, 0), PE_NO_ERROR);
    MemoryStream out("");
    EXPECT_EQ(PUtilityDDS::saveTexture(unsupported, &out), PE_UNSUPPORTED);
    MemoryStream closed("");
    closed.opened = false;
    // The same unsupported texture now gives a different code, so the closed stream is reported
    // ahead of the format.
    EXPECT_EQ(PUtilityDDS::saveTexture(unsupported, &closed), PE_INVALID_VALUE);
    PTexture* large = make<PTexture>("large");
    ASSERT_EQ(large->setFormat2D(64, 64, TEXEL_U8X4, 0), PE_NO_ERROR);
    MemoryStream failing("");
    failing.failWrites = true;
    EXPECT_EQ(PUtilityDDS::saveTexture(large, &failing), PE_UNKNOWN_ERROR);

    // Keeping the format: a matching file reuses the storage.
    PTexture* kept = make<PTexture>("kept");
    ASSERT_EQ(kept->setFormat2D(4, 2, TEXEL_U8X4, 0), PE_NO_ERROR);
    const uint8_t* storage = kept->getImageData(0);
    // The length is passed explicitly because the bytes may contain zeros: 4 of magic, 124 of
    // header and 4 * 2 * 4 = 32 of texels. The string copies them before the temporary vector goes
    // away at the end of the statement.
    MemoryStream in(std::string(
        (const char*)writeDds({4, 2, 0, 1, false, DDS_A8B8G8R8}, randomData(32, 5)).data(), 4 + 124 + 32));
    ASSERT_EQ(PUtilityDDS::reloadTexture(kept, &in, PUtilityDDS::FLAG_KEEP_FORMAT), PE_NO_ERROR);
    // An unchanged address shows that the new texels were written into the existing block instead
    // of a fresh one.
    EXPECT_EQ(kept->getImageData(0), storage);
    MemoryStream notDds(std::string("PNG 12345"));
    EXPECT_EQ(PUtilityDDS::reloadTexture(kept, &notDds, 0), PE_INVALID_VALUE);
}

} // namespace VRDX::Testing
