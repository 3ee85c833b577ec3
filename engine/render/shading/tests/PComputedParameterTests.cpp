/*
 * Checks the values that PShader's static functions compute for camera, eye, light and matrix
 * parameters. The tests fill plain camera, light and node records, ask for a parameter type and
 * compare the returned number, pointer or floats. Products and general inverses are recomputed in
 * double precision by Reference, so those expectations do not come from the float code under test.
 * Pointer comparisons tell apart a value read straight from a record and PShader::zeroValues, the
 * answer for a type that a function does not serve. Camera and node matrices are moved through
 * place(), which keeps the derived ones in step with the world matrix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/render/shading/PShader.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// Minimal stand-ins for the camera, light and render node records, with the members the computed values
// read.
struct TestCamera {
    float nearPlane = 1.0f;
    float farPlane = 101.0f;
    PMatrix4 world = PMatrix4::identity();
    PMatrix4 view = PMatrix4::identity();
    PMatrix4 viewProjection = PMatrix4::identity();

    float getNearPlane() const { return nearPlane; }
    float getFarPlane() const { return farPlane; }
    const PMatrix4& getWorldMatrix() const { return world; }
    const PMatrix4& getViewMatrix() const { return view; }
    const PMatrix4& getViewProjectionMatrix() const { return viewProjection; }

    // As a camera keeps them: the view is the inverse of the world matrix, the projection times it the rest.
    void place(const PMatrix4& newWorld, const PMatrix4& projection) {
        // The order matters: the view is taken from the world matrix just stored, and
        // viewProjection from the view just computed. Assigning world alone would leave the other
        // two describing the old placement.
        world = newWorld;
        view = PMatrix4::fromInverseTransform3(PTransform3::fromMatrix4(world));
        viewProjection = PMatrix4::multiplyTransform(projection, PTransform3::fromMatrix4(view));
    }
};

struct TestLight {
    PVector4 color = PVector4(0.5f, 0.5f, 0.5f, 0.5f);
    // Three factors, while the shader value is read as four floats; LightValues expects the fourth
    // to come back as 0.
    float attenuation[3] = {1.0f, 0.0f, 0.0f};
    float innerConeAngle = 0.0f;
    float outerConeAngle = 45.0f;
    PMatrix4 world = PMatrix4::identity();

    const PVector4& getColor() const { return color; }
    const float* getAttenuation() const { return attenuation; }
    float getInnerConeAngle() const { return innerConeAngle; }
    float getOuterConeAngle() const { return outerConeAngle; }
    const PMatrix4& getWorldMatrix() const { return world; }
};

struct TestNode {
    PMatrix4 world = PMatrix4::identity();
    PMatrix4 inverseWorld = PMatrix4::identity();
    uint32_t boneCount = 0;

    const PMatrix4& getWorldMatrix() const { return world; }
    const PMatrix4& getInverseWorldMatrix() const { return inverseWorld; }
    uint32_t getBoneCount() const { return boneCount; }

    // Stores the matrix and its inverse together. Object-space values go through inverseWorld, so
    // a test that changed only world would compare results for two different placements.
    void place(const PMatrix4& newWorld) {
        world = newWorld;
        inverseWorld = PMatrix4::fromInverseTransform3(PTransform3::fromMatrix4(world));
    }
};

// The reference: plain double arithmetic over row-major 4 x 4 arrays.
struct Reference {
    // Indexed [row][column], the opposite nesting of PMatrix4's data, which is why of() has to
    // swap the indices.
    double m[4][4];

    static Reference of(const PMatrix4& matrix) {
        Reference r;
        for (int row = 0; row < 4; row++) {
            for (int column = 0; column < 4; column++) {
                // PMatrix4 stores one column after another, so row 1 of column 3, the y of a
                // translation, sits at index 4 * 3 + 1 = 13.
                r.m[row][column] = matrix.getData()[4 * column + row];
            }
        }
        return r;
    }
    Reference operator*(const Reference& b) const {
        // Zeroed first because the inner loop only adds to the elements. The product keeps the
        // usual order: in A * B, a column vector meets B first, so V * W takes a point from object
        // to camera space.
        Reference r = {};
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 4; j++) {
                for (int k = 0; k < 4; k++) {
                    r.m[i][j] += m[i][k] * b.m[k][j];
                }
            }
        }
        return r;
    }
    Reference transposed() const {
        Reference r;
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 4; j++) {
                r.m[i][j] = m[j][i];
            }
        }
        return r;
    }
    // Gauss-Jordan with partial pivoting.
    Reference inverted() const {
        // Holds the matrix on the left and the identity on the right. Row operations that turn the
        // left half into the identity turn the right half into the inverse, which is copied out at
        // the end. The matrix must be invertible, since a zero pivot would be divided by.
        double a[4][8];
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 4; j++) {
                a[i][j] = m[i][j];
                a[i][j + 4] = i == j ? 1.0 : 0.0;
            }
        }
        for (int c = 0; c < 4; c++) {
            // Takes the largest remaining entry of the column as pivot, which keeps the division
            // below away from zero and limits rounding error. When the row is in place already,
            // the swap exchanges it with itself and changes nothing.
            int pivot = c;
            for (int r = c + 1; r < 4; r++) {
                if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) {
                    pivot = r;
                }
            }
            for (int j = 0; j < 8; j++) {
                std::swap(a[c][j], a[pivot][j]);
            }
            // Saved before the loop, because a[c][c] itself becomes 1 at j = c and the later
            // columns still need the old value.
            const double scale = a[c][c];
            for (int j = 0; j < 8; j++) {
                a[c][j] /= scale;
            }
            for (int r = 0; r < 4; r++) {
                if (r != c) {
                    // Saved for the same reason: the subtraction at j = c sets a[r][c] to 0. Rows
                    // above and below the pivot are both cleared, so no back substitution follows.
                    const double factor = a[r][c];
                    for (int j = 0; j < 8; j++) {
                        a[r][j] -= factor * a[c][j];
                    }
                }
            }
        }
        Reference r;
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 4; j++) {
                r.m[i][j] = a[i][j + 4];
            }
        }
        return r;
    }
};

// The first component where the 16 column-major floats and the reference differ by more than a relative
// 2e-5, as text; empty when they agree.
std::string difference(const float* values, const Reference& expected) {
    for (int row = 0; row < 4; row++) {
        for (int column = 0; column < 4; column++) {
            const double want = expected.m[row][column];
            const double got = values[4 * column + row];
            // The bound is relative only for expected values above 1 in size: 300 allows a
            // difference of 0.006, while 0.1 and 0 both allow 2e-5. Without the floor of 1, an
            // expected 0 would demand an exact match.
            if (std::fabs(got - want) > 2e-5 * std::fmax(1.0, std::fabs(want))) {
                return join("(", row, ", ", column, "): ", got, " against ", want);
            }
        }
    }
    return "";
}

PMatrix4 perspective(float fovRadians, float aspect, float nearPlane, float farPlane) {
    // The tangent of a quarter turn minus half the angle is the cotangent of half the angle. A
    // view angle of 0.9 gives about 2.07, and the x scale is that divided by the aspect, about
    // 1.38 for 1.5. The depth terms send z = -nearPlane to -1 and z = -farPlane to 1 after the
    // division by w, which is -z.
    const float f = std::tan(1.5707964f - fovRadians / 2.0f);
    return PMatrix4::fromColumns(PVector4(f / aspect, 0, 0, 0), PVector4(0, f, 0, 0),
                                 PVector4(0, 0, (farPlane + nearPlane) / (nearPlane - farPlane), -1),
                                 PVector4(0, 0, 2 * farPlane * nearPlane / (nearPlane - farPlane), 0));
}

PMatrix4 transform(float angle, const PVector3& axis, float scale, const PVector3& position) {
    // Builds translation times rotation times scale. The axis may have any length but zero, since
    // it is normalized here. The translation is set last and outright, so neither the scale nor
    // the rotation changes the given position.
    PTransform3 t = PTransform3::rotation(angle, normalize(axis));
    t.multiplyInPlace(PTransform3::uniformScale(scale));
    t.setTranslation(position);
    return PMatrix4::fromTransform3(t);
}

std::string vector(const float* v) {
    // std::to_string prints six decimals, so comparing these texts compares four floats to that
    // precision and shows both vectors whole on failure. A negative zero prints with its sign and
    // would not match a plain 0.
    return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + " " +
           std::to_string(v[3]);
}

std::string vector(std::initializer_list<float> values) {
    // The list needs at least four values, because the pointer overload reads exactly four.
    return vector(values.begin());
}

bool allZero(const float* values, int count) {
    for (int i = 0; i < count; i++) {
        if (values[i] != 0.0f) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(ComputedParameters, CameraQuantities) {
    TestCamera camera;
    const struct {
        uint32_t type;
        float value;
    } cases[] = {{SHADER_PARAMETER_CAMERA_NEAR, 1.0f},
                 {SHADER_PARAMETER_CAMERA_FAR, 101.0f},
                 {SHADER_PARAMETER_CAMERA_NEAR_FAR, 101.0f}, // far times near
                 {SHADER_PARAMETER_CAMERA_FAR_MINUS_NEAR, 100.0f},
                 {SHADER_PARAMETER_CAMERA_FAR_MINUS_NEAR_I, 0.01f},
                 {SHADER_PARAMETER_VIEWPORT_WIDTH, 0.0f},
                 {SHADER_PARAMETER_CONSTANT, 0.0f}};
    for (const auto& test : cases) {
        EXPECT_EQ(PShader::getCameraParameter(test.type, &camera), test.value) << test.type;
    }
    // With near at 1 the product equals far alone, so the first table cannot tell the two apart.
    // Here 0.5 * 20 = 10 matches neither plane.
    camera.nearPlane = 0.5f;
    camera.farPlane = 20.0f;
    EXPECT_EQ(PShader::getCameraParameter(SHADER_PARAMETER_CAMERA_NEAR_FAR, &camera), 10.0f);

    TestNode node;
    node.boneCount = 7;
    EXPECT_EQ(PShader::getBoneCountParameter(SHADER_PARAMETER_BONE_COUNT, &node), 7.0f);
    EXPECT_EQ(PShader::getBoneCountParameter(SHADER_PARAMETER_MODEL, &node), 0.0f);
}

TEST(ComputedParameters, TheEyeInWorldAndObjectSpace) {
    TestCamera camera;
    TestNode node;
    // The node stands 5 along z and the camera at the origin, so seen from the node the eye is at
    // z = -5 with w = 1. The direction is the camera's z column with w = 0, which the node's
    // translation cannot move.
    node.place(transform(0.0f, PVector3(0, 1, 0), 1.0f, PVector3(0, 0, 5)));
    float out[4] = {};
    EXPECT_EQ(vector(PShader::getEyeParameter(SHADER_PARAMETER_EYE_POSITION_OS, &camera, &node, out)),
              vector({0, 0, -5, 1}));
    EXPECT_EQ(vector(PShader::getEyeParameter(SHADER_PARAMETER_EYE_DIRECTION_OS, &camera, &node, out)),
              vector({0, 0, 1, 0}))
        << "a direction ignores the translation";

    // Turned a quarter about y and scaled: the eye's direction comes out in the node's axes.
    node.place(transform(1.5707964f, PVector3(0, 1, 0), 2.0f, PVector3(1, 2, 3)));
    camera.place(transform(0.0f, PVector3(0, 1, 0), 1.0f, PVector3(4, 2, 3)), PMatrix4::identity());
    const float* direction = PShader::getEyeParameter(SHADER_PARAMETER_EYE_DIRECTION_OS, &camera, &node, out);
    EXPECT_NEAR(direction[0], -0.5f, 1e-6f);
    EXPECT_NEAR(direction[2], 0.0f, 1e-6f);
    // Both calls are given the same out buffer, so the direction is checked before the position is
    // asked for.
    const float* position = PShader::getEyeParameter(SHADER_PARAMETER_EYE_POSITION_OS, &camera, &node, out);
    EXPECT_NEAR(position[0], 0.0f, 1e-6f);
    EXPECT_NEAR(position[2], 1.5f, 1e-6f);
    EXPECT_EQ(position[3], 1.0f);

    EXPECT_EQ(PShader::getEyeParameter(SHADER_PARAMETER_EYE_POSITION_WS, &camera, &node, out),
              &camera.world.col[3].x)
        << "world values are the camera's own column";
    EXPECT_EQ(PShader::getEyeWorldParameter(SHADER_PARAMETER_EYE_DIRECTION_WS, &camera),
              &camera.world.col[2].x);
    // This function gets no node, so an object-space type has nothing to be computed from and
    // yields the shared zeros.
    EXPECT_EQ(PShader::getEyeWorldParameter(SHADER_PARAMETER_EYE_DIRECTION_OS, &camera), PShader::zeroValues);
}

TEST(ComputedParameters, LightValues) {
    TestLight light;
    light.attenuation[1] = 0.5f;
    light.attenuation[2] = 0.25f;
    light.innerConeAngle = 0.3f;
    light.outerConeAngle = 0.6f;
    light.world = transform(0.5f, PVector3(1, 0, 0), 1.0f, PVector3(2, 4, 6));
    TestCamera camera;
    camera.place(transform(-0.25f, PVector3(0, 1, 0), 1.0f, PVector3(1, 1, 10)), PMatrix4::identity());
    TestNode node;
    node.place(transform(0.75f, PVector3(0, 0, 1), 1.0f, PVector3(-3, 0, 1)));
    float out[4];

    // The colour must be the light's own storage, compared by address. Attenuation gains a fourth
    // 0, and a cone angle is repeated in all four components.
    EXPECT_EQ(PShader::getLightParameter(SHADER_PARAMETER_LIGHT_COLOR, &light, &camera, out), &light.color.x);
    EXPECT_EQ(vector(PShader::getLightParameter(SHADER_PARAMETER_LIGHT_ATTENUATION, &light, &camera, out)),
              vector({1, 0.5f, 0.25f, 0}));
    EXPECT_EQ(
        vector(PShader::getLightParameter(SHADER_PARAMETER_LIGHT_INNER_CONE_ANGLE, &light, &camera, out)),
        vector({0.3f, 0.3f, 0.3f, 0.3f}));
    EXPECT_EQ(
        vector(PShader::getLightParameter(SHADER_PARAMETER_LIGHT_OUTER_CONE_ANGLE, &light, &camera, out)),
        vector({0.6f, 0.6f, 0.6f, 0.6f}));
    EXPECT_EQ(PShader::getLightParameter(SHADER_PARAMETER_LIGHT_DIRECTION_WS, &light, &camera, out),
              &light.world.col[2].x);
    EXPECT_EQ(PShader::getLightParameter(SHADER_PARAMETER_LIGHT_POSITION_WS, &light, &camera, out),
              &light.world.col[3].x);

    // Camera and object space: the light's columns through the view and through the node's inverse.
    const struct {
        uint32_t type;
        const PMatrix4* through;
        int column;
    } spaces[] = {{SHADER_PARAMETER_LIGHT_DIRECTION_CS, &camera.view, 2},
                  {SHADER_PARAMETER_LIGHT_POSITION_CS, &camera.view, 3},
                  {SHADER_PARAMETER_LIGHT_DIRECTION_OS, &node.inverseWorld, 2},
                  {SHADER_PARAMETER_LIGHT_POSITION_OS, &node.inverseWorld, 3}};
    for (const auto& space : spaces) {
        // Column 2 of the product is the light's direction in the target space and column 3 its
        // position. Comparing four rows also covers w, which must stay 0 for a direction and 1 for
        // a position.
        const Reference expected = Reference::of(*space.through) * Reference::of(light.world);
        const float* value = PShader::getLightObjectParameter(space.type, &light, &camera, &node, out);
        for (int row = 0; row < 4; row++) {
            EXPECT_NEAR(value[row], expected.m[row][space.column], 1e-5) << space.type << " row " << row;
        }
    }
    EXPECT_EQ(PShader::getLightParameter(SHADER_PARAMETER_LIGHT_DIRECTION_OS, &light, &camera, out),
              PShader::zeroValues)
        << "object space needs the node";
    // With a node at hand the function still answers types that need none, here with the same
    // colour pointer; an eye type is not a light value and gives the zeros.
    EXPECT_EQ(PShader::getLightObjectParameter(SHADER_PARAMETER_LIGHT_COLOR, &light, &camera, &node, out),
              &light.color.x);
    EXPECT_EQ(PShader::getLightObjectParameter(SHADER_PARAMETER_EYE_POSITION_OS, &light, &camera, &node, out),
              PShader::zeroValues);
    // Runs after the calls above, so a function that had written its result into the shared zeros
    // would show here. Sixteen floats are checked because getMatrixParameter returns the same
    // array for a whole matrix.
    EXPECT_TRUE(allZero(PShader::zeroValues, 16));
}

TEST(ComputedParameters, MatricesMatchTheReference) {
    TestCamera camera;
    camera.place(transform(0.6f, PVector3(1, 2, 0.5f), 1.0f, PVector3(3, -2, 12)),
                 perspective(0.9f, 1.5f, 0.25f, 300.0f));
    TestNode node;
    // The scale of 1.75 matters: for a pure rotation the inverse transpose equals the matrix's own
    // upper 3 x 3, and a mix-up of the two would partly go unseen.
    node.place(transform(-1.1f, PVector3(0.2f, 1, -0.4f), 1.75f, PVector3(-4, 1.5f, 2)));
    const Reference W = Reference::of(node.world);
    const Reference Wi = Reference::of(node.inverseWorld);
    const Reference V = Reference::of(camera.view);
    const Reference C = Reference::of(camera.world);
    const Reference VP = Reference::of(camera.viewProjection);
    const struct {
        uint32_t type;
        Reference expected;
    } cases[] = {
        {SHADER_PARAMETER_MODEL, W},
        {SHADER_PARAMETER_MODELVIEW, V * W},
        {SHADER_PARAMETER_MODELVIEWPROJ, VP * W},
        {SHADER_PARAMETER_MODELI, Wi},
        {SHADER_PARAMETER_MODELVIEWI, Wi * C},
        {SHADER_PARAMETER_MODELVIEWPROJI, (VP * W).inverted()},
        {SHADER_PARAMETER_MODELIT, Wi.transposed()},
        {SHADER_PARAMETER_MODELVIEWIT, (Wi * C).transposed()},
        {SHADER_PARAMETER_MODELVIEWPROJIT, (VP * W).inverted().transposed()},
        {SHADER_PARAMETER_MODELT, W.transposed()},
        {SHADER_PARAMETER_MODELVIEWT, (V * W).transposed()},
        {SHADER_PARAMETER_MODELVIEWPROJT, (VP * W).transposed()},
    };
    for (const auto& test : cases) {
        // A fresh, zeroed buffer per case, so a type that wrote nothing cannot pass on the
        // previous case's result.
        float out[16] = {};
        const float* value = PShader::getMatrixParameter(test.type, &camera, &node, out);
        EXPECT_EQ(difference(value, test.expected), "") << getShaderParameterTypeName(test.type);
    }
    float out[16];
    EXPECT_EQ(PShader::getMatrixParameter(SHADER_PARAMETER_MODEL, &camera, &node, out), node.world.getData())
        << "the node's own matrix, not a copy";
    EXPECT_EQ(PShader::getMatrixParameter(SHADER_PARAMETER_MODELI, &camera, &node, out),
              node.inverseWorld.getData());
    for (uint32_t type :
         {SHADER_PARAMETER_PROJECTION, SHADER_PARAMETER_EYE_POSITION_OS, SHADER_PARAMETER_NONE}) {
        EXPECT_EQ(PShader::getMatrixParameter(type, &camera, &node, out), PShader::zeroValues) << type;
    }
}

TEST(ComputedParameters, InvertMatrix4IsTheGeneralInverse) {
    // The bottom row is 0.25, -0.5, 1, 3 rather than 0, 0, 0, 1, so an inverse made for affine
    // transforms would fail. Multiplying back to the identity checks the result without relying on
    // Reference's own inversion.
    const PMatrix4 general = PMatrix4::fromColumns(PVector4(2, 0.5f, -1, 0.25f), PVector4(1, 3, 0, -0.5f),
                                                   PVector4(-2, 1, 4, 1), PVector4(0.5f, -1, 2, 3));
    const PMatrix4 inverse = invertMatrix4(general);
    EXPECT_EQ(difference(inverse.getData(), Reference::of(general).inverted()), "");
    EXPECT_EQ(difference(PMatrix4::multiply(general, inverse).getData(), Reference::of(PMatrix4::identity())),
              "");

    // The second column is twice the first, so no inverse exists. One infinite or NaN element is
    // enough for the test; a caller has to look for such elements itself.
    const PMatrix4 singular = PMatrix4::fromColumns(PVector4(1, 2, 3, 4), PVector4(2, 4, 6, 8),
                                                    PVector4(0, 1, 0, 1), PVector4(1, 0, 1, 0));
    const PMatrix4 none = invertMatrix4(singular);
    bool finite = true;
    for (int i = 0; i < 16; i++) {
        finite = finite && std::isfinite(none.getData()[i]);
    }
    EXPECT_FALSE(finite) << "a singular matrix is not caught";
}

} // namespace VRDX::Testing
