/*
 * Checks the PNG loader against libpng: seeded random pixels are encoded to a file in memory, the
 * file goes both to loadTexture and to decodeAsEngine, and the two sets of texels must match byte
 * for byte. Beside that path, the row filters and conversions are called directly and compared
 * with portable twins or with values worked out by hand. The tests of bad files take a good one,
 * patch a few bytes or cut it short, and expect a null texture. They rely on IHDR coming right
 * after the signature, because its fields are patched at fixed offsets.
 */
#include <cstdio>
#include <cstring>
#include <random>

#include "engine/render/image/PUtilityPNG.h"
#include "engine/render/image/tests/ImageLoadTest.h"
#include "engine/render/image/tests/PngTestFiles.h"
#include "testing/PeakMemory.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

class PngLoadTest : public ImageLoadTest {
protected:
    // Loads the file and compares every texel with libpng's decoding.
    void expectLikeLibpng(const std::vector<uint8_t>& file, const std::string& what) {
        // A failed ASSERT ends only this helper, so the loops that call it go on to the next file.
        // An empty file or reference means that libpng itself failed, which must not pass as two
        // equal empty images.
        ASSERT_FALSE(file.empty()) << what;
        const std::vector<uint8_t> expected = decodeAsEngine(file);
        ASSERT_FALSE(expected.empty()) << what;
        PTexture* texture = loadImage(PUtilityPNG::loadTexture, file);
        ASSERT_NE(texture, nullptr) << what;
        EXPECT_EQ(texture->getNumberMipMapLevels(), 0u);
        EXPECT_TRUE(texture->isAutomipmap());
        EXPECT_EQ(image(texture), expected) << what;
    }

    static uint32_t countIdat(const std::vector<uint8_t>& file) {
        const std::string bytes(file.begin(), file.end());
        uint32_t count = 0;
        for (size_t at = bytes.find("IDAT"); at != std::string::npos; at = bytes.find("IDAT", at + 4)) {
            count++;
        }
        return count;
    }
};

TEST_F(PngLoadTest, EveryColourTypeAndDepthDecodesLikeLibpng) {
    struct Kind {
        int colourType;
        int depth;
        uint32_t format;
    };
    const Kind kinds[] = {
        {PNG_COLOR_TYPE_GRAY, 1, TEXEL_U8},          {PNG_COLOR_TYPE_GRAY, 2, TEXEL_U8},
        {PNG_COLOR_TYPE_GRAY, 4, TEXEL_U8},          {PNG_COLOR_TYPE_GRAY, 8, TEXEL_U8},
        {PNG_COLOR_TYPE_GRAY, 16, TEXEL_U8},         {PNG_COLOR_TYPE_RGB, 8, TEXEL_U8X4},
        {PNG_COLOR_TYPE_RGB, 16, TEXEL_U8X4},        {PNG_COLOR_TYPE_PALETTE, 1, TEXEL_U8X4},
        {PNG_COLOR_TYPE_PALETTE, 2, TEXEL_U8X4},     {PNG_COLOR_TYPE_PALETTE, 4, TEXEL_U8X4},
        {PNG_COLOR_TYPE_PALETTE, 8, TEXEL_U8X4},     {PNG_COLOR_TYPE_GRAY_ALPHA, 8, TEXEL_U8X2},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 16, TEXEL_U8X2}, {PNG_COLOR_TYPE_RGBA, 8, TEXEL_U8X4},
        {PNG_COLOR_TYPE_RGBA, 16, TEXEL_U8X4}};
    // 1x1 and 3x3 leave some interlace passes empty: a width of 3 has no pixel in pass 2, which
    // starts at column 4. Widths that are no multiple of 8 leave unused bits in sub-byte rows: 13
    // pixels of 1 bit take 2 bytes, with 3 bits over.
    const uint32_t sizes[][2] = {{1, 1}, {3, 3}, {13, 7}, {33, 17}, {5, 40}};
    uint32_t seed = 1;
    for (const Kind& kind : kinds) {
        const bool canBeTransparent =
            kind.colourType != PNG_COLOR_TYPE_GRAY_ALPHA && kind.colourType != PNG_COLOR_TYPE_RGBA;
        for (const auto& size : sizes) {
            for (bool interlaced : {false, true}) {
                // -1 writes no tRNS. With 2, a palette image gets alphas for its first two entries
                // and 255 for the rest. A grey or RGB image gets one transparent colour instead,
                // which decodeAsEngine does not turn into alpha, so the loader must not either.
                for (int transparent : {-1, 2}) {
                    if (transparent >= 0 && !canBeTransparent) {
                        continue;
                    }
                    const PngKind png = {size[0],    size[1],    kind.colourType,
                                         kind.depth, interlaced, transparent};
                    const std::string what =
                        join("type ", kind.colourType, " depth ", kind.depth, " ", size[0], "x", size[1]) +
                        (interlaced ? " interlaced" : "") + (transparent >= 0 ? " tRNS" : "");
                    expectLikeLibpng(writePng(png, seed++), what);
                    PTexture* last = castTo<PTexture>(database->findObject("texture"));
                    ASSERT_NE(last, nullptr);
                }
            }
        }
        PTexture* texture =
            loadImage(PUtilityPNG::loadTexture, writePng({2, 2, kind.colourType, kind.depth, false}, 0));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getTexelFormat(), kind.format);
    }
}

