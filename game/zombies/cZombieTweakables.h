/*
 * Holds the zombies' tuning values as X-macro lists, where a single line supplies a tweakable's
 * kind, name and default. The macro passed as X decides what the line becomes: here an extern
 * declaration, in the source file a definition and then a table entry. Adding a tweakable
 * therefore means adding one line to one list. Every line of a list but its last must end in a
 * backslash, and notes inside a list must be block comments, since a line comment would run on
 * through the backslash and swallow the entries below. The steering code calls the getters at the
 * moment of use, so it keeps no second copy of a default.
 */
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
    X(FLOAT, fZombieCricketDeathWaitInFloor, 1.0f)                                                            \
    /* Read by the hit handling, the behaviour states and the models. */                                      \
    X(FLOAT, fZombieExplosionDeathWaitInFloor, 0.0f)                                                          \
    X(FLOAT, fZombieFireDeathWaitInFloor, 1.0f)                                                               \
    X(FLOAT, fPitchChainsaw, -0.5f)                                                                           \
    X(FLOAT, fPitchLawnmower, -0.5f)                                                                          \
    X(FLOAT, fChainsawHitRumbleIntensity, 0.0f)                                                               \
    X(FLOAT, fChainsawHitRumbleTime, 0.5f)                                                                    \
    X(FLOAT, fLawnmowerHitRumbleIntensity, 0.0f)                                                              \
    X(FLOAT, fLawnmowerHitRumbleTime, 0.5f)                                                                   \
    X(FLOAT, fBaseballSuperKillRumbleIntensity, 0.0f)                                                         \
    X(FLOAT, fBaseballSuperKillRumbleTime, 0.5f)                                                              \
    X(FLOAT, fBaseballKillRumbleIntensity, 0.0f)                                                              \
    X(FLOAT, fBaseballKillRumbleTime, 0.5f)                                                                   \
    X(FLOAT, fBaseballHitRumbleIntensity, 0.0f)                                                               \
    X(FLOAT, fBaseballHitRumbleTime, 0.5f)                                                                    \
    X(FLOAT, fCricketSuperKillRumbleIntensity, 0.0f)                                                          \
    X(FLOAT, fCricketSuperKillRumbleTime, 0.5f)                                                               \
    X(FLOAT, fCricketKillRumbleIntensity, 0.0f)                                                               \
    X(FLOAT, fCricketKillRumbleTime, 0.5f)                                                                    \
    X(FLOAT, fCricketHitRumbleIntensity, 0.0f)                                                                \
    X(FLOAT, fCricketHitRumbleTime, 0.5f)                                                                     \
    X(FLOAT, fSuperZombieDamageDamp, 1.0f)                                                                    \
    X(INT, iZombieChargeDamage, 2)                                                                            \
    X(FLOAT, fFlameAttackInterval, 5.0f)                                                                      \
    X(FLOAT, fZombieMinIdleTime2, 0.1f)                                                                       \
    X(FLOAT, kfTrekWaitTime, 10.0f)                                                                           \
    X(FLOAT, fZombieFearDistance, 10.0f)                                                                      \
    X(BOOL, bIsCeilingSpawn, false)                                                                           \
    X(FLOAT, fSuperZombieDamage, 3.0f)                                                                        \
    X(FLOAT, fMaxSZBlastRadiusScale, 5.0f)                                                                    \
    X(FLOAT, fSZBlastLifetime, 0.4f)                                                                          \
    X(FLOAT, fSuperZombieDamageRadius, 5.0f)                                                                  \
    X(FLOAT, kfScriptExplosionDamage, 100.0f)                                                                 \
    X(FLOAT, kfScriptExplodeTime, 0.5f)                                                                       \
    X(FLOAT, kfScriptBlastRadius, 6.0f)                                                                       \
    X(FLOAT, kfScriptFireRadius, 6.0f)                                                                        \
    X(FLOAT, fSuperZombieAmbientR, 0.3f)                                                                      \
    X(FLOAT, fSuperZombieAmbientG, 0.3f)                                                                      \
    X(FLOAT, fSuperZombieAmbientB, 0.3f)                                                                      \
    X(FLOAT, fZombieAmbientR, 0.3f)                                                                           \
    X(FLOAT, fZombieAmbientG, 0.3f)                                                                           \
    X(FLOAT, fZombieAmbientB, 0.3f)                                                                           \
    X(FLOAT, fMaximumZombieSpeed, 2.4828f)                                                                    \
    X(FLOAT, fMaximumZombieWalkSpeed, 0.4858675f)                                                             \
    X(FLOAT, fMinimumZombieWalkSpeed, 0.0f)                                                                   \
    X(FLOAT, fNormalZombieMinScale, 1.0f)                                                                     \
    X(FLOAT, fNormalZombieMaxScale, 1.05f)                                                                    \
    X(FLOAT, fNoxiousZombieMinScale, 1.0f)                                                                    \
    X(FLOAT, fNoxiousZombieMaxScale, 1.05f)                                                                   \
    X(FLOAT, fRusherZombieMinScale, 1.0f)                                                                     \
    X(FLOAT, fRusherZombieMaxScale, 1.05f)                                                                    \
    X(FLOAT, fCrazyZombieMinScale, 1.0f)                                                                      \
    X(FLOAT, fCrazyZombieMaxScale, 1.05f)                                                                     \
    X(FLOAT, fScaredyCatZombieMinScale, 1.0f)                                                                 \
    X(FLOAT, fScaredyCatZombieMaxScale, 1.05f)                                                                \
    X(FLOAT, fExploderZombieMinScale, 1.0f)                                                                   \
    X(FLOAT, fExploderZombieMaxScale, 1.05f)                                                                  \
    X(FLOAT, fRiotZombieMinScale, 1.0f)                                                                       \
    X(FLOAT, fRiotZombieMaxScale, 1.05f)                                                                      \
    X(FLOAT, fZombieDiseaseCloudInterval, 0.8f)                                                               \
    X(FLOAT, fZombieMinIdleTime, 0.1f)                                                                        \
    X(FLOAT, fToughZombieScale, 1.1f)                                                                         \
    X(FLOAT, fTougherZombieScale, 1.15f)                                                                      \
    /* The record's health table, speeds, damage factors and the super zombie's gas. */                       \
    X(INT, iZombieHealth, 10)                                                                                 \
    X(INT, iZombieHardHealth, 20)                                                                             \
    X(INT, iZombieHarderHealth, 30)                                                                           \
    X(INT, iZombieHardestHealth, 40)                                                                          \
    X(INT, iNoxiousZombieHealth, 10)                                                                          \
    X(INT, iNoxiousZombieHardHealth, 20)                                                                      \
    X(INT, iNoxiousZombieHarderHealth, 30)                                                                    \
    X(INT, iNoxiousZombieHardestHealth, 40)                                                                   \
    X(INT, iRusherZombieHealth, 10)                                                                           \
    X(INT, iRusherZombieHardHealth, 20)                                                                       \
    X(INT, iRusherZombieHarderHealth, 30)                                                                     \
    X(INT, iRusherZombieHardestHealth, 40)                                                                    \
    X(INT, iCrazyZombieHealth, 10)                                                                            \
    X(INT, iCrazyZombieHardHealth, 20)                                                                        \
    X(INT, iCrazyZombieHarderHealth, 30)                                                                      \
    X(INT, iCrazyZombieHardestHealth, 40)                                                                     \
    X(INT, iSuperZombieHealth, 100)                                                                           \
    X(INT, iRiotZombieHealth, 30)                                                                             \
    X(INT, iRiotZombieHardHealth, 40)                                                                         \
    X(INT, iRiotZombieHarderHealth, 50)                                                                       \
    X(INT, iRiotZombieHardestHealth, 60)                                                                      \
    X(FLOAT, fZombiePursuitSpeed, 1.233f)                                                                     \
    X(FLOAT, fZombieScaredyCatSpeed, 2.0961f)                                                                 \
    X(FLOAT, fZombieMaxChargeSpeed, 2.466f)                                                                   \
    X(FLOAT, fZombieExploderSpeed, 1.6029f)                                                                   \
    X(FLOAT, fFireMultiplier, 5.0f)                                                                           \
    X(FLOAT, fDiseaseMultiplier, 2.0f)                                                                        \
    X(FLOAT, fSuperZombieFlameDamage, 0.1f)                                                                   \
    /* Steering and movement. */                                                                              \
    X(FLOAT, fZombieCrazySpeed, 1.6029f)                                                                      \
    X(FLOAT, ZombieIdleSpeed, 0.2f)                                                                           \
    X(FLOAT, fSuperZombieWalkSpeed, 1.0f)                                                                     \
    X(FLOAT, fZombieFireHatredSpeed, 2.466f)                                                                  \
    X(FLOAT, fZombieInFireSpeedFactor, 1.5f)                                                                  \
    X(FLOAT, fMinChargeAngularVel, 3.14159265f / 7.0f)                                                        \
    X(FLOAT, fMinExploderAngularVel, 3.14159265f / 7.0f)                                                      \
    X(FLOAT, fRainSlowDown, 0.5f)                                                                             \
    X(BOOL, bZombiesAvoidFire, true)                                                                          \
    X(FLOAT, fWanderTimer, 5.0f)                                                                              \
    X(FLOAT, fZombieAttackRange, 2.0f)                                                                        \
    /* Update, burning and disease. */                                                                        \
    X(BOOL, bZombieFireSpread, true)                                                                          \
    X(FLOAT, fZombieFireSpreadTime, 0.3f)                                                                     \
    X(FLOAT, fSqFireSpreadRadius, 1.5f)                                                                       \
    X(BOOL, bZombieDiseaseSpread, true)                                                                       \
    X(BOOL, bDiseasedCanSpread, false)                                                                        \
    X(FLOAT, fZombieDiseaseSpreadTime, 1.0f)                                                                  \
    X(FLOAT, fSqDiseaseSpreadRadius, 3.0f)                                                                    \
    X(FLOAT, fSqDiseaseDamageRadius, 4.0f)                                                                    \
    X(FLOAT, fZombiePenDeathTime, 1.0f)                                                                       \
    X(INT, iZombiePenDeathScore, 500)

