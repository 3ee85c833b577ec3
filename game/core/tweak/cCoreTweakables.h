/*
 * Turns one macro list into a declaration for each core setting; cCoreTweakables.cpp expands the
 * same list into the definitions and into the pointer table that registration walks. An entry is
 * therefore edited in one place, and its position in the list is its position in the registration
 * order. The kind selects a class through a pasted macro name, while the entry's name serves both
 * as C++ identifier and as the text given to the constructor. RegisterCoreTweakables carries on
 * past a refusal, so false means that at least one entry was refused, not that registration
 * stopped there.
 */
#pragma once

#include "game/core/tweak/cTweakable.h"

// A forward declaration is enough, because the registry is only passed by reference below. Code
// that just reads a setting therefore doesn't depend on the registry's header; a file that calls
// the registry's methods includes it itself, as cCoreTweakables.cpp does for Register.
class cTweakableRegistry;

/*
===============================================================================

    The game core's tweakables

    Level, session and rules settings, the arena switches, the reward
    thresholds, the tutorial targets and the camera limits, each a static
    object in namespace tweak named as the tweakable itself and holding
    its default from the start:

        if (tweak::iLevelCounter.GetInt() > 3) ...

    RegisterCoreTweakables is the game core's one registration call, the
    first of the program's fixed list; the subsystems above register
    theirs after it, in subsystem order.

===============================================================================
*/

