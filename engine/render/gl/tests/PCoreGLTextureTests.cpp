/*
 * Checks how the GL render interface turns textures into GL textures: formats, compressed sizes,
 * cube faces, mipmaps, sampler state, region locks, release, and the fallback without float
 * textures. For the formats, makeTexels produces repeatable data, drawThroughTarget draws it into
 * a u8x4 target and reads that back, and expectedTexel works out on the CPU what each pixel should
 * be. The other tests query GL directly after gl->bindTexture, the call that creates the GL
 * texture and brings it up to date. Changes to a texture therefore have to come before the bind
 * that should pick them up.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PPackedFloat.h"
#include "engine/render/data/PCubeMapTexture.h"
#include "engine/render/gl/PCoreGLExtensions.h"
#include "engine/render/gl/PCoreGLTextureFormats.h"
#include "testing/PrintCapture.h"
#include "testing/gl/GLTest.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

using Rgba = std::array<float, 4>;

// A linear congruential generator that wraps at 32 bits. The low 8 bits are dropped because they
// repeat after short periods. The caller holds the state, so a seed gives the same sequence on
// each run and a failure can be repeated.
uint32_t nextRandom(uint32_t* state) {
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

// Copies the bytes because p may be unaligned; the value is in the machine's byte order.
uint16_t read16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// The largest value maps to exactly 1: with 5 bits, 31 / 31. The shift limits bits to less than
// 32.
float unorm(uint32_t value, uint32_t bits) {
    return (float)value / (float)((1u << bits) - 1);
}

// With 8 bits, 127 gives 1 and 64 gives about 0.504, while -1 and -128 both give 0.
float snorm(int32_t value, uint32_t bits) {
    return std::max(0.0f, (float)value / (float)((1 << (bits - 1)) - 1)); // drawn into unsigned bytes
}

float readFloat(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// 5- and 6-bit colour components of a 565 value, in 0..1.
Rgba from565(uint16_t c) {
    // Red is in the top 5 bits, green in the middle 6 and blue in the low 5: 0xFC00 gives 31/31,
    // 32/63 and 0. Alpha is a placeholder of 1 that decodeDXT replaces.
    return {unorm(c >> 11, 5), unorm((c >> 5) & 63, 6), unorm(c & 31, 5), 1};
}

// The texel (x, y) of one DXT image (w x h texels), decoded as the S3TC formats define.
Rgba decodeDXT(uint32_t format, const uint8_t* data, uint32_t w, uint32_t x, uint32_t y) {
    // DXT1 blocks hold colour only. The other two put 8 bytes of alpha in front of the same 8
    // bytes of colour.
    const uint32_t blockBytes = format == TEXEL_DXT1 ? 8 : 16;
    // Blocks cover 4 x 4 texels and lie row by row, with a partly used block counted as whole. In
    // a DXT1 image 8 wide, texel (5, 6) is in block 1 x 2 + 1 = 3, at byte 24.
    const uint8_t* block = data + ((y / 4) * ((w + 3) / 4) + x / 4) * blockBytes;
    // Position inside the block, 0 to 15; texel (5, 6) gives 2 x 4 + 1 = 9.
    const uint32_t index = (y % 4) * 4 + x % 4;
    float alpha = 1;
    if (format == TEXEL_DXT3) {
        // Two texels share a byte, the even one in the low half. Texel 9 is the high half of byte
        // 4, and 15 is fully opaque.
        alpha = (float)((block[index / 2] >> (4 * (index % 2))) & 15) / 15.0f;
    } else if (format == TEXEL_DXT5) {
        const uint32_t a0 = block[0];
        const uint32_t a1 = block[1];
        uint64_t bits = 0;
        // The 3-bit codes cross byte borders (texel 2 uses bits 6 to 8), so the six bytes are
        // joined first, lowest byte first. The cast to 64 bits is needed because the shift reaches
        // 40.
        for (int i = 0; i < 6; i++) {
            bits |= (uint64_t)block[2 + i] << (8 * i);
        }
        const uint32_t code = (uint32_t)(bits >> (3 * index)) & 7;
        float value;
        if (code == 0) {
            value = (float)a0;
        } else if (code == 1) {
            value = (float)a1;
        } else if (a0 > a1) {
            // When the first end point is larger, codes 2 to 7 are six steps between the two: code
            // 2 is (6 x a0 + a1) / 7.
            value = ((float)(8 - code) * a0 + (float)(code - 1) * a1) / 7.0f;
        } else if (code < 6) {
            // Otherwise there are only four steps, codes 2 to 5, which leaves 6 and 7 free for the
            // fixed values 0 and 255.
            value = ((float)(6 - code) * a0 + (float)(code - 1) * a1) / 5.0f;
        } else {
            value = code == 6 ? 0.0f : 255.0f;
        }
        alpha = value / 255.0f;
    }
    const uint8_t* colours = format == TEXEL_DXT1 ? block : block + 8;
    const uint16_t c0 = read16(colours);
    const uint16_t c1 = read16(colours + 2);
    uint32_t indices;
    std::memcpy(&indices, colours + 4, 4);
    // Two bits per texel, starting with texel 0 in the lowest bits.
    const uint32_t code = (indices >> (2 * index)) & 3;
    const Rgba e0 = from565(c0);
    const Rgba e1 = from565(c1);
    Rgba colour = code == 0 ? e0 : e1;
    // The order of the raw 16-bit end points selects the mode, but only in DXT1: c0 not above c1
    // means three colours plus transparent black. DXT3 and DXT5 use four colours whatever the
    // order.
    const bool fourColours = format != TEXEL_DXT1 || c0 > c1;
    if (code >= 2) {
        for (int i = 0; i < 3; i++) {
            if (fourColours) {
                colour[i] = code == 2 ? (2 * e0[i] + e1[i]) / 3 : (e0[i] + 2 * e1[i]) / 3;
            } else {
                // Three-colour mode: code 2 is the midpoint and code 3 is black, whose alpha is
                // cleared further down.
                colour[i] = code == 2 ? (e0[i] + e1[i]) / 2 : 0;
            }
        }
        if (!fourColours && code == 3) {
            alpha = 0;
        }
    }
    // Set last, because copying an end point into colour also copied its alpha of 1.
    colour[3] = alpha;
    return colour;
}

// What drawing texel (x, y) of an image in that format gives, in 0..1 (white modulated, unsigned target).
Rgba expectedTexel(uint32_t format, const uint8_t* data, uint32_t w, uint32_t x, uint32_t y) {
    // Blocks have no byte address per texel, so these formats leave before the offset below is
    // computed.
    if (isCompressedTexelFormat(format)) {
        return decodeDXT(format, data, w, x, y);
    }
    // Rows are taken as tightly packed: with three bytes a texel and 5 texels a row, row 1 starts
    // at byte 15.
    const uint32_t bytes = getTexelFormatBits(format) / 8;
    const uint8_t* t = data + ((size_t)y * w + x) * bytes;
    // The helpers take a component index and scale it by the component's size, so index 1 of a
    // 16-bit format is at byte 2.
    const auto s8 = [&](int i) { return snorm((int8_t)t[i], 8); };
    const auto u16 = [&](int i) { return unorm(read16(t + 2 * i), 16); };
    const auto s16 = [&](int i) { return snorm((int16_t)read16(t + 2 * i), 16); };
    const auto h16 = [&](int i) { return halfToFloat(read16(t + 2 * i)); };
    const auto f32 = [&](int i) { return readFloat(t + 4 * i); };
    // Formats with fewer than four components differ in how they spread. A single integer
    // component fills alpha as well, a single float leaves alpha at 1, and with two components the
    // second one is alpha.
    switch (format) {
    case TEXEL_U8: return {unorm(t[0], 8), unorm(t[0], 8), unorm(t[0], 8), unorm(t[0], 8)};
    case TEXEL_S8: return {s8(0), s8(0), s8(0), s8(0)};
    case TEXEL_U8X2: return {unorm(t[0], 8), unorm(t[0], 8), unorm(t[0], 8), unorm(t[1], 8)};
    case TEXEL_S8X2: return {s8(0), s8(0), s8(0), s8(1)};
    case TEXEL_U16: return {u16(0), u16(0), u16(0), u16(0)};
    case TEXEL_S16: return {s16(0), s16(0), s16(0), s16(0)};
    case TEXEL_U16X2: return {u16(0), u16(0), u16(0), u16(1)};
    // Three 5-bit colours from the top down and one alpha bit at the bottom: 0xF801 is opaque red.
    case TEXEL_U5551: {
        const uint16_t c = read16(t);
        return {unorm(c >> 11, 5), unorm((c >> 6) & 31, 5), unorm((c >> 1) & 31, 5), (float)(c & 1)};
    }
    case TEXEL_U4444: {
        const uint16_t c = read16(t);
        return {unorm(c >> 12, 4), unorm((c >> 8) & 15, 4), unorm((c >> 4) & 15, 4), unorm(c & 15, 4)};
    }
    case TEXEL_U565: return from565(read16(t));
    case TEXEL_U8X3: return {unorm(t[0], 8), unorm(t[1], 8), unorm(t[2], 8), 1};
    case TEXEL_S8X3: return {s8(0), s8(1), s8(2), 1};
    case TEXEL_U8X4: return {unorm(t[0], 8), unorm(t[1], 8), unorm(t[2], 8), unorm(t[3], 8)};
    case TEXEL_S8X4: return {s8(0), s8(1), s8(2), s8(3)};
    // The UI8 and SI8 formats store blue first, so red is read from byte 2.
    case TEXEL_UI8X3: return {unorm(t[2], 8), unorm(t[1], 8), unorm(t[0], 8), 1};
    case TEXEL_SI8X3: return {s8(2), s8(1), s8(0), 1};
    case TEXEL_UI8X4: return {unorm(t[2], 8), unorm(t[1], 8), unorm(t[0], 8), unorm(t[3], 8)};
    case TEXEL_SI8X4: return {s8(2), s8(1), s8(0), s8(3)};
    case TEXEL_U16X4: return {u16(0), u16(1), u16(2), u16(3)};
    case TEXEL_S16X4: return {s16(0), s16(1), s16(2), s16(3)};
    case TEXEL_F16: return {h16(0), h16(0), h16(0), 1};
    case TEXEL_F32: return {f32(0), f32(0), f32(0), 1};
    case TEXEL_F16X2: return {h16(0), h16(0), h16(0), h16(1)};
    case TEXEL_F32X2: return {f32(0), f32(0), f32(0), f32(1)};
    case TEXEL_F16X4: return {h16(0), h16(1), h16(2), h16(3)};
    case TEXEL_F32X4: return {f32(0), f32(1), f32(2), f32(3)};
    default: return {-1, -1, -1, -1};
    }
}

// Texels of a format: random bytes, floats in 0..1.
std::vector<uint8_t> makeTexels(uint32_t format, size_t size, uint32_t seed) {
    std::vector<uint8_t> data(size);
    uint32_t state = seed;
    const bool halves = format == TEXEL_F16 || format == TEXEL_F16X2 || format == TEXEL_F16X4;
    const bool floats = format == TEXEL_F32 || format == TEXEL_F32X2 || format == TEXEL_F32X4;
    // The step depends on the element size, so the float formats need a size that is a multiple of
    // 2 or 4 to stay inside the buffer.
    for (size_t i = 0; i < size;) {
        if (halves) {
            // Floats are built from 0 to 1000 thousandths, because random bytes could form NaN,
            // infinity or values outside 0 to 1 that an 8-bit target cannot show.
            const uint16_t h = floatToHalf((float)(nextRandom(&state) % 1001) / 1000.0f);
            std::memcpy(&data[i], &h, 2);
            i += 2;
        } else if (floats) {
            const float f = (float)(nextRandom(&state) % 1001) / 1000.0f;
            std::memcpy(&data[i], &f, 4);
            i += 4;
        } else {
            data[i++] = (uint8_t)nextRandom(&state);
        }
    }
    return data;
}

} // namespace

// Adds one helper that shows a texture as drawn and two that ask GL what it stores. The GL queries
// work on whatever is bound to the target given, so a bind has to come first.
class CoreGLTextureTest : public GLTest {
protected:
    // Draws the texture over a u8x4 target of its size and reads the target back.
    std::vector<uint8_t> drawThroughTarget(PTexture* texture) {
        // The prefix keeps the target's ID apart from the texture's. The checks in this helper are
        // EXPECT because gtest's ASSERT needs a function that returns void.
        PTexture* target = makeTarget(("target_" + std::string(texture->getID())).c_str(), texture->getWidth(),
                                      texture->getHeight());
        EXPECT_EQ(gl->setRenderTarget(0, target, 0, 0, 0), PE_NO_ERROR);
        // Grey, so that pixels the quad misses are not taken for black or white ones.
        gl->setClearColour(0.5f, 0.5f, 0.5f, 0.5f);
        gl->clear(3);
        // The quad has to cover the target with one pixel per texel, since callers compare texel
        // (x, y) with pixel (x, y).
        EXPECT_EQ(gl->drawDebugQuad(texture, 0, 0, 1, 1), PE_NO_ERROR);
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t pitch = 0;
        EXPECT_EQ(gl->getViewportSize(&width, &height, &pitch), PE_NO_ERROR);
        EXPECT_EQ(width, texture->getWidth());
        // No row padding, which lets callers index the result as (y * width + x) * 4.
        EXPECT_EQ(pitch, width * 4);
        std::vector<uint8_t> pixels((size_t)pitch * height);
        EXPECT_EQ(gl->readFramebuffer(pixels.data()), PE_NO_ERROR);
        EXPECT_EQ(gl->setRenderTarget(0, nullptr, 0, 0, 0), PE_NO_ERROR);
        return pixels;
    }
    // The caller gives the number of texels in that level, not in the texture: level 1 of an 8 x 8
    // texture has 16 and level 3 has 1. Too small a count would let GL write past the vector.
    static std::vector<uint8_t> getTexImage(GLenum target, GLint level, uint32_t texels) {
        std::vector<uint8_t> bytes((size_t)texels * 4);
        glGetTexImage(target, level, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        return bytes;
    }
    // A level without an image reports width 0, which PackedFormatsHaveNoRowAndStayEmpty relies
    // on.
    GLint levelParameter(GLenum target, GLint level, GLenum name) {
        GLint value = 0;
        glGetTexLevelParameteriv(target, level, name, &value);
        return value;
    }
};

TEST_F(CoreGLTextureTest, EveryFormatDrawnIntoATargetReproducesItsTexels) {
    struct Case {
        uint32_t format;
        uint32_t width;
        uint32_t height;
        int tolerance; // in 8-bit steps
    };
    // Odd widths give rows that are not multiples of 4 bytes, such as 5 x 3 = 15 for u8x3, so a
    // wrong unpack alignment would shift the later rows. The DXT images of 8 x 8 are four whole
    // blocks.
    const Case cases[] = {
        {TEXEL_U8, 5, 3, 0},     {TEXEL_S8, 5, 3, 1},     {TEXEL_U8X2, 5, 3, 0},   {TEXEL_S8X2, 3, 3, 1},
        {TEXEL_U16, 5, 3, 1},    {TEXEL_S16, 3, 2, 1},    {TEXEL_U16X2, 3, 3, 1},  {TEXEL_U5551, 5, 3, 1},
        {TEXEL_U4444, 5, 3, 1},  {TEXEL_U565, 5, 3, 5},   {TEXEL_U8X3, 5, 3, 0},   {TEXEL_S8X3, 5, 3, 1},
        {TEXEL_U8X4, 5, 3, 0},   {TEXEL_S8X4, 5, 3, 1},   {TEXEL_UI8X3, 7, 3, 0},  {TEXEL_SI8X3, 5, 3, 1},
        {TEXEL_UI8X4, 5, 3, 0},  {TEXEL_SI8X4, 5, 3, 1},  {TEXEL_U16X4, 4, 4, 1},  {TEXEL_S16X4, 4, 4, 1},
        {TEXEL_DXT1, 8, 8, 2},   {TEXEL_DXT3, 8, 8, 2},   {TEXEL_DXT5, 8, 8, 2},   {TEXEL_F16, 5, 3, 1},
        {TEXEL_F32, 5, 3, 1},    {TEXEL_F16X2, 5, 3, 1},  {TEXEL_F32X2, 5, 3, 1},  {TEXEL_F16X4, 5, 3, 1},
        {TEXEL_F32X4, 5, 3, 1},
    };
    for (const Case& c : cases) {
        const std::string name = getTexelFormatName(c.format);
        SCOPED_TRACE(name);
        PTexture* texture = makeTexture(name.c_str(), c.width, c.height, c.format);
        ASSERT_NE(texture, nullptr);
        // The seed follows the format, so formats get different data that is the same on each run.
        // The size comes from the texture, which also suits block formats.
        const std::vector<uint8_t> texels = makeTexels(c.format, texture->getImageSize(0, 0, 0), c.format + 1);
        // Written before the texture is first bound, so the upload during the draw takes these
        // bytes.
        std::memcpy(texture->getImageData(0), texels.data(), texels.size());
        const std::vector<uint8_t> pixels = drawThroughTarget(texture);
        int worst = 0;
        for (uint32_t y = 0; y < c.height; y++) {
            for (uint32_t x = 0; x < c.width; x++) {
                const Rgba expected = expectedTexel(c.format, texels.data(), c.width, x, y);
                for (int i = 0; i < 4; i++) {
                    // Clamped to what an unsigned byte target can store, then rounded to the
                    // nearest step: 0.5 gives 127.5 and so 128.
                    const int want = (int)std::lround(std::clamp(expected[i], 0.0f, 1.0f) * 255.0f);
                    const int got = pixels[((size_t)y * c.width + x) * 4 + i];
                    worst = std::max(worst, std::abs(want - got));
                    ASSERT_LE(std::abs(want - got), c.tolerance)
                        << "texel " << x << "," << y << " component " << i << ": " << want << " drawn as " << got;
                }
            }
        }
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
}

TEST_F(CoreGLTextureTest, PackedFormatsHaveNoRowAndStayEmpty) {
    PTexture* texture = makeTexture("packed", 4, 4, TEXEL_U10X3U2);
    // Binding still makes a GL texture name, but no image is uploaded for this format, so level 0
    // has width 0 below.
    gl->bindTexture(texture);
    PCoreGLRenderInterface::PCoreGLTextureRTTData* binding = gl->findTextureBinding(texture);
    ASSERT_NE(binding, nullptr);
    EXPECT_TRUE(glIsTexture(binding->name));
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 0);
}

TEST_F(CoreGLTextureTest, CompressedSidesThatAreNotPowersOfTwoGoUpAsWholeBlocks) {
    struct Case {
        uint32_t width;
        uint32_t height;
        GLint uploadedWidth;
        GLint uploadedHeight;
    };
    // Sides round up to whole blocks of 4: 50 becomes 52, 30 becomes 32 and 6 becomes 8. The 64 x
    // 16 case shows that sides which already fit are left alone.
    for (const Case& c : {Case{50, 30, 52, 32}, Case{64, 16, 64, 16}, Case{6, 8, 8, 8}}) {
        const std::string id = join("dxt", c.width, "x", c.height);
        PTexture* texture = makeTexture(id.c_str(), c.width, c.height, TEXEL_DXT1);
        gl->bindTexture(texture);
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), c.uploadedWidth) << id;
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), c.uploadedHeight) << id;
    }
    // Cube maps keep their sizes.
    PCubeMapTexture* cube = make<PCubeMapTexture>("cube");
    cube->setAutomipmap(false);
    // 12 is not a power of two but is three whole blocks.
    ASSERT_EQ(cube->setFormat2D(12, 12, TEXEL_DXT5, 0), PE_NO_ERROR);
    gl->bindTexture(cube);
    EXPECT_EQ(levelParameter(GL_TEXTURE_CUBE_MAP_POSITIVE_Z, 0, GL_TEXTURE_WIDTH), 12);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(CoreGLTextureTest, CubeFacesUploadInOrderAndCompareModeGoesToTheCubeTarget) {
    PCubeMapTexture* cube = make<PCubeMapTexture>("cube");
    cube->setAutomipmap(false);
    ASSERT_EQ(cube->setFormat2D(4, 4, TEXEL_U8X4, 0), PE_NO_ERROR);
    for (uint32_t face = 0; face < 6; face++) {
        std::vector<uint8_t> texels(4 * 4 * 4);
        for (size_t i = 0; i < texels.size(); i++) {
            // Each face starts at its own value, 0, 40 and so on to 200, so swapped faces are
            // noticed. The last bytes of face 5 pass 255 and wrap (200 + 63 becomes 7), which does
            // no harm.
            texels[i] = (uint8_t)(face * 40 + i);
        }
        ASSERT_EQ(cube->setFaceData(face, texels.data(), 0), PE_NO_ERROR);
    }
    // Set before the bind, which is what hands the mode to GL.
    cube->setEnableCompare(true);
    gl->bindTexture(cube);
    ASSERT_EQ(gl->findTextureBinding(cube)->target, (GLenum)GL_TEXTURE_CUBE_MAP);
    EXPECT_EQ(getInteger(GL_TEXTURE_BINDING_CUBE_MAP), (GLint)gl->findTextureBinding(cube)->name);
    for (uint32_t face = 0; face < 6; face++) {
        // All 64 bytes of a face are compared with the cube's own copy, so both the order of the
        // faces and their contents are covered.
        const std::vector<uint8_t> read = getTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, 16);
        EXPECT_EQ(read, std::vector<uint8_t>(cube->getFaceData(face, 0), cube->getFaceData(face, 0) + 64)) << face;
    }
    GLint mode = 0;
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_COMPARE_MODE_ARB, &mode);
    EXPECT_EQ(mode, GL_COMPARE_R_TO_TEXTURE_ARB);
    // Name 0 selects the default 2D texture. Its mode would no longer be GL_NONE if the bind had
    // set the mode on the 2D target.
    glBindTexture(GL_TEXTURE_2D, 0);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, &mode);
    EXPECT_EQ(mode, GL_NONE) << "the 2D target is not the cube's";
}

TEST_F(CoreGLTextureTest, AutomipmapUploadsTheFirstLevelAndLetsGLMakeTheRest) {
    PTexture* texture = make<PTexture>("auto");
    // Last level 3, so the levels are 8, 4, 2 and 1 texels wide.
    ASSERT_EQ(texture->setFormat2D(8, 8, TEXEL_U8X4, 3), PE_NO_ERROR);
    ASSERT_TRUE(texture->isAutomipmap());
    uint8_t* level0 = texture->getImageData(0);
    for (uint32_t i = 0; i < 64; i++) {
        const uint8_t texel[4] = {200, 100, 50, 255};
        std::memcpy(level0 + i * 4, texel, 4);
    }
    // Zeros in the texture's own level 1 tell the two sources apart: 200 read back there can only
    // have come from level 0.
    std::memset(texture->getImageData(1), 0, texture->getImageSize(4, 4, 1)); // must not reach GL
    gl->bindTexture(texture);
    GLint generate = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, &generate);
    EXPECT_EQ(generate, GL_TRUE);
    EXPECT_EQ(getTexImage(GL_TEXTURE_2D, 1, 16)[0], 200) << "level 1 made by GL from level 0";
    // Averaging equal texels changes nothing, so the single texel of the last level can be
    // compared exactly.
    EXPECT_EQ(getTexImage(GL_TEXTURE_2D, 3, 1), (std::vector<uint8_t>{200, 100, 50, 255}));

    // A new level 0 reaches the smaller levels again.
    level0[0] = 0;
    // Writing through the image pointer goes unnoticed, so the texture has to be marked before the
    // bind uploads it again. One of 64 red values is now 0, which takes the average from 200 to
    // about 197.
    texture->markBoundDataDirty(true, false);
    gl->bindTexture(texture);
    EXPECT_LT(getTexImage(GL_TEXTURE_2D, 3, 1)[0], 200);
}

TEST_F(CoreGLTextureTest, SamplerStateFollowsTheTextureAndBorderColourOnlyWithClampToBorder) {
    PTexture* texture = makeTexture("sampled", 4, 4, TEXEL_U8X4);
    texture->setMinFilter(3);
    texture->setMagFilter(1);
    texture->setWrapS(3);
    texture->setWrapT(2);
    // Red is in the lowest byte: 0x80FF4000 is red 0, green 64, blue 255 and alpha 128, which the
    // four checks below expect divided by 255.
    texture->setBorderColor(0x80FF4000u);
    gl->bindTexture(texture);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR_MIPMAP_NEAREST);
    // Wrap value 3 on S becomes clamp to border. One such axis is enough for the border colour to
    // be set, since T uses value 2, clamp to edge.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_BORDER);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    float border[4] = {};
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    EXPECT_FLOAT_EQ(border[0], 0.0f);
    EXPECT_FLOAT_EQ(border[1], 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(border[2], 1.0f);
    EXPECT_FLOAT_EQ(border[3], 128.0f / 255.0f);

    PTexture* plain = makeTexture("plain", 4, 4, TEXEL_U8X4);
    // White differs from GL's initial border of 0, so the check would notice if the colour were
    // passed on.
    plain->setBorderColor(0xFFFFFFFFu);
    gl->bindTexture(plain);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    EXPECT_EQ(border[0], 0.0f) << "no wrap mode 3: the border colour is left alone";

    // 32-bit floats sample only with nearest filtering and clamping.
    PTexture* floats = makeTexture("floats", 4, 4, TEXEL_F32X4);
    // Both requests are valid for other formats; here the bind replaces them with what the float
    // format allows.
    floats->setMinFilter(5);
    floats->setWrapS(1);
    gl->bindTexture(floats);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_NEAREST);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_CLAMP);
}

TEST_F(CoreGLTextureTest, RegionLocksWriteThroughAnUnpackBuffer) {
    PTexture* texture = makeTexture("locked", 8, 8, TEXEL_U8X4);
    std::memset(texture->getImageData(0), 0, texture->getImageSize(0, 0, 0));
    PTextureRegionRecord region;
    region.x = 2;
    region.y = 2;
    region.width = 4;
    region.height = 4;
    EXPECT_EQ(gl->lockTextureRegion(texture, &region, 0), nullptr) << "no GL texture yet";
    gl->unlockTextureRegion(texture, &region, 0); // nothing to unlock: no crash, no upload
    gl->bindTexture(texture);

    // Three ways to leave an 8 x 8 texture: a start just past the last column, a width of 9, and a
    // region starting inside that ends at 7 + 2 = 9. The unlock that follows each refused lock has
    // to be harmless.
    for (const auto& [x, y, w, h] : std::vector<std::array<uint32_t, 4>>{{8, 0, 1, 1}, {0, 0, 9, 1}, {7, 7, 2, 1}}) {
        PTextureRegionRecord outside;
        outside.x = x;
        outside.y = y;
        outside.width = w;
        outside.height = h;
        EXPECT_EQ(gl->lockTextureRegion(texture, &outside, 0), nullptr) << x << "," << y << " " << w << "x" << h;
        gl->unlockTextureRegion(texture, &outside, 0);
    }

    uint8_t* data = (uint8_t*)gl->lockTextureRegion(texture, &region, 0);
    ASSERT_NE(data, nullptr);
    // The pitch is that of the region, 4 texels x 4 bytes, not the texture's 32. Four such rows
    // are the 64 bytes written next.
    EXPECT_EQ(region.rowPitch, 16u);
    std::memset(data, 0xAB, 16 * 4);
    gl->unlockTextureRegion(texture, &region, 2);
    EXPECT_NE(gl->findTextureBinding(texture)->unpackBuffer, 0u) << "flags 2 keep the buffer";
    gl->bindTexture(texture);
    std::vector<uint8_t> texels = getTexImage(GL_TEXTURE_2D, 0, 64);
    // Offsets are (y * 8 + x) * 4. The first two checks are the region's opposite corners (2, 2)
    // and (5, 5); the other two, (6, 6) and (2, 1), lie just outside it.
    EXPECT_EQ(texels[(2 * 8 + 2) * 4], 0xAB);
    EXPECT_EQ(texels[(5 * 8 + 5) * 4 + 3], 0xAB);
    EXPECT_EQ(texels[(6 * 8 + 6) * 4], 0);
    EXPECT_EQ(texels[(1 * 8 + 2) * 4], 0);

    // A kept buffer serves a larger region next: it is sized again.
    PTextureRegionRecord whole;
    whole.width = 8;
    whole.height = 8;
    // The kept buffer was made for 4 x 4 x 4 = 64 bytes and this region needs 8 x 8 x 4 = 256, so
    // reusing it as it is would let the write below run past its end.
    data = (uint8_t*)gl->lockTextureRegion(texture, &whole, 0);
    ASSERT_NE(data, nullptr);
    std::memset(data, 0x11, 8 * 8 * 4);
    gl->unlockTextureRegion(texture, &whole, 1); // flags 1: nothing uploaded
    gl->bindTexture(texture);
    // Texel 0 is still 0, so the 0x11 bytes were dropped. Without flag 2 the buffer is released as
    // well, which the next check shows.
    EXPECT_EQ(getTexImage(GL_TEXTURE_2D, 0, 64)[0], 0);
    EXPECT_EQ(gl->findTextureBinding(texture)->unpackBuffer, 0u);

    // The whole-texture form.
    data = (uint8_t*)gl->lockTextureDefault(texture);
    ASSERT_NE(data, nullptr);
    std::memset(data, 0x22, 8 * 8 * 4);
    // Flags 0 upload the data and do not keep the buffer. The check below reads the last texel,
    // 63, to show that the write reached the end of the image.
    gl->unlockTextureDefault(texture, 0);
    gl->bindTexture(texture);
    EXPECT_EQ(getTexImage(GL_TEXTURE_2D, 0, 64)[63 * 4], 0x22);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(CoreGLTextureTest, ReleasingATextureDeletesItsGLTexture) {
    // Counts are compared with this starting value, so textures that already exist do not matter.
    const uint32_t alive = gl->getLiveObjects().textures;
    PTexture* texture = makeTexture("gone", 4, 4, TEXEL_U8X4);
    gl->bindTexture(texture);
    EXPECT_EQ(gl->getLiveObjects().textures, alive + 1);
    // Taken before the release, because afterwards there is no binding left to read the name from.
    const GLuint name = gl->findTextureBinding(texture)->name;
    texture->releaseBoundDataFor(gl);
    // GL itself is asked, as the interface's own count could drop without the GL texture being
    // deleted.
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(gl->findTextureBinding(texture), nullptr);
    EXPECT_EQ(gl->getLiveObjects().textures, alive);
}

// A driver without GL_ATI_texture_float: float textures become rectangle textures.
constexpr const char* NO_FLOAT_TEXTURES[] = {"GL_ATI_texture_float"};
// Builds on CoreGLTextureTest, so levelParameter is available here too.
class NoFloatTextureTest : public WithoutExtensions<CoreGLTextureTest, NO_FLOAT_TEXTURES> {};

TEST_F(NoFloatTextureTest, HalfFloatTexturesAreRectanglesWithNearestFilteringAndClamping) {
    // Confirms first that the extension really counts as absent; otherwise the checks below would
    // test the ordinary path.
    EXPECT_FALSE(PCoreGLExtensions::hasFloatTextures());
    PTexture* texture = makeTexture("half", 4, 2, TEXEL_F16X4);
    // Rectangle textures have no mipmaps and cannot repeat, so none of these four settings may
    // reach GL as given.
    texture->setMinFilter(5);
    texture->setMagFilter(1);
    texture->setWrapS(1);
    texture->setWrapT(3);
    gl->bindTexture(texture);
    PCoreGLRenderInterface::PCoreGLTextureRTTData* binding = gl->findTextureBinding(texture);
    ASSERT_EQ(binding->target, (GLenum)GL_TEXTURE_RECTANGLE_ARB);
    GLint value = 0;
    for (GLenum name : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER}) {
        glGetTexParameteriv(GL_TEXTURE_RECTANGLE_ARB, name, &value);
        EXPECT_EQ(value, GL_NEAREST);
    }
    for (GLenum name : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) {
        glGetTexParameteriv(GL_TEXTURE_RECTANGLE_ARB, name, &value);
        EXPECT_EQ(value, GL_CLAMP);
    }
    EXPECT_EQ(levelParameter(GL_TEXTURE_RECTANGLE_ARB, 0, GL_TEXTURE_WIDTH), 4);

    // Float cube maps warn once per process.
    PrintCapture capture;
    // Two cubes take the same path, so a warning given per texture would appear twice and fail the
    // exact comparison below. As it comes once per process, this has to be the first place that
    // triggers it.
    for (const char* id : {"cubeA", "cubeB"}) {
        PCubeMapTexture* cube = make<PCubeMapTexture>(id);
        ASSERT_EQ(cube->setFormat2D(2, 2, TEXEL_F32X4, 0), PE_NO_ERROR);
        gl->bindTexture(cube);
    }
    EXPECT_EQ(capture.output, "VRDX::PCoreGLRenderInterface::updateBinding: This hardware does not support floating "
                              "point cubemap textures.\n");
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

} // namespace VRDX::Testing
