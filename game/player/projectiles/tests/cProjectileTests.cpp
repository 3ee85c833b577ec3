#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/core/entity/cEntityBinding.h"
#include "game/core/level/cLevel.h"
#include "game/player/projectiles/cProjectileManager.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using namespace VRDX;

namespace {

// A wall across the level at x = wallX: a segment that reaches or crosses it stops there. Every segment asked
// about is kept.
class cWallCollision final : public cCollisionRole {
public:
    bool SlideMove(PVector3& position, const PVector3& target, float) override { return Free(position, target); }
    bool SweepMovePlayer(PVector3& position, const PVector3& target) override { return Free(position, target); }
    bool SweepMoveZombie(cZombie*, PVector3& position, const PVector3& target) override {
        return Free(position, target);
    }
    bool SegmentHitsShapes(PVector3& position, const PVector3& target, float radius) override {
        segments.push_back({position, target});
        radii.push_back(radius);
        if ((position.x - wallX) * (target.x - wallX) <= 0.0f && position.x != target.x) {
            position = PVector3(wallX, target.y, target.z);
            return true;
        }
        position = target;
        return false;
    }
    bool SweepMoveGib(PVector3& position, const PVector3& target, float) override { return Free(position, target); }
    cPoolHandle<cEntity> FindKickable(const PVector3&, float) override { return cPoolHandle<cEntity>(); }

    float wallX = 1000.0f;
    std::vector<std::pair<PVector3, PVector3>> segments;
    std::vector<float> radii;

private:
    static bool Free(PVector3& position, const PVector3& target) {
        position = target;
        return false;
    }
};

// A shooter's contact handler: what it was offered, in order; it accepts the entities in accept.
class cContactRecorder final : public cContactHandler {
public:
    bool OnContact(const cPoolHandle<cEntity>& projectile, const cPoolHandle<cEntity>& entity) override {
        projectiles.push_back(projectile.record);
        offered.push_back(entity.record);
        return accept.count(entity.record) > 0;
    }

    std::set<const cEntity*> accept;
    std::vector<const cEntity*> offered;
    std::vector<const cEntity*> projectiles;
};

// An entity of the given kind flags listed in the level cell under it.
class cTarget final : public cEntity {
public:
    void Place(const PVector3& position, uint32_t kind) {
        const uint16_t serial = cPoolSerial::Peek();
        cPoolSerial::Advance();
        (void)Init(this, serial, 0, position);
        SetKindFlags(kind);
    }
};

// The heap rows the model pools take their items from.
const cHeapConfig PROJECTILE_TEST_HEAPS[HEAP_CHARACTERS + 1] = {
    {HEAP_KIND_LINEAR, "Static Heap", 0},
    {HEAP_KIND_LINEAR, "Graphics", 0},
    {HEAP_KIND_LINEAR, "Characters", 1 << 18},
};

/*
    A projectile manager over an open 16 x 12 grid (cells 2 units wide from the origin), with a wall
    collision, the recording fire role and model pools whose items have no node (no asset table or render
    list): a shot takes and returns models, nothing is drawn.
*/
class cProjectileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const Tools::GridWriter grid(16, 12);
        test.files.files["grid"] = grid.bytes();
        ASSERT_TRUE(test.LoadAll("grid"));
        entities.level = &test.level;
        entities.fires = &roles.fires;
        cEntity::Bind(&entities);
        ASSERT_TRUE(heaps.Setup(PROJECTILE_TEST_HEAPS, HEAP_CHARACTERS + 1));
        cProjectileManager::cBinding binding;
        binding.models.heaps = &heaps;
        binding.collision = &wall;
        binding.fires = &roles.fires;
        manager.Bind(binding);
        manager.Reset();
        ASSERT_TRUE(manager.LoadAssets());
        log.Clear();
    }
    void TearDown() override {
        (void)manager.GetPool().ReleaseAll();
        cEntity::Bind(nullptr);
    }

    // A shot along +x from the point at speed 10 (per second), range and radii as given.
    cProjectile* Shoot(const PVector3& from, int32_t kind, float range, float muzzleRadius, float step = 0.0f,
                       cContactHandler* handler = nullptr) {
        cProjectileShot shot;
        shot.kind = kind;
        shot.position = from;
        shot.direction = PVector3(1.0f, 0.0f, 0.0f);
        shot.range = range;
        shot.speed = 10.0f;
        shot.muzzleRadius = muzzleRadius;
        shot.handler = handler;
        shot.step = step;
        return manager.Launch(shot);
    }

    std::vector<std::string> Ignited() const { return log.Starting("IgniteCell"); }

    cCallLog log;
    cRecordingRoles roles{log};
    cTestLevel test;
    cHeapManager heaps;
    cEntityBinding entities;
    cWallCollision wall;
    cProjectileManager manager;
    // Entities listed in the level's cells; they outlive the shots, which leave those cells at tear-down.
    cTarget targets[6];
};

