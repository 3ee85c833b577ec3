/*
 * Pins down the edge cases of the scalar helpers: ties, signed zeros, NaN, infinities, reversed
 * bounds and the smallest integer. Ordinary float comparison cannot tell -0.0 from 0.0 and never
 * finds a NaN equal to itself, so the tables are checked through bitsOf and EXPECT_SAME_FLOAT.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/scene/math/PScalar.h"

using namespace VRDX;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Copies the bytes with memcpy, because reading a float through an integer pointer would break the
// aliasing rules.
uint32_t bitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Compares bit patterns, so that -0.0 differs from +0.0 and a NaN equals itself.
#define EXPECT_SAME_FLOAT(actual, expected) EXPECT_EQ(bitsOf(actual), bitsOf(expected))

enum Pick { FIRST, SECOND };

// The order of the arguments matters: the minimum of (NaN, 1) is NaN, but that of (1, NaN) is 1.
TEST(PScalarTest, MinAndMaxPickTheSecondOnTiesAndTheFirstOnNaN) {
    static const struct {
        float a, b;
        Pick min, max;
    } cases[] = {
        {1.0f, 2.0f, FIRST, SECOND},   {2.0f, 1.0f, SECOND, FIRST},   {3.0f, 3.0f, SECOND, SECOND},
        {-0.0f, 0.0f, SECOND, SECOND}, {0.0f, -0.0f, SECOND, SECOND}, {kNaN, 1.0f, FIRST, FIRST},
        {1.0f, kNaN, FIRST, FIRST},    {-kInf, kInf, FIRST, SECOND},  {kNaN, kNaN, FIRST, FIRST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        EXPECT_SAME_FLOAT(minFloat(c.a, c.b), c.min == FIRST ? c.a : c.b);
        EXPECT_SAME_FLOAT(maxFloat(c.a, c.b), c.max == FIRST ? c.a : c.b);
    }
    // Different NaN payloads show which operand came back.
    const float otherNaN = -kNaN;
    // Negating a NaN flips its sign bit, so the two operands can be told apart.
    EXPECT_SAME_FLOAT(minFloat(otherNaN, kNaN), otherNaN);
    EXPECT_SAME_FLOAT(maxFloat(kNaN, otherNaN), kNaN);
}

// A value equal to lo returns lo itself, which shows in the sign of zero. A NaN lo fails its
// comparison and leaves only the upper bound at work, so 2 becomes 1.
TEST(PScalarTest, ClampTestsTheLowBoundFirst) {
    static const struct {
        float x, lo, hi, expected;
    } cases[] = {
        {5.0f, 0.0f, 1.0f, 1.0f},   {0.0f, 0.0f, 1.0f, 0.0f},
        {1.0f, 0.0f, 1.0f, 1.0f},   {0.5f, 0.0f, 1.0f, 0.5f},
        {-3.0f, 0.0f, 1.0f, 0.0f},  {0.5f, 2.0f, 1.0f, 2.0f}, // lo wins when lo > hi
        {0.0f, -0.0f, 1.0f, -0.0f}, {-0.0f, 0.0f, 1.0f, 0.0f},
        {0.5f, kNaN, 1.0f, 0.5f},   {2.0f, kNaN, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " in " << c.lo << ".." << c.hi);
        EXPECT_SAME_FLOAT(clampFloat(c.x, c.lo, c.hi), c.expected);
    }
    EXPECT_TRUE(std::isnan(clampFloat(kNaN, 0.0f, 1.0f)));
}

TEST(PScalarTest, NearZeroIncludesBothEnds) {
    // Exactly 2^-16; nextafter steps to the very next float outside the limit.
    const float edge = 1.52587890625e-5f;
    EXPECT_TRUE(isNearZero(edge));
    EXPECT_TRUE(isNearZero(-edge));
    EXPECT_TRUE(isNearZero(-0.0f));
    EXPECT_FALSE(isNearZero(std::nextafter(edge, 1.0f)));
    EXPECT_FALSE(isNearZero(std::nextafter(-edge, -1.0f)));
    EXPECT_FALSE(isNearZero(kNaN));
}

TEST(PScalarTest, SmallFunctions) {
    EXPECT_FLOAT_EQ(interpolate(2.0f, 6.0f, 0.25f), 3.0f);
    // A fraction above 1 extrapolates: 2 + 4 * 1.5 = 8.
    EXPECT_FLOAT_EQ(interpolate(2.0f, 6.0f, 1.5f), 8.0f);
    EXPECT_EQ(absInt(-7), 7);
    // The smallest int32_t has no positive counterpart, so it comes back unchanged.
    EXPECT_EQ(absInt(std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
    EXPECT_SAME_FLOAT(absFloat(-0.0f), 0.0f);
    EXPECT_TRUE(isNaN(kNaN));
    EXPECT_FALSE(isNaN(kInf));
    EXPECT_FLOAT_EQ(reciprocalSqrt(16.0f), 0.25f);
    EXPECT_NEAR(sinDegrees(30.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(cosDegrees(180.0f), -1.0f, 1e-6f);
    EXPECT_EQ(kDegreesToRadians, static_cast<float>(3.14159265358979323846 / 180.0));

    float a = 1.0f, b = -2.0f;
    swapWords(a, b);
    EXPECT_EQ(a, -2.0f);
    EXPECT_EQ(b, 1.0f);
}

} // namespace
