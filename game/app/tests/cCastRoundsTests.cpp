// The game object in this process, without a window, over the demo content, with the program's cast: the
// players and the zombie manager with its zombies. A round of Level1_timed:
// as play begins the opening circle stands round the player start, and from level counter 2 rushers join at
// the four zombie spawn points. Three loads of it in a row: the zombies walk the level's walkable cells and
// close in on the player they pursue.

#include <cmath>
#include <vector>

#include <map>

#include "game/app/cGameCast.h"
#include "game/app/cGameComposition.h"
#include "game/core/game/tests/GameFixture.h"
#include "game/core/level/script/cScriptRecords.h"
#include "game/core/screens/cScreenManager.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/player/cWeaponSeam.h"
#include "game/player/weapons/cWeaponManager.h"
#include "game/world/props/cPropManager.h"
#include "game/world/props/cPropSeam.h"
#include "testing/TextJoin.h"
#include "testing/game/cStandinCollision.h"

using namespace VRDX;
using VRDX::Testing::join;

namespace {

// A zombie where it was first seen (the frame that spawned it, before it took a step), and the level
// counter then.
struct cSighting {
    PVector3 at;
    int32_t counter;
};

class cCastRoundsTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
        // The world's prop manager behind the props role, as in the program (its load makes the explosions'
        // pools).
        cRoles roles = cast.Roles();
        roles.collision = &collision;
        roles.props = &propSeam;
        cast.Bind(game.GetModelPoolContext(), nullptr, &roles, {}, &zombieManager, nullptr);
        BindProps(roles, nullptr);
        BindWorld(roles);
        game.BindRoles(roles);
        game.UseOwnScreenManager();
    }

    void BindProps(const cRoles& roles, cCameraSystem* cameras) {
        cPropBinding binding;
        binding.roles = roles;
        binding.models = game.GetModelPoolContext();
        binding.models.characterModels = &cast.characterModels;
        binding.cameras = cameras;
        binding.zombies = &zombieManager;
        props.Bind(binding);
    }

    // The managers of the level as the world's systems, in the program's order.
    void BindWorld(cRoles& roles) {
        roles.systems.zombies = &zombieManager;
        roles.systems.props = &props;
        cGameComposition::OrderWorldSystems(game.GetWorld(), roles.systems);
    }

    void TearDown() override {
        tweak::fLevelIncTime.Reset();
        game.BindScreenManager(screens);
        GameFixture::TearDown();
    }

    // One pass of the application, then the zombies made in it noted.
    void Pass() {
        if (game.GetStartupStep() < cGame::LAST_STARTUP_STEP) {
            (void)game.StartupStep();
        }
        game.Update(1.0f / 60.0f);
        game.Render();
        usleep(100);
        Look();
    }

    // A live slot whose serial is new holds a zombie made since the last look.
    void Look() {
        cZombieManager::cPool& pool = zombieManager.GetPool();
        for (int32_t slot = 0; slot < cZombieManager::ZOMBIE_COUNT; ++slot) {
            const cZombieManager::cPool::Handle zombie = pool.GetHandle((uint16_t)slot);
            const uint16_t serial = zombie.IsValid() ? zombie.serial : 0;
            if (serial != 0 && serial != serials[slot] && !game.GetWorld().IsUIWorld()) {
                seen.push_back({zombie.Get()->GetPosition(), tweak::iLevelCounter.GetInt()});
            }
            serials[slot] = serial;
        }
    }

    // The passes a step may take while the input/output thread works (the bound matters only when it never
    // ends).
    static constexpr int PASS_LIMIT = 200000;

    template <typename Done>
    bool PassUntil(Done done, int limit = PASS_LIMIT) {
        for (int i = 0; i < limit; ++i) {
            if (done()) {
                return true;
            }
            Pass();
        }
        return false;
    }
    bool PassUntilRow(int32_t row) {
        return PassUntil([this, row] { return screenManager.IsCurrentRow(row); });
    }

    // Level1_timed chosen from the title: true once it has loaded and the play page is current. The record
    // stays with the fixture while the level loads.
    bool EnterLevelOne() {
        mLevelOne = cLevelRecord{cScreenManager::GetGroupId(cScreenManager::ROW_FRONT_END),
                                 "Assets/GameData/Levels/Scripts/Level1_timed.bin", 0};
        screenManager.HandleMessage(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&mLevelOne);
        return PassUntilRow(cScreenManager::ROW_FRONT_END) && PassUntilRow(cScreenManager::ROW_GAMEPLAY);
    }

    cScreenManager& screenManager = game.GetOwnScreenManager();
    cZombieManager zombieManager;
    cGameCast cast;
    cStandinCollision collision;          // the cast without the world's collision
    cPropManager props;
    cPropSeam propSeam{props};
    uint16_t serials[cZombieManager::ZOMBIE_COUNT] = {};
    std::vector<cSighting> seen;
    cLevelRecord mLevelOne{};
};

