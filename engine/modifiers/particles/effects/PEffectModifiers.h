#pragma once

#include <cstdint>

#include "engine/modifiers/particles/effects/PEffectKernels.h"

namespace VRDX {

class PParticleModifier;
class PParticleSortModifier;

/*
===============================================================================

    The effect modifiers

    One particle modifier per effect of the effect table, named after the
    effect with "Modifier" appended ("ashesModifier" ...
    "zombie_gas_cloudModifier"), and the sort modifier
    "explosion_tendrilSortModifier". Each particle modifier reads and
    writes back the seven particle streams (position, lifetime, velocity,
    size, colour, angle, angular velocity), keeps the particles' bounds in
    its 32-byte state and starts a behaviour from the effect's defaults.

    Its prepare step, once per frame on the main thread, steps the
    particle instance's clock with the engine-wide animation time, adds
    rate x dt to the emission accumulator and writes the effect's block:
    the behaviour's plane, force, restitution and emission values in the
    effect's layout, dt, the whole particles owed and the instance's next
    random seed (without a behaviour all zero but dt, budget and seed). An instance that is not a particle
    instance gets dt 0 and no budget.

    The sort modifier reorders position, colour and lifetime (new streams)
    by depth along the camera's view axis, taken into the emitter's space.

    registerEffectModifiers, from the engine's module registration, lists
    them in table order, the sort modifier after explosion_tendril; a
    second call changes nothing.

        const PModifier* ashes = PParticleModifierMixin::findByName("ashesModifier");

===============================================================================
*/
void registerEffectModifiers();

PParticleModifier* getEffectModifier(uint32_t index); // table order; null from EFFECT_COUNT on
PParticleSortModifier* getEffectSortModifier();

} // namespace VRDX