// The curves of the distance flown, against values worked out by hand.
TEST_F(cProjectileTest, HitRadiusModelScaleAndFlameRiseFollowTheirCurves) {
    struct cCase {
        int32_t kind;
        float range;
        float muzzle;
        float growth;
        float d;
        float radius;
        float scale;
        float rise;
    };
    const cCase cases[] = {
        // A flame of range 10: 0.15 up to 5 units, then out to 0.5; its model from 1/3 to 1 to 1/0.3.
        {4, 10.0f, 0.0f, 0.0f, 0.0f, 0.15f, 1.0f / 3.0f, 0.0f},
        {4, 10.0f, 0.0f, 0.0f, 2.5f, 0.15f, 2.0f / 3.0f, 0.0f},
        {4, 10.0f, 0.0f, 0.0f, 5.0f, 0.15f, 1.0f, 0.0f},
        {4, 10.0f, 0.0f, 0.0f, 7.5f, 0.325f, 0.65f / 0.3f, 1.0f},
        {4, 10.0f, 0.0f, 0.0f, 10.0f, 0.5f, 1.0f / 0.3f, 2.0f},
        // Past the range the curves hold their end values.
        {4, 10.0f, 0.0f, 0.0f, 12.0f, 0.5f, 1.0f / 0.3f, 2.0f},
        // A flame whose range does not reach past 5 is at the end of its curves beyond 5 (no division by 0).
        {4, 5.0f, 0.0f, 0.0f, 6.0f, 0.5f, 1.0f / 0.3f, 2.0f},
        {4, 3.0f, 0.0f, 0.0f, 5.5f, 0.5f, 1.0f / 0.3f, 2.0f},
        {4, 3.0f, 0.0f, 0.0f, 2.0f, 0.15f, 0.6f, 0.0f},
        // The sound wave grows with the distance; the others by their own radius and growth.
        {5, 20.0f, 0.0f, 0.0f, 4.0f, 2.1f, 4.1f, 0.0f},
        {1, 20.0f, 0.2f, 0.05f, 4.0f, 0.4f, 0.6666666f, 0.0f},
        {6, 20.0f, 0.0f, 0.5f, 2.0f, 1.0f, 0.6666666f, 0.0f},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " range " + std::to_string(c.range) + " d " +
                     std::to_string(c.d));
        cProjectileShot shot;
        shot.kind = c.kind;
        shot.position = PVector3(3.0f, 0.0f, 3.0f);
        shot.direction = PVector3(1.0f, 0.0f, 0.0f);
        shot.range = c.range;
        shot.speed = 1.0f;
        shot.muzzleRadius = c.muzzle;
        shot.radiusGrowth = c.growth;
        cProjectile* projectile = manager.Launch(shot);
        ASSERT_NE(projectile, nullptr);
        EXPECT_NEAR(projectile->GetHitRadius(c.d), c.radius, 1e-5f);
        EXPECT_NEAR(projectile->GetModelScale(c.d), c.scale, 1e-5f);
        EXPECT_NEAR(projectile->GetFlameRise(c.d), c.rise, 1e-5f);
        manager.Free(*projectile);
    }
}

