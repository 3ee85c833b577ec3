#include <gtest/gtest.h>

#include "game/core/spawn/cRosterSpawnGround.h"
#include "testing/game/cRecordingRoles.h"

namespace {

// Player 1 is slot 0 of the roster, and only while it is live; unbound parts answer the world's zero.
TEST(cRosterSpawnGroundTest, PlayerOneIsSlotZeroWhileLive) {
    cCallLog log;
    cRecordingRoster roster(log);
    roster.players[0].body.position = VRDX::PVector3(3.0f, 1.0f, 4.0f);
    roster.players[1].body.position = VRDX::PVector3(7.0f, 0.0f, 8.0f);
    roster.players[1].live = true;
    cRosterSpawnGround ground;
    EXPECT_EQ(ground.GetPlayerOnePosition().x, 0.0f);
    ground.Bind(&roster, nullptr);
    EXPECT_EQ(ground.GetPlayerOnePosition().x, 0.0f);
    roster.players[0].live = true;
    const VRDX::PVector3 one = ground.GetPlayerOnePosition();
    EXPECT_EQ(one.x, 3.0f);
    EXPECT_EQ(one.y, 1.0f);
    EXPECT_EQ(one.z, 4.0f);
    EXPECT_EQ(ground.GetGridOrigin().x, 0.0f);
    EXPECT_EQ(ground.GetGridOrigin().z, 0.0f);
}

} // namespace
