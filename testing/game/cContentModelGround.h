#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/registration/PEngineRuntime.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/assets/cRenderList.h"
#include "game/player/character/cCharacterModels.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/game/cGlobalScene.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

/*
===============================================================================

    cContentModelGround

    What the game's model pools stand on over the generated content, for
    tests that load a manager's models: the engine started in the content
    folder, the global scene marked loaded with its render list, the asset
    table, the file device over the working folder, the heaps of the
    caller's rows, an input/output thread the test runs by hand
    (RunJobs), and the character models. ModelContext and EffectContext
    are a manager's pool contexts over it. StopEngine stops the engine and
    goes back to the first folder; what the caller made over the ground
    goes first (flush the render list, give back the pools).

        struct cMyContent : cContentModelGround { ... };
        ASSERT_NO_FATAL_FAILURE(ground.Start(HEAPS, HEAP_CHARACTERS + 1));
        binding.models = ground.ModelContext();
        ... load, RunJobs() each frame ...
        ground.renderList.Flush();
        ground.StopEngine();

    The test target defines VRDX_CONTENT_DIR, the generated content's
    folder.

===============================================================================
*/
struct cContentModelGround {
    // Everything started in the content folder over these heap rows; under ASSERT_NO_FATAL_FAILURE.
    void Start(const cHeapConfig* heapRows, int32_t heapCount) {
        ASSERT_NE(getcwd(oldFolder, sizeof(oldFolder)), nullptr);
        ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
        started = true;
        ASSERT_EQ(engine.start(), VRDX::PE_NO_ERROR);
        ASSERT_NO_FATAL_FAILURE(CreateGlobalScene(&scene, &root));
        {
            VRDX::PDatabaseWriteLock lock(scene, false);
            lock.get()->markLoaded();
        }
        renderList.SetDatabase(scene);
        assets.Load();
        ASSERT_TRUE(files.SetRootPath(""));
        ASSERT_TRUE(heaps.Setup(heapRows, heapCount));
        io.Init();
    }

    // The engine stopped and the first folder the working one again.
    void StopEngine() {
        engine.stop();
        if (started) {
            ASSERT_EQ(chdir(oldFolder), 0);
        }
    }

    // Every queued input/output job run.
    void RunJobs() {
        while (io.RunNextJob()) {
        }
    }

    // A model pool context over the ground (the character models included).
    cModelPool::cContext ModelContext() {
        cModelPool::cContext context;
        context.assets = &assets;
        context.renderList = &renderList;
        context.ioThread = &io;
        context.files = &files;
        context.heaps = &heaps;
        context.characterModels = &characters;
        return context;
    }
    // An effect pool context over the ground's heaps and scene (the particles are the caller's).
    cEffectPool::cContext EffectContext() {
        cEffectPool::cContext context;
        context.heaps = &heaps;
        context.scene = &renderList;
        return context;
    }

    char oldFolder[4096] = {};
    bool started = false;
    VRDX::PEngineRuntime engine;
    VRDX::PDatabaseKey scene = 0;
    VRDX::PRootNode* root = nullptr;
    cRenderList renderList;
    cAssetTable assets;
    cTkPCFileDevice files;
    cHeapManager heaps;
    cTkIOThread io;
    cCharacterModels characters;
};
