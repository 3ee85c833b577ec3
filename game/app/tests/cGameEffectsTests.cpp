// The entities' attached effects in the game as the program composes it: the world takes its shared effect pools
// from the zombie and weapon managers and places the effects on the bones of the character models. In a round of
// Level1_timed, effects started on a risen zombie through the effects role take instances from those pools and
// sit on the zombie's bones (not at the world origin), follow them, and go back when stopped; an oriented spawn
// (the spray of a player's hit) is accepted.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <memory>

#include "engine/core/database/PDatabase.h"
#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/modifiers/particles/PParticleModifierBehavior.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/scene/nodes/PNode.h"
#include "game/app/cGameComposition.h"
#include "game/core/game/cGame.h"
#include "game/core/screens/cScreenGroups.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/player/character/cModelInstance.h"
#include "platform/audio/PAudioOutput.h"
#include "testing/render/CountingRenderInterface.h"

using namespace VRDX;

namespace {

constexpr float EFFECTS_DT = 1.0f / 60.0f;
constexpr int32_t FRAME_LIMIT = 200000;         // only a bound for a run that never gets there, even when loaded

// Effect ids as the zombies and the weapons start them.
constexpr int32_t ATTACK_FEEDBACK = 18;         // a zombie's swing, on its wrists
constexpr int32_t BLOOD_PARTICLES = 0;
constexpr int32_t EXHAUST_GAS = 13;             // a weapon manager's pool
constexpr int32_t CHARACTER_BLOOD_CLOUD = 22;   // the spray of a player's hit
constexpr int32_t EXPLOSION_SMOKE = 1;          // never shared
// Named nodes of the character models (cModelInstance's names).
constexpr int32_t BONE_Z_WRIST_R = 33;
constexpr int32_t BONE_Z_CHEST = 12;
constexpr int32_t BONE_PISTOL_FLASH = 7;        // a weapon's node: no zombie has it

// Where an effect instance emits from: the first emission value of its position element.
PVector3 EmittedFrom(const cEffectInstance* instance) {
    const PParticleBehaviorElement* element =
        instance->emitter->getBehaviorElement((uint32_t)instance->elements[0]);
    return element != nullptr ? PVector3(element->emissionValue1[0], element->emissionValue1[1],
                                         element->emissionValue1[2])
                              : PVector3(0.0f);
}

PVector3 BoneAt(const cModelInstance* model, int32_t bone) {
    return model->GetNamedNode(bone)->getWorldMatrix().getCol(3).getXYZ();
}

float Distance(const PVector3& a, const PVector3& b) { return (a - b).length(); }

// The game object as the program makes it (engine, "GlobalDB", the composition, Init, the start-up steps) over
// a render interface without a graphics library, in the content folder; ended in TearDown.
class cGameEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(oldFolder, sizeof(oldFolder)), nullptr);
        ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
        engine.setWorkerCount(1);
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        counting.width = 1280;
        counting.height = 720;
        PResult result = PE_NO_ERROR;
        const PDatabaseKey globalDb = PDatabase::createDatabase("GlobalDB", nullptr, &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        game.GetSound().SetOutput(&audio);
        game.SetGlobalDatabase(globalDb);
        composition->Bind(game);
        ASSERT_TRUE(game.Init());
        started = true;
        game.SetRenderInterface(&counting);
        for (int32_t frame = 0; frame < FRAME_LIMIT && game.GetStartupStep() < cGame::LAST_STARTUP_STEP; ++frame) {
            (void)game.StartupStep();
            game.Update(EFFECTS_DT);
            usleep(100);
        }
        ASSERT_EQ(game.GetStartupStep(), cGame::LAST_STARTUP_STEP);
    }

    void TearDown() override {
        if (started) {
            for (int32_t i = 0; i < 100000 && !game.IsReadyForShutdown(); ++i) {
                usleep(100);
            }
            game.Shutdown();
            game.GetWorld().GetLevel().Release();
        }
        game.SetRenderInterface(nullptr);
        engine.stop();
        EXPECT_EQ(chdir(oldFolder), 0);
    }

    void Frame() {
        game.Update(EFFECTS_DT);
        game.Render();
        usleep(100);
    }

    template <typename Done> bool FramesUntil(Done done) {
        for (int32_t frame = 0; frame < FRAME_LIMIT; ++frame) {
            if (done()) {
                return true;
            }
            Frame();
        }
        return false;
    }

    // Level1_timed chosen as a level list chooses it: true once it has loaded and its play has begun.
    bool EnterLevelOne() {
        levelOne = cLevelRecord{cScreenManager::GetGroupId(cScreenManager::ROW_FRONT_END),
                                "Assets/GameData/Levels/Scripts/Level1_timed.bin", 0};
        game.GetOwnScreenManager().HandleMessage(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&levelOne);
        return FramesUntil([this] { return game.GetOwnScreenManager().IsCurrentRow(cScreenManager::ROW_GAMEPLAY); });
    }

    // A zombie of the opening circle that has risen and stands away from the world origin, with its model.
    cZombie* RisenZombie() {
        cZombieManager::cPool& pool = composition->zombieManager.GetPool();
        for (int32_t slot = 0; slot < cZombieManager::ZOMBIE_COUNT; ++slot) {
            const cZombieManager::cPool::Handle handle = pool.GetHandle((uint16_t)slot);
            cZombie* zombie = handle.IsValid() ? handle.Get() : nullptr;
            if (zombie != nullptr && !zombie->IsSpawning() && zombie->state.dead == 0 &&
                zombie->GetModelInstance() != nullptr && zombie->GetPosition().length() > 2.0f) {
                return zombie;
            }
        }
        return nullptr;
    }

    cGame& game = cGame::Get();
    PEngineRuntime engine;
    Testing::CountingRenderInterface counting;
    PNullAudioOutput audio;
    std::unique_ptr<cGameComposition> composition = std::make_unique<cGameComposition>();
    bool started = false;
    cLevelRecord levelOne{};
    char oldFolder[4096] = {};
};

} // namespace