TEST_F(PngLoadTest, ImageDataSplitOverManyChunksAndLargePalettedImages) {
    // The last field sets a compression buffer of 64 bytes. 48 rows of 256 bytes plus a filter
    // byte each make 12336 bytes before compression, so the stream spreads over many chunks and
    // inflating has to carry on from one to the next.
    const PngKind split = {64, 48, PNG_COLOR_TYPE_RGBA, 8, false, -1, 64};
    const std::vector<uint8_t> file = writePng(split, 77);
    EXPECT_GT(countIdat(file), 20u);
    expectLikeLibpng(file, "many IDAT chunks");
    // The same seed gives the same samples, so both files hold the same image and differ in how
    // the compressed stream is cut up: 1 MiB takes it all in one chunk.
    PngKind single = split;
    single.idatBytes = 1 << 20;
    const std::vector<uint8_t> whole = writePng(single, 77);
    EXPECT_EQ(countIdat(whole), 1u);
    PTexture* a = loadImage(PUtilityPNG::loadTexture, file);
    PTexture* b = loadImage(PUtilityPNG::loadTexture, whole);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(image(a), image(b));
    expectLikeLibpng(writePng({301, 203, PNG_COLOR_TYPE_PALETTE, 8, true, 256, 1000}, 5), "palette 301x203");
    expectLikeLibpng(writePng({257, 130, PNG_COLOR_TYPE_RGB, 16, true, -1, 333}, 6), "rgb16 257x130");
}

// Images whose rows all use one filter, wide enough that the decoder reads many rows at once, of every
// colour type and byte depth, plain and interlaced: every pixel size goes through the vector filters and the
// specialised conversions.
TEST_F(PngLoadTest, EachFilterOnWideImagesDecodesLikeLibpng) {
    const int colourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                               PNG_COLOR_TYPE_RGBA, PNG_COLOR_TYPE_PALETTE};
    const struct {
        int filters;
        const char* name;
    } filters[] = {{PNG_FILTER_PAETH, "Paeth"}, {PNG_FILTER_AVG, "average"}, {PNG_FILTER_SUB, "sub"},
                   {PNG_FILTER_UP, "up"}, {PNG_FILTER_NONE, "none"}};
    uint32_t seed = 100;
    for (int colourType : colourTypes) {
        for (int depth : {8, 16}) {
            if (colourType == PNG_COLOR_TYPE_PALETTE && depth == 16) {
                continue;
            }
            for (const auto& filter : filters) {
                for (bool interlaced : {false, true}) {
                    PngKind kind = {301, 47, colourType, depth, interlaced};
                    // With a single filter in the mask the encoder cannot pick another, as it
                    // could with the default of all filters.
                    kind.filters = filter.filters;
                    kind.idatBytes = 5000;
                    const std::string what = join("type ", colourType, " depth ", depth, " ") + filter.name +
                                             (interlaced ? " interlaced" : "");
                    expectLikeLibpng(writePng(kind, seed++), what);
                }
            }
        }
    }
}

