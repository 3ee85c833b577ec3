/*
 * Keeps the players' tuning values in a single X-macro list and turns that list into declarations.
 * The list knows nothing of its use: whoever expands it passes a macro taking kind, name and
 * default, here to declare the objects and in the source file to define them and to collect their
 * addresses. One added entry therefore gives a declaration, a definition and an array slot
 * together, and its place in the list is its place in registration. Entries are joined by trailing
 * backslashes, with none after the last, so notes between them must be block comments: a line
 * comment would swallow the entries that follow it.
 */
#pragma once

#include "game/core/tweak/cCoreTweakables.h"

/*
===============================================================================

    The player subsystem's tweakables

    The tuning values the players read, each a static object in namespace
    tweak named as the tweakable itself and holding its default from the
    start, as the game core's are:

        const float lateral = tweak::fLateralStrafeSpeedFactor.GetFloat();

    RegisterPlayerTweakables is the subsystem's one registration call; the
    program makes it after the game core's (RegisterCoreTweakables), in
    subsystem order. iNumPlayerGibs and acSecondaryControl are registered
    so that level scripts may set them; nothing reads them.

===============================================================================
*/

// X(kind, name, default) for every tweakable of the players, kind one of INT, FLOAT, BOOL, STRING.
#define VRDX_PLAYER_TWEAKABLES(X)                                                                             \
    /* Player record. */                                                                                      \
    X(INT, iNumPlayerGibs, 7)                                                                                 \
    X(INT, iPlayerInitialLives, 3)                                                                            \
    X(STRING, acPrimaryDefaultWeapon, "SHOTGUN")                                                              \
    X(STRING, acSecondaryDefaultWeapon, "PLANK")                                                              \
    /* Weapon manager. */                                                                                     \
    X(INT, iWeaponSet, 0)                                                                                     \
    X(FLOAT, fStartBlastRadius, 2.0f)                                                                         \
    X(FLOAT, fMaxBlastRadius, 15.0f)                                                                          \
    /* Explosions. */                                                                                         \
    X(FLOAT, kfScriptExplosionBloom, -0.5f)                                                                   \
    X(INT, kiScriptExplosionScore, 100)                                                                       \
    X(INT, kiExplosionMultiplier, 1)                                                                          \
    X(INT, kiPlayerExplosionDamage, 5)                                                                        \
    /* Movement and aim. */                                                                                   \
    X(FLOAT, fMaximumPlayerSpeed, 5.0f)                                                                       \
    X(FLOAT, fMaximumPlayerWalkSpeed, 2.004f)                                                                 \
    X(FLOAT, fMinimumPlayerWalkSpeed, 0.2f)                                                                   \
    X(FLOAT, fLateralStrafeSpeedFactor, 0.5f)                                                                 \
    X(FLOAT, fBackStrafeSpeedFactor, 0.33f)                                                                   \
    X(FLOAT, fAccelerationByZombies, 2.0f)                                                                    \
    X(FLOAT, fDisaccelerationByZombies, 1.0f)                                                                 \
    X(FLOAT, fRadiusZombiesAffectPlayer, 2.0f)                                                                \
    X(FLOAT, fMaxSpeedDecreaseByZombies, 0.4f)                                                                \
    X(STRING, acSecondaryControl, "Strafe")                                                                   \
    /* Weapon-use states. */                                                                                  \
    X(FLOAT, fChargeBaseballTime, 3.0f)                                                                       \
    X(FLOAT, fBaseballChargedRumbleIntensity, 0.0f)                                                           \
    X(FLOAT, fBaseballChargedRumbleTime, 0.5f)                                                                \
    X(FLOAT, fCricketChargedRumbleIntensity, 0.0f)                                                            \
    X(FLOAT, fCricketChargedRumbleTime, 0.5f)                                                                 \
    /* Locomotion, facing and footfalls. */                                                                   \
    X(FLOAT, fPlayerAmbientR, 0.3f)                                                                           \
    X(FLOAT, fPlayerAmbientG, 0.3f)                                                                           \
    X(FLOAT, fPlayerAmbientB, 0.3f)                                                                           \
    X(STRING, acPlayerFootfalls, "PlayerFootfall")                                                            \
    /* Death and respawn. */                                                                                  \
    X(FLOAT, kfTimeToActiveDeathDynamite, 2.5f)                                                               \
    X(BOOL, bEnablePermDeathDynamite, false)                                                                  \
    X(BOOL, bPlayerSecondDeathEnabled, true)                                                                  \
    X(FLOAT, fRespawnRumbleIntensity, 0.0f)                                                                   \
    X(FLOAT, fRespawnRumbleTime, 0.5f)                                                                        \
    X(FLOAT, fDropInKillRadius, 5.0f)                                                                         \
    /* Weapon entity and gun fire. */                                                                         \
    X(STRING, acDefaultDynamite, "Fuse")                                                                      \
    X(INT, kiScoreZombieSuper, 5000)                                                                          \
    X(INT, kiScoreZombieTrek, 10000)                                                                          \
    X(FLOAT, fBraingunSuckingRumbleIntensity, 0.0f)                                                           \
    X(FLOAT, fBraingunSuckingRumbleTime, 0.5f)                                                                \
    X(FLOAT, fWeaponFlickeringTimeVisible, 1.0f)                                                              \
    X(FLOAT, fWeaponFlickeringTimeInvisible, 0.1f)                                                            \
    X(FLOAT, fLawnmowerIdleRumbleIntensity, 0.0f)                                                             \
    X(FLOAT, fLawnmowerIdleRumbleTime, 0.5f)                                                                  \
    X(FLOAT, fChainsawIdleRumbleIntensity, 0.0f)                                                              \
    X(FLOAT, fChainsawIdleRumbleTime, 0.5f)                                                                   \
    X(FLOAT, fGunShotRumbleIntensity, 0.0f)                                                                   \
    X(FLOAT, fGunShotRumbleTime, 0.5f)                                                                        \
    X(FLOAT, fShotgunShotRumbleIntensity, 0.0f)                                                               \
    X(FLOAT, fShotgunShotRumbleTime, 0.5f)                                                                    \
    X(FLOAT, fGatlinGunShotRumbleIntensity, 0.0f)                                                             \
    X(FLOAT, fGatlinGunShotRumbleTime, 0.5f)                                                                  \
    X(FLOAT, fUziShotRumbleIntensity, 0.0f)                                                                   \
    X(FLOAT, fUziShotRumbleTime, 0.5f)                                                                        \
    /* Damage, lives and the zombie pen. */                                                                   \
    X(FLOAT, fPlayerDamageInterval, 1.0f)                                                                     \
    X(INT, iMaxPlayerHitsPerInterval, 2)                                                                      \
    X(FLOAT, fZombiePenPlayerDamageTime, 1.0f)                                                                \
    X(FLOAT, fZombiePenPlayerDamageAmmount, 1.0f)                                                             \
    X(FLOAT, fPlayerDeathRumbleIntensity, 0.0f)                                                               \
    X(FLOAT, fPlayerDeathRumbleTime, 0.5f)                                                                    \
    X(FLOAT, fPlayerHitRumbleIntensity, 0.0f)                                                                 \
    X(FLOAT, fPlayerHitRumbleTime, 0.5f)                                                                      \
    /* Power-up colour flash. */                                                                              \
    X(FLOAT, fRampageEffectTimeFactor, 20.0f)                                                                 \
    X(FLOAT, fRampageEffectNormalTime, 0.5f)                                                                  \
    X(FLOAT, fRampageEffectRedTime, 0.1f)                                                                     \
    /* Throw and brain gun use. */                                                                            \
    X(FLOAT, fDynamiteMaxTime, 1.0f)                                                                          \
    X(FLOAT, fDynamiteMaxSpeed, 2.0f)                                                                         \
    X(FLOAT, fBraingunRumbleIntensity, 0.0f)                                                                  \
    X(FLOAT, fBraingunRumbleTime, 0.5f)

