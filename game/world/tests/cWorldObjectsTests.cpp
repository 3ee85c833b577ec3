// The world objects as the game core reaches them through its roles, on the real engine and the content: the
// entities' attached effects over shared pools, the decal operations' answers and switch, the giblets and
// player light the record gets, and the pick-ups role.

#include <gtest/gtest.h>

#include "engine/core/database/PLinkResolver.h"
#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/level/script/cScriptRecords.h"
#include "game/core/services/cAttachedEffects.h"
#include "game/core/services/null/cNullRoles.h"
#include "game/player/character/cModelInstance.h"
#include "game/world/cWorldObjects.h"
#include "testing/game/cCallLog.h"
#include "testing/game/cContentSceneTest.h"
#include "testing/game/cRecordingRoles.h"

using namespace VRDX;

namespace {

// The engine, the global scene, the particles loaded from the content folder (the working folder, as the game
// runs), and a shared pool of four blood effects (id 0).
class cWorldObjectsTest : public cContentSceneTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cContentSceneTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(SetupCharacterHeap());
        cWorldObjects::cBinding binding;
        binding.decals = &decalSwitch;
        world.Bind(binding);
        ASSERT_NO_FATAL_FAILURE(LoadParticles(world.GetParticles()));
        pool.Bind({&world, &heaps, &renderList});
        ASSERT_TRUE(pool.Create(4, 0));
        world.SetSharedPool(0, &pool);
        effects.Init(&owner);
    }
    // (duration, emission duration, rate) as the role packs them.
    int32_t Start(int32_t effect, float duration, float emission, bool sticky) {
        return world.Start(&effects, effect, PVector3(duration, emission, 40.0f), 0, nullptr, PVector3(0.0f), sticky,
                           0.0f);
    }
    void Advance(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.1f) {
            world.UpdateAttached(&effects, 0.1f);
        }
    }

    uint8_t decalSwitch = 1;
    cWorldObjects world;
    cEffectPool pool;
    cModelInstance owner;                       // no scene node: its effects sit at the origin
    cAttachedEffects effects;
};

} // namespace

// An effect without a shared pool (3), an owner without a model, or an empty pool: no slot. An attached effect
// emits for its emission duration and goes back to its pool at its duration.
TEST_F(cWorldObjectsTest, AttachedEffectsRunTheirTimesOnSharedPools) {
    world.SetSharedPool(3, &pool);              // never a shared-pool effect
    EXPECT_EQ(Start(3, 1.0f, 1.0f, false), -1);
    EXPECT_EQ(Start(7, 1.0f, 1.0f, false), -1) << "no pool registered";
    cAttachedEffects ownerless;
    EXPECT_EQ(world.Start(&ownerless, 0, PVector3(1.0f), 0, nullptr, PVector3(0.0f), false, 0.0f), -1);

    const int32_t slot = Start(0, 2.0f, 0.5f, false);
    ASSERT_EQ(slot, 0);
    cEffectInstance* instance = effects.slots[slot].instance;
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->emitter->getNode()->getParent(), root);
    EXPECT_EQ(instance->emitter->getEmissionRate(), 40.0f);
    EXPECT_EQ(pool.GetFreeCount(), 3);
    Advance(0.6f);
    EXPECT_EQ(instance->emitter->getEmissionRate(), 0.0f);
    EXPECT_EQ(effects.slots[slot].active, 1);
    Advance(1.5f);
    EXPECT_EQ(effects.slots[slot].active, 0);
    EXPECT_EQ(pool.GetFreeCount(), 4);
    EXPECT_EQ(instance->emitter->getNode()->getParent(), nullptr);

    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Start(0, 0.0f, 0.0f, false), i);
    }
    EXPECT_EQ(Start(0, 0.0f, 0.0f, false), -1) << "the pool is empty";
    EXPECT_TRUE(world.StopAllAttached(&effects));
    EXPECT_EQ(pool.GetFreeCount(), 4);
}

