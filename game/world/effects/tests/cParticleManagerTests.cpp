// The particle manager on the real engine and the generated content: the table's materials, an instance as
// CreateEffect leaves it, the timed list's emission and lifetime with real pools, its capacity, a load whose
// programs are missing and a job that a full input/output queue refused.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/render/shading/PShaderProgramCode.h"
#include "engine/scene/math/PMatrix4.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cShaderFiles.h"
#include "game/world/effects/cParticleManager.h"
#include "testing/PrintCapture.h"
#include "testing/game/cContentSceneTest.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using namespace VRDX;

namespace {

// The effects role as the pools reach the manager, timed effects included.
class cManagerRole final : public cParticleEffectsRole {
public:
    using cParticleEffectsRole::cParticleEffectsRole;
    void AddTimedEffect(cEffectInstance* instance, const PVector3& position, float rate, float lifetime,
                        float emissionDuration) override {
        manager.AddTimedEffect(instance, PMatrix4::fromAxesAndTranslation(PVector3(1, 0, 0), PVector3(0, 1, 0),
                                                                          PVector3(0, 0, 1), position),
                               rate, lifetime, emissionDuration);
    }
};

// The engine, the global scene, a Characters heap and the content folder as the working folder (the sprites
// are "file:" names, found from there as the game finds them).
class cParticleManagerTest : public cContentSceneTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cContentSceneTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(SetupCharacterHeap());
        context.particles = &role;
        context.heaps = &heaps;
        context.scene = &renderList;
    }
    static float Rate(const cEffectInstance* instance) { return instance->emitter->getEmissionRate(); }

    cParticleManager manager;
    cManagerRole role{manager};
    cEffectPool::cContext context;
};

} // namespace

// Every row gets its material; an instance is an emitter outside the scene, silent; ids outside the table give
// an instance without emitter.
TEST_F(cParticleManagerTest, TheTableLoadsAndEffectsComeDetached) {
    ASSERT_NO_FATAL_FAILURE(LoadParticles(manager));
    EXPECT_EQ(manager.GetMaterialCount(), cParticleManager::EFFECT_COUNT);
    for (int32_t effect : {0, 2, 29, 37}) {
        SCOPED_TRACE(effect);
        const cEffectInstance* made = manager.CreateEffect(effect, PMatrix4::identity());
        ASSERT_NE(made->emitter, nullptr);
        EXPECT_EQ(made->emitter->getNode()->getParent(), nullptr);
        EXPECT_EQ(made->emitter->getEmissionRate(), 0.0f);
        EXPECT_EQ(made->elements[0], 0);
        EXPECT_EQ(made->elements[1], 2);
        EXPECT_EQ(made->pool, nullptr);
    }
    EXPECT_EQ(root->getFirstChild(), nullptr);
    for (int32_t effect : {-1, cParticleManager::EFFECT_COUNT}) {
        EXPECT_EQ(manager.CreateEffect(effect, PMatrix4::identity())->emitter, nullptr) << effect;
    }
}

// Emission 0.5 s, lifetime 2.0 s: the effect emits for half a second, then stands with rate 0, and is back in
// its pool at 2.0 s. An earlier entry that expires first moves the last one into its place, which keeps its
// own times.
TEST_F(cParticleManagerTest, TimedEffectsEmitThenGoBackToTheirPools) {
    ASSERT_NO_FATAL_FAILURE(LoadParticles(manager));
    cEffectPool pool;
    pool.Bind(context);
    ASSERT_TRUE(pool.Create(3, 0));
    ASSERT_TRUE(pool.SpawnAt(PVector3(1, 0, 1), 40.0f, 1.0f, 0.2f));     // expires first
    cEffectInstance* second = pool.PeekNext();
    ASSERT_TRUE(pool.SpawnAt(PVector3(2, 0, 2), 40.0f, 2.0f, 0.5f));
    ASSERT_EQ(manager.GetTimedCount(), 2);
    EXPECT_EQ(pool.GetFreeCount(), 1);
    EXPECT_EQ(second->emitter->getNode()->getParent(), root);

    struct Step {
        float to;                               // the clock after the frames
        int count;                              // timed entries left
        bool emitting;                          // the second entry
    };
    const Step steps[] = {{0.4f, 2, true}, {0.6f, 2, false}, {1.1f, 1, false}, {1.9f, 1, false}, {2.05f, 0, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.to);
        while (manager.GetClock() < step.to - 1e-4f) {
            manager.UpdateTimedEffects(0.05f);
        }
        EXPECT_EQ(manager.GetTimedCount(), step.count);
        EXPECT_EQ(Rate(second) > 0.0f, step.emitting);
    }
    EXPECT_EQ(pool.GetFreeCount(), 3);
    EXPECT_EQ(second->emitter->getNode()->getParent(), nullptr);
}

