/*
 * Ties the program's subsystems together and runs them from start-up to shut-down. The binding
 * methods pass the parts pointers to each other and to the outside roles, many of which may be
 * null. Init sets up heaps and resets the parts, StartupStep is then called repeatedly to load in
 * stages, and Update and Render run the frames. To end, IsReadyForShutdown is polled until it
 * returns true, and Shutdown follows. The step counter, the quit request and the session's pause
 * state decide what each call does, and the small queries at the end answer the parts that hold a
 * link back to the game.
 */
#include "game/core/game/cGame.h"

#include <cstdio>

#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/render/interface/PRenderInterface.h"
#include "game/core/entity/cEntity.h"
#include "game/core/level/script/cScriptRecords.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "game/core/services/cUIRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cWorldSystem.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/tweak/cTweakableRegistry.h"

using namespace VRDX;

namespace {

// Bits of a clear mask, combined with or: both together are 0x3. A viewport clears with the depth
// bit alone.
constexpr uint32_t CLEAR_COLOUR = 0x1;
constexpr uint32_t CLEAR_DEPTH = 0x2;

// The two shared text styles whose per-frame hook the frame runs.
constexpr int32_t UPDATED_TEXT_STYLES[2] = {1, 2};

} // namespace

// The position of a path is the index of the flag it sets: CheckMarkerFiles writes mDebugFlags[i]
// from entry i. Reordering the list would switch on the wrong developer option.
const char* const cGame::MARKER_FILES[MARKER_FILE_COUNT] = {
    "Assets/GameData/Cheats/LEVELSELECT", "Assets/GameData/Cheats/LEVELSUNLOCKED",
    "Assets/GameData/Cheats/SCORE",       "Assets/GameData/Cheats/REWARDSUNLOCKED",
    "Assets/GameData/Cheats/INVINCIBLE",  "Assets/GameData/Cheats/WEAPON",
    "Assets/GameData/Cheats/BUILD",
};

const char* const cGame::LANGUAGE_NAMES[5] = {"English", "French", "Italian", "German", "Spanish"};

// The input and the context receive a reference to a game whose members are still being built, so
// their constructors must not rely on the rest of it.
cGame::cGame() : mInput(*this), mContext(*this) {
    // The record reads the developer switches of this object; nothing else happens here.
    mSaveGame.mProfile.BindDebugFlags(mDebugFlags);
    mAchievements.SetGame(this);
}

cGame& cGame::Get() {
    // Built on the first call, not by a static initializer; destroyed at exit.
    static cGame game;
    return game;
}

// Holds until the next BindOwnParts, which puts the world's own level back. Since Init calls that,
// a different level has to be bound after Init.
void cGame::BindLevel(cLevel* level) {
    mEntities.level = level;
    BindEntities();
}

// Copies the role pointers as they are now, so a role that is replaced later reaches the entities
// only after another call.
void cGame::BindEntities() {
    mEntities.zombies = mRoles.zombies;
    mEntities.decals = mRoles.decals;
    mEntities.fires = mRoles.fires;
    mEntities.gameOverShown = &mGameOverShown;
    mEntities.lightColour = &mLightColour;
    mEntities.frontEndFallback = &mFrontEndFallback;
    cEntity::Bind(&mEntities);
}

cEffectPool::cContext cGame::GetEffectPoolContext() {
    cEffectPool::cContext context;
    context.particles = mRoles.effects;
    context.heaps = &gHeapManager;
    context.scene = &mGlobalResources.GetRenderList();
    return context;
}

cModelPool::cContext cGame::GetModelPoolContext() {
    cModelPool::cContext context;
    context.assets = &mGlobalResources.GetAssetTable();
    context.renderList = &mGlobalResources.GetRenderList();
    context.ioThread = &mIOThread;
    context.files = &mFileDevice;
    context.heaps = &gHeapManager;
    return context;
}

void cGame::BindScreenManager(cScreenManagerLink& screens) {
    // Must be stored first: BindOwnParts passes mpScreens on to the global resources.
    mpScreens = &screens;
    BindOwnParts();
}

