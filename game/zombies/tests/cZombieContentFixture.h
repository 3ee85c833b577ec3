#pragma once

// A zombie manager loaded over the demo content (every character, hat and effect pool made), bound to the
// recording roles and a game link whose words a test sets; the entities' binding holds the recording decals
// and fires.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/registration/PEngineRuntime.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/level/script/cScriptImage.h"
#include "game/player/character/cCharacterModels.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieSeam.h"
#include "game/zombies/tests/cZombieTestBinding.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/PrintCapture.h"
#include "testing/game/cGlobalScene.h"
#include "testing/game/cRecordingRoles.h"
#include "tools/content/game/ScriptWriter/ScriptWriter.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

// The demo content's ground for a zombie manager: the engine, "GlobalDB" with its root and render list, the asset
// table, the file device, the heaps and the input/output thread. Load binds a manager's model pools to it and
// runs the manager's level load over an empty script, so that every character, hat and effect pool is made.
struct cZombieContentGround {
    void Start() {
        ASSERT_NE(getcwd(oldFolder, sizeof(oldFolder)), nullptr);
        ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
        ASSERT_EQ(engine.start(), VRDX::PE_NO_ERROR);
        ASSERT_NO_FATAL_FAILURE(CreateGlobalScene(&scene, &root));
        {
            VRDX::PDatabaseWriteLock lock(scene, false);
            lock.get()->markLoaded();
        }
        renderList.SetDatabase(scene);
        assets.Load();
        ASSERT_TRUE(files.SetRootPath(""));
        ASSERT_TRUE(heaps.Setup(HEAPS, HEAP_WORLD_DATA + 1));
        io.Init();
        const std::string bytes = VRDX::Tools::ScriptWriter().bytes();
        words.assign((bytes.size() + 3) / 4, 0);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        ASSERT_TRUE(image.Read(words.data(), words.size() * 4, "empty"));
    }

    void Stop(cZombieManager& manager) {
        (void)manager.Unload();
        renderList.Flush();
        engine.stop();
        ASSERT_EQ(chdir(oldFolder), 0);
    }

    // The binding's model and effect pool contexts over this ground.
    void Fill(cZombieBinding& binding) {
        binding.models.assets = &assets;
        binding.models.renderList = &renderList;
        binding.models.ioThread = &io;
        binding.models.files = &files;
        binding.models.heaps = &heaps;
        binding.models.characterModels = &characters;
        binding.effects.heaps = &heaps;
        binding.effects.scene = &renderList;
    }

    // The bound manager's level load to its end.
    void Load(cZombieManager& manager) {
        bool done = false;
        for (int frame = 0; frame < 400 && !done; ++frame) {
            done = manager.LoadAssets(&image.GetRoot());
            while (io.RunNextJob()) {
            }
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

    char oldFolder[4096] = {};
    VRDX::PEngineRuntime engine;
    VRDX::PDatabaseKey scene = 0;
    VRDX::PRootNode* root = nullptr;
    cRenderList renderList;
    cAssetTable assets;
    cTkPCFileDevice files;
    cHeapManager heaps;
    cTkIOThread io;
    cCharacterModels characters;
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