// The same game with the program's weapon manager behind the weapons role and the world's prop manager behind the
// props role, whose dynamite blast goes off through the weapons: a zombie's explosion runs in one of its slots.
class cCastBlastTest : public cCastRoundsTest {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
        cRoles roles = cast.Roles();
        roles.collision = &collision;
        seam.Bind(&weapons);
        roles.weapons = &seam;
        roles.props = &propSeam;
        cCameraSystem* cameras = &game.GetWorld().GetCameras();
        cast.Bind(game.GetModelPoolContext(), nullptr, &roles, {}, &zombieManager, nullptr, nullptr, cameras);
        cWeaponBinding binding;
        binding.roles = roles;
        binding.players = &cast.players;
        binding.models = game.GetModelPoolContext();
        binding.models.characterModels = &cast.characterModels;
        weapons.Bind(binding);
        BindProps(roles, cameras);
        roles.systems.weapons = &weapons;
        BindWorld(roles);
        game.BindRoles(roles);
        game.UseOwnScreenManager();
    }

    // The live zombies that have risen and are not dying.
    std::vector<cZombieManager::cPool::Handle> Standing() {
        std::vector<cZombieManager::cPool::Handle> standing;
        cZombieManager::cPool& pool = zombieManager.GetPool();
        for (int32_t slot = 0; slot < cZombieManager::ZOMBIE_COUNT; ++slot) {
            const cZombieManager::cPool::Handle zombie = pool.GetHandle((uint16_t)slot);
            if (zombie.IsValid() && !zombie.Get()->IsSpawning() && zombie.Get()->state.dead == 0 &&
                !zombie.Get()->mBrain.IsIn(cZombieStateIds::DEATH)) {
                standing.push_back(zombie);
            }
        }
        return standing;
    }

    bool AnyExplosionRunning() {
        for (int32_t i = 0; i < cWeaponManager::EXPLOSION_COUNT; ++i) {
            if (weapons.GetExplosion(i).IsRunning()) {
                return true;
            }
        }
        return false;
    }

    cWeaponManager weapons;
    cWeaponSeam seam;
};

// In play an exploder among the risen opening zombies is hit: it blows up through the weapon manager's slots, the
// blast kills the zombies round it, and every killed zombie plays its death out and leaves the pool.
TEST_F(cCastBlastTest, AnExplodersBlastKillsTheZombiesRoundItAndTheKilledLeaveThePool) {
    InitGame();
    ASSERT_TRUE(PassUntilRow(cScreenManager::ROW_TITLE));
    ASSERT_TRUE(EnterLevelOne());
    screenManager.HandleMessage(cScreenMessages::MSG_START_GAME, 0);
    cZombieManager::cPool& pool = zombieManager.GetPool();
    ASSERT_TRUE(PassUntil([&pool] { return pool.Count() > 0; }, 60 * 60));
    ASSERT_TRUE(PassUntil([this] { return Standing().size() >= 3; }, 60 * 5)) << "the opening zombies rise";

    // The exploder rises beside the first standing zombie; the standing zombies within 3 units of it are the
    // blast's (its radius is kfScriptBlastRadius, 6).
    const PVector3 at = Standing()[0].Get()->GetPosition();
    const cPoolHandle<cEntity> exploder = zombieManager.SpawnZombie(at, ZOMBIE_EXPLODER, 0);
    ASSERT_TRUE(exploder.IsValid());
    std::vector<cZombieManager::cPool::Handle> victims;
    for (const cZombieManager::cPool::Handle& zombie : Standing()) {
        const PVector3 d = zombie.Get()->GetPosition() - at;
        if (d.x * d.x + d.z * d.z < 3.0f * 3.0f) {
            victims.push_back(zombie);
        }
    }
    ASSERT_FALSE(victims.empty());
    ASSERT_FALSE(AnyExplosionRunning());

    // Any hit sets an exploder off at once.
    (void)exploder.Get()->OnHit(1.0f, nullptr, 0, false, false, 0, 0);
    EXPECT_TRUE(AnyExplosionRunning()) << "the exploder's blast takes a slot of the weapon manager";
    const auto gone = [&victims, &exploder] {
        bool all = !exploder.IsValid();
        for (const cZombieManager::cPool::Handle& victim : victims) {
            all = all && !victim.IsValid();
        }
        return all;
    };
    bool dying = false;
    ASSERT_TRUE(PassUntil(
        [&] {
            for (const cZombieManager::cPool::Handle& victim : victims) {
                dying = dying || (victim.IsValid() && victim.Get()->mBrain.IsIn(cZombieStateIds::DEATH));
            }
            return gone();
        },
        60 * 8))
        << "the blast's victims and the exploder play their deaths out and leave the pool";
    EXPECT_TRUE(dying) << "the victims died of the blast before they went";
    EXPECT_TRUE(screenManager.IsCurrentRow(cScreenManager::ROW_GAMEPLAY)) << "still in play: the level did not end";
    // The slot of a killed zombie is free for the next one.
    EXPECT_LT(pool.Count(), cZombieManager::ZOMBIE_COUNT);

    screenManager.HandleMessage(cScreenMessages::MSG_LEAVE_PLAY, 0);
    ASSERT_TRUE(PassUntilRow(cScreenManager::ROW_POST_GAME));
}

