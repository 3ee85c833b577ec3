#include "game/core/game/tests/GameFixture.h"

namespace {

class cGameStartupTest : public GameFixture {
protected:
    cNullPlayerServices players;
    cNullZombieServices zombies;
    cNullWorldObjectServices objects;
    cNullUIServices ui;
};

TEST_F(cGameStartupTest, StartupReachesTheLastStepAndFramesRun) {
    game.BindServices(players, zombies, objects, ui);
    InitGame();
    const int calls = RunStartup(2000);
    ASSERT_EQ(game.mStartupStep, cGame::LAST_STARTUP_STEP) << calls;
    EXPECT_GE(calls, 8);
    EXPECT_EQ(game.mGlobalResources.GetLoadState(), cGlobalResources::LOADED);
    for (int frame = 0; frame < 3; ++frame) {
        game.Update(1.0f / 60.0f);
        game.Render();
    }
    EXPECT_EQ(game.mViewportCount, 1);
}

} // namespace
