#pragma once

#include <cstdint>
#include <thread>

#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/entity/cEntityBinding.h"
#include "game/core/flow/cGameSession.h"
#include "game/core/flow/cStateMachine.h"
#include "game/core/game/cGameContext.h"
#include "game/core/screens/cScreenManagerLink.h"
#include "heaps/cHeapManager.h"
#include "game/core/music/cMusicCues.h"
#include "game/core/resources/cGlobalResources.h"
#include "game/core/save/cSaveGame.h"
#include "game/core/screens/cScreenManager.h"
#include "game/core/services/cRoles.h"
#include "game/core/tweak/cTweakableRegistry.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/core/world/cWorld.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputFacts.h"
#include "toolkit/Game/Framework/Utilities/Settings/cTkSettings.h"
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundManager.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamAchievements.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamGameLink.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamLeaderboard.h"
#include "toolkit/Game/Framework/Utilities/Strings/cTkStringTable.h"

class cLevel;
class cRulesContext;
class cUIScreenEnvironment;

namespace VRDX {
class PRenderInterface;
}

/*
===============================================================================

    cGame

    The one game object: it holds, by value and for the whole run, every
    piece of game state, and the application drives it (Init, one start-up
    step per frame, then Update and Render every frame, the shut-down
    handshake and Shutdown). It is megabytes large, so it lives in static
    storage only: Get builds it on its first call (the application makes
    that call at start-up) and it lasts until the program exits. Nothing
    can build one on a stack.

    Its members come in a fixed construction order; each constructor only
    builds its members in place and clears fields. Nothing is taken from
    the heaps or the engine until Init. The neighbouring subsystems are
    reached through their roles, which the program binds once at start-up
    (BindRoles, before Init); until then every role pointer is null.

        cGame& game = cGame::Get();
        game.BindRoles(roles);                  // one object per role (cRoles)
        game.SetLanguage(settings.language);
        game.Init();
        game.SetMediaRoot(".");
        game.SetRenderInterface(renderInterface);
        ...
        if (game.GetStartupStep() < 8) { game.StartupStep(); }   // every frame
        game.Update(dt);
        game.Render();
        ...
        while (!game.IsReadyForShutdown()) { ...next pass... }
        game.Shutdown();

    Start-up steps (StartupStep): 0 the input/output thread, the file
    root and the string table of the language; 1 the global resources
    (polled), then the input device, the session's screen manager, the
    developer marker files and the leaderboards; 3 the statistics request;
    4 the particles (polled); 5 the fonts and text styles (polled); 6 the
    sound project (polled) and the 14 music cues; 7 the world; 8 the unlock
    notices. A completed step goes on to the next in the same call; there
    is no step 2. A quit request stops the input/output loop and jumps to
    8; so does a loader that fails (its engine error is printed).

    Developer marker files below "Assets/GameData/Cheats/" set their
    debug flag only when the file exists and is empty.

    The game object is also what the input device, the achievements and
    the camera modes ask about the game (cTkInputFacts, cSteamGameLink,
    cCameraMessageSink).

===============================================================================
*/
class cGame : public cTkInputFacts, public cSteamGameLink, public cCameraMessageSink {
public:
    static constexpr int BINDING_COUNT = 29;
    static constexpr int DEBUG_FLAG_COUNT = 8;
    static constexpr int GUID_TEXT_SIZE = 40;       // the settings' GUID text: 39 characters and the zero
    static constexpr int32_t LAST_STARTUP_STEP = 8;
    static constexpr int MUSIC_CUE_COUNT = cMusicCues::CUE_COUNT;

    // The developer marker files, in the order they are checked; each sets the debug flag of its index.
    enum eDebugFlag : int32_t {
        DEBUG_LEVEL_SELECT = 0,
        DEBUG_LEVELS_UNLOCKED = 1,
        DEBUG_SCORE = 2,
        DEBUG_REWARDS_UNLOCKED = 3,
        DEBUG_INVINCIBLE = 4,
        DEBUG_WEAPON = 5,
        DEBUG_BUILD = 6,
        MARKER_FILE_COUNT = 7,
    };
    static const char* const MARKER_FILES[MARKER_FILE_COUNT];
    static const char* const LANGUAGE_NAMES[5];
    static constexpr const char* SOUND_PROJECT = "ASSETS/GAMEDATA/AUDIO/GRX.fev";
    static constexpr const char* STRINGS_PATH = "Assets/GameData/Strings/%s.lng";

