#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/flow/cStateMachine.h"
#include "game/core/services/cRoles.h"

class cPlayer;
class cSaveGame;
class cTweakable;
struct cGameSettings;

/*
===============================================================================

    cRulesContext

    What the rules ask of the world and the program around them beyond the
    subsystem seams: the world's update, unload and records, its camera
    system, the tutorial script chain, the global scene, the first pad,
    sounds and music, and the medal award of a finished level. The game
    object binds it over the world, the sound manager and the music
    player; tests bind a recording one.

===============================================================================
*/
class cRulesContext {
public:
    // World.
    virtual void UpdateWorld(float dt) = 0;
    virtual void UnloadWorld() = 0;
    virtual int32_t GetLevelNumber() = 0;
    virtual uint64_t GetBestScore() = 0;
    virtual void SetBestScore(uint64_t score) = 0;
    virtual float GetBestTime() = 0;
    virtual void SetBestTime(float time) = 0;
    virtual void SetCameraMode(int32_t mode, cPlayer* player) = 0;
    virtual float GetCameraFieldOfView() = 0;  // degrees, of the global scene camera
    virtual void SetCameraFieldOfView(float degrees) = 0;   // and updates its projection
    virtual void RenderScene(int32_t viewports) = 0;
    virtual void ReleaseGiblets() = 0;          // every giblet, and the world's giblet count cleared
    virtual void LaunchGibletBursts(int32_t count, float x, float y, float z) = 0;
    virtual void SetDisintegrateAmount(cPlayer* player, float amount) = 0;
    virtual void ResetPlayerAnimationValue(cPlayer* player) = 0;

    // The tutorial chain.
    virtual void StartIOThread() = 0;
    virtual void StopIOThread() = 0;            // its running flag cleared under its lock
    virtual void ClearLevelLoaded() = 0;        // under the world's lock
    virtual bool LoadScriptAsync(const char* path) = 0;     // true once loaded
    virtual void RunLevelStartWalk() = 0;       // walker mode 2, tweakables reset (forced), walk, mode 0
    virtual void NotifyLevelScript(cTweakable* levelCounter) = 0;

    // The level start.
    virtual void ReleaseRain() = 0;
    virtual void StartRain() = 0;               // the rain system's level state
    virtual void SetRainOn() = 0;
    virtual void FreeLoadedSoundData() = 0;
    virtual void RunStartOfPlayWalk() = 0;      // walker mode 1, unlocked tweakables reset, walk, mode 0
    virtual bool FindPlayerStart(int32_t* cellX, int32_t* cellY) = 0;  // the first spawn entry of kind 0
    virtual VRDX::PVector3 GetLevelOrigin() = 0;
    virtual VRDX::PVector3 CellToWorld(int32_t cellX, int32_t cellY) = 0;
    virtual void SetLevelNumber(int32_t level) = 0;
    virtual void PlayMusicTrack(const char* name) = 0;

    // Input (the first pad), sounds and music.
    virtual bool IsActionPressed(int32_t action) = 0;
    virtual void PlaySound(const char* event) = 0;
    virtual bool IsMusicPlaying() = 0;
    virtual void StopMusic() = 0;
    virtual void PlayFrontEndMusic() = 0;

    // Results: the level's medal (records it, tells the screens, queues its notice) and the rewards of a
    // first completion.
    virtual void AwardLevelMedal(uint64_t score) = 0;
    virtual void AwardCompletionRewards(int32_t levelKind) = 0;

    virtual ~cRulesContext() = default;
};

// The record the rules publish to the HUD every frame (by address).
struct cHudRecord {
    float health = 0.0f;
    int32_t lives = 0;
    uint64_t score = 0;
    int32_t streak = 0;
    int32_t weaponCharge = -1;
    const char16_t* statusText = u"";           // never null when sent
    uint8_t gameOver = 0;
    float time = 0.0f;
    float dynamite = 0.0f;
    uint8_t debugCounter = 0;
    int32_t levelCounter = 0;
    int32_t gameOverReason = 0;
    uint8_t tutorialEnded = 0;
    int32_t medalThresholds[4] = {};
    int32_t tutorialProgress[2] = {};
};

// Message 3 to the screen manager (by address): the level's players mode and play time.
struct cLevelSettingsMessage {
    int32_t playersMode = 0;
    float maxPlayTime = 0.0f;
};

// What the rules work with; bound once before the session starts. debugFlags and levelInProgress belong
// to the game object.
struct cGameRulesBinding {
    cRoles roles;
    cRulesContext* context = nullptr;
    cStateMachine* screen = nullptr;            // the screen manager
    cStateMachine* session = nullptr;
    cSaveGame* save = nullptr;
    cGameSettings* settings = nullptr;
    const uint8_t* debugFlags = nullptr;
    uint8_t* levelInProgress = nullptr;
    const int32_t* viewportCount = nullptr;     // null: one
};

/*
===============================================================================

    cGameRulesBase, cGameRules

    How a level is played: the intro count-in (phase 0, six seconds, the
    last one showing "Go!"), play (phase 2) with the level-counter clock
    that drives the script's waves and the game-over checks of each game
    mode, and the end (phase 1) with its records, the game-over display,
    retry and quit. They also count the tutorial tasks, run the tutorial
    chain and unlock the rewards that medals earn.

    The rules are the one state of cGameRulesMachine, which the session's
    in-game state starts each time play begins: Init, then Enter, which
    starts the intro. Every frame they update the world, run their phase
    and send the HUD record to the screen manager.

    Messages to the rules (param an address unless said):
        4   time budget += the f32 at param
        36  restart the level        37  end of a tutorial
        38  results                  41  next tutorial
        42  kill  43  combo  44  remote explosive  45  bat kill

===============================================================================
*/
class cGameRulesBase : public cState {
public:
    enum ePhase : int32_t { PHASE_INTRO = 0, PHASE_ENDED = 1, PHASE_PLAYING = 2 };
    enum eGameOver : int32_t { GAME_OVER_NONE = 0, GAME_OVER_LIVES = 1, GAME_OVER_DEFENCE = 2, GAME_OVER_TIME = 3 };

