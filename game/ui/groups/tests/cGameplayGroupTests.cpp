#include "game/core/flow/cGameRules.h"
#include "game/core/services/cHudMessages.h"
#include "game/ui/groups/tests/GroupsFixture.h"
#include "game/ui/hud/tests/GameplayFixture.h"

namespace {

// The gameplay group in the manager's table over the recording session, roles and HUD context: play entered the
// way the game enters it (a jump to row 5), the HUD chosen by message 3.
class GameplayGroupTest : public GroupsFixture {
protected:
    GameplayGroupTest() {
        groups.gameplay.Bind(&hud.binding);
        hud.settings.playersMode = PLAYERS_MODE_ONE;
    }

    // The manager started with the recording session attached, play entered.
    void StartPlay() {
        manager.Init();
        manager.AttachSession(&session);
        GoTo(cScreenManager::ROW_GAMEPLAY);
        Frames(3);
    }

    void EnterPlay(int32_t mode = PLAYERS_MODE_ONE) {
        hud.settings.playersMode = mode;
        StartPlay();
        Send(cScreenMessages::MSG_LEVEL_SETTINGS, &mode);
    }

    int LivePopups() {
        uint32_t indices[cPopupList::COUNT];
        return Hud().GetPopups().GetList().GetActive(indices, cPopupList::COUNT);
    }

    template <class tRecord>
    void Send(uint32_t message, const tRecord* record) {
        manager.HandleMessage(message, (uintptr_t)record);
    }
    void Send(uint32_t message) { manager.HandleMessage(message, 0); }

    cGameplayPageGroup& Group() { return groups.gameplay; }
    cGameplayScreen& Hud() { return *groups.gameplay.GetCurrentHud(); }

