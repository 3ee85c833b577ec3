#pragma once

#include "game/core/tweak/cCoreTweakables.h"

/*
===============================================================================

    The zombie subsystem's tweakables

    The tuning values the zombies read, each a static object in namespace
    tweak named as the tweakable itself and holding its default from the
    start, as the game core's are:

        const int32_t cap = tweak::iMaxExploderZombies.GetInt();

    RegisterZombieTweakables is the subsystem's one registration call; the
    program makes it after the players' (cSubsystemTweakables). The
    death-wait values fill the zombie manager's table by weapon type at
    the end of every level load.

===============================================================================
*/

// X(kind, name, default) for every tweakable of the zombies, kind one of INT, FLOAT, BOOL, STRING.
#define VRDX_ZOMBIE_TWEAKABLES(X)                                                                             \
    /* Zombie manager. */                                                                                     \
    X(FLOAT, fNoiseTunningTime, 1.0f)                                                                         \
    X(INT, iMaxExploderZombies, 10)                                                                           \
    X(FLOAT, fSyncroDanceEpsilon, 0.2f)                                                                       \
    /* Seconds a body lies before it dissolves, by the weapon that killed it. */                              \
    X(FLOAT, fZombiePistolDeathWaitInFloor, 1.0f)                                                             \
    X(FLOAT, fZombieBaseballBatDeathWaitInFloor, 1.0f)                                                        \
    X(FLOAT, fZombieShotgunDeathWaitInFloor, 1.0f)                                                            \
    X(FLOAT, fZombieLawnMowerDeathWaitInFloor, 0.43f)                                                         \
    X(FLOAT, fZombieChainsawDeathWaitInFloor, 1.0f)                                                           \
    X(FLOAT, fZombieGatlingGunDeathWaitInFloor, 0.0f)                                                         \
    X(FLOAT, fZombieMachineGunDeathWaitInFloor, 0.0f)                                                         \
    X(FLOAT, fZombieBrainGunDeathWaitInFloor, 1.0f)                                                           \
    X(FLOAT, fZombieCricketDeathWaitInFloor, 1.0f)

// The zombie models' speeds, scales and ambient light.
#define VRDX_ZOMBIE_MODEL_TWEAKABLES(X)                                                                       \
    X(FLOAT, fMaximumZombieSpeed, 2.4828f)                                                                    \
    X(FLOAT, fMaximumZombieWalkSpeed, 0.4858675f)                                                             \
    X(FLOAT, fMinimumZombieWalkSpeed, 0.0f)                                                                   \
    X(FLOAT, fNormalZombieMinScale, 1.0f)                                                                     \
    X(FLOAT, fNormalZombieMaxScale, 1.05f)                                                                    \
    X(FLOAT, fRusherZombieMinScale, 1.0f)                                                                     \
    X(FLOAT, fRusherZombieMaxScale, 1.05f)                                                                    \
    X(FLOAT, fScaredyCatZombieMinScale, 1.0f)                                                                 \
    X(FLOAT, fScaredyCatZombieMaxScale, 1.05f)                                                                \
    X(FLOAT, fExploderZombieMinScale, 1.0f)                                                                   \
    X(FLOAT, fExploderZombieMaxScale, 1.05f)                                                                  \
    X(FLOAT, fCrazyZombieMinScale, 1.0f)                                                                      \
    X(FLOAT, fCrazyZombieMaxScale, 1.05f)                                                                     \
    X(FLOAT, fNoxiousZombieMinScale, 1.0f)                                                                    \
    X(FLOAT, fNoxiousZombieMaxScale, 1.05f)                                                                   \
    X(FLOAT, fRiotZombieMinScale, 1.0f)                                                                       \
    X(FLOAT, fRiotZombieMaxScale, 1.05f)                                                                      \
    X(FLOAT, fZombieAmbientR, 0.3f)                                                                           \
    X(FLOAT, fZombieAmbientG, 0.3f)                                                                           \
    X(FLOAT, fZombieAmbientB, 0.3f)                                                                           \
    X(FLOAT, fSuperZombieAmbientR, 0.3f)                                                                      \
    X(FLOAT, fSuperZombieAmbientG, 0.3f)                                                                      \
    X(FLOAT, fSuperZombieAmbientB, 0.3f)

#define VRDX_DECLARE_TWEAKABLE(kind, name, value) extern constinit VRDX_TWEAKABLE_CLASS_##kind name;

namespace tweak {
VRDX_ZOMBIE_TWEAKABLES(VRDX_DECLARE_TWEAKABLE)
VRDX_ZOMBIE_MODEL_TWEAKABLES(VRDX_DECLARE_TWEAKABLE)
} // namespace tweak

#undef VRDX_DECLARE_TWEAKABLE

// The zombies' tweakables in registration order.
extern cTweakable* const ZOMBIE_TWEAKABLES[];
extern const int ZOMBIE_TWEAKABLE_COUNT;

// Registers them; false when the registry refused any (a name taken, a full bucket).
bool RegisterZombieTweakables(cTweakableRegistry& registry);
