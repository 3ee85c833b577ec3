#pragma once

#include <cstdint>

#include "engine/core/database/PDatabase.h"
#include "engine/core/platform/PSpinLock.h"
#include "game/core/services/cEffectInstance.h"

namespace VRDX {
class PRenderInterface;
class PShaderInstance;
class PShaderProgram;
class PTexture;
struct PMatrix4;
struct PVector3;
}
class cTkIOThread;

/*
===============================================================================

    cParticleManager

    Every particle effect of the game is one of EFFECT_COUNT rows (blood,
    smoke, dust, sparks, gas, pick-up sparkles): the row's effect modifier
    (with a sort modifier for the tendrils), a sprite texture and a blend.
    The manager loads the sprites and the particle programs, makes one
    material per row, builds effect instances from a row, and keeps the
    timed list of effects that run for a limited time.

        Init (loaderLock, ioThread)     load state 0
        Load (database)                 0: queues LoadJob, false; 1: false;
                                        2: the sprites uploaded, the list
                                        and clock cleared, true
        LoadJob                         on the input/output thread, under
                                        the database's writer lock: the
                                        sprites, the two programs and the
                                        rows' groups and materials; then
                                        state 2
        CreateEffect (effect, transform)
                                        an instance of the row: a visible
                                        emitter of 64 particles in packets
                                        of 16, made under the database's
                                        first root node and taken out of it
                                        again (detached), placed, rate 0
        AddTimedEffect (instance, transform, rate, lifetime, emission)
                                        shown from now: emits for the
                                        emission duration, goes back to its
                                        pool (or, not pooled, its node is
                                        destroyed) after the lifetime
        UpdateTimedEffects (dt)         the clock moves; expired entries
                                        leave by swap-removal (the same
                                        index is looked at again), entries
                                        past their emission stop get rate 0

    A program that does not load is reported once and the load still
    finishes (state 2): every row then has no material and CreateEffect
    answers instances without emitter, which the pools never show. A full
    input/output queue keeps the job back; the next Load queues it again.
    The timed list holds TIMED_CAPACITY entries: one more is refused, its
    instance goes back at once (to its pool, or its node destroyed), and
    GetRefusedCount counts it.

        particles.Init(&loaderLock, &ioThread);
        while (!particles.Load(globalDatabase)) { ...next frame... }
        cEffectInstance* made = particles.CreateEffect(0, PMatrix4::identity());

    The load state is read and written under the loader lock; the rest
    runs on the main thread.

===============================================================================
*/
class cParticleManager {
public:
    static constexpr int32_t EFFECT_COUNT = 38;
    static constexpr int32_t TEXTURE_COUNT = 29;
    static constexpr int32_t TIMED_CAPACITY = 256;
    static constexpr uint32_t MAX_PARTICLES = 64;
    static constexpr uint32_t PACKET_SIZE = 16;
    static constexpr int32_t STATE_NOT_STARTED = 0;
    static constexpr int32_t STATE_LOADING = 1;
    static constexpr int32_t STATE_LOADED = 2;

    cParticleManager() = default;
    cParticleManager(const cParticleManager&) = delete;
    cParticleManager& operator=(const cParticleManager&) = delete;

    void Init(VRDX::PSpinLock* loaderLock, cTkIOThread* ioThread);
    void SetRenderInterface(VRDX::PRenderInterface* renderInterface) { mpRenderInterface = renderInterface; }
    bool Load(VRDX::PDatabaseKey database);
    static void LoadJob(uintptr_t manager, uintptr_t unused);

    // The filled record of a new instance (the caller copies it); an id outside the table, or a row without
    // material, gives an instance without emitter.
    const cEffectInstance* CreateEffect(int32_t effect, const VRDX::PMatrix4& transform);
    void AddTimedEffect(cEffectInstance* instance, const VRDX::PMatrix4& transform, float rate, float lifetime,
                        float emissionDuration);
    void UpdateTimedEffects(float dt);

    int32_t GetLoadState() const;
    int32_t GetTimedCount() const { return mTimedCount; }
    int32_t GetRefusedCount() const { return mRefused; }
    float GetClock() const { return mClock; }
    int32_t GetMaterialCount() const;
    VRDX::PShaderInstance* GetMaterial(int32_t effect) const;
    VRDX::PDatabaseKey GetDatabase() const { return mDatabase; }

private:
    struct cTimes {
        float end;                              // clock time it goes back
        float emissionStop;                     // clock time its rate becomes 0
    };

    void SetLoadState(int32_t state);
    void QueueJob();
    void RunLoad();
    void Retire(cEffectInstance* instance);

    VRDX::PDatabaseKey mDatabase = 0;
    VRDX::PTexture* mpTextures[TEXTURE_COUNT] = {};
    VRDX::PShaderProgram* mpVertexProgram = nullptr;
    VRDX::PShaderProgram* mpPixelProgram = nullptr;
    VRDX::PShaderInstance* mpMaterials[EFFECT_COUNT] = {};
    cEffectInstance* mpTimed[TIMED_CAPACITY] = {};
    cTimes mTimes[TIMED_CAPACITY] = {};
    int32_t mTimedCount = 0;
    float mClock = 0.0f;
    VRDX::PSpinLock mOwnLock;
    VRDX::PSpinLock* mpLoaderLock = &mOwnLock;
    int32_t mLoadState = STATE_NOT_STARTED;     // under the loader lock
    bool mJobPending = false;                   // refused by a full queue, asked again
    int32_t mRefused = 0;
    cTkIOThread* mpIOThread = nullptr;
    VRDX::PRenderInterface* mpRenderInterface = nullptr;
    cEffectInstance mRecord;
};
