#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/PTimeController.h"
#include "engine/core/base/PError.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/builders/PParticleEmitterBuilders.h"
#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/modifiers/particles/PParticleModifier.h"
#include "engine/modifiers/particles/PParticleModifierBehavior.h"
#include "engine/modifiers/particles/PParticleModifierNetworkInstance.h"
#include "engine/modifiers/particles/PParticleStreamTypes.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/scene/nodes/PRootNode.h"
#include "game/core/assets/cEffectPlacement.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/core/assets/cRenderList.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "game/core/services/null/cNullRoles.h"
#include "testing/PrintCapture.h"
#include "testing/game/cGlobalScene.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;

namespace {

const uint32_t PARTICLES = 8;

bool IsIdentity(const PMatrix4& m) {
    const PMatrix4 identity = PMatrix4::identity();
    for (int c = 0; c < 4; ++c) {
        const PVector4 a = m.getCol(c);
        const PVector4 b = identity.getCol(c);
        if (a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w) {
            return false;
        }
    }
    return true;
}

// The particle manager as the pools see it: each CreateEffect builds a real point emitter of the ashes effect
// in the scene database (parked, then detached, as the manager hands it over); with makeEmitters off it
// answers effects without emitter. AddTimedEffect is recorded.
class cTestParticleManager final : public cNullEffects {
public:
    struct TimedCall {
        cEffectInstance* instance;
        PVector3 position;
        float rate, start, end;
    };

    cEffectInstance* CreateEffect(int32_t effect, const PMatrix4& transform, float value) override {
        created.push_back(effect);
        identityTransforms += IsIdentity(transform) && value == 0.0f ? 1 : 0;
        record = cEffectInstance();
        if (!makeEmitters) {
            return &record;
        }
        const PModifier* ashes = PParticleModifierMixin::findByName("ashesModifier");
        const PParticleModifier* modifier =
            static_cast<const PParticleModifier*>(PParticleModifierMixin::find(ashes));
        PResult result = PE_NO_ERROR;
        PVisibleParticleEmitterNode* node = Extra::createPointParticleEmitterNode(
            parking->getDatabase(), modifier, nullptr, 0, 0, parking, PARTICLES, nullptr, &result);
        EXPECT_NE(node, nullptr) << PError::getErrorString(result);
        if (node != nullptr) {
            parking->removeChild(node);
            record.emitter = node;
            record.elements[1] = 2;
        }
        return &record;
    }
    void AddTimedEffect(cEffectInstance* instance, const PVector3& position, float rate, float start,
                        float end) override {
        timed.push_back({instance, position, rate, start, end});
    }

    PNode* parking = nullptr;
    bool makeEmitters = true;
    std::vector<int32_t> created;
    int identityTransforms = 0;
    std::vector<TimedCall> timed;

private:
    cEffectInstance record;
};

PParticleModifierNetworkInstance* ParticlesOf(const cEffectInstance* instance) {
    return castTo<PParticleModifierNetworkInstance>(instance->emitter->getNode()->getRenderInstanceList());
}

// The lifetime stream of an instance's emitter, element by element.
float* Lifetimes(const cEffectInstance* instance) {
    const PRenderDataSource* source = ParticlesOf(instance)->getSource(0);
    const PRenderStream* stream =
        source->getStream(source->findStreamByRenderType(&PParticleStreamTypes::lifetime, 0));
    return stream != nullptr ? (float*)stream->getElementData() : nullptr;
}

// The whole engine, the global scene ("GlobalDB" with its root node and a parking node for new emitters), a
// Characters heap and the particle manager double.
class cEffectPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        ASSERT_NO_FATAL_FAILURE(CreateGlobalScene(&scene, &root));
        PResult result = PE_NO_ERROR;
        PDatabase* database = PLinkResolver::findDatabase(scene);
        particles.parking = database->createObject<PNode>("parking", &result);
        ASSERT_NE(particles.parking, nullptr);
        renderList.SetDatabase(scene);
        ASSERT_TRUE(SetUpHeaps(heaps, 1 << 16));
        context.particles = &particles;
        context.heaps = &heaps;
        context.scene = &renderList;
        PTimeController::setGlobalTime(0.0f);
    }
    void TearDown() override { engine.stop(); }

    static bool SetUpHeaps(cHeapManager& manager, uint32_t characters) {
        const cHeapConfig rows[HEAP_CHARACTERS + 1] = {
            {HEAP_KIND_LINEAR, "Static Heap", 0},
            {HEAP_KIND_LINEAR, "Graphics", 0},
            {HEAP_KIND_LINEAR, "Characters", characters},
        };
        return manager.Setup(rows, HEAP_CHARACTERS + 1);
    }

    // An instance as a finished use leaves it: particles alive, a clock of its own, emitting.
    static void Use(cEffectInstance* instance) {
        float* lifetimes = Lifetimes(instance);
        for (uint32_t i = 0; i < PARTICLES; ++i) {
            lifetimes[i] = 1.5f;
        }
        ParticlesOf(instance)->setLastTime(2.0f);
        (void)instance->emitter->setEmissionRate(30.0f);
    }

    PEngineRuntime engine;
    PDatabaseKey scene = 0;
    PRootNode* root = nullptr;
    cRenderList renderList;
    cHeapManager heaps;
    cTestParticleManager particles;
    cEffectPool::cContext context;
};