// X(kind, name, default) for every tweakable of the game core, kind one of INT, FLOAT, BOOL, STRING.
#define VRDX_CORE_TWEAKABLES(X)                                                                               \
    /* Level, session and rules. */                                                                           \
    X(BOOL, bNextTutorial, false)                                                                             \
    X(STRING, acNextTutorialScript, "")                                                                       \
    X(FLOAT, fLevelIncTime, 10.0f)                                                                            \
    X(FLOAT, fMaxPlayTime, 0.0f)                                                                              \
    X(INT, iNumOfPlayers, 1)                                                                                  \
    X(INT, iGameplayMode, 0)                                                                                  \
    X(INT, iBronzeScore, 10000)                                                                               \
    X(INT, iSilverScore, 15000)                                                                               \
    X(INT, iGoldScore, 20000)                                                                                 \
    X(INT, iDevScore, 25000)                                                                                  \
    X(INT, iStartDynamite, 0)                                                                                 \
    X(BOOL, bDebugCounter, false)                                                                             \
    X(STRING, acLevelMusic, "Track1")                                                                         \
    X(INT, iLevelCounter, 0)                                                                                  \
    X(INT, iLevelCounterStart, 0)                                                                             \
    X(INT, iZombiePenGridPosX, -1)                                                                            \
    X(INT, iZombiePenGridPosY, -1)                                                                            \
    X(BOOL, bIsDefenceObjectGoingToSpawn, false)                                                              \
    X(FLOAT, fDelayStartVoicePlayer1, 0.5f)                                                                   \
    X(FLOAT, fDelayStartVoicePlayer2, 0.5f)                                                                   \
    X(STRING, acStartVoiceCharacter1, "")                                                                     \
    X(STRING, acStartVoiceCharacter2, "")                                                                     \
    X(FLOAT, kfPlayerRespawnTimer, 0.5f)                                                                      \
    X(FLOAT, fVersusCameraTime, 1.0f)                                                                         \
    X(BOOL, bIsChallenge, false)                                                                              \
    X(BOOL, bIsTutorial, false)                                                                               \
    X(FLOAT, kfDefensePosX, 33.0f)                                                                            \
    X(FLOAT, kfDefensePosY, 0.0f)                                                                             \
    X(FLOAT, kfDefensePosZ, 15.0f)                                                                            \
    X(FLOAT, fDefenseObjectRotation, 0.0f)                                                                    \
    X(BOOL, bIsDefenseObjectKickable, true)                                                                   \
    X(STRING, sGridDataPath, "NONE")                                                                          \
    X(STRING, sGridAssetsPath, "NONE")                                                                        \
    X(STRING, acLightMapFile, "")                                                                             \
    X(INT, iUIWorldLevelCounter, 0)                                                                           \
    X(INT, Survival, 0)                                                                                       \
    /* Arena switches. */                                                                                     \
    X(BOOL, bEnabledDanceSwitch, false)                                                                       \
    X(BOOL, bEnabledBombingRunSwitch, false)                                                                  \
    X(BOOL, bEnabledLaserSwitch, false)                                                                       \
    X(BOOL, kbEnabledGodRaySwitch, false)                                                                     \
    X(BOOL, kbEnabledUFOSwitch, false)                                                                        \
    X(BOOL, kbEnabledRainSwitch, false)                                                                       \
    X(BOOL, kbEnabledTeleporterSwitch, false)                                                                 \
    X(BOOL, kbEnabledReactorLasersSwitch, false)                                                              \
    X(BOOL, kbEnabledWrathOfRaijinSwitch, false)                                                              \
    X(BOOL, kbEnabledSakuraBlossomSwitch, false)                                                              \
    X(FLOAT, fSwitchX, 34.0f)                                                                                 \
    X(FLOAT, fSwitchZ, 22.0f)                                                                                 \
    /* Reward thresholds: silver or gold medals that unlock each reward. */                                   \
    X(INT, kiSilver_Art_ConceptChars, 2)                                                                      \
    X(INT, kiSilver_Vision_BlackAndWhite, 4)                                                                  \
    X(INT, kiSilver_Art_CharRenders, 8)                                                                       \
    X(INT, kiSilver_Vision_TakeOnMe, 12)                                                                      \
    X(INT, kiSilver_Art_ConceptZombies, 16)                                                                   \
    X(INT, kiSilver_Music_Dance, 20)                                                                          \
    X(INT, kiSilver_Art_ConceptLevels, 24)                                                                    \
    X(INT, kiSilver_Vision_Sepia, 28)                                                                         \
    X(INT, kiGold_Art_ConceptWeapons, 4)                                                                      \
    X(INT, kiGold_Bios, 8)                                                                                    \
    X(INT, kiGold_Art_ConceptSuper, 12)                                                                       \
    X(INT, kiGold_Vision_Night, 16)                                                                           \
    X(INT, kiGold_Art_ConceptProps, 20)                                                                       \
    X(INT, kiGold_Music_Tracks, 24)                                                                           \
    X(INT, kiGold_Vision_Comic, 28)                                                                           \
    /* Tutorial. */                                                                                           \
    X(BOOL, bTutorialKillCount, false)                                                                        \
    X(BOOL, bTutorialComboCount, false)                                                                       \
    X(BOOL, bTutorialRemoteExp, false)                                                                        \
    X(BOOL, bTutorialBatKills, false)                                                                         \
    X(INT, iKillCountTarget, 100)                                                                             \
    X(INT, iComboCountTarget, 2)                                                                              \
    X(INT, iRemoteExpTarget, 5)                                                                               \
    X(INT, iBatKillTarget, 25)                                                                                \
    X(INT, kiTutorialNumber, 1)                                                                               \
    X(BOOL, bTutorialEnd, false)                                                                              \
    /* Camera. */                                                                                             \
    X(INT, iCameraPlayerFollowAmmount, 80)                                                                    \
    X(FLOAT, fCameraBoundaryLeft, 7.0f)                                                                       \
    X(FLOAT, fCameraBoundaryRight, 11.0f)                                                                     \
    X(FLOAT, fCameraBoundaryTop, 40.0f)                                                                       \
    X(FLOAT, fCameraBoundaryBottom, 9.0f)                                                                     \
    X(FLOAT, fStartPosX, 42.0f)                                                                               \
    X(FLOAT, fStartPosY, 12.0f)                                                                               \
    X(FLOAT, fStartPosZ, 33.0f)                                                                               \
    X(FLOAT, fStartLookAtX, 42.0f)                                                                            \
    X(FLOAT, fStartLookAtY, 0.0f)                                                                             \
    X(FLOAT, fStartLookAtZ, 33.0f)                                                                            \
    X(FLOAT, fFinishPosX, 42.0f)                                                                              \
    X(FLOAT, fFinishPosY, 12.0f)                                                                              \
    X(FLOAT, fFinishPosZ, 33.0f)                                                                              \
    X(FLOAT, fFinishLookAtX, 42.0f)                                                                           \
    X(FLOAT, fFinishLookAtY, 0.0f)                                                                            \
    X(FLOAT, fFinishLookAtZ, 33.0f)                                                                           \
    /* Weather. */                                                                                            \
    X(BOOL, kbRainForever, false)