// The list holds 256: the 257th is refused and counted, and its instance does not stay in the scene (an
// instance that is not pooled has its node destroyed).
TEST_F(cParticleManagerTest, TheTimedListRefusesTheTwoHundredFiftySeventh) {
    ASSERT_NO_FATAL_FAILURE(LoadParticles(manager));
    std::vector<cEffectInstance> instances(cParticleManager::TIMED_CAPACITY + 1);
    for (cEffectInstance& instance : instances) {
        instance = *manager.CreateEffect(12, PMatrix4::identity());
        ASSERT_NE(instance.emitter, nullptr);
    }
    Testing::PrintCapture printed;
    for (cEffectInstance& instance : instances) {
        manager.AddTimedEffect(&instance, PMatrix4::identity(), 10.0f, 1.0f, 0.5f);
    }
    EXPECT_EQ(manager.GetTimedCount(), cParticleManager::TIMED_CAPACITY);
    EXPECT_EQ(manager.GetRefusedCount(), 1);
    EXPECT_EQ(instances.back().emitter, nullptr) << "its node was destroyed";
    EXPECT_NE(printed.output.find("timed list is full"), std::string::npos);
    manager.UpdateTimedEffects(1.0f);
    EXPECT_EQ(manager.GetTimedCount(), 0);
}

// The global scene's database already holds objects named as the particle programs (other parts load theirs
// there first): the particles' programs take names of their own and every row still gets its material.
TEST_F(cParticleManagerTest, ProgramNamesTakenByOthersLeaveTheLoadWhole) {
    {
        PDatabaseWriteLock lock(scene, false);
        ASSERT_NE(lock.get(), nullptr);
        PResult result = PE_NO_ERROR;
        ASSERT_NE(LoadGameProgram(lock.get(), "vertexProgram", "QUADPARTICLERENDERVERT.CGV",
                                  PShaderProgramCode::KIND_VERTEX, &result), nullptr);
        ASSERT_NE(LoadGameProgram(lock.get(), "pixelProgram", "PARTICLERENDERFRAG.CGF",
                                  PShaderProgramCode::KIND_FRAGMENT, &result), nullptr);
    }
    Testing::PrintCapture printed;
    ASSERT_NO_FATAL_FAILURE(LoadParticles(manager));
    EXPECT_EQ(printed.output.find("was not loaded"), std::string::npos) << printed.output;
    EXPECT_EQ(manager.GetMaterialCount(), cParticleManager::EFFECT_COUNT);
    EXPECT_NE(manager.CreateEffect(0, PMatrix4::identity())->emitter, nullptr);
}

// Over a folder without the particle programs the load still finishes, with one message a program, and
// effects come without emitter (the pools never show them).
TEST_F(cParticleManagerTest, MissingProgramsStillFinishTheLoad) {
    ASSERT_EQ(chdir("/"), 0);
    Testing::PrintCapture printed;
    ASSERT_NO_FATAL_FAILURE(LoadParticles(manager));
    EXPECT_EQ(manager.GetLoadState(), cParticleManager::STATE_LOADED);
    EXPECT_EQ(manager.GetMaterialCount(), 0);
    EXPECT_NE(printed.output.find("QUADPARTICLERENDERVERT.CGV was not loaded"), std::string::npos);
    EXPECT_EQ(manager.CreateEffect(0, PMatrix4::identity())->emitter, nullptr);
    cEffectPool pool;
    pool.Bind(context);
    ASSERT_TRUE(pool.Create(2, 0));
    EXPECT_EQ(pool.Take(), nullptr);
}

// A job refused by a full input/output queue is queued again by the next Load.
TEST_F(cParticleManagerTest, ARefusedJobIsQueuedAgain) {
    cTkIOThread thread;                         // not started: jobs wait in the queue until run by hand
    int ran = 0;
    const int capacity = cTkIOThread::MAX_JOBS;
    for (int i = 0; i < capacity; ++i) {
        ASSERT_GE(thread.AddJob([](uintptr_t count, uintptr_t) { ++*(int*)count; }, (uintptr_t)&ran, 0), 0);
    }
    manager.Init(nullptr, &thread);
    EXPECT_FALSE(manager.Load(scene));
    EXPECT_EQ(manager.GetLoadState(), cParticleManager::STATE_LOADING);
    while (thread.RunNextJob()) {
    }
    EXPECT_EQ(ran, capacity);
    EXPECT_FALSE(manager.Load(scene));          // queued now
    EXPECT_TRUE(thread.RunNextJob());
    EXPECT_TRUE(manager.Load(scene));
    EXPECT_EQ(manager.GetMaterialCount(), cParticleManager::EFFECT_COUNT);
}
