#include <algorithm>
#include <atomic>

#include "engine/core/base/PError.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderParameterObject.h"
#include "game/core/game/tests/GameFixture.h"
#include "game/core/screens/cUIScreenEnvironment.h"
#include "tools/content/StringTables.h"

using namespace VRDX;

namespace {

using cGameStartupTest = GameFixture;

// With every loader finishing as soon as it may, each completed step runs on into the next in the same call:
// the global resources' eight calls carry the sequence to the sound project, whose load takes one more.
TEST_F(cGameStartupTest, EveryCompletedStepFallsThroughToTheLastOne) {
    int tables = 0;
    ASSERT_TRUE(Tools::StringTables::write(folder.path, &tables));
    WriteSoundProject();
    game.SetLanguage(99);
    InitGame();
    EXPECT_EQ(log.calls.front(), "InitUIObjects");
    log.Clear();

    const int calls = RunStartup(100);
    EXPECT_EQ(game.GetStartupStep(), cGame::LAST_STARTUP_STEP);
    EXPECT_GE(calls, 8);
    EXPECT_EQ(calls, 9);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), 2), 0);
    EXPECT_EQ(steps.front(), 1);
    EXPECT_EQ(steps[calls - 2], 6);                     // the sound project loads on the other thread
    EXPECT_EQ(game.GetGlobalResources().GetLoadState(), cGlobalResources::LOADED);
    EXPECT_FALSE(game.StartupStep());                  // nothing runs past the last step

    // Language 99 reads the English table.
    EXPECT_EQ(std::u16string(game.GetStrings().GetString(294)), Tools::StringTables::text(0, 294));
    EXPECT_NE(Tools::StringTables::text(0, 294), Tools::StringTables::text(1, 294));

    // Fourteen cues, the last four sharing the events of Track8 and Track9; none started.
    for (int i = 0; i < cGame::MUSIC_CUE_COUNT; ++i) {
        ASSERT_TRUE(cGameTestPeer::Music(game).GetCue(i).IsValid()) << i;
        EXPECT_FALSE(cTkSoundEvent::IsPlaying(cGameTestPeer::Music(game).GetCue(i))) << i;
    }
    for (int i = 10; i < 14; ++i) {
        EXPECT_EQ(cGameTestPeer::Music(game).GetCue(i).Get()->GetEvent(), cGameTestPeer::Music(game).GetCue(8 + (i & 1)).Get()->GetEvent()) << i;
    }
    EXPECT_EQ(cGameTestPeer::Music(game).GetCurrentIndex(), -1);

    // The seams in start-up order: particles, text styles, then the unlock notices as the very last call.
    const std::string all = log.Joined();
    EXPECT_LT(all.find("ScreensAttachSession"), all.find("Particles Load"));
    EXPECT_LT(all.find("Particles Load"), all.find("DefineTextStyles"));
    EXPECT_EQ(log.calls.back(), "InitUnlockNotices");
    EXPECT_TRUE(game.GetIOThread().IsRunning());
}

// A quit request ends the sequence at once: the input/output loop is told to stop and nothing else runs.
TEST_F(cGameStartupTest, AQuitDuringStartupJumpsToTheLastStepAndStopsTheInputOutputLoop) {
    InitGame();
    EXPECT_FALSE(game.StartupStep());
    WaitForJobs();
    EXPECT_EQ(game.GetStartupStep(), 1);
    EXPECT_TRUE(game.GetIOThread().IsRunning());
    log.Clear();
    game.RequestQuit();
    EXPECT_TRUE(game.StartupStep());
    EXPECT_EQ(game.GetStartupStep(), cGame::LAST_STARTUP_STEP);
    EXPECT_FALSE(game.GetIOThread().IsRunning());
    EXPECT_TRUE(log.calls.empty()) << log.Joined();
    EXPECT_LT(game.GetGlobalResources().GetLoadState(), cGlobalResources::LOADED);
    EXPECT_EQ(game.GetWorld().GetState(), cWorld::STATE_INITIAL);
    EXPECT_EQ(game.GetQuitRequest(), 1);
}

