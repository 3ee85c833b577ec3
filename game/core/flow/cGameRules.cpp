/*
 * Runs the rules of a level: its start, the intro, play, the end and the choices offered
 * afterwards. SetPhase does the work of entering a phase and then selects the hooks that later
 * updates and renders call. Update advances the world, runs the phase hook, sends the HUD record
 * to the owner and then handles the tutorial flags. Levels are configured through global
 * tweakables, which ReadLevelSettings turns into the shared game settings that the later checks
 * read. The machine at the end passes messages between the rules, the screen and the world
 * systems; the binding must be set before the rules are entered, since many of its pointers are
 * used without a null test.
 */
#include "game/core/flow/cGameRules.h"

#include <cstring>

#include "game/core/entity/cEntity.h"
#include "game/core/save/cSaveGame.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cUIRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cZombieRoles.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/core/vocabulary/cSessionMessages.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/core/vocabulary/cSessionMessages.h"

using VRDX::PVector3;

namespace {

const char16_t* const STATUS_NONE = u"";
const char16_t* const STATUS_GO = u"Go!";
const char16_t* const STATUS_GAME_OVER = u"Game Over";

// The game object's debug flags that the rules read.
const int DEBUG_FLAG_INVINCIBLE = 4;

const int32_t ACTION_CONFIRM = 0;
const int32_t ACTION_BACK = 1;

const int32_t ANIM_TUTORIAL_END = 64;
const int32_t GIBLET_BURSTS = 512;

const int32_t CAMERA_FOLLOW = 2;
const int32_t CAMERA_INTRO_ORBIT = 6;

const int32_t PROP_DEFENDED_KICKABLE = 9;
const int32_t PROP_DEFENDED = 4;

// Tutorial counters.
const int KILLS = 0;
const int COMBOS = 2;
const int REMOTE_EXPLOSIVES = 3;
const int BAT_KILLS = 4;

// The arena switches and their prop kinds, in spawn order.
struct SwitchRow {
    // Points at the live tweakable, so the value is read when a level starts and not when this
    // table is built.
    cTweakable* enabled;
    int32_t kind;
};
const SwitchRow SWITCHES[] = {
    {&tweak::bEnabledDanceSwitch, 13},        {&tweak::bEnabledBombingRunSwitch, 14},
    {&tweak::bEnabledLaserSwitch, 15},        {&tweak::kbEnabledGodRaySwitch, 16},
    {&tweak::kbEnabledUFOSwitch, 17},         {&tweak::kbEnabledRainSwitch, 18},
    {&tweak::kbEnabledTeleporterSwitch, 20},  {&tweak::kbEnabledReactorLasersSwitch, 19},
    {&tweak::kbEnabledWrathOfRaijinSwitch, 21}, {&tweak::kbEnabledSakuraBlossomSwitch, 22},
};

// The rewards that medals unlock: three chains, each walked to its first reachable locked reward.
struct RewardRow {
    // Rows of one chain must stay next to each other, because the walk remembers only the last
    // chain it finished.
    int chain;
    cTweakable* threshold;
    bool gold;
    int32_t notice;
    // The first byte alone tells whether a reward is still locked, but unlocking sets byteCount
    // bytes from here. With 556 and 2, bytes 556 and 557 become 1.
    uint32_t firstByte;                         // in the progress record
    int byteCount;
};
const RewardRow REWARDS[] = {
    {1, &tweak::kiSilver_Art_ConceptChars, false, 45, 556, 2},
    {1, &tweak::kiSilver_Vision_TakeOnMe, false, 32, 549, 1},
    {1, &tweak::kiSilver_Art_CharRenders, false, 39, 553, 3},
    {2, &tweak::kiSilver_Art_ConceptZombies, false, 43, 560, 1},
    {2, &tweak::kiSilver_Art_ConceptLevels, false, 41, 558, 1},
    {2, &tweak::kiSilver_Vision_Sepia, false, 35, 551, 1},
    {2, &tweak::kiSilver_Vision_BlackAndWhite, false, 36, 552, 1},
    {3, &tweak::kiGold_Art_ConceptSuper, true, 40, 561, 1},
    {3, &tweak::kiGold_Art_ConceptWeapons, true, 42, 559, 1},
    {3, &tweak::kiGold_Vision_Comic, true, 33, 548, 1},
    {3, &tweak::kiGold_Art_ConceptProps, true, 44, 562, 1},
    {3, &tweak::kiGold_Vision_Night, true, 34, 550, 1},
    {3, &tweak::kiGold_Bios, true, 46, 563, 3},
    {3, &tweak::kiGold_Music_Tracks, true, 38, cProfile::OFFSET_REWARDS_E, 8},
};
// Index of the last row of REWARDS, counted from 0. It has to change whenever rows are added,
// removed or reordered.
const int MUSIC_REWARD = 13;

} // namespace

// ---------------------------------------------------------------------------------------------------------
// cGameRulesBase

void cGameRulesBase::Init() {
    // No phase hook is selected until SetPhase has entered a phase.
    mPhaseHooks = -1;
    if (mBinding.settings != nullptr) {
        mBinding.settings->playersMode = 0;
    }
}

// The scene is rendered before the phase's own rendering. Without a bound viewport count, one
// viewport is used.
void cGameRulesBase::Render() {
    if (mBinding.context != nullptr) {
        mBinding.context->RenderScene(mBinding.viewportCount != nullptr ? *mBinding.viewportCount : 1);
    }
    RunPhaseRender();
}

// The hook is chosen once per call. If it changes phase, the new phase gets its first update on
// the next frame, while a render in between already uses the new hooks.
void cGameRulesBase::RunPhaseUpdate(float dt) {
    switch (mPhaseHooks) {
    case PHASE_INTRO: UpdateIntro(dt); break;
    case PHASE_ENDED: UpdateEnded(dt); break;
    case PHASE_PLAYING: UpdateRules(dt); break;
    default: break;
    }
}

