// The pick-ups' effects with real instances: the particle manager on the engine and the generated content makes
// the sparkle and collect pools, so the collect ring meets busy slots and the sparkle goes to its pool and back.

#include <gtest/gtest.h>

#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/scene/math/PMatrix4.h"
#include "game/world/effects/cParticleManager.h"
#include "game/world/effects/cPickupManager.h"
#include "testing/PrintCapture.h"
#include "testing/game/cContentSceneTest.h"

using namespace VRDX;

namespace {

// The engine, the global scene, a Characters heap and the content folder as the working folder; a pick-up
// manager whose effect pools come from the particle manager (its model pools stay empty).
class cPickupEffectTest : public cContentSceneTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cContentSceneTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(SetupCharacterHeap());
        ASSERT_NO_FATAL_FAILURE(LoadParticles(particles));
        cPickupBinding binding;
        binding.effects.particles = &role;
        binding.effects.heaps = &heaps;
        binding.effects.scene = &renderList;
        pickups.Bind(binding);
        pickups.Reset();
        while (!pickups.LoadAssets(nullptr)) {
        }
    }
    void TearDown() override {
        pickups.GetPool().ReleaseAll();
        cContentSceneTest::TearDown();
    }
    static float Rate(const cEffectInstance* instance) { return instance->emitter->getEmissionRate(); }

    Testing::PrintCapture capture;              // the empty model pools' notes
    cParticleManager particles;
    cParticleEffectsRole role{particles};
    cPickupManager pickups;
};

} // namespace

// Three collections in a row fill the ring; a fourth within 0.8 s finds slot 0 busy, shows nothing and leaves
// the index; 0.8 s on every slot is over and its instance back in its pool.
TEST_F(cPickupEffectTest, AFourthCollectionWithinTheirLifetimeShowsNoEffect) {
    const PMatrix4 at = PMatrix4::identity();
    for (int i = 0; i < 3; ++i) {
        pickups.SpawnCollectEffect(at, PICKUP_HEALTH);
        const cPickupManager::cCollectSlot& slot = pickups.GetCollectSlot(i);
        ASSERT_EQ(slot.active, 1) << "slot " << i;
        EXPECT_EQ(slot.effectId, 35);
        EXPECT_EQ(slot.kind, PICKUP_HEALTH);
        EXPECT_EQ(Rate(slot.instance), cPickupManager::COLLECT_RATE);
    }
    EXPECT_EQ(pickups.GetCollectIndex(), 0);
    EXPECT_EQ(pickups.GetCollectPool(PICKUP_HEALTH).GetFreeCount(), 0);
    pickups.Update(0.5f);
    pickups.SpawnCollectEffect(at, PICKUP_SPEED_UP);
    EXPECT_EQ(pickups.GetCollectIndex(), 0) << "a busy slot keeps the index";
    EXPECT_EQ(pickups.GetCollectSlot(0).kind, PICKUP_HEALTH);
    EXPECT_EQ(pickups.GetCollectPool(PICKUP_SPEED_UP).GetFreeCount(), cPickupManager::EFFECTS_PER_POOL);
    pickups.Update(0.29f);
    EXPECT_EQ(pickups.GetCollectSlot(2).active, 1) << "at 0.79 s";
    pickups.Update(0.02f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pickups.GetCollectSlot(i).active, 0) << "slot " << i;
        EXPECT_EQ(pickups.GetCollectSlot(i).kind, cPickupManager::NO_KIND);
    }
    EXPECT_EQ(pickups.GetCollectPool(PICKUP_HEALTH).GetFreeCount(), cPickupManager::EFFECTS_PER_POOL);
    pickups.SpawnCollectEffect(at, PICKUP_SPEED_UP);
    EXPECT_EQ(pickups.GetCollectSlot(0).effectId, 25);
    EXPECT_EQ(pickups.GetCollectIndex(), 1);
}

// The sparkle starts with the pick-up's collectable second (rate 50) and goes back to its pool with it.
TEST_F(cPickupEffectTest, TheSparkleRunsWhileThePickUpLies) {
    const cPoolHandle<cPickup> made =
        pickups.SpawnPickup(PVector3(4.0f, 0.0f, 6.0f), PICKUP_TIME_BONUS, PVector3(0.0f));
    ASSERT_NE(made.record, nullptr);
    cEffectPool& sparkles = pickups.GetSparklePool(PICKUP_TIME_BONUS);
    for (int frame = 0; frame < 61; ++frame) {
        EXPECT_FALSE(made.Get()->IsSparkleOn()) << "frame " << frame;
        pickups.Update(1.0f / 60.0f);
    }
    EXPECT_TRUE(made.Get()->IsSparkleOn());
    EXPECT_EQ(sparkles.GetFreeCount(), cPickupManager::EFFECTS_PER_POOL - 1);
    EXPECT_EQ(sparkles.GetEffect(), 36);
    pickups.ReleasePickupByHandle(made);
    EXPECT_FALSE(made.IsValid());
    EXPECT_EQ(sparkles.GetFreeCount(), cPickupManager::EFFECTS_PER_POOL);
}
