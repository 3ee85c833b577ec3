#include "game/world/props/cPropManager.h"

#include <iterator>

#include "game/core/level/script/cScriptRecords.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using namespace VRDX;

// The level load of the prop manager: the pools of its props, switch effects, weather and explosions, one a
// frame on the main thread and the still ones in one input/output job, then the spawn points.
//
//     0        the pool's records free, the spawn queue empty, the script kept          -> 1
//     1..11    the animated and streamed pools, one a state; a poll that finds its
//              pool unfinished answers false and resumes there next frame             -> 12
//     12       the job queued (state 13 first, so the job's 14 is never overwritten);
//              a full queue refuses it: the load stays at 12 and asks again
//     13       waits for the job, which makes the still pools and sets 14
//     14       the explosions' effect pools, the spawn points installed                 -> 0, true
//
// The pools are made once, at the first level's load, and kept: a made pool answers at once, so later loads
// run through (nothing takes from the Characters heap after the first load, which the unload rewinds).
//
// Without an input/output thread the streamed pools are passed by (nothing could make them) and the job runs
// in place.

namespace {

constexpr int32_t PROP_LOAD_FIRST_POOL = 1;
constexpr int32_t PROP_LOAD_QUEUE_STATE = 12;

enum ePropPoolKind : int32_t { PROP_POOL_ANIMATED, PROP_POOL_STREAMED, PROP_POOL_STILL };

struct cPropPoolRow {
    int32_t pool;
    int32_t count;
    int32_t asset;
    ePropPoolKind kind;
};

// States 1 to 11, in order: the animated pools (character instances) and the explosions' streamed ones.
constexpr cPropPoolRow PROP_STEP_POOLS[] = {
    {cPropManager::POOL_BAIT, 15, 70, PROP_POOL_ANIMATED},
    {cPropManager::POOL_DYNAMITE, 25, 61, PROP_POOL_ANIMATED},
    {cPropManager::POOL_MINE, 25, 62, PROP_POOL_ANIMATED},
    {cPropManager::POOL_DEFENDED, 3, 57, PROP_POOL_ANIMATED},
    {cPropManager::POOL_REMOTE, 25, 63, PROP_POOL_ANIMATED},
    {cPropManager::POOL_TEDDY, 15, 49, PROP_POOL_ANIMATED},
    {cPropManager::POOL_UFO, 5, 103, PROP_POOL_ANIMATED},
    {cPropManager::POOL_CHAIR, 5, 106, PROP_POOL_ANIMATED},
    {cPropManager::POOL_CHAIR_SECOND, 5, 107, PROP_POOL_ANIMATED},
    {cPropManager::POOL_EXPLOSION, 10, 67, PROP_POOL_STREAMED},
    {cPropManager::POOL_EXPLOSION_RING, 10, 68, PROP_POOL_STREAMED},
};
static_assert(PROP_LOAD_FIRST_POOL + (int32_t)std::size(PROP_STEP_POOLS) == PROP_LOAD_QUEUE_STATE);
static_assert(PROP_LOAD_QUEUE_STATE + 1 == cPropManager::LOAD_JOB_STATE);

// The job's still pools, in order; the debris comes before the explosions' effect pools, the rest after them.
constexpr cPropPoolRow PROP_JOB_POOLS[] = {
    {cPropManager::POOL_SWITCH_BUTTON, 5, 97, PROP_POOL_STILL},
    {cPropManager::POOL_SWITCH_RIM, 5, 98, PROP_POOL_STILL},
    {cPropManager::POOL_RAIN, 2, 99, PROP_POOL_STILL},
    {cPropManager::POOL_BLOSSOMS, 2, 100, PROP_POOL_STILL},
    {cPropManager::POOL_LASER, 5, 101, PROP_POOL_STILL},
    {cPropManager::POOL_GOD_RAY, 5, 102, PROP_POOL_STILL},
    {cPropManager::POOL_RENEWABLE, 15, 48, PROP_POOL_STILL},
    {cPropManager::POOL_DEBRIS, 50, 69, PROP_POOL_STILL},
    {cPropManager::POOL_PROPANE, 30, 56, PROP_POOL_STILL},
    {cPropManager::POOL_BAIT_GLOW, 15, 59, PROP_POOL_STILL},
    {cPropManager::POOL_BAIT_SECOND_GLOW, 15, 60, PROP_POOL_STILL},
    {cPropManager::POOL_GLOW, 15, 47, PROP_POOL_STILL},
    {cPropManager::POOL_BLAST_RING, 100, 58, PROP_POOL_STILL},
    {cPropManager::POOL_SINGLE_A, 1, 108, PROP_POOL_STILL},
    {cPropManager::POOL_SINGLE_B, 1, 109, PROP_POOL_STILL},
    {cPropManager::POOL_SINGLE_C, 1, 110, PROP_POOL_STILL},
};

// The explosions' effect pools: tendrils (effect 2) and flaming trails (effect 3), made on the main thread (the
// particle manager makes effects there only) just before the spawn points.
constexpr int32_t PROP_EFFECT_COUNT = 100;
constexpr int32_t PROP_EFFECTS[cPropManager::EFFECT_POOL_COUNT] = {2, 3};

} // namespace