// The shooter's step sets a shot back within the frame; its distance counts both moves.
TEST_F(cProjectileTest, StepCountsTheMoveWhateverItsSign) {
    cProjectile* shot = Shoot(PVector3(3.0f, 0.0f, 3.0f), 1, 50.0f, 0.1f, -0.04f);
    ASSERT_NE(shot, nullptr);
    EXPECT_NEAR(shot->GetPosition().x, 2.6f, 1e-5f);
    EXPECT_NEAR(shot->GetDistance(), 0.4f, 1e-5f);
    manager.Update(0.1f);
    EXPECT_NEAR(shot->GetPosition().x, 3.6f, 1e-5f);          // where 0.06 s of flight puts it
    EXPECT_NEAR(shot->GetDistance(), 1.4f, 1e-5f);
    // Launched along its direction: the third axis forward, the first horizontal across it.
    EXPECT_NEAR(shot->GetForward().x, 1.0f, 1e-6f);
    EXPECT_NEAR(shot->GetSide().y, 0.0f, 1e-6f);
    EXPECT_NEAR(dot(shot->GetSide(), shot->GetForward()), 0.0f, 1e-6f);
}

// The first frame's move, the shooter's step included, is never tested against the level; later frames test
// their own segment, and a hit finishes the shot, which the same update releases.
TEST_F(cProjectileTest, TheFirstMoveIsNotTestedAgainstTheLevel) {
    wall.wallX = 3.5f;                          // inside the first move (3.0 to 4.0)
    cProjectile* shot = Shoot(PVector3(3.0f, 0.0f, 3.0f), 1, 50.0f, 0.1f);
    ASSERT_NE(shot, nullptr);
    manager.Update(0.1f);
    EXPECT_TRUE(wall.segments.empty());
    EXPECT_FALSE(shot->IsFinished());
    EXPECT_EQ(manager.GetPool().Count(), 1);
    manager.Update(0.1f);                       // 4.0 to 5.0: the wall lies behind
    ASSERT_EQ(wall.segments.size(), 1u);
    EXPECT_NEAR(wall.segments[0].first.x, 4.0f, 1e-5f);
    EXPECT_NEAR(wall.segments[0].second.x, 5.0f, 1e-5f);
    EXPECT_EQ(wall.radii[0], 1.0f);
    EXPECT_EQ(manager.GetPool().Count(), 1);

    wall.wallX = 5.5f;                          // crossed by the next frame's segment
    manager.Update(0.1f);
    EXPECT_EQ(manager.GetPool().Count(), 0);
    ASSERT_EQ(wall.segments.size(), 2u);
    EXPECT_NEAR(wall.segments[1].first.x, 5.0f, 1e-5f);
    EXPECT_NEAR(wall.segments[1].second.x, 6.0f, 1e-5f);
}

// A shot ends at its range: range 0 on its first update, without moving; a longer one once it has flown it.
TEST_F(cProjectileTest, RangeEndsTheFlight) {
    cProjectile* still = Shoot(PVector3(3.0f, 0.0f, 3.0f), 1, 0.0f, 0.1f);
    ASSERT_NE(still, nullptr);
    manager.Update(0.1f);
    EXPECT_TRUE(still->IsFinished());
    EXPECT_EQ(manager.GetPool().Count(), 0);

    cProjectile* shot = Shoot(PVector3(3.0f, 0.0f, 3.0f), 1, 2.5f, 0.1f);
    ASSERT_NE(shot, nullptr);
    int frames = 0;
    while (manager.GetPool().Count() > 0 && frames < 10) {
        manager.Update(0.1f);
        ++frames;
    }
    EXPECT_EQ(frames, 4);                       // 1, 2, 3 units flown; the fourth update finds it past 2.5
}

