/*
 * Writes small TGA files in memory, loads them with the engine and compares the texels with values
 * worked out by hand. A test describes the file in a TgaFile, writeTga joins that and the pixel
 * bytes into a file, and image() gives back the texels, rows bottom-up and colours in RGBA order,
 * with alpha 128 where the file's alpha is absent or ignored. writeTga does not check the
 * description, so it also makes the malformed files, which have to give a null texture and leave
 * the count of textures as it was.
 */
#include "engine/render/image/PUtilityTGA.h"
#include "engine/render/image/tests/ImageLoadTest.h"

#include <cstring>
#include <utility>

namespace VRDX::Testing {

namespace {

// The tests fill it by position, so the order of the fields matters: {2, 3, 1, 32, 0x30} is true
// colour, 3 wide, 1 high, 32 bits, with both direction bits set in the descriptor.
struct TgaFile {
    uint8_t imageType;
    uint16_t width;
    uint16_t height;
    uint8_t pixelBits;
    uint8_t descriptor = 0;
    std::vector<uint8_t> map = {}; // colour map entries, mapEntryBits each
    uint8_t mapEntryBits = 0;
    std::string id = "";
};

// The 18-byte header, the image ID, the colour map and the pixels.
std::vector<uint8_t> writeTga(const TgaFile& file, const std::vector<uint8_t>& pixels) {
    // 6 bytes of map at 24 bits make 2 entries. mapEntryBits has to be 0 or at least 8, as the
    // inner division would otherwise give 0 and the outer one divide by it.
    const uint16_t mapLength =
        file.mapEntryBits != 0 ? (uint16_t)(file.map.size() / (file.mapEntryBits / 8)) : 0;
    const uint8_t header[18] = {(uint8_t)file.id.size(),
                                (uint8_t)(file.map.empty() ? 0 : 1),
                                file.imageType,
                                0,
                                0,
                                (uint8_t)mapLength,
                                (uint8_t)(mapLength >> 8),
                                file.mapEntryBits,
                                0,
                                0,
                                0,
                                0,
                                (uint8_t)file.width,
                                (uint8_t)(file.width >> 8),
                                (uint8_t)file.height,
                                (uint8_t)(file.height >> 8),
                                file.pixelBits,
                                file.descriptor};
    std::vector<uint8_t> out(sizeof(header) + file.id.size() + file.map.size() + pixels.size());
    size_t at = 0;
    for (const auto& [data, size] : {std::pair<const void*, size_t>{header, sizeof(header)},
                                     {file.id.data(), file.id.size()},
                                     {file.map.data(), file.map.size()},
                                     {pixels.data(), pixels.size()}}) {
        // An empty vector may give a null data(), and memcpy must not get one even for 0 bytes.
        if (size != 0) {
            std::memcpy(out.data() + at, data, size);
            at += size;
        }
    }
    return out;
}

} // namespace

class TgaLoadTest : public ImageLoadTest {};

TEST_F(TgaLoadTest, TrueColourDepthsAndTheDescriptorBits) {
    // 2x2, bottom-up: blue, green (bottom row), red, white (top row).
    const std::vector<uint8_t> bgr = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const std::vector<uint8_t> bottomUp = {0,   0, 255, 128, 0,   255, 0,   128,
                                           255, 0, 0,   128, 255, 255, 255, 128};
    const std::vector<uint8_t> topDown = {255, 0, 0, 128, 255, 255, 255, 128, 0, 0, 255, 128, 0, 255, 0, 128};
    const std::vector<uint8_t> rightToLeft = {0,   255, 0,   128, 0,   0, 255, 128,
                                              255, 255, 255, 128, 255, 0, 0,   128};
    struct Case {
        uint8_t descriptor;
        const std::vector<uint8_t>* expected;
    };
    for (const Case& c : {Case{0, &bottomUp}, Case{0x20, &topDown}, Case{0x10, &rightToLeft}}) {
        // The 3-byte ID is as long as one pixel here, so a loader that did not skip it would shift
        // the image by a pixel and fail the comparison.
        PTexture* texture =
            loadImage(PUtilityTGA::loadTexture, writeTga({2, 2, 2, 24, c.descriptor, {}, 0, "id!"}, bgr));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getTexelFormat(), (uint32_t)TEXEL_U8X4);
        EXPECT_TRUE(texture->isAutomipmap());
        EXPECT_EQ(image(texture), *c.expected) << (int)c.descriptor;
    }

    // 32 bits keep their alpha; a right-to-left, top-to-bottom 3x1 row comes out reversed.
    const std::vector<uint8_t> bgra = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    PTexture* texture = loadImage(PUtilityTGA::loadTexture, writeTga({2, 3, 1, 32, 0x30}, bgra));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(image(texture), std::vector<uint8_t>({11, 10, 9, 12, 7, 6, 5, 8, 3, 2, 1, 4}));

    // 16 bits: A1R5G5B5 little-endian, alpha bit ignored, 5-bit v as (v * 8) | (v / 4).
    const std::vector<uint8_t> packed = {0x1F, 0x80, 0x21, 0x04}; // blue 31 with alpha; r 1 g 1 b 1
    // 0x801F holds blue 31, and 31 * 8 | 31 / 4 = 248 | 7 = 255. 0x0421 has 1 in each channel, and
    // 8 | 0 = 8.
    texture = loadImage(PUtilityTGA::loadTexture, writeTga({2, 2, 1, 16}, packed));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(image(texture), std::vector<uint8_t>({0, 0, 255, 128, 8, 8, 8, 128}));
}