TEST_F(cGameEffectsTest, AZombiesAttachedEffectsTakeTheSharedPoolsAndSitOnItsBones) {
    cWorldObjects& world = composition->world;
    // Every effect id that may be shared has the pool of the manager that makes it; the others have none.
    for (int32_t effect = 0; effect < cAttachedEffectRunner::EFFECT_COUNT; ++effect) {
        cEffectPool* expected = composition->zombieManager.FindEffectPool(effect);
        if (expected == nullptr) {
            expected = composition->weaponManager.FindWeaponEffects(effect);
        }
        if (cAttachedEffectRunner::HasSharedPool(effect)) {
            ASSERT_NE(world.GetSharedPool(effect), nullptr) << "effect " << effect;
            EXPECT_EQ(world.GetSharedPool(effect), expected) << "effect " << effect;
        } else {
            EXPECT_EQ(world.GetSharedPool(effect), nullptr) << "effect " << effect;
        }
    }

    ASSERT_TRUE(EnterLevelOne());
    cZombie* zombie = nullptr;
    ASSERT_TRUE(FramesUntil([&] { return (zombie = RisenZombie()) != nullptr; }));
    for (int32_t effect : {BLOOD_PARTICLES, ATTACK_FEEDBACK, EXHAUST_GAS}) {
        EXPECT_TRUE(world.GetSharedPool(effect)->IsCreated()) << "effect " << effect;
    }
    Frame();                                    // the risen body's bones brought up to date by a scene update
    cModelInstance* model = zombie->GetModelInstance();
    ASSERT_NE(model->GetNamedNode(BONE_Z_WRIST_R), nullptr);
    ASSERT_EQ(model->GetNamedNode(BONE_PISTOL_FLASH), nullptr);
    const PVector3 wrist = BoneAt(model, BONE_Z_WRIST_R);
    ASSERT_LT(Distance(wrist, zombie->GetPosition()), 2.0f) << "the wrist is on the body";

    // The swing's feedback as the attack state starts it: on the right wrist, from the zombies' pool.
    cEffectPool* feedback = world.GetSharedPool(ATTACK_FEEDBACK);
    const int32_t freeBefore = feedback->GetFreeCount();
    const int32_t swing = world.Start(&zombie->mEffects, ATTACK_FEEDBACK, PVector3(0.5f, 0.5f, 25.0f),
                                      BONE_Z_WRIST_R, nullptr, PVector3(1.0f, 0.0f, 0.0f), false, 0.0f);
    ASSERT_GE(swing, 0);
    const cEffectInstance* instance = zombie->mEffects.slots[swing].instance;
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(feedback->GetFreeCount(), freeBefore - 1);
    EXPECT_LT(Distance(EmittedFrom(instance), wrist), 1e-3f);
    EXPECT_GT(EmittedFrom(instance).length(), 2.0f) << "not at the world origin";
    EXPECT_EQ(instance->emitter->getEmissionRate(), 25.0f);

    // A weapon manager's effect on the chest; a node the zombie's model lacks: the model's position.
    const int32_t exhaust = world.Start(&zombie->mEffects, EXHAUST_GAS, PVector3(-1.0f, -1.0f, 10.0f), BONE_Z_CHEST,
                                        nullptr, PVector3(0.0f), false, 0.0f);
    ASSERT_GE(exhaust, 0);
    EXPECT_LT(Distance(EmittedFrom(zombie->mEffects.slots[exhaust].instance), BoneAt(model, BONE_Z_CHEST)), 1e-3f);
    const int32_t missing = world.Start(&zombie->mEffects, BLOOD_PARTICLES, PVector3(-1.0f, -1.0f, 10.0f),
                                        BONE_PISTOL_FLASH, nullptr, PVector3(0.0f), false, 0.0f);
    ASSERT_GE(missing, 0);
    EXPECT_LT(Distance(EmittedFrom(zombie->mEffects.slots[missing].instance), model->GetTransform().getTranslation()),
              1e-3f);
    EXPECT_EQ(world.Start(&zombie->mEffects, EXPLOSION_SMOKE, PVector3(1.0f), BONE_Z_WRIST_R, nullptr,
                          PVector3(0.0f), false, 0.0f),
              -1)
        << "an effect that is never shared";

    // The zombie walks on; its effects follow the wrist and the chest in its own update.
    for (int32_t i = 0; i < 10; ++i) {
        Frame();
    }
    if (zombie->mEffects.slots[swing].active != 0) {
        EXPECT_LT(Distance(EmittedFrom(instance), BoneAt(model, BONE_Z_WRIST_R)), 0.5f);
    }
    if (zombie->mEffects.slots[exhaust].active != 0) {
        EXPECT_LT(Distance(EmittedFrom(zombie->mEffects.slots[exhaust].instance), BoneAt(model, BONE_Z_CHEST)),
                  0.5f);
    }
    EXPECT_TRUE(world.StopAllAttached(&zombie->mEffects));
    EXPECT_EQ(instance->emitter->getNode()->getParent(), nullptr) << "back in its pool, out of the scene";
    EXPECT_EQ(instance->emitter->getEmissionRate(), 0.0f);

    // The spray of a player's hit: an oriented spawn from the shared pool of the characters' blood cloud.
    cEffectPool* blood = world.GetSharedPool(CHARACTER_BLOOD_CLOUD);
    const int32_t bloodFree = blood->GetFreeCount();
    EXPECT_TRUE(world.SpawnOriented(CHARACTER_BLOOD_CLOUD, zombie->GetPosition(), PVector3(0.0f), 20.0f, 1.0f,
                                    0.1f));
    EXPECT_EQ(blood->GetFreeCount(), bloodFree - 1);
    EXPECT_FALSE(world.SpawnOriented(EXPLOSION_SMOKE, zombie->GetPosition(), PVector3(0.0f), 40.0f, 1.0f, 0.2f));
}