// A shared parameter that cannot be registered is not a finished start-up: the engine's reason is printed
// and the game quits.
TEST_F(cGameStartupTest, AGlobalResourcesFailureEndsStartupThroughTheQuitRequest) {
    PDatabase* db = PLinkResolver::findDatabase(database);
    PResult result = PE_NO_ERROR;
    PShaderParameterObject* other = db->createObject<PShaderParameterObject>("otherTime", &result);
    ASSERT_NE(other, nullptr);
    PShaderSharedParameter blocker;
    ASSERT_EQ(PShaderGroup::registerSharedParameter(&blocker, "t", other), PE_NO_ERROR);
    InitGame();
    const int calls = RunStartup(20);
    PShaderGroup::unregisterSharedParameter(&blocker);
    EXPECT_EQ(calls, 4);                                // 0 to 5, 6, 6 and 7, 9
    EXPECT_EQ(game.GetStartupStep(), cGame::LAST_STARTUP_STEP);
    EXPECT_EQ(game.GetQuitRequest(), 1);
    EXPECT_FALSE(game.GetIOThread().IsRunning());
    EXPECT_EQ(game.GetGlobalResources().GetLoadState(), 9);
    EXPECT_NE(capture.Output().find(PError::getErrorString(PE_DUPLICATE_NAME)), std::string::npos)
        << capture.Output();
    EXPECT_TRUE(log.Starting("Particles Load").empty());
    EXPECT_TRUE(log.Starting("InitUnlockNotices").empty());
}

// Without its heaps the game cannot load anything: Init says so and the first start-up step ends the start-up
// through the quit request.
TEST_F(cGameStartupTest, AHeapSetUpFailureEndsStartupThroughTheQuitRequest) {
    EXPECT_FALSE(game.Init([](size_t) -> void* { return nullptr; }));
    EXPECT_EQ(game.GetQuitRequest(), 1);
    EXPECT_NE(capture.Output().find("heaps"), std::string::npos);
    EXPECT_TRUE(game.StartupStep());
    EXPECT_EQ(game.GetStartupStep(), cGame::LAST_STARTUP_STEP);
    EXPECT_FALSE(game.GetIOThread().IsRunning());
    EXPECT_EQ(game.GetGlobalResources().GetLoadState(), 0);
    EXPECT_TRUE(game.Init());                           // a later Init with memory sets them up
    EXPECT_TRUE(gHeapManager.IsSetUp());
}

// Only an existing, empty marker file sets its flag; the check clears every flag first, and the file
// device's rules find a name whatever its case.
TEST_F(cGameStartupTest, MarkerFilesSetTheirFlagOnlyWhenTheyExistAndAreEmpty) {
    struct Case {
        const char* file;                               // null: no file
        const char* content;
        int32_t flag;
        uint8_t expected;
    };
    const Case cases[] = {
        {"Assets/GameData/Cheats/LEVELSELECT", "", cGame::DEBUG_LEVEL_SELECT, 1},
        {"Assets/GameData/Cheats/LEVELSUNLOCKED", "x", cGame::DEBUG_LEVELS_UNLOCKED, 0},
        {"Assets/GameData/Cheats/SCORE", "", cGame::DEBUG_SCORE, 1},
        {"Assets/GameData/Cheats/REWARDSUNLOCKED", "longer than one byte", cGame::DEBUG_REWARDS_UNLOCKED, 0},
        {"Assets/GameData/Cheats/invincible", "", cGame::DEBUG_INVINCIBLE, 1},
        {nullptr, "", cGame::DEBUG_WEAPON, 0},
        {"Assets/GameData/Cheats/BUILD", "", cGame::DEBUG_BUILD, 1},
    };
    folder.write("Assets/GameData/Cheats/COLLISION", "");
    for (const Case& c : cases) {
        if (c.file != nullptr) {
            folder.write(c.file, c.content);
        }
    }
    InitGame();
    for (uint8_t& flag : cGameTestPeer::DebugFlags(game)) {
        flag = 1;
    }
    game.CheckMarkerFiles();
    for (const Case& c : cases) {
        EXPECT_EQ(cGameTestPeer::DebugFlags(game)[c.flag], c.expected) << (c.file != nullptr ? c.file : "missing");
    }
    EXPECT_EQ(cGameTestPeer::DebugFlags(game)[7], 0);                  // "COLLISION" sets nothing
}