// Four instances of the effect from the Characters heap, owned by the pool; four Takes attach them below the
// scene root, each once, then the pool is empty. A second Create changes nothing.
TEST_F(cEffectPoolTest, CapacityFourGivesFourTakesThenNull) {
    cEffectPool pool;
    pool.Bind(context);
    ASSERT_TRUE(pool.Create(4, 21));
    EXPECT_EQ(particles.created, std::vector<int32_t>(4, 21));
    EXPECT_EQ(particles.identityTransforms, 4);
    ASSERT_EQ(pool.GetCapacity(), 4);

    const cHeap* characters = heaps.GetHeap(HEAP_CHARACTERS);
    std::set<cEffectInstance*> taken;
    for (int i = 0; i < 4; ++i) {
        cEffectInstance* instance = pool.Take();
        ASSERT_NE(instance, nullptr) << i;
        EXPECT_TRUE(characters->Owns(instance));
        EXPECT_EQ(instance->pool, &pool);
        EXPECT_EQ(instance->elements[1], 2);        // the manager's record, copied whole
        EXPECT_EQ(instance->emitter->getNode()->getParent(), root);
        EXPECT_TRUE(taken.insert(instance).second);
    }
    EXPECT_EQ(pool.Take(), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 0);

    EXPECT_TRUE(pool.Create(9, 3));
    EXPECT_EQ(pool.GetCapacity(), 4);
    EXPECT_EQ(pool.GetEffect(), 21);
    EXPECT_EQ(particles.created.size(), 4u);
    EXPECT_EQ(pool.Take(), nullptr);
}

// A pool is made once and kept from level to level: the world unload's rewind of the Characters heap leaves its
// instances in place (nothing takes from that heap after the first load), and the next level's Create takes
// nothing from the heap and makes no effect.
TEST_F(cEffectPoolTest, APoolIsMadeOnceAndKeptWhenItsHeapIsRewound) {
    cEffectPool pool;
    pool.Bind(context);
    ASSERT_TRUE(pool.Create(2, 23));
    ASSERT_EQ(pool.GetCapacity(), 2);
    cEffectInstance* first = pool.PeekNext();
    cHeap* characters = heaps.GetHeap(HEAP_CHARACTERS);
    characters->Reset();

    EXPECT_TRUE(pool.Create(3, 23));
    EXPECT_EQ(characters->Used(), 0u);
    EXPECT_EQ(particles.created.size(), 2u);
    EXPECT_EQ(pool.GetCapacity(), 2);
    EXPECT_EQ(pool.Take(), first);
}

// A cleared pool has destroyed its emitters and is made again from nothing by the next Create.
TEST_F(cEffectPoolTest, ClearDestroysTheEffectsAndTheNextCreateMakesNewOnes) {
    cEffectPool pool;
    pool.Bind(context);
    ASSERT_TRUE(pool.Create(2, 21));
    cEffectInstance* taken = pool.Take();
    ASSERT_NE(taken, nullptr);
    pool.Release(taken);
    pool.Clear();
    EXPECT_FALSE(pool.IsCreated());
    EXPECT_EQ(pool.GetFreeCount(), 0);
    EXPECT_EQ(pool.Take(), nullptr);
    ASSERT_TRUE(pool.Create(3, 5));
    EXPECT_EQ(pool.GetCapacity(), 3);
    EXPECT_EQ(pool.GetEffect(), 5);
    EXPECT_EQ(particles.created.size(), 5u);
}

