#pragma once
/*
===============================================================================

    cSpawnedPlayerFixture

    A player spawned by a real player manager over a character assembled
    in the test (cCharacterFixture): a 10 x 10 grid level, a Characters
    heap, asset rows with clip lists the test makes, the recording roles,
    the entity binding and the test game link (cPlayerTestGame). Each step
    is its own call, so a test can put its own between them; SpawnPlayer
    runs the usual ones in order:

        void SetUp() override {
            ASSERT_NO_FATAL_FAILURE(cSpawnedPlayerFixture::SetUp());
            ASSERT_NO_FATAL_FAILURE(SpawnPlayer(clips, PVector3(9.0f, 0.0f, 9.0f)));
            // or, with steps of the test's own between them:
            ASSERT_NO_FATAL_FAILURE(LoadGrid());
            ASSERT_NO_FATAL_FAILURE(SetupHeaps(8 << 20));
            AddAsset(PLAYER_ASSET, "HERO", clips);
            BindEntities();
            BindPlayers();
            ASSERT_NO_FATAL_FAILURE(MakeCharacters());
            ASSERT_NO_FATAL_FAILURE(Spawn(PVector3(9.0f, 0.0f, 9.0f)));
        }

    TearDown clears the players, resets the player tweakables and unbinds
    the entities before the engine stops.

===============================================================================
*/
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "game/core/assets/cAssetTable.h"
#include "game/player/cPlayerManager.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/character/cCharacterModels.h"
#include "game/player/character/tests/cCharacterFixture.h"
#include "game/player/tests/cPlayerTestGame.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

class cSpawnedPlayerFixture : public cCharacterFixture {
protected:
    static constexpr int32_t PLAYER_ASSET = 12;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cCharacterFixture::SetUp());
        table = std::make_unique<cAssetTable>();
    }
    void TearDown() override {
        players.GetPool().Clear();
        for (int i = 0; i < PLAYER_TWEAKABLE_COUNT; ++i) {
            PLAYER_TWEAKABLES[i]->Reset();
        }
        cEntity::Bind(nullptr);
        cCharacterFixture::TearDown();
    }

    // The 10 x 10 grid, once: a case that starts over keeps the level. Under ASSERT_NO_FATAL_FAILURE.
    void LoadGrid() {
        if (!gridLoaded) {
            test.files.files["grid"] = VRDX::Tools::GridWriter(10, 10).bytes();
            ASSERT_TRUE(test.LoadAll("grid"));
            gridLoaded = true;
        }
    }
    // Heaps up to Characters, of the size given. Under ASSERT_NO_FATAL_FAILURE.
    void SetupHeaps(uint32_t charactersBytes) {
        const cHeapConfig rows[HEAP_CHARACTERS + 1] = {
            {HEAP_KIND_LINEAR, "Static Heap", 0},
            {HEAP_KIND_LINEAR, "Graphics", 0},
            {HEAP_KIND_LINEAR, "Characters", charactersBytes},
        };
        ASSERT_TRUE(heaps.Setup(rows, HEAP_CHARACTERS + 1));
    }
    // An asset row of a model assembled here ("<name>.VRDX.GZ"), with the clip list "<name>.txt" when given.
    cAssetEntry& AddAsset(int32_t id, const char* name, const std::string& clips, bool character = true) {
        cAssetEntry* entry = table->GetRow(id);
        *entry = MakeAsset(name, SIBLINGS);
        entry->character = character ? 1 : 0;
        std::snprintf(entry->path, sizeof(entry->path), "%s.VRDX.GZ", name);
        if (!clips.empty()) {
            test.files.files[std::string(name) + ".txt"] = clips;
        }
        return *entry;
    }
    // The level and the recording roles for every entity.
    void BindEntities() {
        entities.level = &test.level;
        entities.zombies = &roles.zombies;
        entities.decals = &roles.decals;
        entities.fires = &roles.fires;
        cEntity::Bind(&entities);
    }
    // The manager bound to the roles, the game link and the models made here, and reset.
    void BindPlayers() {
        cPlayerBinding binding;
        binding.roles = roles.Roles();
        binding.game = &game;
        binding.models.assets = table.get();
        binding.models.renderList = &renderList;
        binding.models.ioThread = &test.ioThread;
        binding.models.files = &test.files;
        binding.models.heaps = &heaps;
        binding.models.characterModels = &characterModels;
        players.Bind(binding);
        players.Reset();
    }
    // A pool's asynchronous make: not ready at first, ready after the queued load. Under ASSERT_NO_FATAL_FAILURE.
    template <typename Create> void MakeAsync(Create create) {
        ASSERT_FALSE(create());
        ASSERT_TRUE(test.ioThread.RunNextJob());
        ASSERT_TRUE(create());
    }
    // One character of the player's asset in the character pool. Under ASSERT_NO_FATAL_FAILURE.
    void MakeCharacters() {
        MakeAsync([&] { return players.GetCharacterPool().CreateCharactersAsync(1, PLAYER_ASSET, 1, 1); });
    }
    // Player 0 spawned at the position, with its model. Under ASSERT_NO_FATAL_FAILURE.
    void Spawn(const VRDX::PVector3& at) {
        player = players.CreatePlayer(at, 0).Get();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(Body().GetModel(), nullptr);
    }

    // The usual steps at once: the grid, a Characters heap of 1 MB, the player's asset with the clip list, the
    // bindings, its character and player 0 spawned at the position. Under ASSERT_NO_FATAL_FAILURE.
    void SpawnPlayer(const std::string& clips, const VRDX::PVector3& at) {
        ASSERT_NO_FATAL_FAILURE(LoadGrid());
        ASSERT_NO_FATAL_FAILURE(SetupHeaps(1 << 20));
        AddAsset(PLAYER_ASSET, "HERO", clips);
        BindEntities();
        BindPlayers();
        ASSERT_NO_FATAL_FAILURE(MakeCharacters());
        ASSERT_NO_FATAL_FAILURE(Spawn(at));
    }

    cPlayerCharacter& Body() { return player->GetBody(); }

    cTestLevel test;
    bool gridLoaded = false;
    cHeapManager heaps;
    std::unique_ptr<cAssetTable> table;
    cCharacterModels characterModels;
    cCallLog log;
    cRecordingRoles roles{log};
    cEntityBinding entities;
    cPlayerTestGame game;
    cPlayerManager players;
    cPlayer* player = nullptr;
    float clock = 0.0f;
};
