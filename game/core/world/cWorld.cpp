/*
 * Brings a level from script file to play, steps it each frame and takes it down again. Load
 * queues the script read on the input/output thread, waits on two flags shared with that job, then
 * lets RunState climb through the states, resuming where the last call stopped. The systems are
 * reached through Walk or, while loading, through a step index that survives between frames. Init
 * must follow the binding, and a level in play must go through Unload before the next Load, which
 * parses a new script only from the initial or unloaded state.
 */
#include "game/core/world/cWorld.h"

#include <cstring>

#include "heaps/cHeap.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "game/core/services/cUIRoles.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/tweak/cTweakableRegistry.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

namespace {

// "NONE" names no file: an exact compare of the five bytes, its terminating zero included.
const char* FileOrNull(const char* value) {
    return value == nullptr || std::memcmp(value, "NONE", 5) == 0 ? nullptr : value;
}

} // namespace

// The clamp on either side stops a channel exactly on its base, so a long frame cannot overshoot
// it.
void cSceneTint::Recover(float dt) {
    for (int i = 0; i < 3; ++i) {
        // The step scales with the base, so channels with different bases arrive together: base
        // 0.8 and dt 0.1 give 0.16, five steps from black.
        const float step = (base[i] < 0.0f ? -base[i] : base[i]) * dt / RECOVERY_SECONDS;
        if (colour[i] < base[i]) {
            colour[i] = colour[i] + step < base[i] ? colour[i] + step : base[i];
        } else if (colour[i] > base[i]) {
            colour[i] = colour[i] - step > base[i] ? colour[i] - step : base[i];
        }
    }
}

cWorld::cWorld() : mLevelScript(nullptr) {
    // Until the program binds its order, the world walks its own systems alone.
    (void)mSystems.Add(WORLD_STEP_RESET, {&mWeather});
    (void)mSystems.Add(WORLD_STEP_LOAD, {&mWeather});
    (void)mSystems.Add(WORLD_STEP_UPDATE, {&mMenuClock, &mWeather});
    (void)mSystems.Add(WORLD_STEP_UNLOAD, {&mWeather});
}

void cWorld::Bind(const cWorldBinding& binding) {
    mBinding = binding;
    if (binding.ioThread != nullptr) {
        // Must not happen while a read runs: the job and the main thread would then guard the same
        // flags with different locks.
        mpLoaderLock = binding.ioThread->GetLock();
        if (binding.files != nullptr && binding.heaps != nullptr) {
            mLevel.Bind(*binding.ioThread, *binding.files, *binding.heaps, binding.renderList,
                        binding.roles.characterModels);
        }
    }
    // The cameras get pointers to the world's own level and camera system, which is one reason the
    // world cannot be copied.
    cCameraContext context;
    context.roster = binding.roles.roster;
    context.props = binding.roles.props;
    context.decals = binding.roles.decals;
    context.level = &mLevel;
    context.settings = binding.settings;
    context.worldCameras = &mCameras;
    context.screen = binding.screen;
    context.weather = binding.roles.weather;
    mCameras.Bind(context);
}

bool cWorld::IsScriptLoaded() const {
    VRDX::PSpinLockScope guard(*mpLoaderLock);
    return mbScriptLoaded;
}

void cWorld::SetScriptLoaded(bool loaded) {
    VRDX::PSpinLockScope guard(*mpLoaderLock);
    mbScriptLoaded = loaded;
}

bool cWorld::IsScriptLoading() const {
    VRDX::PSpinLockScope guard(*mpLoaderLock);
    return mbScriptLoading;
}

void cWorld::SetScriptLoading(bool loading) {
    VRDX::PSpinLockScope guard(*mpLoaderLock);
    mbScriptLoading = loading;
}

void cWorld::Init() {
    mLevel.Reset();
    Walk(WORLD_STEP_RESET, [](cWorldSystem& system) { system.ResetSystem(); });
    mLevelCounterTimer = 0.0f;
    mState = STATE_INITIAL;
    mLoadStep = 0;
    SetScriptLoading(false);
    SetScriptLoaded(false);
    mbUnloading = false;
    mbReadQueued = false;
    mbNotReady = true;
}

// The loading flag goes up before the job is queued, since the job may run to its end before
// AddJob returns. Raised afterwards, it would overwrite the job's own clearing and Load would wait
// forever.
bool cWorld::QueueScriptRead() {
    SetScriptLoading(true);
    mbReadQueued = mBinding.ioThread != nullptr && mBinding.ioThread->AddJob(LoadScriptJob, (uintptr_t)this, 0) >= 0;
    if (!mbReadQueued) {
        SetScriptLoading(false);                // a full queue: asked again on the next call
    }
    return mbReadQueued;
}

void cWorld::LoadScriptJob(uintptr_t world, uintptr_t) { ((cWorld*)world)->ReadScriptFile(); }

