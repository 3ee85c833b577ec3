#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/core/database/PDatabase.h"
#include "engine/registration/PEngineRuntime.h"
#include "game/core/game/cGame.h"
#include "game/core/services/null/cNullServices.h"
#include "platform/audio/PAudioOutput.h"
#include "testing/PrintCapture.h"
#include "testing/render/RecordingRenderInterface.h"
#include "testing/streams/TempFolder.h"

// A render interface with a target of a size the test chooses.
class SizedRenderInterface final : public VRDX::Testing::RecordingRenderInterface {
public:
    VRDX::PResult getViewportSize(uint32_t* w, uint32_t* h, uint32_t* rowSize) override {
        (void)RecordingRenderInterface::getViewportSize(w, h, rowSize);
        *w = width;
        *h = height;
        return VRDX::PE_NO_ERROR;
    }
    uint32_t width = 1280;
    uint32_t height = 720;
};

// The game object over a running engine with "GlobalDB", null seams, a silent sound output, a render
// interface without a graphics library and a fresh working folder (the game's files are read below it).
// Each test gets the one game object initialised afresh.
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
        game.mSound.SetOutput(&audio);
        game.SetGlobalDatabase(database);
    }

    void TearDown() override {
        StopIOThread();
        game.mWorld.ReleaseAll();
        engine.stop();
        ASSERT_EQ(chdir(oldFolder), 0);
    }

    void StopIOThread() {
        game.mIOThread.Stop();
        for (int i = 0; i < 100000 && !game.mIOThread.IsLoopFinished(); ++i) {
            usleep(100);
        }
        game.mIOThread.JoinIfFinished();
    }

    void InitGame() {
        game.Init();
        game.SetRenderInterface(&renderInterface);
    }

    // Start-up steps until step 8, at most frames calls (Update between them as the application does).
    int RunStartup(int frames) {
        int calls = 0;
        while (game.mStartupStep < cGame::LAST_STARTUP_STEP && calls < frames) {
            (void)game.StartupStep();
            ++calls;
            game.Update(1.0f / 60.0f);
            usleep(200);
        }
        return calls;
    }

    VRDX::Testing::PrintCapture capture;
    VRDX::Testing::TempFolder folder;
    char oldFolder[4096] = {};
    VRDX::PEngineRuntime engine;
    VRDX::PDatabaseKey database = 0;
    VRDX::PNullAudioOutput audio;
    SizedRenderInterface renderInterface;
    cGame& game = cGame::Get();
};
