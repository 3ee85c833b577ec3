#pragma once

#include <cstdint>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cWorldSystem.h"
#include "game/core/spawn/cRosterSpawnGround.h"
#include "game/core/spawn/cSpawnManager.h"
#include "game/world/effects/cPickup.h"
#include "heaps/cObjectPool.h"

struct cScriptNode;

/*
===============================================================================

    cPickupManager

    The world's pick-ups: a pool of POOL_SIZE records, the ten drop
    records and drop modes, the kill counters that decide the drops, 150
    spawn points on the spawn-manager head (record kind PICKUP), the
    three collect-effect slots and the model and effect pools of every
    kind. It answers the game core's pick-ups role itself.

        OnZombieKilled  counts the kill (fire or normal) and drops the
                        kind due: among the kinds whose mode matches the
                        kill and whose threshold divides the counter, the
                        largest threshold (the lower kind on a tie);
                        DefenceHealth only with a defended object;
                        DynUpgrade as Dynamite without
                        bDynamiteUpgradeEnabled; nothing for a kind
                        without a life
        SpawnPickup     a record at (x, SPAWN_HEIGHT, z), started; the
                        null handle when the pool is full
        Update          the pool's frame, then for every live player (in
                        slot order) each live pick-up (in slot order):
                        a dead one released, a collectable one within
                        its radius (3-D) collected by its kind's rule,
                        "PickUpBlocked" when refused; then the collect
                        effects age and the spawn queue runs
        SpawnCollectEffect  the slot at the ring index, unless it is
                        busy (the index then stays); an empty pool shows
                        nothing but moves the index on

    Loading (LoadAssets, once a frame until it answers true): state 0
    clears the pool, queue and drop records and loads them, makes the
    glow, sparkle and collect pools; state 1 asks for every kind's main
    model pool and Health's five food pools together (Health has none of
    its own) and waits until all are made; state 2 binds the spawn
    points to the level's kind-2 objects and answers true. A state that
    has nothing to wait for runs on into the next in the same call, so
    the level load waits only for the pools' jobs. Without an
    input/output thread the streamed pools are passed by.

        cPickupManager pickups;
        pickups.Bind(binding);
        pickups.Reset();                         // the world's Init
        while (!pickups.LoadAssets(&root)) { ...next frame... }
        pickups.Update(dt);                      // every frame

    Main thread only.

===============================================================================
*/
class cPickupManager final : public cSpawnManager, public cPickupsRole, public cWorldSystem {
public:
    static constexpr int32_t POOL_SIZE = 20;
    static constexpr int32_t SPAWN_POINT_COUNT = 150;
    static constexpr int32_t COLLECT_SLOTS = 3;
    static constexpr int32_t NO_KIND = PICKUP_KIND_COUNT;
    static constexpr int32_t MODELS_PER_POOL = 10;
    static constexpr int32_t EFFECTS_PER_POOL = 3;
    static constexpr float COLLECT_RATE = 20.0f;
    static constexpr float COLLECT_LIFETIME = 0.8f;
    static constexpr int32_t REMOTE_LIMIT = 25;
    static constexpr int32_t LOAD_DONE_STATE = 2;
    // The rows of the asset table: each kind's model (Health's first food), Health's five foods, each kind's glow.
    static constexpr int32_t MODEL_ROWS[PICKUP_KIND_COUNT] = {41, 27, 33, 40, 35, 36, 37, 38, 39, 34};
    static constexpr int32_t HEALTH_ROWS[cPickup::HEALTH_VARIANTS] = {27, 29, 30, 31, 32};
    static constexpr int32_t GLOW_ROWS[PICKUP_KIND_COUNT] = {42, 42, 42, 44, 42, 45, 45, 45, 44, 44};
    // The rows of the effect table.
    static constexpr int32_t SPARKLE_EFFECTS[PICKUP_KIND_COUNT] = {34, 34, 34, 24, 34, 36, 36, 36, 24, 24};
    static constexpr int32_t COLLECT_EFFECTS[PICKUP_KIND_COUNT] = {35, 35, 35, 25, 35, 37, 37, 37, 25, 25};

    struct cPoolHooks : cPoolRecordHooks<cPickup> {
        explicit cPoolHooks(cPickupManager* manager = nullptr) : owner(manager) {}
        cPickupManager* owner;
        void Release(cPickup& pickup) { (void)owner->ReleasePickup(pickup); }
    };
    using cPool = cObjectPool<cPickup, POOL_SIZE, cPoolHooks>;

    struct cCollectSlot {
        int32_t effectId = 0;
        cEffectInstance* instance = nullptr;
        uint8_t active = 0;
        float age = 0.0f;
        float lifetime = 0.0f;
        int32_t kind = NO_KIND;
    };

    cPickupManager();
    cPickupManager(const cPickupManager&) = delete;
    cPickupManager& operator=(const cPickupManager&) = delete;

    void Bind(const cPickupBinding& binding);
    const cPickupBinding& GetBinding() const { return mBinding; }