    static cGame& Get();

    cGame(const cGame&) = delete;
    cGame& operator=(const cGame&) = delete;

    virtual void RequestQuit() { mQuitRequest = 1; }

    void BindRoles(const cRoles& roles) {
        mRoles = roles;
        BindEntities();
    }
    const cRoles& GetRoles() const { return mRoles; }
    // What the managers' effect pools work with: the bound world objects' particle manager, the game's heaps
    // and the global scene (through the game's render list). Their asset loaders bind each pool to it.
    cEffectPool::cContext GetEffectPoolContext();
    // What a model pool works with: the global resources' asset table and render list, the game's
    // input/output thread, file device and heaps.
    cModelPool::cContext GetModelPoolContext();
    // The level that entities are listed in (the world's, once it is there); null: none. The entities reach
    // it, the zombie and world object seams and the game-over byte through the game's entity binding.
    void BindLevel(cLevel* level);
    cLevel* GetLevel() const { return mEntities.level; }

    // The screen manager as the game drives it: the game's own (it hears nothing until its Init), or another
    // that a test binds in its place, before Init, until UseOwnScreenManager.
    void BindScreenManager(cScreenManagerLink& screens);
    void UseOwnScreenManager() { BindScreenManager(mOwnScreens); }
    // The screens' environment (their sounds, typed characters and pad) in the own screen manager's binding,
    // kept there whenever the game binds it again; null: none.
    void BindScreenEnvironment(cUIScreenEnvironment* environment);
    cScreenManagerLink& GetScreens() { return *mpScreens; }
    cStateMachine& GetScreenManager() { return mpScreens->GetMachine(); }
    // Hands the session and its rules the bound roles, the screen manager, the progress record and the
    // game's settings; the context reaches the world and the program. Init binds the game's own context.
    void BindRules(cRulesContext& context);
    // The engine database of the global scene ("GlobalDB"), made by the application before Init.
    void SetGlobalDatabase(VRDX::PDatabaseKey database) { mGlobalDatabase = database; }
    // The render interface of the frames (also the global resources').
    void SetRenderInterface(VRDX::PRenderInterface* renderInterface);

    void SetLanguage(int32_t language) { mLanguage = language; }
    // The live control-type word: 4 is pad control, anything else is kept as 3 (keyboard and mouse).
    void SetControlType(int32_t type) { mControlType = type == CONTROL_PAD ? CONTROL_PAD : CONTROL_KEYBOARD_MOUSE; }
    void SetMediaRoot(const char* root) { mpMediaRoot = root; }

    // The application's calls.
    // False when the heaps could not be set up: the quit request is set and start-up ends at its next step.
    // heapSource gives the heaps' block (the C heap when null).
    bool Init(cHeapManager::BlockSource heapSource = nullptr);
    bool StartupStep();
    void Update(float dt);
    // What the window's clear at the start of a frame must take before Render (the render interface's clear mask).
    uint32_t GetWindowClearMask() const;
    void Render();
    bool IsReadyForShutdown();
    void Shutdown();

    // The language's name of the string tables: "English" for an index outside 0..4.
    static const char* LanguageName(int32_t language);
    // A marker file sets its flag: it exists and is empty.
    bool IsMarkerSet(const char* path);
    void CheckMarkerFiles();
    bool IsMainThread() const { return std::this_thread::get_id() == mMainThreadId; }

    // The settings file's values: the detail switches, the pad mode, the pad's identity, the bindings and the
    // language; rumble on.
    void ApplySettings(const cTkSettings& settings);
    // The detail switches alone (dynamic lights, giblets, decals, bloom).
    void SetDetailSwitches(const cTkSettings& settings);
    // What the world objects read where it stands: the detail switches (1 on, 0 off) and the quit request.
    const uint8_t& GetDecalsSwitch() const { return mDecals; }
    const uint8_t& GetGibletsSwitch() const { return mGiblets; }
    const uint8_t& GetDynamicLightsSwitch() const { return mDynamicLights; }
    const uint8_t& GetQuitRequest() const { return mQuitRequest; }
    bool IsQuitRequested() const { return mQuitRequest != 0; }
    // 0 to LAST_STARTUP_STEP; LAST_STARTUP_STEP: running.
    int32_t GetStartupStep() const { return mStartupStep; }
    bool IsDebugFlagSet(int32_t flag) const { return flag >= 0 && flag < DEBUG_FLAG_COUNT && mDebugFlags[flag] != 0; }
    int32_t GetAimSensitivity() const { return mAimSensitivity; }
    void SetAimSensitivity(int32_t sensitivity) { mAimSensitivity = sensitivity; }
    int32_t GetLanguage() const { return mLanguage; }
    const char* GetMediaRoot() const { return mpMediaRoot; }
    // The views the last frame drew: 1, or 2 in split screen.
    int32_t GetViewportCount() const { return mViewportCount; }
    // The game-over mark the HUD screens write and the entities read.
    uint8_t& GetGameOverMark() { return mGameOverShown; }
    const VRDX::PVector3& GetLightColour() const { return mLightColour; }
    const VRDX::PVector3& GetFrontEndFallback() const { return mFrontEndFallback; }
    // The subsystems' tweakable registrations, filled by the composition before the first Init.
    void SetSubsystemTweakables(const cSubsystemTweakables& tweakables) { mSubsystemTweakables = tweakables; }