void cGameRulesBase::RunPhaseRender() {
    switch (mPhaseHooks) {
    case PHASE_INTRO: RenderIntro(); break;
    case PHASE_ENDED: RenderEnded(); break;
    case PHASE_PLAYING: RenderPlaying(); break;
    default: break;
    }
}

// Runs the entry work first and switches the hooks last. Entering the current phase again repeats
// its entry work, which is how a level is replayed. An unknown value changes mPhase and clears the
// timer but leaves the old hooks running.
void cGameRulesBase::SetPhase(int32_t phase) {
    mPhaseTimer = 0.0f;
    // Kept because mPhase is overwritten before LevelFinished, which needs to know whether play
    // had begun.
    const int32_t previous = mPhase;
    mPhase = phase;
    switch (phase) {
    case PHASE_INTRO:
        StartLevel();
        mPhaseHooks = PHASE_INTRO;
        break;
    case PHASE_ENDED:
        LevelFinished(previous);
        mPhaseHooks = PHASE_ENDED;
        break;
    case PHASE_PLAYING:
        BeginPlay();
        mPhaseHooks = PHASE_PLAYING;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// cGameRules: entering, leaving and the frame

void cGameRules::Init() {
    mPhase = PHASE_ENDED;
}

// The level number is read before the intro is entered, because StartLevel replaces it for
// tutorials. Thresholds are sign-extended to 64 bits and the HUD gets the low 32 bits back, so an
// ordinary value such as 5000 is the same in both.
void cGameRules::Enter(cState*, uintptr_t) {
    mMedalThresholds[0] = (uint64_t)(int64_t)tweak::iBronzeScore.GetInt();
    mMedalThresholds[1] = (uint64_t)(int64_t)tweak::iSilverScore.GetInt();
    mMedalThresholds[2] = (uint64_t)(int64_t)tweak::iGoldScore.GetInt();
    mMedalThresholds[3] = (uint64_t)(int64_t)tweak::iDevScore.GetInt();
    for (int i = 0; i < 4; i++) {
        mHud.medalThresholds[i] = (int32_t)(uint32_t)mMedalThresholds[i];
    }
    mLevelNumber = mBinding.context->GetLevelNumber();
    mHud.tutorialProgress[0] = 0;
    mHud.tutorialProgress[1] = 0;

    SetPhase(PHASE_INTRO);

    mTimeBudget = tweak::fMaxPlayTime.GetFloat();
    mLevelCounterTimer = 0.0f;
    tweak::iLevelCounter.SetInt(tweak::iLevelCounterStart.GetInt(), false);
    mTutorialLoadPending = 0;
    mGameOverReason = GAME_OVER_NONE;
}

void cGameRules::Exit(cState*, uintptr_t) {
    mBinding.context->UnloadWorld();
    LevelFinished(mPhase);
}

// The world moves first, so the rules judge this frame's state and the HUD shows the result. The
// tutorial flags come after SyncHud, so a tutorialEnded set here reaches the owner with the next
// frame's HUD.
void cGameRules::Update(float dt) {
    mBinding.context->UpdateWorld(dt);
    RunPhaseUpdate(dt);
    SyncHud();

    if (tweak::bTutorialEnd.GetBool()) {
        // Handled once: the flag goes back to false, so the end (and its save) is not repeated every frame.
        tweak::bTutorialEnd.SetBool(false, false);
        HandleMessage(cSessionMessages::MSG_TUTORIAL_END, 0);
        mHud.tutorialEnded = 1;
    }
    UpdateTutorialChain();
}

// Moves to the next tutorial over several frames. The request flag is consumed once and starts the
// IO thread; after that the script load is polled every frame until it reports that it is done.
void cGameRules::UpdateTutorialChain() {
    if (tweak::bNextTutorial.GetBool()) {
        if (mLevelNumber != LAST_TUTORIAL && mBinding.save != nullptr) {
            // Tutorial level numbers start at 0 and the flag index is one higher, so finishing
            // number 0 sets flag 1. The last tutorial sets no flag here.
            mBinding.save->mProfile.SetRewardFlag(cProfile::REWARDS_A, 1 + mLevelNumber);
        }
        mBinding.context->StartIOThread();
        mTutorialLoadPending = 1;
        mBinding.context->ClearLevelLoaded();
        tweak::bNextTutorial.SetBool(false, false);
        mHud.tutorialEnded = 1;
    }
    // The pending test comes first, so nothing is loaded unless a request is open. Once loaded,
    // the thread is stopped before the start walk, and the current tutorial is ended last.
    if (mTutorialLoadPending != 0 && mBinding.context->LoadScriptAsync(tweak::acNextTutorialScript.GetString())) {
        mTutorialLoadPending = 0;
        mBinding.context->StopIOThread();
        mBinding.context->RunLevelStartWalk();
        HandleMessage(cSessionMessages::MSG_TUTORIAL_END, 0);
    }
}

// Fills the HUD record from player 0 only. If that player is missing, the previous values stay,
// but the clock is still refreshed and the record is still sent.
void cGameRules::SyncHud() {
    cPlayer* player = mBinding.roles.roster->GetPlayer(0);
    if (player != nullptr) {
        cRosterRole& roster = *mBinding.roles.roster;
        const cPlayerState& state = *roster.GetPlayerState(player);
        mHud.health = state.health;
        mHud.lives = state.lives;
        mHud.score = state.score;
        mHud.streak = state.streak;
        mHud.dynamite = state.dynamite;
        cInventoryReading reading;
        mBinding.roles.weapons->ReadInventory(state.inventory, reading);
        const float charge = reading.held.ChargeOrNone();
        // Rounds a charge up to a whole number for display: 0.5 + 0.99 is cut to 1, while 2.0 +
        // 0.99 stays 2. A negative reading means there is no charge and is shown as -1.
        mHud.weaponCharge = charge < 0.0f ? -1 : (int32_t)(charge + 0.99f);
    }
    mHud.time = mTimeBudget;
    // Keeps the text pointer in the record from ever being sent as null.
    if (mHud.statusText == nullptr) {
        mHud.statusText = STATUS_NONE;
    }
    if (GetOwner() != nullptr) {
        Deliver(*GetOwner(), cSessionMessage::Make<cSessionMessages::MSG_HUD>(mHud));
    }
}

// ---------------------------------------------------------------------------------------------------------
// The level start

void cGameRules::StartLevel() {
    cRosterRole& roster = *mBinding.roles.roster;
    cWeaponsRole& weapons = *mBinding.roles.weapons;
    cPropsRole& props = *mBinding.roles.props;
    cPickupsRole& pickups = *mBinding.roles.pickups;
    cDecalsRole& decals = *mBinding.roles.decals;
    cRulesContext& context = *mBinding.context;

    if (mBinding.levelInProgress != nullptr) {
        *mBinding.levelInProgress = 1;
    }
    const cWorldSystems& systems = mBinding.roles.systems;
    // The pools are emptied before the spawning below, since clearing them later would remove the
    // new level's own entities.
    cWorldSystems::ClearPool(systems.players);
    cWorldSystems::ClearPool(systems.weapons);
    weapons.FinishExplosions();
    cWorldSystems::ClearPool(systems.pickups);
    cWorldSystems::ClearPool(systems.fires);
    cWorldSystems::ClearPool(systems.zombies);
    cWorldSystems::ClearPool(systems.props);
    context.ReleaseRain();
    context.FreeLoadedSoundData();
    if (cSpawnManagerLink* manager = systems.zombies != nullptr ? systems.zombies->GetSpawnManager() : nullptr) {
        manager->ResetSpawnQueue();
    }

    // Counts belong to one attempt at a level, so a replay starts from zero.
    for (int32_t& counter : mTutorialCounters) {
        counter = 0;
    }
    mHud.tutorialProgress[0] = 0;
    mHud.tutorialProgress[1] = 0;

    context.StartRain();
    roster.SpawnAtLevelStart();
    context.RunStartOfPlayWalk();
    props.RunPropLevelStartWalk();
    pickups.ResetDrops();

    for (int i = 0; i < 2; i++) {
        cPlayer* player = roster.GetPlayer(i);
        if (player == nullptr) {
            continue;
        }
        roster.ResetForLevel(player);
        // Holds the player still through the intro; BeginPlay releases it.
        roster.GetPlayerState(player)->frozen = true;
        // The amount is kept twice, as a float in the player state for the HUD and as a count in
        // the inventory, so both are set from the same tweakable.
        roster.GetPlayerState(player)->dynamite = (float)tweak::iStartDynamite.GetInt();
        for (int32_t& counter : roster.GetPlayerState(player)->comboCounts) {
            counter = 0;                        // the per-level counters
        }
        weapons.SetDynamiteCount(roster.GetPlayerState(player)->inventory, tweak::iStartDynamite.GetInt());
        PlacePlayer(i, player);
    }

    mHud.gameOver = 0;
    mHud.tutorialEnded = 0;
    mHud.debugCounter = tweak::bDebugCounter.GetBool() ? 1 : 0;
    mHud.statusText = STATUS_NONE;
    if (mBinding.screen != nullptr) {
        mBinding.screen->HandleMessage(cScreenMessages::MSG_LEVEL_STARTED, 0);
    }

    mTimeBudget = tweak::fMaxPlayTime.GetFloat();
    tweak::iLevelCounter.SetInt(tweak::iLevelCounterStart.GetInt(), false);
    mLevelCounterTimer = 0.0f;

    decals.ClearDecals(0, 0);
    decals.ClearDecals(0, 2);
    decals.ClearDecals(0, 3);

    // Must come before the code below, which reads the players mode and game mode that this call
    // works out.
    ReadLevelSettings();

    cGameSettings& settings = *mBinding.settings;
    if (settings.playersMode == PLAYERS_MODE_ONE) {
        weapons.SetWeaponSetChoice(0);
    }
    context.SetCameraMode(CAMERA_INTRO_ORBIT, nullptr);

    if (tweak::bIsChallenge.GetBool()) {
        settings.levelKind = LEVEL_KIND_CHALLENGE;
    } else if (tweak::bIsTutorial.GetBool()) {
        settings.levelKind = LEVEL_KIND_TUTORIAL;
        // The rules' copy follows the world's, so that the tutorial chain marks and ends the right one.
        mLevelNumber = tweak::kiTutorialNumber.GetInt() - 1;
        // The tweakable counts from 1 and the level number from 0, so tutorial 3 gives 2. Both
        // copies must agree.
        context.SetLevelNumber(mLevelNumber);
    } else {
        settings.levelKind = LEVEL_KIND_NORMAL;
    }

    context.PlayMusicTrack(tweak::acLevelMusic.GetString());
    mGameOverReason = GAME_OVER_NONE;

    if (settings.gameMode == GAME_MODE_DEFENCE) {
        // The object stands 5 units further along x than the tweakable says.
        const PVector3 position(tweak::kfDefensePosX.GetFloat() + 5.0f, tweak::kfDefensePosY.GetFloat(),
                                tweak::kfDefensePosZ.GetFloat());
        if (tweak::bIsDefenseObjectKickable.GetBool()) {
            props.SpawnProp(PROP_DEFENDED_KICKABLE, position, PVector3(0.0f), 0);
        } else {
            // Converts degrees to radians: 90 becomes about 1.5708. Only the object that cannot be
            // kicked is turned; the kickable one keeps zero rotation.
            const float angle = tweak::fDefenseObjectRotation.GetFloat() * 3.1415f / 180.0f;
            props.SpawnProp(PROP_DEFENDED, position, PVector3(0.0f, angle, 0.0f), 0);
        }
    }
    const PVector3 switchPosition(tweak::fSwitchX.GetFloat(), 0.0f, tweak::fSwitchZ.GetFloat());
    // Every enabled switch is spawned at the same position, with a height of 0.
    for (const SwitchRow& row : SWITCHES) {
        if (row.enabled->GetBool()) {
            props.SpawnProp(row.kind, switchPosition, PVector3(0.0f), 0);
        }
    }
    if (tweak::kbRainForever.GetBool()) {
        context.SetRainOn();
    }
}

// Puts a player at the centre of a start cell. Cells are 2 units wide, so with the origin at 0 and
// a start cell of (3, 4), player 0 stands at (7, 0, 9) and player 1, one cell further along x, at
// (9, 0, 9). Without a start cell both get the fixed fallback position.
void cGameRules::PlacePlayer(int index, cPlayer* player) {
    int32_t cellX = 0;
    int32_t cellY = 0;
    PVector3 position(8.0f, 0.0f, 8.0f);
    if (mBinding.context->FindPlayerStart(&cellX, &cellY)) {
        const PVector3 origin = mBinding.context->GetLevelOrigin();
        cellX += index;
        position = PVector3(2.0f * (float)cellX + origin.x + 1.0f, origin.y, 2.0f * (float)cellY + origin.z + 1.0f);
    }
    mBinding.roles.roster->GetPlayerState(player)->entity->SetPosition(position);
}

void cGameRules::ReadLevelSettings() {
    cGameSettings& settings = *mBinding.settings;
    // One player is the default. A level for more players keeps its mode only if it is co-op or
    // versus; other values fall back to one player.
    settings.playersMode = PLAYERS_MODE_ONE;
    if (tweak::iNumOfPlayers.GetInt() > 1) {
        const int32_t mode = tweak::iGameplayMode.GetInt();
        const bool twoPlayers = mode == PLAYERS_MODE_COOP || mode == PLAYERS_MODE_VERSUS;
        settings.playersMode = twoPlayers ? mode : PLAYERS_MODE_ONE;
    }

    const float maxPlayTime = tweak::fMaxPlayTime.GetFloat();
    const int32_t penX = tweak::iZombiePenGridPosX.GetInt();
    const int32_t penY = tweak::iZombiePenGridPosY.GetInt();
    // The first match wins. A defence object beats everything else; a pen needs both coordinates
    // at 0 or more and a play time above 0. With a time of 60, pen (4, 5) gives the pen mode and
    // pen (-1, 5) the timed mode. With a time of 0, the Survival tweakable picks between survival
    // and free play.
    if (tweak::bIsDefenceObjectGoingToSpawn.GetBool()) {
        settings.gameMode = GAME_MODE_DEFENCE;
    } else if (penX > -1 && penY > -1 && maxPlayTime > 0.0f) {
        settings.gameMode = GAME_MODE_PEN;
        mBinding.roles.decals->AddZombiePen(mBinding.context->CellToWorld(penX, penY), 0);
    } else if (!(penX > -1 && penY > -1) && maxPlayTime > 0.0f) {
        settings.gameMode = GAME_MODE_TIMED;
    } else {
        settings.gameMode = tweak::Survival.GetInt() == 1 ? GAME_MODE_SURVIVAL : GAME_MODE_FREE;
    }

    mLevelSettings.playersMode = settings.playersMode;
    mLevelSettings.maxPlayTime = maxPlayTime;
    if (mBinding.screen != nullptr) {
        Deliver(*mBinding.screen, cScreenMessage::Make<cScreenMessages::MSG_LEVEL_SETTINGS>(mLevelSettings));
    }
}

// ---------------------------------------------------------------------------------------------------------
// The phases

void cGameRules::UpdateIntro(float dt) {
    mPhaseTimer += dt;
    mHud.statusText = STATUS_NONE;
    if (mPhaseTimer <= INTRO_SECONDS) {
        if (mPhaseTimer > GO_SECONDS && mBinding.settings->gameMode != GAME_MODE_PEN) {
            mHud.statusText = STATUS_GO;
        }
        return;
    }

    cPlayer* first = mBinding.roles.roster->GetPlayer(0);
    if (first != nullptr) {
        mBinding.context->SetCameraMode(CAMERA_FOLLOW, first);
    }
    // Runs BeginPlay at once, but UpdateRules gets its first call on the next frame, after the
    // voices below have been set up.
    SetPhase(PHASE_PLAYING);
    if (GetOwner() != nullptr) {
        Deliver(*GetOwner(), cSessionMessage::Make<cSessionMessages::MSG_LEVEL_COUNTER>(tweak::iLevelCounter));
    }
    const cStringTweakable* voices[2] = {&tweak::acStartVoiceCharacter1, &tweak::acStartVoiceCharacter2};
    const cTweakable* delays[2] = {&tweak::fDelayStartVoicePlayer1, &tweak::fDelayStartVoicePlayer2};
    for (int i = 0; i < 2; i++) {
        // An empty sound name means that character has no start voice. Its delay is then left
        // alone, because UpdateRules looks at the delay only while the voice is pending.
        mStartVoicePending[i] = voices[i]->GetString()[0] != 0 ? 1 : 0;
        if (mStartVoicePending[i] != 0) {
            mStartVoiceDelays[i] = delays[i]->GetFloat();
        }
    }
}

// Undoes the freeze set at the level start and clears both respawn timers, including that of a
// missing player.
void cGameRules::BeginPlay() {
    for (int i = 0; i < 2; i++) {
        cPlayer* player = mBinding.roles.roster->GetPlayer(i);
        if (player != nullptr) {
            cPlayerState& state = *mBinding.roles.roster->GetPlayerState(player);
            state.frozen = false;
            state.invulnerable = false;
        }
        mRespawnTimers[i] = 0.0f;
    }
    mHud.statusText = STATUS_NONE;
}

// One frame of play: clocks first, then the level counter, then the end checks and the respawns.
// The clocks must come first because CheckGameOver tests the time budget left by this frame.
void cGameRules::UpdateRules(float dt) {
    cRosterRole& roster = *mBinding.roles.roster;
    const cGameSettings& settings = *mBinding.settings;

    // Set again on every frame of play, because BeginPlay clears it.
    if (DebugFlag(DEBUG_FLAG_INVINCIBLE)) {
        for (int i = 0; i < 2; i++) {
            if (cPlayer* player = roster.GetPlayer(i)) {
                roster.GetPlayerState(player)->invulnerable = true;
            }
        }
    }
    // The timed and pen modes count down. Defence and free play match neither branch, so their
    // budget stands still.
    if (settings.gameMode == GAME_MODE_TIMED || settings.gameMode == GAME_MODE_PEN) {
        mTimeBudget -= dt;
    } else if (settings.gameMode == GAME_MODE_SURVIVAL) {
        // Survival has no budget: its clock shows the time survived, which never runs out.
        mTimeBudget += dt;
    }

    const cStringTweakable* voices[2] = {&tweak::acStartVoiceCharacter1, &tweak::acStartVoiceCharacter2};
    for (int i = 0; i < 2; i++) {
        if (mStartVoicePending[i] == 0) {
            continue;
        }
        mStartVoiceDelays[i] -= dt;
        // The test is strictly below zero, so a delay of 0 plays on the first frame that has a
        // positive dt.
        if (mStartVoiceDelays[i] < 0.0f) {
            mBinding.context->PlaySound(voices[i]->GetString());
            mStartVoicePending[i] = 0;
        }
    }

    mLevelCounterTimer += dt;
    // The timer restarts from 0 and drops any overshoot. At LEVEL_COUNTER_MAX it keeps cycling,
    // but the counter stays where it is and no message is sent.
    if (mLevelCounterTimer >= tweak::fLevelIncTime.GetFloat()) {
        mLevelCounterTimer = 0.0f;
        if (tweak::iLevelCounter.GetInt() < LEVEL_COUNTER_MAX) {
            tweak::iLevelCounter.SetInt(tweak::iLevelCounter.GetInt() + 1, false);
            if (GetOwner() != nullptr) {
                Deliver(*GetOwner(), cSessionMessage::Make<cSessionMessages::MSG_LEVEL_COUNTER_STEP>(tweak::iLevelCounter));
            }
        }
    }

    cPropsRole& props = *mBinding.roles.props;
    const cPropsState* manager = props.GetPropsState();
    // Counts as alive when there is no props state or no defended object, so a level without one
    // cannot be lost this way.
    const bool defenceAlive = manager == nullptr || manager->defendedPresent == 0 || props.IsPropAlive(manager->defended);

    for (int i = 0; i < 2; i++) {
        cPlayer* player = roster.GetPlayer(i);
        if (player == nullptr) {
            continue;
        }
        // Called once per present player. After the first call ends the level, the recorded reason
        // makes the second return at once, but dead players are still updated.
        CheckGameOver(i, defenceAlive);
        if (roster.GetPlayerState(player)->dead) {
            UpdateDeadPlayer(i, player, dt);
        }
    }

    if (cPlayer* first = roster.GetPlayer(0)) {
        mHud.lives = roster.GetPlayerState(first)->lives;
    }
    mHud.levelCounter = tweak::iLevelCounter.GetInt();
}

// Ends the level for lack of time, a lost defence object or lack of lives. The player at index
// must exist, because its lives are read without a null test outside the versus mode.
void cGameRules::CheckGameOver(int index, bool defenceAlive) {
    if (mGameOverReason != GAME_OVER_NONE) {
        return;
    }
    cRosterRole& roster = *mBinding.roles.roster;
    const cGameSettings& settings = *mBinding.settings;
    cPlayer* player = roster.GetPlayer(index);
    cPlayerCharacter* character = player != nullptr ? roster.GetPlayerState(player)->character : nullptr;

    if (mTimeBudget < 0.0f) {
        roster.Die(character, PLAYER_DEATH_TIME_OUT);
        SetPhase(PHASE_ENDED);
        mGameOverReason = GAME_OVER_TIME;
        mBinding.context->PlaySound("GameOverTimed");
    } else if (settings.gameMode == GAME_MODE_DEFENCE && !defenceAlive) {
        roster.Die(character, PLAYER_DEATH_DEFENCE_LOST);
        SetPhase(PHASE_ENDED);
        mGameOverReason = GAME_OVER_DEFENCE;
        mBinding.context->PlaySound(tweak::bIsDefenseObjectKickable.GetBool() ? "GameOverTeddy" : "GameOverDefence");
    }

    bool livesGone = false;
    // Versus ends when both players are at 0 lives, and a missing player also ends it. In the
    // other modes the checked player's lives decide alone, so in co-op one player at 0 is enough
    // even if the other still has 3.
    if (settings.playersMode == PLAYERS_MODE_VERSUS) {
        cPlayer* first = roster.GetPlayer(0);
        cPlayer* second = roster.GetPlayer(1);
        livesGone = first == nullptr || second == nullptr ||
                    (roster.GetPlayerState(first)->lives == 0 && roster.GetPlayerState(second)->lives == 0);
    } else {
        livesGone = roster.GetPlayerState(player)->lives == 0;
    }
    if (livesGone) {
        SetPhase(PHASE_ENDED);
        mGameOverReason = GAME_OVER_LIVES;
        mBinding.context->PlaySound("GameOverFree");
    }
}

// Runs on each frame of play while the player is dead. It holds the body frozen and invulnerable
// and respawns it once the timer passes the tweakable delay. In versus, a player with no lives
// left stays dead.
void cGameRules::UpdateDeadPlayer(int index, cPlayer* player, float dt) {
    cRosterRole& roster = *mBinding.roles.roster;
    cWeaponsRole& weapons = *mBinding.roles.weapons;
    weapons.SetDynamiteKind(roster.GetPlayerState(player)->inventory, 0);
    mRespawnTimers[index] += dt;
    cPlayerState& state = *roster.GetPlayerState(player);
    state.invulnerable = true;
    state.frozen = true;
    const bool staysDead = mBinding.settings->playersMode == PLAYERS_MODE_VERSUS && state.lives == 0;
    if (!staysDead && mRespawnTimers[index] > tweak::kfPlayerRespawnTimer.GetFloat()) {
        mBinding.context->SetDisintegrateAmount(player, 0.0f);
        roster.Respawn(roster.GetPlayerState(player)->character);
    }
    // Comes after the respawn test, so a frame that passes both limits respawns the player first
    // and then restarts the timer.
    if (mRespawnTimers[index] > RESPAWN_WRAP_SECONDS) {
        mRespawnTimers[index] = 0.0f;
    }
}

// Brings the level to rest: zombies wander, fires and giblets go, records are updated and the
// players are stopped. It runs both when the ended phase is entered and from Exit, so it has to
// cope with being called twice for one level.
void cGameRules::LevelFinished(int32_t previousPhase) {
    cRosterRole& roster = *mBinding.roles.roster;
    cCharacterModelsRole& characterModels = *mBinding.roles.characterModels;
    cWeaponsRole& weapons = *mBinding.roles.weapons;
    cPropsRole& props = *mBinding.roles.props;
    cFiresRole& fires = *mBinding.roles.fires;
    cRulesContext& context = *mBinding.context;

    if (mBinding.levelInProgress != nullptr) {
        *mBinding.levelInProgress = 0;
    }
    mBinding.roles.zombies->SetAllWandering();
    fires.ReleaseByKind(0);
    fires.ReleaseByKind(1);
    context.ReleaseGiblets();
    props.StopActiveSwitchEffect();

    // Best score and time are kept for one-player games only. Reaching the old record exactly
    // writes the same value again. The time compared is the one in the HUD record, as last copied
    // by SyncHud.
    if (IsOnePlayer()) {
        if (cPlayer* first = roster.GetPlayer(0)) {
            const uint64_t score = roster.GetPlayerState(first)->score;
            if (score >= context.GetBestScore()) {
                context.SetBestScore(score);
            }
        }
        if (mHud.time >= context.GetBestTime()) {
            context.SetBestTime(mHud.time);
        }
    }

    for (int i = 0; i < 2; i++) {
        cPlayer* player = roster.GetPlayer(i);
        if (player == nullptr) {
            continue;
        }
        // Outside tutorials the players are made to die; in a tutorial they play an ending
        // animation instead.
        if (!IsTutorial()) {
            roster.Die(roster.GetPlayerState(player)->character, PLAYER_DEATH_HIT);
        } else {
            characterModels.PlayAnimOnce(roster.GetModel(roster.GetPlayerState(player)->character), ANIM_TUTORIAL_END, 1.0f, 0.2f,
                                         0.0f, 0.01f);
            context.ResetPlayerAnimationValue(player);
        }
        roster.GetPlayerState(player)->frozen = true;
        // A level that ends straight from the intro leaves this flag as it was.
        if (previousPhase != PHASE_INTRO) {
            roster.GetPlayerState(player)->invulnerable = true;
        }
        cWeaponInventory* inventory = roster.GetPlayerState(player)->inventory;
        weapons.ClearCharges(inventory);
        roster.GetPlayerState(player)->levelOver = true;
        weapons.SetDynamiteKind(inventory, 0);
    }

    // Saved after the best score and time have been updated.
    if (mBinding.save != nullptr) {
        mBinding.save->Save();
    }
    if (context.GetCameraFieldOfView() != SCENE_FIELD_OF_VIEW) {
        context.SetCameraFieldOfView(SCENE_FIELD_OF_VIEW);
    }
}

// Raises the game over state in the HUD record, removes the props, stops the zombies and silences
// the weapon loops. UpdateEnded calls it once per ended level, guarded by mHud.gameOver, which
// StartLevel clears.
void cGameRules::ShowGameOver() {
    mHud.gameOverReason = mGameOverReason;
    mHud.gameOver = 1;
    mHud.statusText = STATUS_GAME_OVER;
    if (cPoolControl* props = cWorldSystems::PoolOf(mBinding.roles.systems.props)) {
        (void)props->ReleaseAll();
    }
    mBinding.roles.zombies->StopAll();
    for (int i = 0; i < 2; i++) {
        if (cPlayer* player = mBinding.roles.roster->GetPlayer(i)) {
            mBinding.roles.roster->SetWeaponLoops(player, WEAPON_LOOPS_SILENCED);
        }
    }
}

// Waits before showing the result and before taking input. For a reason with a delay of 2 seconds,
// the game over text appears just after 2 seconds and the buttons count from 3 seconds on.
void cGameRules::UpdateEnded(float dt) {
    cRulesContext& context = *mBinding.context;
    mPhaseTimer += dt;
    if (context.IsMusicPlaying()) {
        context.StopMusic();
    }
    // Keeps the index inside the four reasons that have a delay; other values use the first.
    const int32_t reason = mGameOverReason >= 0 && mGameOverReason < 4 ? mGameOverReason : 0;
    const float delay = END_DELAYS[reason];
    if (mHud.gameOver == 0 && mPhaseTimer > delay) {
        ShowGameOver();
    }
    if (mPhaseTimer < delay + 1.0f) {
        return;
    }

    // After the last tutorial back does nothing and confirm leaves play.
    const bool lastTutorialDone = mLevelNumber == LAST_TUTORIAL && mHud.tutorialEnded != 0;
    // Back leaves play from a tutorial, without starting the front end music, and replays any
    // other level. Confirm does the reverse: it restarts a tutorial and leaves from any other
    // level.
    if (context.IsActionPressed(ACTION_BACK) && !lastTutorialDone) {
        if (IsTutorial()) {
            FadeAndLeavePlay(false);
        } else {
            SetPhase(PHASE_INTRO);
        }
        context.LaunchGibletBursts(GIBLET_BURSTS, 0.0f, 0.0f, -100.0f);
    }
    if (context.IsActionPressed(ACTION_CONFIRM)) {
        if (IsTutorial() && !lastTutorialDone) {
            HandleMessage(cSessionMessages::MSG_RESTART, 0);
        } else {
            FadeAndLeavePlay(true);
        }
    }
}

// Fader and screen are optional. Without a screen the leave message goes nowhere, but the music is
// still changed if it was asked for.
void cGameRules::FadeAndLeavePlay(bool frontEndMusic) {
    if (mBinding.roles.fader != nullptr) {
        mBinding.roles.fader->SetFaderColour(0, 1.0f, 1.0f, 1.0f, 1.0f);
        mBinding.roles.fader->SetFaderColour(1, 0.5f, 0.5f, 0.5f, 0.5f);
    }
    if (frontEndMusic) {
        mBinding.context->PlayFrontEndMusic();
    }
    if (mBinding.screen != nullptr) {
        mBinding.screen->HandleMessage(cScreenMessages::MSG_LEAVE_PLAY, 0);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Messages

void cGameRules::HandleMessage(uint32_t message, uintptr_t param) {
    // These three are dropped on purpose. Anything else goes to HandleRulesMessage, which ignores
    // messages it has no case for.
    if (message == cSessionMessages::MSG_SILENT_8 || message == cSessionMessages::MSG_SILENT_9 ||
        message == cSessionMessages::MSG_DEFENDED_OBJECT_HIT) {
        return;
    }
    HandleRulesMessage(message, param);
}

// Starts the level again without passing through the ended phase, so the part of LevelFinished
// that updates records and saves is skipped. The clean-up and the player stops are therefore
// repeated here.
void cGameRules::Restart() {
    cRosterRole& roster = *mBinding.roles.roster;
    cWeaponsRole& weapons = *mBinding.roles.weapons;
    mBinding.roles.zombies->SetAllWandering();
    mBinding.roles.fires->ReleaseByKind(0);
    mBinding.roles.fires->ReleaseByKind(1);
    mBinding.roles.props->StopActiveSwitchEffect();
    for (int i = 0; i < 2; i++) {
        cPlayer* player = roster.GetPlayer(i);
        if (player == nullptr) {
            continue;
        }
        cPlayerState& state = *roster.GetPlayerState(player);
        state.frozen = true;
        state.invulnerable = true;
        cWeaponInventory* inventory = roster.GetPlayerState(player)->inventory;
        weapons.ClearCharges(inventory);
        weapons.SetDynamiteKind(inventory, 0);
    }
    // Called for its clean-up. The game over flag and text it sets are cleared again by StartLevel
    // below, before the next SyncHud can send them.
    ShowGameOver();
    static const uint8_t NOT_PAUSED = 1;
    if (mBinding.session != nullptr) {
        Deliver(*mBinding.session, cSessionMessage::Make<cSessionMessages::MSG_PAUSE>(NOT_PAUSED));
    }
    SetPhase(PHASE_INTRO);
}

void cGameRules::HandleRulesMessage(uint32_t message, uintptr_t param) {
    switch (message) {
    case cRulesMessages::MSG_ADD_PLAY_TIME: {
        float extra = 0.0f;
        // The parameter carries the address of a float, not its value, so it must point at a
        // readable float during the call. A negative amount would shorten the time.
        memcpy(&extra, (const void*)param, sizeof(extra));
        mTimeBudget += extra;
        break;
    }
    case cSessionMessages::MSG_RESTART:
        Restart();
        break;
    case cSessionMessages::MSG_TUTORIAL_END:
        mBinding.roles.zombies->SetAllWandering();
        mBinding.roles.fires->ReleaseByKind(0);
        mBinding.roles.fires->ReleaseByKind(1);
        SetPhase(PHASE_ENDED);
        if (mBinding.levelInProgress != nullptr) {
            *mBinding.levelInProgress = 0;
        }
        break;
    case cSessionMessages::MSG_RESULTS: {
        cPlayer* first = mBinding.roles.roster->GetPlayer(0);
        const cPlayerState* state = mBinding.roles.roster->GetPlayerState(first);
        // The medal is awarded before the rewards are worked out, so that one recorded by this
        // call can count towards them. A missing player state scores 0.
        mBinding.context->AwardLevelMedal(state != nullptr ? state->score : 0);
        UnlockRewardsByMedals();
        const int32_t kind = mBinding.settings->levelKind;
        if (kind == LEVEL_KIND_NORMAL || kind == LEVEL_KIND_CHALLENGE) {
            mBinding.context->AwardCompletionRewards(kind);
        }
        break;
    }
    case cSessionMessages::MSG_NEXT_TUTORIAL:
        // Only raises the flag; UpdateTutorialChain acts on it later, from Update.
        tweak::bNextTutorial.SetBool(true, false);
        break;
    case cSessionMessages::MSG_KILL:
        TutorialCount(KILLS, tweak::bTutorialKillCount, tweak::iKillCountTarget, true);
        break;
    case cSessionMessages::MSG_COMBO:
        TutorialCount(COMBOS, tweak::bTutorialComboCount, tweak::iComboCountTarget, false);
        break;
    case cSessionMessages::MSG_REMOTE_EXPLOSIVE:
        TutorialCount(REMOTE_EXPLOSIVES, tweak::bTutorialRemoteExp, tweak::iRemoteExpTarget, false);
        break;
    case cSessionMessages::MSG_BAT_KILL:
        TutorialCount(BAT_KILLS, tweak::bTutorialBatKills, tweak::iBatKillTarget, true);
        break;
    default:
        break;
    }
}

// Counts the event even while its goal is off, so a goal switched on later includes what came
// before. With a target of 10, the tenth event clears the flag and asks for the next tutorial.
void cGameRules::TutorialCount(int counter, cTweakable& flag, cTweakable& target, bool progress) {
    mTutorialCounters[counter]++;
    if (flag.GetBool() && mTutorialCounters[counter] >= target.GetInt()) {
        flag.SetBool(false, false);
        HandleMessage(cSessionMessages::MSG_NEXT_TUTORIAL, 0);
    }
    if (progress) {
        // Read again after the step above, so a goal that has just been met shows 0 of 0 instead
        // of 10 of 10.
        const bool inHand = flag.GetBool();
        mHud.tutorialProgress[0] = inHand ? mTutorialCounters[counter] : 0;
        mHud.tutorialProgress[1] = inHand ? target.GetInt() : 0;
    }
}

// Grants at most one reward per chain in a call. Within a chain, rows whose threshold is not
// reached or whose reward is already held are passed over, and the first one left is unlocked.
// Further rewards wait for the next call, even if the medals would already cover them.
void cGameRules::UnlockRewardsByMedals() {
    if (!IsOnePlayer() || mBinding.save == nullptr) {
        return;
    }
    cProfile& profile = mBinding.save->mProfile;
    const int32_t silver = profile.CountMedals(0, 2) + profile.CountMedals(1, 2);
    const int32_t gold = profile.CountMedals(0, 3) + profile.CountMedals(1, 3);
    const bool allRewards = DebugFlag(cProfile::DEBUG_FLAG_REWARDS_UNLOCKED);

    int doneChain = 0;
    for (int row = 0; row < (int)(sizeof(REWARDS) / sizeof(REWARDS[0])); row++) {
        const RewardRow& reward = REWARDS[row];
        if (reward.chain == doneChain || (reward.gold ? gold : silver) < reward.threshold->GetInt()) {
            continue;
        }
        uint8_t* bytes = profile.GetBytes() + reward.firstByte;
        // With every reward unlocked for the developers nothing is recorded; the music reward still looks
        // at its own first byte.
        const bool locked = allRewards ? row == MUSIC_REWARD && bytes[0] == 0 : bytes[0] == 0;
        if (!locked) {
            continue;
        }
        // Marks the chain as finished, so its remaining rows are skipped.
        doneChain = reward.chain;
        if (allRewards) {
            continue;
        }
        if (mBinding.roles.hud != nullptr) {
            mBinding.roles.hud->PushUnlockNotice(reward.notice);
        }
        for (int i = 0; i < reward.byteCount; i++) {
            bytes[i] = 1;
        }
    }
}

bool cGameRules::IsTutorial() const {
    return mBinding.settings->levelKind == LEVEL_KIND_TUTORIAL;
}

bool cGameRules::IsOnePlayer() const {
    return mBinding.settings->playersMode == PLAYERS_MODE_ONE;
}

// ---------------------------------------------------------------------------------------------------------
// cGameRulesMachine

void cGameRulesMachine::Bind(const cGameRulesBinding& binding) {
    mBinding = binding;
    mRules.Bind(binding);
}

void cGameRulesMachine::StartRules() {
    Start(mTable, RULES_ID);
}

// Handles what the rules send to their owner. HUD records go on to the screen, level counter
// messages go to the world systems, and messages without a case here go to the base state machine.
void cGameRulesMachine::HandleMessage(uint32_t message, uintptr_t param) {
    switch (message) {
    case cSessionMessages::MSG_HUD:
        if (mBinding.screen != nullptr) {
            mBinding.screen->HandleMessage(cScreenMessages::MSG_HUD, param);
        }
        break;
    case cSessionMessages::MSG_LEVEL_COUNTER_STEP:
        // Only a step clears the spawn queues. It then falls through, so a step also announces the
        // counter, just as the first message of a level does.
        mBinding.roles.systems.ResetSpawnQueues();
        [[fallthrough]];
    case cSessionMessages::MSG_LEVEL_COUNTER:
        // The parameter is the address of the level counter tweakable itself, so receivers read
        // its current value.
        mBinding.roles.systems.NotifyLevelCounter((cTweakable*)param, [this](cTweakable* counter) {
            mBinding.context->NotifyLevelScript(counter);
        });
        break;
    case cSessionMessages::MSG_ADD_PLAY_TIME:
        // Translates the session's message into the rules' own one and passes the float's address
        // through unchanged.
        mRules.HandleMessage(cRulesMessages::MSG_ADD_PLAY_TIME, param);
        break;
    default:
        cStateMachine::HandleMessage(message, param);
        break;
    }
}
