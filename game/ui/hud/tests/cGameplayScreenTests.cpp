#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "game/core/services/cHudMessages.h"
#include "game/ui/hud/tests/GameplayFixture.h"
#include "tools/content/StringTables.h"

namespace {

// The three HUD screens over the recording seams, started without a manager (no pause page owner is needed
// for what is tested here); the elements are real, without render objects.
class GameplayScreenTest : public testing::Test {
protected:
    GameplayScreenTest() {
        single->Bind(&hud.binding);
        coop->Bind(&hud.binding);
        versus->Bind(&hud.binding);
    }
    ~GameplayScreenTest() override {
        single->ReleaseResources();
        coop->ReleaseResources();
        versus->ReleaseResources();
    }

    // The screen of a players mode started as the gameplay group starts it.
    cGameplayScreen& Start(int32_t mode) {
        hud.settings.playersMode = mode;
        cGameplayScreen& screen = mode == PLAYERS_MODE_VERSUS ? *versus
                                  : mode == PLAYERS_MODE_COOP ? static_cast<cGameplayScreen&>(*coop)
                                                              : *single;
        screen.Reset();
        screen.Init(nullptr, 0);
        return screen;
    }
    static void Run(cGameplayScreen& screen, int frames) {
        for (int i = 0; i < frames; ++i) {
            screen.Update(HUD_FRAME);
        }
    }
    int Count(const std::string& line) const { return (int)std::count(log.calls.begin(), log.calls.end(), line); }
    static int LivePopups(cGameplayScreen& screen) {
        uint32_t indices[cPopupList::COUNT];
        return screen.GetPopups().GetList().GetActive(indices, cPopupList::COUNT);
    }