    static constexpr float INTRO_SECONDS = 6.0f;
    static constexpr float GO_SECONDS = 5.0f;
    static constexpr int32_t LEVEL_COUNTER_MAX = 10000;
    static constexpr float END_DELAYS[4] = {0.0f, 3.5f, 1.5f, 1.5f};
    static constexpr float RESPAWN_WRAP_SECONDS = 3.0f;
    static constexpr float SCENE_FIELD_OF_VIEW = 38.2309f;
    static constexpr int32_t LAST_TUTORIAL = 7;

    void Bind(const cGameRulesBinding& binding) { mBinding = binding; }

    void Init() override;
    void Render() override;

    virtual void StartLevel() = 0;
    virtual void LevelFinished(int32_t previousPhase) = 0;
    virtual void BeginPlay() = 0;
    virtual void SetPhase(int32_t phase);
    virtual void UpdateIntro(float dt) = 0;
    virtual void UpdateEnded(float dt) = 0;
    virtual void UpdateRules(float dt) = 0;
    virtual void RenderIntro() {}
    virtual void RenderPlaying() {}
    virtual void RenderEnded() {}

    int32_t GetPhase() const { return mPhase; }
    float GetPhaseTimer() const { return mPhaseTimer; }
    float GetTimeBudget() const { return mTimeBudget; }
    int32_t GetGameOverReason() const { return mGameOverReason; }
    const cHudRecord& GetHud() const { return mHud; }

protected:
    // The per-frame operation and render hook of the phase that SetPhase last entered; none after Init.
    void RunPhaseUpdate(float dt);
    void RunPhaseRender();

    cGameRulesBinding mBinding;
    float mPhaseTimer = 0.0f;
    cHudRecord mHud;
    int32_t mPhase = PHASE_ENDED;
    float mTimeBudget = 0.0f;
    float mLevelCounterTimer = 0.0f;
    uint64_t mMedalThresholds[4] = {};
    int32_t mLevelNumber = 0;
    float mRespawnTimers[2] = {};
    int32_t mGameOverReason = GAME_OVER_NONE;
    float mStartVoiceDelays[2] = {};
    uint8_t mStartVoicePending[2] = {};
    uint8_t mTutorialLoadPending = 0;
    uint8_t mSpare = 0;
    int32_t mTutorialCounters[5] = {};          // kills, spare, combos, remote explosives, bat kills
    int32_t mPhaseHooks = -1;                   // the phase whose hooks run; -1 none
};

class cGameRules : public cGameRulesBase {
public:
    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Exit(cState* next, uintptr_t param) override;     // the level ends: the world unloads
    void Init() override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;

    void StartLevel() override;
    // Players mode and game mode from the level's tweakables; tells the screen manager (message 3).
    void ReadLevelSettings();
    void LevelFinished(int32_t previousPhase) override;
    void BeginPlay() override;
    void UpdateIntro(float dt) override;
    void UpdateEnded(float dt) override;
    void UpdateRules(float dt) override;

    // Unlocks, in each of the three reward chains, the first reward whose medal count is reached and
    // which is still locked.
    void UnlockRewardsByMedals();

private:
    void HandleRulesMessage(uint32_t message, uintptr_t param);
    void SyncHud();
    void UpdateTutorialChain();
    void CheckGameOver(int player, bool defenceAlive);
    void UpdateDeadPlayer(int player, cPlayer* record, float dt);
    void ShowGameOver();
    void Restart();
    void FadeAndLeavePlay(bool frontEndMusic);
    bool IsTutorial() const;
    bool IsOnePlayer() const;
    bool DebugFlag(int i) const { return mBinding.debugFlags != nullptr && mBinding.debugFlags[i] != 0; }
    void TutorialCount(int counter, cTweakable& flag, cTweakable& target, bool progress);
    void PlacePlayer(int index, cPlayer* player);

    cLevelSettingsMessage mLevelSettings;       // message 3's record
};

/*
===============================================================================

    cGameRulesMachine

    The rules' own machine: one state, the rules. It carries the HUD
    record to the screen manager (4 goes on as 2), resets the spawn queues
    on a level-counter tick (5) and notifies the spawners of the level
    counter (6: zombies, weapons, props, the level script, pick-ups, in
    that order); 7 reaches the rules as 4 (a pick-up's extra time). Its
    Shutdown does nothing.

===============================================================================
*/
class cGameRulesMachine : public cStateMachine {
public:
    static constexpr uint64_t RULES_ID = cStateMachine::MakeStateId("cGameRules");

    void Bind(const cGameRulesBinding& binding);
    void StartRules();                          // Start with the one-row table: the rules' Init and Enter

    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Shutdown() override {}

    cGameRules& GetRules() { return mRules; }

private:
    cGameRulesBinding mBinding;
    cGameRules mRules;
    cStateTableRow mTable[2] = {{RULES_ID, &mRules, 0}, {0, nullptr, 0}};
};
