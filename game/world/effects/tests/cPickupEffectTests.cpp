// The pick-ups' effects with real instances: the particle manager on the engine and the generated content makes
// the sparkle and collect pools, so the collect ring meets busy slots and the sparkle goes to its pool and back.

#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/nodes/PRootNode.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/services/null/cNullRoles.h"
#include "game/world/effects/cParticleManager.h"
#include "game/world/effects/cPickupManager.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/PrintCapture.h"
#include "testing/game/cGlobalScene.h"

using namespace VRDX;

namespace {

// The effects role as the pools reach the particle manager.
class cPickupEffectsRole final : public cNullEffects {
public:
    explicit cPickupEffectsRole(cParticleManager& manager) : manager(manager) {}
    cEffectInstance* CreateEffect(int32_t effect, const PMatrix4& transform, float) override {
        copy = *manager.CreateEffect(effect, transform);
        return &copy;
    }

    cParticleManager& manager;
    cEffectInstance copy;
};

// The engine, the global scene, a Characters heap and the content folder as the working folder; a pick-up
// manager whose effect pools come from the particle manager (its model pools stay empty).
class cPickupEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(folder, sizeof(folder)), nullptr);
        ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        ASSERT_NO_FATAL_FAILURE(CreateGlobalScene(&scene, &root));
        renderList.SetDatabase(scene);
        const cHeapConfig rows[HEAP_CHARACTERS + 1] = {
            {HEAP_KIND_LINEAR, "Static Heap", 0},
            {HEAP_KIND_LINEAR, "Graphics", 0},
            {HEAP_KIND_LINEAR, "Characters", 1 << 16},
        };
        ASSERT_TRUE(heaps.Setup(rows, HEAP_CHARACTERS + 1));
        particles.Init(nullptr, nullptr);
        EXPECT_FALSE(particles.Load(scene));    // the job runs at once without a thread
        ASSERT_TRUE(particles.Load(scene));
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
        engine.stop();
        EXPECT_EQ(chdir(folder), 0);
    }
    static float Rate(const cEffectInstance* instance) { return instance->emitter->getEmissionRate(); }

    Testing::PrintCapture capture;              // the empty model pools' notes
    char folder[4096] = {};
    PEngineRuntime engine;
    PDatabaseKey scene = 0;
    PRootNode* root = nullptr;
    cRenderList renderList;
    cHeapManager heaps;
    cParticleManager particles;
    cPickupEffectsRole role{particles};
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