// The vector Average and Paeth and the branch-free Paeth give what the plain byte-at-a-time filters give, for
// every filter type and pixel size, on rows of random bytes; Paeth for every left, above and above-left byte.
// A 74-byte file whose header claims 16384 x 16384 RGBA (a gigabyte of texels) is declined before the texture
// is made: deflate cannot expand its few bytes that far.
TEST_F(PngLoadTest, AClaimTheBytesCannotHoldIsDeclinedBeforeAllocating) {
    const std::vector<uint8_t> small = writePng({16, 16, PNG_COLOR_TYPE_RGBA, 8, false}, 3);
    std::vector<uint8_t> tiny = writePng({1, 1, PNG_COLOR_TYPE_RGBA, 8, false}, 3);
    // The IHDR payload follows the signature and the chunk's length and type.
    const uint8_t side[4] = {0x00, 0x00, 0x40, 0x00};
    std::memcpy(&tiny[16], side, 4);
    std::memcpy(&tiny[20], side, 4);
    ASSERT_LT(tiny.size(), 100u);
    // The load runs in a child process, so its peak is counted apart from this one's memory. If a
    // texture comes back, the child leaves with code 3 through _exit, which skips exit handlers,
    // and measured is then expected to be false.
    const PeakMemory peak = measurePeakMemory([&] {
        MemoryStream file(std::string(tiny.begin(), tiny.end()));
        file.sizeKnown = true;                  // as a file on the disk knows its size
        if (PUtilityPNG::loadTexture(&file, database) != nullptr) {
            _exit(3);
        }
    });
    ASSERT_TRUE(peak.measured) << "the load made a texture, or the child failed";
    std::printf("the %zu-byte claim of 16384 x 16384 RGBA: peak growth %.1f MB address space, %.1f MB resident\n",
                tiny.size(), peak.addressBytes / 1e6, peak.residentBytes / 1e6);
    // The limit is 64 MiB, a sixteenth of the 16384 x 16384 x 4 bytes = 1 GiB that the header
    // claims. Address space grows as soon as memory is reserved, while resident memory grows only
    // once pages are touched.
    EXPECT_LT(peak.addressBytes, 64u << 20);
    EXPECT_NE(loadImage(PUtilityPNG::loadTexture, small), nullptr) << "a file that holds its claim loads";
}

TEST(PngFilterTest, FastFiltersMatchThePortableOnes) {
    std::mt19937 random(7);
    for (uint32_t bpp = 1; bpp <= 8; bpp++) {
        for (uint32_t filterType = 0; filterType <= 5; filterType++) {
            for (size_t pixels : {(size_t)0, (size_t)1, (size_t)2, (size_t)5, (size_t)333}) {
                const size_t count = pixels * bpp;
                // The extra byte gives a row of 0 pixels real storage and acts as a guard: it
                // starts as 0 in both copies, and as whole vectors are compared, a stray value
                // written right behind the row shows up.
                std::vector<uint8_t> previous(count + 1);
                std::vector<uint8_t> row(count + 1);
                for (size_t i = 0; i < count; i++) {
                    previous[i] = (uint8_t)random();
                    row[i] = (uint8_t)random();
                }
                std::vector<uint8_t> expected = row;
                PUtilityPNG::unfilterRowPortable(expected.data(), expected.data() + count, previous.data(),
                                                 filterType, bpp);
                PUtilityPNG::unfilterRow(row.data(), row.data() + count, previous.data(), filterType, bpp);
                ASSERT_EQ(row, expected) << "filter " << filterType << ", " << bpp << " bytes a pixel, "
                                         << pixels << " pixels";
            }
        }
    }
    // A 2-pixel row of 1-byte pixels: the first becomes a (its raw byte plus the c above it), the second
    // is predicted from a, b and c.
    for (int b = 0; b < 256; b++) {
        for (int c = 0; c < 256; c++) {
            const uint8_t above[2] = {(uint8_t)c, (uint8_t)b};
            for (int a = 0; a < 256; a++) {
                // For the first pixel, left and above-left count as 0, so Paeth predicts the byte
                // above, c. With a 3 and c 5 the raw byte is 254, and 254 + 5 = 259 wraps to 3.
                // The second raw byte is 0, so its result is the predictor itself.
                uint8_t fast[2] = {(uint8_t)(a - c), 0};
                uint8_t plain[2] = {(uint8_t)(a - c), 0};
                PUtilityPNG::unfilterRow(fast, fast + 2, above, 4, 1);
                PUtilityPNG::unfilterRowPortable(plain, plain + 2, above, 4, 1);
                if (fast[1] != plain[1]) {
                    FAIL() << "Paeth of a " << a << ", b " << b << ", c " << c;
                }
            }
        }
    }
}