    cCallLog log;
    cRecordingRoles roles{log};
    GameplayBinding hud{log, roles};
    std::unique_ptr<cGameplayScreen> single = std::make_unique<cGameplayScreen>();
    std::unique_ptr<cCoopGameplayScreen> coop = std::make_unique<cCoopGameplayScreen>();
    std::unique_ptr<cVersusGameplayScreen> versus = std::make_unique<cVersusGameplayScreen>();
};

// A kill pop-up takes the player's multiplier, flies to the score panel and credits it once: the panel's total
// and the player's score are the amount times the multiplier, and stay so.
TEST_F(GameplayScreenTest, AKillPopupFliesAndItsAmountReachesTheScorePanelAndThePlayerOnce) {
    cGameplayScreen& screen = Start(PLAYERS_MODE_ONE);
    roles.roster.players[0].streak = 3;
    const cKillScoreRecord kill = {1.0f, 0.0f, 2.0f, 0, 100, 0};
    screen.ForwardKillScore(&kill);
    EXPECT_EQ(screen.GetMultiplier(), 3);
    EXPECT_EQ(screen.GetScorePanel().GetMultiplier(), 3);
    EXPECT_EQ(LivePopups(screen), 1);
    Run(screen, 60 * 4);
    EXPECT_EQ(LivePopups(screen), 0);
    EXPECT_EQ(screen.GetScorePanel().GetTotal(), 300u);
    EXPECT_EQ(roles.roster.players[0].score, 300u);
    Run(screen, 60);
    EXPECT_EQ(screen.GetScorePanel().GetTotal(), 300u) << "credited once";
    // An amount of 0 shows nothing.
    const cKillScoreRecord none = {1.0f, 0.0f, 2.0f, 0, 0, 0};
    screen.ForwardKillScore(&none);
    EXPECT_EQ(LivePopups(screen), 0);
}

// A score gain on the one-player screen (a finished combo's, say) takes the screen's multiplier only when its
// record asks for it: the pop-up reads the amount and the multiplier, and its arrival credits their product; a
// record without the flag pops up and credits the plain amount.
TEST_F(GameplayScreenTest, AScoreGainTakesTheMultiplierOnlyWhenItsRecordAsksForIt) {
    const struct {
        uint8_t flag;
        const char16_t* text;
        uint64_t total;
    } table[] = {{1, u"10 x 3", 30u}, {0, u"10", 10u}};
    for (const auto& row : table) {
        SCOPED_TRACE((int)row.flag);
        cGameplayScreen& screen = Start(PLAYERS_MODE_ONE);
        screen.SetMultiplier(3, 0);
        const cScoreGainRecord gain = {100.0f, 100.0f, {0, 0}, 10, 0, row.flag};
        screen.HandleHudMessage(&gain);
        uint32_t indices[cPopupList::COUNT];
        ASSERT_EQ(screen.GetPopups().GetList().GetActive(indices, cPopupList::COUNT), 1);
        const cPopup* entry = &screen.GetPopups().GetList().GetEntry(indices[0]);
        EXPECT_EQ(std::u16string(screen.GetPopups().GetText(entry).GetText()), row.text);
        Run(screen, 60 * 4);
        EXPECT_EQ(screen.GetScorePanel().GetTotal(), row.total);
        EXPECT_EQ(roles.roster.players[0].score, row.total);
        screen.ReleaseResources();
        roles.roster.players[0].score = 0;
    }
}

// In versus play the record's player picks the score panel; other players are dropped.
TEST_F(GameplayScreenTest, VersusScoresGoToEachPlayersOwnPanel) {
    cVersusGameplayScreen& screen = static_cast<cVersusGameplayScreen&>(Start(PLAYERS_MODE_VERSUS));
    roles.roster.players[1].live = true;
    roles.roster.players[1].streak = 2;
    screen.ShowKillScore(VRDX::PVector3(0.0f), 50, 1);
    screen.ShowKillScore(VRDX::PVector3(0.0f), 50, 2);
    const cScoreGainRecord gain = {100.0f, 100.0f, {0, 0}, 10, 0, 0};
    screen.HandleHudMessage(&gain);
    EXPECT_EQ(LivePopups(screen), 2);
    Run(screen, 60 * 4);
    EXPECT_EQ(screen.GetSecondScorePanel().GetTotal(), 100u);
    EXPECT_EQ(screen.GetScorePanel().GetTotal(), 10u);
    EXPECT_EQ(screen.GetSecondScorePanel().GetMultiplier(), 2);
}

// Wave 1 with kfWaveTextDisplayTime 2.0: "<text 567> 1", flashing once as it appears, hidden after about 2 s.
TEST_F(GameplayScreenTest, TheWaveTextShowsTheCountFlashesOnceAndHides) {
    cGameplayScreen& screen = Start(PLAYERS_MODE_ONE);
    tweak::kfWaveTextDisplayTime.SetFloat(2.0f, true);
    tweak::kbWaveCountIncrement.SetBool(true, true);
    Run(screen, 1);
    EXPECT_EQ(screen.GetWaveCounter(), 1);
    EXPECT_FALSE(tweak::kbWaveCountIncrement.GetBool());
    EXPECT_FALSE(tweak::kbWaveCountIncrement.IsLocked());
    EXPECT_TRUE(screen.GetWaveText().IsVisible());
    EXPECT_EQ(std::u16string(screen.GetWaveText().GetText()), u"WAVE 1");
    EXPECT_TRUE(screen.GetWaveText().IsFlashing());
    Run(screen, 60);                            // the flash lasts kfScriptTextFlashParam, 0.5 s
    EXPECT_FALSE(screen.GetWaveText().IsFlashing());
    EXPECT_TRUE(screen.GetWaveText().IsVisible());
    Run(screen, 58);
    EXPECT_TRUE(screen.GetWaveText().IsVisible());
    EXPECT_FALSE(screen.GetWaveText().IsFlashing()) << "once only";
    Run(screen, 4);
    EXPECT_FALSE(screen.GetWaveText().IsVisible());
}

// The script text shows entry kiScriptTextID of the table while its time runs; an id outside 0..100 keeps it
// hidden (the table is not read past its end).
TEST_F(GameplayScreenTest, TheScriptTextShowsItsTableEntryAndAnIdOutsideTheTableStaysHidden) {
    cGameplayScreen& screen = Start(PLAYERS_MODE_ONE);
    const struct {
        int32_t id;
        bool shown;
        const char16_t* text;
    } table[] = {{1, true, u"KILL THEM ALL"}, {101, false, nullptr}, {-1, false, nullptr}, {100000, false, nullptr}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.id);
        tweak::kiScriptTextID.SetInt(row.id, false);
        tweak::kfScriptTextDisplayTime.SetFloat(1.0f, false);
        Run(screen, 1);
        EXPECT_EQ(screen.GetScriptText().IsVisible(), row.shown);
        if (row.shown) {
            EXPECT_EQ(std::u16string(screen.GetScriptText().GetText()), row.text);
        }
    }
    EXPECT_EQ(cGameplayScreen::SCRIPT_TEXTS[0], 0u);
    EXPECT_EQ(cGameplayScreen::SCRIPT_TEXTS[100], 604u);
}

