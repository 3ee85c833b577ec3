#include <cmath>
#include <limits>

#include "game/app/cGameApplication.h"
#include "game/core/game/tests/GameFixture.h"

using namespace VRDX;

namespace {

// The application over the game fixture: no window, the frame time set by hand, and the recording screen
// manager's "ScreensUpdateInput <dt>" telling each game update and the time it got.
class TestApplication final : public cGameApplication {
public:
    explicit TestApplication(const cTkSettings& settings) : cGameApplication(settings) {}
    void AdoptGame() { mGameInitialised = true; }    // the fixture ran the game's Init
    void PressScriptKey(uint8_t key) {
        keyPressed[key] = 1;
        (void)CheckQuit();
        keyPressed[key] = 0;
    }
    bool IsQuitting() const { return quit; }
};

class cGameApplicationTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        settings.language = 0;
        application = std::make_unique<TestApplication>(settings);
        game.BindServices(players, zombies, objects, ui);
        game.BindScreenManager(screens);
        InitGame();
        application->AdoptGame();
    }

    void TearDown() override {
        application.reset();
        GameFixture::TearDown();
    }

    // A menu level with an empty script, so the frame's world half has a world; start-up counted as done.
    void LoadMenuWorld() {
        game.mIOThread.Start();
        for (int i = 0; i < 100000 && !game.mWorld.Load("Assets/GameData/Levels/Scripts/none.bin", true); ++i) {
            usleep(50);
        }
        ASSERT_FALSE(game.mWorld.IsNotReady());
        StopIOThread();
        game.mStartupStep = cGame::LAST_STARTUP_STEP;
    }

    std::vector<std::string> Updates() { return log.Starting("ScreensUpdateInput"); }

    cTkSettings settings;
    std::unique_ptr<TestApplication> application;
};

TEST_F(cGameApplicationTest, FrameTimeIsLimitedToATenthOfASecond) {
    LoadMenuWorld();
    struct Case {
        double frame;
        const char* update;
    };
    const Case cases[] = {
        {0.25, "ScreensUpdateInput 0.1"},
        {0.05, "ScreensUpdateInput 0.05"},
        {0.1, "ScreensUpdateInput 0.1"},
        {std::numeric_limits<double>::quiet_NaN(), "ScreensUpdateInput 0.1"},
        {std::numeric_limits<double>::infinity(), "ScreensUpdateInput 0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        log.Clear();
        application->SetFrameTime(c.frame);
        EXPECT_TRUE(application->Animate());
        EXPECT_EQ(Updates(), std::vector<std::string>{c.update});
    }
}

// Below the last start-up step each frame runs one step and still updates the game; the script's Enter waits
// for the frame that samples the keys.
TEST_F(cGameApplicationTest, StartupFramesRunOneStepAndTheUpdate) {
    ASSERT_EQ(game.mStartupStep, 0);
    application->PressScriptKey('R');
    application->SetFrameTime(0.05);
    log.Clear();
    EXPECT_TRUE(application->Animate());
    EXPECT_GT(game.mStartupStep, 0);
    EXPECT_EQ(Updates(), std::vector<std::string>{"ScreensUpdateInput 0.05"});
    WaitForJobs();
}

// A quit request: the next frame skips the update, the idle pass releases the game once and sets quit.
TEST_F(cGameApplicationTest, QuitRequestSkipsTheUpdateAndReleasesOnce) {
    LoadMenuWorld();
    game.RequestQuit();
    application->SetFrameTime(0.05);
    log.Clear();
    EXPECT_TRUE(application->Animate());
    EXPECT_TRUE(Updates().empty());

    EXPECT_TRUE(application->onIdle());
    EXPECT_TRUE(application->IsQuitting());
    EXPECT_TRUE(application->IsReleased());
    EXPECT_EQ(log.Starting("ScreensShutdown").size(), 1u);
    EXPECT_EQ(game.mQuitRequest, 0);             // the handshake clears it
    (void)application->onIdle();
    EXPECT_TRUE(application->ReleaseApplication());
    EXPECT_EQ(log.Starting("ScreensShutdown").size(), 1u);
}

// Letters and digits are kept until the next message (onChar(-1)); other characters leave nothing pending.
TEST_F(cGameApplicationTest, TypedLettersAndDigitsArePending) {
    struct Case {
        char typed;
        bool pending;
    };
    const Case cases[] = {{'a', true}, {'Z', true}, {'7', true}, {'!', false}, {' ', false}, {'\r', false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        application->onChar(-1);                 // the window clears before every message
        application->onChar(c.typed);
        char out = 0;
        EXPECT_EQ(application->getChar(&out), c.pending);
        if (c.pending) {
            EXPECT_EQ(out, c.typed);
        }
    }
    application->onChar(-1);
    char out = 0;
    EXPECT_FALSE(application->getChar(&out));
}

} // namespace
