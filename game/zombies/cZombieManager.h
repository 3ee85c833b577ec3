#pragma once

#include <cstdint>

#include "engine/core/platform/PSpinLock.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/spawn/cRosterSpawnGround.h"
#include "game/core/services/cWorldSystem.h"
#include "game/core/spawn/cSpawnManager.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieBinding.h"
#include "game/zombies/cZombieSpawnPoint.h"
#include "heaps/cObjectPool.h"
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundEvent.h"

struct cScriptNode;
class cPlayerManager;

/*
===============================================================================

    cZombieManager

    Owner of every zombie of a level: the pool of ZOMBIE_COUNT records,
    the 150 zombie spawn points, the spawn queue and script walk it shares
    with the other spawning managers (its head), every model and effect
    pool the zombies use, and the dance clock with its four dance tracks.

    Spawning
        Spawn (position, {kind, grade})
                        the head's slot 0: a formation
                        member near a position: the free spawn position,
                        then the nearest live player's position slid
                        towards it (no zombie behind a wall as seen from
                        the player); (0, 0, 0) spawns nothing
        SpawnZombie     one zombie: a record of the pool set up by kind
                        and grade; an EXPLODER only while fewer than
                        iMaxExploderZombies live; the null handle when
                        nothing was made (a full pool, or no body to be
                        had: the record goes back and no count changes)
        ReleaseZombie   back to the pool; the EXPLODER count never
                        drops below 0

    Loading: LoadAssets (the script's root) is called once a frame until
    it answers true; each of states 0 to 16 makes one pool and moves on
    when the pool is complete. Character pools are made one at a time (the
    input/output queue runs last-in first-out and there is one variant
    buffer). State 16 queues PreloadAssets on the input/output thread (a
    refused job is queued again on the next call), waits for its loaded
    flag (read and written under the lock only), makes the nineteen effect
    pools, binds the spawn points to the level objects of kind 1 (an index
    outside 0..149 is skipped), sets the dance clock up, fills the
    death-wait table and starts the two pad rumbles. Pools stay made from
    level to level; only Reset (the world's Init) forgets them, so nothing
    takes from the Characters heap after the first load.

    Passes over every live zombie (slot order; a dead one is passed over):
    Reset (the level reset: records and pools forgotten), KillAll (1000
    damage, no attacker, then the EXPLODER count 0, which the killed
    exploders' releases leave at 0), StopAll (the dance clock and tracks
    stopped, message 11, the music unducked), SetAllWandering, and
    DanceAllForButton (the button's dance time, message 4). RumblePlayer
    changes a player's running rumble slot or starts one.

    The dance clock: the first dancer starts a pause of fNoiseTunningTime
    with "TunningSound", then a dance of one animation length with its
    track, then another dance (never the same twice in a row) while
    zombies keep dancing. The tracks play at music volume x v and duck the
    game music to 1 - v, v = 0.6 + 0.4 x dancers / 50 (at most 1).

        cZombieManager zombies;
        zombies.Bind(binding);
        zombies.Reset();                        // the world's Init
        while (!zombies.LoadAssets(&image.GetRoot())) { ...next frame... }
        zombies.SetLevelScript(&tweak::iUIWorldLevelCounter);
        zombies.Update(dt);                     // every frame
        zombies.Unload();                       // the world's unload

    Main thread, except PreloadAssets on the input/output thread.

===============================================================================
*/
class cZombieManager final : public cSpawnManager, public cWorldSystem {
public:
    static constexpr int32_t ZOMBIE_COUNT = 100;
    static constexpr int32_t SPAWN_POINT_COUNT = 150;
    static constexpr int32_t DANCE_COUNT = 4;
    static constexpr int32_t DEATH_WAIT_COUNT = 13;
    static constexpr int32_t HAT_COUNT = 8;
    static constexpr int32_t GIBLET_SLOTS = 20;         // by loader sub-state; the asset is sub-state + 72
    static constexpr int32_t PRELOAD_POOL_COUNT = 4;
    static constexpr int32_t EFFECT_POOL_COUNT = 19;
    static constexpr int32_t LOADED_STATE = 16;
    static constexpr int32_t STATE_NONE = -1;