// In versus play the script text never shows and the script sound stays requested.
TEST_F(GameplayScreenTest, VersusShowsNoScriptTextAndLeavesTheScriptSound) {
    cGameplayScreen& screen = Start(PLAYERS_MODE_VERSUS);
    tweak::kfScriptTextDisplayTime.SetFloat(1.0f, false);
    tweak::kbScriptSound.SetBool(true, true);
    Run(screen, 3);
    EXPECT_FALSE(screen.GetScriptText().IsVisible());
    EXPECT_TRUE(tweak::kbScriptSound.GetBool());
    EXPECT_EQ(Count("PlaySound MenuLock"), 0);
    // One player: played once, the request and its lock cleared.
    cGameplayScreen& one = Start(PLAYERS_MODE_ONE);
    Run(one, 3);
    EXPECT_EQ(Count("PlaySound MenuLock"), 1);
    EXPECT_FALSE(tweak::kbScriptSound.GetBool());
    EXPECT_FALSE(tweak::kbScriptSound.IsLocked());
}

// SetGameOver: the page and one sting on the rising edge only, the mark follows the flag, 0 hides the page.
TEST_F(GameplayScreenTest, GameOverShowsItsPageAndOneStingOnTheRisingEdge) {
    cGameplayScreen& screen = Start(PLAYERS_MODE_ONE);
    tweak::kbWaveCountIncrement.SetBool(true, false);
    Run(screen, 1);
    screen.SetGameOver(1);
    screen.SetGameOver(1);
    EXPECT_EQ(Count("PlaySound GameOverSting"), 1);
    EXPECT_EQ(Count("Results Prepare 1 0"), 1) << "the waves counted go to the page";
    EXPECT_TRUE(hud.results.screen.IsVisible());
    EXPECT_EQ(hud.context.gameOverMark, 1);
    screen.SetGameOver(0);
    EXPECT_FALSE(hud.results.screen.IsVisible());
    EXPECT_EQ(hud.context.gameOverMark, 0);
    EXPECT_FALSE(screen.IsGameOver());

    // Versus: its own page.
    cGameplayScreen& vs = Start(PLAYERS_MODE_VERSUS);
    vs.SetGameOver(1);
    vs.SetGameOver(1);
    EXPECT_EQ(Count("Versus Prepare 0 0"), 1);
    EXPECT_TRUE(hud.versus.screen.IsVisible());
    vs.SetGameOver(0);
    EXPECT_FALSE(hud.versus.screen.IsVisible());
}