bool cPropManager::LoadAssets(const cScriptNode* root) {
    int32_t state = GetLoadState();
    if (state == 0) {
        FixFuseTimes();
        mProps.ClearBits();
        ClearSpawnQueue();
        if (root != nullptr) {
            LoadScript(*root);
        }
        mpLoadRoot = root;
        state = PROP_LOAD_FIRST_POOL;
        SetLoadState(state);
    }
    cTkIOThread* io = mBinding.models.ioThread;
    while (state >= PROP_LOAD_FIRST_POOL && state < PROP_LOAD_QUEUE_STATE) {
        const cPropPoolRow& row = PROP_STEP_POOLS[state - PROP_LOAD_FIRST_POOL];
        cModelPool& pool = mModelPools[row.pool];
        // Without a thread nothing could make an asynchronous pool: it is passed by.
        const bool made = io == nullptr || (row.kind == PROP_POOL_STREAMED
                                                ? pool.CreateAsync(row.count, row.asset)
                                                : pool.CreateCharactersAsync(row.count, row.asset, 1, 1));
        if (!made) {
            return false;                       // resumes at this pool next frame
        }
        ++state;
        SetLoadState(state);
    }
    if (state == PROP_LOAD_QUEUE_STATE) {
        if (io == nullptr) {
            SetLoadState(LOAD_JOB_STATE);
            Preload();
        } else {
            // The job may run at once and set 14: 13 goes first, and back to 12 when the queue refuses it.
            SetLoadState(LOAD_JOB_STATE);
            if (io->AddJob(PreloadAssets, (uintptr_t)this, 0) < 0) {
                SetLoadState(PROP_LOAD_QUEUE_STATE);
                return false;
            }
            mJobQueued = 1;
            return false;
        }
        state = GetLoadState();
    }
    if (state != LOAD_DONE_STATE) {
        return false;                           // 13: the job has not finished
    }
    mJobQueued = 0;
    for (int32_t i = 0; i < EFFECT_POOL_COUNT; ++i) {
        (void)mEffectPools[i].Create(PROP_EFFECT_COUNT, PROP_EFFECTS[i]);
    }
    InstallSpawnPoints(mpLoadRoot);
    mLoadState = 0;                             // the job is over: no lock
    return true;
}

void cPropManager::PreloadAssets(uintptr_t manager, uintptr_t) { ((cPropManager*)manager)->Preload(); }

void cPropManager::Preload() {
    for (const cPropPoolRow& row : PROP_JOB_POOLS) {
        (void)mModelPools[row.pool].Create(row.count, row.asset);
    }
    SetLoadState(LOAD_DONE_STATE);
}

void cPropManager::Reset() {
    for (cModelPool& pool : mModelPools) {
        pool.Reset();
    }
    for (cEffectPool& pool : mEffectPools) {
        pool.Reset();
    }
    SetLoadState(0);
    mJobQueued = 0;
    // The effects' models went with the pools.
    mSwitchEffects = cSwitchEffects();
}