    // The parts, each by reference: the composition wires them, the application and the links drive them.
    cWorld& GetWorld() { return mWorld; }
    cGameSession& GetSession() { return mSession; }
    cGameSettings& GetSettings() { return mSettings; }
    cTkInputDevice& GetInput() { return mInput; }
    cTkSoundManager& GetSound() { return mSound; }
    cSaveGame& GetSaveGame() { return mSaveGame; }
    cTkStringTable& GetStrings() { return mStrings; }
    cSteamAchievements& GetAchievements() { return mAchievements; }
    cSteamLeaderboard& GetLeaderboards() { return mLeaderboards; }
    cTkIOThread& GetIOThread() { return mIOThread; }
    cTkPCFileDevice& GetFileDevice() { return mFileDevice; }
    cGlobalResources& GetGlobalResources() { return mGlobalResources; }
    cCameraSystem& GetCameraSystem() { return mCameraSystem; }
    cSceneTint& GetSceneTint() { return mSceneTint; }
    // The game's own screen manager (GetScreenManager: the one the game drives, which a test may replace).
    cScreenManager& GetOwnScreenManager() { return mScreenManager; }
    // The rules' and the screens' view of the game.
    cGameContext& GetContext() { return mContext; }

    // cTkInputFacts
    int32_t GetControlType() const override;
    bool IsMenuCameraActive() const override;
    bool IsSessionPaused() const override;
    int32_t GetRulesPhase() const override;
    uint32_t GetPadMode() const override { return mPadMode; }
    uint32_t GetXInputId() const override { return mXInputPad; }
    const char* GetDInputGuid() const override { return mDInputGuid; }
    uint32_t GetBinding(int32_t index) const override;
    bool IsRumbleSwitchOn() const override { return mRumbleEnabled != 0; }

    // cSteamGameLink
    int32_t GetPlayersMode() override { return mSettings.playersMode; }
    int32_t GetLevelKind() override { return mSettings.levelKind; }
    int32_t GetLevelIndex() override { return mWorld.mLevelNumber; }
    int32_t GetDifficulty() override { return mWorld.mDifficulty; }
    bool AreAllLevelsUnlockedForDebug() override { return mDebugFlags[DEBUG_LEVELS_UNLOCKED] != 0; }
    uint32_t GetCounter(eCounter counter) override;
    int32_t GetMedal(bool challenge, int32_t index) override;
    void SetMedal(bool challenge, int32_t index, int32_t medal) override;
    bool AllLevelsUnlocked() override { return mSaveGame.mProfile.AllLevelsUnlocked(); }
    bool AllChallengesUnlocked() override { return mSaveGame.mProfile.AllChallengesUnlocked(); }
    bool AllMedalsAtLeast(int32_t medal) override { return mSaveGame.mProfile.AllMedalsAtLeast(medal); }
    bool IsRewardGiven(bool challenge, int32_t index) override;
    void SetRewardGiven(bool challenge, int32_t index) override;
    bool PushUnlockNotice(int32_t notice) override;
    void ShowMedalWon(int32_t medal) override;

    // cCameraMessageSink: a camera mode's message to the screen manager.
    void Notify(uint32_t message, uintptr_t parameter) override;

private:
    // The game's own view of itself for the rules and the screens; the tests' peer.
    friend class cGameContext;
    friend class cGameTestPeer;

    cGame();
    virtual ~cGame() = default;

