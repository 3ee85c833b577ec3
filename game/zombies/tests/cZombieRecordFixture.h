#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/math/PVector3.h"
#include "game/core/entity/cEntityBinding.h"
#include "game/core/level/cLevel.h"
#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/tests/cZombieTestBinding.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

// The movers' queries over the level's cells: a zombie's sweep never ends in a cell that is not walkable (it
// keeps the axis that stays on walkable ground, or stops); everything else moves freely.
class cRecordTestCollision final : public cCollisionRole {
public:
    explicit cRecordTestCollision(const cLevel& level) : mLevel(level) {}

    bool SlideMove(VRDX::PVector3& position, const VRDX::PVector3& target, float) override {
        return Free(position, target);
    }
    bool SweepMovePlayer(VRDX::PVector3& position, const VRDX::PVector3& target) override {
        return Free(position, target);
    }
    bool SweepMoveZombie(cZombie*, VRDX::PVector3& position, const VRDX::PVector3& target) override {
        if (Walkable(target)) {
            position = target;
            return false;
        }
        if (Walkable(VRDX::PVector3(target.x, target.y, position.z))) {
            position = VRDX::PVector3(target.x, target.y, position.z);
        } else if (Walkable(VRDX::PVector3(position.x, target.y, target.z))) {
            position = VRDX::PVector3(position.x, target.y, target.z);
        }
        return true;
    }
    bool SegmentHitsShapes(VRDX::PVector3& position, const VRDX::PVector3& target, float) override {
        return Free(position, target);
    }
    bool SweepMoveGib(VRDX::PVector3& position, const VRDX::PVector3& target, float) override {
        return Free(position, target);
    }
    cPoolHandle<cEntity> FindKickable(const VRDX::PVector3&, float) override {
        return cPoolHandle<cEntity>();
    }

private:
    static bool Free(VRDX::PVector3& position, const VRDX::PVector3& target) {
        position = target;
        return false;
    }
    bool Walkable(const VRDX::PVector3& p) const {
        const cGridCell* cell = mLevel.GetCellAt(p);
        return cell != nullptr && cell->walkable != 0;
    }

    const cLevel& mLevel;
};

// An entity of the player kind listed in the level's cells, whose hits are recorded.
class cRecordTestPlayer final : public cEntity {
public:
    void Place(const VRDX::PVector3& position) {
        const uint16_t serial = cPoolSerial::Peek();
        cPoolSerial::Advance();
        (void)Init(this, serial, 0, position);
        SetKindFlags(KIND_PLAYER);
    }
    bool OnHit(float damage, cEntity* attacker, uint32_t, bool, bool, uint32_t, uint32_t wordB) override {
        hits.push_back(damage);
        forced.push_back(wordB != 0);
        attackers.push_back(attacker);
        return false;
    }

    std::vector<float> hits;
    std::vector<bool> forced;
    std::vector<cEntity*> attackers;
};

/*
    Zombie records of a manager's pool over a level of open cells (the grid a test loads), with the recording
    roles, a recording game link and the cell collision. Records are taken from the pool as the manager does
    (Init) and given the fields a spawn's set-up would give them; they have no model instance unless a test
    hands one over.
*/
class cZombieRecordTest : public ::testing::Test {
protected:
    static constexpr float PI = 3.14159265358979323846f;

    void TearDown() override {
        Fresh();
        cEntity::Bind(nullptr);
    }

    // Every record back to the pool and to its built state, as a new level finds them.
    void Fresh() {
        zombies.GetPool().Clear();
        zombies.GetPool().ResetRecords();
    }

    // Loads the grid and binds everything to it.
    void Load(const VRDX::Tools::GridWriter& grid) {
        test.files.files["grid"] = grid.bytes();
        ASSERT_TRUE(test.LoadAll("grid"));
        entities.level = &test.level;
        cZombieBinding binding = BindToRecordingRoles(roles, game, entities);
        binding.roles.collision = &collision;
        zombies.Bind(binding);
        services.effects = &roles.effects;
        services.fires = &roles.fires;
        services.manager = &zombies;
        models.collision = &collision;
        log.Clear();
    }

    // A live record of the kind at the position, as a spawn sets it up (speed, turn limits, facing +z), its
    // brain not started; labelled in the log.
    cZombie* Make(int32_t kind, const VRDX::PVector3& position, const std::string& label) {
        const cZombieManager::cPool::Handle handle =
            zombies.GetPool().Alloc(&zombies.GetPool(), position, &services);
        EXPECT_TRUE(handle.IsValid());
        cZombie* zombie = handle.Get();
        zombie->state.kind = kind;
        zombie->mSpeed = 1.233f;
        zombie->mTurnRate = PI / 5.0f;
        zombie->mMinTurnRate = PI / 5.0f;
        zombie->mMaxTurnRate = PI;
        zombie->mTurnAcceleration = PI;
        zombie->mTurnDeceleration = PI;
        zombie->mHealth = 10.0f;
        zombie->mDiseasedHealth = 20.0f;
        zombie->mCharCountdown = 4.5f;
        zombie->GetModel().Bind(&models);
        zombie->GetModel().SetHeading(0.0f);
        zombie->GetModel().SetPosition(position);
        zombie->GetModel().SetMoving(true);
        log.Label(zombie, label);
        return zombie;
    }

    // A fire of the recording fire service (live while its age is not negative).
    cPoolHandle<cFire> Fire(int i, float age) {
        roles.fires.fires[i].age = age;
        return roles.fires.FireHandle(i);
    }

    cCallLog log;
    cRecordingRoles roles{log};
    cTestLevel test;
    cEntityBinding entities;
    cZombieTestLink game{log};
    cRecordTestCollision collision{test.level};
    cZombieModelContext models;
    cZombieManager zombies;
    cZombie::cServices services;
    // Bodies a test hands to its zombies, and player entities; both outlive the records.
    cModelInstance bodies[2];
    cRecordTestPlayer players[2];
};
