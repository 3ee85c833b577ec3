#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector2.h"
#include "game/ui/elements/WorldToScreen.h"

namespace {

using VRDX::PMatrix4;
using VRDX::PVector2;
using VRDX::PVector4;

// A projection that divides by z: clip (x, y, 0, z), so a point at depth z lands at (x / z, y / z).
PMatrix4 DepthDivide() {
    return PMatrix4::fromColumns(PVector4(1, 0, 0, 0), PVector4(0, 1, 0, 0), PVector4(0, 0, 0, 1),
                                 PVector4(0, 0, 0, 0));
}

TEST(WorldToScreenTest, ProjectsToTheVirtualScreenAndSplitsTwoViews) {
    struct Case {
        float x, y, z;
        uint32_t viewport;
        bool twoViews;
        float sx, sy;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, 0, false, 320.0f, 240.0f},
        {-1.0f, 1.0f, 1.0f, 0, false, 0.0f, 0.0f},      // top left
        {2.0f, -2.0f, 2.0f, 0, false, 640.0f, 480.0f},  // w = 2
        {0.0f, 0.0f, 1.0f, 0, true, 160.0f, 240.0f},
        {-1.0f, 0.0f, 1.0f, 1, true, 320.0f, 240.0f},
        {1.0f, 0.0f, 1.0f, 1, true, 640.0f, 240.0f},
        {0.5f, 0.5f, 1.0f, 1, true, 560.0f, 120.0f},
        {0.0f, 0.0f, 1.0f, 1, false, 320.0f, 240.0f},   // one view: viewport 1 is the whole screen
    };
    for (const Case& c : cases) {
        PVector2 point(-5.0f, -5.0f);
        EXPECT_TRUE(WorldToScreen(point, DepthDivide(), c.x, c.y, c.z, c.viewport, c.twoViews));
        EXPECT_FLOAT_EQ(point.x, c.sx) << c.x << "," << c.viewport << "," << c.twoViews;
        EXPECT_FLOAT_EQ(point.y, c.sy) << c.y;
    }
    // Every point inside viewport 1's view lands in its half.
    for (float x = -1.0f; x <= 1.0f; x += 0.125f) {
        PVector2 point;
        ASSERT_TRUE(WorldToScreen(point, DepthDivide(), x * 3.0f, 0.0f, 3.0f, 1, true));
        EXPECT_GE(point.x, 320.0f);
        EXPECT_LE(point.x, 640.0f);
    }
}

TEST(WorldToScreenTest, ANanMatrixOrZeroWLeavesThePoint) {
    PVector2 point(7.0f, 9.0f);
    EXPECT_FALSE(WorldToScreen(point, DepthDivide(), 1.0f, 1.0f, 0.0f, 0, false));   // w = 0
    PMatrix4 nan = PMatrix4::identity();
    nan.col[0].x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(WorldToScreen(point, nan, 1.0f, 1.0f, 1.0f, 0, true));
    EXPECT_EQ(point.x, 7.0f);
    EXPECT_EQ(point.y, 9.0f);
}

}  // namespace