void cWorld::ReadScriptFile() {
    int32_t size = -1;
    if (mBinding.files != nullptr && mpScriptBuffer != nullptr && mpScriptPath != nullptr) {
        // A negative or zero size stands for no script; RelocateScript turns it into an empty
        // read.
        size = mBinding.files->Read(mpScriptPath, mpScriptBuffer, nullptr, SCRIPT_BUFFER_SIZE);
    }
    mScriptSize = size;
    // Loaded is set before loading is cleared, so the main thread never finds both down after a
    // read, which Load would take for a new start. It is set after a failed read too, so that the
    // load goes on.
    SetScriptLoaded(true);
    SetScriptLoading(false);
}

void cWorld::DropScript() {
    // The buffer goes with the heap's rewind: nothing may walk the old tree any more.
    mScript.Clear();
    mLevelScript.SetRoot(mScript.GetRoot());
    mLevel.SetObjects(nullptr, 0);
    mpScriptBuffer = nullptr;
}

void cWorld::RelocateScript() {
    // The job leaves -1 when nothing was read; cast straight to size_t that would become an
    // enormous length.
    const size_t size = mScriptSize > 0 ? (size_t)mScriptSize : 0;
    mScript.Read(mpScriptBuffer, size, mpScriptPath);
    ++mScriptChecks;
}

// Polled with the same arguments until it answers true. The arguments count only in the call that
// starts the read; later calls ignore them.
bool cWorld::Load(const char* path, bool uiWorld) {
    // Loading is tested before loaded, the reverse of the order in which the job changes them.
    // Tested the other way round, a job ending between the two tests would look like no read at
    // all.
    if (!IsScriptLoading() && !IsScriptLoaded()) {
        // A new load; after a full job queue the same start again, into the same rewound heap.
        mbUIWorld = uiWorld;
        mLevelCounterTimer = 0.0f;
        DropScript();
        if (mBinding.heaps != nullptr) {
            cHeap* worldData = mBinding.heaps->GetHeap(HEAP_WORLD_DATA);
            if (worldData != nullptr) {
                // Rewinding before the allocation keeps repeated attempts from piling up script
                // buffers. DropScript has already let go of the tree that lay there.
                worldData->Reset();
            }
            mpScriptBuffer = mBinding.heaps->Alloc(SCRIPT_BUFFER_SIZE, HEAP_WORLD_DATA, 8);
        }
        mpScriptPath = path;
        mScriptSize = -1;
        QueueScriptRead();
        return false;
    }
    if (IsScriptLoading()) {
        return false;
    }
    // RunState leaves both of these states in this same call, so later polls of the load do not
    // parse the buffer a second time.
    if (IsScriptLoaded() && (mState == STATE_INITIAL || mState == STATE_UNLOADED)) {
        RelocateScript();
    }
    return RunState();
}

// Reads into the buffer an earlier Load allocated and takes none itself; without one the size
// stays -1 and the script comes out empty. It runs no load states.
bool cWorld::LoadScriptAsync(const char* path) {
    if (!IsScriptLoading() && !IsScriptLoaded()) {
        mLevelCounterTimer = 0.0f;
        mpScriptPath = path;
        mScriptSize = -1;
        QueueScriptRead();
        return false;
    }
    if (IsScriptLoading()) {
        return false;
    }
    RelocateScript();
    return true;
}

void cWorld::NotifyManagers(cTweakable* counter) {
    // The script's notice is handed over as a callback, which leaves its turn among the managers
    // to NotifyLevelCounter.
    mBinding.roles.systems.NotifyLevelCounter(counter, [this](cTweakable* changed) { mLevelScript.Notify(changed); });
}