// Contacts: only players, zombies and props inside the box round this frame's segment are offered, in the
// cells' list order, until one is accepted; a solid shot is then spent, a flame flies on.
TEST_F(cProjectileTest, ASolidShotIsSpentOnItsFirstAcceptedContact) {
    cTarget& first = targets[0];
    cTarget& second = targets[1];
    cTarget& third = targets[2];
    cTarget& behind = targets[3];
    cTarget& aside = targets[4];
    cTarget& weapon = targets[5];
    first.Place(PVector3(3.5f, 0.0f, 3.0f), cEntity::KIND_ZOMBIE);
    second.Place(PVector3(3.6f, 0.0f, 3.2f), cEntity::KIND_PROP);
    third.Place(PVector3(3.7f, 0.0f, 3.0f), cEntity::KIND_PLAYER);
    behind.Place(PVector3(2.0f, 0.0f, 3.0f), cEntity::KIND_ZOMBIE);      // 1 behind the muzzle, r = 0.6
    aside.Place(PVector3(3.5f, 0.0f, 3.7f), cEntity::KIND_ZOMBIE);       // 0.7 to the side
    weapon.Place(PVector3(3.5f, 0.0f, 3.0f), cEntity::KIND_WEAPON);
    cContactRecorder handler;
    handler.accept = {&second};

    cProjectile* shot = Shoot(PVector3(3.0f, 0.0f, 3.0f), 1, 50.0f, 0.1f, 0.0f, &handler);
    ASSERT_NE(shot, nullptr);
    manager.Update(0.1f);
    EXPECT_EQ(handler.offered, (std::vector<const cEntity*>{&first, &second}));
    EXPECT_EQ(handler.projectiles, (std::vector<const cEntity*>{shot, shot}));
    EXPECT_EQ(manager.GetPool().Count(), 0);

    // A flame (no muzzle radius) stops contacting for the frame but flies on, and is offered again later.
    handler.offered.clear();
    cProjectile* flame = Shoot(PVector3(3.0f, 0.0f, 3.0f), 4, 50.0f, 0.0f, -0.1f, &handler);
    ASSERT_NE(flame, nullptr);
    manager.Update(0.1f);
    EXPECT_EQ(handler.offered, (std::vector<const cEntity*>{&first, &second}));
    EXPECT_EQ(manager.GetPool().Count(), 1);

    // Without a handler nothing is offered.
    cContactRecorder unused;
    flame->SetContactHandler(nullptr);
    handler.offered.clear();
    manager.Update(0.0f);
    EXPECT_TRUE(handler.offered.empty());
}

// When this frame's segment leaves one cell for another, both 3 x 3 blocks are searched: an entity they share
// is offered twice while it is not accepted; one that only the current block reaches is offered once.
TEST_F(cProjectileTest, AnEntityBothBlocksCoverIsOfferedTwice) {
    cTarget& shared = targets[0];
    cTarget& ahead = targets[1];
    shared.Place(PVector3(5.0f, 0.0f, 3.0f), cEntity::KIND_ZOMBIE);     // cell (2, 1): in both blocks
    ahead.Place(PVector3(7.5f, 0.0f, 3.0f), cEntity::KIND_ZOMBIE);      // cell (3, 1): only the current block
    cContactRecorder handler;
    cProjectile* shot = Shoot(PVector3(3.0f, 0.0f, 3.0f), 1, 50.0f, 0.1f, 0.0f, &handler);
    ASSERT_NE(shot, nullptr);
    manager.Update(0.04f);                      // first frame: 3.0 to 3.4, both out of reach
    EXPECT_TRUE(handler.offered.empty());
    manager.Update(0.4f);                       // 3.4 to 7.4: from cell (1, 1) to cell (3, 1)
    EXPECT_NEAR(shot->GetPreviousPosition().x, 3.4f, 1e-5f);
    EXPECT_EQ(handler.offered, (std::vector<const cEntity*>{&shared, &shared, &ahead}));

    // Accepted in the first block, it is not offered again, and the solid shot is spent.
    manager.Free(*shot);
    handler.offered.clear();
    handler.accept = {&shared};
    cProjectile* next = Shoot(PVector3(3.4f, 0.0f, 3.0f), 1, 50.0f, 0.1f, 0.0f, &handler);
    ASSERT_NE(next, nullptr);
    manager.Update(0.0f);                       // first frame, standing: nothing within reach
    EXPECT_TRUE(handler.offered.empty());
    manager.Update(0.4f);
    EXPECT_EQ(handler.offered, (std::vector<const cEntity*>{&shared}));
    EXPECT_EQ(manager.GetPool().Count(), 0);
}