void cGame::BindScreenEnvironment(cUIScreenEnvironment* environment) {
    // Kept in the game as well, because BindOwnParts builds the screen binding from scratch and
    // would otherwise lose the environment. The binding is read back and changed in one field,
    // which leaves the others as they were.
    mpScreenEnvironment = environment;
    cScreenBinding screens = mScreenManager.GetBinding();
    screens.environment = environment;
    mScreenManager.Bind(screens);
}

// The rules get pointers to the level-in-progress flag and the viewport count, so they share these
// with the game instead of holding copies. Init calls this with the game's own context.
void cGame::BindRules(cRulesContext& context) {
    cGameRulesBinding binding;
    binding.roles = mRoles;
    binding.context = &context;
    binding.screen = &GetScreenManager();
    binding.save = &mSaveGame;
    binding.settings = &mSettings;
    binding.debugFlags = mDebugFlags;
    binding.levelInProgress = &mLevelInProgress;
    binding.viewportCount = &mViewportCount;
    mSession.Bind(binding);
    mSession.Attach(&GetScreenManager());
}

void cGame::SetRenderInterface(PRenderInterface* renderInterface) {
    mpRenderInterface = renderInterface;
    mGlobalResources.SetRenderInterface(renderInterface);
}

void cGame::SetDetailSwitches(const cTkSettings& settings) {
    mDynamicLights = settings.dynamicLights;
    mGiblets = settings.giblets;
    mDecals = settings.decals;
    mBloom = settings.bloom;
}

void cGame::ApplySettings(const cTkSettings& settings) {
    static_assert(sizeof(mDInputGuid) == sizeof(settings.dinputGuid));
    static_assert(BINDING_COUNT == cTkSettings::BINDING_COUNT);
    SetDetailSwitches(settings);
    mPadMode = settings.padMode;
    mXInputPad = settings.xinputId;
    // The loop bound is the size in bytes, which the first assertion holds equal on both sides;
    // the second does the same for the number of bindings.
    for (size_t i = 0; i < sizeof(mDInputGuid); ++i) {
        mDInputGuid[i] = settings.dinputGuid[i];
    }
    for (int i = 0; i < BINDING_COUNT; ++i) {
        mBindings[i] = settings.bindings[i];
    }
    SetLanguage(settings.language);
    // Rumble is switched on whatever the settings hold; no field of theirs is read for it.
    mRumbleEnabled = 1;
}

// The front end reads the developer switches through the screen binding by these indexes.
static_assert(cScreenBinding::DEVELOPER_LEVEL_SELECT == cGame::DEBUG_LEVEL_SELECT);
static_assert(cScreenBinding::DEVELOPER_LEVELS_UNLOCKED == cGame::DEBUG_LEVELS_UNLOCKED);
static_assert(cScreenBinding::DEVELOPER_REWARDS_UNLOCKED == cGame::DEBUG_REWARDS_UNLOCKED);
static_assert(cScreenBinding::DEVELOPER_BUILD == cGame::DEBUG_BUILD);
static_assert(cScreenBinding::DEVELOPER_FLAG_COUNT == cGame::DEBUG_FLAG_COUNT);

// Runs from BindScreenManager and again from Init, so each binding is rebuilt in full from the
// current members. Anything bound by other means has to be stored in a member to survive a second
// run.
void cGame::BindOwnParts() {
    cWorldBinding world;
    world.roles = mRoles;
    world.ioThread = &mIOThread;
    world.files = &mFileDevice;
    world.heaps = &gHeapManager;
    world.renderList = &mGlobalResources.GetRenderList();
    world.settings = &mSettings;
    world.tint = &mSceneTint;
    world.screen = this;
    mWorld.Bind(world);
    // The level and cameras used from here on belong to the world, which is why the world is bound
    // first.
    mEntities.level = &mWorld.GetLevel();
    BindEntities();

    cScreenBinding screens;
    screens.roles = mRoles;
    screens.context = &mContext;
    screens.settings = &mSettings;
    screens.profile = &mSaveGame.mProfile;
    screens.debugFlags = mDebugFlags;
    screens.environment = mpScreenEnvironment;
    mScreenManager.Bind(screens);

    cCameraContext cameras;
    cameras.roster = mRoles.roster;
    cameras.props = mRoles.props;
    cameras.decals = mRoles.decals;
    cameras.level = &mWorld.GetLevel();
    cameras.settings = &mSettings;
    cameras.worldCameras = &mWorld.GetCameras();
    cameras.screen = this;
    mCameraSystem.Bind(cameras);

    cGlobalResourcesBinding resources;
    resources.world = &mWorld;
    resources.cameras = &mWorld.GetCameras();
    resources.settings = &mSettings;
    resources.decals = mRoles.systems.decals;
    resources.postChain = mRoles.systems.postChain;
    resources.postEffects = mRoles.postEffects;
    resources.ioThread = &mIOThread;
    resources.textStyles = mRoles.textStyles;
    resources.screens = mpScreens;
    resources.session = &mSession;
    mGlobalResources.Bind(resources);
}

