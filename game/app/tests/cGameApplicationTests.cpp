#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <limits>

#include <SDL2/SDL.h>
#include <sched.h>
#include <unistd.h>

#include "engine/core/base/PError.h"
#include "framework/src/FWInput.h"
#include "framework/src/FWQuitSignals.h"
#include "game/app/cGameApplication.h"
#include "game/app/cGameHudLink.h"
#include "game/app/cGamePlayerLink.h"
#include "game/app/cGameWeaponLink.h"
#include "game/app/cGameZombieLink.h"
#include "game/core/services/cHudMessages.h"
#include "game/player/cPlayerManager.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamGameLink.h"
#include "platform/gl/PSDLDisplay.h"
#include "platform/input/PInputSnapshot.h"
#include "platform/input/PVirtualKeys.h"
#include "game/core/game/tests/GameFixture.h"

using namespace VRDX;

namespace {

// The application over the game fixture: no window but an input snapshot of its own in the window's place,
// the frame time set by hand, and the recording screen manager's "ScreensUpdateInput <dt>" telling each game
// update and the time it got.
class TestApplication final : public cGameApplication {
public:
    explicit TestApplication(const cTkSettings& settings, DisplayModeChange changeMode = nullptr)
        : cGameApplication(settings, changeMode) {
        inputSnapshot = &snapshot;
        keyboardDevice = &keyboard;
    }
    // The window's part of a pass: the snapshot's frame begins, and the framework keyboard reads it.
    void Pass() {
        snapshot.beginFrame();
        keyboard.update();
    }
    void AdoptGame() { mGameInitialised = true; }    // the fixture ran the game's Init
    // A script's Keypress(name): its first character and the name whole, for one CheckQuit.
    void PressScriptKey(const char* name) {
        keyPressed[(uint8_t)name[0]] = 1;
        keyPressName = name;
        (void)CheckQuit();
        keyPressed[(uint8_t)name[0]] = 0;
        keyPressName = nullptr;
    }
    // A script's Mousepress(x,y) as the framework's script runs it: the orbit flag and the point for one
    // CheckQuit, in a scripted run or not.
    void PressScriptMouse(int32_t x, int32_t y, bool scripted) {
        frameFunction = scripted ? &TestApplication::scriptedFrame : &TestApplication::Frame;
        mouseOrbit = true;
        mouseX = x;
        mouseY = y;
        (void)CheckQuit();
        mouseOrbit = false;
        frameFunction = &TestApplication::Frame;
    }
    bool IsQuitting() const { return quit; }

    PInputSnapshot snapshot;
    FWKeyboardDevice keyboard{snapshot};