TEST_F(PngLoadTest, SmallCasesByHand) {
    // A 1x1 RGB image: R, G, B, 128.
    PTexture* texture =
        loadImage(PUtilityPNG::loadTexture, writePng({1, 1, PNG_COLOR_TYPE_RGB, 8, false}, 3));
    ASSERT_NE(texture, nullptr);
    const std::vector<uint8_t> texel = image(texture);
    ASSERT_EQ(texel.size(), 4u);
    EXPECT_EQ(texel[3], 128);

    // The Paeth predictor of the second byte: ties go to a, then b, then c.
    uint8_t bTie[2] = {2, 0};
    const uint8_t bTieAbove[2] = {6, 2};
    // The first byte becomes 2 + 6 = 8. The distances from p to a, b and c are then 4, 2 and 2.
    PUtilityPNG::unfilterRow(bTie, bTie + 2, bTieAbove, 4, 1);
    EXPECT_EQ(bTie[1], 2) << "a 8, b 2, c 6: p 4, b and c tie, a is further: b";
    uint8_t aTie[2] = {254, 0};
    const uint8_t aTieAbove[2] = {4, 5};
    // 254 + 4 = 258 wraps to 2. The distances to a, b and c are 1, 2 and 1.
    PUtilityPNG::unfilterRow(aTie, aTie + 2, aTieAbove, 4, 1);
    EXPECT_EQ(aTie[1], 2) << "a 2, b 5, c 4: p 3, a and c tie: a";
    const uint8_t above[3] = {9, 9, 9};
    uint8_t unknown[3] = {1, 2, 3};
    PUtilityPNG::unfilterRow(unknown, unknown + 3, above, 5, 1);
    EXPECT_EQ(unknown[2], 3) << "filter 5 changes nothing";

    // 2-bit grey samples 0, 1, 2, 3 in one byte, most significant first.
    const uint8_t packed = 0x1B;
    uint8_t grey[4];
    // 0x1B is 00 01 10 11 in binary, and each value is stretched by 85 so that 3 reaches 255.
    PUtilityPNG::convertRow(grey, &packed, nullptr, nullptr, 0, 2, 4, 1);
    EXPECT_EQ(std::vector<uint8_t>(grey, grey + 4), std::vector<uint8_t>({0, 85, 170, 255}));
    const uint8_t wide[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    uint8_t rgba[4];
    PUtilityPNG::convertRow(rgba, wide, nullptr, nullptr, 6, 16, 1, 4);
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 4), std::vector<uint8_t>({0x12, 0x56, 0x9A, 0xDE}));
}

namespace {

// The offsets of the IHDR fields in a file: signature 8, chunk header 8.
const size_t AT_WIDTH = 16;
const size_t AT_DEPTH = 24;
const size_t AT_COLOUR = 25;

void putBig32(std::vector<uint8_t>& file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) {
        file[at + i] = (uint8_t)(value >> (24 - 8 * i));
    }
}

// Returns where the chunk starts, which is its length field, 4 bytes before the type; the payload
// is at +8. A type that is not found gives npos, and callers add offsets to the result directly,
// so ask only for chunks the file has.
size_t findChunk(const std::vector<uint8_t>& file, const char* type) {
    const std::string bytes(file.begin(), file.end());
    const size_t at = bytes.find(type);
    return at == std::string::npos ? at : at - 4;
}

} // namespace