// The zombie models' own tweakables beyond the record's list above (which holds their speeds, scales and ambient
// light), registered after it.
#define VRDX_ZOMBIE_MODEL_TWEAKABLES(X)

// The behaviour states' tweakables beyond the lists above, and those of the senders of the brain's messages
// (bait, fear, provoking, the dance gun and button, the riot block), registered after them.
#define VRDX_ZOMBIE_BRAIN_TWEAKABLES(X)                                                                       \
    X(FLOAT, fZombieFireHateDistance, 20.0f)                                                                  \
    X(FLOAT, fZombieFearRange, 8.0f)                                                                          \
    X(FLOAT, fBaitAttractDistance, 4.0f)                                                                      \
    X(FLOAT, fTimeDance, 20.0f)                                                                               \
    X(FLOAT, fMovieLevelDanceButtonLength, 10.0f)                                                             \
    X(BOOL, kbRiotStopEnabled, false)

// The value parameter is ignored here, because an extern declaration with an initialiser would be
// a definition in each file that includes the header. It stays in the parameter list so that the
// same X lines fit every macro. The kind is pasted onto VRDX_TWEAKABLE_CLASS_ to choose the class,
// so X(FLOAT, fWanderTimer, 5.0f) declares fWanderTimer with the class that
// VRDX_TWEAKABLE_CLASS_FLOAT names, and a kind without such a name does not compile. A default
// must not contain a comma outside parentheses, or the preprocessor would count a fourth argument.
#define VRDX_DECLARE_TWEAKABLE(kind, name, value) extern constinit VRDX_TWEAKABLE_CLASS_##kind name;