    // The database's creation fails with this answer when it is not PE_NO_ERROR.
    PResult databaseFailure = PE_NO_ERROR;
    // The handshake answers "not yet" this many times before it asks the game; polls and waits are counted.
    int32_t notReadyPolls = 0;
    int32_t polls = 0;
    int32_t waits = 0;

protected:
    PDatabaseKey CreateGlobalDatabase(PResult* result) override {
        if (databaseFailure == PE_NO_ERROR) {
            return cGameApplication::CreateGlobalDatabase(result);
        }
        *result = databaseFailure;
        return 0;
    }
    bool IsGameReadyForShutdown() override {
        return ++polls > notReadyPolls && cGameApplication::IsGameReadyForShutdown();
    }
    void WaitBeforeNextPoll() override {
        ++waits;
        cGameApplication::WaitBeforeNextPoll();
    }
};

class cGameApplicationTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        settings.language = 0;
        application = std::make_unique<TestApplication>(settings);
        game.BindRoles(Roles());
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
        game.GetIOThread().Start();
        for (int i = 0; i < 100000 && !game.GetWorld().Load("Assets/GameData/Levels/Scripts/none.bin", true); ++i) {
            usleep(50);
        }
        ASSERT_FALSE(game.GetWorld().IsNotReady());
        StopIOThread();
        cGameTestPeer::StartupStep(game) = cGame::LAST_STARTUP_STEP;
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

// Below the last start-up step each frame runs one step and still updates the game; the keys are not sampled
// (a script's Enter is a press in the snapshot, as a real key's would be).
TEST_F(cGameApplicationTest, StartupFramesRunOneStepAndTheUpdate) {
    ASSERT_EQ(game.GetStartupStep(), 0);
    application->PressScriptKey("Return");
    application->SetFrameTime(0.05);
    log.Clear();
    EXPECT_TRUE(application->Animate());
    EXPECT_GT(game.GetStartupStep(), 0);
    EXPECT_EQ(Updates(), std::vector<std::string>{"ScreensUpdateInput 0.05"});
    WaitForJobs();
}

// A key and a pad button injected into the snapshot reach the game's input device in the same frame, one in
// its keys table and the other in its pad record; a script's Keypress(Return) is Enter in the snapshot for the
// next frame alone, counted in frames.
TEST_F(cGameApplicationTest, AKeyAndAPadButtonReachTheInputDeviceThroughTheSnapshotInOneFrame) {
    LoadMenuWorld();
    cGameTestPeer::PadMode(game) = cTkInputFacts::PAD_XINPUT;
    game.GetInput().Init();                          // device 0, the pads started
    PInputSnapshot& input = application->snapshot;
    application->SetFrameTime(0.05);

    input.setKey(PVirtualKeys::getScancode(PVK_ESCAPE), true);
    application->Pass();
    PPadState pad;
    pad.buttons = PPadState::A | PPadState::DPAD_LEFT;
    input.setPadState(0, pad);
    ASSERT_TRUE(application->Animate());
    EXPECT_TRUE(game.GetInput().IsKeyDown(cTkInputDevice::KEY_ESCAPE));
    EXPECT_TRUE(game.GetInput().IsKeyDown(27)) << "Escape's character, from the same key";
    EXPECT_FALSE(game.GetInput().IsKeyDown(cTkInputDevice::KEY_ENTER));
    ASSERT_TRUE(game.GetInput().IsPadActive());
    ASSERT_NE(game.GetInput().GetPad(0), nullptr);
    EXPECT_EQ(game.GetInput().GetPad(0)->mXInputState.buttons, pad.buttons);

    input.setKey(PVirtualKeys::getScancode(PVK_ESCAPE), false);
    application->PressScriptKey("Return");
    const bool held[] = {true, false, false};
    for (bool down : held) {
        application->Pass();
        input.samplePads();                      // no pad is attached: the injected one is gone
        ASSERT_TRUE(application->Animate());
        EXPECT_EQ(game.GetInput().IsKeyDown(cTkInputDevice::KEY_ENTER), down);
        EXPECT_EQ(game.GetInput().IsKeyDown(13), down) << "Enter's character, from the same key";
        EXPECT_FALSE(game.GetInput().IsKeyDown(cTkInputDevice::KEY_ESCAPE));
        EXPECT_FALSE(game.GetInput().IsPadActive());
    }
    game.GetInput().Shutdown();
}

// A script names each navigation key (the letters R and E alone still stand for Return and Escape); the named key
// alone is down for the next frame, other names press nothing.
TEST_F(cGameApplicationTest, AScriptsKeypressHoldsTheKeyItNamesForOneFrame) {
    LoadMenuWorld();
    application->SetFrameTime(0.05);
    const struct {
        const char* name;
        int32_t key;                            // the navigation key held, -1 for none
    } cases[] = {{"Up", cTkInputDevice::KEY_UP},        {"Down", cTkInputDevice::KEY_DOWN},
                 {"Left", cTkInputDevice::KEY_LEFT},    {"Right", cTkInputDevice::KEY_RIGHT},
                 {"Return", cTkInputDevice::KEY_ENTER}, {"Escape", cTkInputDevice::KEY_ESCAPE},
                 {"R", cTkInputDevice::KEY_ENTER},      {"E", cTkInputDevice::KEY_ESCAPE},
                 {"up", -1},                            {"Q", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        application->PressScriptKey(c.name);
        for (int frame = 0; frame < 2; ++frame) {
            application->Pass();
            ASSERT_TRUE(application->Animate());
            for (int32_t key = 0; key < cTkInputDevice::NAVIGATION_KEY_COUNT; ++key) {
                EXPECT_EQ(game.GetInput().IsKeyDown(key), frame == 0 && key == c.key) << "frame " << frame << " key " << key;
            }
        }
    }
}

// A script's Mousepress is the left button held through the next frame with the pointer at its point, as a
// Keypress holds its key; a normal frame's held button (the same orbit flag) injects nothing.
TEST_F(cGameApplicationTest, AScriptsMousepressHoldsTheLeftButtonAtItsPointForOneFrame) {
    LoadMenuWorld();
    application->SetFrameTime(0.05);
    PInputSnapshot& input = application->snapshot;
    application->PressScriptMouse(412, 187, true);
    const bool held[] = {true, false};
    for (bool down : held) {
        application->Pass();
        ASSERT_TRUE(application->Animate());
        EXPECT_EQ(input.isMouseButtonDown(SDL_BUTTON_LEFT), down);
        EXPECT_FALSE(input.isMouseButtonDown(SDL_BUTTON_RIGHT));
        EXPECT_EQ(input.getMouseX(), 412);
        EXPECT_EQ(input.getMouseY(), 187);
        for (int32_t key = 0; key < cTkInputDevice::NAVIGATION_KEY_COUNT; ++key) {
            EXPECT_FALSE(game.GetInput().IsKeyDown(key)) << key;
        }
    }

    application->PressScriptMouse(10, 20, false);
    application->Pass();
    EXPECT_FALSE(input.isMouseButtonDown(SDL_BUTTON_LEFT));
    EXPECT_EQ(input.getMouseX(), 412);
}

// Each zombie that starts dancing counts on the progress record's dance counter, except in a tutorial.
TEST_F(cGameApplicationTest, AStartedDanceCountsOnTheProgressRecordOutsideTutorials) {
    cGameZombieLink link;
    link.Bind(game);
    const int counter = cSteamGameLink::COUNTER_MURDER_DANCE_FLOOR;
    const uint32_t before = game.GetSaveGame().mProfile.GetCounter(counter);
    link.CountDance();
    EXPECT_EQ(game.GetSaveGame().mProfile.GetCounter(counter), before + 1);
    tweak::bIsTutorial.SetBool(true, false);
    link.CountDance();
    tweak::bIsTutorial.SetBool(false, false);
    EXPECT_EQ(game.GetSaveGame().mProfile.GetCounter(counter), before + 1);
}

// The HUD's best score is the play's own slot of the progress record: the level's record of the level and the
// difficulty under way (co-operative play: its own records), or the challenge's record. Every slot of the record
// holds a score of its own, so that a slot of another level, difficulty or kind cannot pass for it.
TEST_F(cGameApplicationTest, TheHudsBestScoreIsTheSlotOfTheLevelAndDifficultyUnderWay) {
    cProfile& profile = game.GetSaveGame().mProfile;
    const auto levelScore = [](int level, int difficulty) { return 1000u + 10u * (uint64_t)level + (uint64_t)difficulty; };
    const auto coopScore = [](int level, int difficulty) { return 5000u + 10u * (uint64_t)level + (uint64_t)difficulty; };
    for (int level = 0; level < cProfile::LEVEL_COUNT; ++level) {
        for (int difficulty = 0; difficulty < cProfile::VARIANT_COUNT; ++difficulty) {
            profile.SetLevelScore(level, levelScore(level, difficulty), difficulty);
            profile.SetLevelScoreB(level, coopScore(level, difficulty), difficulty);
        }
    }
    for (int challenge = 0; challenge < cProfile::CHALLENGE_COUNT; ++challenge) {
        profile.SetChallengeScore(challenge, 9000u + (uint64_t)challenge);
    }
    const struct {
        int32_t playersMode;
        int32_t levelKind;
        int32_t level;
        int32_t difficulty;
        uint64_t best;
    } table[] = {
        {PLAYERS_MODE_ONE, LEVEL_KIND_NORMAL, 5, 2, levelScore(5, 2)},
        {PLAYERS_MODE_ONE, LEVEL_KIND_NORMAL, 1, 0, levelScore(1, 0)},
        {PLAYERS_MODE_ONE, LEVEL_KIND_NORMAL, 0, 1, levelScore(0, 1)},
        {PLAYERS_MODE_COOP, LEVEL_KIND_NORMAL, 7, 1, coopScore(7, 1)},
        {PLAYERS_MODE_COOP, LEVEL_KIND_NORMAL, 2, 0, coopScore(2, 0)},
        {PLAYERS_MODE_ONE, LEVEL_KIND_CHALLENGE, 4, 2, 9004u},
    };
    cGameHudLink link;
    link.Bind(game);
    for (const auto& row : table) {
        SCOPED_TRACE(std::to_string(row.playersMode) + " " + std::to_string(row.levelKind) + " level " +
                     std::to_string(row.level) + " difficulty " + std::to_string(row.difficulty));
        game.GetSettings().playersMode = row.playersMode;
        game.GetSettings().levelKind = row.levelKind;
        game.GetWorld().mLevelNumber = row.level;
        game.GetWorld().mDifficulty = row.difficulty;
        EXPECT_EQ(link.GetLevelIndex(), row.level);
        EXPECT_EQ(link.GetDifficulty(), row.difficulty);
        EXPECT_EQ(link.GetLevelRecord(), row.best);
    }
    game.GetSettings() = cGameSettings();
    game.GetWorld().mLevelNumber = 0;
    game.GetWorld().mDifficulty = 0;
}

// A state standing in for the HUD's screens: the kill-score pop-ups that reach the screen manager, as position,
// points and player.
class KillScoreScreen final : public cState {
public:
    explicit KillScoreScreen(cCallLog& log) : mLog(log) {}
    void HandleMessage(uint32_t message, uintptr_t param) override {
        if (message == cScreenMessages::MSG_KILL_SCORE) {
            const cKillScoreRecord& kill = *(const cKillScoreRecord*)param;
            mLog.Add("KillScore", PVector3(kill.x, kill.y, kill.z), kill.amount, kill.player);
        }
    }

private:
    cCallLog& mLog;
};

// A weapon's kill reaches the HUD: the weapons' link hands the points to the holder, whose kill-score pop-up goes
// to the screen manager for that player; a kill by a weapon nobody holds posts nothing.
TEST_F(cGameApplicationTest, AWeaponKillPostsTheHoldersScorePopupToTheScreens) {
    constexpr uint64_t HUD_ID = cStateMachine::MakeStateId("KillScoreScreen");
    KillScoreScreen hud(log);
    const cStateTableRow table[] = {{HUD_ID, &hud, 0}, {0, nullptr, 0}};
    screens.machine.Start(table, HUD_ID);

    cGamePlayerLink playerLink;
    playerLink.Bind(game);
    cPlayerBinding binding;
    binding.roles = Roles();
    binding.game = &playerLink;
    cPlayerManager players;
    players.Bind(binding);
    players.Reset();
    const cPoolHandle<cPlayer> holder = players.CreatePlayer(PVector3(1.0f, 0.0f, 1.0f), 0);
    ASSERT_TRUE(holder.IsValid());
    holder.Get()->SetPlayerIndex(1);

    cGameWeaponLink link;
    link.Bind(game);
    log.Clear();
    link.PostScorePopup(holder.Get(), 10, PVector3(6.0f, 0.0f, 7.0f));
    link.PostScorePopup(nullptr, 25, PVector3(6.0f, 0.0f, 7.0f));
    EXPECT_EQ(log.Starting("KillScore"), std::vector<std::string>{"KillScore (6,0,7) 10 1"});
    EXPECT_EQ(holder.Get()->GetScore(), 0u) << "the HUD's score panel counts the pop-up in, not the post";

    players.GetPool().Clear();
    const cStateTableRow none[] = {{0, nullptr, 0}};
    screens.machine.Start(none, HUD_ID);        // the machine keeps nothing of this test's table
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
    EXPECT_EQ(game.GetQuitRequest(), 0);             // the handshake clears it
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

// The release asks the game whether it may shut down and gives up the thread's turn between two asks: the
// handshake answers after five polls, with four waits between them, and the game shuts down once.
TEST_F(cGameApplicationTest, ReleaseWaitsBetweenItsShutdownPolls) {
    application->notReadyPolls = 4;
    EXPECT_TRUE(application->ReleaseApplication());
    EXPECT_EQ(application->polls, 5);
    EXPECT_EQ(application->waits, 4);
    EXPECT_EQ(log.Starting("ScreensShutdown").size(), 1u);
    EXPECT_TRUE(application->ReleaseApplication());  // once only
    EXPECT_EQ(application->polls, 5);
}

// A job of the input/output thread that says it has started and then waits on a read that never ends (a pipe
// nobody writes): argumentA the pipe's reading end, argumentB the flag.
void ReadForever(uintptr_t file, uintptr_t started) {
    ((std::atomic<int>*)started)->store(1);
    char byte = 0;
    while (read((int)file, &byte, 1) != 0) {
    }
}

// SIGTERM while the input/output thread waits on a read that never ends: the pass notices the signal, the
// release waits its half second for the thread's job and then ends the process with a line saying so and exit
// code 0, as a run ends, well within a second of the signal. The wall bound only guards against a hang.
TEST_F(cGameApplicationTest, SigtermWhileTheIOThreadWaitsOnAReadEndsWithExitCodeZero) {
    GTEST_FLAG_SET(death_test_style, "fast");   // the child starts from here: its time is the shut-down's
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EXIT(
        {
            PPrintfCallback::setCallback(nullptr);     // prints go to stderr, as the program's do
            FWQuitSignals signals;
            std::atomic<int> started{0};
            game.GetIOThread().Start();
            (void)game.GetIOThread().AddJob(ReadForever, (uintptr_t)ends[0], (uintptr_t)&started);
            while (started.load() == 0) {
                sched_yield();
            }
            kill(getpid(), SIGTERM);
            // The window's pass: frames go on until the signal is seen, then the release.
            for (int frame = 0; frame < 1000000 && !FWQuitSignals::received(); ++frame) {
                sched_yield();
            }
            if (FWQuitSignals::received()) {
                (void)application->ReleaseApplication();
            }
            std::_Exit(3);                      // the release came back: the thread's job was left running
        },
        ::testing::ExitedWithCode(0), "the input/output thread did not finish its job within 0.5 s");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    std::printf("[ figure ] from the job's start to the exit: %.2f s\n", seconds);
    EXPECT_LT(seconds, 30.0);
    close(ends[0]);
    close(ends[1]);
}

// Without its global database the game cannot start: InitApplication answers false before the game's Init,
// and the framework prints the failure with the engine's text for it; the clean-up releases what was made.
TEST_F(cGameApplicationTest, NoGlobalDatabaseEndsTheStartWithTheEnginesText) {
    const std::vector<std::string> before = log.Starting("ScreensInit");
    application = std::make_unique<TestApplication>(settings);     // a game not started by this application
    application->databaseFailure = PE_OUT_OF_MEMORY;
    LockedPrintCapture capture;
    EXPECT_FALSE(application->Init(nullptr, 0));
    const std::string failure = std::string("PApplication::Init: App failed during InitApplication with error: "
                                            "\"cGameApplication::InitApplication: \"GlobalDB\" not created: ") +
                                PError::getErrorString(PE_OUT_OF_MEMORY) + "\"\n";
    EXPECT_TRUE(capture.Output().ends_with(failure)) << capture.Output();
    EXPECT_EQ(log.Starting("ScreensInit"), before);
    EXPECT_TRUE(application->Cleanup());
    EXPECT_EQ(application->getRenderInterface(), nullptr);
    EXPECT_TRUE(application->IsReleased());
    EXPECT_TRUE(log.Starting("ScreensShutdown").empty());
}

PDisplayChange gDisplayAnswer = PDISPLAY_CHANGE_SUCCESSFUL;
int32_t gAskedWidth = 0;
int32_t gAskedHeight = 0;

PDisplayChange AnswerDisplay(int32_t width, int32_t height, uint32_t) {
    gAskedWidth = width;
    gAskedHeight = height;
    return gDisplayAnswer;
}

// Full screen asked at 1920 x 1080: each refusal of the display shows its text (on stderr, there being no
// display), and the window stays windowed at the size read; an accepted mode is full screen and says nothing.
// The last case asks the real display (SDL's offscreen one) for a size it does not have.
TEST_F(cGameApplicationTest, RefusedFullScreenModesShowTheirTextsAndStayWindowed) {
    const char* const driver = getenv("SDL_VIDEODRIVER");
    const std::string previous = driver != nullptr ? driver : "";
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "offscreen", 1), 0);
    const std::string restoring = "\nRestoring back to windowed mode.";
    struct Case {
        int32_t answer;
        bool realDisplay;
        std::string text;                       // empty: full screen, nothing shown
    };
    const Case cases[] = {
        {PDISPLAY_CHANGE_SUCCESSFUL, false, ""},
        {1, false,
         "Fullscreen: Cannot change to fullscreen mode now. Try restarting your computer.\nIf problem persists, "
         "change your resolution." + restoring},
        {-1, false,
         "Fullscreen: Cannot change to fullscreen mode. Make sure there are no other applications open.\nOr, "
         "change to a different resolution." + restoring},
        {-2, false,
         "Fullscreen: Cannot change to fullscreen mode with the specified resolution.\nYour video adapter doesn't "
         "support the desired resolution. Please choose a different resolution." + restoring},
        {-3, false,
         "Fullscreen: Cannot change to fullscreen mode due to permission error to write on registry.\nMake sure "
         "you have the rights to write on the registry." + restoring},
        {-4, false,
         "Fullscreen: Cannot change to fullscreen mode due to bad specified flags.\nPlease report this to "
         "Velostra games." + restoring},
        {-5, false,
         "Fullscreen: Cannot change to fullscreen mode due to bad parameters passed.\nPlease report this to "
         "Velostra games." + restoring},
        {7, false,
         "Fullscreen: Cannot change to fullscreen mode due to unknown error.\nTry choosing a different resolution "
         "and try again." + restoring},
        {-2, true,
         "Fullscreen: Cannot change to fullscreen mode with the specified resolution.\nYour video adapter doesn't "
         "support the desired resolution. Please choose a different resolution." + restoring},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        cTkSettings asked = settings;
        asked.windowed = false;
        asked.width = c.realDisplay ? 12345 : 1920;
        asked.height = c.realDisplay ? 777 : 1080;
        gDisplayAnswer = (PDisplayChange)c.answer;
        gAskedWidth = gAskedHeight = 0;
        testing::internal::CaptureStderr();
        TestApplication shown(asked, c.realDisplay ? &PSDLDisplay::changeMode : &AnswerDisplay);
        const std::string output = testing::internal::GetCapturedStderr();
        if (!c.realDisplay) {
            EXPECT_EQ(gAskedWidth, 1920);
            EXPECT_EQ(gAskedHeight, 1080);
        }
        EXPECT_EQ(output, c.text.empty() ? "" : "Error: " + c.text + "\n");
        EXPECT_EQ(shown.getWindowSettings().fullscreen, c.text.empty() ? 1u : 0u);
        EXPECT_EQ(shown.getWindowSettings().width, (uint32_t)asked.width);
        EXPECT_EQ(shown.getWindowSettings().height, (uint32_t)asked.height);
        int32_t width = 0;
        int32_t height = 0;
        EXPECT_FALSE(PSDLDisplay::getFullscreenMode(&width, &height));  // a refusal restores the desktop's
    }
    if (driver != nullptr) {
        setenv("SDL_VIDEODRIVER", previous.c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
}

} // namespace

// A script's Pad command: the user, both sticks (y up), the right trigger and the buttons, the last four may be
// left out; anything else, a value out of its range or more than seven numbers, is refused.
TEST(cGameApplicationScript, PadTakesThreeToSevenNumbersWithinTheirRanges) {
    const struct {
        const char* text;
        bool taken;
        uint32_t user = 0;
        int16_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
        uint8_t trigger = 0;
        uint16_t buttons = 0;
    } cases[] = {
        {"1,32767,0", true, 1, 32767, 0, 0, 0, 0, 0},
        {"0,-32768,32767,5,-6,255,0x1000", true, 0, -32768, 32767, 5, -6, 255, 0x1000},
        {" 3 , 100 , -100 ", true, 3, 100, -100, 0, 0, 0, 0},
        {"2,0,0,0,0,128", true, 2, 0, 0, 0, 0, 128, 0},
        {"4,0,0", false},                       // users 0..3
        {"1,32768,0", false},
        {"1,0,-32769", false},
        {"1,0,0,0,0,256", false},
        {"1,0,0,0,0,0,65536", false},
        {"1,0", false},
        {"1,0,0,0,0,0,0,0", false},             // eight numbers
        {"1,0,0,", false},
        {"1,x,0", false},
        {"1;0;0", false},
        {"", false},
    };
    for (const auto& c : cases) {
        uint32_t user = 99;
        VRDX::PPadState state;
        state.buttons = 0x5A5A;
        EXPECT_EQ(cGameApplication::ScanPad(c.text, &user, &state), c.taken) << c.text;
        if (!c.taken) {
            EXPECT_EQ(user, 99u) << c.text;
            EXPECT_EQ(state.buttons, 0x5A5A) << "a refused text changes nothing: " << c.text;
            continue;
        }
        EXPECT_EQ(user, c.user) << c.text;
        EXPECT_EQ(state.thumbLX, c.leftX) << c.text;
        EXPECT_EQ(state.thumbLY, c.leftY) << c.text;
        EXPECT_EQ(state.thumbRX, c.rightX) << c.text;
        EXPECT_EQ(state.thumbRY, c.rightY) << c.text;
        EXPECT_EQ(state.rightTrigger, c.trigger) << c.text;
        EXPECT_EQ(state.leftTrigger, 0) << c.text;
        EXPECT_EQ(state.buttons, c.buttons) << c.text;
    }
}