// A sticky effect outlives its times; StopSlot makes them count again from where the slot stands.
TEST_F(cWorldObjectsTest, AStickyEffectLastsUntilStopSlot) {
    const int32_t slot = Start(0, 1.0f, 0.5f, true);
    ASSERT_GE(slot, 0);
    Advance(5.0f);
    EXPECT_EQ(effects.slots[slot].active, 1);
    EXPECT_GT(effects.slots[slot].instance->emitter->getEmissionRate(), 0.0f) << "still emitting";
    effects.StopSlot(slot);
    Advance(0.3f);
    EXPECT_EQ(effects.slots[slot].instance->emitter->getEmissionRate(), 0.0f);
    Advance(1.0f);
    EXPECT_EQ(effects.slots[slot].active, 0);
    EXPECT_EQ(pool.GetFreeCount(), 4);
}

// The decal answers through the role: ClearDecals clears the non-zero of (kind, ring); GetRing(4) is none; with
// decals off nothing is placed and nothing stands in the pen.
TEST_F(cWorldObjectsTest, DecalAnswersAndTheSwitch) {
    ASSERT_TRUE(world.GetDecals().Load(PLinkResolver::findDatabase(scene)));
    cDecal* ring = world.AddPlayerRing(0, PVector3(1.0f, 0.0f, 1.0f));
    ASSERT_NE(ring, nullptr);
    world.AddScorchMark(PVector3(2.0f), 0.0f, 0.0f);
    int32_t count = -1;
    cDecal* scorch = world.GetRing(2, count);
    ASSERT_EQ(count, 20);
    EXPECT_EQ(scorch[0].kind, cDecalManager::KIND_SCORCH);
    world.ClearDecals(0, 4);                    // the rules: the player rings
    EXPECT_EQ(ring->kind, cDecalManager::KIND_FREE);
    EXPECT_EQ(scorch[0].kind, cDecalManager::KIND_SCORCH);
    world.ClearDecals(2, 0);                    // the camera: the scorch ring
    EXPECT_EQ(scorch[0].kind, cDecalManager::KIND_FREE);
    EXPECT_EQ(world.GetRing(4, count), nullptr);
    EXPECT_EQ(count, 0);

    world.AddZombiePen(PVector3(6.0f, 0.0f, 8.0f), 0);
    const PVector3 half = world.GetDecals().GetZombiePenSize();
    ASSERT_GT(half.x, 0.0f);
    ASSERT_GT(half.z, 0.0f);
    EXPECT_TRUE(world.IsInZombiePen(PVector3(6.0f, 5.0f, 8.0f))) << "the height does not count";
    EXPECT_TRUE(world.IsInZombiePen(PVector3(6.0f + 0.5f * half.x, 0.0f, 8.0f - 0.5f * half.z)));
    EXPECT_FALSE(world.IsInZombiePen(PVector3(6.0f + half.x, 0.0f, 8.0f))) << "the edge is outside";
    EXPECT_FALSE(world.IsInZombiePen(PVector3(6.0f, 0.0f, 8.0f - half.z - 1.0f)));
    decalSwitch = 0;
    EXPECT_EQ(world.AddPlayerRing(1, PVector3(0.0f)), nullptr);
    EXPECT_EQ(world.AddShadowDecal(PVector3(0.0f)), nullptr);
    EXPECT_EQ(world.GetRing(0, count), nullptr);
    EXPECT_FALSE(world.IsInZombiePen(PVector3(6.0f, 0.0f, 8.0f))) << "no decals, no pen";
    EXPECT_FALSE(world.IsInZombiePen(PVector3(0.0f)));
}

// The decals and the particles as the game-wide systems of the record: the decal system's reset frees the
// rings it placed; without a global scene the decals have nothing to load from and the particles nothing to
// wait for.
TEST_F(cWorldObjectsTest, DecalsAndParticlesAreTheRecordsGameWideSystems) {
    cCallLog log;
    cRecordingRoles recording(log);
    cRoles roles = recording.Roles();
    world.Answer(roles);
    ASSERT_EQ(roles.systems.decals, &world.GetDecalSystem());
    ASSERT_EQ(roles.systems.particles, &world.GetParticleSystem());

    ASSERT_TRUE(world.GetDecals().Load(PLinkResolver::findDatabase(scene)));
    world.AddScorchMark(PVector3(2.0f), 0.0f, 0.0f);
    int32_t count = 0;
    cDecal* scorch = world.GetRing(2, count);
    ASSERT_EQ(scorch[0].kind, cDecalManager::KIND_SCORCH);
    roles.systems.decals->UpdateSystem(0.5f);
    EXPECT_EQ(scorch[0].kind, cDecalManager::KIND_SCORCH) << "a scorch without a fade time stays";
    roles.systems.decals->ResetSystem();
    EXPECT_EQ(scorch[0].kind, cDecalManager::KIND_FREE);

    EXPECT_FALSE(roles.systems.decals->LoadSystemAssets(cScriptNode{}));
    EXPECT_TRUE(roles.systems.particles->LoadSystemAssets(cScriptNode{}));
}