    // ----- The manager's own operations.
    void Reset();
    bool LoadAssets(const cScriptNode* root);
    void Update(float dt);
    cPoolHandle<cPickup> Spawn(const VRDX::PVector3& position, int32_t kind, const VRDX::PVector3& launch);
    // The head's slot 0: the member's kind at the position, not launched.
    void Spawn(const VRDX::PVector3& position, const cSpawnParameters& parameters) override {
        OnSpawnEntry(position, parameters.kind);
    }
    void OnSpawnEntry(const VRDX::PVector3& position, int32_t kind);
    bool ReleasePickup(cPickup& pickup);
    void ReleasePickupByHandle(const cPoolHandle<cPickup>& pickup);
    void SpawnCollectEffect(const VRDX::PMatrix4& transform, int32_t kind);
    // Every spawn point unbound and listed; each level object of kind 2 binds the point it names.
    void InstallSpawnPoints(const cScriptNode* root);

    // ----- cWorldSystem: Reset, the load's steps, Update and the pool's live records released with the level.
    void ResetSystem() override { Reset(); }
    bool LoadSystemAssets(const cScriptNode& script) override { return LoadAssets(&script); }
    void UpdateSystem(float dt) override { Update(dt); }
    cPoolControl* GetSystemPool() override { return &mPickups; }
    cSpawnManagerLink* GetSpawnManager() override { return this; }

    // ----- cPickupsRole.
    void ResetDrops() override {
        ClearDropConfigs();
        LoadDropConfigs();
        ClearPickupCounters();
    }
    void ClearDropConfigs();
    void LoadDropConfigs();
    void ClearPickupCounters();
    void OnZombieKilled(const VRDX::PVector3& position, bool special, const VRDX::PVector3& launch) override;
    cPoolHandle<cPickup> SpawnPickup(const VRDX::PVector3& position, int32_t kind,
                                     const VRDX::PVector3& launch) override {
        return Spawn(position, kind, launch);
    }
    // The pick-up applied to the player (of whichever live slot it is) at once, as a collection would.
    void Collect(cPickup* pickup, cPlayer* player) override;

    // ----- What the pick-ups and tests read.
    cPool& GetPool() { return mPickups; }
    const cPickupDropConfig& GetConfig(int32_t kind) const { return mConfigs[IsPickupKind(kind) ? kind : 0]; }
    int32_t GetDropMode(int32_t kind) const { return IsPickupKind(kind) ? mDropModes[kind] : PICKUP_DROP_NEVER; }
    int32_t GetNormalKills() const { return mNormalKills; }
    int32_t GetFireKills() const { return mFireKills; }
    int32_t GetLiveCount(int32_t kind) const { return IsPickupKind(kind) ? mLiveCounts[kind] : 0; }
    const cCollectSlot& GetCollectSlot(int32_t slot) const { return mCollect[slot]; }
    int32_t GetCollectIndex() const { return mCollectIndex; }
    int32_t GetLoadState() const { return mLoadState; }
    cPickupSpawnPoint& GetSpawnPoint(int32_t i) { return mSpawnPoints[i]; }
    cModelPool& GetModelPool(int32_t kind) { return mModels[kind]; }
    cModelPool& GetHealthPool(int32_t variant) { return mHealthModels[variant]; }
    cModelPool& GetGlowPool(int32_t kind) { return mGlows[kind]; }
    cEffectPool& GetSparklePool(int32_t kind) { return mSparkles[kind]; }
    cEffectPool& GetCollectPool(int32_t kind) { return mCollectEffects[kind]; }

private:
    // The kind due for a kill of that sort by the counters as they stand; -1 for none.
    int32_t ChooseDrop(bool fireKill) const;
    // One player's collection of one pick-up within reach.
    void CollectNear(cPickup& pickup, cPlayer* player, int32_t slot);
    // Remote dynamite in play and held, the other player's too when it throws remotes.
    int32_t CountRemoteDynamite(int32_t slot);
    void PlaySfx(const char* name);
    void AgeCollectEffects(float dt);

    cPickupBinding mBinding;
    cRosterSpawnGround mGround;
    cPool mPickups;
    cPickupDropConfig mConfigs[PICKUP_KIND_COUNT];
    int32_t mDropModes[PICKUP_KIND_COUNT] = {};
    int32_t mNormalKills = 0;
    int32_t mFireKills = 0;
    cPickupSpawnPoint mSpawnPoints[SPAWN_POINT_COUNT];
    cCollectSlot mCollect[COLLECT_SLOTS];
    int32_t mCollectIndex = 0;
    int32_t mLiveCounts[PICKUP_KIND_COUNT] = {};
    int32_t mLoadState = 0;
    const cScriptNode* mpLoadRoot = nullptr;

    cModelPool mModels[PICKUP_KIND_COUNT];
    cModelPool mHealthModels[cPickup::HEALTH_VARIANTS];
    cModelPool mGlows[PICKUP_KIND_COUNT];
    cEffectPool mSparkles[PICKUP_KIND_COUNT];
    cEffectPool mCollectEffects[PICKUP_KIND_COUNT];

    friend class cPickup;
};