// Copies of one effect draw from streams of their own, and a pool made again draws the same streams.
TEST_F(cEffectPoolTest, EachCopyDrawsItsOwnRepeatableStream) {
    const auto firstSeeds = [&](cEffectPool& pool) {
        pool.Bind(context);
        EXPECT_TRUE(pool.Create(3, 0));
        std::vector<uint32_t> seeds;
        while (cEffectInstance* instance = pool.Take()) {
            seeds.push_back(ParticlesOf(instance)->takeRandomSeed());
        }
        return seeds;
    };
    cEffectPool first;
    const std::vector<uint32_t> seeds = firstSeeds(first);
    ASSERT_EQ(seeds.size(), 3u);
    EXPECT_EQ(std::set<uint32_t>(seeds.begin(), seeds.end()).size(), 3u) << seeds[0] << " " << seeds[1] << " " << seeds[2];
    cEffectPool again;
    EXPECT_EQ(firstSeeds(again), seeds);
}

// A released instance is stopped, placed at the identity and detached; taken again it comes back with every
// particle dead and its clock at the engine's time, so nothing of its last use shows.
TEST_F(cEffectPoolTest, AReleasedInstanceComesBackRestarted) {
    cEffectPool pool;
    pool.Bind(context);
    ASSERT_TRUE(pool.Create(4, 0));
    cEffectInstance* instances[4];
    for (cEffectInstance*& instance : instances) {
        instance = pool.Take();
        ASSERT_NE(instance, nullptr);
    }
    cEffectInstance* used = instances[1];
    Use(used);
    PMatrix4 away = PMatrix4::identity();
    away.setCol(3, PVector4(5.0f, 6.0f, 7.0f, 1.0f));
    cEffectPlacement::SetTransform(used, away);
    const PParticleBehaviorElement* position = used->emitter->getBehaviorElement((uint32_t)used->elements[0]);
    ASSERT_NE(position, nullptr);
    ASSERT_EQ(position->emissionValue1[0], 5.0f);

    pool.Release(used);
    EXPECT_EQ(pool.GetFreeCount(), 1);
    EXPECT_EQ(used->emitter->getEmissionRate(), 0.0f);
    EXPECT_EQ(used->emitter->getNode()->getParent(), nullptr);
    EXPECT_EQ(position->emissionValue1[0], 0.0f) << "back at the origin";
    EXPECT_EQ(position->emissionValue1[2], 0.0f);
    EXPECT_EQ(Lifetimes(used)[0], 1.5f);       // a free instance is left as it was

    PTimeController::setGlobalTime(5.0f);
    ASSERT_EQ(pool.Take(), used);
    EXPECT_EQ(used->emitter->getNode()->getParent(), root);
    EXPECT_EQ(ParticlesOf(used)->getLastTime(), 5.0f);
    const float* lifetimes = Lifetimes(used);
    for (uint32_t i = 0; i < PARTICLES; ++i) {
        EXPECT_EQ(lifetimes[i], 0.0f) << i;
    }
    EXPECT_EQ(pool.Take(), nullptr);

    // Instances leave from the last slot down, and one put back comes out after those free before it.
    pool.Release(instances[3]);
    pool.Release(instances[0]);
    EXPECT_EQ(pool.Take(), instances[3]);
    EXPECT_EQ(pool.Take(), instances[0]);
}

// An effect the manager could not make: Take answers null and the ring stays as it was; SpawnAt takes it
// out, hands it to the timed list all the same, answers false and never returns it to the ring.
TEST_F(cEffectPoolTest, AnInstanceWithoutEmitterIsNeverShown) {
    particles.makeEmitters = false;
    cEffectPool pool;
    pool.Bind(context);
    ASSERT_TRUE(pool.Create(2, 5));
    ASSERT_EQ(pool.GetFreeCount(), 2);
    cEffectInstance* next = pool.PeekNext();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->emitter, nullptr);

    EXPECT_EQ(pool.Take(), nullptr);
    EXPECT_EQ(pool.Take(), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 2);
    EXPECT_EQ(pool.PeekNext(), next);

    EXPECT_FALSE(pool.SpawnAt(PVector3(1.0f, 2.0f, 3.0f), 10.0f, 0.0f, 1.0f));
    ASSERT_EQ(particles.timed.size(), 1u);
    EXPECT_EQ(particles.timed[0].instance, next);
    EXPECT_EQ(pool.GetFreeCount(), 1);
    EXPECT_NE(pool.PeekNext(), next);
}