    using cPool = cObjectPool<cZombie, ZOMBIE_COUNT>;

    // A dance: its music event and the character animation dancing zombies play.
    struct cDance {
        char name[80];
        int32_t animation;
    };
    static const cDance DANCES[DANCE_COUNT];

    cZombieManager();
    cZombieManager(const cZombieManager&) = delete;
    cZombieManager& operator=(const cZombieManager&) = delete;

    void Bind(const cZombieBinding& binding);
    const cZombieBinding& GetBinding() const { return mBinding; }

    // The head's slot 0 (its slot 1, SetLevelScript, is the head's own walk).
    void Spawn(const VRDX::PVector3& position, const cSpawnParameters& parameters) override;

    cPoolHandle<cEntity> SpawnZombie(const VRDX::PVector3& position, int32_t kind, int32_t grade);
    void ReleaseZombie(const cPoolHandle<cZombie>& handle);

    void Update(float dt);
    void NextDance();
    void UpdateDanceMusic();

    // One step of the level load; true when it has finished. A null root binds no spawn point.
    bool LoadAssets(const cScriptNode* root);
    // The input/output job of state 16 (argument: the manager).
    static void PreloadAssets(uintptr_t manager, uintptr_t unused);
    bool IsLoaded() const;
    bool Unload();

    // Every zombie at once, and the dance bookkeeping.
    void Reset();

    // cWorldSystem: Reset, the load's steps, the frame (each zombie's wander target through the pool's
    // pre-update, Update, the spawn queue) and Unload (the pool and its looping sounds) with the level.
    void ResetSystem() override { Reset(); }
    bool LoadSystemAssets(const cScriptNode& script) override { return LoadAssets(&script); }
    void UpdateSystem(float dt) override {
        mZombies.PreUpdate(dt);
        Update(dt);
        UpdateSpawnQueue(dt);
    }
    void ReleaseSystem() override { (void)Unload(); }
    cPoolControl* GetSystemPool() override { return &mZombies; }
    cSpawnManagerLink* GetSpawnManager() override { return this; }
    void KillAll();
    void StopAll();
    void SetAllWandering();
    void AddDancer(cZombie* zombie, const cPoolHandle<cZombie>& handle);
    // A dancer leaves: the last one ends the dance for everybody (StopAll).
    void RemoveDancer();
    bool IsDanceInSync() const;
    // The dance button: every live zombie dances for fMovieLevelDanceButtonLength (busy while it runs).
    void DanceAllForButton();
    bool IsDanceBusy() const { return mDanceBusy != 0; }
    // Player 0 or 1's rumble slot: the running one changed (ended at intensity 0 or less), else one started.
    void RumblePlayer(int32_t player, float intensity, float time);

    // The spawn position search and its grid steps. Offsets are from the position to its cell's centre.
    VRDX::PVector3 FindSpawnPosition(const VRDX::PVector3& position);
    VRDX::PVector3 PushToNeighbour(int32_t direction, float dz, float dx, int32_t cell, const VRDX::PVector3& position);
    VRDX::PVector3 StepIntoNeighbour(float dz, float dx, const VRDX::PVector3& position, int32_t direction);
    VRDX::PVector3 FindFreeNeighbour(float dz, float dx, const VRDX::PVector3& position, int32_t cell);

    // What the zombies' model components work with (the pools below, the render list, the cameras...).
    cZombieModelContext& GetModelContext() { return mModelContext; }
    // The pools it makes, for the zombies' own code.
    cPool& GetPool() { return mZombies; }
    cZombieSpawnPoint& GetSpawnPoint(int32_t i) { return mSpawnPoints[i]; }
    cModelPool& GetZombieModels() { return mZombieModels; }
    cModelPool& GetSuperModels() { return mSuperModels; }
    cModelPool& GetCarcassModels() { return mCarcassModels; }
    cModelPool& GetHatModels(int32_t hat) { return mHatModels[hat]; }                   // 0..7: assets 2..9
    cModelPool& GetGibletModels(int32_t subState) { return mGibletModels[subState]; }  // asset subState + 72
    cModelPool& GetTeleporterModels() { return mTeleporterModels; }
    cModelPool& GetMoleModels() { return mMoleModels; }
    cModelPool& GetSuperMoleModels() { return mSuperMoleModels; }
    cModelPool& GetPreloadModels(int32_t i) { return mPreloadModels[i]; }  // assets 105, 10, 11, 92
    cEffectPool& GetEffectPool(int32_t i) { return mEffectPools[i]; }      // in the order they are made
    // The first effect pool of the effect id; null when none is.
    cEffectPool* FindEffectPool(int32_t effect);

