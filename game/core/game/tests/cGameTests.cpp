#include <gtest/gtest.h>

#include <type_traits>

#include "game/core/entity/cEntity.h"
#include "game/core/game/cGame.h"
#include "game/core/game/tests/cGameTestPeer.h"
#include "heaps/cHeapTable.h"
#include "heaps/cIndexRing.h"
#include "heaps/cObjectPool.h"
#include "game/core/popups/cPopupList.h"
#include "testing/game/cRecordingRoles.h"

namespace {

// The game object can only be had through Get: nothing builds one on a stack or copies it.
static_assert(!std::is_default_constructible_v<cGame>);
static_assert(!std::is_copy_constructible_v<cGame>);
static_assert(!std::is_destructible_v<cGame>);

TEST(cGameTest, GetBuildsOneObjectWithClearedFieldsAndNothingElse) {
    cGame& game = cGame::Get();
    EXPECT_EQ(&cGame::Get(), &game);
    EXPECT_EQ(game.GetQuitRequest(), 0);
    EXPECT_EQ(game.GetStartupStep(), 0);
    EXPECT_EQ(game.GetViewportCount(), 1);
    EXPECT_EQ(game.GetSettings().playersMode, 0);
    EXPECT_EQ(game.GetMediaRoot(), nullptr);
    for (uint32_t binding : cGameTestPeer::Bindings(game)) {
        EXPECT_EQ(binding, 0u);
    }
    EXPECT_EQ(game.GetRoles().roster, nullptr);
    EXPECT_EQ(game.GetRoles().hud, nullptr);
    // Building it took nothing from the heaps: they are not even set up.
    EXPECT_FALSE(gHeapManager.IsSetUp());
}

TEST(cGameTest, QuitRequestAndBoundRoles) {
    cGame& game = cGame::Get();
    game.RequestQuit();
    EXPECT_EQ(game.GetQuitRequest(), 1);
    game.SetLanguage(3);
    EXPECT_EQ(game.GetLanguage(), 3);

    cCallLog log;
    cRecordingRoles roles(log);
    game.BindRoles(roles.Roles());
    EXPECT_EQ(game.GetRoles().roster, &roles.roster);
    EXPECT_EQ(game.GetRoles().zombies, &roles.zombies);
    EXPECT_EQ(game.GetRoles().props, &roles.props);
    EXPECT_EQ(game.GetRoles().hud, &roles.hud);
    // The effect pools reach the bound particle manager, the game's heaps and the global scene's render list.
    const cEffectPool::cContext effects = game.GetEffectPoolContext();
    EXPECT_EQ(effects.particles, &roles.effects);
    EXPECT_EQ(effects.heaps, &gHeapManager);
    EXPECT_EQ(effects.scene, &game.GetGlobalResources().GetRenderList());
    EXPECT_TRUE(log.calls.empty());             // binding calls nothing
}

// Game-core objects are built before anything exists: constructing them calls no seam and no heap.
// Every entity works with what the game binds for them: its level, the zombie, decal and fire roles and its
// game-over byte.
TEST(cGameTest, TheEntitiesGetTheGamesLevelRolesAndGameOverByte) {
    cGame& game = cGame::Get();
    cCallLog log;
    cRecordingRoles roles(log);
    game.BindRoles(roles.Roles());
    cLevel& level = game.GetWorld().GetLevel();
    game.BindLevel(&level);
    const cEntityBinding& binding = cEntity::GetBinding();
    EXPECT_EQ(game.GetLevel(), &level);
    EXPECT_EQ(binding.level, &level);
    EXPECT_EQ(binding.zombies, &roles.zombies);
    EXPECT_EQ(binding.decals, &roles.decals);
    EXPECT_EQ(binding.fires, &roles.fires);
    EXPECT_EQ(binding.gameOverShown, &game.GetGameOverMark());
    EXPECT_EQ(binding.lightColour, &game.GetLightColour());
    EXPECT_EQ(binding.frontEndFallback, &game.GetFrontEndFallback());

    game.BindLevel(nullptr);
    EXPECT_EQ(cEntity::GetBinding().level, nullptr);
    EXPECT_EQ(cEntity::GetBinding().zombies, &roles.zombies);
    EXPECT_TRUE(log.calls.empty());
}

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

// The progress record answers the game's developer switches; the game's screen manager hears nothing until
// its Init, and a test can bind another machine in its place.
TEST(cGameTest, SaveGameReadsTheDebugFlagsAndScreenManagerBinds) {
    cGame& game = cGame::Get();
    cProfile& profile = game.GetSaveGame().mProfile;
    profile.ResetProgress();
    EXPECT_FALSE(profile.IsLevelUnlocked(4));
    cGameTestPeer::DebugFlags(game)[cProfile::DEBUG_FLAG_LEVELS_UNLOCKED] = 1;
    EXPECT_TRUE(profile.IsLevelUnlocked(4));
    cGameTestPeer::DebugFlags(game)[cProfile::DEBUG_FLAG_LEVELS_UNLOCKED] = 0;

    cStateMachine& none = game.GetScreenManager();
    EXPECT_EQ(&none, &game.GetOwnScreenManager());
    none.HandleMessage(35, 0);                  // reaches nobody
    EXPECT_EQ(none.GetCurrentStateId(), cStateMachine::NONE_ID);
    EXPECT_EQ(game.GetSession().GetCurrentStateId(), cStateMachine::NONE_ID);   // not begun
}

} // namespace

