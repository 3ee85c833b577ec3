#include "game/core/game/tests/GameFixture.h"
#include "game/core/screens/cScreenManager.h"

using namespace VRDX;

namespace {

// The game object in this process, without a window, over the demo content: its own screen manager with
// the game core's groups (no screens of their own), null players, zombies, world objects and user interface.
class cGameRoundsTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
        game.BindServices(nullPlayers, nullZombies, nullObjects, nullUi);
        game.UseOwnScreenManager();
    }

    void TearDown() override {
        game.BindScreenManager(screens);               // the next test's manager starts afresh
        GameFixture::TearDown();
    }

    // One pass of the application: the start-up step while below the last, then the frame.
    void Pass() {
        if (game.mStartupStep < cGame::LAST_STARTUP_STEP) {
            (void)game.StartupStep();
        }
        game.Update(1.0f / 60.0f);
        game.Render();
        usleep(100);
    }

    bool PassUntilRow(int32_t row, int limit = 20000) {
        for (int i = 0; i < limit; ++i) {
            if (manager.IsCurrentRow(row)) {
                return true;
            }
            Pass();
        }
        return false;
    }

    cNullPlayerServices nullPlayers;
    cNullZombieServices nullZombies;
    cNullWorldObjectServices nullObjects;
    cNullUIServices nullUi;
    cScreenManager& manager = game.mScreenManager;
};

// Start-up to the title over ui_level9; then three times: a level chosen (the level-loading group, then play),
// play left with message 35 (the session back in the front end, ui_level1 behind the post-game group).
TEST_F(cGameRoundsTest, ThreeRoundsIntoPlayAndBackToTheMenus) {
    InitGame();
    for (int i = 0; i < 20000 && game.mStartupStep < cGame::LAST_STARTUP_STEP; ++i) {
        Pass();
    }
    ASSERT_EQ(game.mStartupStep, cGame::LAST_STARTUP_STEP);
    ASSERT_EQ(game.mQuitRequest, 0);
    ASSERT_TRUE(PassUntilRow(cScreenManager::ROW_TITLE));
    EXPECT_TRUE(game.mWorld.IsUIWorld());
    EXPECT_EQ(game.mWorld.GetState(), cWorld::STATE_PLAYING);
    EXPECT_TRUE(game.mWorld.GetCameras().IsActive(cCameraSystem::MODE_MENU));
    EXPECT_FALSE(game.mIOThread.IsRunning());
    EXPECT_EQ(game.mSession.GetCurrentStateId(), cGameSession::FRONT_END_ID);
    // The baseline: the databases without a level, the title's level released here. Each round releases the
    // arena on leaving play and, at its end, the test releases the menu level that came after it: the count
    // must come back to the baseline every time, so a released level leaves no database behind. In play,
    // every round finds the same count as the first.
    game.mWorld.GetLevel().Release();
    const uint32_t baseline = PDatabase::getDatabaseCount();
    uint32_t playCount = 0;

    const cLevelRecord record{cScreenManager::GetGroupId(cScreenManager::ROW_FRONT_END),
                              "Assets/GameData/Levels/Scripts/Level1_timed.bin", 0};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        manager.HandleMessage(cScreenManager::MSG_START_GAME, 0);
        manager.HandleMessage(cScreenManager::MSG_CHANGE_GROUP, (uintptr_t)&record);
        ASSERT_TRUE(PassUntilRow(cScreenManager::ROW_FRONT_END));
        ASSERT_TRUE(PassUntilRow(cScreenManager::ROW_GAMEPLAY));
        EXPECT_EQ(game.mSession.GetCurrentStateId(), cGameSession::IN_GAME_ID);
        EXPECT_FALSE(game.mWorld.IsUIWorld());
        EXPECT_EQ(game.mWorld.GetState(), cWorld::STATE_PLAYING);
        EXPECT_GT(game.mWorld.GetLevel().GetObjectCount(), 0);
        for (int frame = 0; frame < 10; ++frame) {
            Pass();
        }
        EXPECT_GT(PDatabase::getDatabaseCount(), baseline);
        if (round == 0) {
            playCount = PDatabase::getDatabaseCount();
        }
        EXPECT_EQ(PDatabase::getDatabaseCount(), playCount);

        manager.HandleMessage(cScreenManager::MSG_LEAVE_PLAY, 0);
        ASSERT_TRUE(PassUntilRow(cScreenManager::ROW_POST_GAME));
        EXPECT_EQ(game.mSession.GetCurrentStateId(), cGameSession::FRONT_END_ID);
        EXPECT_TRUE(game.mWorld.IsUIWorld());
        EXPECT_EQ(game.mWorld.GetState(), cWorld::STATE_PLAYING);
        EXPECT_TRUE(game.mWorld.GetCameras().IsActive(cCameraSystem::MODE_MENU));
        EXPECT_FALSE(game.mIOThread.IsRunning());
        EXPECT_GT(game.mWorld.GetLevel().GetLoadedFileCount(), 0);
        game.mWorld.GetLevel().Release();
        EXPECT_EQ(PDatabase::getDatabaseCount(), baseline);
    }
}

} // namespace
