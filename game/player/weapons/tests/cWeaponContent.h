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

#include <memory>

#include "game/player/weapons/cWeaponManager.h"
#include "heaps/cHeapTable.h"
#include "testing/PrintCapture.h"
#include "testing/game/cContentModelGround.h"

class cWeaponContent : public cContentModelGround {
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
    void Start() { cContentModelGround::Start(HEAPS, HEAP_WEAPON_DATA + 1); }

    // A binding to the models and effects made from here (the roles, players and game are the caller's).
    cWeaponBinding Binding() {
        cWeaponBinding binding;
        binding.models = ModelContext();
        binding.effects = EffectContext();
        return binding;
    }

    // A level's load, the input/output thread running every queued job each frame; under ASSERT_NO_FATAL_FAILURE.
    void Load(cWeaponManager& manager, const cScriptNode* level) {
        bool done = false;
        for (int frame = 0; frame < LOAD_FRAMES && !done; ++frame) {
            done = manager.LoadAssets(level);
            RunJobs();
        }
        ASSERT_TRUE(done);
    }

    // The manager's weapons given back and the manager gone before the engine stops; back to the first folder.
    void Stop(std::unique_ptr<cWeaponManager>& manager) {
        if (manager != nullptr) {
            manager->ReleaseAll();
        }
        RunJobs();
        renderList.Flush();
        manager.reset();
        StopEngine();
    }

    VRDX::Testing::PrintCapture capture;
};
