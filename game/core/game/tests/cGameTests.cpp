#include <gtest/gtest.h>

#include <type_traits>

#include "game/core/game/cGame.h"
#include "game/core/memory/cHeapTable.h"
#include "game/core/memory/cIndexRing.h"
#include "game/core/memory/cObjectPool.h"
#include "game/core/popups/cPopupList.h"
#include "testing/game/cRecordingServices.h"

namespace {

// The game object can only be had through Get: nothing builds one on a stack or copies it.
static_assert(!std::is_default_constructible_v<cGame>);
static_assert(!std::is_copy_constructible_v<cGame>);
static_assert(!std::is_destructible_v<cGame>);

TEST(cGameTest, GetBuildsOneObjectWithClearedFieldsAndNothingElse) {
    cGame& game = cGame::Get();
    EXPECT_EQ(&cGame::Get(), &game);
    EXPECT_EQ(game.mQuitRequest, 0);
    EXPECT_EQ(game.mStartupStep, 0);
    EXPECT_EQ(game.mViewportCount, 1);
    EXPECT_EQ(game.mSettings.playersMode, 0);
    EXPECT_EQ(game.mpMediaRoot, nullptr);
    for (uint32_t binding : game.mBindings) {
        EXPECT_EQ(binding, 0u);
    }
    EXPECT_EQ(game.GetPlayerServices(), nullptr);
    EXPECT_EQ(game.GetUIServices(), nullptr);
    // Building it took nothing from the heaps: they are not even set up.
    EXPECT_FALSE(gHeapManager.IsSetUp());
}

TEST(cGameTest, QuitRequestAndBoundServices) {
    cGame& game = cGame::Get();
    game.RequestQuit();
    EXPECT_EQ(game.mQuitRequest, 1);
    game.SetLanguage(3);
    EXPECT_EQ(game.mLanguage, 3);

    cCallLog log;
    cRecordingPlayerServices players(log);
    cRecordingZombieServices zombies(log);
    cRecordingWorldObjectServices worldObjects(log);
    cRecordingUIServices ui(log);
    game.BindServices(players, zombies, worldObjects, ui);
    EXPECT_EQ(game.GetPlayerServices(), &players);
    EXPECT_EQ(game.GetZombieServices(), &zombies);
    EXPECT_EQ(game.GetWorldObjectServices(), &worldObjects);
    EXPECT_EQ(game.GetUIServices(), &ui);
    EXPECT_TRUE(log.calls.empty());             // binding calls nothing
}

// Game-core objects are built before anything exists: constructing them calls no seam and no heap.
TEST(cGameTest, GameCoreObjectsConstructWithoutHeapsOrCalls) {
    struct Record {
        uint16_t serial = 0;
        int inits = 0;
        void Init(uint32_t packed) {
            serial = (uint16_t)packed;
            ++inits;
        }
        void Release() {}
        uint16_t GetSerial() const { return serial; }
    };
    static cObjectPool<Record, 512> pool;
    static cIndexRing<Record> ring;
    static cHeapManager heaps;
    static cPopupList popups;
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_EQ(pool.FindFirstFree(), 0);
    EXPECT_EQ(pool.Record(0).inits, 0);
    EXPECT_EQ(ring.Pop(), nullptr);
    EXPECT_FALSE(heaps.IsSetUp());
    EXPECT_EQ(popups.GetActiveHead(), cPopupList::NONE);
    EXPECT_FALSE(gHeapManager.IsSetUp());
}

} // namespace

namespace {

// The progress record answers the game's developer switches; the screen manager is a stateless machine
// until one is bound.
TEST(cGameTest, SaveGameReadsTheDebugFlagsAndScreenManagerBinds) {
    cGame& game = cGame::Get();
    cProfile& profile = game.mSaveGame.mProfile;
    profile.ResetProgress();
    EXPECT_FALSE(profile.IsLevelUnlocked(4));
    game.mDebugFlags[cProfile::DEBUG_FLAG_LEVELS_UNLOCKED] = 1;
    EXPECT_TRUE(profile.IsLevelUnlocked(4));
    game.mDebugFlags[cProfile::DEBUG_FLAG_LEVELS_UNLOCKED] = 0;

    cStateMachine& none = game.GetScreenManager();
    none.HandleMessage(35, 0);                  // reaches nobody
    EXPECT_EQ(none.GetCurrentStateId(), cStateMachine::NONE_ID);
    EXPECT_EQ(game.mSession.GetCurrentStateId(), cStateMachine::NONE_ID);   // not begun
}

} // namespace