// ---------------------------------------------------------------------------------------------------------
// Init

bool cGame::Init(cHeapManager::BlockSource heapSource) {
    // Has to come before the heap set-up: clearing the request later would lose the one made when
    // that fails.
    mQuitRequest = 0;
    mMainThreadId = std::this_thread::get_id();
    // The game core's tweakables join the registry once per program, ahead of any level script, and the
    // subsystems' after them, in subsystem order.
    if (gTweakableRegistry.Find(tweak::sGridDataPath.GetName()) == nullptr &&
        !RegisterCoreTweakables(gTweakableRegistry)) {
        VRDX::printf("cGame::Init: the game's tweakables could not all be registered\n");
    }
    if (mSubsystemTweakablesRegistered == 0) {
        // Set before the attempt, so a failed registration is reported once and not tried again by
        // a later Init.
        mSubsystemTweakablesRegistered = 1;
        if (!RegisterSubsystemTweakables(gTweakableRegistry, mSubsystemTweakables)) {
            VRDX::printf("cGame::Init: the subsystems' tweakables could not all be registered\n");
        }
    }
    bool ready = true;
    if (!gHeapManager.Setup(kGameHeaps, HEAP_COUNT, heapSource)) {
        // Nothing can be loaded without the heaps: the start-up ends at once through the quit request.
        VRDX::printf("cGame::Init: the game's heaps could not be set up; the game quits\n");
        RequestQuit();
        ready = false;
    }
    if (mRoles.textStyles != nullptr) {
        mRoles.textStyles->InitUIObjects();
    }
    BindOwnParts();
    // The session needs its binding before Begin, and the rules binding takes the screen manager,
    // hence this order after BindOwnParts.
    BindRules(mContext);
    mSession.Begin();
    mFileDevice.ResetRootPath();
    if (mRoles.systems.decals != nullptr) {
        mRoles.systems.decals->ResetSystem();
    }
    mGlobalResources.Init(mGlobalDatabase, mIOThread.GetLock());
    mInput.Reset();
    mWorld.Init();
    mSaveGame.Init();
    mControlType = CONTROL_KEYBOARD_MOUSE;      // the first-run options until the record is loaded
    mAimSensitivity = 150;
    mSound.Reset(&mIOThread);
    mStrings.ClearLoaded();
    mIOThread.Init();
    mStartupStep = 0;
    mGameOverShown = 0;
    mLightColour = VRDX::PVector3(1.0f);
    mViewportCount = 1;
    mpMediaRoot = nullptr;
    mMusic.Reset();
    return ready;
}

// ---------------------------------------------------------------------------------------------------------
// Start-up

const char* cGame::LanguageName(int32_t language) {
    // A number outside 0 to 4, negative ones included, falls back to English, so the result is
    // never null.
    return language >= 0 && language < 5 ? LANGUAGE_NAMES[language] : LANGUAGE_NAMES[0];
}

// Depends on ReadFile returning something other than 0 for a file that does not exist; otherwise
// every marker would count as set.
bool cGame::IsMarkerSet(const char* path) {
    // One byte of room: an empty file reads as 0 bytes, anything longer is not a marker.
    uint8_t probe = 0;
    return mFileDevice.ReadFile(path, &probe, sizeof(probe)) == 0;
}