TEST_F(cCastRoundsTest, TheOpeningCircleStandsRoundTheStartAndRushersJoinAtThePointsFromCounterTwo) {
    InitGame();
    ASSERT_TRUE(PassUntilRow(cScreenManager::ROW_TITLE));
    // The level is chosen; once it has loaded, the play page starts the game (as the program's does).
    ASSERT_TRUE(EnterLevelOne());
    EXPECT_TRUE(seen.empty());
    screenManager.HandleMessage(cScreenMessages::MSG_START_GAME, 0);
    ASSERT_TRUE(PassUntil([this] { return !seen.empty(); }, 60 * 60));

    // The level's objects: the player start and the four zombie spawn points, by index.
    const cLevel& level = game.GetWorld().GetLevel();
    PVector3 start(0.0f);
    PVector3 points[4];
    int32_t pointCount = 0;
    for (int32_t i = 0; i < level.GetObjectCount(); ++i) {
        const cLevelObject* object = level.GetObject(i);
        const PVector3 centre = level.CellToWorld(object->column, object->row);
        if (object->kind == LEVEL_OBJECT_PLAYER_START) {
            start = centre;
        } else if (object->kind == LEVEL_OBJECT_ZOMBIE_SPAWN && object->spawnPoint >= 0 &&
                   object->spawnPoint < 4) {
            points[object->spawnPoint] = centre;
            ++pointCount;
        }
    }
    ASSERT_EQ(pointCount, 4);

    // Play begins (after the intro): the opening wave, four normal zombies on a circle of 6 round player 1 on
    // the start cell, a RUSHER and a RIOT zombie each a circle of one and an EXPLODER a circle of one turned by
    // pi / 4, moved out of walls and never behind one as seen from the player.
    for (int frame = 0; frame < 5; ++frame) {
        Pass();
    }
    ASSERT_EQ(seen.size(), 7u);
    int quarters[4] = {};
    for (const cSighting& s : seen) {
        EXPECT_EQ(s.counter, 0);
        const float dx = s.at.x - start.x;
        const float dz = s.at.z - start.z;
        const float distance = std::sqrt(dx * dx + dz * dz);
        EXPECT_GT(distance, 1.0f);
        EXPECT_LT(distance, 6.0f + 1.1f);
        // Member i of n stands at angle i x 360 / n degrees from +x towards +z: one of the four in each
        // quarter, the circles of one on +x (the EXPLODER's at 45 degrees counts there too).
        const int quarter = std::fabs(dx) >= std::fabs(dz) ? (dx > 0.0f ? 0 : 2) : (dz > 0.0f ? 1 : 3);
        ++quarters[quarter];
    }
    EXPECT_EQ(quarters[0], 4);
    EXPECT_EQ(quarters[1], 1);
    EXPECT_EQ(quarters[2], 1);
    EXPECT_EQ(quarters[3], 1);

    // The counter steps every 3 seconds from here, so that counter 2 comes well before the 15-second
    // time-out.
    tweak::fLevelIncTime.SetFloat(3.0f, false);
    seen.clear();
    ASSERT_TRUE(PassUntil([] { return tweak::iLevelCounter.GetInt() >= 2; }, 60 * 10));
    // Nothing joins at counter 1. The rushers' queue entries give each point one member at the next update
    // and one more every half second: three each.
    for (int frame = 0; frame < 90; ++frame) {
        Pass();
    }
    int32_t atPoint[4] = {};
    for (const cSighting& s : seen) {
        EXPECT_EQ(s.counter, 2);
        for (int32_t i = 0; i < 4; ++i) {
            const float spread = 0.4f + 1e-4f;
            if (std::fabs(s.at.x - points[i].x) <= spread && std::fabs(s.at.z - points[i].z) <= spread) {
                ++atPoint[i];
            }
        }
    }
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(atPoint[i], 3) << "point " << i;
    }
}

