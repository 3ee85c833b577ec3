/*
 * Holds one macro list from which the pick-ups' tweakables are declared, defined and registered,
 * so that the three cannot drift apart. Each entry gives a kind, a name and a default; the macro
 * passed in as X decides what an entry turns into. The header expands the list into extern
 * declarations for the code that reads the values, and the source file expands it again for the
 * definitions and for the array that RegisterPickupTweakables walks. Adding, removing or renaming
 * a tweakable is therefore a change to one entry, plus the code that uses the name.
 */
#pragma once

#include "game/core/tweak/cTweakable.h"

// A forward declaration is enough here, because the registry is only passed by reference. Code
// that just reads tweakables need not pull in the registry's header; the source file includes it,
// since it calls Register on the object.
class cTweakableRegistry;

/*
===============================================================================

    The pick-ups' tweakables

    Every tuning value of the pick-ups and their drop rules, a static
    object in namespace tweak named as the tweakable itself, holding its
    default from the start. The pick-up manager copies them into its ten
    per-kind drop records when a level loads and when it starts
    (cPickupManager::LoadDropConfigs), so a level script that sets one
    changes that level's pick-ups. kiAmmoPlank, kiMultiplierValue,
    kfDynUpgradeMaxAmmoValue, kfSpeedUpValue, kfSpeedUpMaxSpeed,
    kfRampageSpeedUp, iMaxDynamiteCount and iMaxDynamiteUpgradeCount are
    registered for the scripts and read by no rule. The ceiling of the
    blast radius (fMaxBlastRadius) is the players' own.

        const int32_t kills = tweak::kiHealthZombiesKilledBeforeDrop.GetInt();

    RegisterPickupTweakables runs inside RegisterWorldTweakables.

===============================================================================
*/