    // The game's own screen manager as the game drives it.
    class cOwnScreens final : public cScreenManagerLink {
    public:
        explicit cOwnScreens(cScreenManager& manager) : mManager(manager) {}
        cStateMachine& GetMachine() override { return mManager; }
        void Init() override { mManager.Init(); }
        void AttachSession(cGameSession* session) override { mManager.AttachSession(session); }
        void UpdateInput(float dt, cTkInputDevice* input) override { mManager.UpdateInput(dt, input); }
        void Render() override { mManager.Render(); }
        bool IsPlayOrLevelLoadCurrent() override {
            return mManager.IsCurrentRow(cScreenManager::ROW_GAMEPLAY) ||
                   mManager.IsCurrentRow(cScreenManager::ROW_FRONT_END);
        }
        bool PrepareShutdown() override {
            mManager.PrepareShutdown();
            return true;
        }
        void Shutdown() override { mManager.Shutdown(); }

    private:
        cScreenManager& mManager;
    };

    void BindOwnParts();
    void BindEntities();
    bool RunStartupStep();
    void EndStartup();
    void StopIOLoop();
    void RenderViewport(int32_t view, int32_t x, int32_t y, int32_t width, int32_t height);

    // Members in declaration order (the order of construction).
    uint8_t mQuitRequest = 0;
    uint8_t mDynamicLights = 0;                 // detail switches from the settings file
    uint8_t mGiblets = 0;
    uint8_t mDecals = 0;
    uint8_t mBloom = 0;
    uint8_t mRumbleEnabled = 0;
    uint32_t mPadMode = 0;
    uint32_t mXInputPad = 0;
    char mDInputGuid[GUID_TEXT_SIZE] = {};
    uint32_t mBindings[BINDING_COUNT] = {};
    int32_t mStartupStep = 0;                   // 0 to 8; 8: running
    cGlobalResources mGlobalResources;          // the global scene, its loader and its per-frame half
    cGameSession mSession;
    cGameSettings mSettings;
    cCameraSystem mCameraSystem;                // the views' cameras
    cTkPCFileDevice mFileDevice;
    cTkInputDevice mInput;
    cWorld mWorld;                              // the level and everything that lives in it
    cScreenManager mScreenManager;              // the screen groups and their flow
    cTkSoundManager mSound;
    cSaveGame mSaveGame;
    cTkStringTable mStrings;
    cSteamLeaderboard mLeaderboards;
    cSteamAchievements mAchievements;
    std::thread::id mMainThreadId;
    cTkIOThread mIOThread;
    cMusicCues mMusic;                          // the 14 music cues and the current one
    const char* mpMediaRoot = nullptr;
    int32_t mLanguage = 0;                      // 0 English, 1 French, 2 Italian, 3 German, 4 Spanish
    // The options in force, apart from the progress record that stores them: the control-type word the input
    // facts answer (3 or 4) and the aiming sensitivity the players' mouse aim reads. The options pages and the
    // start-up's record load write them.
    int32_t mControlType = CONTROL_KEYBOARD_MOUSE;
    int32_t mAimSensitivity = 150;
    uint8_t mDebugFlags[DEBUG_FLAG_COUNT] = {};
    uint8_t mGameOverShown = 0;
    int32_t mViewportCount = 1;
    cSceneTint mSceneTint;                      // blackened by the weather, back to its base in the world update
    uint8_t mLevelInProgress = 0;               // set by the level start, cleared when play ends
    // The scene lights' colour: (1, 1, 1), raised during a rampage; back to white at each Init.
    VRDX::PVector3 mLightColour = VRDX::PVector3(1.0f);
    // Where the front-end zombies' death slide looks when player slot 0 holds no player.
    VRDX::PVector3 mFrontEndFallback = VRDX::PVector3(0.0f);
    // The subsystems' tweakable registrations, run once by the first Init after the core's (the composition
    // fills them before).
    cSubsystemTweakables mSubsystemTweakables;
    uint8_t mSubsystemTweakablesRegistered = 0;
    cGameContext mContext;                      // the rules' and the screens' view of the game

    cRoles mRoles;
    cEntityBinding mEntities;
    cOwnScreens mOwnScreens{mScreenManager};
    cScreenManagerLink* mpScreens = &mOwnScreens;
    VRDX::PRenderInterface* mpRenderInterface = nullptr;
    VRDX::PDatabaseKey mGlobalDatabase = 0;
    cUIScreenEnvironment* mpScreenEnvironment = nullptr;
};