// Roaming or in a chase state and not yet at its target: a zombie that should be on the move (one that has
// reached its player stands and swings, and one behind it waits its turn).
bool IsOnTheMove(const cZombie& zombie) {
    const cEntity* target = zombie.state.target.IsValid() ? zombie.state.target.Get() : nullptr;
    if (zombie.IsSpawning() || (target != nullptr && (target->GetPosition() - zombie.GetPosition()).length() < 3.0f)) {
        return false;
    }
    for (const uint64_t state : {cZombieStateIds::ROAM, cZombieStateIds::PURSUE, cZombieStateIds::SLOW_PURSUE,
                                 cZombieStateIds::LURCH, cZombieStateIds::RUSHER_DASH}) {
        if (zombie.mBrain.IsIn(state)) {
            return true;
        }
    }
    return false;
}

// Three times: the level chosen, play begun, five seconds of play, play left. In play every zombie stands on a
// walkable cell, the zombies rise and then, roaming or chasing, move from frame to frame till they reach their
// player, and one that pursues a player gets nearer
// to him.
TEST_F(cCastRoundsTest, InThreeLoadsTheZombiesWalkTheWalkableCellsAndCloseInOnTheirPlayer) {
    InitGame();
    ASSERT_TRUE(PassUntilRow(cScreenManager::ROW_TITLE));
    cZombieManager::cPool& pool = zombieManager.GetPool();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(join("round ", round));
        ASSERT_TRUE(EnterLevelOne());
        screenManager.HandleMessage(cScreenMessages::MSG_START_GAME, 0);
        ASSERT_TRUE(PassUntil([&pool] { return pool.Count() > 0; }, 60 * 60));
        const cLevel& level = game.GetWorld().GetLevel();

        PVector3 before[cZombieManager::ZOMBIE_COUNT];
        uint16_t beforeSerials[cZombieManager::ZOMBIE_COUNT] = {};
        // Per pursuing zombie (by slot and serial): its distance to its player when first seen pursuing, and
        // the nearest it has come since.
        struct cChase {
            float first;
            float nearest;
            int frames;
        };
        std::map<uint32_t, cChase> chases;
        int moving = 0;
        int risenFrames = 0;                    // frames with a zombie that has risen (a rising one stands)
        int walkingFrames = 0;                  // frames with a zombie on the move (IsOnTheMove)
        const int frames = 300;
        for (int frame = 0; frame < frames; ++frame) {
            Pass();
            bool moved = false;
            bool risen = false;
            bool walking = false;
            for (int32_t slot = 0; slot < cZombieManager::ZOMBIE_COUNT; ++slot) {
                const cZombieManager::cPool::Handle handle = pool.GetHandle((uint16_t)slot);
                if (!handle.IsValid()) {
                    beforeSerials[slot] = 0;
                    continue;
                }
                const cZombie& zombie = *handle.Get();
                risen = risen || !zombie.IsSpawning();
                const bool walker = IsOnTheMove(zombie);
                walking = walking || walker;
                const PVector3 at = zombie.GetPosition();
                const cGridCell* cell = level.GetCellAt(at);
                ASSERT_TRUE(cell != nullptr && cell->walkable != 0)
                    << "slot " << slot << " frame " << frame << " at " << at.x << "," << at.z;
                if (walker && beforeSerials[slot] == handle.serial && (at - before[slot]).lengthSquared() > 0.0f) {
                    moved = true;
                }
                before[slot] = at;
                beforeSerials[slot] = handle.serial;
                const cEntity* target = zombie.state.target.IsValid() ? zombie.state.target.Get() : nullptr;
                if (zombie.mBrain.IsIn(cZombieStateIds::PURSUE) && target != nullptr &&
                    target->GetKindFlags() == cEntity::KIND_PLAYER) {
                    const float distance = (target->GetPosition() - at).length();
                    const uint32_t key = handle.PackedId();
                    auto found = chases.find(key);
                    if (found == chases.end()) {
                        chases[key] = {distance, distance, 1};
                    } else {
                        found->second.nearest = std::min(found->second.nearest, distance);
                        ++found->second.frames;
                    }
                }
            }
            risenFrames += risen ? 1 : 0;
            walkingFrames += walking ? 1 : 0;
            moving += walking && moved ? 1 : 0;
        }
        EXPECT_GE(risenFrames, frames / 2) << "the zombies rise";
        EXPECT_GE(walkingFrames, risenFrames / 2) << "the risen zombies roam and chase";
        EXPECT_GE(moving, walkingFrames * 9 / 10) << "the roaming and chasing zombies move from frame to frame";
        int followed = 0;
        for (const auto& [key, chase] : chases) {
            if (chase.frames >= 60 && chase.first > 2.0f) {
                ++followed;
                EXPECT_LT(chase.nearest, chase.first - 1.0f) << "zombie " << (key >> 16) << " from " << chase.first;
            }
        }
        EXPECT_GT(followed, 0) << "a zombie pursues a player for a second or more";

        screenManager.HandleMessage(cScreenMessages::MSG_LEAVE_PLAY, 0);
        ASSERT_TRUE(PassUntilRow(cScreenManager::ROW_POST_GAME));
    }
}

} // namespace
