#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/math/PRandom.h"
#include "game/core/level/cLevel.h"
#include "game/core/level/script/cScriptRecords.h"
#include "game/core/level/script/cScriptVocabulary.h"
#include "game/player/cPlayerManager.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/tests/cZombieContentFixture.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

namespace VRDX {
void PrintTo(const PVector3& v, std::ostream* out) {
    *out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
} // namespace VRDX

using VRDX::PVector3;
using VRDX::Tools::GridWriter;

namespace {

// 20 / 19 as a single: how far from a blocked cell's centre a step out of it ends.
constexpr float K = 1.0526316f;

// A wall across the level at x = WALL_X: a slide that would cross it stops where a circle of the radius
// touches it, on the side it started from. Records the radius it was asked with; the other queries move
// freely.
class cWallCollision final : public cCollisionRole {
public:
    static constexpr float WALL_X = 9.0f;

    bool SlideMove(PVector3& position, const PVector3& target, float radius) override {
        radii.push_back(radius);
        const bool crosses = (position.x < WALL_X) != (target.x < WALL_X);
        const float stop = position.x < WALL_X ? WALL_X - radius : WALL_X + radius;
        position = target;
        if (crosses) {
            position.x = stop;
        }
        return crosses;
    }
    bool SweepMovePlayer(PVector3& position, const PVector3& target) override {
        return Free(position, target);
    }
    bool SweepMoveZombie(cZombie*, PVector3& position, const PVector3& target) override {
        return Free(position, target);
    }
    bool SegmentHitsShapes(PVector3& position, const PVector3& target, float) override {
        return Free(position, target);
    }
    bool SweepMoveGib(PVector3& position, const PVector3& target, float) override {
        return Free(position, target);
    }
    cPoolHandle<cEntity> FindKickable(const PVector3&, float) override { return cPoolHandle<cEntity>(); }

    std::vector<float> radii;

private:
    static bool Free(PVector3& position, const PVector3& target) {
        position = target;
        return false;
    }
};

/*
    A 10 x 10 grid (x and z from 0 to 20), every cell free but:
      (0, 0)            blocked (world zero's cell: (0, 0, 0) must not be searched)
      (2, 2)            blocked; its left neighbour (1, 2) walkable but not open, the others free
      (6, 2)            blocked; its up (6, 1) and left (5, 2) neighbours blocked, right (7, 2) walkable
                        but not open, below (6, 3) free: the first free neighbour in direction order is 2
      (6, 6)            blocked and walled in: no neighbour walkable and open
    The zombie manager runs over it with the recording roles, a player manager and the wall collision, its
    pools loaded from the demo content (a zombie is only made with a body).
*/
class cZombieSpawnTest : public ::testing::Test {
protected:
    void SetUp() override {
        GridWriter grid(10, 10);
        grid.cell(0, 0).walkable = false;
        grid.cell(2, 2).walkable = false;
        grid.cell(1, 2).open = false;
        grid.cell(6, 2).walkable = false;
        grid.cell(6, 1).walkable = false;
        grid.cell(5, 2).walkable = false;
        grid.cell(7, 2).open = false;
        for (int32_t row = 5; row <= 7; ++row) {
            for (int32_t column = 5; column <= 7; ++column) {
                grid.cell(column, row).open = false;
            }
        }
        grid.cell(6, 6).walkable = false;
        grid.cell(5, 6).walkable = false;       // the side it would leave by: not walkable either
        test.files.files["grid"] = grid.bytes();
        ASSERT_TRUE(test.LoadAll("grid"));
        ASSERT_NO_FATAL_FAILURE(ground.Start());

        entities.level = &test.level;
        entities.zombies = &roles.zombies;
        entities.fires = &roles.fires;
        cEntity::Bind(&entities);

        cPlayerBinding players;
        players.roles = roles.Roles();
        this->players.Bind(players);
        this->players.Reset();

        cZombieBinding binding;
        binding.roles = roles.Roles();
        binding.roles.collision = &wall;
        binding.players = &this->players;
        ground.Fill(binding);
        zombies.Bind(binding);
        ASSERT_NO_FATAL_FAILURE(ground.Load(zombies));
        // The load binds the spawn points from its script (none here) and the ground to the level's start.
        log.Clear();
    }
    void TearDown() override {
        zombies.GetPool().ReleaseAll();
        zombies.GetPool().Clear();
        players.GetPool().Clear();
        zombies.SetDraw(VRDX::random15);
        cEntity::Bind(nullptr);
        ground.Stop(zombies);
    }

