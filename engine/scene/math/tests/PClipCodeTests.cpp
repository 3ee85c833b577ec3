/*
 * Checks computeClipCode on single clip-space points, then isBoxOutside, getBoxCorners and
 * clipCodeOfPoints on boxes seen through a perspective matrix built by hand. Both tests walk a
 * table of inputs and expected results. The box test then takes one box apart, from corners to
 * transformed points to codes, to show why it counts as outside.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/scene/math/PClipCode.h"

using namespace VRDX;

namespace {

// A 90 degree perspective looking down -z, near 1, far 10: the view volume at depth d spans -d..d.
PMatrix4 perspective() {
    // Depth 1 gives clip z = -1 with w = 1, and depth 10 gives z = 10 with w = 10, so the near and
    // far planes land exactly on z = -w and z = w.
    const float near = 1.0f;
    const float far = 10.0f;
    return PMatrix4::fromColumns(PVector4(1.0f, 0.0f, 0.0f, 0.0f), PVector4(0.0f, 1.0f, 0.0f, 0.0f),
                                 PVector4(0.0f, 0.0f, (far + near) / (near - far), -1.0f),
                                 PVector4(0.0f, 0.0f, 2.0f * far * near / (near - far), 0.0f));
}

TEST(PClipCodeTest, OneBitPerPlaneStrictAndNaNSetsNone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    static const struct {
        float x, y, z, w;
        uint32_t code;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 1.0f, 0},
        {1.0f, -1.0f, 1.0f, 1.0f, 0}, // on the planes: inside
        {2.0f, 0.0f, 0.0f, 1.0f, CLIP_X_ABOVE},
        {0.0f, 2.0f, 0.0f, 1.0f, CLIP_Y_ABOVE},
        {0.0f, 0.0f, 2.0f, 1.0f, CLIP_Z_ABOVE},
        {-2.0f, 0.0f, 0.0f, 1.0f, CLIP_X_BELOW},
        {0.0f, -2.0f, 0.0f, 1.0f, CLIP_Y_BELOW},
        {0.0f, 0.0f, -2.0f, 1.0f, CLIP_Z_BELOW},
        {2.0f, -2.0f, 2.0f, 1.0f, CLIP_X_ABOVE | CLIP_Y_BELOW | CLIP_Z_ABOVE},
        {0.0f, 0.0f, 0.0f, -1.0f, 0x3Fu}, // w < 0 (behind the eye): beyond every plane
        {nan, nan, nan, 1.0f, 0},
        {0.0f, 0.0f, 0.0f, nan, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(computeClipCode(c.x, c.y, c.z, c.w), c.code)
            << c.x << " " << c.y << " " << c.z << " " << c.w;
    }
}

// One corner inside the volume is enough to keep a box. In the NaN row y alone would put every
// corner below the volume, but NaN times 0 makes clip y NaN too, so the corners with the NaN x set
// no bit.
TEST(PClipCodeTest, BoxesAgainstAPerspectiveVolume) {
    const PMatrix4 m = perspective();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    static const struct {
        const char* name;
        PVector3 min, max;
        bool outside;
    } cases[] = {
        {"inside", PVector3(-0.5f, -0.5f, -5.0f), PVector3(0.5f, 0.5f, -4.0f), false},
        {"straddling the left plane", PVector3(-10.0f, -0.5f, -5.0f), PVector3(-3.0f, 0.5f, -4.0f), false},
        {"left of the volume", PVector3(-20.0f, -0.5f, -5.0f), PVector3(-10.0f, 0.5f, -4.0f), true},
        {"beyond the far plane", PVector3(-1.0f, -1.0f, -20.0f), PVector3(1.0f, 1.0f, -15.0f), true},
        {"straddling the far plane", PVector3(-1.0f, -1.0f, -20.0f), PVector3(1.0f, 1.0f, -5.0f), false},
        {"behind the eye", PVector3(-1.0f, -1.0f, 1.0f), PVector3(1.0f, 1.0f, 2.0f), true},
        {"around the eye", PVector3(-1.0f, -1.0f, -2.0f), PVector3(1.0f, 1.0f, 1.0f), false},
        {"a NaN corner may be visible", PVector3(nan, -20.0f, -5.0f), PVector3(-10.0f, -10.0f, -4.0f), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isBoxOutside(c.min, c.max, m), c.outside) << c.name;
    }

    // Beyond the far plane every corner has the far bit.
    PVector3 corners[8];
    getBoxCorners(PVector3(-1.0f, -1.0f, -20.0f), PVector3(1.0f, 1.0f, -15.0f), corners);
    PVector4 points[8];
    for (int i = 0; i < 8; i++) {
        points[i] = m.transformPoint(corners[i]);
        EXPECT_NE(computeClipCode(points[i].x, points[i].y, points[i].z, points[i].w) & CLIP_Z_ABOVE, 0u)
            << i;
    }
    // Here x and y reach only 1 while w is at least 15, so no other bit joins the far one.
    EXPECT_EQ(clipCodeOfPoints(points), CLIP_Z_ABOVE);
}

} // namespace
