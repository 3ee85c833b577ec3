#include <cmath>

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
        game.BindRoles(nulls.Roles());
        game.UseOwnScreenManager();
    }

    void TearDown() override {
        game.BindScreenManager(screens);               // the next test's manager starts afresh
        GameFixture::TearDown();
    }

    // One pass of the application: the start-up step while below the last, then the frame.
    void Pass() {
        if (game.GetStartupStep() < cGame::LAST_STARTUP_STEP) {
            (void)game.StartupStep();
        }
        game.Update(1.0f / 60.0f);
        game.Render();
        usleep(100);
    }

    // The passes a step may take while the input/output thread works: far more than it needs on an idle machine,
    // so that a loaded one still finishes (the bound only matters when the step never ends).
    static constexpr int PASS_LIMIT = 200000;

    bool PassUntilRow(int32_t row, int limit = PASS_LIMIT) {
        for (int i = 0; i < limit; ++i) {
            if (manager.IsCurrentRow(row)) {
                return true;
            }
            Pass();
        }
        return false;
    }

    static void ExpectSameAxes(const cCameraTransform& a, const cCameraTransform& b) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(a.axis[i].x, b.axis[i].x) << i;
            EXPECT_FLOAT_EQ(a.axis[i].y, b.axis[i].y) << i;
            EXPECT_FLOAT_EQ(a.axis[i].z, b.axis[i].z) << i;
        }
    }

    // The world keeps the menu camera transform as the start-up group made it: no rotation, the centre of the
    // player-start cell at height -10. The menu mode follows that point: once the view has come to rest it
    // stands above and behind it with the mode's axes, and the cell's centre on the floor is on screen.
    void ExpectMenuViewOfThePlayerStart() {
        const cCameraTransform& stored = game.GetWorld().GetStoredTransform();
        const cLevelObject* start = game.GetWorld().GetLevel().GetObject(0);
        ASSERT_NE(start, nullptr);
        ASSERT_EQ(start->kind, LEVEL_OBJECT_PLAYER_START);
        const PVector3 centre = game.GetWorld().GetLevel().CellToWorld(start->column, start->row);
        EXPECT_FLOAT_EQ(stored.position.x, centre.x);
        EXPECT_FLOAT_EQ(stored.position.y, -10.0f);
        EXPECT_FLOAT_EQ(stored.position.z, centre.z);
        const cCameraTransform identity;
        ExpectSameAxes(stored, identity);

        for (int frame = 0; frame < 600; ++frame) {  // ten seconds
            Pass();
        }
        const cCameraSystem& cameras = game.GetWorld().GetCameras();
        const cCameraTransform& view = cameras.GetView(0).transform;
        EXPECT_FLOAT_EQ(view.position.y, cCamera::DEFAULT_DISTANCE - 4.0f);
        ExpectSameAxes(view, cameras.GetMode(cCameraSystem::MODE_MENU)->GetTransform());
        // The cell's centre in the view's frame: in front (the view looks along its -z axis) and inside the
        // field of view (38.2 degrees high, wider than high).
        const PVector3 offset = PVector3(centre.x, 0.0f, centre.z) - view.position;
        const float right = VRDX::dot(offset, view.axis[0]);
        const float up = VRDX::dot(offset, view.axis[1]);
        const float ahead = -VRDX::dot(offset, view.axis[2]);
        EXPECT_GT(ahead, 0.0f);
        EXPECT_LT(std::fabs(up / ahead), std::tan(19.1f * 3.14159265f / 180.0f));
        EXPECT_LT(std::fabs(right / ahead), std::tan(19.1f * 3.14159265f / 180.0f) * 16.0f / 9.0f);
    }

    cScreenManager& manager = game.GetOwnScreenManager();
};

// Start-up to the title over ui_level9; then three times: a level chosen (the level-loading group, then play),
// play left with message 35 (the session back in the front end, ui_level1 behind the post-game group).
TEST_F(cGameRoundsTest, ThreeRoundsIntoPlayAndBackToTheMenus) {
    InitGame();
    for (int i = 0; i < PASS_LIMIT && game.GetStartupStep() < cGame::LAST_STARTUP_STEP; ++i) {
        Pass();
    }
    ASSERT_EQ(game.GetStartupStep(), cGame::LAST_STARTUP_STEP);
    ASSERT_EQ(game.GetQuitRequest(), 0);
    ASSERT_TRUE(PassUntilRow(cScreenManager::ROW_TITLE));
    EXPECT_TRUE(game.GetWorld().IsUIWorld());
    EXPECT_EQ(game.GetWorld().GetState(), cWorld::STATE_PLAYING);
    EXPECT_TRUE(game.GetWorld().GetCameras().IsActive(cCameraSystem::MODE_MENU));
    EXPECT_FALSE(game.GetIOThread().IsRunning());
    EXPECT_EQ(game.GetSession().GetCurrentStateId(), cGameSession::FRONT_END_ID);
    ExpectMenuViewOfThePlayerStart();
    // The baseline: the databases without a level, the title's level released here. Each round releases the
    // arena on leaving play and, at its end, the test releases the menu level that came after it: the count
    // must come back to the baseline every time, so a released level leaves no database behind. In play,
    // every round finds the same count as the first.
    game.GetWorld().GetLevel().Release();
    const uint32_t baseline = PDatabase::getDatabaseCount();
    uint32_t playCount = 0;

    const cLevelRecord record{cScreenManager::GetGroupId(cScreenManager::ROW_FRONT_END),
                              "Assets/GameData/Levels/Scripts/Level1_timed.bin", 0};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        manager.HandleMessage(cScreenMessages::MSG_START_GAME, 0);
        manager.HandleMessage(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&record);
        ASSERT_TRUE(PassUntilRow(cScreenManager::ROW_FRONT_END));
        ASSERT_TRUE(PassUntilRow(cScreenManager::ROW_GAMEPLAY));
        EXPECT_EQ(game.GetSession().GetCurrentStateId(), cGameSession::IN_GAME_ID);
        EXPECT_FALSE(game.GetWorld().IsUIWorld());
        EXPECT_EQ(game.GetWorld().GetState(), cWorld::STATE_PLAYING);
        EXPECT_GT(game.GetWorld().GetLevel().GetObjectCount(), 0);
        for (int frame = 0; frame < 10; ++frame) {
            Pass();
        }
        EXPECT_GT(PDatabase::getDatabaseCount(), baseline);
        if (round == 0) {
            playCount = PDatabase::getDatabaseCount();
        }
        EXPECT_EQ(PDatabase::getDatabaseCount(), playCount);

        manager.HandleMessage(cScreenMessages::MSG_LEAVE_PLAY, 0);
        ASSERT_TRUE(PassUntilRow(cScreenManager::ROW_POST_GAME));
        EXPECT_EQ(game.GetSession().GetCurrentStateId(), cGameSession::FRONT_END_ID);
        EXPECT_TRUE(game.GetWorld().IsUIWorld());
        EXPECT_EQ(game.GetWorld().GetState(), cWorld::STATE_PLAYING);
        EXPECT_TRUE(game.GetWorld().GetCameras().IsActive(cCameraSystem::MODE_MENU));
        EXPECT_FALSE(game.GetIOThread().IsRunning());
        EXPECT_GT(game.GetWorld().GetLevel().GetLoadedFileCount(), 0);
        game.GetWorld().GetLevel().Release();
        EXPECT_EQ(PDatabase::getDatabaseCount(), baseline);
    }
}

} // namespace