    GameplayBinding hud{log, roles};
};

TEST_F(GameplayGroupTest, EnteringPlayStartsTheGameAndShowsNoHudUntilMessageThree) {
    StartPlay();
    EXPECT_TRUE(Has("Session 1 0")) << "message 1 reaches the session through the manager";
    EXPECT_EQ(Group().GetFirstScreen(), nullptr);
    EXPECT_EQ(Group().GetNextGroupId(), cScreenManager::GROUP_IDS[cScreenManager::ROW_MAIN_MENU]);
}

// Modes 0, 1 and 2 choose their screen; another mode restarts the current one. A loaded screen is released
// before the next starts.
TEST_F(GameplayGroupTest, MessageThreeChoosesTheScreenOfThePlayersMode) {
    StartPlay();
    const struct {
        int32_t mode;
        cGameplayScreen* screen;
    } table[] = {{0, &Group().GetSingle()},
                 {1, &Group().GetCoop()},
                 {2, &Group().GetVersus()},
                 {7, &Group().GetVersus()},
                 {0, &Group().GetSingle()}};
    cGameplayScreen* previous = nullptr;
    for (const auto& row : table) {
        SCOPED_TRACE(row.mode);
        Send(cScreenMessages::MSG_LEVEL_SETTINGS, &row.mode);
        EXPECT_EQ(Group().GetCurrentHud(), row.screen);
        EXPECT_EQ(Group().GetFirstScreen(), row.screen);
        EXPECT_TRUE(row.screen->IsLoaded());
        EXPECT_TRUE(row.screen->IsActive());
        if (previous != nullptr && previous != row.screen) {
            EXPECT_FALSE(previous->IsLoaded()) << "the screen left is released";
        }
        previous = row.screen;
    }
}

TEST_F(GameplayGroupTest, TheSinglePlayerStatusBlockDrivesHealthLivesChargeTimerAndKillCount) {
    EnterPlay();
    cHudRecord status;
    status.health = 7.9f;
    status.lives = 4;
    status.streak = 3;
    status.weaponCharge = 12;
    status.statusText = u"GO!";
    status.time = 42.5f;
    status.dynamite = 2.0f;
    status.debugCounter = 1;
    status.levelCounter = 77;
    status.tutorialProgress[0] = 5;
    status.tutorialProgress[1] = 20;
    status.medalThresholds[0] = 1000;
    Send(cScreenMessages::MSG_HUD, &status);
    Frames(1);
    cGameplayScreen& screen = Hud();
    EXPECT_EQ(screen.GetPlayerPanel().GetHealth(), 7);
    EXPECT_EQ(screen.GetBloodSplats().GetHealth(), 7);
    EXPECT_EQ(screen.GetPlayerPanel().GetLives(), 4);
    EXPECT_EQ(screen.GetWeaponsPanel().GetWeaponCharge(), 12);
    EXPECT_EQ(screen.GetMultiplier(), 3);
    EXPECT_EQ(screen.GetScorePanel().GetMultiplier(), 3);
    EXPECT_FLOAT_EQ(screen.GetTime(), 42.5f);
    EXPECT_FLOAT_EQ(screen.GetDynamitePanel().GetValue(), 2.0f);
    EXPECT_EQ(std::u16string(screen.GetKillText().GetText()), u"5 / 20");
    EXPECT_EQ(std::u16string(screen.GetCenterText().GetText()), u"GO!");
    EXPECT_EQ(std::u16string(screen.GetTimerPanel().GetTimerBuffer()).empty(), false);
    EXPECT_FALSE(screen.IsGameOver());
}

// Once finished, the block's offset-56 value is kept and its multiplier is not taken; the game-over mark and the
// results page follow.
TEST_F(GameplayGroupTest, AFinishedBlockKeepsItsValueAndLeavesTheMultiplier) {
    EnterPlay();
    cHudRecord status;
    status.streak = 4;
    status.time = 10.0f;
    Send(cScreenMessages::MSG_HUD, &status);
    status.gameOver = 1;
    status.gameOverReason = 3;
    status.streak = 9;
    status.time = 99.0f;
    Send(cScreenMessages::MSG_HUD, &status);
    EXPECT_EQ(Hud().GetFinishedValue(), 3);
    EXPECT_EQ(Hud().GetMultiplier(), 4);
    EXPECT_FLOAT_EQ(Hud().GetTime(), 10.0f);
    EXPECT_TRUE(Hud().IsGameOver());
    EXPECT_EQ(hud.context.gameOverMark, 1);
    EXPECT_EQ(Count("Results Prepare 0 0"), 1);
}

// Two-player blocks read the live players; the charge rounds any fraction up, a negative one shows -1.
TEST_F(GameplayGroupTest, TwoPlayerBlocksReadTheLivePlayersAndRoundTheChargeUp) {
    const struct {
        float charge;
        int32_t shown;
    } charges[] = {{0.0f, 0}, {0.5f, 1}, {1.0f, 1}, {1.5f, 2}, {-0.5f, -1}};
    for (const auto& row : charges) {
        EXPECT_EQ(cGameplayPageGroup::ChargeUnits(row.charge), row.shown) << row.charge;
    }
    EnterPlay(PLAYERS_MODE_COOP);
    roles.roster.players[1].live = true;
    roles.roster.players[0].health = 6.5f;
    roles.roster.players[1].health = 2.0f;
    roles.roster.players[1].lives = 2;
    roles.weapons.inventories[0].reading.held = {.type = 2, .charge = 1.5f};
    roles.weapons.inventories[1].reading.held = {.type = 2, .charge = -0.5f};
    roles.roster.players[1].dynamite = 3.0f;
    cHudRecord status;
    status.streak = 5;
    status.health = 1.0f;                       // not read in two-player modes
    Send(cScreenMessages::MSG_HUD, &status);
    cCoopGameplayScreen& coop = Group().GetCoop();
    EXPECT_EQ(coop.GetPlayerPanel().GetHealth(), 6);
    EXPECT_EQ(coop.GetSecondPlayerPanel().GetHealth(), 2);
    EXPECT_EQ(coop.GetSecondPlayerPanel().GetLives(), 2);
    EXPECT_EQ(coop.GetWeaponsPanel().GetWeaponCharge(), 2);
    EXPECT_EQ(coop.GetSecondWeaponsPanel().GetWeaponCharge(), -1);
    EXPECT_FLOAT_EQ(coop.GetSecondDynamitePanel().GetValue(), 3.0f);
    EXPECT_EQ(coop.GetMultiplier(), 5) << "co-op takes the block's multiplier";

    // Versus: each player's own multiplier, the block's ignored.
    roles.roster.players[0].streak = 2;
    roles.roster.players[1].streak = 6;
    int32_t versus = PLAYERS_MODE_VERSUS;
    hud.settings.playersMode = versus;
    Send(cScreenMessages::MSG_LEVEL_SETTINGS, &versus);
    Send(cScreenMessages::MSG_HUD, &status);
    EXPECT_EQ(Group().GetVersus().GetScorePanel().GetMultiplier(), 2);
    EXPECT_EQ(Group().GetVersus().GetSecondScorePanel().GetMultiplier(), 6);
    // Another players mode drops the block.
    hud.settings.playersMode = 5;
    roles.roster.players[1].health = 9.0f;
    Send(cScreenMessages::MSG_HUD, &status);
    EXPECT_EQ(Group().GetVersus().GetSecondPlayerPanel().GetHealth(), 2);
}

TEST_F(GameplayGroupTest, TheTutorialMultiplierStepIsSentOnce) {
    EnterPlay();
    tweak::bTutorialMultiCount.SetBool(true, true);
    tweak::iMultiCountTarget.SetInt(5, false);
    cHudRecord status;
    status.streak = 4;
    Send(cScreenMessages::MSG_HUD, &status);
    EXPECT_EQ(Count("Session 41 0"), 0);
    status.streak = 5;
    Send(cScreenMessages::MSG_HUD, &status);
    Send(cScreenMessages::MSG_HUD, &status);
    EXPECT_EQ(Count("Session 41 0"), 1);
    EXPECT_FALSE(tweak::bTutorialMultiCount.GetBool());
    EXPECT_FALSE(tweak::bTutorialMultiCount.IsLocked());
}

// Off, the vignette is still updated but takes no alpha (and is not drawn); on, it takes fDarkVignetteAlpha.
TEST_F(GameplayGroupTest, TheVignetteTakesItsAlphaOnlyWhileEnabled) {
    EnterPlay();
    tweak::fDarkVignetteAlpha.SetFloat(0.25f, false);
    Group().GetVignette().SetAlpha(0.75f);
    Frames(2);
    EXPECT_FLOAT_EQ(Group().GetVignette().GetCornerColour(0).v[3], 0.75f);
    tweak::bEnableDarkVignette.SetBool(true, false);
    Frames(1);
    EXPECT_FLOAT_EQ(Group().GetVignette().GetCornerColour(0).v[3], 0.25f);
}

// The flash rises and falls over its duration; one of 0 ends at the next update with alpha 0.
TEST_F(GameplayGroupTest, TheScreenFlashPulsesOnceAndAZeroFlashEndsAtOnce) {
    EnterPlay();
    Frames(20);                                  // the fade-in is over
    const cScreenFlashRecord flash = {0.4f};
    Send(cScreenMessages::MSG_SCREEN_FLASH, &flash);
    EXPECT_TRUE(Hud().IsFlashActive());
    Frames(2);                                   // 0.2 s: the top of the pulse
    EXPECT_NEAR(Hud().GetFadeImage().GetCornerColour(0).v[3], 1.0f, 1e-4f);
    Frames(3);
    EXPECT_FALSE(Hud().IsFlashActive());
    EXPECT_FLOAT_EQ(Hud().GetFadeImage().GetCornerColour(0).v[3], 0.0f);

    const cScreenFlashRecord none = {0.0f};
    Send(cScreenMessages::MSG_SCREEN_FLASH, &none);
    Frames(1);
    EXPECT_FALSE(Hud().IsFlashActive());
    EXPECT_FLOAT_EQ(Hud().GetFadeImage().GetCornerColour(0).v[3], 0.0f);
}

// Pause: the session hears byte 0 at once and byte 1 only once the pause page has gone; the live players'
// continuous weapons stop their loops and start them again.
TEST_F(GameplayGroupTest, PauseAndResumeTellTheSessionAndTheLivePlayersLoops) {
    EnterPlay();
    Send(cScreenMessages::MSG_PAUSE);
    Send(cScreenMessages::MSG_PAUSE);        // already paused: nothing
    EXPECT_EQ(Count("HudSession 10 byte 0"), 1);
    EXPECT_EQ(Count("SetWeaponLoops player0 1"), 2);
    EXPECT_TRUE(Hud().IsPaused());
    Frames(10);
    Send(cScreenMessages::MSG_RESUME);
    EXPECT_TRUE(Hud().IsClosing());
    EXPECT_EQ(Count("HudSession 10 byte 1"), 0) << "not before the page has gone";
    EXPECT_TRUE(Has("SetWeaponLoops player0 0"));
    Frames(20);
    EXPECT_EQ(Count("HudSession 10 byte 1"), 1);
    EXPECT_FALSE(Hud().IsPaused());
    EXPECT_LT(IndexOf("HudSession 10 byte 0"), IndexOf("HudSession 10 byte 1"));
}

// 36 and 37 reach the session, then 20 (resume) the manager, which closes an open pause page.
TEST_F(GameplayGroupTest, GameOverAndTutorialEndGoToTheSessionThenResume) {
    EnterPlay();
    for (uint32_t message : {cScreenMessages::MSG_GAME_OVER, cScreenMessages::MSG_TUTORIAL_END}) {
        SCOPED_TRACE(message);
        Frames(30);
        Send(cScreenMessages::MSG_PAUSE);
        Frames(10);
        Send(message);
        EXPECT_TRUE(Has("Session " + std::to_string(message) + " 0"));
        EXPECT_TRUE(Hud().IsClosing()) << "message 20 followed";
    }
}

// The pop-ups, combo kills, medals, the button prompt and the level's clearing reach the current screen.
TEST_F(GameplayGroupTest, ThePopupAndPanelMessagesReachTheCurrentScreen) {
    EnterPlay();
    const cKillScoreRecord kill = {1.0f, 0.0f, 2.0f, 0, 100, 0};
    Send(cScreenMessages::MSG_KILL_SCORE, &kill);
    const cScoreGainRecord gain = {100.0f, 200.0f, {0, 0}, 50, 0, 1};
    Send(cScreenMessages::MSG_SCORE_GAIN, &gain);
    const cTextPopupRecord text = {0.0f, 1.0f, 0.0f, 0, u"BONUS"};
    Send(cScreenMessages::MSG_TEXT_POPUP, &text);
    const cPropExplodedRecord chain = {0.0f, 1.0f, 0.0f, 3.0f, 0};
    Send(cScreenMessages::MSG_CHAIN_SCORE, &chain);
    const cPropExplodedRecord single = {0.0f, 1.0f, 0.0f, 1.0f, 0};
    Send(cScreenMessages::MSG_CHAIN_SCORE, &single);   // a chain of one shows nothing
    const cKillScoreRecord nothing = {0.0f, 0.0f, 0.0f, 0, 0, 0};
    Send(cScreenMessages::MSG_KILL_SCORE, &nothing);    // amount 0 shows nothing
    EXPECT_EQ(LivePopups(), 4);

    const cComboKillRecord combo = {3, roles.roster.GetPlayer(0)};
    Send(cScreenMessages::MSG_COMBO_KILL, &combo);
    EXPECT_EQ(Hud().GetComboPanel().CountCards(), 1);
    const int32_t medal = 2;
    Send(cScreenMessages::MSG_MEDAL_WON, &medal);
    EXPECT_TRUE(Hud().GetMedalPopup().IsActive());
    EXPECT_TRUE(Has("UISound MedalUnlock"));

    tweak::kbWaveCountIncrement.SetBool(true, true);
    Frames(1);
    EXPECT_EQ(Hud().GetWaveCounter(), 1);
    Send(cScreenMessages::MSG_LEVEL_STARTED);
    EXPECT_EQ(Hud().GetWaveCounter(), 0);
    EXPECT_EQ(Hud().GetComboPanel().CountCards(), 0);
    for (uint32_t ignored : {16u, 17u, 25u}) {
        Send(ignored);
    }
}

} // namespace
