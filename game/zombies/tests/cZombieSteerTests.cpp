#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PRandom.h"
#include "game/zombies/cZombieTweakables.h"
#include "game/zombies/tests/cZombieRecordFixture.h"

using VRDX::PMatrix4;
using VRDX::PVector3;
using VRDX::Tools::GridWriter;

namespace {

constexpr float STEER_TEST_PI = 3.14159265358979323846f;

// Two vectors equal within a millionth on every axis.
::testing::AssertionResult SameVector(const PVector3& a, const PVector3& b) {
    if (std::fabs(a.x - b.x) <= 1e-6f && std::fabs(a.y - b.y) <= 1e-6f && std::fabs(a.z - b.z) <= 1e-6f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

/*
    A 10 x 10 level (x and z from 0 to 20) with a wall in column 5 from row 0 to row 7; rows 8 and 9 pass
    under it. Primary waypoints along the passage, two cells apart:
        0 (2, 8)   1 (4, 8)   2 (6, 8)   3 (8, 8)
    Secondary waypoints: a patrol 0 (1, 1) -> 1 (3, 1) -> back to 0; 2 (0, 0) linked to none; 3 (9, 9) cut off
    from the others by the wall. Cell (2, 1) can burn.
*/
class cZombieSteerTest : public cZombieRecordTest {
protected:
    void SetUp() override { Load(Grid()); }

    static GridWriter Grid() {
        GridWriter grid(10, 10);
        for (int32_t row = 0; row <= 7; ++row) {
            grid.cell(5, row).walkable = false;
        }
        for (int32_t column : {2, 4, 6, 8}) {
            (void)grid.addPoint(0, column, 8);
        }
        (void)grid.addPoint(1, 1, 1, 1);
        (void)grid.addPoint(1, 3, 1, 0);
        (void)grid.addPoint(1, 0, 0, -1);
        (void)grid.addPoint(1, 9, 9, -1);
        grid.cell(2, 1).flammable = true;
        return grid;
    }

    PVector3 Centre(int32_t column, int32_t row) const { return test.level.CellToWorld(column, row); }

    // A target standing at the centre of a cell, facing along the heading, with its waypoints found.
    cRecordTestPlayer& Target(int32_t column, int32_t row, float heading = 0.0f) {
        target.Place(Centre(column, row));
        target.SetMatrix(PMatrix4::fromAxesAndTranslation(
            PVector3(std::cos(heading), 0.0f, -std::sin(heading)), PVector3(0.0f, 1.0f, 0.0f),
            PVector3(std::sin(heading), 0.0f, std::cos(heading)), Centre(column, row)));
        target.FindVisibleGridPoint();
        target.FindNearestGridPoint();
        return target;
    }

    // The brain started and moved to a state of the stub brain (Roam or Pursue).
    void Enter(cZombie* zombie, uint64_t state) {
        zombie->mBrain.Start(zombie, zombie->GetSelf());
        zombie->mBrain.ChangeState(state, 0, false);
        ASSERT_TRUE(zombie->mBrain.IsIn(state));
    }

    cRecordTestPlayer target;
};

float Wrapped(float angle) {
    return std::atan2(std::sin(angle), std::cos(angle));
}

// The turn limiter: a turn longer than rate x dt is cut to it and the stored rate rises by the acceleration
// (to its maximum in the roaming steering), a short one is made whole and the rate falls (to its minimum);
// the side is the target's side of the right axis; the model walks at speed x 2.01.
TEST_F(cZombieSteerTest, TurnsAreCutToTheRateAndTheStoredRateFollows) {
    const float dt = 0.1f;
    const float rate = STEER_TEST_PI / 5.0f;
    struct Case {
        const char* what;
        float towards; // heading of the target direction
        bool roaming;  // the roaming steering (own velocity towards it) instead of ChargeTurn
        float heading; // expected after the step
        float storedRate;
    };
    const Case cases[] = {
        {"charge, long turn right", STEER_TEST_PI / 2.0f, false, rate * dt, rate + STEER_TEST_PI * dt},
        {"charge, long turn left", -STEER_TEST_PI / 2.0f, false, -rate * dt, rate + STEER_TEST_PI * dt},
        {"charge, short turn", 0.05f, false, 0.05f, rate},
        {"roaming, long turn", 2.0f, true, rate * dt, STEER_TEST_PI},
        {"roaming, short turn", -0.05f, true, -0.05f, rate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        cZombie* zombie = Make(ZOMBIE_NORMAL, Centre(2, 2), "A");
        const PVector3 direction(std::sin(c.towards), 0.0f, std::cos(c.towards));
        if (c.roaming) {
            Enter(zombie, cZombieStateIds::ROAM);
            zombie->mWander = 0;
            zombie->SetMotion(direction);
            zombie->Steer(cPoolHandle<cEntity>(), dt);
        } else {
            zombie->ChargeTurn(dt, zombie->GetPosition() + direction * 3.0f, 1.0f);
            EXPECT_FLOAT_EQ(zombie->GetModel().GetDesiredSpeed(), 1.0f * 2.01f);
        }
        EXPECT_NEAR(Wrapped(zombie->GetModel().GetHeading()), c.heading, 1e-5f);
        EXPECT_NEAR(zombie->mTurnRate, c.storedRate, 1e-5f);
    }
}

// Speeds: rain slows the walk by fRainSlowDown; a burning zombie charges and turns faster; SteerTo caps the
// speed by kind (the clamp flag's cap only for the kinds that do not charge) and never lets it go negative.
TEST_F(cZombieSteerTest, SpeedsFollowRainFireAndTheKindsCaps) {
    cZombie* zombie = Make(ZOMBIE_NORMAL, Centre(2, 2), "A");
    zombie->TurnTowards(PVector3(0.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(zombie->GetModel().GetDesiredSpeed(), 2.01f);
    roles.weather.raining = true;
    zombie->TurnTowards(PVector3(0.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(zombie->GetModel().GetDesiredSpeed(), 2.01f * 0.5f);
    roles.weather.raining = false;

    zombie->state.burning = 1;
    zombie->ChargeTurn(0.1f, zombie->GetPosition() + PVector3(3.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(zombie->GetModel().GetDesiredSpeed(), 1.5f * 2.01f);
    EXPECT_NEAR(zombie->mTurnRate, STEER_TEST_PI / 5.0f + STEER_TEST_PI * 1.5f * 0.1f, 1e-5f);
    // A target on the zombie itself: no turn, no new speed.
    zombie->GetModel().SetDesiredSpeed(0.25f);
    zombie->ChargeTurn(0.1f, zombie->GetPosition() + PVector3(0.001f, 0.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(zombie->GetModel().GetDesiredSpeed(), 0.25f);

    tweak::fZombieFireHatredSpeed.SetFloat(3.0f, false);
    struct Case {
        int32_t kind;
        bool clamp;
        float cap;
    };
    const Case cases[] = {
        {ZOMBIE_NORMAL, false, 1.233f},   {ZOMBIE_NORMAL, true, 3.0f},    {ZOMBIE_RIOT, true, 3.0f},
        {ZOMBIE_RUSHER, true, 2.466f},    {ZOMBIE_RUSHER, false, 2.466f}, {ZOMBIE_SCAREDYCAT, false, 2.0961f},
        {ZOMBIE_EXPLODER, true, 1.6029f}, {ZOMBIE_TREK, true, 1.233f},    {ZOMBIE_SUPER, true, 1.233f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ZOMBIE_KIND_NAMES[c.kind]) + (c.clamp ? " clamped" : ""));
        zombie->state.kind = c.kind;
        zombie->state.burning = 0;
        zombie->mSpeed = 1.0f;
        zombie->SteerTo(0.1f, zombie->GetPosition() + PVector3(0.0f, 0.0f, 3.0f), 1000.0f, c.clamp);
        EXPECT_FLOAT_EQ(zombie->mSpeed, c.cap);
        zombie->SteerTo(0.1f, zombie->GetPosition() + PVector3(0.0f, 0.0f, 3.0f), -1000.0f, c.clamp);
        EXPECT_EQ(zombie->mSpeed, 0.0f);
    }
    tweak::fZombieFireHatredSpeed.SetFloat(2.466f, false);
}

// The roaming steering with nothing to steer by stops and keeps the facing; a SCAREDYCAT without a goal stops
// even among other zombies (it ignores the flock), where a NORMAL one moves with them.
TEST_F(cZombieSteerTest, WithoutADesiredDirectionAZombieStopsAndKeepsItsFacing) {
    cZombie* lone = Make(ZOMBIE_NORMAL, Centre(1, 4), "A");
    lone->GetModel().SetHeading(0.7f);
    lone->Steer(cPoolHandle<cEntity>(), 0.1f);
    EXPECT_EQ(lone->mSpeed, 0.0f);
    EXPECT_EQ(lone->GetModel().GetDesiredSpeed(), 0.0f);
    EXPECT_NEAR(lone->GetModel().GetHeading(), 0.7f, 1e-6f);

    for (int32_t kind : {ZOMBIE_SCAREDYCAT, ZOMBIE_NORMAL}) {
        SCOPED_TRACE(ZOMBIE_KIND_NAMES[kind]);
        Fresh();
        cZombie* zombie = Make(kind, Centre(7, 4), "A");
        zombie->GetModel().SetHeading(-0.3f);
        zombie->SetMotion(PVector3(1.0f, 0.0f, 0.0f));
        for (const PVector3& offset :
             {PVector3(1.0f, 0.0f, 0.5f), PVector3(-0.5f, 0.0f, 1.0f), PVector3(3.0f, 0.0f, 0.0f)}) {
            cZombie* other = Make(ZOMBIE_NORMAL, Centre(7, 4) + offset, "other");
            other->SetMotion(PVector3(0.0f, 0.0f, 1.0f));
        }
        zombie->Steer(cPoolHandle<cEntity>(), 0.1f);
        if (kind == ZOMBIE_SCAREDYCAT) {
            EXPECT_EQ(zombie->mSpeed, 0.0f);
            EXPECT_NEAR(zombie->GetModel().GetHeading(), -0.3f, 1e-6f);
        } else {
            EXPECT_GT(zombie->mSpeed, 0.0f);
        }
    }
}

// The separation keeps zombies apart; a flammable cell whose fire has burnt for more than 1.75 s pushes away
// while bZombiesAvoidFire is on.
TEST_F(cZombieSteerTest, NeighboursAndOldFiresPushAZombieAway) {
    cZombie* zombie = Make(ZOMBIE_CRAZY, Centre(1, 3), "A");
    (void)Make(ZOMBIE_NORMAL, Centre(1, 3) + PVector3(0.0f, 0.0f, 1.0f), "B");
    Enter(zombie, cZombieStateIds::PURSUE);
    zombie->Steer(cPoolHandle<cEntity>(), 0.1f); // CRAZY: the goal only, none here
    EXPECT_EQ(zombie->mSpeed, 0.0f);
    zombie->state.kind = ZOMBIE_NORMAL;
    zombie->Steer(cPoolHandle<cEntity>(), 0.1f);
    EXPECT_GT(zombie->mSpeed, 0.0f);
    EXPECT_NEAR(std::cos(zombie->GetModel().GetHeading()), -1.0f, 1e-5f); // straight away from B (-z)

    struct Case {
        float age; // of the fire in cell (2, 1); the cell (1, 1) burns as long, but cannot burn
        bool avoid;
        bool pushed;
    };
    const Case cases[] = {{2.0f, true, true}, {1.75f, true, false}, {2.0f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.age << (c.avoid ? " avoiding" : ""));
        Fresh();
        tweak::bZombiesAvoidFire.SetBool(c.avoid, false);
        roles.fires.fires[11].age = c.age;
        roles.fires.fires[12].age = c.age;
        cZombie* alone = Make(ZOMBIE_NORMAL, Centre(1, 1), "A");
        Enter(alone, cZombieStateIds::PURSUE);
        alone->Steer(cPoolHandle<cEntity>(), 0.1f);
        EXPECT_EQ(alone->mSpeed > 0.0f, c.pushed);
        if (c.pushed) {
            EXPECT_NEAR(alone->GetModel().GetHeading(), -STEER_TEST_PI / 2.0f, 1e-5f); // away from (2, 1): -x
        }
    }
    tweak::bZombiesAvoidFire.SetBool(true, false);
    roles.fires.fires[11].age = -1.0f;
    roles.fires.fires[12].age = -1.0f;
}

// IsWithinCone and IsInAttackRange: a zero direction (or a still entity) is always within the cone; the
// attack rectangle (5.0 along the target's facing, 3.5 across) turns with the target whatever its facing.
TEST_F(cZombieSteerTest, ConeAndAttackRectangle) {
    cZombie* zombie = Make(ZOMBIE_NORMAL, Centre(2, 2), "A");
    cRecordTestPlayer& mover = Target(7, 2);
    const cPoolHandle<cEntity> handle = mover.GetHandle();
    EXPECT_FALSE(zombie->IsWithinCone(PVector3(1.0f, 0.0f, 0.0f), 1.0f, cPoolHandle<cEntity>()));
    EXPECT_TRUE(zombie->IsWithinCone(PVector3(0.0f), 0.1f, handle));
    mover.SetMotion(PVector3(0.0f, 0.0f, 2.0f));
    EXPECT_TRUE(zombie->IsWithinCone(PVector3(0.0f), 0.1f, handle));
    EXPECT_TRUE(zombie->IsWithinCone(PVector3(0.3f, 0.0f, 1.0f), 1.0f, handle));  // 0.29 rad off, half 0.5
    EXPECT_FALSE(zombie->IsWithinCone(PVector3(1.0f, 0.0f, 1.0f), 1.0f, handle)); // 0.79 rad off

    struct Case {
        float heading;   // the target's facing
        PVector3 offset; // the zombie from the target
        bool inside;
    };
    const Case cases[] = {
        {0.0f, PVector3(0.0f, 0.0f, 4.9f), true},
        {0.0f, PVector3(3.4f, 0.0f, -4.9f), true},
        {0.0f, PVector3(3.6f, 0.0f, 0.0f), false},
        {0.0f, PVector3(0.0f, 0.0f, -5.1f), false},
        {STEER_TEST_PI / 2.0f, PVector3(4.9f, 0.0f, 0.0f), true},
        {STEER_TEST_PI / 2.0f, PVector3(0.0f, 0.0f, 4.9f), false},
        {STEER_TEST_PI / 4.0f, PVector3(3.3f, 0.0f, 3.3f), true},   // 4.67 along the diagonal
        {STEER_TEST_PI / 4.0f, PVector3(3.0f, 0.0f, -3.0f), false}, // 4.24 across it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heading << " (" << c.offset.x << ", " << c.offset.z << ")");
        cRecordTestPlayer& facing = Target(5, 5, c.heading);
        zombie->SetPosition(facing.GetPosition() + c.offset);
        EXPECT_EQ(zombie->IsInAttackRange(facing.GetHandle()), c.inside);
    }
    EXPECT_FALSE(zombie->IsInAttackRange(cPoolHandle<cEntity>()));
}

// Route steps over the primary waypoints: straight at a target in sight; else to the visible waypoint of
// least cost (squared cell distance plus its route length), and from its cell on by the target's next-hop
// table. A next hop outside the list counts as none: straight at the target.
TEST_F(cZombieSteerTest, RouteStepsWalkTheWaypointsTowardsATargetOutOfSight) {
    cZombie* zombie = Make(ZOMBIE_NORMAL, Centre(2, 2), "A");
    // In sight: straight there.
    cRecordTestPlayer& near = Target(3, 6);
    EXPECT_TRUE(SameVector(zombie->RouteStep(near.GetHandle()), near.GetPosition() - zombie->GetPosition()));

    // Behind the wall: the target's waypoint is 3 (8, 8); from (2, 2) only 0 and 1 are in sight, 0 costs
    // 36 + 6 and 1 costs 40 + 4.
    cRecordTestPlayer& behind = Target(8, 2);
    ASSERT_EQ(behind.GetVisibleGridPoint(), 3);
    EXPECT_TRUE(SameVector(zombie->RouteStep(behind.GetHandle()), Centre(2, 8) - zombie->GetPosition()));
    EXPECT_TRUE(SameVector(zombie->mRoamPoint, Centre(2, 8)));
    // Standing on waypoint 0: on to the target's next hop from it, 3 itself (the passage is one clear line).
    zombie->SetPosition(Centre(2, 8) + PVector3(0.3f, 0.0f, -0.2f));
    EXPECT_TRUE(SameVector(zombie->RouteStep(behind.GetHandle()), Centre(8, 8) - zombie->GetPosition()));
    EXPECT_TRUE(SameVector(zombie->mRoamPoint, Centre(8, 8)));
    // One cell on, waypoint 1 costs least (1 + 4): back towards the route, not to 0 (1 + 6).
    zombie->SetPosition(Centre(3, 8));
    EXPECT_TRUE(SameVector(zombie->RouteStep(behind.GetHandle()), Centre(4, 8) - zombie->GetPosition()));
    // Off the grid: straight.
    zombie->SetPosition(PVector3(-3.0f, 0.0f, 5.0f));
    EXPECT_TRUE(SameVector(zombie->RouteStep(behind.GetHandle()),
                           behind.GetPosition() - PVector3(-3.0f, 0.0f, 5.0f)));
}

TEST(cZombieRouteTables, ANextHopOutsideTheListCountsAsNone) {
    // The grid of the steering tests with waypoint 3's next hop from waypoint 0 damaged to 250.
    GridWriter grid(10, 10);
    for (int32_t row = 0; row <= 7; ++row) {
        grid.cell(5, row).walkable = false;
    }
    for (int32_t column : {2, 4, 6, 8}) {
        (void)grid.addPoint(0, column, 8);
    }
    std::string bytes = grid.bytes();
    const int32_t bad = 250;
    std::memcpy(&bytes[grid.pointTableOffset(0) + 3 * GridWriter::POINT_SIZE + 256 + 0 * 4], &bad, 4);

    cTestLevel test;
    test.files.files["grid"] = bytes;
    ASSERT_TRUE(test.LoadAll("grid"));
    cEntityBinding entities;
    entities.level = &test.level;
    cEntity::Bind(&entities);
    cZombie zombie;
    const uint16_t serial = cPoolSerial::Peek();
    cPoolSerial::Advance();
    (void)zombie.Init(cPoolHandle<cZombie>::Pack(0, serial), &zombie, test.level.CellToWorld(2, 8), nullptr);
    cRecordTestPlayer target;
    target.Place(test.level.CellToWorld(8, 2));
    target.FindVisibleGridPoint();
    ASSERT_EQ(target.GetVisibleGridPoint(), 3);
    EXPECT_TRUE(
        SameVector(zombie.RouteStep(target.GetHandle()), target.GetPosition() - zombie.GetPosition()));
    EXPECT_TRUE(SameVector(zombie.WanderRouteStep(test.level.GetPrimaryPoint(3)), PVector3(0.0f)));
    (void)zombie.Release();
    cEntity::Bind(nullptr);
}

// The cheapest waypoint is taken only where the line to it is clear: behind the wall (column 5, rows 0 to 7)
// waypoint 0 (6, 3) costs 4 from (4, 3) but is out of sight, 2 (6, 8) costs 25 + 4 + 5 and is out of sight
// as well, so the wanderer heads for 1 (4, 8) at 25 + 7; on the wall's other side 0 is in sight and wins.
TEST(cZombieRouteTables, AWandererSkipsCheaperWaypointsOutOfSight) {
    GridWriter grid(10, 10);
    for (int32_t row = 0; row <= 7; ++row) {
        grid.cell(5, row).walkable = false;
    }
    (void)grid.addPoint(0, 6, 3);
    (void)grid.addPoint(0, 4, 8);
    (void)grid.addPoint(0, 6, 8);
    cTestLevel test;
    test.files.files["grid"] = grid.bytes();
    ASSERT_TRUE(test.LoadAll("grid"));
    cEntityBinding entities;
    entities.level = &test.level;
    cEntity::Bind(&entities);
    struct Case {
        int32_t column;
        int32_t row;
        int32_t headFor; // the cell of the waypoint whose centre the step points at
        int32_t headForRow;
    };
    const Case cases[] = {{4, 3, 4, 8}, {6, 1, 6, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from (" << c.column << ", " << c.row << ")");
        cZombie zombie;
        const uint16_t serial = cPoolSerial::Peek();
        cPoolSerial::Advance();
        const PVector3 position = test.level.CellToWorld(c.column, c.row);
        (void)zombie.Init(cPoolHandle<cZombie>::Pack(0, serial), &zombie, position, nullptr);
        EXPECT_TRUE(SameVector(zombie.WanderRouteStep(test.level.GetPrimaryPoint(0)),
                               test.level.CellToWorld(c.headFor, c.headForRow) - position));
        (void)zombie.Release();
    }
    cEntity::Bind(nullptr);
}

// The super zombie's route over the secondary waypoints: with a route to its target's waypoint it follows the
// next hops (none left: it stops); without one it patrols on to the linked waypoint from its path waypoint's
// cell; without a path waypoint, or with a link to none, it heads straight for the target.
TEST_F(cZombieSteerTest, TheSuperZombieFollowsItsRouteOrPatrolsAndHeadsStraightWithoutALink) {
    cZombie* zombie = Make(ZOMBIE_SUPER, Centre(1, 1), "A");
    const cPoolHandle<cEntity> none;
    cRecordTestPlayer near;
    near.Place(Centre(3, 3));
    near.FindNearestGridPoint();
    ASSERT_EQ(near.GetNearestGridPoint(), 1);
    cRecordTestPlayer& cutOff = Target(8, 8);
    ASSERT_EQ(cutOff.GetNearestGridPoint(), 3);

    struct Case {
        const char* what;
        PVector3 at;
        int32_t path;
        const cRecordTestPlayer* target;
        PVector3 step; // from the zombie
        int32_t pathAfter;
    };
    const Case cases[] = {
        {"route, in 0's cell: on to 1", Centre(1, 1), 0, &near, Centre(3, 1), 1},
        {"route, on the way to 1", Centre(2, 1), 1, &near, Centre(3, 1), 1},
        {"route, in 1's cell: no hop left", Centre(3, 1), 1, &near, Centre(3, 1), 1},
        {"no route, in 1's cell: its link 0", Centre(3, 1), 1, &cutOff, Centre(1, 1), 0},
        {"no target, in 0's cell: its link 1", Centre(1, 1), 0, nullptr, Centre(3, 1), 1},
        {"a link to none: straight", Centre(0, 0), 2, &cutOff, Centre(8, 8), 2},
        {"no path waypoint: straight", Centre(2, 1), -1, &cutOff, Centre(8, 8), -1},
        {"no path waypoint, no target", Centre(2, 1), -1, nullptr, Centre(2, 1), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zombie->SetPosition(c.at);
        zombie->mPathWaypoint = c.path;
        const PVector3 step = zombie->SuperRouteStep(c.target != nullptr ? c.target->GetHandle() : none);
        const bool stops = std::string(c.what).find("no hop left") != std::string::npos;
        EXPECT_TRUE(SameVector(step, stops ? PVector3(0.0f) : c.step - c.at));
        EXPECT_EQ(zombie->mPathWaypoint, c.pathAfter);
    }
}

// Wandering draws a waypoint other than the last every fWanderTimer seconds; with fewer than two waypoints
// there is none to draw.
TEST_F(cZombieSteerTest, WanderingDrawsAWaypointButTheLast) {
    cZombie* zombie = Make(ZOMBIE_NORMAL, Centre(2, 2), "A");
    zombie->mWander = 1;
    std::set<const cGridPoint*> drawn;
    for (int draw = 0; draw < 60; ++draw) {
        zombie->mWanderTimer = 0.0f;
        zombie->UpdateWanderTarget(0.1f);
        EXPECT_FLOAT_EQ(zombie->mWanderTimer, 5.0f);
        drawn.insert(zombie->mpWanderWaypoint);
    }
    EXPECT_EQ(drawn,
              (std::set<const cGridPoint*>{test.level.GetPrimaryPoint(0), test.level.GetPrimaryPoint(1),
                                           test.level.GetPrimaryPoint(2)}));
    // Not yet due: kept. Wandering off: none.
    zombie->UpdateWanderTarget(1.0f);
    EXPECT_FLOAT_EQ(zombie->mWanderTimer, 4.0f);
    zombie->mWander = 0;
    zombie->UpdateWanderTarget(0.1f);
    EXPECT_EQ(zombie->mpWanderWaypoint, nullptr);

    GridWriter one(4, 4);
    (void)one.addPoint(0, 1, 1);
    Fresh();
    test.Unload();
    Load(one);
    cZombie* lonely = Make(ZOMBIE_NORMAL, Centre(2, 2), "B");
    lonely->mWander = 1;
    lonely->mWanderTimer = 0.0f;
    lonely->UpdateWanderTarget(0.1f);
    EXPECT_EQ(lonely->mpWanderWaypoint, nullptr);
    EXPECT_FLOAT_EQ(lonely->mWanderTimer, 5.0f);
}

// A pursuing zombie behind the wall walks round it over the waypoints and reaches its target, never standing
// on a blocked cell, in a bounded number of frames.
TEST_F(cZombieSteerTest, AZombieBehindAWallReachesItsTargetOverTheWaypoints) {
    for (int32_t kind : {ZOMBIE_NORMAL, ZOMBIE_CRAZY}) {
        SCOPED_TRACE(ZOMBIE_KIND_NAMES[kind]);
        Fresh();
        cZombie* zombie = Make(kind, Centre(2, 2), "A");
        Enter(zombie, cZombieStateIds::PURSUE);
        cRecordTestPlayer& goal = Target(8, 2);
        const float dt = 1.0f / 30.0f;
        int frames = 0;
        bool passed = false;
        for (; frames < 900 && (zombie->GetPosition() - goal.GetPosition()).lengthSquared() > 1.0f;
             ++frames) {
            cZombieModel& model = zombie->GetModel();
            model.Move(dt);                      // the pre-update pass
            zombie->Steer(goal.GetHandle(), dt); // the pursuit
            model.Update(dt);
            zombie->SetMatrix(PMatrix4::fromTransform3(model.GetWorldTransform()));
            zombie->SetMotion(model.GetVelocity());
            const cGridCell* cell = test.level.GetCellAt(zombie->GetPosition());
            ASSERT_NE(cell, nullptr);
            ASSERT_NE(cell->walkable, 0) << "frame " << frames;
            passed = passed || test.level.WorldToCell(zombie->GetPosition()) / 10 >= 8;
        }
        EXPECT_LT(frames, 900);
        EXPECT_TRUE(passed);
    }
}

} // namespace