namespace {

// What the input device and the achievements learn of the game comes from the game's own state.
TEST(cGameTest, TheGameAnswersTheInputDevicesAndTheAchievementsQuestions) {
    cGame& game = cGame::Get();
    const cTkInputFacts& facts = game;
    cGameTestPeer::Bindings(game)[0] = 0x26;
    cGameTestPeer::Bindings(game)[28] = 0x8001;
    EXPECT_EQ(facts.GetBinding(0), 0x26u);
    EXPECT_EQ(facts.GetBinding(28), 0x8001u);
    EXPECT_EQ(facts.GetBinding(29), 0u);
    EXPECT_EQ(facts.GetBinding(-1), 0u);
    EXPECT_STREQ(facts.GetDInputGuid(), "");
    cGameTestPeer::RumbleEnabled(game) = 1;
    EXPECT_TRUE(facts.IsRumbleSwitchOn());
    // The control type is the live word, not the record's field: a stored value other than 3 or 4 is used as 3
    // while the record keeps it.
    game.GetSaveGame().mProfile.SetControlType(cTkInputFacts::CONTROL_PAD);
    game.GetContext().SetControlType(cTkInputFacts::CONTROL_KEYBOARD_MOUSE);
    EXPECT_EQ(facts.GetControlType(), cTkInputFacts::CONTROL_KEYBOARD_MOUSE);
    game.GetContext().SetControlType(cTkInputFacts::CONTROL_PAD);
    EXPECT_EQ(facts.GetControlType(), cTkInputFacts::CONTROL_PAD);
    game.GetSaveGame().mProfile.SetControlType(7);
    game.GetContext().SetControlType(game.GetSaveGame().mProfile.GetControlType());
    EXPECT_EQ(facts.GetControlType(), cTkInputFacts::CONTROL_KEYBOARD_MOUSE);
    EXPECT_EQ(game.GetSaveGame().mProfile.GetControlType(), 7);
    game.GetSaveGame().mProfile.SetControlType(cTkInputFacts::CONTROL_KEYBOARD_MOUSE);

    cCameraSystem& cameras = game.GetWorld().GetCameras();
    cameras.Reset();
    EXPECT_FALSE(facts.IsMenuCameraActive());
    cameras.SelectMode(nullptr, cCameraSystem::MODE_MENU);
    EXPECT_TRUE(facts.IsMenuCameraActive());
    cameras.Reset();
    EXPECT_FALSE(facts.IsSessionPaused());

    cSteamGameLink& link = game;
    game.GetSettings().playersMode = 2;
    game.GetWorld().mLevelNumber = 5;
    game.GetWorld().mDifficulty = 1;
    EXPECT_EQ(link.GetPlayersMode(), 2);
    EXPECT_EQ(link.GetLevelIndex(), 5);
    EXPECT_EQ(link.GetDifficulty(), 1);
    game.GetSettings() = cGameSettings();
    // Rewards given are remembered in the progress record, apart for levels and challenges.
    cProfile& profile = game.GetSaveGame().mProfile;
    profile.ResetProgress();
    EXPECT_FALSE(link.IsRewardGiven(false, 4));
    link.SetRewardGiven(false, 4);
    EXPECT_TRUE(link.IsRewardGiven(false, 4));
    EXPECT_FALSE(link.IsRewardGiven(true, 4));
    link.SetRewardGiven(true, 2);
    EXPECT_TRUE(link.IsRewardGiven(true, 2));
    link.SetMedal(true, 2, 3);
    EXPECT_EQ(profile.GetChallengeMedal(2), 3);
    EXPECT_EQ(link.GetMedal(true, 2), 3);
    cCallLog log;
    cRecordingRoles roles(log);
    game.BindRoles(roles.Roles());
    (void)link.PushUnlockNotice(7);
    EXPECT_EQ(log.Starting("PushUnlockNotice"), (std::vector<std::string>{"PushUnlockNotice 7"}));
    profile.ResetProgress();
}

} // namespace

namespace {

// The rules' context keeps the level's facts in the world and releases a giblet burst whose launch fails.
TEST(cGameTest, TheRulesContextWorksOnTheWorldAndTheGiblets) {
    cGame& game = cGame::Get();
    cCallLog log;
    cRecordingRoles roles(log);
    game.BindRoles(roles.Roles());
    cRulesContext& context = game.GetContext();

    context.SetLevelNumber(6);
    context.SetBestScore(12345);
    context.SetBestTime(61.5f);
    EXPECT_EQ(game.GetWorld().mLevelNumber, 6);
    EXPECT_EQ(context.GetLevelNumber(), 6);
    EXPECT_EQ(game.GetWorld().mBestScore, 12345u);
    EXPECT_FLOAT_EQ(game.GetWorld().mBestTime, 61.5f);

    context.LaunchGibletBursts(3, 0.0f, 0.0f, -100.0f);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"LaunchBursts 3 (0,0,-100)"}));

    // The screens' context is the same object: the operations both declare are one.
    cScreenContext& screens = game.GetContext();
    log.Clear();
    screens.ReleaseGiblets();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"GibPool Clear"}));   // released, and the count with them
    game.GetWorld().mLevelNumber = 0;
}

} // namespace
