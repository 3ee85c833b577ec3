/*
 * Checks the scalar conversions between 32-bit floats and halves, 11-11-10 words, and normalised
 * bytes and shorts. Hand-picked tables pin the values on either side of a boundary, then two
 * sweeps, one over all 65536 halves and one striding through the float patterns, check properties
 * that a table cannot cover. Float results are mostly compared through bitsOf, because == would
 * accept a zero of the wrong sign and reject a correct NaN. The sweeps use ASSERT, so that the
 * first mismatch ends the test instead of flooding the output.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/types/PPackedFloat.h"

using namespace VRDX;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

uint32_t bitsOf(float f) {
    return std::bit_cast<uint32_t>(f);
}

// Compares bit patterns, so that -0.0 differs from +0.0 and NaN payloads count.
#define EXPECT_SAME_FLOAT(expected, actual) EXPECT_EQ(bitsOf(expected), bitsOf(actual))
#define ASSERT_SAME_FLOAT(expected, actual) ASSERT_EQ(bitsOf(expected), bitsOf(actual))

// An exponent of all ones with a zero mantissa is infinity, so 0x7C00 is not a NaN while 0x7C01
// and 0xFE00 are.
bool isHalfNaN(uint32_t h) {
    return (h & 0x7C00) == 0x7C00 && (h & 0x3FF) != 0;
}

// The value of a finite half, computed independently of the bit layout of floats.
float referenceHalfValue(uint32_t h) {
    const int exponent = static_cast<int>((h >> 10) & 31);
    const int mantissa = static_cast<int>(h & 0x3FF);
    // Denormals have no hidden bit and count in steps of 2^-24; normals add the hidden 1024. For
    // 0x3C00 the exponent is 15 and the mantissa 0, giving 1024 * 2^-10 = 1.
    const double magnitude =
        exponent == 0 ? std::ldexp(mantissa, -24) : std::ldexp(1024 + mantissa, exponent - 25);
    // Negating a double zero gives -0.0, so 0x8000 keeps its sign. The narrowing is exact, since a
    // float holds any finite half.
    return static_cast<float>((h & 0x8000) != 0 ? -magnitude : magnitude);
}

TEST(PPackedFloatTest, FloatToHalfTruncatesAndSaturates) {
    // The denormal rows follow from scaling by 2^24: 6.1e-5 becomes about 1023.4 and is cut to
    // 0x03FF, while 2^-25 becomes 0.5 and is cut to a zero that still carries its sign.
    static const struct {
        float value;
        uint16_t half;
    } cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {65535.0f, 0x7BFF}, // truncated, not rounded up to infinity
        {65536.0f, 0x7C00},
        {70000.0f, 0x7C00},
        {-70000.0f, 0xFC00},
        {1.0004f, 0x3C00},  // truncated, not rounded up to 0x3C01
        {1.00097f, 0x3C00}, // just below 1 + 2^-10
        {0x1p-14f, 0x0400}, // smallest normal
        {6.1e-5f, 0x03FF},  // just below it: the largest denormal
        {0x1p-24f, 0x0001}, // smallest denormal
        {-0x1p-24f, 0x8001},
        {0x1.fffffep-24f, 0x0001}, // floor(|x| * 2^24), not rounded to 2
        {0x1p-25f, 0x0000},
        {-0x1p-25f, 0x8000},
        {0x1p-149f, 0x0000}, // float denormal
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {kInf, 0x7C00},
        {-kInf, 0xFC00},
        {kNaN, 0x7C01},
        {-kNaN, 0xFC01},
        {std::bit_cast<float>(0x7FC12345u), 0x7C01}, // payload dropped
    };
    for (const auto& c : cases) {
        // Hexfloat keeps neighbouring inputs such as 0x1p-24 and 0x1.fffffep-24 apart in a failure
        // message.
        SCOPED_TRACE(testing::Message() << std::hexfloat << c.value);
        EXPECT_EQ(c.half, floatToHalf(c.value));
    }
}

TEST(PPackedFloatTest, HalfToFloatGivesExactBits) {
    static const struct {
        uint16_t half;
        uint32_t floatBits;
    } cases[] = {
        {0x0000, 0x00000000}, {0x8000, 0x80000000}, {0x0001, 0x33800000}, // 2^-24 = 5.9604645e-8
        {0x8001, 0xB3800000}, {0x03FF, 0x387FC000}, {0x0400, 0x38800000}, {0x3C00, 0x3F800000},
        {0x7BFF, 0x477FE000}, {0x7C00, 0x7F800000}, {0xFC00, 0xFF800000}, {0x7C01, 0x7F800001},
        {0xFC01, 0xFF800001}, {0x7FFF, 0x7F800001}, {0xFE00, 0xFF800001}, // payload not kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.half);
        EXPECT_EQ(c.floatBits, bitsOf(halfToFloat(c.half)));
    }
    // A NaN never equals itself, so its class and its sign are checked separately.
    EXPECT_TRUE(std::isnan(halfToFloat(0xFC01)));
    EXPECT_TRUE(std::signbit(halfToFloat(0xFC01)));
}

TEST(PPackedFloatTest, EveryHalfSurvivesTheRoundTrip) {
    // The counter is wider than 16 bits because a uint16_t could never exceed 0xFFFF and the loop
    // would not end.
    for (uint32_t h = 0; h <= 0xFFFF; h++) {
        const float value = halfToFloat(static_cast<uint16_t>(h));
        if (isHalfNaN(h)) {
            ASSERT_TRUE(std::isnan(value)) << std::hex << h;
            // NaN payloads collapse to 1 and only the sign survives, so 0xFE00 comes back as
            // 0xFC01 rather than as itself.
            ASSERT_EQ((h & 0x8000) | 0x7C01, floatToHalf(value)) << std::hex << h;
            continue;
        }
        // Infinity is left out because the reference formula would give 1024 * 2^6 = 65536 for it;
        // the round trip below still covers it.
        if ((h & 0x7FFF) != 0x7C00) {
            ASSERT_SAME_FLOAT(referenceHalfValue(h), value) << std::hex << h;
        }
        ASSERT_EQ(h, floatToHalf(value)) << std::hex << h;
    }
}

// Over a spread of float patterns: the half is the largest one not above |x| in magnitude.
TEST(PPackedFloatTest, FloatToHalfNeverRoundsUp) {
    // The odd stride varies the low mantissa bits along with the exponent, over about 107,000
    // samples. A 32-bit counter would wrap before passing the limit.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 40009) {
        const float x = std::bit_cast<float>(static_cast<uint32_t>(bits));
        if (std::isnan(x)) {
            continue;
        }
        const uint16_t h = floatToHalf(x);
        ASSERT_EQ(std::signbit(x) ? 0x8000 : 0, h & 0x8000) << std::hexfloat << x;
        const uint16_t magnitude = h & 0x7FFF;
        const float magnitudeX = std::fabs(x);
        // Infinity may only come from 65536 upward; values from 65504 to just below that must stay
        // at 0x7BFF.
        if (magnitude == 0x7C00) {
            ASSERT_GE(magnitudeX, 65536.0f) << std::hexfloat << x;
            continue;
        }
        ASSERT_LE(halfToFloat(magnitude), magnitudeX) << std::hexfloat << x;
        // Adding one to the bits gives the next larger half, also across the step from denormal
        // 0x03FF to normal 0x0400. After 0x7BFF comes infinity, which still exceeds any finite x
        // that reaches this line.
        ASSERT_GT(halfToFloat(static_cast<uint16_t>(magnitude + 1)), magnitudeX) << std::hexfloat << x;
    }
}

uint32_t pack(float x, float y, float z) {
    // The word starts out non-zero, so a field that the packer failed to overwrite would show up
    // in the comparison.
    uint32_t word = 0xDEADBEEF;
    packFloat3To11_11_10(&word, x, y, z);
    return word;
}

// Places x in bits 0 to 10, y in 11 to 21 and z in 22 to 31. Arguments must already be masked to
// their width, or a negative value would spill into the next field.
uint32_t word11_11_10(uint32_t x, uint32_t y, uint32_t z) {
    return x | (y << 11) | (z << 22);
}

TEST(PPackedFloatTest, PacksClampedTruncatedFields) {
    // x and y scale by 1023 and z by 511, then truncate: 0.5 in z is 255.5 and gives 255.
    // Negatives are two's complement within the field, so -1023 is 0x401 in eleven bits and -511
    // is 0x201 in ten.
    static const struct {
        float x, y, z;
        uint32_t word;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 0},
        {-0.0f, -0.0f, -0.0f, 0},
        {1.0f, -1.0f, 0.5f, word11_11_10(0x3FF, 0x401, 255)},
        {-1.0f, 1.0f, -1.0f, word11_11_10(0x401, 0x3FF, 0x201)},
        {1.0f, 1.0f, 1.0f, word11_11_10(0x3FF, 0x3FF, 0x1FF)},
        {2.0f, -3.0f, 7.0f, word11_11_10(0x3FF, 0x401, 0x1FF)}, // clamped
        {kInf, -kInf, -kInf, word11_11_10(0x3FF, 0x401, 0x201)},
        {0.0015f, -0.0015f, -0.5f, word11_11_10(1, 0x7FF, 0x3FF & -255)}, // toward zero
        {0.0009f, -0.0009f, 0.0019f, 0},                                  // |x * scale| < 1
        {0.99999f, -0.99999f, 0.99999f, word11_11_10(1022, 0x7FF & -1022, 510)},
        {kNaN, 0.5f, kNaN, word11_11_10(0, 511, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
        EXPECT_EQ(c.word, pack(c.x, c.y, c.z)) << std::hex << pack(c.x, c.y, c.z);
    }
}

TEST(PPackedFloatTest, UnpacksSignExtendedFieldsWithoutClamping) {
    // 0x400 is -1024 in eleven bits, a value the clamping packer does not produce. Unpacking it
    // must give slightly less than -1 instead of being pulled back into range.
    static const struct {
        uint32_t word;
        float x, y, z;
    } cases[] = {
        {word11_11_10(0x3FF, 0x401, 255), 1.0f, -1.0f, 255.0f / 511.0f}, // 0.499022
        {word11_11_10(0x400, 0x400, 0x200), -1024.0f / 1023.0f, -1024.0f / 1023.0f, -512.0f / 511.0f},
        {word11_11_10(0x7FF, 1, 0x3FF), -1.0f / 1023.0f, 1.0f / 1023.0f, -1.0f / 511.0f},
        {word11_11_10(0, 0x3FF, 0x1FF), 0.0f, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word);
        float x, y, z;
        unpack11_11_10(c.word, &x, &y, &z);
        EXPECT_SAME_FLOAT(c.x, x);
        EXPECT_SAME_FLOAT(c.y, y);
        EXPECT_SAME_FLOAT(c.z, z);
    }
    float x, y, z;
    unpack11_11_10(word11_11_10(0x400, 0, 0), &x, &y, &z);
    EXPECT_FLOAT_EQ(-1.0009775f, x);
}

TEST(PPackedFloatTest, NormalisedConversionsFromFloat) {
    // The scales are 255, 65535 and 32768, the last then clamped to 32767. NaN ends at the low end
    // of each range: 0 for the unsigned types, -32768 for the signed one.
    static const struct {
        float x;
        uint8_t ubyte;
        uint16_t ushort;
        int16_t sshort;
    } cases[] = {
        {0.0f, 0, 0, 0},
        {0.5f, 127, 32767, 16384},
        {1.0f, 255, 65535, 32767},
        {-1.0f, 0, 0, -32768},
        {-0.2f, 0, 0, -6553}, // -6553.6 toward zero
        {0.999f, 254, 65469, 32735},
        {0.99999f, 254, 65534, 32767}, // 32767.67 clamps
        {0.25f, 63, 16383, 8192},
        {1.7f, 255, 65535, 32767},
        {-1.5f, 0, 0, -32768},
        {0x1p-10f, 0, 63, 32},
        {kInf, 255, 65535, 32767},
        {-kInf, 0, 0, -32768},
        {kNaN, 0, 0, -32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(c.ubyte, floatToUByte(c.x));
        EXPECT_EQ(c.ushort, floatToUShort(c.x));
        EXPECT_EQ(c.sshort, floatToShort(c.x));
    }
}

TEST(PPackedFloatTest, NormalisedConversionsToFloat) {
    EXPECT_SAME_FLOAT(0.0f, ubyteToFloat(0));
    EXPECT_SAME_FLOAT(1.0f, ubyteToFloat(255));
    EXPECT_SAME_FLOAT(127.0f / 255.0f, ubyteToFloat(127));
    EXPECT_SAME_FLOAT(1.0f, ushortToFloat(65535));
    EXPECT_SAME_FLOAT(32767.0f / 65535.0f, ushortToFloat(32767));
    // Shorts divide by 32768, so -32768 reaches exactly -1 while 32767 falls just short of 1.
    EXPECT_SAME_FLOAT(-1.0f, shortToFloat(-32768));
    EXPECT_SAME_FLOAT(0.999969482421875f, shortToFloat(32767));
    EXPECT_SAME_FLOAT(0.25f, shortToFloat(8192));
    // Every byte comes back to itself.
    for (uint32_t u = 0; u <= 255; u++) {
        // Because floatToUByte truncates, a product even slightly below u would come back as u -
        // 1.
        EXPECT_EQ(u, floatToUByte(ubyteToFloat(static_cast<uint8_t>(u)))) << u;
    }
}

} // namespace