// A tutorial's end: its result page with the passed flag, "MedalUnlock" when passed, else "GameOverSting".
TEST_F(GameplayScreenTest, ATutorialEndPlaysTheMedalSoundOnlyWhenPassed) {
    hud.settings.levelKind = LEVEL_KIND_TUTORIAL;
    for (uint8_t passed : {1, 0}) {
        SCOPED_TRACE((int)passed);
        log.calls.clear();
        cGameplayScreen& screen = Start(PLAYERS_MODE_ONE);
        screen.SetLevelPassed(passed);
        screen.SetGameOver(1);
        EXPECT_EQ(Count("PlaySound MedalUnlock"), passed ? 1 : 0);
        EXPECT_EQ(Count("PlaySound GameOverSting"), passed ? 0 : 1);
        EXPECT_EQ(Count("Tutorial Prepare 0 " + std::to_string(passed)), 1);
        EXPECT_EQ(Count("Results Prepare 0 " + std::to_string(passed)), 0);
    }
}

TEST_F(GameplayScreenTest, AMultiplierPopupShowsOnlyAboveOne) {
    cGameplayScreen& screen = Start(PLAYERS_MODE_ONE);
    for (int32_t value : {0, 1, -3}) {
        screen.ShowMultiplierPopup(VRDX::PVector3(0.0f), value);
    }
    EXPECT_EQ(LivePopups(screen), 0);
    screen.ShowMultiplierPopup(VRDX::PVector3(0.0f), 2);
    EXPECT_EQ(LivePopups(screen), 1);
    screen.ShowChainScore(VRDX::PVector3(0.0f), 3.7f);
    screen.ShowChainScore(VRDX::PVector3(0.0f), 1.0f);
    screen.ShowChainScore(VRDX::PVector3(0.0f), std::nanf(""));
    EXPECT_EQ(LivePopups(screen), 2);
}

// The best score of the play under way is written every frame outside the pause when the score reaches it (an
// equal score is written again, a lower one leaves it); versus play and tutorials write nothing.
TEST_F(GameplayScreenTest, TheBestScoreFollowsTheScoreWhenItReachesTheStoredOne) {
    cProfile& profile = hud.context.profile;
    const int32_t level = hud.context.levelIndex;
    const int32_t difficulty = hud.context.difficulty;
    const struct {
        int32_t mode;
        int32_t kind;
        uint64_t stored;
        uint64_t expected;                      // for a score of 500
    } table[] = {{PLAYERS_MODE_ONE, LEVEL_KIND_NORMAL, 400, 500}, {PLAYERS_MODE_ONE, LEVEL_KIND_NORMAL, 500, 500},
                 {PLAYERS_MODE_ONE, LEVEL_KIND_NORMAL, 900, 900}, {PLAYERS_MODE_ONE, LEVEL_KIND_CHALLENGE, 100, 500},
                 {PLAYERS_MODE_COOP, LEVEL_KIND_NORMAL, 100, 500},  {PLAYERS_MODE_VERSUS, LEVEL_KIND_NORMAL, 100, 100},
                 {PLAYERS_MODE_ONE, LEVEL_KIND_TUTORIAL, 100, 100}};
    for (const auto& row : table) {
        SCOPED_TRACE(std::to_string(row.mode) + " " + std::to_string(row.kind) + " " + std::to_string(row.stored));
        hud.settings.levelKind = row.kind;
        cGameplayScreen& screen = Start(row.mode);
        profile.SetLevelScore(level, row.stored, difficulty);
        profile.SetLevelScoreB(level, row.stored, difficulty);
        profile.SetChallengeScore(level, row.stored);
        screen.GetScorePanel().AddScore(500, 0);
        Run(screen, 1);
        const uint64_t written = row.mode == PLAYERS_MODE_COOP      ? profile.GetLevelScoreB(level, difficulty)
                                 : row.kind == LEVEL_KIND_CHALLENGE ? profile.GetChallengeScore(level)
                                                                    : profile.GetLevelScore(level, difficulty);
        EXPECT_EQ(written, row.expected);
        // Paused, nothing is written; after game over it still is.
        profile.SetLevelScore(level, 0, difficulty);
        screen.SetPaused(1);
        Run(screen, 1);
        EXPECT_EQ(profile.GetLevelScore(level, difficulty), 0u);
    }
}

