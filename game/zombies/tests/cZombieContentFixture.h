#pragma once

// A zombie manager loaded over the demo content (every character, hat and effect pool made), bound to the
// recording roles and a game link whose words a test sets; the entities' binding holds the recording decals
// and fires.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/core/level/script/cScriptImage.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieSeam.h"
#include "game/zombies/tests/cZombieTestBinding.h"
#include "heaps/cHeapTable.h"
#include "testing/PrintCapture.h"
#include "testing/game/cContentModelGround.h"
#include "testing/game/cRecordingRoles.h"
#include "tools/content/game/ScriptWriter/ScriptWriter.h"

// The demo content's ground for a zombie manager (the model ground: the engine, "GlobalDB" with its root and render
// list, the asset table, the file device, the heaps and the input/output thread) and an empty script. Load binds
// a manager's model pools to it and runs the manager's level load over the empty script, so that every character,
// hat and effect pool is made.
struct cZombieContentGround : cContentModelGround {
    void Start() {
        ASSERT_NO_FATAL_FAILURE(cContentModelGround::Start(HEAPS, HEAP_WORLD_DATA + 1));
        const std::string bytes = VRDX::Tools::ScriptWriter().bytes();
        words.assign((bytes.size() + 3) / 4, 0);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        ASSERT_TRUE(image.Read(words.data(), words.size() * 4, "empty"));
    }

    void Stop(cZombieManager& manager) {
        (void)manager.Unload();
        renderList.Flush();
        StopEngine();
    }

    // The binding's model and effect pool contexts over this ground.
    void Fill(cZombieBinding& binding) {
        binding.models = ModelContext();
        binding.effects.heaps = &heaps;
        binding.effects.scene = &renderList;
    }

    // The bound manager's level load to its end.
    void Load(cZombieManager& manager) {
        bool done = false;
        for (int frame = 0; frame < 400 && !done; ++frame) {
            done = manager.LoadAssets(&image.GetRoot());
            RunJobs();
        }
        ASSERT_TRUE(done);
    }

    static constexpr cHeapConfig HEAPS[HEAP_WORLD_DATA + 1] = {
        {HEAP_KIND_LINEAR, "Static Heap", 4096},
        {HEAP_KIND_LINEAR, "Graphics", 4096},
        {HEAP_KIND_LINEAR, "Characters", 8 << 20},
        {HEAP_KIND_LINEAR, "Entities", 4096},
        {HEAP_KIND_LINEAR, "World Data", 4096},
    };

    std::vector<uint32_t> words;
    cScriptImage image;
};

class cZombieContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ground.Start());
        entities.zombies = &seam;
        cZombieBinding binding = BindToRecordingRoles(roles, link, entities);
        binding.roles.zombies = &seam;
        ground.Fill(binding);
        binding.frontEnd = &frontEnd;
        manager.Bind(binding);
        seam.Bind(&manager);
        ASSERT_NO_FATAL_FAILURE(ground.Load(manager));
        log.Clear();
    }

    void TearDown() override {
        cEntity::Bind(nullptr);
        ground.Stop(manager);
    }

    // A new zombie's record; fails the test when none is made.
    cZombie& Spawn(int32_t kind, int32_t grade = ZOMBIE_GRADE_NORMAL,
                   const VRDX::PVector3& at = VRDX::PVector3(1.0f, 0.0f, 1.0f)) {
        const cPoolHandle<cEntity> handle = manager.SpawnZombie(at, kind, grade);
        EXPECT_TRUE(handle.IsValid()) << "kind " << kind << " grade " << grade;
        return manager.GetPool().Record(handle.IsValid() ? handle.index : 0);
    }
    void Release(cZombie& zombie) { manager.ReleaseZombie(zombie.GetSelf()); }

    VRDX::Testing::PrintCapture capture;
    cZombieContentGround ground;
    cCallLog log;
    cRecordingRoles roles{log};
    cZombieTestLink link{log};
    uint8_t frontEnd = 0;
    cEntityBinding entities;
    cZombieSeam seam;
    cZombieManager manager;
};