TEST_F(PngLoadTest, FilesTheFormatForbidsOrThatEndEarlyAreDeclinedWithoutATrace) {
    // A palette image with tRNS holds each chunk that is damaged below. It has to load first, or
    // the refusals would prove nothing.
    const std::vector<uint8_t> good = writePng({6, 5, PNG_COLOR_TYPE_PALETTE, 4, false, 3}, 9);
    ASSERT_NE(loadImage(PUtilityPNG::loadTexture, good), nullptr);
    const uint32_t before = countObjects(database, &PTexture::staticType);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> bad;
    for (size_t i = 0; i < 8; i++) {
        std::vector<uint8_t> file = good;
        file[i] ^= 0x20;
        bad.push_back({join("signature byte ", i), file});
    }
    for (const auto& [colour, depth] : std::vector<std::pair<uint8_t, uint8_t>>{
             {2, 2}, {2, 4}, {6, 1}, {4, 4}, {3, 16}, {0, 3}, {1, 8}, {5, 8}, {7, 8}}) {
        std::vector<uint8_t> file = good;
        file[AT_COLOUR] = colour;
        file[AT_DEPTH] = depth;
        bad.push_back({join("colour ", colour, " depth ", depth), file});
    }
    // PNG forbids 0 and sizes above 0x7FFFFFFF. 16385 is legal there, but it is one past the 16384
    // used earlier and has to be declined as well.
    for (uint32_t width : {0u, 16385u, 0x80000000u}) {
        std::vector<uint8_t> file = good;
        putBig32(file, AT_WIDTH, width);
        bad.push_back({join("width ", width), file});
    }
    std::vector<uint8_t> noPalette = good;
    // The case of a chunk type's first letter tells whether a decoder may skip it. The lower-case
    // x makes xLTE an unknown optional chunk, so the indices are left without a palette.
    noPalette[findChunk(good, "PLTE") + 4] = 'x';
    bad.push_back({"palette image without PLTE", noPalette});
    std::vector<uint8_t> longTrns = good;
    putBig32(longTrns, findChunk(good, "tRNS"), 257);
    bad.push_back({"tRNS of 257 entries", longTrns});
    std::vector<uint8_t> longPalette = good;
    // 257 entries of 3 bytes make 771, and a palette has at most 256 entries.
    putBig32(longPalette, findChunk(good, "PLTE"), 771);
    bad.push_back({"PLTE of 257 entries", longPalette});
    std::vector<uint8_t> notZlib = good;
    // The low four bits of a zlib stream's first byte name the method, 8 for deflate; 0x1F has 15
    // there.
    notZlib[findChunk(good, "IDAT") + 8] = 0x1F;
    bad.push_back({"image data without zlib header", notZlib});
    const size_t idat = findChunk(good, "IDAT");
    // The first cut falls inside the chunk type, the others 4 and 12 bytes into the payload.
    for (size_t cut : {idat + 6, idat + 12, idat + 20}) {
        bad.push_back(
            {join("cut at ", cut), std::vector<uint8_t>(good.begin(), good.begin() + cut)});
    }
    std::vector<uint8_t> hugeIdat = good;
    // This is the largest length PNG allows, so the number itself is legal and only the end of the
    // file contradicts it.
    putBig32(hugeIdat, idat, 0x7FFFFFFF);
    bad.push_back({"IDAT longer than the file", hugeIdat});
    // Image data that decodes to fewer rows than the header claims.
    std::vector<uint8_t> tall = good;
    // Height follows width. 500 rows of 3 bytes plus a filter byte need 2000 bytes, while the
    // stream holds 5 x 4 = 20.
    putBig32(tall, AT_WIDTH + 4, 500);
    bad.push_back({"too little image data", tall});
    // The rows all decode, but the image data ends inside the last IDAT chunk's CRC.
    const size_t iend = findChunk(good, "IEND");
    // iend is the start of IEND's length field and so the end of the CRC before it; 2 less leaves
    // half of that CRC.
    bad.push_back(
        {"cut in the last IDAT's CRC", std::vector<uint8_t>(good.begin(), good.begin() + iend - 2)});
    for (const auto& [what, file] : bad) {
        EXPECT_EQ(loadImage(PUtilityPNG::loadTexture, file), nullptr) << what;
    }
    EXPECT_EQ(countObjects(database, &PTexture::staticType), before);
    // The end of the file right after the image data's last CRC ends it too: no IEND is needed.
    EXPECT_NE(loadImage(PUtilityPNG::loadTexture, std::vector<uint8_t>(good.begin(), good.begin() + iend)),
              nullptr);
}

} // namespace VRDX::Testing
