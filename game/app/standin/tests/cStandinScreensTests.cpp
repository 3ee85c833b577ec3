#include <gtest/gtest.h>

#include <string>

#include "game/app/standin/cStandinScreens.h"
#include "game/core/flow/cGameRules.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/ui/frontend/cGameOverScreen.h"
#include "game/ui/frontend/cResultsMedalScreen.h"
#include "game/ui/frontend/cResultsScreen.h"

namespace {

// While the play page runs, the game-over byte follows the rules' HUD record, frame by frame, from its
// activation on (a new game clears what the last one left); an unbound page touches nothing.
TEST(cStandinPlayPageTest, TheGameOverByteFollowsTheHudRecordWhileThePageRuns) {
    cHudRecord hud;
    uint8_t shown = 1;                          // left by the game before
    cStandinPlayPage page;
    page.BindGameOver(&hud, &shown);
    page.Init(nullptr, 0);
    EXPECT_EQ(shown, 0) << "activation";
    const struct {
        uint8_t gameOver;
        uint8_t shown;
    } frames[] = {{0, 0}, {1, 1}, {1, 1}, {7, 1}, {0, 0}};
    for (const auto& frame : frames) {
        hud.gameOver = frame.gameOver;
        page.Update(1.0f / 60.0f);
        EXPECT_EQ(shown, frame.shown) << (int)frame.gameOver;
    }
    EXPECT_EQ(page.GetFrames(), 5);

    cStandinPlayPage unbound;
    hud.gameOver = 1;
    shown = 0;
    unbound.Init(nullptr, 0);
    unbound.Update(1.0f / 60.0f);
    EXPECT_EQ(shown, 0);
}

} // namespace

namespace {

class cRecordingPageSounds final : public cUIScreenEnvironment {
public:
    void PlaySound(const char* event) override { sounds += std::string(sounds.empty() ? "" : " ") + event; }
    bool GetChar(char*) override { return false; }
    std::string sounds;
};

// On the rising edge of the record's game over the play page shows the end page of the game under way (versus
// play: the versus page; a tutorial: the tutorial page, "MedalUnlock" when passed; else the results page), sliding
// in, once, with its sound; a game over the last level left in the record at activation shows nothing; the falling
// edge hides the page; the page leaves with the play page.
TEST(cStandinPlayPageTest, TheEndPageOfTheGameUnderWayComesUpAtGameOver) {
    cRecordingPageSounds environment;
    cUIScreenContext::Get().environment = &environment;
    cResultsScreen results;
    cResultsMedalScreen tutorial;
    cGameOverScreen versus;
    cGameSettings settings;
    cHudRecord hud;
    uint8_t shown = 0;
    cStandinPlayPage page;
    page.BindGameOver(&hud, &shown);
    page.BindEndPages({&results, &tutorial, &versus, &settings});
    const struct {
        int32_t players;
        int32_t kind;
        uint8_t passed;
        cEndOfLevelPage* page;
        const char* sound;
    } rows[] = {
        {PLAYERS_MODE_ONE, LEVEL_KIND_NORMAL, 0, &results, "GameOverSting"},
        {PLAYERS_MODE_COOP, LEVEL_KIND_CHALLENGE, 0, &results, "GameOverSting"},
        {PLAYERS_MODE_ONE, LEVEL_KIND_TUTORIAL, 0, &tutorial, "GameOverSting"},
        {PLAYERS_MODE_ONE, LEVEL_KIND_TUTORIAL, 1, &tutorial, "MedalUnlock"},
        {PLAYERS_MODE_VERSUS, LEVEL_KIND_NORMAL, 0, &versus, "GameOverSting"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sound + std::to_string(row.players * 10 + row.kind));
        settings.playersMode = row.players;
        settings.levelKind = row.kind;
        hud.gameOver = 1;                       // left by the last level
        hud.tutorialEnded = row.passed;
        environment.sounds.clear();
        page.Init(nullptr, 0);
        page.Update(0.1f);
        EXPECT_EQ(page.GetShownPage(), nullptr);
        EXPECT_FALSE(row.page->IsVisible());
        hud.gameOver = 0;
        page.Update(0.1f);
        hud.gameOver = 1;
        page.Update(0.1f);
        page.Update(0.1f);
        EXPECT_EQ(page.GetShownPage(), row.page);
        EXPECT_TRUE(row.page->IsVisible());
        EXPECT_EQ(environment.sounds, row.sound);
        EXPECT_EQ(tutorial.IsPassed(), row.page == &tutorial && row.passed != 0);
        EXPECT_LT(row.page->GetPositionPixels().x, 640.0f);   // sliding in
        EXPECT_EQ(shown, 1);
        // Leaving play: the page slides out with the play page.
        page.BeginTransitionOut();
        int steps = 0;
        while (page.IsTransitioningOut() && steps < 100) {
            (void)page.TransitionOutStep(0.1f);
            ++steps;
        }
        EXPECT_GT(steps, 1);
        hud.gameOver = 0;
        page.Update(0.1f);
        EXPECT_EQ(page.GetShownPage(), nullptr);
        EXPECT_FALSE(row.page->IsVisible());
    }
    page.ReleaseResources();
    cUIScreenContext::Get().environment = nullptr;
}

} // namespace