namespace tweak {
// Several steering defaults act only in combination. IsInAttackRange adds fixed lengths to
// fZombieAttackRange, so 2.0 reaches 2 + 3 = 5 along the target's facing and 2 + 1.5 = 3.5 across
// it. The minimum angular velocities are radians per second: pi / 7 is about 0.449, so half a turn
// in SLOW_PURSUE takes seven seconds. fRainSlowDown scales the model's desired speed, not mSpeed:
// a speed of 1.0 in rain asks for 1.0 x 2.01 x 0.5 = 1.005. fWanderTimer is read when the running
// timer expires, so a new value counts from the next waypoint choice.
VRDX_ZOMBIE_TWEAKABLES(VRDX_DECLARE_TWEAKABLE)
VRDX_ZOMBIE_MODEL_TWEAKABLES(VRDX_DECLARE_TWEAKABLE)
VRDX_ZOMBIE_BRAIN_TWEAKABLES(VRDX_DECLARE_TWEAKABLE)
} // namespace tweak

#undef VRDX_DECLARE_TWEAKABLE

// The zombies' tweakables in registration order.
extern cTweakable* const ZOMBIE_TWEAKABLES[];
// Needed beside the table because the array is declared without a bound: outside the file that
// defines it, neither sizeof nor a range-based for works on it, and a loop must run from 0 to this
// count. It is initialised from a constant expression, so it already holds its value when dynamic
// initialisers run.
extern const int ZOMBIE_TWEAKABLE_COUNT;

// Registers them; false when the registry refused any (a name taken, a full bucket).
bool RegisterZombieTweakables(cTweakableRegistry& registry);
