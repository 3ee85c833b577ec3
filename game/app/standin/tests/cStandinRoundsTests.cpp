// The game object in this process, without a window, over the demo content, with the program's cast: the
// players and the zombie manager with its zombies. A round of Level1_timed:
// as play begins the opening circle stands round the player start, and from level counter 2 rushers join at
// the four zombie spawn points.

#include <cmath>
#include <vector>

#include "game/app/standin/cStandinCast.h"
#include "game/core/game/tests/GameFixture.h"
#include "game/core/level/script/cScriptRecords.h"
#include "game/core/screens/cScreenManager.h"
#include "game/core/tweak/cCoreTweakables.h"

using namespace VRDX;

namespace {

// A zombie where it was first seen (the frame that spawned it, before it took a step), and the level
// counter then.
struct cSighting {
    PVector3 at;
    int32_t counter;
};

class cStandinRoundsTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
        cast.Bind(game.GetModelPoolContext(), nullptr, nullptr, {}, &zombieManager, nullptr);
        game.BindRoles(cast.Roles());
        game.UseOwnScreenManager();
    }

    void TearDown() override {
        tweak::fLevelIncTime.Reset();
        game.BindScreenManager(screens);
        GameFixture::TearDown();
    }

    // One pass of the application, then the zombies made in it noted.
    void Pass() {
        if (game.mStartupStep < cGame::LAST_STARTUP_STEP) {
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
            if (serial != 0 && serial != serials[slot] && !game.mWorld.IsUIWorld()) {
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

    cScreenManager& screenManager = game.mScreenManager;
    cZombieManager zombieManager;
    cStandinCast cast;
    uint16_t serials[cZombieManager::ZOMBIE_COUNT] = {};
    std::vector<cSighting> seen;
};

TEST_F(cStandinRoundsTest, TheOpeningCircleStandsRoundTheStartAndRushersJoinAtThePointsFromCounterTwo) {
    InitGame();
    ASSERT_TRUE(PassUntilRow(cScreenManager::ROW_TITLE));
    const cLevelRecord record{cScreenManager::GetGroupId(cScreenManager::ROW_FRONT_END),
                              "Assets/GameData/Levels/Scripts/Level1_timed.bin", 0};
    // The level is chosen; once it has loaded, the play page starts the game (as the program's does).
    screenManager.HandleMessage(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&record);
    ASSERT_TRUE(PassUntilRow(cScreenManager::ROW_FRONT_END));
    ASSERT_TRUE(PassUntilRow(cScreenManager::ROW_GAMEPLAY));
    EXPECT_TRUE(seen.empty());
    screenManager.HandleMessage(cScreenMessages::MSG_START_GAME, 0);
    ASSERT_TRUE(PassUntil([this] { return !seen.empty(); }, 60 * 60));

    // The level's objects: the player start and the four zombie spawn points, by index.
    const cLevel& level = game.mWorld.GetLevel();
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
    // the start cell, moved out of walls and never behind one as seen from the player.
    for (int frame = 0; frame < 5; ++frame) {
        Pass();
    }
    ASSERT_EQ(seen.size(), 4u);
    bool quarters[4] = {};
    for (const cSighting& s : seen) {
        EXPECT_EQ(s.counter, 0);
        const float dx = s.at.x - start.x;
        const float dz = s.at.z - start.z;
        const float distance = std::sqrt(dx * dx + dz * dz);
        EXPECT_GT(distance, 1.0f);
        EXPECT_LT(distance, 6.0f + 1.1f);
        // Member i of 4 stands at angle i x 90 degrees from +x towards +z: one in each quarter.
        const int quarter = std::fabs(dx) >= std::fabs(dz) ? (dx > 0.0f ? 0 : 2) : (dz > 0.0f ? 1 : 3);
        EXPECT_FALSE(quarters[quarter]) << quarter;
        quarters[quarter] = true;
    }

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

} // namespace