// Makes one entry a declaration: the kind is pasted onto the class prefix, so X(INT, iWeaponSet,
// 0) becomes extern constinit VRDX_TWEAKABLE_CLASS_INT iWeaponSet; with the default dropped. The
// third parameter must stay all the same, since the list passes three arguments to whatever macro
// it is given. The extern lets many files include this without each defining the object. The
// constinit has to be matched by the definition, and makes the compiler reject a default that
// would need code at start-up, so a static constructor elsewhere can already read the value. A new
// kind needs a VRDX_TWEAKABLE_CLASS_ name to paste to.
#define VRDX_DECLARE_TWEAKABLE(kind, name, value) extern constinit VRDX_TWEAKABLE_CLASS_##kind name;

namespace tweak {
// The whole list unfolds on this one line, so a compiler error in any entry is reported here as
// well as at the entry. The semicolons come from the declaring macro, hence none follows. A name
// listed twice with the same kind gets through here, as repeated extern declarations are legal,
// and fails where the objects are defined. The declaring macro is undefined straight afterwards to
// keep it from includers, while the list macro has to stay defined because the source file expands
// it again.
VRDX_PLAYER_TWEAKABLES(VRDX_DECLARE_TWEAKABLE)
} // namespace tweak

#undef VRDX_DECLARE_TWEAKABLE

// The players' tweakables in registration order.
extern cTweakable* const PLAYER_TWEAKABLES[];
// The array above is declared without a bound, so sizeof cannot be used on it by an includer; this
// count is the way to walk it, with indices from 0 to PLAYER_TWEAKABLE_COUNT - 1. It is worked out
// from the array's own size where that is defined, so it follows the list with no number to edit
// by hand. Both need the extern seen here: a const object at namespace scope is otherwise private
// to its source file, and the definitions would not link with other users.
extern const int PLAYER_TWEAKABLE_COUNT;

// Registers them; false when the registry refused any (a name taken, a full bucket).
bool RegisterPlayerTweakables(cTweakableRegistry& registry);
