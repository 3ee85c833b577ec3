#pragma once

#include <cstdint>

#include "engine/core/platform/PSpinLock.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/services/cPropHandleRing.h"
#include "game/core/spawn/cRosterSpawnGround.h"
#include "game/core/services/cWorldSystem.h"
#include "game/core/spawn/cSpawnManager.h"
#include "game/world/props/cProp.h"
#include "game/world/props/cPropBinding.h"
#include "game/world/props/cPropSpawnPoint.h"
#include "game/world/props/cPropTypeInfo.h"
#include "game/world/props/cSwitchEffects.h"
#include "heaps/cObjectPool.h"

struct cScriptNode;
class cTweakable;

/*
===============================================================================

    cPropManager

    Owner of every prop of a level: the pool of PROP_COUNT records, the
    150 prop spawn points, the spawn queue and script walk it shares with
    the other spawning managers (its head, record kind PROP), the prop
    type table with its fixed fuse times, the handles others ask for (the
    defended object, the switch, the renewable explosive, the bait list)
    and every model and effect pool the props, switch effects, weather
    and explosions draw from.

    Spawning
        SpawnProp (type, position, flag, velocity)
                        a bait at the limit (iMaxBaitObjects, at most
                        BAIT_SLOTS) frees the oldest bait first; a record
                        of the pool (the null handle when all are live),
                        set up by type at the position; the defended
                        object (not in versus play), switch and remote
                        count noted; a non-zero velocity turns the prop
                        to face it (third axis the velocity, first axis
                        the velocity a quarter turn about y, neither
                        normalised) and is not stored. The flag is not
                        used.
        OnSpawnEntry    the queue's member: SpawnProp (flag 1, still)
        OnLevelCounter  the head's walk for kind PROP
        ReleaseProp     the pool's release of a record: out of the bait
                        list (later entries move down), the renewable
                        handle cleared, models back, the entity out of
                        the level, switch loops stopped, remote count
        FreeProp        a prop given back by handle (runs ReleaseProp)
        DetonateOldest  pops a player's ring until a live prop comes out
                        and hits it with 1000 (no attacker)

    Loading (cPropLoading.cpp): LoadAssets (the script's root) once a
    frame until it answers true, through mLoadState 0, 1 to 12 (one pool
    each, resuming where a creation is unfinished), 13 (the input/output
    job PreloadAssets makes the rest and sets 14) and 14 (the spawn
    points installed: InstallSpawnPoints); then 0 again. The load state
    is read and written under the manager's lock but for that last reset.
    FixFuseTimes runs once before the first level (the load's state 0
    calls it when the program has not).

    Behaviour (cPropBehaviour.cpp, cPropExplosion.cpp): the props' Update
    through the pool, SpawnDynamiteExplosion.

    Switches (cPropSwitch.cpp): the arena effects' state (cSwitchEffects)
    and the end of the running long effect, StopActiveSwitchEffect, which
    the game rules call at the level's end and at game over.

        cPropManager props;
        props.Bind(binding);
        while (!props.LoadAssets(&image.GetRoot())) { ...next frame... }
        props.OnLevelCounter(&tweak::iUIWorldLevelCounter);
        props.Update(dt);                       // every frame
        props.GetPool().ReleaseAll();           // the level's unload

    Main thread, except PreloadAssets on the input/output thread.

===============================================================================
*/
class cPropManager final : public cSpawnManager, public cWorldSystem {
public:
    static constexpr int32_t PROP_COUNT = 128;
    static constexpr int32_t SPAWN_POINT_COUNT = 150;
    static constexpr int32_t BAIT_SLOTS = 15;
    static constexpr int32_t LOAD_JOB_STATE = 13;
    static constexpr int32_t LOAD_DONE_STATE = 14;
    static constexpr float DETONATE_DAMAGE = 1000.0f;

