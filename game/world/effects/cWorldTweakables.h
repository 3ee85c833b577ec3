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
    /* Switches and arena effects. */                                                                         \
    X(FLOAT, fSwitchRadius, 0.6f)                                                                             \
    X(FLOAT, kfGodRayMaxLife, 10.0f)                                                                          \
    X(FLOAT, kfGodRayFadePercentage, 35.0f)                                                                   \
    X(FLOAT, kfGodRayFadeOutPercentage, 35.0f)                                                                \
    X(FLOAT, kfGodRayRadius, 5.0f)                                                                            \
    X(FLOAT, fUFOMaxLife, 40.0f)                                                                              \
    X(FLOAT, fUFOSpeed, 3.5f)                                                                                 \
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
    /* The defended character's voice and health bands (percent of her health). */                            \
    X(FLOAT, fVoiceGirlHighHealth, 60.0f)                                                                     \
    X(FLOAT, fVoiceGirlLowHealth, 10.0f)                                                                      \
    X(FLOAT, fExplosionRumbleMaxDistance, 10.0f)                                                              \
    X(FLOAT, fExplosionRumbleMaxIntensity, 1.0f)                                                              \
    X(FLOAT, fExplosionRumbleMaxTime, 1.0f)                                                                   \
    X(FLOAT, fFireBurningTime, 5.0f)                                                                          \
    X(FLOAT, fRainForDuration, 10.0f)                                                                         \
    /* The player light: its base colour and its rest position (the height also on the weapon). */          \
    X(FLOAT, fLightR, 0.2f)                                                                                   \
    X(FLOAT, fLightG, 0.2f)                                                                                   \
    X(FLOAT, fLightB, 0.2f)                                                                                   \
    X(FLOAT, fLightX, 30.0f)                                                                                  \
    X(FLOAT, fLightHeight, 1.0f)                                                                              \
    X(FLOAT, fLightZ, 30.0f)

#define VRDX_DECLARE_WORLD_TWEAKABLE(kind, name, value) extern constinit cTweakable name;

namespace tweak {
VRDX_WORLD_TWEAKABLES(VRDX_DECLARE_WORLD_TWEAKABLE)
} // namespace tweak

#undef VRDX_DECLARE_WORLD_TWEAKABLE

bool RegisterWorldTweakables(cTweakableRegistry& registry);
