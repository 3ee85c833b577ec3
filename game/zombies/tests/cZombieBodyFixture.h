#pragma once
/*
===============================================================================

    cZombieBodyFixture

    Zombies whose body plays a fixture character's clips (cCharacterFixture,
    the asset without a spine) on an open grid level, over the recording
    roles, the test link and the record tests' collision. Frames move the
    engine's time and the body's animation before the zombie, in the
    game's order; the fixture keeps the clock in `now`.

        void SetUp() override {
            ASSERT_NO_FATAL_FAILURE(cZombieBodyFixture::SetUp());
            ASSERT_NO_FATAL_FAILURE(AssembleBody(Clips()));
            ASSERT_NO_FATAL_FAILURE(LoadGrid(8));
            cZombieBinding binding = Binding();
            zombies.Bind(binding);
            BindServices();
        }

    TearDown gives the pool's records back and unbinds the entities before
    the engine stops.

===============================================================================
*/
#include <gtest/gtest.h>

#include <string>

#include "game/player/character/tests/cCharacterFixture.h"
#include "game/zombies/tests/cZombieRecordFixture.h"

class cZombieBodyFixture : public cCharacterFixture {
protected:
    static constexpr float FRAME = 1.0f / 32.0f;

    void TearDown() override {
        zombies.GetPool().Clear();
        zombies.GetPool().ResetRecords();
        cEntity::Bind(nullptr);
        cCharacterFixture::TearDown();
    }

    // The zombie asset's row and the body assembled from it with the clip list, its animation ready. Under
    // ASSERT_NO_FATAL_FAILURE.
    void AssembleBody(const std::string& clips) {
        row = MakeAsset("ZOMBIEBODY", NO_SPINE);
        ASSERT_TRUE(Assemble(&body, &row, clips, 0, 0));
        body.CreateAnimInstances();
    }
    // An open level of size x size cells. Under ASSERT_NO_FATAL_FAILURE.
    void LoadGrid(int32_t size) {
        test.files.files["grid"] = VRDX::Tools::GridWriter(size, size).bytes();
        ASSERT_TRUE(test.LoadAll("grid"));
    }
    // The entities bound to the level and the recording roles; the manager's binding with the collision, which
    // the caller completes and binds.
    cZombieBinding Binding() {
        entities.level = &test.level;
        cZombieBinding binding = BindToRecordingRoles(roles, game, entities);
        binding.roles.collision = &collision;
        return binding;
    }
    // The services a zombie record is made with: the recording effects and fires, the manager.
    void BindServices() {
        services.effects = &roles.effects;
        services.fires = &roles.fires;
        services.manager = &zombies;
    }

    const VRDX::PVector3 at{8.0f, 0.0f, 8.0f};
    float now = 0.0f;
    cAssetEntry row;
    cModelInstance body;
    cCallLog log;
    cRecordingRoles roles{log};
    cTestLevel test;
    cEntityBinding entities;
    cZombieTestLink game{log};
    cRecordTestCollision collision{test.level};
    cZombieModelContext models;
    cZombieManager zombies;
    cZombie::cServices services;
};