// The record the world answers: the giblets are its manager, thrown and ended through the role with the world's
// own sweeps (off the level, freely) and the "Giblets" switch of its binding; the player light is the world
// itself, without a scene to hang a light in until the global resources are bound.
TEST_F(cWorldObjectsTest, GibletsAndThePlayerLightAnswerThroughTheRecord) {
    uint8_t giblets = 1;
    cWorldObjects::cBinding binding;
    binding.decals = &decalSwitch;
    binding.giblets = &giblets;
    world.Bind(binding);
    cCallLog log;
    cRecordingRoles recording(log);
    cRoles roles = recording.Roles();
    world.Answer(roles);
    world.BindProps(cPropBinding());
    ASSERT_EQ(roles.gibs, &world.GetGibs());
    ASSERT_EQ(roles.systems.gibs, static_cast<cWorldSystem*>(&world.GetGibs()));
    ASSERT_EQ(roles.systems.playerLights, &world.GetPlayerLightSystem());

    const cPoolHandle<cGib> gib = roles.gibs->GibSpawn(PVector3(3.0f, 0.0f, 3.0f), PVector3(0.0f));
    ASSERT_NE(gib.record, nullptr);
    roles.systems.gibs->UpdateSystem(0.05f);
    EXPECT_GT(gib.record->GetPiecePosition(0).y, cGib::START_HEIGHT) << "thrown up through the world's sweep";
    for (int frame = 0; frame < 12; ++frame) {
        roles.systems.gibs->UpdateSystem(0.5f);
    }
    EXPECT_EQ(roles.systems.gibs->GetSystemPool()->Count(), 0);
    giblets = 0;
    EXPECT_EQ(roles.gibs->GibSpawn(PVector3(3.0f, 0.0f, 3.0f), PVector3(0.0f)).record, nullptr);

    EXPECT_TRUE(roles.systems.playerLights->LoadSystemAssets(cScriptNode{}));
    EXPECT_EQ(world.GetPlayerLights().GetLight(), nullptr);
    roles.systems.playerLights->UpdateSystem(0.1f);
    roles.systems.playerLights->ReleaseSystem();

    // The light asks the weapons of the record the props are bound with (the finished one) for the weapon in the
    // hand; a binding without weapons keeps those Answer saw.
    EXPECT_EQ(world.GetPlayerLights().GetBinding().weapons, roles.weapons);
    cNullWeapons finished;
    cPropBinding props;
    props.roles.weapons = &finished;
    world.BindProps(props);
    EXPECT_EQ(world.GetPlayerLights().GetBinding().weapons, &finished);
}

// The pick-ups role is the world's own manager (no longer the cast's null one): a pick-up spawned through it lies
// in the manager's pool until the pool is cleared.
TEST_F(cWorldObjectsTest, ThePickupsRoleIsTheWorldsPickupManager) {
    cNullRoles nulls;
    cRoles roles = nulls.Roles();
    world.Answer(roles);
    ASSERT_EQ(roles.pickups, &world.GetPickups());
    cPickupBinding binding;
    binding.roles = roles;
    world.BindPickups(binding);
    roles.pickups->ResetDrops();
    const cPoolHandle<cPickup> made =
        roles.pickups->SpawnPickup(PVector3(2.0f, 0.0f, 2.0f), PICKUP_HEALTH, PVector3(0.0f));
    ASSERT_TRUE(made.IsValid());
    EXPECT_EQ(world.GetPickups().GetLiveCount(PICKUP_HEALTH), 1);
    ASSERT_EQ(roles.systems.pickups, static_cast<cWorldSystem*>(&world.GetPickups()));
    EXPECT_EQ(roles.systems.pickups->GetSystemPool()->Count(), 1);
    roles.systems.pickups->GetSystemPool()->Clear();
    EXPECT_FALSE(made.IsValid());
    EXPECT_EQ(world.GetPickups().GetLiveCount(PICKUP_HEALTH), 0);
}
