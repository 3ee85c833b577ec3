#pragma once

#include <cstdint>

namespace VRDX {
class PParticleEmitterNodeMixin;
}
class cEffectPool;

/*
===============================================================================

    cEffectInstance

    One ready-made particle effect as the particle manager makes it
    (cEffectsRole::CreateEffect) and the effect pools keep it: the
    emitter node with its particle network instances, and how the effect
    is placed: two emission vectors, the behaviour elements they are
    written into (SetTransform turns them by the world transform), whether
    it runs in the particle manager's timed list, and the pool it belongs
    to. An instance without emitter is an effect that could not be made;
    the pools never show it.

        cEffectInstance* blood = pool.Take();   // shown below the scene root
        ...
        pool.Release(blood);

    The record is plain data: the particle manager answers a filled one
    and the pool copies it into its own block.

===============================================================================
*/
class cEffectInstance {
public:
    VRDX::PParticleEmitterNodeMixin* emitter = nullptr;     // null: no effect
    float emission[2][3] = {};                  // the placing emission values, in effect space
    int32_t elements[2] = {};                   // the behaviour elements they are written into
    uint8_t timed = 0;                          // in the particle manager's timed list
    cEffectPool* pool = nullptr;                // the owner, set by the pool
};