#define VRDX_PICKUP_TWEAKABLES(X)                                                                             \
    X(INT, kiMultiplierSpawnType, 2)                                                                          \
    X(FLOAT, kfMultiplierLifeDuration, 0.0f)                                                                  \
    X(INT, kiMultiplierZombiesKilledBeforeDrop, 100000)                                                       \
    X(FLOAT, kfMultiplierPickupRadius, 2.0f)                                                                  \
    X(INT, kiMultiplierValue, 1)                                                                              \
    X(INT, kiHealthSpawnType, 2)                                                                              \
    X(FLOAT, kfHealthLifeDuration, 10.0f)                                                                     \
    X(INT, kiHealthZombiesKilledBeforeDrop, 20)                                                               \
    X(FLOAT, kfHealthPickupRadius, 2.0f)                                                                      \
    X(INT, kiHealthValue, 5)                                                                                  \
    X(INT, kiDefenceHealthSpawnType, 2)                                                                       \
    X(FLOAT, kfDefenceHealthLifeDuration, 10.0f)                                                              \
    X(INT, kiDefenceHealthZombiesKilledBeforeDrop, 35)                                                        \
    X(FLOAT, kfDefenceHealthPickupRadius, 2.0f)                                                               \
    X(INT, kiDefenceHealthValue, 30)                                                                          \
    X(INT, kiDynamiteSpawnType, 3)                                                                            \
    X(FLOAT, kfDynamiteLifeDuration, 10.0f)                                                                   \
    X(INT, kiDynamiteZombiesKilledBeforeDrop, 5)                                                              \
    X(FLOAT, kfDynamitePickupRadius, 2.0f)                                                                    \
    X(FLOAT, kfDynamiteAmmoValue, 1.0f)                                                                       \
    X(INT, kiDynUpgradeSpawnType, 3)                                                                          \
    X(FLOAT, kfDynUpgradeLifeDuration, 10.0f)                                                                 \
    X(INT, kiDynUpgradeZombiesKilledBeforeDrop, 5)                                                            \
    X(FLOAT, kfDynUpgradePickupRadius, 2.0f)                                                                  \
    X(FLOAT, kfDynUpgradeAmmoValue, 1.0f)                                                                     \
    X(FLOAT, kfDynUpgradeMaxAmmoValue, 3.0f)                                                                  \
    X(INT, kiSpeedUpSpawnType, 2)                                                                             \
    X(FLOAT, kfSpeedUpLifeDuration, 5.0f)                                                                     \
    X(INT, kiSpeedUpZombiesKilledBeforeDrop, 30)                                                              \
    X(FLOAT, kfSpeedUpPickupRadius, 2.0f)                                                                     \
    X(FLOAT, kfSpeedUpDurationOfEffect, 10.0f)                                                                \
    X(FLOAT, kfSpeedUpValue, 0.5f)                                                                            \
    X(FLOAT, kfSpeedUpMaxSpeed, 2.0f)                                                                         \
    X(INT, kiTimeBonusSpawnType, 2)                                                                           \
    X(FLOAT, kfTimeBonusLifeDuration, 10.0f)                                                                  \
    X(INT, kiTimeBonusZombiesKilledBeforeDrop, 10)                                                            \
    X(FLOAT, kfTimeBonusPickupRadius, 2.0f)                                                                   \
    X(FLOAT, kfTimeBonusValue, 10.0f)                                                                         \
    X(INT, kiExplosionRadiusSpawnType, 2)                                                                     \
    X(FLOAT, kfExplosionRadiusLifeDuration, 10.0f)                                                            \
    X(INT, kiExplosionRadiusZombiesKilledBeforeDrop, 45)                                                      \
    X(FLOAT, kfExplosionRadiusPickupRadius, 2.0f)                                                             \
    X(FLOAT, kfExplosionRadiusMultiplierValue, 1.0f)                                                          \
    X(INT, kiRampageSpawnType, 3)                                                                             \
    X(FLOAT, kfRampageLifeDuration, 5.0f)                                                                     \
    X(INT, kiRampageZombiesKilledBeforeDrop, 80)                                                              \
    X(FLOAT, kfRampagePickupRadius, 2.0f)                                                                     \
    X(FLOAT, kfRampageDurationOfEffect, 20.0f)                                                                \
    X(FLOAT, kfRampageSpeedUp, 1.75f)                                                                         \
    X(INT, kiAmmoSpawnType, 2)                                                                                \
    X(FLOAT, kfAmmoLifeDuration, 5.0f)                                                                        \
    X(INT, kiAmmoZombiesKilledBeforeDrop, 15)                                                                 \
    X(FLOAT, kfAmmoPickupRadius, 2.0f)                                                                        \
    X(INT, kiAmmoPistol, 10)                                                                                  \
    X(INT, kiAmmoBaseballBat, 5)                                                                              \
    X(INT, kiAmmoPlank, 1)                                                                                    \
    X(INT, kiAmmoShotgun, 5)                                                                                  \
    X(INT, kiAmmoLawnMower, 10)                                                                               \
    X(INT, kiAmmoChainsaw, 10)                                                                                \
    X(INT, kiAmmoGatlingGun, 50)                                                                              \
    X(INT, kiAmmoDynamite, 5)                                                                                 \
    X(INT, kiAmmoMachineGun, 5)                                                                               \
    X(INT, kiAmmoFlamethrower, 10)                                                                            \
    X(INT, kiAmmoCricketBat, 5)                                                                               \
    X(BOOL, bDynamiteUpgradeEnabled, true)                                                                    \
    X(INT, iMaxDynamiteCount, 10)                                                                             \
    X(INT, iMaxDynamiteUpgradeCount, 2)

// Turns one entry into a declaration and leaves out the kind and the value. The source file's two
// macros do not use the kind either, so it is the literal itself that reaches the cTweakable
// constructor: a float default has to be spelled 10.0f, since a plain 10 would be passed as an int
// whatever the kind says. constinit demands constant initialisation: a default that needs code run
// at start-up does not compile, and in return other static initialisers can read a tweakable
// without depending on the order of the source files.
#define VRDX_DECLARE_PICKUP_TWEAKABLE(kind, name, value) extern constinit cTweakable name;

namespace tweak {
// For X(INT, kiHealthValue, 5) this yields extern constinit cTweakable kiHealthValue; the source
// file yields constinit cTweakable kiHealthValue("kiHealthValue", 5) and, for its array,
// &tweak::kiHealthValue with a comma. Entries carry no punctuation of their own; the macros add
// it. The name is also turned into the string, so renaming an entry renames the tweakable for
// whatever looks it up by text. A name listed twice passes here, as a declaration may be repeated,
// but fails in the source file as a second definition. Each entry but the last needs its trailing
// backslash, or the list ends there.
VRDX_PICKUP_TWEAKABLES(VRDX_DECLARE_PICKUP_TWEAKABLE)
} // namespace tweak

#undef VRDX_DECLARE_PICKUP_TWEAKABLE

// Offers the tweakables to the registry in list order and returns true only if every Register call
// did. A refusal does not stop the loop: if the third entry is refused, the fourth and later ones
// are still offered and the result is false, without telling which one it was. The registry gets
// pointers to static objects, which must not be deleted; they last until the program ends, so the
// pointers stay good however long they are kept.
bool RegisterPickupTweakables(cTweakableRegistry& registry);
