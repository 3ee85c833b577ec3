#include "game/world/props/cPropManager.h"

#include "game/core/level/script/cScriptRecords.h"

// The level load of the prop manager: so far the explosions' pools and the spawn points.

namespace {

constexpr int32_t PROP_LOAD_EXPLOSIONS = 1;

} // namespace

bool cPropManager::LoadAssets(const cScriptNode* root) {
    if (GetLoadState() == 0) {
        FixFuseTimes();
        mProps.ClearBits();
        ClearSpawnQueue();
        if (root != nullptr) {
            LoadScript(*root);
        }
        mpLoadRoot = root;
        SetLoadState(PROP_LOAD_EXPLOSIONS);
    }
    const bool canStream = mBinding.models.ioThread != nullptr;
    if (canStream && (!mModelPools[POOL_EXPLOSION].CreateAsync(10, 67) ||
                      !mModelPools[POOL_EXPLOSION_RING].CreateAsync(10, 68))) {
        return false;
    }
    (void)mModelPools[POOL_DEBRIS].Create(50, 69);
    (void)mEffectPools[EFFECT_TENDRILS].Create(100, 2);
    (void)mEffectPools[EFFECT_TRAILS].Create(100, 3);
    InstallSpawnPoints(mpLoadRoot);
    mLoadState = 0;
    return true;
}

void cPropManager::PreloadAssets(uintptr_t manager, uintptr_t) { ((cPropManager*)manager)->Preload(); }

void cPropManager::Preload() { SetLoadState(LOAD_DONE_STATE); }

void cPropManager::Reset() {
    for (cModelPool& pool : mModelPools) {
        pool.Reset();
    }
    for (cEffectPool& pool : mEffectPools) {
        pool.Reset();
    }
    SetLoadState(0);
    mJobQueued = 0;
}