// SpawnAt hands the next free instance to the particle manager's timed list with the position, rate and the
// two offsets, restarted like a taken one; an empty pool answers false and asks nothing.
TEST_F(cEffectPoolTest, SpawnAtHandsTheInstanceToTheTimedList) {
    cEffectPool pool;
    pool.Bind(context);
    ASSERT_TRUE(pool.Create(1, 29));
    cEffectInstance* only = pool.Take();
    ASSERT_NE(only, nullptr);
    Use(only);
    pool.Release(only);

    PTimeController::setGlobalTime(7.5f);
    ASSERT_TRUE(pool.SpawnAt(PVector3(4.0f, 0.5f, -2.0f), 40.0f, 0.25f, 1.5f));
    ASSERT_EQ(particles.timed.size(), 1u);
    const cTestParticleManager::TimedCall& call = particles.timed[0];
    EXPECT_EQ(call.instance, only);
    EXPECT_EQ(call.position.x, 4.0f);
    EXPECT_EQ(call.position.y, 0.5f);
    EXPECT_EQ(call.position.z, -2.0f);
    EXPECT_EQ(call.rate, 40.0f);
    EXPECT_EQ(call.start, 0.25f);
    EXPECT_EQ(call.end, 1.5f);
    EXPECT_EQ(ParticlesOf(only)->getLastTime(), 7.5f);
    EXPECT_EQ(Lifetimes(only)[PARTICLES - 1], 0.0f);
    EXPECT_EQ(only->emitter->getNode()->getParent(), root) << "shown in the scene";
    EXPECT_EQ(pool.GetFreeCount(), 0);

    EXPECT_FALSE(pool.SpawnAt(PVector3(0.0f), 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(particles.timed.size(), 1u);
}

// A Characters heap too small for the pool gives as many instances as fit (never a null one) and one
// message; a heap with room prints nothing.
TEST_F(cEffectPoolTest, AHeapThatRunsOutGivesASmallerPool) {
    const size_t ring = 4 * sizeof(cEffectInstance*);
    const size_t instance = sizeof(cEffectInstance);
    static_assert(sizeof(cEffectInstance*) % alignof(cEffectInstance) == 0);
    static_assert(sizeof(cEffectInstance) % alignof(cEffectInstance) == 0);
    struct Case {
        size_t heapBytes;
        int32_t instances;
        bool message;
    };
    const Case cases[] = {
        {ring + 4 * instance, 4, false},
        {ring + 2 * instance, 2, true},
        {ring + 2 * instance + instance - 1, 2, true},
        {ring, 0, true},
        {ring - 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heapBytes);
        cHeapManager small;
        ASSERT_TRUE(SetUpHeaps(small, (uint32_t)c.heapBytes));
        cEffectPool::cContext tight = context;
        tight.heaps = &small;
        particles.created.clear();

        Testing::PrintCapture print;
        cEffectPool pool;
        pool.Bind(tight);
        EXPECT_TRUE(pool.Create(4, 12));
        EXPECT_EQ(pool.GetCapacity(), c.instances);
        EXPECT_EQ((int32_t)particles.created.size(), c.instances);
        const std::string line = join("Effect pool of effect 12: room for ", c.instances, " of 4 instances in the Characters heap\n");
        EXPECT_EQ(print.output, c.message ? line : std::string());

        for (int32_t i = 0; i < c.instances; ++i) {
            cEffectInstance* taken = pool.Take();
            ASSERT_NE(taken, nullptr);
            EXPECT_TRUE(small.GetHeap(HEAP_CHARACTERS)->Owns(taken));
        }
        EXPECT_EQ(pool.Take(), nullptr);
        EXPECT_FALSE(pool.SpawnAt(PVector3(0.0f), 1.0f, 0.0f, 1.0f));
    }
}

} // namespace
