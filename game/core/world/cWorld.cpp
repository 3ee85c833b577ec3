#include "game/core/world/cWorld.h"

#include <cstring>

#include "heaps/cHeap.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "game/core/services/cPlayerServices.h"
#include "game/core/services/cUIServices.h"
#include "game/core/services/cWorldObjectServices.h"
#include "game/core/services/cZombieServices.h"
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

void cSceneTint::Recover(float dt) {
    for (int i = 0; i < 3; ++i) {
        const float step = (base[i] < 0.0f ? -base[i] : base[i]) * dt / RECOVERY_SECONDS;
        if (colour[i] < base[i]) {
            colour[i] = colour[i] + step < base[i] ? colour[i] + step : base[i];
        } else if (colour[i] > base[i]) {
            colour[i] = colour[i] - step > base[i] ? colour[i] - step : base[i];
        }
    }
}

cWorld::cWorld() : mLevelScript(nullptr) {}

void cWorld::Bind(const cWorldBinding& binding) {
    mBinding = binding;
    if (binding.ioThread != nullptr) {
        mpLoaderLock = binding.ioThread->GetLock();
        if (binding.files != nullptr && binding.heaps != nullptr) {
            mLevel.Bind(*binding.ioThread, *binding.files, *binding.heaps, binding.renderList);
        }
    }
    cCameraContext context;
    context.players = binding.players;
    context.worldObjects = binding.worldObjects;
    context.level = &mLevel;
    context.settings = binding.settings;
    context.worldCameras = &mCameras;
    context.screen = binding.screen;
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
    if (mBinding.players != nullptr) {
        mBinding.players->ResetBoth();
    }
    if (mBinding.zombies != nullptr) {
        mBinding.zombies->ZombieReset();
    }
    if (mBinding.players != nullptr) {
        mBinding.players->WeaponReset();
    }
    mCameras.Reset();
    mCameras.SetRain(false, 2);
    if (mBinding.worldObjects != nullptr) {
        mBinding.worldObjects->GetFirePool().ResetRecords();
        mBinding.worldObjects->PickupReset();
    }
    if (mBinding.players != nullptr) {
        mBinding.players->ProjectileReset();
    }
    if (mBinding.worldObjects != nullptr) {
        mBinding.worldObjects->GibReset();
    }
    mLevelCounterTimer = 0.0f;
    mState = STATE_INITIAL;
    SetScriptLoading(false);
    SetScriptLoaded(false);
    mbUnloading = false;
    mbReadQueued = false;
    mbNotReady = true;
}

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
        size = mBinding.files->Read(mpScriptPath, mpScriptBuffer, nullptr, SCRIPT_BUFFER_SIZE);
    }
    mScriptSize = size;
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
    const size_t size = mScriptSize > 0 ? (size_t)mScriptSize : 0;
    mScript.Read(mpScriptBuffer, size, mpScriptPath);
    ++mScriptChecks;
}

