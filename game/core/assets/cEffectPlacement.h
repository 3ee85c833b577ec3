#pragma once

#include <cstdint>

namespace VRDX {
class PParticleEmitterNodeMixin;
struct PMatrix4;
struct PVector3;
}
class cEffectInstance;

/*
===============================================================================

    cEffectPlacement

    The operations of an effect instance (the plain record of
    game/core/services/cEffectInstance.h) on the engine's particle
    emitters they drive, in the game core so that every subsystem places
    the instances it holds directly:

        Init (instance, emitter, first, second)
                            keeps the emitter and the two behaviour
                            element indices (0 and 2: position and
                            velocity of the effect modifiers) and reads
                            element `second`'s two emission values (the
                            velocity and its spread) as the instance's
                            emission pair, in effect space
        SetTransform (instance, transform)
                            element `first` takes the transform's origin
                            as its first value; element `second` takes the
                            stored pair turned by the transform (direction
                            only, no translation)
        SetPosition (instance, position)
                            element `second`'s first value becomes the
                            position, its second value zero
        SetEmissionRate (instance, rate)
                            particles per second; 0 stops new ones

    An instance without emitter, or an emitter without behaviour, changes
    nothing.

        cEffectPlacement::SetTransform(instance, PMatrix4::translation(p));
        cEffectPlacement::SetEmissionRate(instance, 40.0f);

    Main thread only.

===============================================================================
*/
class cEffectPlacement {
public:
    static void Init(cEffectInstance* instance, VRDX::PParticleEmitterNodeMixin* emitter, int32_t first,
                     int32_t second);
    static void SetTransform(cEffectInstance* instance, const VRDX::PMatrix4& transform);
    static void SetPosition(cEffectInstance* instance, const VRDX::PVector3& position);
    static void SetEmissionRate(cEffectInstance* instance, float rate);
};
