#include <gtest/gtest.h>

#include "game/app/standin/cStandinScreens.h"
#include "game/core/flow/cGameRules.h"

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