// The class macros turn a list kind into a type: pasting INT after VRDX_TWEAKABLE_CLASS_ gives
// this macro's name, which is then replaced by cTweakable. They stay defined past the end of the
// header because cCoreTweakables.cpp pastes the same names for the definitions, which keeps both
// sides on one type. A new kind needs its own macro here; without one, an entry of kind DOUBLE
// would leave the unknown type VRDX_TWEAKABLE_CLASS_DOUBLE and fail to compile.
#define VRDX_TWEAKABLE_CLASS_INT cTweakable
// FLOAT gives the same class as INT, so the kind doesn't decide the type of the value: the default
// reaches the constructor as written, and its literal does. fLevelIncTime passes the float 10.0f,
// iNumOfPlayers the int 1. Changing only the kind of fLevelIncTime to INT would generate exactly
// the same object, so keep the kind and the literal in step by hand.
#define VRDX_TWEAKABLE_CLASS_FLOAT cTweakable
// Write BOOL defaults as true or false, not 1 or 0: bNextTutorial hands the constructor a bool and
// iStartDynamite an int, although both are cTweakable objects. The kind is an operand of ##, so it
// is pasted unexpanded, and a macro that happened to be called BOOL would not change which class
// is picked.
#define VRDX_TWEAKABLE_CLASS_BOOL cTweakable
// STRING is the one kind with a class of its own: acLevelMusic is defined as a cStringTweakable
// built from "acLevelMusic" and "Track1". Its address still goes into the cTweakable* table beside
// the others, so cStringTweakable* must keep converting implicitly to cTweakable*, or the table in
// cCoreTweakables.cpp no longer compiles.
#define VRDX_TWEAKABLE_CLASS_STRING cStringTweakable
// Uses the kind and the name and drops the default, so X(FLOAT, fLevelIncTime, 10.0f) becomes
// extern constinit cTweakable fLevelIncTime; here. constinit makes the compiler reject a
// definition that would need code to run at startup, so another file's static initialiser can read
// a setting whatever the initialisation order. It doesn't make the object const, so values can
// still change at run time. The semicolon belongs to the macro because the list puts nothing
// between its entries.
#define VRDX_DECLARE_TWEAKABLE(kind, name, value) extern constinit VRDX_TWEAKABLE_CLASS_##kind name;

namespace tweak {
// The names land in tweak, which is why the pointer table spells them &tweak::name. An entry
// listed twice with the same kind passes here, since an extern declaration may be repeated, but
// its second definition in cCoreTweakables.cpp is an error. Renaming an entry changes the
// identifier and also the text made by #name; the compiler finds stale uses of the identifier, but
// not strings elsewhere that spell the old name.
VRDX_CORE_TWEAKABLES(VRDX_DECLARE_TWEAKABLE)
} // namespace tweak

#undef VRDX_DECLARE_TWEAKABLE

// The game core's tweakables in registration order.
extern cTweakable* const CORE_TWEAKABLES[];
// The array is declared above without a bound, so other files can't use sizeof or a range-based
// for on it and need this count: valid indices run from 0 to CORE_TWEAKABLE_COUNT - 1. It is
// computed from the array itself, so one more list entry raises it by one with no second edit. The
// extern declarations also matter to the definitions, because a const object at namespace scope
// would otherwise be local to its file. Without an initialiser here, the count can't serve as an
// array bound in other files.
extern const int CORE_TWEAKABLE_COUNT;

// Registers them; false when the registry refused any (a name taken, a full bucket).
bool RegisterCoreTweakables(cTweakableRegistry& registry);
