#pragma once

#include "game/core/tweak/cTweakable.h"

class cTweakableRegistry;

/*
===============================================================================

    The world's tweakables

    The tuning values of the world objects and effects, each a static
    object in namespace tweak named as the tweakable itself, holding its
    default from the start. So far the zombie pen's size in level-grid
    cells (2.0 units each), the props' (fuses, health, bait limit,
    blasts), the burn time of a fire without a cell record
    (fFireBurningTime x 0.9; the zombies read it by name for their own
    burning, it is registered here alone) and the seconds a switched
    weather lasts (fRainForDuration); the giblets add theirs here. The
    pick-ups keep their long list apart (cPickupTweakables.h), registered
    by the same call.

        const float width = tweak::kfZombiePenWidthInGrids.GetFloat() * 2.0f;

    RegisterWorldTweakables is the subsystem's one registration call, run
    in the program's fixed list after the game core's.

===============================================================================
*/

#define VRDX_WORLD_TWEAKABLES(X)                                                                              \
    X(FLOAT, kfZombiePenWidthInGrids, 1.0f)                                                                   \
    X(FLOAT, kfZombiePenHeightInGrids, 1.0f)                                                                  \
    /* Props. */                                                                                              \
    X(FLOAT, kfDynamiteExplodeTime, 3.0f)                                                                     \
    X(INT, iMaxBaitObjects, 5)                                                                                \
    X(FLOAT, fBaitHealth, 30.0f)                                                                              \
    X(FLOAT, fDefenceObjectHealth, 1200.0f)                                                                   \
    X(FLOAT, fGirlfriendVoiceMinTime, 5.0f)                                                                   \
    X(FLOAT, fGirlfriendVoiceMaxTime, 10.0f)                                                                  \
    X(FLOAT, fNoxiousGasLife, 8.0f)                                                                           \
    X(FLOAT, fNoxiousGasMaxRadius, 2.0f)                                                                      \
    X(FLOAT, fFlamableDynamiteInitialDelay, 3.0f)                                                             \
    X(FLOAT, fFlamableDynamiteRadius, 2.0f)                                                                   \
    X(FLOAT, fPlayerGibHealth, 5.0f)                                                                          \
    X(BOOL, kbUseRidurChair, false)                                                                           \
    X(BOOL, bExplosionsHurtGirlfriend, true)                                                                  \
    X(FLOAT, fExplGirlfriendDamageMulti, 0.3f)                                                                \
    X(FLOAT, fExplosionRumbleMaxDistance, 10.0f)                                                              \
    X(FLOAT, fExplosionRumbleMaxIntensity, 1.0f)                                                              \
    X(FLOAT, fExplosionRumbleMaxTime, 1.0f)                                                                   \
    X(FLOAT, fFireBurningTime, 5.0f)                                                                          \
    X(FLOAT, fRainForDuration, 10.0f)

#define VRDX_DECLARE_WORLD_TWEAKABLE(kind, name, value) extern constinit cTweakable name;

namespace tweak {
VRDX_WORLD_TWEAKABLES(VRDX_DECLARE_WORLD_TWEAKABLE)
} // namespace tweak

#undef VRDX_DECLARE_WORLD_TWEAKABLE

bool RegisterWorldTweakables(cTweakableRegistry& registry);