    // The pool's hooks: a record is set up by its Init and released through the manager.
    struct cPoolHooks : cPoolRecordHooks<cProp> {
        explicit cPoolHooks(cPropManager* manager = nullptr) : owner(manager) {}
        cPropManager* owner;
        void Release(cProp& prop) { (void)owner->ReleaseProp(prop); }
    };
    using cPool = cObjectPool<cProp, PROP_COUNT, cPoolHooks>;

    // The model pools, in the order they are made.
    enum eModelPool : int32_t {
        POOL_BAIT,
        POOL_DYNAMITE,
        POOL_MINE,
        POOL_DEFENDED,
        POOL_REMOTE,
        POOL_TEDDY,
        POOL_UFO,
        POOL_CHAIR,
        POOL_CHAIR_SECOND,
        POOL_EXPLOSION,
        POOL_EXPLOSION_RING,
        POOL_SWITCH_BUTTON,
        POOL_SWITCH_RIM,
        POOL_RAIN,
        POOL_BLOSSOMS,
        POOL_LASER,
        POOL_GOD_RAY,
        POOL_RENEWABLE,
        POOL_DEBRIS,
        POOL_PROPANE,
        POOL_BAIT_GLOW,
        POOL_BAIT_SECOND_GLOW,
        POOL_GLOW,
        POOL_BLAST_RING,
        POOL_SINGLE_A,
        POOL_SINGLE_B,
        POOL_SINGLE_C,
        MODEL_POOL_COUNT,
    };
    // The effect pools: explosion tendrils (effect 2) and flaming trails (effect 3).
    enum eEffectPool : int32_t {
        EFFECT_TENDRILS,
        EFFECT_TRAILS,
        EFFECT_POOL_COUNT,
    };

    cPropManager();
    cPropManager(const cPropManager&) = delete;
    cPropManager& operator=(const cPropManager&) = delete;

    void Bind(const cPropBinding& binding);
    const cPropBinding& GetBinding() const { return mBinding; }

    // ----- Spawning and release (cPropManager.cpp, cPropSpawn.cpp).
    cPoolHandle<cProp> SpawnProp(int32_t type, const VRDX::PVector3& position, int32_t flag,
                                 const VRDX::PVector3& velocity);
    // The head's slot 0: OnSpawnEntry with the member's type.
    void Spawn(const VRDX::PVector3& position, const cSpawnParameters& parameters) override {
        OnSpawnEntry(position, parameters.kind);
    }
    void OnSpawnEntry(const VRDX::PVector3& position, int32_t type);
    void OnLevelCounter(cTweakable* levelCounter) { SetLevelScript(levelCounter); }
    // The level start's walk of the script: the head's walk in start-of-play mode, then notify mode again.
    void RunLevelStartWalk();
    bool ReleaseProp(cProp& prop);
    void FreeProp(const cPoolHandle<cProp>& prop);
    void DetonateOldest(cPropHandleRing& ring);
    // All 150 points inactive and listed in the head; every level object of kind 3 activates the point it
    // names (an index outside 0..149 is skipped); the defended object and switch flags cleared. The ground the
    // points and formations stand on (the level's origin, player 1) is bound to the level loaded now.
    void InstallSpawnPoints(const cScriptNode* root);
    // The fuse of types 2, 6 and 7 from kfDynamiteExplodeTime; only the first call reads it.
    void FixFuseTimes();
    const cPropTypeInfo& GetTypeInfo(int32_t type) const;
    // The bait limit in use: iMaxBaitObjects, at most BAIT_SLOTS (and at least 1).
    static int32_t GetBaitLimit();

    // ----- Loading (cPropLoading.cpp).
    bool LoadAssets(const cScriptNode* root);
    // The input/output job of state 13 (argument: the manager).
    static void PreloadAssets(uintptr_t manager, uintptr_t unused);
    void Preload();
    int32_t GetLoadState() const;
    void SetLoadState(int32_t state);
    // Every pool forgotten (the world's Init).
    void Reset();

