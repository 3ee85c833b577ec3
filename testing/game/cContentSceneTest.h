#pragma once

#include <gtest/gtest.h>

#include "engine/scene/math/PMatrix4.h"
#include "game/core/services/null/cNullRoles.h"
#include "game/world/effects/cParticleManager.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/game/cContentEngine.h"

/*
===============================================================================

    cContentSceneTest

    The base of a fixture over the real engine and the generated content
    (cContentEngine: the content folder as the working folder, the engine
    started, the global scene with its render list). SetupCharacterHeap adds a small Characters heap for
    effect pools; LoadParticles loads a particle manager as start-up does
    (its job runs at once without a thread). cParticleEffectsRole is the
    effects role as effect pools reach a particle manager. A fixture that
    overrides SetUp or TearDown calls this one's first (SetUp) or last
    (TearDown), so its own members go before the engine stops.

        class cMyTest : public cContentSceneTest {
            void SetUp() override {
                ASSERT_NO_FATAL_FAILURE(cContentSceneTest::SetUp());
                ASSERT_NO_FATAL_FAILURE(SetupCharacterHeap());
                ASSERT_NO_FATAL_FAILURE(LoadParticles(particles));
            }
            cParticleManager particles;
            cParticleEffectsRole role{particles};
        };

    The test target defines VRDX_CONTENT_DIR, the generated content's
    folder.

===============================================================================
*/
class cContentSceneTest : public ::testing::Test, protected cContentEngine {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartEngine()); }
    void TearDown() override { StopEngine(); }

    // The heap table with a Characters heap of 64 KiB, the two below it empty.
    void SetupCharacterHeap() {
        const cHeapConfig rows[HEAP_CHARACTERS + 1] = {
            {HEAP_KIND_LINEAR, "Static Heap", 0},
            {HEAP_KIND_LINEAR, "Graphics", 0},
            {HEAP_KIND_LINEAR, "Characters", 1 << 16},
        };
        ASSERT_TRUE(heaps.Setup(rows, HEAP_CHARACTERS + 1));
    }

    // The particle manager's table, sprites and materials from the content; the first call only queues the job.
    void LoadParticles(cParticleManager& particles) {
        particles.Init(nullptr, nullptr);
        EXPECT_FALSE(particles.Load(scene));    // the job runs at once without a thread
        ASSERT_TRUE(particles.Load(scene));
    }

    cHeapManager heaps;
};

// The effects role as effect pools reach the particle manager: CreateEffect copies the manager's instance into
// the role's one record (the manager makes each one in the same record).
class cParticleEffectsRole : public cNullEffects {
public:
    explicit cParticleEffectsRole(cParticleManager& manager) : manager(manager) {}
    cEffectInstance* CreateEffect(int32_t effect, const VRDX::PMatrix4& transform, float) override {
        copy = *manager.CreateEffect(effect, transform);
        return &copy;
    }

    cParticleManager& manager;
    cEffectInstance copy;
};