bool cWorld::Load(const char* path, bool uiWorld) {
    if (!IsScriptLoading() && !IsScriptLoaded()) {
        // A new load; after a full job queue the same start again, into the same rewound heap.
        mbUIWorld = uiWorld;
        mLevelCounterTimer = 0.0f;
        DropScript();
        if (mBinding.heaps != nullptr) {
            cHeap* worldData = mBinding.heaps->GetHeap(HEAP_WORLD_DATA);
            if (worldData != nullptr) {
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
    if (IsScriptLoaded() && (mState == STATE_INITIAL || mState == STATE_UNLOADED)) {
        RelocateScript();
    }
    return RunState();
}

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
    if (mBinding.zombies != nullptr) {
        mBinding.zombies->GetZombieManager().Notify(counter);
    }
    if (mBinding.players != nullptr) {
        mBinding.players->GetWeaponManager().Notify(counter);
    }
    if (mBinding.worldObjects != nullptr) {
        mBinding.worldObjects->GetPropManager().Notify(counter);
    }
    mLevelScript.Notify(counter);
    if (mBinding.worldObjects != nullptr) {
        mBinding.worldObjects->GetPickupManager().Notify(counter);
    }
}

bool cWorld::RunState() {
    cPlayerServices* players = mBinding.players;
    cZombieServices* zombies = mBinding.zombies;
    cWorldObjectServices* objects = mBinding.worldObjects;
    cUIServices* ui = mBinding.ui;
    const void* script = mpScriptBuffer;
    switch (mState) {
    case STATE_INITIAL:
    case STATE_UNLOADED:
        mState = STATE_IMAGES_RELEASED;
        [[fallthrough]];
    case STATE_IMAGES_RELEASED:
        if (!mbUIWorld && ui != nullptr && !ui->UnloadGameImageSets()) {
            return false;
        }
        mState = STATE_IMAGES_LOADING;
        [[fallthrough]];
    case STATE_IMAGES_LOADING:
        if (!mbUIWorld && ui != nullptr && !ui->LoadGameImagesTask()) {
            return false;
        }
        mState = STATE_LEVEL_START;
        [[fallthrough]];
    case STATE_LEVEL_START:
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
        mState = STATE_PLAYER_ASSETS;
        [[fallthrough]];
    case STATE_PLAYER_ASSETS:
        if (players != nullptr && !players->LoadPlayerAssets()) {
            return false;
        }
        mState = STATE_PROP_ASSETS;
        [[fallthrough]];
    case STATE_PROP_ASSETS:
        if (objects != nullptr && !objects->PropLoadAssets(script)) {
            return false;
        }
        mState = STATE_WEAPON_ASSETS;
        [[fallthrough]];
    case STATE_WEAPON_ASSETS:
        if (players != nullptr && !players->WeaponLoadAssets(script)) {
            return false;
        }
        mState = STATE_ZOMBIE_ASSETS;
        [[fallthrough]];
    case STATE_ZOMBIE_ASSETS:
        if (zombies != nullptr && !zombies->ZombieLoadAssets(script)) {
            return false;
        }
        mState = STATE_RAIN;
        [[fallthrough]];
    case STATE_RAIN:
        if (!mCameras.StartRain()) {
            return false;
        }
        mState = STATE_FIRE;
        [[fallthrough]];
    case STATE_FIRE:
        if (objects != nullptr && !objects->FireClear()) {
            return false;
        }
        mState = STATE_PICKUP_ASSETS;
        [[fallthrough]];
    case STATE_PICKUP_ASSETS:
        if (objects != nullptr && !objects->PickupLoadAssets(script)) {
            return false;
        }
        mState = STATE_PROJECTILE_ASSETS;
        [[fallthrough]];
    case STATE_PROJECTILE_ASSETS:
        if (players != nullptr && !players->ProjectileLoadAssets()) {
            return false;
        }
        mState = STATE_GIBLET_ASSETS;
        [[fallthrough]];
    case STATE_GIBLET_ASSETS:
        if (objects != nullptr && !objects->GibLoadAssets()) {
            return false;
        }
        mState = STATE_PLAYER_LIGHT;
        [[fallthrough]];
    case STATE_PLAYER_LIGHT:
        if (objects != nullptr && !objects->PlayerLightsLoad()) {
            return false;
        }
        if (mbUIWorld) {
            if (zombies != nullptr) {
                zombies->GetZombieManager().ResetSpawnQueue();
            }
            if (players != nullptr) {
                players->GetWeaponManager().ResetSpawnQueue();
            }
            if (objects != nullptr) {
                objects->GetPropManager().ResetSpawnQueue();
                objects->GetPickupManager().ResetSpawnQueue();
            }
            NotifyManagers(&tweak::iUIWorldLevelCounter);
        }
        mState = STATE_PLAYING;
        [[fallthrough]];
    case STATE_PLAYING:
        if (mBinding.heaps != nullptr) {
            mBinding.heaps->PrepareAll();
        }
        SetScriptLoaded(false);
        SetScriptLoading(false);
        mbNotReady = false;
        return true;
    default:
        return false;
    }
}

void cWorld::ForceZombieIdleSpeed() {
    cTweakableRegistry& registry = mBinding.registry != nullptr ? *mBinding.registry : gTweakableRegistry;
    cTweakable* speed = registry.Find("ZombieIdleSpeed");
    if (speed != nullptr) {
        speed->SetFloat(UI_ZOMBIE_IDLE_SPEED, false);
    }
}

void cWorld::Update(float dt) {
    cPlayerServices* players = mBinding.players;
    cZombieServices* zombies = mBinding.zombies;
    cWorldObjectServices* objects = mBinding.worldObjects;
    if (zombies != nullptr) {
        zombies->GetZombiePool().PreUpdate(dt);
        zombies->ZombieUpdate(dt);
        zombies->GetZombieManager().UpdateSpawnQueue(dt);
    }
    if (!mbUIWorld) {
        if (players != nullptr) {
            players->UpdatePlayers(dt, mBinding.input);
        }
    } else if (mState == STATE_PLAYING) {
        ForceZombieIdleSpeed();
        mLevelCounterTimer += dt;
        if (mLevelCounterTimer >= LEVEL_COUNTER_SECONDS) {
            mLevelCounterTimer = 0.0f;
            tweak::iUIWorldLevelCounter.AddInt(1, false);
            tweak::iUIWorldLevelCounter.SetLocked(false);
            NotifyManagers(&tweak::iUIWorldLevelCounter);
        }
    }
    if (players != nullptr) {
        // The weapon manager's frame: its pool, its spawn queue, the players collecting weapons.
        players->GetWeaponPool().Update(dt);
        players->GetWeaponManager().UpdateSpawnQueue(dt);
        players->CollectWeapons(dt);
    }
    if (objects != nullptr) {
        objects->GetPropManager().UpdateSpawnQueue(dt);
        objects->GetPropPool().Update(dt);
    }
    mCameras.UpdateRain(dt);
    if (objects != nullptr) {
        objects->PlayerLightsUpdate(dt);
        objects->FireUpdate(dt);
        objects->PickupUpdate(dt);
    }
    if (players != nullptr) {
        players->ProjectileUpdate(dt);
    }
    if (objects != nullptr) {
        objects->GibUpdate(dt);
    }
    if (mBinding.tint != nullptr) {
        mBinding.tint->Recover(dt);
    }
}

bool cWorld::Unload() {
    if (mState != STATE_PLAYING) {
        return true;
    }
    mbUnloading = true;
    cPlayerServices* players = mBinding.players;
    cZombieServices* zombies = mBinding.zombies;
    cWorldObjectServices* objects = mBinding.worldObjects;
    if (players != nullptr) {
        players->GetPlayerPool().ResetLive();
    }
    if (objects != nullptr) {
        objects->GetPropPool().ResetLive();
    }
    if (zombies != nullptr) {
        zombies->ZombieUnload();
    }
    if (players != nullptr) {
        players->GetWeaponPool().ResetLive();
    }
    mCameras.ReleaseRain();
    if (objects != nullptr) {
        objects->PlayerLightsRelease();
        objects->StopFireSound();
        objects->GetFirePool().ResetLive();
        objects->GetPickupPool().ResetLive();
    }
    if (players != nullptr) {
        players->GetProjectilePool().ResetLive();
    }
    if (objects != nullptr) {
        objects->GetGibPool().ResetLive();
    }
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

void cWorld::ReleaseAll() {
    cPlayerServices* players = mBinding.players;
    cZombieServices* zombies = mBinding.zombies;
    cWorldObjectServices* objects = mBinding.worldObjects;
    if (players != nullptr) {
        players->GetPlayerPool().ResetLive();
    }
    if (objects != nullptr) {
        objects->GetPropPool().ResetLive();
    }
    if (zombies != nullptr) {
        zombies->GetZombiePool().ResetLive();
    }
    if (players != nullptr) {
        players->GetWeaponPool().ResetLive();
    }
    if (objects != nullptr) {
        objects->GetFirePool().ResetLive();
        objects->GetPickupPool().ResetLive();
    }
    if (players != nullptr) {
        players->GetProjectilePool().ResetLive();
    }
}