// The counter line: frames a second from the frame's time, 0 for a frame of no (or negative) time.
TEST_F(GameplayScreenTest, TheCounterLineShowsZeroFramesASecondForAFrameOfNoTime) {
    cGameplayScreen& screen = Start(PLAYERS_MODE_ONE);
    screen.SetCounter(1, 42);
    const struct {
        float dt;
        const char16_t* line;
    } table[] = {{HUD_FRAME, u"Counter: 42, FPS: 60"}, {0.0f, u"Counter: 42, FPS: 0"}, {-0.5f, u"Counter: 42, FPS: 0"},
                 {0.04f, u"Counter: 42, FPS: 25"}, {1e-30f, u"Counter: 42, FPS: 2147483647"}};
    for (const auto& row : table) {
        screen.Update(row.dt);
        EXPECT_EQ(std::u16string(screen.GetCounterLine()), row.line) << row.dt;
    }
}

// Per-player slots: the single screen sends every player to player one's panels; the co-op screen addresses
// player two's panels with 1 ("%dx" lives) and ignores other numbers.
TEST_F(GameplayScreenTest, PerPlayerSlotsAddressThePlayersPanels) {
    cGameplayScreen& one = Start(PLAYERS_MODE_ONE);
    one.SetLives(4, 0);
    one.SetHealth(6, 0);
    EXPECT_EQ(std::u16string(one.GetPlayerPanel().GetLivesText().GetText()), u"x4");
    EXPECT_EQ(one.GetBloodSplats().GetHealth(), 6);

    cCoopGameplayScreen& screen = static_cast<cCoopGameplayScreen&>(Start(PLAYERS_MODE_COOP));
    screen.SetLives(2, 1);
    screen.SetHealth(5, 1);
    screen.SetWeaponCharge(7, 1);
    screen.SetDynamiteCount(2.0f, 1);
    screen.SetLives(9, 2);
    screen.SetHealth(1, -1);
    EXPECT_EQ(std::u16string(screen.GetSecondPlayerPanel().GetLivesText().GetText()), u"2x");
    EXPECT_EQ(screen.GetSecondPlayerPanel().GetHealth(), 5);
    EXPECT_EQ(screen.GetBloodSplats().GetHealth(), 5);
    EXPECT_EQ(screen.GetSecondWeaponsPanel().GetWeaponCharge(), 7);
    EXPECT_FLOAT_EQ(screen.GetSecondDynamitePanel().GetValue(), 2.0f);
    EXPECT_EQ(screen.GetPlayerPanel().GetLives(), 0);
    // The co-op multiplier is the screen's whoever's it is.
    screen.SetMultiplier(4, 1);
    EXPECT_EQ(screen.GetScorePanel().GetMultiplier(), 4);
}

// Pause: byte 0 at once, byte 1 after the page's out-slide; while paused the panels stand still, the low-life
// warning stops and the kbInvincible request still holds player one.
TEST_F(GameplayScreenTest, WhilePausedOnlyThePauseStepRuns) {
    cGameplayScreen& screen = Start(PLAYERS_MODE_ONE);
    screen.SetHealth(2, 0);
    Run(screen, 1);
    ASSERT_TRUE(screen.GetPlayerPanel().IsWarningPlaying());
    screen.SetPaused(1);
    EXPECT_EQ(Count("HudSession 10 byte 0"), 1);
    tweak::kbWaveCountIncrement.SetBool(true, false);
    tweak::kbInvincible.SetBool(true, false);
    Run(screen, 2);
    EXPECT_FALSE(screen.GetPlayerPanel().IsWarningPlaying());
    EXPECT_EQ(screen.GetWaveCounter(), 0) << "no wave counted while paused";
    EXPECT_TRUE(roles.roster.players[0].invulnerable);
    screen.SetPaused(0);
    EXPECT_TRUE(screen.IsClosing());
    Run(screen, 60);
    EXPECT_FALSE(screen.IsPaused());
    EXPECT_EQ(Count("HudSession 10 byte 1"), 1);
    Run(screen, 1);
    EXPECT_EQ(screen.GetWaveCounter(), 1);
}