// The marker files the front end reads reach it through the screen manager's binding: its developer switches
// and the progress record's unlock answers.
TEST_F(cGameStartupTest, FrontEndMarkerFilesReachTheScreenBinding) {
    for (const char* file : {"LEVELSELECT", "LEVELSUNLOCKED", "REWARDSUNLOCKED", "BUILD"}) {
        folder.write(std::string("Assets/GameData/Cheats/") + file, "");
    }
    InitGame();
    game.CheckMarkerFiles();
    const cScreenBinding& binding = game.GetOwnScreenManager().GetBinding();
    const struct {
        int32_t flag;
        bool set;
    } flags[] = {{cScreenBinding::DEVELOPER_LEVEL_SELECT, true}, {cScreenBinding::DEVELOPER_LEVELS_UNLOCKED, true},
                 {cScreenBinding::DEVELOPER_REWARDS_UNLOCKED, true}, {cScreenBinding::DEVELOPER_BUILD, true},
                 {cGame::DEBUG_SCORE, false}, {-1, false}, {cScreenBinding::DEVELOPER_FLAG_COUNT, false}};
    for (const auto& f : flags) {
        EXPECT_EQ(binding.IsDeveloperFlagSet(f.flag), f.set) << f.flag;
    }
    ASSERT_NE(binding.profile, nullptr);
    binding.profile->ResetProgress();
    EXPECT_TRUE(binding.profile->GetRewardFlag(cProfile::REWARDS_A, 7));     // every tutorial
    EXPECT_TRUE(binding.profile->GetRewardFlag(cProfile::REWARDS_B, 4));     // every colour filter
}

// The screens' environment stays in the screen manager's binding when the game binds its parts again (its Init).
TEST_F(cGameStartupTest, TheScreensEnvironmentStaysInTheScreenBinding) {
    struct cSilent final : cUIScreenEnvironment {
        void PlaySound(const char*) override {}
        bool GetChar(char*) override { return false; }
    } environment;
    game.BindScreenEnvironment(&environment);
    EXPECT_EQ(game.GetOwnScreenManager().GetBinding().environment, &environment);
    InitGame();
    EXPECT_EQ(game.GetOwnScreenManager().GetBinding().environment, &environment);
    game.BindScreenEnvironment(nullptr);
    EXPECT_EQ(game.GetOwnScreenManager().GetBinding().environment, nullptr);
}

// Names need no game set up.
TEST(cGameLanguageTest, LanguageNames) {
    const struct {
        int32_t index;
        const char* name;
    } cases[] = {{0, "English"}, {1, "French"}, {2, "Italian"}, {3, "German"}, {4, "Spanish"},
                 {5, "English"}, {-1, "English"}, {99, "English"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(cGame::LanguageName(c.index), c.name) << c.index;
    }
}

// The shut-down handshake waits for the input/output loop to end after its job in hand, then prepares the
// services once.
TEST_F(cGameStartupTest, IsReadyForShutdownWaitsForTheInputOutputLoop) {
    InitGame();
    game.GetIOThread().Start();
    static std::atomic<int> stage{0};
    stage = 0;
    auto held = [](uintptr_t, uintptr_t) {
        stage = 1;
        while (stage.load() == 1) {
            usleep(100);
        }
    };
    ASSERT_GE(game.GetIOThread().AddJob(held, 0, 0), 0);
    while (stage.load() == 0) {
        usleep(100);
    }
    game.RequestQuit();
    log.Clear();
    EXPECT_FALSE(game.IsReadyForShutdown());
    EXPECT_FALSE(game.IsReadyForShutdown());
    EXPECT_FALSE(game.GetIOThread().IsRunning());
    EXPECT_TRUE(log.calls.empty()) << log.Joined();
    stage = 2;
    bool ready = false;
    for (int i = 0; i < 100000 && !ready; ++i) {
        ready = game.IsReadyForShutdown();
        usleep(ready ? 0 : 100);
    }
    EXPECT_TRUE(ready);
    EXPECT_EQ(game.GetQuitRequest(), 0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"UnloadAllImageSets", "ScreensPrepareShutdown"}));
    log.Clear();
    game.Shutdown();
    EXPECT_EQ(log.Starting("Screens"), (std::vector<std::string>{"ScreensShutdown"}));
}

// Each level load starts the input/output thread and stops its loop once loaded; the next load may start it
// again while the old loop is still on its way out. One worker carries every load.
TEST_F(cGameStartupTest, ThreeWorldLoadsInARowEachStartingAndStoppingTheInputOutputThread) {
    InitGame();
    for (int round = 0; round < 3; ++round) {
        game.GetIOThread().Start();
        int frames = 0;
        while (!game.GetWorld().Load("Assets/GameData/Levels/Scripts/missing.bin", true) && frames < 100000) {
            usleep(50);
            ++frames;
        }
        ASSERT_EQ(game.GetWorld().GetState(), cWorld::STATE_PLAYING) << round;
        game.GetIOThread().SetRunning(false);
        game.GetIOThread().JoinIfFinished();
        ASSERT_TRUE(game.GetWorld().Unload());
    }
    StopIOThread();
    EXPECT_TRUE(game.GetIOThread().IsLoopFinished());
    EXPECT_EQ(game.GetIOThread().GetJobCount(), 0);
}

} // namespace
