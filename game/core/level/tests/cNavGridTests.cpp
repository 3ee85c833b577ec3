#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/scene/math/PMatrix4.h"
#include "game/core/level/cCollisionShapeSet.h"
#include "game/core/level/cGridImage.h"
#include "game/core/level/cLevel.h"
#include "game/core/level/cNavGrid.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using VRDX::Tools::GridWriter;

namespace {

// An 8 x 5 grid with blocked cells; held in an aligned buffer and read.
class cLineTest : public ::testing::Test {
protected:
    void Build(const std::vector<std::pair<int32_t, int32_t>>& blocked) {
        GridWriter writer(8, 5);
        for (const auto& [column, row] : blocked) {
            writer.cell(column, row).walkable = false;
        }
        const std::string bytes = writer.bytes();
        words.assign((bytes.size() + 3) / 4, 0);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        ASSERT_TRUE(grid.Read(words.data(), bytes.size(), nullptr));
    }
    bool Clear(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
        const bool forward = cNavGrid::IsLineClear(grid, c0, r0, c1, r1);
        EXPECT_EQ(cNavGrid::IsLineClear(grid, c1, r1, c0, r0), forward)
            << "the line walks the same cells back";
        return forward;
    }

    std::vector<uint32_t> words;
    cGridImage grid;
};

TEST_F(cLineTest, ACellToItselfTestsThatCell) {
    Build({{3, 2}});
    EXPECT_TRUE(Clear(2, 2, 2, 2));
    EXPECT_FALSE(Clear(3, 2, 3, 2));
    EXPECT_FALSE(Clear(-1, 0, -1, 0));
    EXPECT_FALSE(Clear(8, 0, 8, 0));
}

// The line (0, 0) to (4, 1) visits (0, 0), (1, 0), (2, 1), (3, 1), (4, 1): the error term reaches 0.5 after
// the second cell exactly, and the row steps there.
TEST_F(cLineTest, TheMinorAxisStepsWhenTheErrorReachesAHalf) {
    struct Case {
        std::pair<int32_t, int32_t> blocked;
        bool clear;
    };
    const Case cases[] = {
        {{2, 0}, true}, {{2, 1}, false}, {{1, 0}, false}, {{1, 1}, true},
        {{3, 1}, false}, {{3, 0}, true}, {{0, 0}, false}, {{4, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blocked.first << ", " << c.blocked.second);
        Build({c.blocked});
        EXPECT_EQ(Clear(0, 0, 4, 1), c.clear);
    }
}

TEST_F(cLineTest, LinesAlongEachAxisAndBothEnds) {
    Build({{3, 2}, {6, 4}});
    EXPECT_FALSE(Clear(0, 2, 7, 2));                    // straight through the block
    EXPECT_TRUE(Clear(0, 1, 7, 1));
    EXPECT_TRUE(Clear(3, 0, 3, 1));                     // along a column, up to the block
    EXPECT_FALSE(Clear(3, 0, 3, 4));
    EXPECT_TRUE(Clear(0, 0, 4, 4));                     // the diagonal misses (3, 2)
    EXPECT_FALSE(Clear(0, 4, 6, 4));                    // the far end is blocked
    EXPECT_FALSE(Clear(6, 4, 0, 4));
    EXPECT_FALSE(Clear(1, 4, 6, 0));                    // steep and falling: (3, 2) in its path
    EXPECT_FALSE(Clear(0, 0, 9, 0));                    // leaves the grid
    EXPECT_FALSE(Clear(0, 0, INT32_MAX, INT32_MIN));
}

TEST(cNavGridTest, WithoutCellRecordsNoLineIsClear) {
    cGridImage empty;
    EXPECT_FALSE(cNavGrid::IsLineClear(empty, 0, 0, 0, 0));
}

// GetCellRect on an 8 x 5 grid (16 x 10 units) with a shape set of one box.
TEST(cNavGridTest, CellRectangles) {
    cTestLevel test;
    test.files.files["grid"] = GridWriter(8, 5).bytes();
    ASSERT_TRUE(test.LoadAll("grid"));
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float x0, x1, z0, z1;
        cCellRect rect;
    };
    const Case cases[] = {
        {"inside, 2 x 3", 0.5f, 3.5f, 0.5f, 5.5f, {0, 1, 0, 2}},
        {"one cell", 4.2f, 5.8f, 2.1f, 3.9f, {2, 2, 1, 1}},
        {"left of the grid", -6.0f, -1.0f, 1.0f, 2.0f, {0, -1, 0, 1}},
        {"right of the grid", 20.0f, 30.0f, 1.0f, 2.0f, {-1, 7, 0, 1}},
        {"straddling the left edge", -3.0f, 3.0f, 1.0f, 2.0f, {0, 1, 0, 1}},
        {"straddling the far edge", 1.0f, 2.0f, 8.5f, 12.0f, {0, 1, 4, 4}},
        {"below the grid", 1.0f, 2.0f, -9.0f, -0.5f, {0, 1, 0, -1}},
        {"huge", -3e38f, 3e38f, -3e38f, 3e38f, {0, 7, 0, 4}},
        {"infinite", -inf, inf, 1.0f, 2.0f, {0, 7, 0, 1}},
        {"not a number", nan, nan, 1.0f, 2.0f, {-1, -1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cCollisionShapeSet shapes;
        ASSERT_TRUE(shapes.AddShape(cCollisionShapeSet::AABB, c.x0, c.x1, c.z0, c.z1, 0.5f));
        cCellRect rect;
        cNavGrid::GetCellRect(test.level, shapes, rect);
        EXPECT_EQ(rect.firstColumn, c.rect.firstColumn);
        EXPECT_EQ(rect.lastColumn, c.rect.lastColumn);
        EXPECT_EQ(rect.firstRow, c.rect.firstRow);
        EXPECT_EQ(rect.lastRow, c.rect.lastRow);
        // The set's bounds handed over without the set give the same rectangle (a NaN bound is held
        // against the empty set's infinity there, as a caller that works out its own bounds must do).
        float minX = inf, maxX = -inf, minZ = inf, maxZ = -inf;
        shapes.GetBounds(minX, maxX, minZ, maxZ);
        cCellRect fromBounds;
        cNavGrid::GetBoundsCellRect(test.level, minX, maxX, minZ, maxZ, fromBounds);
        EXPECT_EQ(fromBounds.firstColumn, c.rect.firstColumn);
        EXPECT_EQ(fromBounds.lastColumn, c.rect.lastColumn);
        EXPECT_EQ(fromBounds.firstRow, c.rect.firstRow);
        EXPECT_EQ(fromBounds.lastRow, c.rect.lastRow);
    }
    // An empty set covers no cell.
    cCollisionShapeSet empty;
    cCellRect rect;
    cNavGrid::GetCellRect(test.level, empty, rect);
    EXPECT_FALSE(rect.IsSet());
    EXPECT_TRUE((cCellRect{0, 1, 0, 2}).IsSet());
}

void ExpectValues(const cCollisionShape& shape, int32_t type, std::vector<float> values) {
    EXPECT_EQ(shape.type, type);
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_FLOAT_EQ(shape.values[i], values[i]) << "value " << i;
    }
}

// A set of one shape of each kind, placed by a quarter turn about y and a move to (4, 2): a local point
// (x, z) lands on (z + 4, 2 - x).
TEST(cCollisionShapeSetTest, AddTransformTranslateAndBounds) {
    cCollisionShapeSet shapes;
    ASSERT_TRUE(shapes.AddShape(cCollisionShapeSet::CIRCLE, 1.0f, 0.5f, 0.75f, 9.0f, 1.5f));
    ASSERT_TRUE(shapes.AddShape(cCollisionShapeSet::AABB, 1.0f, 3.0f, 2.0f, 4.0f, 0.5f));
    ASSERT_TRUE(shapes.AddShape(cCollisionShapeSet::DIAGONAL, 7.0f, 7.0f, 7.0f, 7.0f, 0.25f));
    EXPECT_EQ(shapes.count, 3);
    ExpectValues(shapes.local[0], cCollisionShapeSet::CIRCLE, {1.0f, 0.5f, 0.75f, 0.0f, 1.5f});
    ExpectValues(shapes.local[1], cCollisionShapeSet::AABB,
                 {1.0f, 2.0f, 3.0f, 4.0f, 0.5f}); // corners (a, c), (b, d)
    ExpectValues(shapes.local[2], cCollisionShapeSet::DIAGONAL, {2.0f, 2.0f, 0.0f, 0.0f, 0.25f});
    ExpectValues(shapes.world[1], cCollisionShapeSet::AABB, {1.0f, 2.0f, 3.0f, 4.0f, 0.5f});   // both copies

    VRDX::PMatrix4 matrix = VRDX::PMatrix4::identity();
    matrix.col[0] = VRDX::PVector4(0.0f, 0.0f, -1.0f, 0.0f);
    matrix.col[2] = VRDX::PVector4(1.0f, 0.0f, 0.0f, 0.0f);
    matrix.col[3] = VRDX::PVector4(4.0f, 0.0f, 2.0f, 1.0f);
    shapes.Transform(matrix);
    ExpectValues(shapes.world[0], cCollisionShapeSet::CIRCLE, {4.5f, 1.0f, 0.75f, 0.0f, 1.5f});
    ExpectValues(shapes.world[1], cCollisionShapeSet::AABB, {6.0f, -1.0f, 8.0f, 1.0f, 0.5f});
    ExpectValues(shapes.world[2], cCollisionShapeSet::DIAGONAL, {6.0f, 0.0f, 4.0f, 2.0f, 0.25f});
    float minX = 100.0f, maxX = -100.0f, minZ = 100.0f, maxZ = -100.0f;
    shapes.GetBounds(minX, maxX, minZ, maxZ);
    EXPECT_FLOAT_EQ(minX, 3.75f);                       // the circle's left
    EXPECT_FLOAT_EQ(maxX, 8.0f);                        // the box's right
    EXPECT_FLOAT_EQ(minZ, -1.0f);
    EXPECT_FLOAT_EQ(maxZ, 2.0f);                        // the diagonal's P1

    shapes.Translate(10.0f, 20.0f);
    ExpectValues(shapes.world[0], cCollisionShapeSet::CIRCLE, {11.0f, 20.5f, 0.75f, 0.0f, 1.5f});
    ExpectValues(shapes.world[1], cCollisionShapeSet::AABB, {11.0f, 22.0f, 13.0f, 24.0f, 0.5f});
    ExpectValues(shapes.world[2], cCollisionShapeSet::DIAGONAL, {12.0f, 22.0f, 10.0f, 20.0f, 0.25f});
    // The local shapes never move.
    ExpectValues(shapes.local[0], cCollisionShapeSet::CIRCLE, {1.0f, 0.5f, 0.75f, 0.0f, 1.5f});
}

TEST(cCollisionShapeSetTest, FiveShapesAtMostAndKnownTypesOnly) {
    cCollisionShapeSet shapes;
    EXPECT_FALSE(shapes.AddShape(3, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(shapes.AddShape(-1, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f));
    for (int i = 0; i < cCollisionShapeSet::MAX_SHAPES; ++i) {
        EXPECT_TRUE(shapes.AddShape(cCollisionShapeSet::CIRCLE, (float)i, 0.0f, 1.0f, 0.0f, 0.5f));
    }
    EXPECT_FALSE(shapes.AddShape(cCollisionShapeSet::CIRCLE, 9.0f, 0.0f, 1.0f, 0.0f, 0.5f));
    EXPECT_EQ(shapes.count, cCollisionShapeSet::MAX_SHAPES);
    EXPECT_EQ(shapes.local[4].values[0], 4.0f);
    // A shape of an unknown type in the set (as a damaged record would hold) widens no bound.
    shapes.world[0].type = 7;
    float minX = 50.0f, maxX = 50.0f, minZ = 50.0f, maxZ = 50.0f;
    shapes.GetBounds(minX, maxX, minZ, maxZ);
    EXPECT_EQ(minX, 0.0f);                              // shape 1: centre 1, radius 1
    EXPECT_EQ(maxX, 50.0f);
}

} // namespace