TEST_F(TgaLoadTest, ColourMappedAndGreyImages) {
    struct Case {
        uint8_t entryBits;
        std::vector<uint8_t> map;
        std::vector<uint8_t> entry1;
    };
    const Case cases[] = {
        {16, {0x00, 0x00, 0xFF, 0x7F}, {255, 255, 255, 128}},
        {16, {0x00, 0x00, 0x20, 0x04}, {8, 8, 0, 128}},
        {24, {0, 0, 0, 30, 20, 10}, {10, 20, 30, 128}},
        {32, {0, 0, 0, 0, 30, 20, 10, 40}, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        // Index 1 comes first in the pixels, so the first texel shows entry 1, and a loader that
        // ignored the indices would be noticed.
        PTexture* texture =
            loadImage(PUtilityTGA::loadTexture, writeTga({1, 2, 1, 8, 0, c.map, c.entryBits}, {1, 0}));
        ASSERT_NE(texture, nullptr) << (int)c.entryBits;
        std::vector<uint8_t> expected = c.entry1;
        const std::vector<uint8_t> texels = image(texture);
        EXPECT_EQ(std::vector<uint8_t>(texels.begin(), texels.begin() + 4), expected) << (int)c.entryBits;
    }
    // The top row comes first in this file, so the texture, which starts at the bottom, begins
    // with 4, 5, 6.
    PTexture* grey = loadImage(PUtilityTGA::loadTexture, writeTga({3, 3, 2, 8, 0x20}, {1, 2, 3, 4, 5, 6}));
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->getTexelFormat(), (uint32_t)TEXEL_U8);
    EXPECT_EQ(image(grey), std::vector<uint8_t>({4, 5, 6, 1, 2, 3}));
    PTexture* mirrored = loadImage(PUtilityTGA::loadTexture, writeTga({3, 3, 1, 8, 0x10}, {1, 2, 3}));
    ASSERT_NE(mirrored, nullptr);
    EXPECT_EQ(image(mirrored), std::vector<uint8_t>({3, 2, 1}));
}

TEST_F(TgaLoadTest, RunLengthAndBrokenFilesAreDeclinedWithoutATrace) {
    // 64 bytes fill a 4x4 image of 32 bits exactly and are more than enough for the smaller
    // depths, so those files cannot be declined for want of pixels.
    const std::vector<uint8_t> pixels(4 * 4 * 4, 7);
    ASSERT_NE(loadImage(PUtilityTGA::loadTexture, writeTga({2, 4, 4, 32}, pixels)), nullptr);
    const uint32_t before = countObjects(database, &PTexture::staticType);
    // The 63 bytes of short pixels are one too few. 65535 x 65535 x 4 is about 17 billion bytes,
    // more than 32 bits can count. An 8-bit index reaches 256 entries, so 257 is too many. The
    // short map claims 200 entries of 3 bytes, and only 3 bytes follow the header.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> bad = {
        {"type 10 (run-length true colour)", writeTga({10, 4, 4, 32}, pixels)},
        {"type 9", writeTga({9, 4, 4, 8}, pixels)},
        {"type 11", writeTga({11, 4, 4, 8}, pixels)},
        {"type 0", writeTga({0, 4, 4, 8}, pixels)},
        {"15-bit true colour", writeTga({2, 4, 4, 15}, pixels)},
        {"8-bit true colour", writeTga({2, 4, 4, 8}, pixels)},
        {"16-bit grey", writeTga({3, 4, 4, 16}, pixels)},
        {"16-bit indices", writeTga({1, 2, 2, 16, 0, {1, 2, 3}, 24}, pixels)},
        {"map of 15-bit entries", writeTga({1, 2, 2, 8, 0, {1, 2, 3, 4}, 15}, pixels)},
        {"map of 257 entries", writeTga({1, 2, 2, 8, 0, std::vector<uint8_t>(257 * 3), 24}, pixels)},
        {"short pixels", writeTga({2, 4, 4, 32}, std::vector<uint8_t>(63))},
        {"largest size, few pixels", writeTga({2, 65535, 65535, 32}, pixels)},
        {"short map",
         std::vector<uint8_t>({0, 1, 1, 0, 0, 200, 0, 24, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0, 1, 2, 3})},
        {"two bytes", std::vector<uint8_t>({0, 0})},
    };
    for (const auto& [what, file] : bad) {
        EXPECT_EQ(loadImage(PUtilityTGA::loadTexture, file), nullptr) << what;
    }
    // A colour-mapped file whose map type says "none" but whose fields describe a map.
    std::vector<uint8_t> noMapType = writeTga({1, 2, 1, 8, 0, {1, 2, 3, 4, 5, 6}, 24}, {0, 1});
    // Byte 1 is the map type. The length and entry size still describe 2 entries of 24 bits, but
    // the file has to be declined.
    noMapType[1] = 0;
    EXPECT_EQ(loadImage(PUtilityTGA::loadTexture, noMapType), nullptr);
    EXPECT_EQ(countObjects(database, &PTexture::staticType), before);
}

} // namespace VRDX::Testing
