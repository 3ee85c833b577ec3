/*
 * Keeps the zombies in a fixed pool, loads the models, effects and sounds they need, and runs the
 * clock of the dance they share. Bind hands over the services first; LoadAssets is then called
 * again and again, moving a state machine forward until FinishLoad answers true. Spawn and
 * SpawnZombie fill pool records, ReleaseZombie gives them back, and Update advances the zombies
 * and then the dance. Dancers come and go through AddDancer and RemoveDancer, and their count
 * drives both the choice of dance and the mix between dance track and level music. The load
 * finishes on a job of the input/output thread, which reports back through one flag kept under a
 * lock.
 */
#include "game/zombies/cZombieManager.h"

#include "engine/scene/math/PRandom.h"
#include "game/core/level/script/cScriptRecords.h"
#include "game/core/level/script/cScriptVocabulary.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/vocabulary/cAIMessages.h"
#include "game/player/cPlayerManager.h"
#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombieTweakables.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using namespace VRDX;

// An entry's index is also its index in mDanceTracks and mDancePlaying. The name fetches the music
// event in FinishLoad, and the number is the clip whose length times the dance in NextDance.
const cZombieManager::cDance cZombieManager::DANCES[DANCE_COUNT] = {
    {"Thriller0", 19},
    {"Thriller1", 28},
    {"Conga", 34},
    {"RoboticDance", 46},
};

namespace {

// The character pools of states 1 to 11: count, asset, head and body variants.
struct cCharacterPoolRow {
    int32_t count;
    int32_t asset;
    int32_t heads;
    int32_t bodies;
};
// The row for a loader state is state - 1. State 4, for instance, reads row 3 (asset 2) and fills
// mHatModels[0], and state 11 reads row 10 (asset 9) and fills mHatModels[7].
const cCharacterPoolRow ZOMBIE_CHARACTER_POOLS[11] = {
    {100, 1, 3, 3},                             // zombies
    {4, 71, 1, 1},                              // super zombie
    {4, 93, 1, 1},                              // super zombie carcass
    {100, 2, 0, 0},  {100, 3, 0, 0}, {100, 4, 0, 0}, {100, 5, 0, 0},     // the eight hats
    {100, 6, 0, 0},  {100, 7, 0, 0}, {100, 8, 0, 0}, {100, 9, 0, 0},
};

// State 12's sub-states in order; the giblet asset of a sub-state is the sub-state + 72.
const int32_t ZOMBIE_GIBLET_SUB_STATES[9] = {7, 8, 9, 10, 11, 13, 14, 15, 19};
const int32_t ZOMBIE_GIBLET_ASSET_BASE = 72;
// Items made for each giblet pool. With the base above, sub-state 7 loads asset 79 and sub-state
// 19 loads asset 91.
const int32_t ZOMBIE_GIBLET_COUNT = 10;

// The effect pools of state 16, in order: count and effect id (effect 6 twice).
struct cEffectPoolRow {
    int32_t count;
    // An effect id in ZOMBIE_EFFECT_POOLS, but a model asset id in ZOMBIE_PRELOAD_POOLS, which
    // borrows this row type.
    int32_t effect;
};
const cEffectPoolRow ZOMBIE_EFFECT_POOLS[cZombieManager::EFFECT_POOL_COUNT] = {
    {20, 0},  {20, 4},  {20, 5},  {40, 6},  {20, 7},  {20, 8},  {20, 9},  {20, 10}, {40, 6},  {40, 28},
    {40, 17}, {40, 18}, {4, 26},  {4, 27},  {40, 19}, {40, 20}, {50, 21}, {40, 22}, {40, 23},
};

// The input/output job's pools: count and asset (105, the bin lid, 11, the super zombie's attack effect).
const cEffectPoolRow ZOMBIE_PRELOAD_POOLS[cZombieManager::PRELOAD_POOL_COUNT] = {
    {100, 105}, {100, 10}, {100, 11}, {5, 92},
};

const float DANCE_RUMBLE_STRENGTH = 0.001f;
const float DANCE_RUMBLE_SECONDS = 0.001f;
// The same number as the animation of DANCES[0], so it agrees with the mDanceIndex of 0 that
// FinishLoad sets beside it.
const int32_t DANCE_FIRST_ANIMATION = 19;
const int32_t FULL_DANCE_FLOOR = 50;            // dancers at which the tracks reach the music volume

} // namespace

