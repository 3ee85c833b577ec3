#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/core/database/PDatabase.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/scene/nodes/PRootNode.h"
#include "game/core/assets/cRenderList.h"
#include "testing/game/cGlobalScene.h"

/*
===============================================================================

    cContentEngine

    The engine as the game's tests over the generated content start it:
    the content folder as the working folder (the game finds its "file:"
    names from there), the engine started, the global scene with its
    render list. StopEngine stops the engine and goes back to the first
    folder; what a test made over the engine goes first. Both under
    ASSERT_NO_FATAL_FAILURE.

        ASSERT_NO_FATAL_FAILURE(content.StartEngine());
        ... the test's objects over content.scene and content.renderList ...
        content.StopEngine();

    The test target defines VRDX_CONTENT_DIR, the generated content's
    folder.

===============================================================================
*/
struct cContentEngine {
    void StartEngine() {
        ASSERT_NE(getcwd(oldFolder, sizeof(oldFolder)), nullptr);
        ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
        started = true;
        ASSERT_EQ(engine.start(), VRDX::PE_NO_ERROR);
        ASSERT_NO_FATAL_FAILURE(CreateGlobalScene(&scene, &root));
        renderList.SetDatabase(scene);
    }

    void StopEngine() {
        engine.stop();
        if (started) {
            EXPECT_EQ(chdir(oldFolder), 0);
        }
    }

    char oldFolder[4096] = {};
    bool started = false;
    VRDX::PEngineRuntime engine;
    VRDX::PDatabaseKey scene = 0;
    VRDX::PRootNode* root = nullptr;
    cRenderList renderList;
};
