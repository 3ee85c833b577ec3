#pragma once
/*
===============================================================================

    The demo content's weapons, for tests

    The engine started in the generated content's folder, the global scene
    with its render list, the asset table, the files, the heaps (a
    Characters heap that holds every weapon pool), an input/output thread
    the test runs by hand, and the character models: what a weapon manager
    needs to make its pools from the demo content. Tests that load the
    weapons hold one and bind their manager through it.

        cWeaponContent content;
        ASSERT_NO_FATAL_FAILURE(content.Start());
        cWeaponBinding binding = content.Binding();
        manager->Bind(binding);
        manager->Reset();
        ASSERT_NO_FATAL_FAILURE(content.Load(*manager, nullptr));
        ...
        content.Stop(manager);

===============================================================================
*/
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/registration/PEngineRuntime.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cRenderList.h"
#include "game/player/character/cCharacterModels.h"
#include "game/player/weapons/cWeaponManager.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/PrintCapture.h"
#include "testing/game/cGlobalScene.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

class cWeaponContent {
public:
    static constexpr cHeapConfig HEAPS[HEAP_WEAPON_DATA + 1] = {
        {HEAP_KIND_LINEAR, "Static Heap", 4096},
        {HEAP_KIND_LINEAR, "Graphics", 4096},
        {HEAP_KIND_LINEAR, "Characters", 8 << 20},
        {HEAP_KIND_LINEAR, "Entities", 4096},
        {HEAP_KIND_LINEAR, "World Data", 4096},
        {HEAP_KIND_LINEAR, "WeaponData", 30720},
    };
    // The manager's loads end within this many frames.
    static constexpr int LOAD_FRAMES = 100;

    // Everything started in the content folder; under ASSERT_NO_FATAL_FAILURE.
    void Start() {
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
        ASSERT_TRUE(heaps.Setup(HEAPS, HEAP_WEAPON_DATA + 1));
        io.Init();
    }

    // A binding to the models and effects made from here (the roles, players and game are the caller's).
    cWeaponBinding Binding() {
        cWeaponBinding binding;
        binding.models.assets = &assets;
        binding.models.renderList = &renderList;
        binding.models.ioThread = &io;
        binding.models.files = &files;
        binding.models.heaps = &heaps;
        binding.models.characterModels = &characters;
        binding.effects.heaps = &heaps;
        binding.effects.scene = &renderList;
        return binding;
    }

    // A level's load, the input/output thread running every queued job each frame; under ASSERT_NO_FATAL_FAILURE.
    void Load(cWeaponManager& manager, const cScriptNode* level) {
        bool done = false;
        for (int frame = 0; frame < LOAD_FRAMES && !done; ++frame) {
            done = manager.LoadAssets(level);
            while (io.RunNextJob()) {
            }
        }
        ASSERT_TRUE(done);
    }

    // The manager's weapons given back and the manager gone before the engine stops; back to the first folder.
    void Stop(std::unique_ptr<cWeaponManager>& manager) {
        if (manager != nullptr) {
            manager->ReleaseAll();
        }
        while (io.RunNextJob()) {
        }
        renderList.Flush();
        manager.reset();
        engine.stop();
        if (started) {
            ASSERT_EQ(chdir(oldFolder), 0);
        }
    }

    VRDX::Testing::PrintCapture capture;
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