// Wires up the pointers that stay the same for the manager's whole life; those that depend on the
// running game come later through Bind. Reset ends in SetLoaded, which takes *mpLock, so mpLock
// must already point at a lock before Bind has run.
cZombieManager::cZombieManager() : cSpawnManager(SCRIPT_RECORD_ZOMBIE) {
    SetGround(&mGround);
    for (cZombieSpawnPoint& point : mSpawnPoints) {
        point.SetManager(this);
    }
    // The model components take their bodies from the pools made here (the preload pools: 105, 10, 11).
    mModelContext.characters = &mZombieModels;
    mModelContext.supers = &mSuperModels;
    for (int32_t i = 0; i < HAT_COUNT; ++i) {
        mModelContext.hats[i] = &mHatModels[i];
    }
    // These indices follow the row order of ZOMBIE_PRELOAD_POOLS, so reordering that table would
    // change what the three pointers hand out. The fourth row gets no pointer here.
    mModelContext.secondHeads = &mPreloadModels[0];
    mModelContext.riotShields = &mPreloadModels[1];
    mModelContext.handItems = &mPreloadModels[2];
    mModelContext.teleporters = &mTeleporterModels;
    mServices.models = &mModelContext;
    Reset();
}

// Must run before LoadAssets, which reads the roster, the input/output thread and the game link
// from the stored binding. The game link may be null; the dance and rumble code tests for that
// before each use.
void cZombieManager::Bind(const cZombieBinding& binding) {
    mBinding = binding;
    mServices.renderList = binding.models.renderList;
    mServices.effects = binding.roles.effects;
    mServices.fires = binding.roles.fires;
    mServices.manager = this;
    mModelContext.renderList = binding.models.renderList;
    mModelContext.collision = binding.roles.collision;
    mModelContext.characterModels = binding.roles.characterModels;
    mModelContext.cameras = binding.cameras;
    mModelContext.game = binding.game;
    mModelContext.frontEnd = binding.frontEnd;
    // With an input/output thread its own lock guards the loaded flag, since the preload job sets
    // that flag from there. Without one the manager's private lock serves.
    mpLock = binding.models.ioThread != nullptr ? binding.models.ioThread->GetLock() : &mOwnLock;
    // Every model pool has to be bound here as well as listed in ForEachModelPool; a new pool
    // needs a line in both places.
    auto bind = [&binding](cModelPool& pool) { pool.Bind(binding.models); };
    bind(mZombieModels);
    bind(mSuperModels);
    bind(mCarcassModels);
    for (cModelPool& pool : mHatModels) {
        bind(pool);
    }
    for (cModelPool& pool : mGibletModels) {
        bind(pool);
    }
    bind(mTeleporterModels);
    bind(mMoleModels);
    bind(mSuperMoleModels);
    for (cModelPool& pool : mPreloadModels) {
        bind(pool);
    }
    for (cEffectPool& pool : mEffectPools) {
        pool.Bind(binding.effects);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Spawning

void cZombieManager::Spawn(const PVector3& position, const cSpawnParameters& parameters) {
    // Leaves before the position search and the collision move when the pool is full. The request
    // is dropped, not kept for later.
    if (mZombies.Count() >= ZOMBIE_COUNT) {
        return;
    }
    const PVector3 p = FindSpawnPosition(position);
    // The nearest player is chosen from the adjusted position, not from the one the caller asked
    // for. If there is none, the adjusted position is used as it stands.
    const cPoolHandle<cPlayer> player =
        mBinding.players != nullptr ? mBinding.players->FindNearestPlayer(p) : cPoolHandle<cPlayer>();
    PVector3 at = p;
    if (player.IsValid()) {
        // From the player towards p, stopping at the first wall: never behind one as seen from the player.
        at = player.Get()->GetPosition();
        if (mBinding.roles.collision != nullptr) {
            (void)mBinding.roles.collision->SlideMove(at, p, 1.0f);
        }
    }
    // Exactly the origin counts as no position, so nothing is spawned there.
    if (at.x == 0.0f && at.y == 0.0f && at.z == 0.0f) {
        return;
    }
    (void)SpawnZombie(at, parameters.kind, parameters.grade);
}

// Answers an invalid handle in three cases: the exploder limit is reached, the pool has no free
// record, or the zombie could not be set up. Callers have to test the handle.
cPoolHandle<cEntity> cZombieManager::SpawnZombie(const PVector3& position, int32_t kind, int32_t grade) {
    if (kind == ZOMBIE_EXPLODER && mExploders >= tweak::iMaxExploderZombies.GetInt()) {
        return cPoolHandle<cEntity>();
    }
    const cPool::Handle zombie = mZombies.Alloc(&mZombies, position, &mServices);
    if (!zombie.IsValid()) {
        return cPoolHandle<cEntity>();
    }
    // A zombie without a body (its model pool empty, its asset failed) is never made: the record goes back.
    if (!zombie.Get()->SetupByKind(zombie, kind, grade)) {
        mZombies.Free(zombie);
        return cPoolHandle<cEntity>();
    }
    // Counted only after the setup has succeeded, so a failed one never uses up a place under
    // iMaxExploderZombies.
    if (kind == ZOMBIE_EXPLODER) {
        ++mExploders;
    }
    return zombie;
}

// The kind is read before the record is freed, because it decides whether a place under the
// exploder limit opens again. An invalid handle is ignored.
void cZombieManager::ReleaseZombie(const cPoolHandle<cZombie>& handle) {
    if (!handle.IsValid()) {
        return;
    }
    // After KillAll the count is 0 while the killed exploders are still released one by one: it stays at 0.
    if (handle.Get()->state.kind == ZOMBIE_EXPLODER && mExploders > 0) {
        --mExploders;
    }
    mZombies.Free(handle);
}

// ---------------------------------------------------------------------------------------------------------
// The dance clock

void cZombieManager::Update(float dt) {
    // The zombies go first, so dancers who join or leave during this step are already counted when
    // the clock moves.
    mZombies.Update(dt);
    const float old = mDanceTimer;
    mDanceTimer += dt;
    // With nobody dancing, the length is 0 after StopAll or a load, so this branch is taken on
    // each update; NextDance then returns at once and the music scale is simply set back to 1.
    if (mDanceTimer >= mDanceLength) {
        NextDance();
        UpdateDanceMusic();
    } else if (old <= 0.0f && 0.0f <= mDanceTimer && mDancers > 0) {
        UpdateDanceMusic();
    } else if (mBinding.game != nullptr && mAppliedMusicVolume != mBinding.game->GetMusicVolume()) {
        UpdateDanceMusic();
    }
}

// Picks another dance, takes its length from a zombie's clip and sets the clock back by the pause.
// It does nothing without dancers, so the length stays as it was.
void cZombieManager::NextDance() {
    if (mDancers <= 0) {
        return;
    }
    // The zombie whose model times the dance: the first live one that is not a super zombie, else the
    // last slot's when it is live.
    cZombie* timing = nullptr;
    for (int32_t slot = 0; slot < ZOMBIE_COUNT && timing == nullptr; ++slot) {
        if (mZombies.IsLive(slot) && mZombies.Record(slot).state.kind != ZOMBIE_SUPER) {
            timing = &mZombies.Record(slot);
        }
    }
    if (timing == nullptr && mZombies.IsLive(ZOMBIE_COUNT - 1)) {
        timing = &mZombies.Record(ZOMBIE_COUNT - 1);
    }
    int32_t index = mDanceIndex;
    // Rolls until the index differs, so no dance follows itself. This needs at least two entries
    // in DANCES, or the loop would not end. As a load sets the index to 0, the first dance after
    // it is never DANCES[0].
    while (index == mDanceIndex) {
        index = random15() % DANCE_COUNT;
    }
    mDanceIndex = index;
    if (mBinding.game != nullptr) {
        mBinding.game->PlaySfx("TunningSound");
    }
    mDanceAnimation = DANCES[index].animation;
    const cModelInstance* model = nullptr;
    if (timing != nullptr) {
        // A super zombie's body sits in a different member from that of the other kinds.
        model = timing->state.kind == ZOMBIE_SUPER ? timing->mSuperModel.GetInstance() : timing->mModel.GetInstance();
    }
    // Without a model the length is 0. The timer then reaches it as soon as the pause is over, and
    // Update picks again.
    mDanceLength = model != nullptr ? model->GetClipLength(mDanceAnimation) : 0.0f;
    mDancePause = tweak::fNoiseTunningTime.GetFloat();
    // The pause is the negative part of the clock. With a pause of 2 seconds the timer starts at
    // -2, and the track and the sync window wait for 0.
    mDanceTimer = -mDancePause;
    UpdateDanceMusic();
}

// Brings the tracks and the level music in line with the clock, the dancer count and the volume
// setting. It can be called at any time, because mDancePlaying keeps a running track from being
// started again.
void cZombieManager::UpdateDanceMusic() {
    // One dancer gives 0.608, 25 give 0.8 and 50 give 1.0; the clamp below holds larger crowds at
    // 1.
    float v = 0.6f + 0.4f * (float)mDancers / (float)FULL_DANCE_FLOOR;
    v = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
    cZombieGameLink* game = mBinding.game;
    const float m = game != nullptr ? game->GetMusicVolume() : 0.0f;
    bool ducked = false;
    for (int32_t k = 0; k < DANCE_COUNT; ++k) {
        const cTkSoundHandle& track = mDanceTracks[k];
        // True for one track at most, and for none during the pause or after the end. Any other
        // track still marked as playing is stopped in the else branch, which is how a change of
        // dance silences the old one.
        const bool plays = 0.0f <= mDanceTimer && mDanceTimer < mDanceLength && k == mDanceIndex;
        if (plays) {
            if (mDancePlaying[k] == 0 && track.IsValid()) {
                mDancePlaying[k] = 1;
                if (game != nullptr) {
                    game->StartSound(track);
                }
            }
            if (track.IsValid()) {
                if (game != nullptr) {
                    game->SetSoundVolume(track, m * v);
                }
                mAppliedMusicVolume = m;
                // A track played at volume 0 does not duck the level music.
                ducked = ducked || m > 0.0f;
            }
        } else if (mDancePlaying[k] != 0) {
            if (track.IsValid() && game != nullptr) {
                game->StopSound(track);
            }
            mDancePlaying[k] = 0;
        }
    }
    if (game != nullptr) {
        // The two shares add up to 1: at 25 dancers the track plays at 0.8 of the music volume and
        // the level music is scaled to 0.2. From 50 dancers on only the dance is heard.
        game->SetMusicScale(ducked ? 1.0f - v : 1.0f);
    }
}

void cZombieManager::AddDancer(cZombie*, const cPoolHandle<cZombie>&) {
    if (mBinding.game != nullptr) {
        mBinding.game->CountDance();
    }
    ++mDancers;
    // Only the first dancer starts a dance, and only if the last one has run out; later ones join
    // the dance in progress and just make it louder.
    if (mDancers == 1 && !(mDanceLength > mDanceTimer)) {
        NextDance();
    }
    UpdateDanceMusic();
}

// The last dancer to leave ends the dance for everyone through StopAll. Surplus calls cannot take
// the count below 0.
void cZombieManager::RemoveDancer() {
    --mDancers;
    if (mDancers <= 0) {
        mDancers = 0;
        StopAll();
    }
}

// True only in a short window at the start of a dance: with an epsilon of 0.1, from 0 up to just
// under 0.1. It is false throughout the pause, when the timer is negative.
bool cZombieManager::IsDanceInSync() const {
    return mDanceTimer >= 0.0f && mDanceTimer < tweak::fSyncroDanceEpsilon.GetFloat();
}

void cZombieManager::StopAll() {
    // Timer and length are both 0 now, which is the idle state: the next dancer to join finds the
    // dance run out and starts a new one.
    mDanceTimer = 0.0f;
    mDanceLength = 0.0f;
    mDancers = 0;
    for (int32_t k = 0; k < DANCE_COUNT; ++k) {
        if (mDanceTracks[k].IsValid() && mDancePlaying[k] != 0 && mBinding.game != nullptr) {
            mBinding.game->StopSound(mDanceTracks[k]);
        }
        mDancePlaying[k] = 0;
    }
    mZombies.ForEachLive([](cZombie& zombie) {
        // A live record may hold a zombie that is already dead but not yet released; those get no
        // message.
        if (zombie.state.dead == 0) {
            zombie.mBrain.HandleMessage(cAIMessages::MSG_DANCE_OVER, 0);
        }
    });
    if (mBinding.game != nullptr) {
        mBinding.game->SetMusicScale(1.0f);
    }
}

void cZombieManager::DanceAllForButton() {
    // Set just while the messages go out and cleared straight after the loop.
    mDanceBusy = 1;
    const float length = tweak::fMovieLevelDanceButtonLength.GetFloat();
    mZombies.ForEachLive([length](cZombie& zombie) {
        if (zombie.state.dead == 0) {
            // Written before the message, so the time is in place when the brain handles it.
            zombie.state.danceTime = length;
            zombie.mBrain.HandleMessage(cAIMessages::MSG_DANCE, 0);
        }
    });
    mDanceBusy = 0;
}

// Keeps one rumble per player, where -1 means none has been started. The first call starts it and
// later ones update the same handle. Players other than 0 and 1 are ignored.
void cZombieManager::RumblePlayer(int32_t player, float intensity, float time) {
    if (player < 0 || player > 1) {
        return;
    }
    cZombieGameLink* game = mBinding.game;
    if (game == nullptr) {
        return;
    }
    if (mRumbles[player] != -1) {
        (void)game->UpdateRumble(mRumbles[player], intensity, time);
    } else {
        mRumbles[player] = game->StartRumble(player, intensity, time);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Every zombie at once

template <typename F> void cZombieManager::ForEachModelPool(F f) {
    // Reset and Unload both go through this list, so a pool left out would be neither reset nor
    // have its animation instances released.
    f(mZombieModels);
    f(mSuperModels);
    f(mCarcassModels);
    for (cModelPool& pool : mHatModels) {
        f(pool);
    }
    for (cModelPool& pool : mGibletModels) {
        f(pool);
    }
    f(mTeleporterModels);
    f(mMoleModels);
    f(mSuperMoleModels);
    for (cModelPool& pool : mPreloadModels) {
        f(pool);
    }
}

void cZombieManager::Reset() {
    mZombies.ClearBits();
    mZombies.ResetRecords();
    ForEachModelPool([](cModelPool& pool) { pool.Reset(); });
    for (cEffectPool& pool : mEffectPools) {
        pool.Reset();
    }
    mRecordKind = SCRIPT_RECORD_ZOMBIE;
    mLoaderState = 0;
    SetLoaded(false);
    mJobQueued = 0;
}

void cZombieManager::KillAll() {
    // Nobody's kills: no pick-up drops, no kill counters, no achievement checks (the menu level's zombies go as
    // a level is chosen).
    mZombies.ForEachLive([](cZombie& zombie) {
        if (zombie.state.dead == 0) {
            (void)zombie.OnHit(1000.0f, nullptr, 0, true, false, 0, 0);
        }
    });
    mExploders = 0;
}

void cZombieManager::SetAllWandering() {
    mZombies.ForEachLive([](cZombie& zombie) {
        if (zombie.state.dead == 0) {
            zombie.mWander = 1;
        }
    });
}

// ---------------------------------------------------------------------------------------------------------
// Loading

bool cZombieManager::IsLoaded() const {
    PSpinLockScope scope(*mpLock);
    return mAssetsLoaded != 0;
}

void cZombieManager::SetLoaded(bool loaded) {
    PSpinLockScope scope(*mpLock);
    mAssetsLoaded = loaded ? 1 : 0;
}

// Returns false while something is still pending and is then to be called again. One call passes
// through as many states as are ready, and mLoaderState remembers where to go on. The root is used
// only in state 0; later calls work with the one stored then.
bool cZombieManager::LoadAssets(const cScriptNode* root) {
    for (;;) {
        const int32_t state = mLoaderState;
        if (state == 0) {
            mZombies.ClearBits();
            mGround.Bind(mBinding.roles.roster, cEntity::GetBinding().level);
            ClearSpawnQueue();
            if (root != nullptr) {
                LoadScript(*root);
            }
            // Kept for BindSpawnPoints, which reads it at the very end of the load, so the script
            // must stay in memory until LoadAssets answers true.
            mpLoadRoot = root;
            mLoaderSubState = ZOMBIE_GIBLET_SUB_STATES[0];
            mLoaderState = 1;
        } else if (state >= 1 && state <= 11) {
            const cCharacterPoolRow& row = ZOMBIE_CHARACTER_POOLS[state - 1];
            cModelPool& pool = state == 1   ? mZombieModels
                               : state == 2 ? mSuperModels
                               : state == 3 ? mCarcassModels
                                            : mHatModels[state - 4];
            // False leaves mLoaderState as it is, so the next call asks the same pool again with
            // the same row.
            if (!pool.CreateCharactersAsync(row.count, row.asset, row.heads, row.bodies)) {
                return false;
            }
            mLoaderState = state + 1;
        } else if (state == 12) {
            int32_t at = 0;
            // Finds the place of the current sub-state in the table, because the values have gaps:
            // 11 is followed by 13, and 15 by 19.
            while (at < 9 && ZOMBIE_GIBLET_SUB_STATES[at] != mLoaderSubState) {
                ++at;
            }
            if (at == 9) {                      // not one of the sub-states: start them again
                at = 0;
                mLoaderSubState = ZOMBIE_GIBLET_SUB_STATES[0];
            }
            // The pool is indexed by the sub-state itself, not by its place in the table, so
            // mGibletModels must reach at least index 19.
            if (!mGibletModels[mLoaderSubState].CreateAsync(ZOMBIE_GIBLET_COUNT,
                                                            mLoaderSubState + ZOMBIE_GIBLET_ASSET_BASE)) {
                return false;
            }
            if (at + 1 < 9) {
                mLoaderSubState = ZOMBIE_GIBLET_SUB_STATES[at + 1];
            } else {
                mLoaderState = 13;
            }
        } else if (state >= 13 && state <= 15) {
            // State 13 fills the teleporters from asset 104, state 14 the moles from asset 14 and
            // state 15 the super moles from asset 15.
            cModelPool& pool = state == 13 ? mTeleporterModels : state == 14 ? mMoleModels : mSuperMoleModels;
            const int32_t asset = state == 13 ? 104 : state == 14 ? 14 : 15;
            if (!pool.CreateAsync(100, asset)) {
                return false;
            }
            mLoaderState = state + 1;
        } else if (state == LOADED_STATE) {
            return FinishLoad();
        } else {
            mLoaderState = 0;                   // no such state: the load starts over
        }
    }
}

// Takes several calls: the first queues the preload job, the following ones wait for its flag, and
// the one that sees it set does the rest and answers true.
bool cZombieManager::FinishLoad() {
    if (mJobQueued == 0 && !IsLoaded()) {
        cTkIOThread* io = mBinding.models.ioThread;
        // A refused job (a full queue) leaves the flag clear and is queued again on the next call.
        if (io != nullptr && io->AddJob(PreloadAssets, (uintptr_t)this, 0) >= 0) {
            mJobQueued = 1;
        }
        return false;
    }
    if (!IsLoaded()) {
        return false;
    }
    // The job has finished by now, so the pools it filled are no longer being written by the other
    // thread.
    mJobQueued = 0;
    for (int32_t i = 0; i < EFFECT_POOL_COUNT; ++i) {
        (void)mEffectPools[i].Create(ZOMBIE_EFFECT_POOLS[i].count, ZOMBIE_EFFECT_POOLS[i].effect);
    }
    BindSpawnPoints(mpLoadRoot);
    // The dance clock, idle, with its four tracks held.
    mDanceTimer = 0.0f;
    mDanceLength = 0.0f;
    mDanceAnimation = DANCE_FIRST_ANIMATION;
    mDancers = 0;
    mDancePause = 0.0f;
    mDanceIndex = 0;
    cZombieGameLink* game = mBinding.game;
    for (int32_t k = 0; k < DANCE_COUNT; ++k) {
        // Frees a handle left from an earlier load before it is overwritten.
        if (mDanceTracks[k].IsValid() && game != nullptr) {
            game->FreeSound(mDanceTracks[k]);   // a load without an unload between: the old one goes
        }
        mDanceTracks[k] = game != nullptr ? game->GetMusicEvent(DANCES[k].name) : cTkSoundHandle();
        mDancePlaying[k] = 0;
    }
    mAppliedMusicVolume = 1.0f;
    mExploders = 0;
    FillDeathWaits();
    // Back to the start, so the next LoadAssets begins a whole new load.
    mLoaderState = 0;
    for (int32_t pad = 0; pad < 2; ++pad) {
        if (game != nullptr) {
            if (mRumbles[pad] != -1) {
                game->StopRumble(mRumbles[pad]);
            }
            // A very faint, short rumble that provides a handle for each pad, so RumblePlayer can
            // update it later instead of starting one.
            mRumbles[pad] = game->StartRumbleTimed(pad, DANCE_RUMBLE_STRENGTH, DANCE_RUMBLE_SECONDS);
        }
    }
    // Must be cleared here; if it stayed set, the next load would skip queuing the preload job.
    SetLoaded(false);
    return true;
}

// The job's entry point. The manager travels as a plain integer, so it must outlive the queued
// job.
void cZombieManager::PreloadAssets(uintptr_t argument, uintptr_t) {
    cZombieManager* manager = (cZombieManager*)argument;
    manager->Preload();
}

void cZombieManager::Preload() {
    for (int32_t i = 0; i < PRELOAD_POOL_COUNT; ++i) {
        (void)mPreloadModels[i].Create(ZOMBIE_PRELOAD_POOLS[i].count, ZOMBIE_PRELOAD_POOLS[i].effect);
    }
    // Comes last because the loading code goes on as soon as it sees the flag. Results of Create
    // are not looked at, so the flag means that the job is done, not that each pool was filled.
    SetLoaded(true);
}

void cZombieManager::BindSpawnPoints(const cScriptNode* root) {
    // Each point is released and registered again before any object is assigned, so points the new
    // script does not mention keep nothing from the previous level.
    for (int32_t i = 0; i < SPAWN_POINT_COUNT; ++i) {
        mSpawnPoints[i].Release();
        (void)SetSpawnPoint(i, &mSpawnPoints[i]);
    }
    if (root == nullptr) {
        return;
    }
    const cLevelObject* objects = root->GetObjects();
    for (int32_t i = 0; objects != nullptr && i < root->objectCount; ++i) {
        const cLevelObject& object = objects[i];
        // An index outside the table names no point of this manager.
        if (object.kind == LEVEL_OBJECT_ZOMBIE_SPAWN && object.spawnPoint >= 0 &&
            object.spawnPoint < SPAWN_POINT_COUNT) {
            mSpawnPoints[object.spawnPoint].Assign(&object);
        }
    }
}

// The position in the list is the weapon type: 0 is the pistol, 12 the cricket bat, and types 2,
// 7, 9 and 11 have no wait. The values are copied at load, so a tweakable changed later takes
// effect with the next load.
void cZombieManager::FillDeathWaits() {
    const float waits[DEATH_WAIT_COUNT] = {
        tweak::fZombiePistolDeathWaitInFloor.GetFloat(),
        tweak::fZombieBaseballBatDeathWaitInFloor.GetFloat(),
        0.0f,
        tweak::fZombieShotgunDeathWaitInFloor.GetFloat(),
        tweak::fZombieLawnMowerDeathWaitInFloor.GetFloat(),
        tweak::fZombieChainsawDeathWaitInFloor.GetFloat(),
        tweak::fZombieGatlingGunDeathWaitInFloor.GetFloat(),
        0.0f,
        tweak::fZombieMachineGunDeathWaitInFloor.GetFloat(),
        0.0f,
        tweak::fZombieBrainGunDeathWaitInFloor.GetFloat(),
        0.0f,
        tweak::fZombieCricketDeathWaitInFloor.GetFloat(),
    };
    for (int32_t i = 0; i < DEATH_WAIT_COUNT; ++i) {
        mDeathWaits[i] = waits[i];
    }
}

// A weapon type outside the table gets no wait, the same answer as an entry of 0.
float cZombieManager::GetDeathWait(int32_t weaponType) const {
    return weaponType >= 0 && weaponType < DEATH_WAIT_COUNT ? mDeathWaits[weaponType] : 0.0f;
}

// Returns the first match. Effect 6 has two rows, at 3 and 8, so this finds the pool at 3 only.
// The result is null for an effect without a pool.
cEffectPool* cZombieManager::FindEffectPool(int32_t effect) {
    for (int32_t i = 0; i < EFFECT_POOL_COUNT; ++i) {
        if (ZOMBIE_EFFECT_POOLS[i].effect == effect) {
            return &mEffectPools[i];
        }
    }
    return nullptr;
}

bool cZombieManager::Unload() {
    mZombies.ReleaseAll();
    mZombies.ClearBits();
    // The spawn holes and teleporters made their animation instances on first use; the items go with the
    // heaps, the instances would stay in the scene database.
    ForEachModelPool([](cModelPool& pool) { pool.ReleaseAnimInstances(); });
    cZombieGameLink* game = mBinding.game;
    for (int32_t pad = 0; pad < 2; ++pad) {
        if (mRumbles[pad] != -1 && game != nullptr) {
            game->StopRumble(mRumbles[pad]);
        }
        // Marks the pad as having no rumble, so neither RumblePlayer nor the next load touches the
        // stopped handle.
        mRumbles[pad] = -1;
    }
    for (int32_t k = 0; k < DANCE_COUNT; ++k) {
        if (mDanceTracks[k].IsValid() && game != nullptr) {
            game->FreeSound(mDanceTracks[k]);
        }
        // Cleared after the free, so the next FinishLoad does not free the same handle a second
        // time.
        mDanceTracks[k].Clear();
        mDancePlaying[k] = 0;
    }
    // Everything is done within this one call, so unlike LoadAssets it never asks to be called
    // again.
    return true;
}
