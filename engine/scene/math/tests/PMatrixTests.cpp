/*
 * Checks the matrix types against one another and against results worked by hand: memory layout,
 * rotations, products, inverses, the look-at basis and transposes. Most tests compute the same
 * result by two routes and compare them through the expectNear overloads, which end in one
 * EXPECT_NEAR per float. Matrices are stored by column and act on column vectors, so a product
 * applies its right operand first. Only the random inverse test uses the random generator, and it
 * seeds that itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/scene/math/PMatrix3.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PQuaternion.h"
#include "engine/scene/math/PRandom.h"
#include "engine/scene/math/PTransform3.h"

using namespace VRDX;

namespace {

const float kHalfPi = 1.57079633f;
// An absolute tolerance, suited to values around 1. Tests whose intermediate values grow larger
// pass their own.
const float kTolerance = 1e-5f;

// The checks are non-fatal, so all three components are reported. A NaN component fails, since its
// difference is not within any tolerance.
void expectNear(const PVector3& v, const PVector3& expected, float tolerance = kTolerance) {
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

void expectNear(const PVector4& v, const PVector4& expected, float tolerance = kTolerance) {
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
    EXPECT_NEAR(v.w, expected.w, tolerance);
}

// Compares the three axis columns and the translation. Only x, y and z of each column count, so
// the unused fourth words may differ.
void expectNear(const PTransform3& t, const PTransform3& expected, float tolerance = kTolerance) {
    for (int c = 0; c < 4; c++) {
        SCOPED_TRACE(testing::Message() << "column " << c);
        expectNear(t.getCol(c), expected.getCol(c), tolerance);
    }
}

// Covers all sixteen floats, the bottom row included, so a product that spoils the 0, 0, 0, 1 row
// fails here.
void expectNear(const PMatrix4& m, const PMatrix4& expected, float tolerance = kTolerance) {
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(m.getData()[i], expected.getData()[i], tolerance) << "float " << i;
    }
}

// Starts from the identity so that the axes leave a point as it is and only the offset acts on it.
PTransform3 translation(float x, float y, float z) {
    PTransform3 t = PTransform3::identity();
    t.setTranslation(x, y, z);
    return t;
}

// A transform with rotation, non-uniform scale, shear and translation, none of them trivial.
PTransform3 skewed() {
    // The determinant of the three axes is 7.25, well away from zero. The inverse tests depend on
    // that, because inverse() does not check for a singular matrix.
    return PTransform3::fromColumns(PVector3(2.0f, 0.5f, 0.0f), PVector3(-1.0f, 1.0f, 0.25f),
                                    PVector3(0.0f, 0.5f, 3.0f), PVector3(4.0f, -2.0f, 1.0f));
}

// Engine structures and the renderer read these words directly.
TEST(PMatrixTest, Layout) {
    // Each column takes 16 bytes, so three make 48 and four make 64, and the translation starts at
    // 3 * 16 = 48.
    EXPECT_EQ(sizeof(PMatrix3), 48u);
    EXPECT_EQ(sizeof(PTransform3), 64u);
    EXPECT_EQ(sizeof(PMatrix4), 64u);
    EXPECT_EQ(offsetof(PTransform3, col[3]), 48u);

    // Each float encodes its own place as ten times the column plus the row. Column 2, row 3 holds
    // 23 and must turn up at index 4 * 2 + 3 = 11; a row-major layout would put it at 14.
    PMatrix4 m;
    for (int c = 0; c < 4; c++) {
        m.setCol(c, PVector4(10.0f * c + 0, 10.0f * c + 1, 10.0f * c + 2, 10.0f * c + 3));
    }
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            EXPECT_EQ(m.getData()[4 * c + r], 10.0f * c + r) << "row " << r << " column " << c;
        }
    }

    // The fourth word of each transform column is ignored; the matrix form gets 0, 0, 0, 1 there.
    const float words[16] = {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99, 10, 11, 12, 99};
    // The 99s show that the conversion writes the bottom row itself instead of copying the fourth
    // words.
    PMatrix4 fromWords = PMatrix4::fromTransform3(PTransform3::fromWords(words));
    const float expected[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(fromWords.getData()[i], expected[i]) << "float " << i;
    }
    expectNear(PTransform3::fromMatrix4(fromWords).getCol(2), PVector3(7.0f, 8.0f, 9.0f));
}

TEST(PMatrixTest, RotationsOfKnownVectors) {
    // A turn of 120 degrees (2.0943951 radians) about this diagonal moves x to y and y to z, which
    // gives exact expected vectors for an axis that is not a coordinate axis.
    const PVector3 diagonal = normalize(PVector3(1.0f));
    const struct {
        const char* name;
        PTransform3 rotation;
        PVector3 in, out;
    } cases[] = {
        {"Y +90 x", PTransform3::rotationY(kHalfPi), PVector3::xAxis(), PVector3(0.0f, 0.0f, -1.0f)},
        {"Y +90 z", PTransform3::rotationY(kHalfPi), PVector3::zAxis(), PVector3::xAxis()},
        {"Z +90 x", PTransform3::rotationZ(kHalfPi), PVector3::xAxis(), PVector3::yAxis()},
        {"Z -90 y", PTransform3::rotationZ(-kHalfPi), PVector3::yAxis(), PVector3::xAxis()},
        {"X +90 y", PTransform3::rotationX(kHalfPi), PVector3::yAxis(), PVector3::zAxis()},
        {"X +90 z", PTransform3::rotationX(kHalfPi), PVector3::zAxis(), PVector3(0.0f, -1.0f, 0.0f)},
        {"diagonal 120 x", PTransform3::rotation(2.0943951f, diagonal), PVector3::xAxis(), PVector3::yAxis()},
        {"diagonal 120 y", PTransform3::rotation(2.0943951f, diagonal), PVector3::yAxis(), PVector3::zAxis()},
        {"scale 3", PTransform3::uniformScale(3.0f), PVector3(1.0f, -2.0f, 0.5f),
         PVector3(3.0f, -6.0f, 1.5f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // None of these transforms has a translation, so points and vectors must come out the
        // same.
        expectNear(c.rotation.transformVector(c.in), c.out);
        expectNear(c.rotation.transformPoint(c.in), c.out);
    }

    // The same turn as the first row, but in the 4x4 form, where a transformed vector keeps w = 0.
    expectNear(PMatrix4::rotationY(kHalfPi).transformVector(PVector3::xAxis()),
               PVector4(0.0f, 0.0f, -1.0f, 0.0f));
    // The turn takes x = 2 to y = 2, and z = 1 lies along the axis and stays.
    expectNear(PMatrix3::rotation(kHalfPi, PVector3::zAxis()) * PVector3(2.0f, 0.0f, 1.0f),
               PVector3(0.0f, 2.0f, 1.0f));
}

// The axis-angle form agrees with the fixed-axis rotations and with the quaternion of the same rotation.
TEST(PMatrixTest, RotationFormsAgree) {
    // The sine (about 0.644) and cosine (about 0.765) of this angle differ and neither is zero, so
    // a swapped term or a wrong sign shows up.
    const float angle = 0.7f;
    expectNear(PTransform3::rotation(angle, PVector3::xAxis()), PTransform3::rotationX(angle));
    expectNear(PTransform3::rotation(angle, PVector3::yAxis()), PTransform3::rotationY(angle));
    expectNear(PTransform3::rotation(angle, PVector3::zAxis()), PTransform3::rotationZ(angle));
    expectNear(PMatrix4::fromTransform3(PTransform3::rotationY(angle)), PMatrix4::rotationY(angle));

    const PVector3 axis = normalize(PVector3(1.0f, -2.0f, 0.5f));
    // A unit quaternion holds half the rotation angle: the axis times sin(angle / 2) in x, y, z
    // and cos(angle / 2) in w.
    const float s = std::sin(angle / 2.0f);
    const PVector4 q(axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2.0f));
    const PTransform3 fromQuaternion(quaternionToMatrix(q), PVector3(0.0f));
    expectNear(fromQuaternion, PTransform3(PMatrix3::rotation(angle, axis), PVector3(0.0f)));

    // normalizeQuaternion divides by the length first.
    const PVector4 doubled = normalizeQuaternion(q * 2.0f);
    // The doubled quaternion has length 2, so dividing by the length gives q back. In the same way
    // (0, 0, 0, 2) becomes (0, 0, 0, 1), which is the identity rotation.
    expectNear(doubled, q);
    expectNear(PTransform3(quaternionToMatrix(normalizeQuaternion(PVector4(0.0f, 0.0f, 0.0f, 2.0f))),
                           PVector3(0.0f)),
               PTransform3::identity());
}

TEST(PMatrixTest, ProductsApplyTheRightOperandFirst) {
    const PTransform3 move = translation(1.0f, 0.0f, 0.0f);
    const PTransform3 turn = PTransform3::rotationZ(kHalfPi);
    const PVector3 p = PVector3::xAxis();

    // Turn first, then move: (1, 0, 0) -> (0, 1, 0) -> (1, 1, 0).
    expectNear(PTransform3::multiply(move, turn).transformPoint(p), PVector3(1.0f, 1.0f, 0.0f));
    // Move first, then turn: (1, 0, 0) -> (2, 0, 0) -> (0, 2, 0).
    expectNear(PTransform3::multiply(turn, move).transformPoint(p), PVector3(0.0f, 2.0f, 0.0f));

    // The object is the left operand of the in-place product, so turn is applied before the move
    // it already holds. The return value must match the updated object.
    PTransform3 inPlace = move;
    PTransform3 returned = inPlace.multiplyInPlace(turn);
    expectNear(inPlace, PTransform3::multiply(move, turn));
    expectNear(returned, inPlace);

    // Every product form gives the same matrix for affine operands.
    const PTransform3 a = skewed();
    const PTransform3 b = PTransform3::multiply(translation(-3.0f, 2.0f, 5.0f), PTransform3::rotationX(0.3f));
    const PMatrix4 expected = PMatrix4::fromTransform3(PTransform3::multiply(a, b));
    const PMatrix4 ma = PMatrix4::fromTransform3(a);
    const PMatrix4 mb = PMatrix4::fromTransform3(b);
    // The forms differ in operand and result types: two transforms into a 4x4 matrix, two 4x4
    // matrices, a 4x4 matrix with a transform, and an affine in-place product.
    expectNear(PTransform3::multiplyToMatrix4(a, b), expected);
    expectNear(PMatrix4::multiply(ma, mb), expected);
    expectNear(PMatrix4::multiplyTransform(ma, b), expected);
    PMatrix4 accumulated = ma;
    accumulated.multiplyAffineInPlace(mb);
    expectNear(accumulated, expected);
    // Going through the product must equal applying b and then a, which ties the matrix results
    // back to what happens to a point.
    expectNear(PTransform3::fromMatrix4(expected).transformPoint(p), a.transformPoint(b.transformPoint(p)));
}

// The affine product reads only the first three rows and always yields (0, 0, 0, 1) at the bottom;
// the full products keep a projection's bottom row.
TEST(PMatrixTest, AffineAndFullProducts) {
    PMatrix4 a = PMatrix4::fromTransform3(skewed());
    PMatrix4 b = PMatrix4::fromTransform3(PTransform3::rotationY(1.0f));
    // Taken while both bottom rows are still 0, 0, 0, 1. It has to come before the loop that
    // overwrites them, or there would be nothing undisturbed to compare with.
    PMatrix4 expected = PTransform3::multiplyToMatrix4(a, b);
    for (int c = 0; c < 4; c++) {
        // Values that would change the result if the product read them. In a full product, for
        // example, b's -3 would scale a's translation into every column.
        a.col[c].w = 7.0f;
        b.col[c].w = -3.0f;
    }
    PMatrix4 product = PTransform3::multiplyToMatrix4(a, b);
    expectNear(product, expected);
    for (int c = 0; c < 4; c++) {
        EXPECT_EQ(product.col[c].w, c == 3 ? 1.0f : 0.0f);
    }

    // A perspective-like matrix: w' = -z.
    const PMatrix4 projection =
        PMatrix4::fromColumns(PVector4(2.0f, 0.0f, 0.0f, 0.0f), PVector4(0.0f, 2.0f, 0.0f, 0.0f),
                              PVector4(0.0f, 0.0f, -1.0f, -1.0f), PVector4(0.0f, 0.0f, -0.2f, 0.0f));
    // Moves the point to z = -5. The projection then gives z' = 5 - 0.2 = 4.8 and w' = 5.
    const PTransform3 view = translation(0.0f, 0.0f, -5.0f);
    const PMatrix4 viewProjection = PMatrix4::multiplyTransform(projection, view);
    expectNear(viewProjection, PMatrix4::multiply(projection, PMatrix4::fromTransform3(view)));
    // The point (1, 1, 0) lands at z = -5, so w = 5; transformPoint does not divide by it.
    expectNear(viewProjection.transformPoint(PVector3(1.0f, 1.0f, 0.0f)), PVector4(2.0f, 2.0f, 4.8f, 5.0f));
    // With w = 0 neither the view's translation nor the projection's last column counts, so only
    // the scale by 2 remains.
    expectNear(viewProjection.multiplyVector4(PVector4(1.0f, 1.0f, 0.0f, 0.0f)),
               PVector4(2.0f, 2.0f, 0.0f, 0.0f));
    expectNear(PMatrix4::scale(PVector3(2.0f, 3.0f, 4.0f)).transformPoint(PVector3(1.0f)),
               PVector4(2.0f, 3.0f, 4.0f, 1.0f));
}

// A w of 0 drops the translation and a w of 0.5 adds half of it: (4, -2, 1) * 0.5 = (2, -1, 0.5).
// The input w comes out unchanged.
TEST(PMatrixTest, TransformVector4CountsTheTranslationByW) {
    const PTransform3 t = skewed();
    const PVector4 direction = t.transformVector4(PVector4(1.0f, 2.0f, 3.0f, 0.0f));
    const PVector4 scaledPoint = t.transformVector4(PVector4(1.0f, 2.0f, 3.0f, 0.5f));
    expectNear(direction, PVector4(t.transformVector(PVector3(1.0f, 2.0f, 3.0f)), 0.0f));
    expectNear(scaledPoint,
               PVector4(t.transformVector(PVector3(1.0f, 2.0f, 3.0f)) + PVector3(2.0f, -1.0f, 0.5f), 0.5f));
}

// The cases go from a plain rotation and move to shear and a mirror. The mirror has determinant -1
// and maps x to 5 - x, so it is its own inverse: 5 - (5 - x) = x. An inverse that assumed
// orthonormal axes would fail on the scaled and skewed rows.
TEST(PMatrixTest, InverseUndoesTheTransform) {
    const struct {
        const char* name;
        PTransform3 t;
    } cases[] = {
        {"identity", PTransform3::identity()},
        {"rigid", PTransform3::multiply(translation(3.0f, -1.0f, 2.0f),
                                        PTransform3::rotation(0.9f, normalize(PVector3(1.0f, 2.0f, -1.0f))))},
        {"scaled", PTransform3::multiply(translation(1.0f, 2.0f, 3.0f), PTransform3::uniformScale(2.0f))},
        {"skewed", skewed()},
        {"mirrored", PTransform3::fromColumns(PVector3(-1.0f, 0.0f, 0.0f), PVector3::yAxis(),
                                              PVector3::zAxis(), PVector3(5.0f, 0.0f, 0.0f))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PTransform3 inverse = c.t.inverse();
        // Both orders are checked, because a wrong translation can cancel in one of them and not
        // be seen.
        expectNear(PTransform3::multiply(inverse, c.t), PTransform3::identity());
        expectNear(PTransform3::multiply(c.t, inverse), PTransform3::identity());
        const PVector3 p(0.3f, -7.0f, 2.5f);
        // The tolerance is wider here because the point passes through larger values on the way:
        // the skewed case takes x to 0.6 + 7 + 4 = 11.6 before coming back to 0.3.
        expectNear(inverse.transformPoint(c.t.transformPoint(p)), p, 1e-4f);
        expectNear(PMatrix4::multiply(PMatrix4::fromInverseTransform3(c.t), PMatrix4::fromTransform3(c.t)),
                   PMatrix4::identity());
    }

    // Worked by hand: scale 2 then move by (1, 2, 3) is undone by moving back and halving.
    const PTransform3 scaled =
        PTransform3::multiply(translation(1.0f, 2.0f, 3.0f), PTransform3::uniformScale(2.0f));
    // The new translation is the old one negated and then halved, -(1, 2, 3) / 2, since the
    // inverse scale acts on it too.
    expectNear(scaled.inverse(),
               PTransform3::fromColumns(PVector3(0.5f, 0.0f, 0.0f), PVector3(0.0f, 0.5f, 0.0f),
                                        PVector3(0.0f, 0.0f, 0.5f), PVector3(-0.5f, -1.0f, -1.5f)));
    PMatrix4 view;
    // setInverseOf fills an existing matrix and must agree with the function that returns a new
    // one.
    view.setInverseOf(scaled);
    expectNear(view, PMatrix4::fromInverseTransform3(scaled));

    // No determinant test: a zero axis gives non-finite values.
    const PTransform3 singular =
        PTransform3::fromColumns(PVector3(0.0f), PVector3::yAxis(), PVector3::zAxis(), PVector3(1.0f));
    const PTransform3 broken = singular.inverse();
    // isfinite is false for infinity and NaN alike, so the test does not fix which of them comes
    // back.
    EXPECT_FALSE(std::isfinite(broken.getCol(1).y));
    EXPECT_FALSE(std::isfinite(broken.getTranslation().x));
}

// Random rotations about random (non-normalised, then normalised) axes, uniform scales and translations:
// the inverse undoes each one within a tolerance relative to the scale.
TEST(PMatrixTest, InverseOfRandomRigidAndScaledTransforms) {
    // A fixed seed lets a failing draw number be reproduced by running the test again.
    seedRandom(2024);
    for (int i = 0; i < 1000; i++) {
        const PVector3 axis = normalize(
            PVector3(randomBetween(-1.0f, 1.0f), randomBetween(-1.0f, 1.0f), randomBetween(-1.0f, 1.0f)));
        const float scale = randomBetween(0.05f, 20.0f);
        // The angle covers slightly more than a full turn each way. The scale is applied before
        // the rotation, but being uniform it would give the same matrix in either order.
        PTransform3 t = PTransform3::multiply(PTransform3::rotation(randomBetween(-6.3f, 6.3f), axis),
                                              PTransform3::uniformScale(scale));
        t.setTranslation(randomBetween(-100.0f, 100.0f), randomBetween(-100.0f, 100.0f),
                         randomBetween(-100.0f, 100.0f));
        SCOPED_TRACE(testing::Message() << "draw " << i << " scale " << scale);
        const PTransform3 inverse = t.inverse();
        const PTransform3 forward = PTransform3::multiply(t, inverse);
        const PTransform3 backward = PTransform3::multiply(inverse, t);
        for (int c = 0; c < 3; c++) {
            // In the axes the scale cancels against its reciprocal, so the error stays relative to
            // 1 and one tight tolerance serves for every scale.
            expectNear(forward.getCol(c), PTransform3::identity().getCol(c), 2e-5f);
            expectNear(backward.getCol(c), PTransform3::identity().getCol(c), 2e-5f);
        }
        // Translations reach 100 and come back through a scale of up to 20: the error scales with both.
        expectNear(forward.getTranslation(), PVector3(0.0f), 1e-4f * 100.0f);
        // In this order the inverse's axes shrink the translation error by the scale, so the limit
        // is divided by it: 0.2 at scale 0.05 and 0.0005 at scale 20.
        expectNear(backward.getTranslation(), PVector3(0.0f), 1e-4f * 100.0f / scale);
        expectNear(PMatrix4::multiplyTransform(PMatrix4::fromTransform3(t), inverse).getCol(3).getXYZ(),
                   PVector3(0.0f), 1e-4f * 100.0f);

        // The affine product of two matrices gives the transform product's bits, whatever the bottom rows.
        PMatrix4 a = PMatrix4::fromTransform3(t);
        PMatrix4 b = PMatrix4::fromTransform3(inverse);
        // Puts a random value in the bottom row of a different column of each matrix. Over four
        // draws every column of both has had its turn.
        a.col[i % 4].w = randomBetween(-9.0f, 9.0f);
        b.col[(i + 1) % 4].w = randomBetween(-9.0f, 9.0f);
        const PMatrix4 product = PTransform3::multiplyToMatrix4(a, b);
        const PMatrix4 expected = PMatrix4::fromTransform3(PTransform3::multiply(t, inverse));
        // Compares bytes, not values, so even a zero with the other sign would fail. Both products
        // must therefore do the same arithmetic in the same order.
        EXPECT_EQ(std::memcmp(product.getData(), expected.getData(), sizeof(PMatrix4)), 0);
    }
}

// Column 2 is the forward vector, column 1 the part of up that is square to it, and column 0
// completes the set. Up need not be perpendicular to forward or lie near it, as the tilted rows
// show. The forward length carries over into column 1: a forward of (0, 0, 2) gives (0, 2, 0).
TEST(PMatrixTest, LookAtBasis) {
    const struct {
        PVector3 forward, up;
    } cases[] = {
        {PVector3::zAxis(), PVector3::yAxis()},
        {normalize(PVector3(1.0f, -0.5f, 2.0f)), PVector3::yAxis()},
        {normalize(PVector3(-3.0f, 0.0f, -1.0f)), normalize(PVector3(0.2f, 1.0f, 0.0f))},
        {normalize(PVector3(0.0f, 1.0f, 1.0f)), PVector3::xAxis()},
    };
    for (const auto& c : cases) {
        const PMatrix3 m = PMatrix3::lookAt(c.forward, c.up);
        expectNear(m.getCol(2), c.forward);
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 3; j++) {
                // Each column dotted with itself must give 1 and with another column 0, so the
                // basis is orthonormal when forward has unit length.
                EXPECT_NEAR(dot(m.getCol(i), m.getCol(j)), i == j ? 1.0f : 0.0f, kTolerance) << i << "." << j;
            }
        }
        expectNear(cross(m.getCol(0), m.getCol(1)), m.getCol(2)); // right-handed
        // Orthonormal and right-handed would also hold with columns 0 and 1 both negated; this
        // check rules out the upside-down basis.
        EXPECT_GE(dot(m.getCol(1), c.up), 0.0f);                  // up stays on the up side
    }

    // The default up is +y; looking down +z gives the identity basis.
    const PMatrix3 straight = PMatrix3::lookAt(PVector3::zAxis());
    expectNear(straight.getCol(0), PVector3::xAxis());
    expectNear(straight.getCol(1), PVector3::yAxis());
    // The forward vector is taken as given, not normalised.
    expectNear(PMatrix3::lookAt(PVector3(0.0f, 0.0f, 2.0f)).getCol(1), PVector3(0.0f, 2.0f, 0.0f));
}

TEST(PMatrixTest, TransposeAndRotationCopy) {
    PMatrix4 m;
    // Sixteen different values, so that any misplaced element is noticed.
    for (int i = 0; i < 16; i++) {
        m.getData()[i] = static_cast<float>(i);
    }
    PMatrix4 t;
    // The destination comes first and its pointer is returned.
    EXPECT_EQ(transposeMatrix(t.getData(), m.getData()), t.getData());
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            EXPECT_EQ(t.getData()[4 * c + r], m.getData()[4 * r + c]);
        }
    }
    PMatrix4 same = m;
    // Source and destination are the same memory here. An element overwritten before its mirror
    // was read would leave a duplicate, so the result is compared with the separate transpose at
    // zero tolerance.
    transposeMatrix(same.getData(), same.getData());
    expectNear(same, t, 0.0f);

    PMatrix4 destination = m;
    // Each source column is filled with a single value, -1, -2 or -3, so a copy by rows would be
    // caught.
    copyMatrixRotation(destination, PMatrix3(PVector3(-1.0f), PVector3(-2.0f), PVector3(-3.0f)));
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            // Only the upper left 3x3 changes. The translation column and the bottom row must keep
            // m's values, for example 12 at column 3, row 0.
            const float expected = (c < 3 && r < 3) ? -(c + 1.0f) : m.getData()[4 * c + r];
            EXPECT_EQ(destination.getData()[4 * c + r], expected) << "row " << r << " column " << c;
        }
    }
    PMatrix4 fromMatrix = m;
    // The overload that takes a 4x4 source. Both matrices began as m, so once the 3x3 part is
    // copied they match in full.
    copyMatrixRotation(fromMatrix, destination);
    expectNear(fromMatrix, destination, 0.0f);
}

} // namespace