    // ----- Behaviour (cPropBehaviour.cpp, cPropExplosion.cpp).
    // The frame: the spawn queue's delays and every live prop's Update.
    void Update(float dt);
    // The dynamite blast: the weapons' explosion (radius 0 with noBlast), "DynamiteExplosion", the shake and the
    // nearby players' rumble.
    void SpawnDynamiteExplosion(const VRDX::PVector3& position, int32_t chain, bool sparePlayers, int32_t owner,
                                bool noBlast);

    // ----- What others read.
    cPool& GetPool() { return mProps; }

    // cWorldSystem: the load's steps, the frame (the spawn queue, then every live prop through the pool) and
    // the pool's live records released with the level.
    bool LoadSystemAssets(const cScriptNode& script) override { return LoadAssets(&script); }
    void UpdateSystem(float dt) override {
        UpdateSpawnQueue(dt);
        mProps.Update(dt);
    }
    cPoolControl* GetSystemPool() override { return &mProps; }
    cSpawnManagerLink* GetSpawnManager() override { return this; }
    cPropSpawnPoint& GetSpawnPoint(int32_t i) { return mSpawnPoints[i]; }
    cModelPool& GetModelPool(int32_t pool) { return mModelPools[pool]; }
    cEffectPool& GetEffectPool(int32_t pool) { return mEffectPools[pool]; }
    // The manager's plain state, what the others read (cPropsState): its explosions' pools are the manager's own.
    cPropsState& GetState() { return mState; }
    cPoolHandle<cProp> GetDefence() const { return mState.defended; }
    cPoolHandle<cProp> GetSwitch() const { return mState.switchProp; }
    cPoolHandle<cProp> GetRenewable() const { return mState.renewable; }
    void SetRenewable(const cPoolHandle<cProp>& prop) { mState.renewable = prop; }
    bool IsDefencePresent() const { return mState.defendedPresent != 0; }
    bool IsSwitchPresent() const { return mState.switchPresent != 0; }
    int32_t GetRemoteCount() const { return mState.remoteCount; }
    int32_t GetBaitCount() const { return mBaitCount; }
    cPoolHandle<cProp> GetBait(int32_t i) const { return i >= 0 && i < mBaitCount ? mBait[i] : cPoolHandle<cProp>(); }

    // ----- Switches and their arena effects (cPropSwitch.cpp).
    cSwitchEffects& GetSwitchEffects() { return mSwitchEffects; }
    const cSwitchEffects& GetSwitchEffects() const { return mSwitchEffects; }
    // Ends the first running long effect in the order laser, god ray, UFO: its models back to their pools, its
    // loop sound stopped, its flag cleared. Nothing while none runs.
    void StopActiveSwitchEffect();
    // The flying saucer's model and the UFO transform of the switch that drives it, while the UFO runs (null,
    // false otherwise).
    cModelItem* GetUfoModel() const;
    bool GetUfoTransform(VRDX::PMatrix4& transform) const;

private:
    void RemoveBait(const cProp& prop);

    cPropBinding mBinding;
    cRosterSpawnGround mGround;
    cPropTypeInfo mTypes[PROP_TYPE_COUNT];
    uint8_t mFusesFixed = 0;

    cPool mProps;
    cPropSpawnPoint mSpawnPoints[SPAWN_POINT_COUNT];
    cPropsState mState;
    cPoolHandle<cProp> mBait[BAIT_SLOTS];
    int32_t mBaitCount = 0;
    cSwitchEffects mSwitchEffects;

    // The pools and the load.
    cModelPool mModelPools[MODEL_POOL_COUNT];
    cEffectPool mEffectPools[EFFECT_POOL_COUNT];
    int32_t mLoadState = 0;                     // under *mpLock, but the final reset
    const cScriptNode* mpLoadRoot = nullptr;
    uint8_t mJobQueued = 0;
    VRDX::PSpinLock mOwnLock;
    VRDX::PSpinLock* mpLock = &mOwnLock;        // the input/output thread's lock once bound
};
