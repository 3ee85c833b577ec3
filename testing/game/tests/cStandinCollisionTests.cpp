// The stand-in collision queries on a small grid: a body steps onto walkable cells only, the whole way, along
// one axis, or not at all, and never leaves the grid.

#include <gtest/gtest.h>

#include <string>

#include "testing/game/cStandinCollision.h"
#include "game/core/entity/cEntity.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using VRDX::PVector3;
using VRDX::Tools::GridWriter;

namespace {

std::string Text(const PVector3& v) {
    return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
}

// An 8 x 4 grid of 2-unit cells from the origin, with walls at (3, 2), (4, 1) and (4, 2).
class cStandinCollisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        GridWriter grid(8, 4);
        grid.cell(3, 2).walkable = false;
        grid.cell(4, 1).walkable = false;
        grid.cell(4, 2).walkable = false;
        test.files.files["grid"] = grid.bytes();
        ASSERT_TRUE(test.LoadAll("grid"));
        binding.level = &test.level;
        cEntity::Bind(&binding);
    }
    void TearDown() override { cEntity::Bind(nullptr); }

    cTestLevel test;
    cEntityBinding binding;
    cStandinCollision collision;
};

TEST_F(cStandinCollisionTest, BodiesStepOntoWalkableCellsOnly) {
    const struct {
        const char* what;
        PVector3 from;
        PVector3 target;
        PVector3 end;
        bool hit;
    } rows[] = {
        {"open ground: the whole way", {1, 0, 1}, {2.5f, 0.5f, 3}, {2.5f, 0.5f, 3}, false},
        {"into a wall, x free: along x", {7, 0, 1}, {9, 0, 3}, {9, 0, 1}, true},
        {"into a wall, z free: along z", {5, 0, 3}, {9, 0, 5}, {5, 0, 5}, true},
        {"a corner: no step", {7, 0, 3}, {9, 0, 5}, {7, 0, 3}, true},
        {"off the grid's edge: stays inside", {1, 0, 1}, {-1, 0, 1}, {1, 0, 1}, true},
        {"off the grid's far corner", {15, 0, 7}, {17, 0, 9}, {15, 0, 7}, true},
    };
    cCallLog log;
    cRecordingRoles roles(log);
    cZombie* zombie = roles.zombies.GetZombie(0);
    for (const auto& row : rows) {
        for (int query = 0; query < 3; ++query) {
            PVector3 at = row.from;
            const bool hit = query == 0   ? collision.SlideMove(at, row.target, 1.0f)
                             : query == 1 ? collision.SweepMovePlayer(at, row.target)
                                          : collision.SweepMoveZombie(zombie, at, row.target);
            EXPECT_EQ(Text(at), Text(row.end)) << row.what << ", query " << query;
            EXPECT_EQ(hit, row.hit) << row.what << ", query " << query;
        }
    }

    // The flat moves and the kick search have no shapes to meet: the whole way, nothing found.
    PVector3 at(7, 0, 3);
    EXPECT_FALSE(collision.SegmentHitsShapes(at, PVector3(9, 1, 5), 0.5f));
    EXPECT_EQ(Text(at), Text(PVector3(9, 1, 5)));
    EXPECT_EQ(collision.FindKickable(at, 2.0f).record, nullptr);
}

TEST_F(cStandinCollisionTest, WithoutALevelNothingBlocks) {
    cEntity::Bind(nullptr);
    PVector3 at(7, 0, 3);
    EXPECT_FALSE(collision.SweepMovePlayer(at, PVector3(9, 0, 5)));
    EXPECT_EQ(Text(at), Text(PVector3(9, 0, 5)));
}

} // namespace