void cGame::CheckMarkerFiles() {
    // Clears the whole array first, so a flag without a marker file cannot keep an older value.
    for (uint8_t& flag : mDebugFlags) {
        flag = 0;
    }
    for (int32_t i = 0; i < MARKER_FILE_COUNT; ++i) {
        mDebugFlags[i] = IsMarkerSet(MARKER_FILES[i]) ? 1 : 0;
    }
}

// Asks the loop to stop and returns without waiting; IsReadyForShutdown is where its end is
// checked.
void cGame::StopIOLoop() { mIOThread.SetRunning(false); }

void cGame::EndStartup() {
    StopIOLoop();
    // From the last step on, RunStartupStep does no more work.
    mStartupStep = LAST_STARTUP_STEP;
}

bool cGame::StartupStep() {
    // Checked ahead of the steps, because step 0 clears the request: one made during Init would
    // otherwise vanish and the load would start without heaps.
    if (mQuitRequest != 0) {
        EndStartup();
        return true;
    }
    return RunStartupStep();
}

// Returns true on the call that ends the start-up, and false both while a step is waiting and on
// calls after the end, so the caller must act on the first true. The counter moves on only when a
// step has succeeded. If the particle assets are not ready, for example, the next call resumes at
// 4 and does not repeat the input set-up or the marker files of step 1. Steps that succeed at once
// fall through within the same call.
bool cGame::RunStartupStep() {
    switch (mStartupStep) {
    // The I/O thread starts here because the resource load of step 1 can stay pending over many
    // calls. The strings are chosen by mLanguage, so the language must be set before this step.
    case 0:
        mQuitRequest = 0;
        mIOThread.Start();
        mFileDevice.ResetRootPath();
        (void)mStrings.Load(&mFileDevice, gHeapManager.GetHeap(HEAP_STRINGS), LanguageName(mLanguage));
        mStartupStep = 1;
        [[fallthrough]];
    case 1: {
        const int32_t loaded = mGlobalResources.Load();
        // The counter is already 1, so the next call asks again without restarting the thread or
        // reloading the strings.
        if (loaded == cGlobalResources::LOAD_PENDING) {
            return false;
        }
        if (loaded != cGlobalResources::LOAD_DONE) {
            // The global scene cannot be had: the game cannot run, so it quits instead of going on half made.
            VRDX::printf("cGame::StartupStep: the global resources could not be loaded (%s); the game quits\n",
                         PError::getErrorString(mGlobalResources.GetFailure()));
            RequestQuit();
            EndStartup();
            return true;
        }
        mInput.Init();
        mSession.Attach(&GetScreenManager());
        CheckMarkerFiles();
        (void)mLeaderboards.Reset();
        mStartupStep = 3;
        [[fallthrough]];
    }
    case 3:
        (void)mAchievements.RequestStats();
        mStartupStep = 4;
        [[fallthrough]];
    case 4:
        // A missing particle system counts as loaded; the same holds for missing text styles in
        // step 5.
        if (mRoles.systems.particles != nullptr && !mRoles.systems.particles->LoadSystemAssets(cScriptNode{})) {
            return false;
        }
        mStartupStep = 5;
        [[fallthrough]];
    case 5:
        if (mRoles.textStyles != nullptr && !mRoles.textStyles->DefineTextStyles()) {
            return false;
        }
        mStartupStep = 6;
        [[fallthrough]];
    case 6: {
        char project[256];
        // The sound system gets a local, writable copy of the project name, cut at 255 characters
        // if it were longer.
        snprintf(project, sizeof(project), "%s", SOUND_PROJECT);
        if (!mSound.Init(project, gHeapManager.GetHeap(HEAP_AUDIO))) {
            return false;
        }
        // Looked up only once the sound system has started, since the music takes its entries from
        // it.
        mMusic.LookUp(mSound);
        mStartupStep = 7;
        [[fallthrough]];
    }
    case 7:
        mWorld.Init();
        mStartupStep = LAST_STARTUP_STEP;
        // Step 8 runs once, as the tail of 7.
        if (mRoles.hud != nullptr) {
            mRoles.hud->InitUnlockNotices();
        }
        return true;
    default:                                    // no step 2; 8 and above are done
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The frame

void cGame::Update(float dt) {
    // Read once, so the whole frame agrees: a pause that arrives through this frame's input still
    // lets the session update and takes hold in the next frame. While paused, the global resources
    // and the session stand still, but sound, input, text styles, particles and screens go on.
    const bool paused = mSession.IsPaused();
    if (!paused) {
        mGlobalResources.Update(dt);
    }
    mIOThread.JoinIfFinished();
    if (mRoles.textStyles != nullptr) {
        for (int32_t style : UPDATED_TEXT_STYLES) {
            mRoles.textStyles->UpdateTextStyle(style, dt);
        }
    }
    mSound.Update(dt);
    mAchievements.UpdateComboTimer(dt);
    mInput.Update(dt);
    if (mRoles.systems.particles != nullptr) {
        mRoles.systems.particles->UpdateSystem(dt);
    }
    if (!paused) {
        mSession.Update(dt);
    }
    // Comes after the input device's own update, so the screens read this frame's input, and after
    // the session, so they act on its new state. It also runs while paused, which lets a menu end
    // the pause.
    mpScreens->UpdateInput(dt, &mInput);
}

void cGame::RenderViewport(int32_t view, int32_t x, int32_t y, int32_t width, int32_t height) {
    // Chosen before anything is drawn, since the session and the global resources render for the
    // current view.
    mWorld.GetCameras().SetCurrentView(view);
    if (mpRenderInterface != nullptr) {
        mpRenderInterface->setViewport(x, y, width, height);
        mpRenderInterface->setScissor(x, y, width, height);
        (void)mpRenderInterface->clear(CLEAR_DEPTH);
    }
    mSession.Render();
    // The global scene is drawn once start-up has ended, and not while play or a level load is
    // current.
    if (mStartupStep >= LAST_STARTUP_STEP && !mpScreens->IsPlayOrLevelLoadCurrent()) {
        (void)mGlobalResources.Render();
    }
}

// The frame clears its targets itself whenever the global resources draw: BeginSceneRender clears colour and
// depth of the target the scene goes to, the window itself or the chain's scene target. In the second case the
// chain's final image covers every pixel of the window and what follows it (the screens) draws without a depth
// test, so the window's colour and depth are never read before they are written: a clear of them before the
// frame would only be overwritten.
uint32_t cGame::GetWindowClearMask() const {
    return mGlobalResources.GetRenderInterface() != nullptr ? 0 : CLEAR_COLOUR | CLEAR_DEPTH;
}

void cGame::Render() {
    mGlobalResources.BeginSceneRender();
    // Without a render interface the size stays 0 and no viewport is set, but the session and the
    // screens are still called.
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rowSize = 0;
    if (mpRenderInterface != nullptr) {
        (void)mpRenderInterface->getViewportSize(&width, &height, &rowSize);
    }
    const bool split =
        mSettings.playersMode != PLAYERS_MODE_ONE && !mWorld.GetCameras().IsActive(cCameraSystem::MODE_MENU);
    if (split) {
        // A window 1280 wide gives two views of 640, at x 0 and x 640, both at full height.
        const int32_t half = (int32_t)(width / 2);
        // Set before the views are drawn, because the rules read this count through the pointer
        // they were bound with.
        mViewportCount = 2;
        RenderViewport(0, 0, 0, half, (int32_t)height);
        RenderViewport(1, half, 0, half, (int32_t)height);
    } else {
        mViewportCount = 1;
        RenderViewport(0, 0, 0, (int32_t)width, (int32_t)height);
    }
    // Undoes the choice of the last viewport: after a split frame, view 1 and the right half would
    // otherwise still apply to the post effects and screens.
    mWorld.GetCameras().SetCurrentView(0);
    if (mpRenderInterface != nullptr) {
        mpRenderInterface->setViewport(0, 0, (int32_t)width, (int32_t)height);
    }
    mGlobalResources.RenderPostEffects();
    mpScreens->Render();
    if (mpRenderInterface != nullptr) {
        (void)mpRenderInterface->endScene();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Shut-down

bool cGame::IsReadyForShutdown() {
    StopIOLoop();
    if (!mIOThread.IsLoopFinished()) {
        return false;
    }
    if (mRoles.imageSets != nullptr) {
        mRoles.imageSets->UnloadAllImageSets();
    }
    (void)mSound.StopAll();
    (void)mFileDevice.PrepareShutdown();
    (void)mInput.PrepareShutdown();
    (void)mpScreens->PrepareShutdown();
    (void)mStrings.PrepareShutdown();
    mQuitRequest = 0;
    return true;
}

// Does not stop or wait for the I/O thread; that is left to IsReadyForShutdown, which must have
// returned true first.
void cGame::Shutdown() {
    mSound.Shutdown();
    mFileDevice.Shutdown();
    mSession.Shutdown();
    mInput.Shutdown();
    mWorld.ReleaseAll();
    mpScreens->Shutdown();
    mSaveGame.Shutdown();
    mStrings.Shutdown();
    mQuitRequest = 0;
}

// ---------------------------------------------------------------------------------------------------------
// What the input device, the achievements and the cameras ask of the game

int32_t cGame::GetControlType() const { return mControlType; }

bool cGame::IsMenuCameraActive() const {
    // The cameras are reached through a non-const accessor, hence the cast. It is valid because
    // the game that Get returns is not a const object.
    return const_cast<cWorld&>(mWorld).GetCameras().IsActive(cCameraSystem::MODE_MENU);
}

bool cGame::IsSessionPaused() const { return mSession.IsPaused(); }

int32_t cGame::GetRulesPhase() const { return const_cast<cGameSession&>(mSession).GetRulesPhase(); }

uint32_t cGame::GetBinding(int32_t index) const {
    // An index outside the table gives 0 instead of reading past the array.
    return index >= 0 && index < BINDING_COUNT ? mBindings[index] : 0;
}

uint32_t cGame::GetCounter(eCounter counter) { return mSaveGame.mProfile.GetCounter((int)counter); }

// Levels and challenges have separate medal tables, so the same index means a different medal
// depending on the flag; SetMedal divides them the same way.
int32_t cGame::GetMedal(bool challenge, int32_t index) {
    const cProfile& profile = mSaveGame.mProfile;
    return challenge ? profile.GetChallengeMedal(index) : profile.GetLevelMedal(index);
}

void cGame::SetMedal(bool challenge, int32_t index, int32_t medal) {
    cProfile& profile = mSaveGame.mProfile;
    if (challenge) {
        profile.SetChallengeMedal(index, medal);
    } else {
        profile.SetLevelMedal(index, medal);
    }
}

// A level's completion reward is remembered in the mark bit of its unlocked byte; a challenge's in the reward
// flags of group C (one byte per challenge with a reward).
bool cGame::IsRewardGiven(bool challenge, int32_t index) {
    const cProfile& profile = mSaveGame.mProfile;
    return challenge ? profile.GetRewardFlag(cProfile::REWARDS_C, index) : profile.IsLevelMarked(index);
}

void cGame::SetRewardGiven(bool challenge, int32_t index) {
    cProfile& profile = mSaveGame.mProfile;
    if (challenge) {
        profile.SetRewardFlag(cProfile::REWARDS_C, index);
    } else {
        profile.SetLevelMark(index);
    }
}

// Without a HUD the answer is false, the same as when the HUD does not take the notice, so the
// caller cannot tell the two apart.
bool cGame::PushUnlockNotice(int32_t notice) { return mRoles.hud != nullptr && mRoles.hud->PushUnlockNotice(notice); }

void cGame::ShowMedalWon(int32_t medal) {
    // Built through the typed message, so the id and the packing of the medal into the parameter
    // come from one definition.
    const cScreenMessage message = cScreenMessage::Make<cScreenMessages::MSG_MEDAL_WON>(medal);
    GetScreenManager().HandleMessage(message.Id(), message.Param());
}

void cGame::Notify(uint32_t message, uintptr_t parameter) { GetScreenManager().HandleMessage(message, parameter); }