// Shots that are not solid set fire to the cell under them each frame; solid shots never do.
TEST_F(cProjectileTest, FlamesIgniteTheCellsTheyCross) {
    cProjectile* flame = Shoot(PVector3(1.0f, 0.0f, 3.0f), 4, 10.0f, 0.0f);
    ASSERT_NE(flame, nullptr);
    cProjectile* bullet = Shoot(PVector3(1.0f, 0.0f, 5.0f), 1, 10.0f, 0.1f);
    ASSERT_NE(bullet, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        manager.Update(0.2f);                   // 2 units a frame: one cell on each time
    }
    const int32_t row = 1 * 16;
    EXPECT_EQ(Ignited(), (std::vector<std::string>{"IgniteCell " + std::to_string(row + 1),
                                                   "IgniteCell " + std::to_string(row + 2),
                                                   "IgniteCell " + std::to_string(row + 3)}));
    // Off the grid nothing is asked: only the first flame's cell, again.
    log.Clear();
    cProjectile* outside = Shoot(PVector3(-5.0f, 0.0f, 3.0f), 4, 10.0f, 0.0f, 0.0f);
    ASSERT_NE(outside, nullptr);
    manager.StepProjectiles(0.0f);
    EXPECT_EQ(Ignited(), (std::vector<std::string>{"IgniteCell " + std::to_string(row + 3)}));
}

// Kinds 0 to 5 take a model from their pool and give it back; 6 and 7 (and unknown kinds) fly without one.
// A full projectile pool launches nothing.
TEST_F(cProjectileTest, ModelsByKindAndAFullPool) {
    for (int32_t kind = 0; kind < 9; ++kind) {
        SCOPED_TRACE(kind);
        cModelPool* pool = manager.GetModelPool(kind);
        const int32_t before = pool != nullptr ? pool->GetFreeCount() : 0;
        cProjectile* shot = Shoot(PVector3(3.0f, 0.0f, 3.0f), kind, 50.0f, 0.1f);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->GetModel() != nullptr, kind < 6);
        if (kind < 6) {
            EXPECT_EQ(pool->GetFreeCount(), before - 1);
        }
        manager.Update(0.1f);
        manager.Update(0.1f);
        manager.Free(*shot);
        if (pool != nullptr) {
            EXPECT_EQ(pool->GetFreeCount(), before);
        }
    }
    EXPECT_EQ(manager.GetModelPool(4)->GetCapacity(), 200);
    EXPECT_EQ(manager.GetModelPool(0)->GetCapacity(), 100);
    EXPECT_EQ(manager.GetModelPool(6)->GetCapacity(), 0);

    // Shots in flight when the world unloads give their models back.
    ASSERT_NE(Shoot(PVector3(3.0f, 0.0f, 3.0f), 2, 50.0f, 0.1f), nullptr);
    ASSERT_NE(Shoot(PVector3(3.0f, 0.0f, 3.0f), 2, 50.0f, 0.1f), nullptr);
    EXPECT_EQ(manager.GetModelPool(2)->GetFreeCount(), 98);
    manager.ReleaseSystem();
    EXPECT_EQ(manager.GetModelPool(2)->GetFreeCount(), 100);
    ASSERT_TRUE(manager.LoadAssets());          // the next level: every record free again
    EXPECT_EQ(manager.GetPool().Count(), 0);

    for (int32_t i = 0; i < cProjectileManager::PROJECTILE_COUNT; ++i) {
        ASSERT_NE(Shoot(PVector3(3.0f, 0.0f, 3.0f), 6, 50.0f, 0.1f), nullptr);
    }
    cProjectileShot shot;
    EXPECT_FALSE(manager.LaunchProjectile(shot));
    EXPECT_EQ(manager.GetPool().Count(), cProjectileManager::PROJECTILE_COUNT);
}

} // namespace
