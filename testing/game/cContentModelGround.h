#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/database/PDatabaseReadLock.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cModelPool.h"
#include "game/player/character/cCharacterModels.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/game/cContentEngine.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

/*
===============================================================================

    cContentModelGround

    What the game's model pools stand on over the generated content, for
    tests that load a manager's models: the engine started in the content
    folder (cContentEngine), the global scene marked loaded, the asset
    table, the file device over the working folder, the heaps of the
    caller's rows, an input/output thread the test runs by hand
    (RunJobs), and the character models. ModelContext and EffectContext
    are a manager's pool contexts over it. StopEngine (cContentEngine's)
    ends it; what the caller made over the ground goes first (flush the
    render list, give back the pools).

        struct cMyContent : cContentModelGround { ... };
        ASSERT_NO_FATAL_FAILURE(ground.Start(HEAPS, HEAP_CHARACTERS + 1));
        binding.models = ground.ModelContext();
        ... load, RunJobs() each frame ...
        ground.renderList.Flush();
        ground.StopEngine();

===============================================================================
*/
struct cContentModelGround : cContentEngine {
    // Everything started in the content folder over these heap rows; under ASSERT_NO_FATAL_FAILURE.
    void Start(const cHeapConfig* heapRows, int32_t heapCount) {
        ASSERT_NO_FATAL_FAILURE(StartEngine());
        {
            VRDX::PDatabaseWriteLock lock(scene, false);
            lock.get()->markLoaded();
        }
        assets.Load();
        ASSERT_TRUE(files.SetRootPath(""));
        ASSERT_TRUE(heaps.Setup(heapRows, heapCount));
        io.Init();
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

    cAssetTable assets;
    cTkPCFileDevice files;
    cHeapManager heaps;
    cTkIOThread io;
    cCharacterModels characters;
};
