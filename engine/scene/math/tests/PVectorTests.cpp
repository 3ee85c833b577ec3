/*
 * Checks the vector types: their layout, products, normalising, zero tests, arithmetic, planar
 * operations, element-wise minimum and maximum, and the corner order of getBoxCorners. Results go
 * through expectVector, which allows a few units of rounding and does not see the sign of a zero.
 * Where that sign matters, the tests compare bitsOf as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/scene/math/PBox.h"
#include "engine/scene/math/PVector2.h"
#include "engine/scene/math/PVector3.h"
#include "engine/scene/math/PVector4.h"

using namespace VRDX;

namespace {

// EXPECT_FLOAT_EQ accepts a difference of up to 4 units in the last place, so quotients such as 2
// / 7 need no tolerance of their own.
void expectVector(const PVector3& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

uint32_t bitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Engine records embed these types at fixed sizes and offsets.
TEST(PVectorTest, Layout) {
    EXPECT_EQ(sizeof(PVector2), 8u);
    EXPECT_EQ(sizeof(PVector3), 16u);
    EXPECT_EQ(alignof(PVector3), 16u);
    EXPECT_EQ(sizeof(PVector4), 16u);
    EXPECT_EQ(offsetof(PVector3, z), 8u);
    EXPECT_EQ(offsetof(PVector4, w), 12u);
    // The 16-byte alignment of PVector3 puts 12 bytes of padding after flags, so position starts
    // at 16 and not at 4.
    struct Record {
        uint32_t flags;
        PVector3 position;
    };
    EXPECT_EQ(offsetof(Record, position), 16u);
}

// The cross product is right-handed, x cross y = z, and changes sign when the operands are
// swapped. In the fifth row the dot product is 4 + 10 + 18 = 32 and the cross x is 2 * 6 - 3 * 5 =
// -3.
TEST(PVectorTest, DotCrossAndLength) {
    static const struct {
        PVector3 a, b;
        float dot;
        PVector3 cross;
    } cases[] = {
        {PVector3::xAxis(), PVector3::yAxis(), 0.0f, PVector3::zAxis()},
        {PVector3::yAxis(), PVector3::zAxis(), 0.0f, PVector3::xAxis()},
        {PVector3::zAxis(), PVector3::xAxis(), 0.0f, PVector3::yAxis()},
        {PVector3::yAxis(), PVector3::xAxis(), 0.0f, PVector3(0.0f, 0.0f, -1.0f)},
        {PVector3(1.0f, 2.0f, 3.0f), PVector3(4.0f, 5.0f, 6.0f), 32.0f, PVector3(-3.0f, 6.0f, -3.0f)},
        {PVector3(2.0f, -1.0f, 0.5f), PVector3(2.0f, -1.0f, 0.5f), 5.25f, PVector3(0.0f)},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(dot(c.a, c.b), c.dot);
        expectVector(cross(c.a, c.b), c.cross.x, c.cross.y, c.cross.z);
    }
    EXPECT_FLOAT_EQ(PVector3(2.0f, 3.0f, 6.0f).length(), 7.0f);
    EXPECT_FLOAT_EQ(PVector3(2.0f, 3.0f, 6.0f).lengthSquared(), 49.0f);
}

TEST(PVectorTest, NormaliseHasNoZeroTest) {
    expectVector(normalize(PVector3(0.0f, 3.0f, 4.0f)), 0.0f, 0.6f, 0.8f);

    PVector3 v(2.0f, 3.0f, 6.0f);
    // Returns the length from before the division: sqrt(4 + 9 + 36) = 7.
    EXPECT_FLOAT_EQ(v.normalizeInPlace(), 7.0f);
    expectVector(v, 2.0f / 7.0f, 3.0f / 7.0f, 6.0f / 7.0f);

    // A zero vector is divided by its zero length, so callers that may pass one have to test for
    // it first.
    PVector3 zero = normalize(PVector3(0.0f));
    EXPECT_FALSE(std::isfinite(zero.x));
    EXPECT_FALSE(std::isfinite(zero.y));
    EXPECT_FALSE(std::isfinite(zero.z));

    PVector2 flat(3.0f, -4.0f);
    flat.normalizeInPlace();
    EXPECT_FLOAT_EQ(flat.x, 0.6f);
    EXPECT_FLOAT_EQ(flat.y, -0.8f);
}

TEST(PVectorTest, ZeroTests) {
    // The vector test is strict: length squared exactly 2^-32 is not near zero.
    EXPECT_FALSE(PVector3(0x1p-16f, 0.0f, 0.0f).isNearZero());
    // The squared length is 3 * 2^-34, three quarters of the 2^-32 limit.
    EXPECT_TRUE(PVector3(0x1p-17f, 0x1p-17f, 0x1p-17f).isNearZero());
    EXPECT_FALSE(PVector3(0.0f, 0.0f, 1e-3f).isNearZero());
    EXPECT_TRUE(PVector3(0.0f, -0.0f, 0.0f).isZero());
    // The square of 1e-30 underflows to zero in a float, so isZero has to look at the components
    // and not at the squared length.
    EXPECT_FALSE(PVector3(0.0f, 0.0f, 1e-30f).isZero());
}

TEST(PVectorTest, ArithmeticAndInPlaceCopies) {
    PVector3 v(1.0f, 2.0f, 3.0f);
    // Keeps the result of the operator as well as the updated vector, since both must hold the new
    // value.
    PVector3 sum = (v += PVector3(1.0f, 1.0f, 1.0f));
    expectVector(sum, 2.0f, 3.0f, 4.0f);
    expectVector(v, 2.0f, 3.0f, 4.0f);
    PVector3 product = (v *= 0.5f);
    expectVector(product, 1.0f, 1.5f, 2.0f);
    expectVector(v, 1.0f, 1.5f, 2.0f);

    expectVector(PVector3(3.0f, 6.0f, 9.0f) / 3.0f, 1.0f, 2.0f, 3.0f);
    // Negation comes first: (-1, 2, 0) - (1, 1, 1) = (-2, 1, -1).
    expectVector(-PVector3(1.0f, -2.0f, 0.0f) - PVector3(1.0f), -2.0f, 1.0f, -1.0f);
    expectVector(PVector3(1.0f, 2.0f, 3.0f).addScalar(0.5f), 1.5f, 2.5f, 3.5f);
    expectVector(PVector3(1.0f, 2.0f, 3.0f) * -2.0f, -2.0f, -4.0f, -6.0f);

    PVector4 w(1.0f, 2.0f, 3.0f, 4.0f);
    w += PVector4(1.0f, 1.0f, 1.0f, 1.0f) * 2.0f;
    EXPECT_FLOAT_EQ(w.x, 3.0f);
    EXPECT_FLOAT_EQ(w.w, 6.0f);
    EXPECT_EQ(PVector4::point(PVector3(1.0f)).w, 1.0f);
    EXPECT_EQ(PVector4::direction(PVector3(1.0f)).w, 0.0f);
}

TEST(PVectorTest, PlanarOperationsLeaveZOut) {
    PVector3 a(1.0f, 2.0f, 5.0f);
    PVector3 b(3.0f, -1.0f, 7.0f);
    expectVector(a.planarAdd(b), 4.0f, 1.0f, 0.0f);
    expectVector(a.planarSubtract(b), -2.0f, 3.0f, 0.0f);
    expectVector(a.planarScale(2.0f), 2.0f, 4.0f, 0.0f);
    // Unlike planarScale, which returns z = 0, the in-place form leaves the vector's own z alone,
    // here 5.
    a.planarScaleInPlace(2.0f);
    expectVector(a, 2.0f, 4.0f, 5.0f);
    expectVector(PVector3::planar(1.0f, 2.0f), 1.0f, 2.0f, 0.0f);
}

TEST(PVectorTest, PerElementMinMaxTakeTheSecondOnTies) {
    PVector3 a(1.0f, -0.0f, 5.0f);
    PVector3 b(2.0f, 0.0f, -5.0f);
    PVector3 lo = minPerElem(a, b);
    PVector3 hi = maxPerElem(a, b);
    expectVector(lo, 1.0f, 0.0f, -5.0f);
    expectVector(hi, 2.0f, 0.0f, 5.0f);
    // The y components are zeros of opposite sign and so count as a tie. The second operand's +0.0
    // must come back from both functions, and swapping the operands gives -0.0.
    EXPECT_EQ(bitsOf(lo.y), bitsOf(0.0f));
    EXPECT_EQ(bitsOf(hi.y), bitsOf(0.0f));
    EXPECT_EQ(bitsOf(minPerElem(b, a).y), bitsOf(-0.0f));

    PVector4 lo4 = minPerElem(PVector4(1.0f, 2.0f, 3.0f, -0.0f), PVector4(0.0f, 3.0f, 3.0f, 0.0f));
    PVector4 hi4 = maxPerElem(PVector4(1.0f, 2.0f, 3.0f, 4.0f), PVector4(0.0f, 3.0f, 3.0f, 9.0f));
    EXPECT_EQ(lo4.x, 0.0f);
    EXPECT_EQ(lo4.y, 2.0f);
    EXPECT_EQ(bitsOf(lo4.w), bitsOf(0.0f));
    EXPECT_EQ(hi4.x, 1.0f);
    EXPECT_EQ(hi4.w, 9.0f);
}

// The corner index reads as three bits, x, y, z from high to low, where a set bit takes the
// maximum. Corner 5 is binary 101, so it has the largest x, the smallest y and the largest z: (1,
// -2, 3).
TEST(PVectorTest, BoxCornersVaryZFastestThenYThenX) {
    PVector3 corners[8];
    getBoxCorners(PVector3(-1.0f, -2.0f, -3.0f), PVector3(1.0f, 2.0f, 3.0f), corners);
    static const float expected[8][3] = {
        {-1, -2, -3}, {-1, -2, 3}, {-1, 2, -3}, {-1, 2, 3}, {1, -2, -3}, {1, -2, 3}, {1, 2, -3}, {1, 2, 3},
    };
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        expectVector(corners[i], expected[i][0], expected[i][1], expected[i][2]);
    }
}

} // namespace
