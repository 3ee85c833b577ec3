#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/registration/PEngineRuntime.h"
#include "game/core/game/cGame.h"
#include "game/core/game/tests/cGameTestPeer.h"
#include "game/core/game/tests/RecordingScreens.h"
#include "game/core/services/null/cNullRoles.h"
#include "platform/audio/PAudioOutput.h"
#include "testing/audio/SoundTestProject.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/render/RecordingRenderInterface.h"
#include "testing/streams/TempFolder.h"
#include "testing/TextJoin.h"

// A render interface with a target of a size the test chooses; the end of the frame is noted too.
class SizedRenderInterface final : public VRDX::Testing::RecordingRenderInterface {
public:
    VRDX::PResult getViewportSize(uint32_t* w, uint32_t* h, uint32_t* rowSize) override {
        (void)RecordingRenderInterface::getViewportSize(w, h, rowSize);
        *w = width;
        *h = height;
        return VRDX::PE_NO_ERROR;
    }
    bool endScene() override {
        log += "endScene\n";
        return true;
    }
    uint32_t width = 1280;
    uint32_t height = 720;
};

// The engine's prints, from whichever thread (the input/output jobs print too).
class LockedPrintCapture final : public VRDX::PPrintfCallback {
public:
    LockedPrintCapture() : mpPrevious(VRDX::PPrintfCallback::getCallback()) { setCallback(this); }
    ~LockedPrintCapture() override { setCallback(mpPrevious); }
    void print(const char* text) override {
        std::lock_guard<std::mutex> guard(mMutex);
        mOutput += text;
    }
    std::string Output() {
        std::lock_guard<std::mutex> guard(mMutex);
        return mOutput;
    }

private:
    VRDX::PPrintfCallback* mpPrevious;
    std::mutex mMutex;
    std::string mOutput;
};

// The game object over a running engine with "GlobalDB", a silent sound output, a render interface without
// a graphics library and a fresh working folder (the game reads its files below it). The roles record into
// one call log, but for the players' and zombies', which are null. Each test initialises the one game object afresh.
class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path.empty());
        ASSERT_NE(getcwd(oldFolder, sizeof(oldFolder)), nullptr);
        ASSERT_EQ(chdir(folder.path.c_str()), 0);
        ASSERT_EQ(engine.start(), VRDX::PE_NO_ERROR);
        VRDX::PResult result = VRDX::PE_NO_ERROR;
        database = VRDX::PDatabase::createDatabase("GlobalDB", nullptr, &result);
        ASSERT_EQ(result, VRDX::PE_NO_ERROR);
        game.GetSound().SetOutput(&audio);
        game.SetGlobalDatabase(database);
        game.BindRoles(Roles());
        game.BindScreenManager(screens);
        game.SetLanguage(0);
        for (uint32_t& binding : cGameTestPeer::Bindings(game)) {
            binding = 0;
        }
        game.GetSettings() = cGameSettings();
    }

    void TearDown() override {
        StopIOThread();
        game.GetSound().Shutdown();
        game.GetWorld().ReleaseAll();
        engine.stop();
        ASSERT_EQ(chdir(oldFolder), 0);
    }

    void StopIOThread() {
        game.GetIOThread().Stop();
        for (int i = 0; i < 100000 && !game.GetIOThread().IsLoopFinished(); ++i) {
            usleep(100);
        }
        game.GetIOThread().JoinIfFinished();
    }

    void InitGame() {
        game.Init();
        game.SetRenderInterface(&renderInterface);
    }

    // Waits until no loader job of the global resources or the sound manager is in hand: the jobs' calls
    // into the seams are over before the test looks at the log again.
    void WaitForJobs() {
        for (int i = 0; i < 200000; ++i) {
            const int32_t state = game.GetGlobalResources().GetLoadState();
            const bool resourcesBusy = state == 5 || state == 10 || state == 14 ||
                                       game.GetGlobalResources().GetFontState() == cGlobalResources::FONTS_LOADING;
            if (!resourcesBusy && game.GetSound().GetState() != cTkSoundManager::STATE_LOADING) {
                return;
            }
            usleep(50);
        }
        FAIL() << "a loader job did not finish";
    }

    // Start-up steps until one answers true (at most limit calls), the jobs waited for after each.
    int RunStartup(int limit) {
        int calls = 0;
        bool done = false;
        while (!done && calls < limit) {
            done = game.StartupStep();
            ++calls;
            steps.push_back(game.GetStartupStep());
            WaitForJobs();
        }
        return calls;
    }

    // A sound project with the game's ten music tracks and the menu sound, where start-up looks for it.
    void WriteSoundProject() {
        using namespace VRDX::Testing;
        std::string events;
        for (int i = 0; i < 10; ++i) {
            const std::string name = VRDX::Testing::join("Track", i);
            folder.write("Assets/GameData/Audio/Music/" + name + ".wav",
                         waveBytes(sineSamples(500.0, 0.05, 48000, 0.5), 1, 48000));
            events += "    <Event name=\"" + name + "\" wave=\"Music/" + name + ".wav\" loop=\"1\" maxPlaybacks=\"1\" />\n";
        }
        folder.write("Assets/GameData/Audio/SFX/MenuTrans.wav", waveBytes(sineSamples(800.0, 0.05, 48000, 0.5), 1, 48000));
        folder.write("Assets/GameData/Audio/GRX.fev",
                     "<SoundProject name=\"GRX\">\n<Group name=\"Music\">\n" + events +
                         "</Group>\n<Group name=\"SFX\">\n"
                         "    <Event name=\"MenuTrans\" wave=\"SFX/MenuTrans.wav\" maxPlaybacks=\"4\" />\n"
                         "</Group>\n</SoundProject>\n");
    }

    LockedPrintCapture capture;
    // The recording roles, but the null players and zombies.
    cRoles Roles() {
        cRoles bound = roles.Roles();
        bound.roster = &nulls.roster;
        bound.characterModels = &nulls.characterModels;
        bound.weapons = &nulls.weapons;
        bound.projectiles = &nulls.projectiles;
        bound.zombies = &nulls.zombies;
        return bound;
    }

    VRDX::Testing::TempFolder folder;
    char oldFolder[4096] = {};
    VRDX::PEngineRuntime engine;
    VRDX::PDatabaseKey database = 0;
    VRDX::PNullAudioOutput audio;
    SizedRenderInterface renderInterface;
    cCallLog log;
    cRecordingRoles roles{log};
    cNullRoles nulls;
    RecordingScreens screens{log};
    std::vector<int32_t> steps;
    cGame& game = cGame::Get();
};
