#include <sstream>

#include "engine/scene/nodes/PCameraNode.h"
#include "game/core/game/tests/GameFixture.h"

using namespace VRDX;

namespace {

class cGameFrameTest : public GameFixture {
protected:
    // A menu level with an empty script: the world is ready, so the global scene's frame half runs.
    void LoadMenuWorld() {
        game.GetIOThread().Start();
        for (int i = 0; i < 100000 && !game.GetWorld().Load("Assets/GameData/Levels/Scripts/none.bin", true); ++i) {
            usleep(50);
        }
        ASSERT_FALSE(game.GetWorld().IsNotReady());
        StopIOThread();
    }

    std::vector<std::string> RenderLines(const char* prefix) {
        std::vector<std::string> lines;
        std::istringstream text(renderInterface.log);
        for (std::string line; std::getline(text, line);) {
            if (line.rfind(prefix, 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // The frame's seam calls of one kind, for the order checks.
    std::vector<std::string> FrameCalls() {
        std::vector<std::string> calls;
        for (const std::string& call : log.calls) {
            if (call.rfind("Update", 0) == 0 || call.rfind("Screens", 0) == 0 || call.rfind("PostChain", 0) == 0 ||
                call.rfind("PostEffects", 0) == 0 ||
                call.rfind("Particles", 0) == 0 || call.rfind("Decals", 0) == 0) {
                calls.push_back(call);
            }
        }
        return calls;
    }
};

// The per-frame order; a paused session holds back only the global scene's update and the session's own.
TEST_F(cGameFrameTest, UpdateRunsInOrderAndAPauseHoldsOnlyTheSceneAndTheSession) {
    InitGame();
    LoadMenuWorld();
    log.Clear();
    const uint8_t pause = 0;
    game.GetSession().HandleMessage(10, (uintptr_t)&pause);
    ASSERT_TRUE(game.GetSession().IsPaused());
    game.Update(0.25f);
    const std::vector<std::string> expected = {"UpdateTextStyle 1 0.25", "UpdateTextStyle 2 0.25",
                                               "Particles Update 0.25", "ScreensUpdateInput 0.25"};
    EXPECT_EQ(FrameCalls(), expected);
    EXPECT_FLOAT_EQ(game.GetGlobalResources().GetShaderClock(), 0.0f);
    EXPECT_EQ(game.GetSession().GetCurrentStateId(), cGameSession::BOOT_ID);

    log.Clear();
    const uint8_t resume = 1;
    game.GetSession().HandleMessage(10, (uintptr_t)&resume);
    game.Update(0.25f);
    // Running, the global scene's update steps the post-processing chain first, then the decals' fades.
    std::vector<std::string> running = expected;
    running.insert(running.begin(), {"PostChain Update 0.25", "Decals Update 0.25"});
    EXPECT_EQ(FrameCalls(), running);
    EXPECT_FLOAT_EQ(game.GetGlobalResources().GetShaderClock(), 0.25f);
    EXPECT_EQ(game.GetSession().GetCurrentStateId(), cGameSession::FRONT_END_ID);   // the boot state's first frame
}

// Two viewports only in a two-player game outside the menu camera, each half the width rounded down.
TEST_F(cGameFrameTest, SplitScreenTable) {
    struct Case {
        int32_t playersMode;
        bool menuCamera;
        uint32_t width;
        std::vector<std::string> viewports;             // as set, the last one the whole area again
        int32_t count;
    };
    const Case cases[] = {
        {1, false, 1280, {"setViewport 0 0 640 720", "setViewport 640 0 640 720", "setViewport 0 0 1280 720"}, 2},
        {2, false, 1281, {"setViewport 0 0 640 720", "setViewport 640 0 640 720", "setViewport 0 0 1281 720"}, 2},
        {1, true, 1280, {"setViewport 0 0 1280 720", "setViewport 0 0 1280 720"}, 1},
        {0, false, 1280, {"setViewport 0 0 1280 720", "setViewport 0 0 1280 720"}, 1},
    };
    InitGame();
    for (const Case& c : cases) {
        game.GetSettings().playersMode = c.playersMode;
        cCameraSystem& cameras = game.GetWorld().GetCameras();
        cameras.Reset();
        if (c.menuCamera) {
            cameras.SelectMode(nullptr, cCameraSystem::MODE_MENU);
        }
        renderInterface.width = c.width;
        renderInterface.log.clear();
        game.Render();
        EXPECT_EQ(RenderLines("setViewport"), c.viewports) << c.playersMode << " " << c.width;
        EXPECT_EQ(RenderLines("setScissor").size(), c.viewports.size() - 1);
        EXPECT_EQ(RenderLines("clear 2").size(), c.viewports.size() - 1);
        EXPECT_EQ(game.GetViewportCount(), c.count);
        EXPECT_EQ(cameras.GetCurrentView(), 0);
    }
}

// The frame's drawing order, and when the global scene is drawn by the frame itself: once start-up is done,
// and not while the screens of play or of a level load draw it.
TEST_F(cGameFrameTest, RenderOrderAndWhenTheGlobalSceneIsDrawn) {
    WriteSoundProject();
    InitGame();
    RunStartup(100);
    ASSERT_EQ(game.GetStartupStep(), cGame::LAST_STARTUP_STEP);
    LoadMenuWorld();
    PCameraNode* camera = game.GetGlobalResources().GetCamera(0);
    ASSERT_NE(camera, nullptr);

    log.Clear();
    renderInterface.log.clear();
    camera->setAspect(1.0f);
    game.Render();
    EXPECT_FLOAT_EQ(camera->getAspect(), 1280.0f / 720.0f);        // drawn from camera 0 over the whole area
    EXPECT_EQ(FrameCalls(), (std::vector<std::string>{"PostEffectsBeginScene", "ScreensAskGroup", "PostEffectsRender",
                                                      "ScreensRender"}));
    const std::string& frame = renderInterface.log;
    EXPECT_EQ(frame.find("clear 3"), frame.find("clear")) << frame;  // the scene begins with colour and depth
    EXPECT_LT(frame.find("setViewport 0 0 1280 720\nsetScissor 0 0 1280 720\nclear 2"), frame.find("endScene"));
    EXPECT_EQ(frame.substr(frame.size() - 9), "endScene\n");

    // The gameplay or level-loading group draws the scene itself.
    screens.playOrLevelLoad = true;
    log.Clear();
    camera->setAspect(1.0f);
    game.Render();
    EXPECT_FLOAT_EQ(camera->getAspect(), 1.0f);
    EXPECT_EQ(log.Starting("ScreensAskGroup").size(), 1u);

    // Before the last start-up step the frame never draws it, nor asks; below load state 15 no post effects.
    screens.playOrLevelLoad = false;
    cGameTestPeer::StartupStep(game) = 7;
    game.GetGlobalResources().SetLoadState(14);
    log.Clear();
    game.Render();
    EXPECT_FLOAT_EQ(camera->getAspect(), 1.0f);
    EXPECT_EQ(FrameCalls(), (std::vector<std::string>{"ScreensRender"}));
    cGameTestPeer::StartupStep(game) = cGame::LAST_STARTUP_STEP;
    game.GetGlobalResources().SetLoadState(cGlobalResources::LOADED);
}

} // namespace

// The rules' reset of a player's disintegration before its respawn reaches the player's character through the
// roster; without a player nothing is asked.
TEST_F(cGameFrameTest, TheDisintegrationResetReachesThePlayersCharacter) {
    cRoles bound = Roles();
    bound.roster = &roles.roster;
    game.BindRoles(bound);
    roles.roster.players[1].live = true;
    log.Clear();
    cRulesContext& context = game.GetContext();
    context.SetDisintegrateAmount(roles.roster.GetPlayer(1), 0.0f);
    context.SetDisintegrateAmount(nullptr, 0.0f);
    EXPECT_EQ(log.Starting("SetDisintegrateAmount"), (std::vector<std::string>{"SetDisintegrateAmount character1 0"}));
}

// At a tutorial's end the rules reset the player's animation value: a body caught dissolving is made whole for
// the closing animation, through the same roster call; without a player nothing is asked.
TEST_F(cGameFrameTest, TheTutorialEndMakesADissolvingPlayerWhole) {
    cRoles bound = Roles();
    bound.roster = &roles.roster;
    game.BindRoles(bound);
    roles.roster.players[0].live = true;
    log.Clear();
    cRulesContext& context = game.GetContext();
    context.ResetPlayerAnimationValue(roles.roster.GetPlayer(0));
    context.ResetPlayerAnimationValue(nullptr);
    EXPECT_EQ(log.Starting("SetDisintegrateAmount"), (std::vector<std::string>{"SetDisintegrateAmount character0 0"}));
}