    // The dance clock and the loader, as they stand.
    float GetDanceTimer() const { return mDanceTimer; }
    float GetDanceLength() const { return mDanceLength; }
    int32_t GetDanceAnimation() const { return mDanceAnimation; }
    int32_t GetDanceIndex() const { return mDanceIndex; }
    int32_t GetDancers() const { return mDancers; }
    const cTkSoundHandle& GetDanceTrack(int32_t i) const { return mDanceTracks[i]; }
    bool IsDanceTrackPlaying(int32_t i) const { return mDancePlaying[i] != 0; }
    float GetAppliedMusicVolume() const { return mAppliedMusicVolume; }
    int32_t GetExploderCount() const { return mExploders; }
    int32_t GetLoaderState() const { return mLoaderState; }
    int32_t GetLoaderSubState() const { return mLoaderSubState; }
    bool IsJobQueued() const { return mJobQueued != 0; }
    int32_t GetRumble(int32_t pad) const { return mRumbles[pad]; }
    // Seconds a zombie killed by the weapon type lies before it dissolves; 0 for a type past the table.
    float GetDeathWait(int32_t weaponType) const;

private:
    // Every model pool of the zombies, in one order.
    template <typename F> void ForEachModelPool(F f);
    void Preload();
    void SetLoaded(bool loaded);
    bool FinishLoad();
    void BindSpawnPoints(const cScriptNode* root);
    void FillDeathWaits();

    cZombieBinding mBinding;
    cZombie::cServices mServices;
    cZombieModelContext mModelContext;
    cRosterSpawnGround mGround;                 // player 1 and the level's origin, bound at each load

    // The pool.
    cPool mZombies;
    // The spawn points.
    cZombieSpawnPoint mSpawnPoints[SPAWN_POINT_COUNT];
    // The dance clock.
    float mDanceTimer = 0.0f;
    float mDanceLength = 0.0f;
    int32_t mDanceAnimation = 0;
    int32_t mDanceIndex = 0;
    int32_t mDancers = 0;
    cTkSoundHandle mDanceTracks[DANCE_COUNT];
    float mDancePause = 0.0f;
    uint8_t mDancePlaying[DANCE_COUNT] = {};
    float mAppliedMusicVolume = 1.0f;
    uint8_t mDanceBusy = 0;                     // set while DanceAllForButton runs
    // Live EXPLODER zombies.
    int32_t mExploders = 0;
    // The loader.
    int32_t mLoaderState = 0;
    int32_t mLoaderSubState = 0;
    uint8_t mJobQueued = 0;
    uint8_t mAssetsLoaded = 0;                  // under *mpLock
    VRDX::PSpinLock mOwnLock;
    VRDX::PSpinLock* mpLock = &mOwnLock;        // the input/output thread's when there is one
    int32_t mRumbles[2] = {-1, -1};

    float mDeathWaits[DEATH_WAIT_COUNT] = {};
    const cScriptNode* mpLoadRoot = nullptr;    // the root the running load binds the spawn points from

    // The pools the loader makes.
    cModelPool mZombieModels;
    cModelPool mSuperModels;
    cModelPool mCarcassModels;
    cModelPool mHatModels[HAT_COUNT];
    cModelPool mGibletModels[GIBLET_SLOTS];
    cModelPool mTeleporterModels;
    cModelPool mMoleModels;
    cModelPool mSuperMoleModels;
    cModelPool mPreloadModels[PRELOAD_POOL_COUNT];
    cEffectPool mEffectPools[EFFECT_POOL_COUNT];
};