bool cWorld::RunState() {
    const cRoles& roles = mBinding.roles;
    const cScriptNode& script = mScript.GetRoot();
    // Each case stores the next state before falling into it, so a case that returns false is the
    // one entered again on the next poll, and finished ones are not repeated.
    switch (mState) {
    case STATE_INITIAL:
    case STATE_UNLOADED:
        mState = STATE_IMAGES_RELEASED;
        [[fallthrough]];
    case STATE_IMAGES_RELEASED:
        if (!mbUIWorld && roles.systems.gameImages != nullptr) {
            roles.systems.gameImages->ReleaseSystem();
        }
        mState = STATE_IMAGES_LOADING;
        [[fallthrough]];
    case STATE_IMAGES_LOADING:
        if (!mbUIWorld && roles.systems.gameImages != nullptr && !roles.systems.gameImages->LoadSystemAssets(script)) {
            return false;
        }
        mState = STATE_LEVEL_START;
        [[fallthrough]];
    case STATE_LEVEL_START:
        // The walker and the level need the new tree before the level-start walk. The walk runs
        // once per load, because the state has moved on before the level's loading can return
        // false.
        mLevelScript.SetRoot(mScript.GetRoot());
        mLevel.SetObjects(mScript.GetRoot().GetObjects(), mScript.GetRoot().objectCount);
        mLevelScript.ClearEdgeMask();
        mLevelScript.RunLevelStart();
        mState = STATE_LEVEL;
        [[fallthrough]];
    case STATE_LEVEL:
        if (!mLevel.Load(FileOrNull(tweak::sGridDataPath.GetString()), FileOrNull(tweak::sGridAssetsPath.GetString()))) {
            return false;
        }
        mState = STATE_SYSTEM_ASSETS;
        mLoadStep = 0;
        [[fallthrough]];
    case STATE_SYSTEM_ASSETS:
        // The index is a member so that a system still loading is asked again without restarting
        // those before it: if system 2 answers false, the next poll begins at 2.
        for (; mLoadStep < mSystems.GetCount(WORLD_STEP_LOAD); ++mLoadStep) {
            if (!mSystems.Get(WORLD_STEP_LOAD, mLoadStep).LoadSystemAssets(script)) {
                return false;
            }
        }
        if (mbUIWorld) {
            mBinding.roles.systems.ResetSpawnQueues();
            NotifyManagers(&tweak::iUIWorldLevelCounter);
        }
        mState = STATE_PLAYING;
        [[fallthrough]];
    case STATE_PLAYING:
        if (mBinding.heaps != nullptr) {
            mBinding.heaps->PrepareAll();
        }
        // With both flags down the next Load counts as a new one, so the caller must stop polling
        // once it gets true.
        SetScriptLoaded(false);
        SetScriptLoading(false);
        mbNotReady = false;
        return true;
    default:
        return false;
    }
}

// Applied again every frame of a menu level, so a value written elsewhere lasts only until the
// next tick. A registry without the name is left alone.
void cWorld::ForceZombieIdleSpeed() {
    cTweakableRegistry& registry = mBinding.registry != nullptr ? *mBinding.registry : gTweakableRegistry;
    cTweakable* speed = registry.Find("ZombieIdleSpeed");
    if (speed != nullptr) {
        speed->SetFloat(UI_ZOMBIE_IDLE_SPEED, false);
    }
}

void cWorld::TickMenuLevel(float dt) {
    if (!mbUIWorld || mState != STATE_PLAYING) {
        return;
    }
    ForceZombieIdleSpeed();
    mLevelCounterTimer += dt;
    if (mLevelCounterTimer >= LEVEL_COUNTER_SECONDS) {
        // The excess is dropped, not carried over: a timer reaching 10.02 restarts at 0, so the
        // interval is ten seconds or up to a frame more.
        mLevelCounterTimer = 0.0f;
        tweak::iUIWorldLevelCounter.AddInt(1, false);
        tweak::iUIWorldLevelCounter.SetLocked(false);
        NotifyManagers(&tweak::iUIWorldLevelCounter);
    }
}

// The world's state is not checked here; a system that must rest outside play has to check for
// itself, as TickMenuLevel does.
void cWorld::Update(float dt) {
    Walk(WORLD_STEP_UPDATE, [this, dt](cWorldSystem& system) {
        if (!mbUIWorld || system.UpdatesInMenuLevel()) {
            system.UpdateSystem(dt);
        }
    });
    // Runs after the systems, so a tint blackened this frame already recovers by one step.
    if (mBinding.tint != nullptr) {
        mBinding.tint->Recover(dt);
    }
}

bool cWorld::Unload() {
    // A load under way is not interrupted: the call answers true and changes nothing.
    if (mState != STATE_PLAYING) {
        return true;
    }
    mbUnloading = true;
    // The systems let go of their records before the heaps are rewound beneath them.
    Walk(WORLD_STEP_UNLOAD, [](cWorldSystem& system) { system.ReleaseSystem(); });
    if (mBinding.heaps != nullptr) {
        mBinding.heaps->ResetAll();
    }
    DropScript();
    mState = STATE_UNLOADED;
    mbScriptLoaded = false;
    mbScriptLoading = false;
    mbUnloading = false;
    return true;
}

// Empties the pools without touching the state, heaps or script. The constructor's order has no
// entry for this step, so it needs BindSystems to have any effect.
void cWorld::ReleaseAll() {
    Walk(WORLD_STEP_RELEASE_POOLS, [](cWorldSystem& system) {
        if (cPoolControl* pool = system.GetSystemPool()) {
            pool->ResetLive();
        }
    });
}

// The weather of the camera system: reset with the cameras (rain off, its kind kept), started with the level's
// load, updated with the camera modes each frame, released with the level.
void cWorld::cWeather::ResetSystem() {
    mCameras.Reset();
    mCameras.SetRain(false, 2);
}

// A false answer holds the load at this system, and RunState asks again on the next poll.
bool cWorld::cWeather::LoadSystemAssets(const cScriptNode&) { return mCameras.StartRain(); }

void cWorld::cWeather::UpdateSystem(float dt) { mCameras.UpdateRain(dt); }

void cWorld::cWeather::ReleaseSystem() { mCameras.ReleaseRain(); }