// A new level: ClearLevelState ends the splash and the splats, Init clears the last level's game-over mark.
TEST_F(GameplayScreenTest, ANewLevelStartsClearOfTheLastOne) {
    cGameplayScreen& screen = Start(PLAYERS_MODE_ONE);
    screen.SetGameOver(1);
    ASSERT_EQ(hud.context.gameOverMark, 1);
    screen.Init(nullptr, 0);
    EXPECT_EQ(hud.context.gameOverMark, 0);
    EXPECT_FALSE(screen.IsGameOver());
    screen.SetHealth(8, 0);
    Run(screen, 1);
    screen.SetHealth(5, 0);                     // a hit: the splash starts
    Run(screen, 1);
    ASSERT_TRUE(screen.GetBloodSplats().IsActive());
    screen.ClearLevelState();
    EXPECT_FALSE(screen.GetBloodSplats().IsActive());
    EXPECT_EQ(screen.GetBloodSplats().GetSplatCount(), 0);
    EXPECT_EQ(screen.GetBloodSplats().GetHealth(), 5) << "the health stays until the next status block";
}

// The page a game over showed is hidden and takes no input again once the screen is set up for the next run (a new
// level, or the same one played again), on every screen; the next game over shows it again. A page left active
// takes the menu presses before the pause page, which then answers no key.
TEST_F(GameplayScreenTest, AnEndPageShownAtTheLastGameOverTakesNoInputInTheNextRun) {
    const struct {
        const char* name;
        int32_t mode;
        int32_t levelKind;
        cRecordingEndPage* page;
    } cases[] = {
        {"results", PLAYERS_MODE_ONE, LEVEL_KIND_NORMAL, &hud.results},
        {"challenge results, co-operative", PLAYERS_MODE_COOP, LEVEL_KIND_CHALLENGE, &hud.results},
        {"tutorial result", PLAYERS_MODE_ONE, LEVEL_KIND_TUTORIAL, &hud.tutorial},
        {"versus game over", PLAYERS_MODE_VERSUS, LEVEL_KIND_NORMAL, &hud.versus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hud.settings.levelKind = c.levelKind;
        cGameplayScreen& screen = Start(c.mode);
        EXPECT_FALSE(c.page->screen.IsActive());
        screen.SetGameOver(1);
        ASSERT_TRUE(c.page->screen.IsVisible());
        ASSERT_TRUE(c.page->screen.IsActive());
        screen.Init(nullptr, 0);
        EXPECT_FALSE(c.page->screen.IsVisible());
        EXPECT_FALSE(c.page->screen.IsActive()) << "the hidden page still takes input";
        screen.SetGameOver(1);
        EXPECT_TRUE(c.page->screen.IsVisible());
        EXPECT_TRUE(c.page->screen.IsActive());
        screen.SetGameOver(0);
    }
}

// The last level's combos, waves and score go with ClearLevelState on every screen: a combo card on each combo
// panel, a counted wave and a total on each score panel first, none of them left after.
TEST_F(GameplayScreenTest, ClearLevelStateDropsTheLastLevelsCombosWavesAndScores) {
    for (const int32_t mode : {PLAYERS_MODE_ONE, PLAYERS_MODE_COOP, PLAYERS_MODE_VERSUS}) {
        SCOPED_TRACE(mode);
        cGameplayScreen& screen = Start(mode);
        cVersusGameplayScreen* vs = mode == PLAYERS_MODE_VERSUS ? static_cast<cVersusGameplayScreen*>(&screen)
                                                                : nullptr;
        screen.GetComboPanel().ReportKill(COMBO_ANY_KILL);
        screen.GetScorePanel().AddScore(700, 0);
        if (vs != nullptr) {
            vs->GetSecondComboPanel().ReportKill(COMBO_ANY_KILL);
            vs->GetSecondScorePanel().AddScore(300, 0);
        }
        tweak::kbWaveCountIncrement.SetBool(true, false);
        Run(screen, 1);
        ASSERT_EQ(screen.GetWaveCounter(), 1);
        ASSERT_GT(screen.GetComboPanel().CountCards(), 0);
        ASSERT_EQ(screen.GetScorePanel().GetTotal(), 700u);
        screen.ClearLevelState();
        EXPECT_EQ(screen.GetWaveCounter(), 0);
        EXPECT_EQ(screen.GetComboPanel().CountCards(), 0);
        EXPECT_EQ(screen.GetScorePanel().GetTotal(), 0u);
        if (vs != nullptr) {
            EXPECT_EQ(vs->GetSecondComboPanel().CountCards(), 0);
            EXPECT_EQ(vs->GetSecondScorePanel().GetTotal(), 0u);
        }
    }
}

// The two-player game over tints the world sepia; a retry and the way back to the front end take the tint off,
// unless the colour filter chose sepia itself. The one-player screen's render does it every frame.
TEST_F(GameplayScreenTest, TheTwoPlayerGameOverSepiaEndsWithTheGameOver) {
    struct Case {
        const char* what;
        int32_t mode;
        bool retry;                             // else play is left
        bool filterChose;
        float after;
    } cases[] = {
        {"co-op, left", PLAYERS_MODE_COOP, false, false, 0.0f},
        {"co-op, retried", PLAYERS_MODE_COOP, true, false, 0.0f},
        {"versus, left", PLAYERS_MODE_VERSUS, false, false, 0.0f},
        {"versus, the filter's sepia", PLAYERS_MODE_VERSUS, false, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cPostControls& post = roles.postEffects.controls;
        post.sepia = c.filterChose ? 1.0f : 0.0f;
        post.sepiaChosen = c.filterChose;
        cGameplayScreen& screen = Start(c.mode);
        Run(screen, 1);
        EXPECT_EQ(post.sepia, c.filterChose ? 1.0f : 0.0f);
        screen.SetGameOver(1);
        Run(screen, 1);
        EXPECT_EQ(post.sepia, 1.0f);
        if (c.retry) {
            screen.SetGameOver(0);
            Run(screen, 1);
        } else {
            screen.LeavePlay();
        }
        EXPECT_EQ(post.sepia, c.after);
    }
    roles.postEffects.controls = cPostControls();
}

// Reset leaves the screen as the group's Init expects it: multiplier 1, no charge, not loaded.
TEST_F(GameplayScreenTest, ResetLeavesNeutralValues) {
    cGameplayScreen& screen = Start(PLAYERS_MODE_ONE);
    screen.SetMultiplier(7, 0);
    screen.SetGameOver(1);
    screen.StartFlash(1.0f);
    screen.Reset();
    EXPECT_EQ(screen.GetMultiplier(), 1);
    EXPECT_EQ(screen.GetWeaponsPanel().GetWeaponCharge(), -1);
    EXPECT_FALSE(screen.IsGameOver());
    EXPECT_FALSE(screen.IsFlashActive());
    EXPECT_FALSE(screen.IsLoaded());
}

// The demo words: every script text but entry 0 (text 0, the language's name) and the wave word exist, under
// 64 units, and no number is worded twice.
TEST(GameplayScreenWordsTest, TheDemoStringsWordEveryScriptTextAndTheWave) {
    using VRDX::Tools::StringTables;
    EXPECT_EQ(StringTables::doubleNumbers(), std::vector<uint32_t>{});
    std::vector<uint32_t> numbers(cGameplayScreen::SCRIPT_TEXTS + 1,
                                  cGameplayScreen::SCRIPT_TEXTS + cGameplayScreen::SCRIPT_TEXT_COUNT);
    numbers.push_back(cGameplayScreen::TEXT_WAVE);
    for (uint32_t number : numbers) {
        const std::u16string english = StringTables::text(0, number);
        EXPECT_FALSE(english.empty()) << number;
        EXPECT_LT(english.size(), 64u) << number;
        EXPECT_NE(english.rfind(u"Text", 0), 0u) << number << " is still a placeholder";
    }
}

} // namespace
