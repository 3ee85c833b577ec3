#pragma once

#include <cstdint>

#include "engine/core/database/PDatabase.h"
#include "heaps/cHeapManager.h"
#include "heaps/cIndexRing.h"
#include "game/core/services/cEffectInstance.h"

namespace VRDX {
struct PVector3;
}
class cRenderList;
class cEffectsRole;

/*
===============================================================================

    cEffectPool

    A fixed number of ready-made instances of one particle effect (blood,
    dust, sparks), made while a level's assets load so that nothing is
    built during play. Its owner takes an instance out, shows it and puts
    it back when the effect is over; a free instance sits in the ring
    detached from the scene with its emission rate at 0.

        Create (n, effect)      n instances from the particle manager,
                                once: a created pool answers true and
                                changes nothing, also after the world's
                                unload has rewound the heap under it
                                (nothing takes from that heap after the
                                first load); Reset or Clear forget it
        Take                    the next free instance, attached below the
                                global scene's first root node with its
                                particles restarted from nothing; null
                                when none is free, or when the next one
                                has no emitter (it then stays where it is)
        SpawnAt (position, rate, start, end)
                                the next free instance, attached and
                                restarted as by Take, handed to the
                                particle manager's timed list, which places
                                it, sets its rate and starts and stops it
                                at its clock plus the two offsets; false
                                when none was free or it has no emitter
                                (taken out all the same: such an instance
                                never comes back to the ring)
        Release (instance)      back into the ring: emission 0, placed at
                                the identity, detached from the scene
        Clear                   the effects of the free instances destroyed
                                and the pool forgotten (not created):
                                for an owner that makes its pool with
                                each level, before the heap is rewound;
                                taken instances are given back first

    Each copy's particle network instances are seeded apart
    (setRandomSeed from the effect and the copy's place in the pool, not
    from their names, which copies may share): copies draw different
    particles, and a run draws the same particles as the last.

    Restarting an instance sets the time base of each of its particle
    network instances to the engine's animation time and zeroes their
    "ParticleLifetime" streams, so a re-used instance never shows what
    its last use emitted. Take and SpawnAt do that, and Release detaches,
    under the global scene's writer lock: the input/output jobs add
    models to the same scene under it.

        pool.Bind(context);
        pool.Create(20, 0);                     // 20 blood_particles
        if (cEffectInstance* blood = pool.Take()) { ... pool.Release(blood); }
        pool.SpawnAt(position, 40.0f, 0.0f, 0.5f);

    The ring array and the instances come from the Characters heap, sized
    for this build's pointers. A heap that runs out gives a smaller pool
    (never a null instance) and one message. The pool lives as long as the
    program and keeps its blocks when the world unload rewinds the heap
    (cHeapStamp).

    Main thread only.

===============================================================================
*/
class cEffectPool {
public:
    // What the pools work with; the same for every pool of the game.
    struct cContext {
        cEffectsRole* particles = nullptr;          // the particle manager: CreateEffect, AddTimedEffect
        cHeapManager* heaps = nullptr;              // the Characters heap
        const cRenderList* scene = nullptr;         // the game's render list: its database is the global scene
    };

    void Bind(const cContext& context) { mContext = context; }
    // Not created and empty: the next Create makes its instances again (an owner's level reset).
    void Reset() {
        mFree.Init(nullptr, 0);
        mCreated = false;
        mEffect = -1;
    }

    bool Create(int32_t count, int32_t effect);
    cEffectInstance* Take();
    bool SpawnAt(const VRDX::PVector3& position, float rate, float start, float end);
    void Release(cEffectInstance* instance);
    void Clear();

    bool IsCreated() const { return mCreated; }
    int32_t GetEffect() const { return mEffect; }
    int32_t GetCapacity() const { return mFree.Capacity(); }
    int32_t GetFreeCount() const { return mFree.Count(); }
    // The instance the next Take or SpawnAt answers; null when none is free.
    cEffectInstance* PeekNext() const { return mFree.Peek(); }

private:
    VRDX::PDatabaseKey GetSceneDatabase() const;

    cContext mContext;
    cIndexRing<cEffectInstance> mFree;
    bool mCreated = false;
    int32_t mEffect = -1;
    cHeapStamp mStamp;
};