    PVector3 Centre(int32_t column, int32_t row) const { return test.level.CellToWorld(column, row); }

    // The positions of the live zombies, in slot order.
    std::vector<PVector3> Zombies() {
        std::vector<PVector3> at;
        for (int32_t slot = 0; slot < cZombieManager::ZOMBIE_COUNT; ++slot) {
            const cZombieManager::cPool::Handle zombie = zombies.GetPool().GetHandle((uint16_t)slot);
            if (zombie.IsValid()) {
                at.push_back(zombie.Get()->GetPosition());
            }
        }
        return at;
    }

    // A spawn point of the index on the cell, assigned its level object.
    cZombieSpawnPoint& Point(int32_t index, int32_t column, int32_t row, bool burning) {
        cLevelObject& object = objects[index];
        object = {};
        object.burning = burning ? 1 : 0;
        object.column = column;
        object.row = row;
        object.kind = LEVEL_OBJECT_ZOMBIE_SPAWN;
        object.spawnPoint = index;
        cZombieSpawnPoint& point = zombies.GetSpawnPoint(index);
        point.Assign(&object);
        return point;
    }

    cZombieContentGround ground;
    cCallLog log;
    cRecordingRoles roles{log};
    cWallCollision wall;
    cTestLevel test;
    cEntityBinding entities;
    cPlayerManager players;
    cZombieManager zombies;
    cLevelObject objects[8] = {};              // by spawn-point index
};

bool IsZero(const PVector3& p) { return p.x == 0.0f && p.y == 0.0f && p.z == 0.0f; }

// ---------------------------------------------------------------------------------------------------------
// The search

// Where a position ends: kept in a free cell; out of a blocked one towards the side it lies on (the diagonal
// only when both offsets are above 0.5), into the neighbour when that is walkable, else into the first free
// neighbour in direction order; onto the border when off the grid; (0, 0, 0) when there is no place.
TEST_F(cZombieSpawnTest, TheSearchMovesAPositionOutOfABlockedCell) {
    const PVector3 blocked = Centre(2, 2);      // (5, 5)
    const PVector3 ordered = Centre(6, 2);      // (13, 5)
    const PVector3 walled = Centre(6, 6);       // (13, 13)
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // What a case expects of each coordinate: kept, the centre's plus or minus K, or zero.
    enum eAxis { KEEP, MINUS, PLUS, ZERO };
    struct Case {
        const char* name;
        PVector3 from;
        eAxis x;
        eAxis z;
        PVector3 centre;
    };
    const Case cases[] = {
        {"a free cell", PVector3(3.3f, 0.5f, 7.7f), KEEP, KEEP, blocked},
        {"world zero, in a blocked cell", PVector3(0.0f, 0.0f, 0.0f), KEEP, KEEP, blocked},
        {"0.2 left: into a walkable, not open, neighbour", PVector3(4.8f, 0.0f, 5.0f), MINUS, KEEP, blocked},
        {"0.8 left and below: direction 7", PVector3(4.2f, 0.0f, 4.2f), MINUS, MINUS, blocked},
        {"0.8 right and below: direction 4", PVector3(5.8f, 0.0f, 4.2f), PLUS, MINUS, blocked},
        {"0.8 right and above: direction 5", PVector3(5.8f, 0.0f, 5.8f), PLUS, PLUS, blocked},
        {"0.8 left and above: direction 6", PVector3(4.2f, 0.0f, 5.8f), MINUS, PLUS, blocked},
        {"0.6 and exactly 0.5: not diagonal", PVector3(4.4f, 0.0f, 4.5f), MINUS, KEEP, blocked},
        {"|dz| = |dx|: along x", PVector3(5.3f, 0.0f, 5.3f), PLUS, KEEP, blocked},
        {"|dz| > |dx|, below: direction 0", PVector3(4.9f, 0.0f, 4.8f), KEEP, MINUS, blocked},
        {"|dz| > |dx|, above: direction 2", PVector3(5.1f, 0.0f, 5.2f), KEEP, PLUS, blocked},
        {"the centre itself: direction 1", PVector3(5.0f, 0.0f, 5.0f), PLUS, KEEP, blocked},
        {"left side blocked: first free of 0 to 7 is 2", PVector3(12.8f, 0.0f, 5.1f), KEEP, PLUS, ordered},
        {"no free neighbour", PVector3(12.8f, 0.0f, 13.0f), ZERO, ZERO, walled},
        {"off both axes", PVector3(-3.0f, 0.0f, -3.0f), ZERO, ZERO, blocked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PVector3 at = zombies.FindSpawnPosition(c.from);
        if (c.x == ZERO) {
            EXPECT_TRUE(IsZero(at)) << ::testing::PrintToString(at);
            continue;
        }
        EXPECT_EQ(at.y, c.from.y);
        if (c.x == KEEP) {
            EXPECT_EQ(at.x, c.from.x);
        } else {
            EXPECT_FLOAT_EQ(at.x, c.centre.x + (c.x == PLUS ? K : -K));
        }
        if (c.z == KEEP) {
            EXPECT_EQ(at.z, c.from.z);
        } else {
            EXPECT_FLOAT_EQ(at.z, c.centre.z + (c.z == PLUS ? K : -K));
        }
    }

    // Off the grid on one axis: onto the centre line of the border column or row (from world zero), then
    // searched there.
    struct Clamp {
        PVector3 from;
        PVector3 to;
    };
    const Clamp clamps[] = {
        {PVector3(-3.0f, 0.5f, 7.0f), PVector3(1.0f, 0.5f, 7.0f)},
        {PVector3(25.0f, 0.0f, 7.0f), PVector3(19.0f, 0.0f, 7.0f)},
        {PVector3(7.0f, 0.0f, 40.0f), PVector3(7.0f, 0.0f, 19.0f)},
        {PVector3(1.5f, 0.0f, -2.0f), PVector3(1.5f + K - 0.5f, 0.0f, 1.0f)},   // onto cell (0, 0), blocked
        {PVector3(nan, 0.0f, 7.0f), PVector3(19.0f, 0.0f, 7.0f)},                // not below 0: the far side
    };
    for (const Clamp& c : clamps) {
        const PVector3 at = zombies.FindSpawnPosition(c.from);
        EXPECT_FLOAT_EQ(at.x, c.to.x) << ::testing::PrintToString(c.from);
        EXPECT_EQ(at.y, c.to.y) << ::testing::PrintToString(c.from);
        EXPECT_FLOAT_EQ(at.z, c.to.z) << ::testing::PrintToString(c.from);
    }
}

// The two steps on their own: the offsets come (dz, dx); any other direction keeps the position; a cell off
// the grid has no free neighbour, a free cell keeps it.
TEST_F(cZombieSpawnTest, TheStepsTakeTheOffsetsZFirst) {
    const PVector3 p(4.7f, 0.25f, 5.4f);        // in cell (2, 2): dx = 0.3, dz = -0.4
    const float dz = 5.0f - p.z;
    const float dx = 5.0f - p.x;
    struct Step {
        int32_t direction;
        float x;
        float z;
    };
    const Step steps[] = {
        {0, p.x, p.z + dz - K},      {1, p.x + dx + K, p.z},      {2, p.x, p.z + dz + K},
        {3, p.x + dx - K, p.z},      {4, p.x + dx + K, p.z + dz - K}, {5, p.x + dx + K, p.z + dz + K},
        {6, p.x + dx - K, p.z + dz + K}, {7, p.x + dx - K, p.z + dz - K}, {8, p.x, p.z},
        {-1, p.x, p.z},
    };
    for (const Step& s : steps) {
        const PVector3 at = zombies.StepIntoNeighbour(dz, dx, p, s.direction);
        EXPECT_EQ(at.x, s.x) << s.direction;
        EXPECT_EQ(at.y, p.y) << s.direction;
        EXPECT_EQ(at.z, s.z) << s.direction;
    }

    EXPECT_TRUE(IsZero(zombies.FindFreeNeighbour(dz, dx, p, -1)));
    EXPECT_TRUE(IsZero(zombies.FindFreeNeighbour(dz, dx, p, test.level.GetCellCount())));
    const PVector3 kept = zombies.FindFreeNeighbour(dz, dx, p, 3);   // cell 3 is free
    EXPECT_EQ(kept.x, p.x);
    EXPECT_EQ(kept.z, p.z);
    // Cell (2, 2): direction 0, (2, 1), is the first free neighbour.
    const PVector3 up = zombies.FindFreeNeighbour(dz, dx, p, 22);
    EXPECT_EQ(up.x, p.x);
    EXPECT_EQ(up.z, p.z + dz - K);
    // Pushed left: (1, 2) is walkable (not open), so the push steps into it, the free search would not.
    const PVector3 left = zombies.PushToNeighbour(3, dz, dx, 22, p);
    EXPECT_EQ(left.x, p.x + dx - K);
    EXPECT_EQ(left.z, p.z);
}

// A formation member: the search, then from the nearest live player towards the place found, stopped by the
// first wall (radius 1.0); without a player, nothing where the search found no place.
TEST_F(cZombieSpawnTest, AFormationMemberStandsWhereTheSlideFromThePlayerStops) {
    const cSpawnParameters normal{ZOMBIE_NORMAL, ZOMBIE_GRADE_NORMAL};
    const PVector3 walledIn(12.8f, 0.0f, 13.0f);

    zombies.Spawn(PVector3(16.0f, 0.0f, 3.0f), normal);          // no player: where the search put it
    ASSERT_EQ(Zombies().size(), 1u);
    EXPECT_EQ(Zombies()[0].x, 16.0f);
    EXPECT_EQ(Zombies()[0].z, 3.0f);
    zombies.Spawn(walledIn, normal);                             // no place: nothing
    EXPECT_EQ(Zombies().size(), 1u);
    EXPECT_TRUE(wall.radii.empty());

    const cPoolHandle<cPlayer> player = players.CreatePlayer(PVector3(3.0f, 0.0f, 3.0f), 0);
    ASSERT_TRUE(player.IsValid());
    zombies.GetPool().Clear();
    zombies.Spawn(PVector3(16.0f, 0.0f, 3.0f), normal);          // beyond the wall at x = 9
    ASSERT_EQ(Zombies().size(), 1u);
    EXPECT_EQ(Zombies()[0].x, cWallCollision::WALL_X - 1.0f);
    EXPECT_EQ(Zombies()[0].z, 3.0f);
    ASSERT_EQ(wall.radii.size(), 1u);
    EXPECT_EQ(wall.radii[0], 1.0f);
    zombies.Spawn(PVector3(6.0f, 0.0f, 7.0f), normal);           // on the player's side: all the way
    ASSERT_EQ(Zombies().size(), 2u);
    EXPECT_EQ(Zombies()[1].x, 6.0f);
    EXPECT_EQ(Zombies()[1].z, 7.0f);
}

// ---------------------------------------------------------------------------------------------------------
// Spawn points

// The draws of the spread: x first, then z.
int32_t gSpreadDraws[2] = {};
int32_t gSpreadDrawCount = 0;
int32_t NextSpreadDraw() { return gSpreadDraws[gSpreadDrawCount++ % 2]; }

TEST_F(cZombieSpawnTest, APointSpreadsItsZombiesWithinPointFourOfItsCellCentre) {
    cZombieSpawnPoint& point = Point(7, 3, 8, false);
    cSpawnRecord record = {};
    record.zombieKind = ZOMBIE_RUSHER;
    record.difficulty = ZOMBIE_GRADE_HARD;
    const PVector3 centre = Centre(3, 8);       // (7, 17)

    // The extremes of the draws, and which axis draws first.
    zombies.SetDraw(NextSpreadDraw);
    struct Draw {
        int32_t first;
        int32_t second;
        float x;
        float z;
    };
    const Draw draws[] = {
        {0, VRDX::kRandomMax, centre.x - 0.4f, centre.z + 0.4f},
        {VRDX::kRandomMax, 0, centre.x + 0.4f, centre.z - 0.4f},
    };
    for (const Draw& d : draws) {
        zombies.GetPool().Clear();
        gSpreadDraws[0] = d.first;
        gSpreadDraws[1] = d.second;
        gSpreadDrawCount = 0;
        EXPECT_FALSE(point.Spawn(record));
        ASSERT_EQ(Zombies().size(), 1u);
        EXPECT_FLOAT_EQ(Zombies()[0].x, d.x);
        EXPECT_EQ(Zombies()[0].y, 0.0f);
        EXPECT_FLOAT_EQ(Zombies()[0].z, d.z);
        EXPECT_EQ(gSpreadDrawCount, 2);
        const cZombieManager::cPool::Handle zombie = zombies.GetPool().GetHandle(0);
        EXPECT_EQ(zombie.Get()->state.kind, ZOMBIE_RUSHER);
        EXPECT_EQ(zombie.Get()->mHealthGrade, ZOMBIE_GRADE_HARD);
    }

    // 1,000 zombies from the game's generator, in rounds of a full pool: all within 0.4 on both axes, and
    // spread (not all on one spot).
    zombies.SetDraw(VRDX::random15);
    VRDX::seedRandom(57);
    float lowX = centre.x;
    float highX = centre.x;
    for (int round = 0; round < 10; ++round) {
        zombies.GetPool().Clear();
        for (int i = 0; i < cZombieManager::ZOMBIE_COUNT; ++i) {
            EXPECT_FALSE(point.Spawn(record));
        }
        const std::vector<PVector3> at = Zombies();
        ASSERT_EQ(at.size(), (size_t)cZombieManager::ZOMBIE_COUNT);
        for (const PVector3& p : at) {
            EXPECT_LE(std::fabs(p.x - centre.x), 0.4f + 1e-5f);
            EXPECT_LE(std::fabs(p.z - centre.z), 0.4f + 1e-5f);
            lowX = std::min(lowX, p.x);
            highX = std::max(highX, p.x);
        }
    }
    EXPECT_GT(highX - lowX, 0.7f);
    EXPECT_TRUE(point.IsActive());               // a point spawns as often as it is named
}

// A burning point sets each new zombie on fire, credited to player 0; none when nothing was made: the 101st
// request with 100 live, or a zombie the manager refuses (the EXPLODER cap).
TEST_F(cZombieSpawnTest, ABurningPointIgnitesWhatItSpawnsAndTheHundredAndFirstSpawnsNothing) {
    cZombieSpawnPoint& burning = Point(0, 4, 4, true);
    cZombieSpawnPoint& plain = Point(1, 8, 1, false);
    cSpawnRecord record = {};
    record.zombieKind = ZOMBIE_NORMAL;

    for (int32_t slot = 0; slot < cZombieManager::ZOMBIE_COUNT; ++slot) {
        const cEntity* zombie = &zombies.GetPool().Record(slot);
        log.Label(zombie, "zombie" + std::to_string(slot));
    }
    EXPECT_FALSE(burning.Spawn(record));
    ASSERT_EQ(Zombies().size(), 1u);
    EXPECT_EQ(log.Starting("IgniteCharacter"), std::vector<std::string>{"IgniteCharacter zombie0 0"});
    log.Clear();
    EXPECT_FALSE(plain.Spawn(record));
    EXPECT_TRUE(log.Starting("IgniteCharacter").empty());

    while (zombies.GetPool().Count() < cZombieManager::ZOMBIE_COUNT) {
        EXPECT_FALSE(plain.Spawn(record));
    }
    log.Clear();
    EXPECT_FALSE(burning.Spawn(record));         // the 101st
    EXPECT_FALSE(plain.Spawn(record));
    zombies.Spawn(Centre(1, 1), cSpawnParameters{ZOMBIE_NORMAL, ZOMBIE_GRADE_NORMAL});
    EXPECT_EQ(zombies.GetPool().Count(), cZombieManager::ZOMBIE_COUNT);
    EXPECT_TRUE(log.Starting("IgniteCharacter").empty());

    zombies.GetPool().Clear();
    record.zombieKind = ZOMBIE_EXPLODER;
    for (int i = 0; i < 12; ++i) {
        EXPECT_FALSE(burning.Spawn(record));
    }
    EXPECT_EQ(zombies.GetPool().Count(), 10);   // iMaxExploderZombies
    EXPECT_EQ(log.Starting("IgniteCharacter").size(), 10u);
}

} // namespace
