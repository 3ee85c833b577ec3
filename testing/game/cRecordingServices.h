/*
 * Answers the game core's service interfaces from records and fields held in memory, with no real
 * subsystem behind them. A command adds a line to the log, and some also change a field; plain
 * getters read a field and add no line, so the log doesn't show that they were called. The doubles
 * hold the log by reference, so it has to be created before them and outlive them. Record pointers
 * are casts of objects inside a double, so they stay valid only as long as it does and go back
 * only to the double they came from.
 */
#pragma once

#include <functional>
#include <string>

#include "engine/scene/math/PVector2.h"
#include "game/core/services/cPlayerServices.h"
#include "game/core/services/cUIServices.h"
#include "game/core/services/cWorldObjectServices.h"
#include "game/core/services/cZombieServices.h"
#include "testing/game/cCallLog.h"

/*
===============================================================================

    Recording doubles of the service seams

    Each double appends every call it receives to one shared cCallLog, so a
    test of the game core sees what it asked of the neighbouring subsystems
    and in which order, and answers from plain fields a test can set.
    Opaque records (players, zombies, props...) are small records of the
    double's own, handed out as the seam's pointer types and labelled in the
    log ("player0", "zombie3", "inventory1").

        cCallLog log;
        cRecordingPlayerServices players(log);
        cRecordingZombieServices zombies(log);
        ...                                     // run the code under test
        EXPECT_EQ(log.Starting("Zombie"), ...);

    Pools and spawn managers are recording objects too: their lines start
    with the pool's or manager's name ("ZombiePool PreUpdate 0.1",
    "ZombieManager Notify").

===============================================================================
*/

class cRecordingPool final : public cPoolControl {
public:
    // Copies the name into a std::string, so the caller's text may go away afterwards, but keeps
    // the log by reference. The name must not be null, as a std::string can't be built from a null
    // pointer.
    cRecordingPool(cCallLog& log, const char* name) : mLog(log), mName(name) {}

    // Reports success at once and leaves count as it was; a test that needs an empty pool
    // afterwards has to set count itself.
    bool ReleaseAll() override {
        Add("ReleaseAll");
        return true;
    }
    // Zeroes count after logging, as ClearBits and ResetRecords do, so a Count() right after sees
    // an empty pool. ResetLive leaves it alone.
    void Clear() override {
        Add("Clear");
        count = 0;
    }
    void ClearBits() override {
        Add("ClearBits");
        count = 0;
    }
    void ResetRecords() override {
        Add("ResetRecords");
        count = 0;
    }
    void ResetLive() override { Add("ResetLive"); }
    // Builds the prefix here and not through Add, because Add takes no value. The joined string is
    // a temporary that dies at the end of the statement, so its pointer is good only during the
    // call.
    void Update(float dt) override { mLog.Add((mName + " Update").c_str(), dt); }
    void PreUpdate(float dt) override { mLog.Add((mName + " PreUpdate").c_str(), dt); }
    int32_t Count() const override { return count; }
    int32_t GetCapacity() const override { return capacity; }

    // Nothing in the pool raises this; it only drops to 0 in the clearing calls. It isn't checked
    // against capacity either.
    int32_t count = 0;
    int32_t capacity = 0;

private:
    void Add(const char* operation) { mLog.Add((mName + " " + operation).c_str()); }

    cCallLog& mLog;
    std::string mName;
};

// Logs spawn requests without carrying them out: no queue is kept, so ResetSpawnQueue and
// UpdateSpawnQueue change nothing but the log.
class cRecordingSpawnManager final : public cSpawnManager {
public:
    cRecordingSpawnManager(cCallLog& log, const char* name) : mLog(log), mName(name) {}

    // Logs the address of the record, not its contents, and keeps no copy, so a test has to
    // inspect the record through its own reference.
    void Spawn(const cSpawnRecord& record) override { mLog.Add((mName + " Spawn").c_str(), (const void*)&record); }
    // Keeps the pointer as well as logging it, so a test can compare it directly with the counter
    // it expects. Only the latest call is remembered, and a null argument overwrites an earlier
    // one.
    void Notify(cTweakable* levelCounter) override {
        notified = levelCounter;
        mLog.Add((mName + " Notify").c_str(), (const void*)levelCounter);
    }
    void ResetSpawnQueue() override { mLog.Add((mName + " ResetSpawnQueue").c_str()); }
    void UpdateSpawnQueue(float dt) override { mLog.Add((mName + " UpdateSpawnQueue").c_str(), dt); }

    cTweakable* notified = nullptr;

private:
    cCallLog& mLog;
    std::string mName;
};

// Holds two player records and passes their addresses off as cPlayer pointers. Calls such as
// ResetForLevel, ClearLevelCounters, Die and Respawn only log: the record keeps its lives, health,
// score and streak, and a test that expects new values has to write them itself.
class cRecordingPlayerServices final : public cPlayerServices {
public:
    // The fields a player record carries for the game core.
    struct Player {
        bool live = false;
        bool frozen = false;
        bool invulnerable = false;
        bool dead = false;
        bool levelOver = false;
        int32_t lives = 0;
        float health = 0.0f;
        uint64_t score = 0;
        int32_t streak = 0;
        float dynamite = 0.0f;
        int32_t dynamiteKind = 0;
        int32_t dynamiteSticks = 0;
        float weaponCharge = -1.0f;
        VRDX::PVector3 position = VRDX::PVector3(0.0f);
    };
    struct Token {
        int index;
    };

    // Has to hand its own log parameter to the pools and the weapon manager, not mLog: members are
    // initialised in declaration order, and mLog is declared after them.
    explicit cRecordingPlayerServices(cCallLog& log);

    void SpawnAtLevelStart() override { mLog.Add("SpawnAtLevelStart"); }
    void UpdatePlayers(float dt, cTkInputDevice* input) override { mLog.Add("UpdatePlayers", dt, (const void*)input); }
    // The result comes from the log's Step, so this class has no flag of its own to make the load
    // fail. The other calls that return mLog.Step work the same way.
    bool LoadPlayerAssets() override { return mLog.Step("LoadPlayerAssets"); }
    cPlayer* GetPlayer(int index) override;
    cPoolControl& GetPlayerPool() override { return playerPool; }
    void ResetBoth() override { mLog.Add("ResetBoth"); }

    void ResetForLevel(cPlayer* player) override { mLog.Add("ResetForLevel", (const void*)player); }
    void SetPosition(cPlayer* player, const VRDX::PVector3& position) override;
    // Reads the record behind the pointer through Of, with no null check and no log line. The
    // other getters written with Of do the same, so player must be one of this double's own
    // records.
    VRDX::PVector3 GetPosition(const cPlayer* player) override { return Of(player).position; }
    bool IsFrozen(const cPlayer* player) override { return Of(player).frozen; }
    void SetFrozen(cPlayer* player, bool frozen) override;
    bool IsInvulnerable(const cPlayer* player) override { return Of(player).invulnerable; }
    void SetInvulnerable(cPlayer* player, bool invulnerable) override;
    bool IsDead(const cPlayer* player) override { return Of(player).dead; }
    int32_t GetLives(const cPlayer* player) override { return Of(player).lives; }
    void SetLives(cPlayer* player, int32_t lives) override;
    float GetHealth(const cPlayer* player) override { return Of(player).health; }
    uint64_t GetScore(const cPlayer* player) override { return Of(player).score; }
    int32_t GetStreak(const cPlayer* player) override { return Of(player).streak; }
    void SetStreak(cPlayer* player, int32_t streak) override;
    float GetDynamiteCount(const cPlayer* player) override { return Of(player).dynamite; }
    void SetDynamiteCount(cPlayer* player, float count) override;
    void ClearLevelCounters(cPlayer* player) override { mLog.Add("ClearLevelCounters", (const void*)player); }
    void SetLevelOver(cPlayer* player, bool over) override;
    cWeaponInventory* GetInventory(cPlayer* player) override;
    cWeaponUseState* GetWeaponUseState(cPlayer* player) override;
    cPlayerCharacter* GetCharacter(cPlayer* player) override;
    float GetWeaponCharge(const cPlayer* player) override { return Of(player).weaponCharge; }

    void ClearCharges(cWeaponInventory* inventory) override { mLog.Add("ClearCharges", (const void*)inventory); }
    void SetDynamiteKind(cWeaponInventory* inventory, int32_t kind) override;
    // Overload of the player call of the same name. The pointer type of the first argument picks
    // between them, so a cast to the wrong opaque type would silently call the other one.
    void SetDynamiteCount(cWeaponInventory* inventory, int32_t count) override;
    void Stop(cWeaponUseState* state) override { mLog.Add("Stop", (const void*)state); }

    void Die(cPlayerCharacter* character, int32_t argument) override {
        mLog.Add("Die", (const void*)character, argument);
    }
    void DieTimeOut(cPlayerCharacter* character) override { mLog.Add("DieTimeOut", (const void*)character); }
    void DieDefenceLost(cPlayerCharacter* character) override {
        mLog.Add("DieDefenceLost", (const void*)character);
    }
    void Respawn(cPlayerCharacter* character) override { mLog.Add("Respawn", (const void*)character); }
    cModelInstance* GetModel(cPlayerCharacter* character) override;

    void PlayAnimOnce(cModelInstance* model, int32_t animation, float rate, float blend, float start,
                      float end) override {
        mLog.Add("PlayAnimOnce", (const void*)model, animation, rate, blend, start, end);
    }
    void PlayAnimLoop(cModelInstance* model, int32_t animation, float rate, float blend) override {
        mLog.Add("PlayAnimLoop", (const void*)model, animation, rate, blend);
    }
    void FadeOutAnim(cModelInstance* model, int32_t animation, float time) override {
        mLog.Add("FadeOutAnim", (const void*)model, animation, time);
    }
    void SyncAnimTime(cModelInstance* model, float rate, int32_t network) override {
        mLog.Add("SyncAnimTime", (const void*)model, rate, network);
    }
    // The const char* parameter has no name and stays out of the log, so a test can't check it by
    // the log line; the size after it is recorded.
    void Assemble(cModelInstance* model, cRenderList* renderList, const char*, size_t size, cModelItem* item,
                  int32_t variantA, int32_t variantB) override {
        mLog.Add("Assemble", (const void*)model, (const void*)renderList, size, (const void*)item, variantA,
                 variantB);
    }
    void BuildAnimationNetworkB(cStreamedModel* item) override {
        mLog.Add("BuildAnimationNetworkB", (const void*)item);
    }
    void CreateAnimInstance(cPooledModel* item) override { mLog.Add("CreateAnimInstance", (const void*)item); }

    // Returned without a log line; what is then done with the manager is logged under the
    // manager's own name. The pool getters follow the same pattern.
    cSpawnManager& GetWeaponManager() override { return weaponManager; }
    void FinishExplosions() override { mLog.Add("FinishExplosions"); }
    void WeaponReset() override { mLog.Add("WeaponReset"); }
    bool WeaponLoadAssets(const void* script) override;
    void CollectWeapons(float dt) override { mLog.Add("CollectWeapons", dt); }
    cPoolControl& GetWeaponPool() override { return weaponPool; }
    void SetWeaponSetChoice(int32_t choice) override {
        weaponSetChoice = choice;
        mLog.Add("SetWeaponSetChoice", choice);
    }

    void ProjectileReset() override { mLog.Add("ProjectileReset"); }
    bool ProjectileLoadAssets() override { return mLog.Step("ProjectileLoadAssets"); }
    void ProjectileUpdate(float dt) override { mLog.Add("ProjectileUpdate", dt); }
    cPoolControl& GetProjectilePool() override { return projectilePool; }

    Player players[2];
    int32_t weaponSetChoice = -1;
    const void* lastScript = nullptr;
    cRecordingPool playerPool;
    cRecordingPool weaponPool;
    cRecordingPool projectilePool;
    cRecordingSpawnManager weaponManager;

private:
    // Undoes the cast that turned a Player into a cPlayer pointer, and drops const so the result
    // can be written to. Whatever comes in is read as a Player record, so only pointers into
    // players may be passed.
    Player& Of(const cPlayer* player) { return *(Player*)player; }
    // Pointer subtraction counts whole records, so &players[1] gives 1 whatever the size of
    // Player. It is defined only for pointers into players, and nothing here checks the range.
    int IndexOf(const cPlayer* player) const { return (int)((const Player*)player - players); }

    cCallLog& mLog;
    Token mInventories[2];
    Token mCharacters[2];
    Token mWeaponStates[2];
    Token mModels[2];
};

// Keeps a fixed set of zombie records that a test ties to entities with MakeZombie. KillAll,
// StopAll, SetAllWandering and ZombieReset only log, so a zombie still has its entity and goal
// after KillAll.
class cRecordingZombieServices final : public cZombieServices {
public:
    // A zombie record as the game core sees it.
    struct Zombie {
        cEntity* entity = nullptr;
        cPoolHandle<cEntity> alertTarget;
        VRDX::PVector3 goal = VRDX::PVector3(0.0f);
        // Needed beside goal, because goal starts at the origin and an unset goal would look the
        // same as one set to (0, 0, 0).
        bool hasGoal = false;
    };
    static const int ZOMBIES = 8;

    explicit cRecordingZombieServices(cCallLog& log);

    // Makes entity count as zombie i.
    void MakeZombie(int i, cEntity* entity);
    // Unchecked: i has to be from 0 to 7. It works whether or not MakeZombie was called for i, so
    // it can also give a record without an entity.
    cZombie* GetZombie(int i) { return (cZombie*)&zombies[i]; }

    cSpawnManager& GetZombieManager() override { return zombieManager; }
    void SetAllWandering() override { mLog.Add("SetAllWandering"); }
    void StopAll() override { mLog.Add("StopAll"); }
    void KillAll() override { mLog.Add("KillAll"); }
    void ClearLevelRecords() override { mLog.Add("ClearLevelRecords"); }
    void ZombieReset() override { mLog.Add("ZombieReset"); }
    bool ZombieLoadAssets(const void* script) override;
    void ZombieUpdate(float dt) override { mLog.Add("ZombieUpdate", dt); }
    void ZombieUnload() override { mLog.Add("ZombieUnload"); }
    cPoolControl& GetZombiePool() override { return zombiePool; }

    cZombie* AsZombie(cEntity* entity) override;
    void SetAlertTarget(cZombie* zombie, const cPoolHandle<cEntity>& target) override;
    void SendBrainMessage(cZombie* zombie, uint32_t message, uintptr_t parameter) override {
        mLog.Add("SendBrainMessage", (const void*)zombie, message, parameter);
    }
    void SetGoalPosition(cZombie* zombie, const VRDX::PVector3& goal) override;
    void ForwardHit(cZombie* zombie, float a, float b) override { mLog.Add("ForwardHit", (const void*)zombie, a, b); }

    Zombie zombies[ZOMBIES];
    const void* lastScript = nullptr;
    cRecordingPool zombiePool;
    cRecordingSpawnManager zombieManager;

private:
    // Declared after the pool and the manager, so those two must get the log from the
    // constructor's parameter; using mLog at that point would read an unbound reference.
    cCallLog& mLog;
};

// Several calls that must return something answer from fields a test sets, such as createdEffect,
// attachedSlot and launchSucceeds, while calls such as FireClear and StartRain return what the
// log's Step gives.
class cRecordingWorldObjectServices final : public cWorldObjectServices {
public:
    struct Token {
        int index;
    };
    // A prop record: kind, and whether it has been destroyed.
    struct Prop {
        uint16_t serial = 0;
        int32_t kind = -1;
        bool destroyed = false;
        uint16_t GetSerial() const { return serial; }
    };
    static const int PROPS = 8;

    explicit cRecordingWorldObjectServices(cCallLog& log);

    void PostEffectsRender() override { mLog.Add("PostEffectsRender"); }
    void PostEffectsResetParams() override { mLog.Add("PostEffectsResetParams"); }
    void PostEffectsLoad(VRDX::PDatabase* database, int32_t width, int32_t height) override {
        mLog.Add("PostEffectsLoad", (const void*)database, width, height);
    }

    void DecalReset() override { mLog.Add("DecalReset"); }
    void ClearDecals(int32_t kind, int32_t ring) override { mLog.Add("ClearDecals", kind, ring); }
    void AddZombiePen(const VRDX::PVector3& position, int32_t flag) override {
        mLog.Add("AddZombiePen", position, flag);
    }
    cDecal* AddShadowDecal(const VRDX::PVector3& position) override;
    void SetDecalNodeEnabled(cDecal* decal, bool enabled) override {
        mLog.Add("SetDecalNodeEnabled", (const void*)decal, enabled);
    }
    // Answers the same kind for each decal, since the argument is ignored. A test with decals of
    // different kinds has to change decalKind between calls.
    int32_t GetDecalKind(const cDecal*) override { return decalKind; }
    void PlaceDecal(cDecal* decal, const VRDX::PVector3& position, float scale) override {
        mLog.Add("PlaceDecal", (const void*)decal, position, scale);
    }
    void DecalLoad(VRDX::PDatabase* database) override { mLog.Add("DecalLoad", (const void*)database); }

    void UpdateTimedEffects(float dt) override { mLog.Add("UpdateTimedEffects", dt); }
    bool ParticleLoad(cHeap* heap) override;
    // Hands back createdEffect, which is null until a test sets it, so by default the caller gets
    // no effect. Repeated calls return the same pointer, so two effects can't be told apart by it.
    cEffectInstance* CreateEffect(int32_t effect, const VRDX::PMatrix4& transform, float value) override {
        mLog.Add("CreateEffect", effect, transform, value);
        return createdEffect;
    }
    void AddTimedEffect(cEffectInstance* instance, const VRDX::PVector3& position, float rate, float start,
                        float end) override {
        mLog.Add("AddTimedEffect", (const void*)instance, position, rate, start, end);
    }
    void SetTransform(cEffectInstance* instance, const VRDX::PMatrix4& transform) override {
        mLog.Add("SetTransform", (const void*)instance, transform);
    }
    // Returns attachedSlot, 0 unless changed, even for repeated starts on the same effects object;
    // no slot is taken or freed. Distinct slots need the field changed between calls.
    int32_t Start(cAttachedEffects* effects, int32_t effect, const VRDX::PVector3& offset, int32_t bone,
                  const void* placement, const VRDX::PVector3& axis, bool flag, float value) override {
        mLog.Add("Start", (const void*)effects, effect, offset, bone, placement, axis, flag, value);
        return attachedSlot;
    }

    cSpawnManager& GetPropManager() override { return propManager; }
    cPoolHandle<cProp> SpawnProp(int32_t kind, const VRDX::PVector3& position, const VRDX::PVector3& rotation,
                                 int32_t flag) override;
    bool IsPropAlive(const cPoolHandle<cProp>& prop) override;
    void SetRotationY(cProp* prop, float angle) override { mLog.Add("SetRotationY", (const void*)prop, angle); }
    // Looks only at the handle's record pointer, not at its serial or the prop's destroyed flag,
    // so a destroyed object still counts as present until the handle is replaced.
    bool HasDefendedObject() override { return defendedObject.record != nullptr; }
    cPoolHandle<cProp> GetDefendedObject() override { return defendedObject; }
    void RunPropLevelStartWalk() override { mLog.Add("RunPropLevelStartWalk"); }
    bool PropLoadAssets(const void* script) override;
    cPoolControl& GetPropPool() override { return propPool; }
    void StopActiveSwitchEffect() override { mLog.Add("StopActiveSwitchEffect"); }

    cSpawnManager& GetPickupManager() override { return pickupManager; }
    void ClearDropConfigs() override { mLog.Add("ClearDropConfigs"); }
    void LoadDropConfigs() override { mLog.Add("LoadDropConfigs"); }
    void ClearPickupCounters() override { mLog.Add("ClearPickupCounters"); }
    void PickupReset() override { mLog.Add("PickupReset"); }
    bool PickupLoadAssets(const void* script) override;
    void PickupUpdate(float dt) override { mLog.Add("PickupUpdate", dt); }
    cPoolControl& GetPickupPool() override { return pickupPool; }

    void ReleaseByKind(int32_t kind) override { mLog.Add("ReleaseByKind", kind); }
    bool FireClear() override { return mLog.Step("FireClear"); }
    void FireUpdate(float dt) override { mLog.Add("FireUpdate", dt); }
    void StopFireSound() override { mLog.Add("StopFireSound"); }
    cFire* GetCellFire(int32_t cell) override;
    float GetFireAge(const cFire* fire) override;
    cPoolControl& GetFirePool() override { return firePool; }

    // Logs the request and returns a default handle whatever launchSucceeds says; that flag only
    // affects Launch, which works on a gib the caller already has.
    cPoolHandle<cGib> GibSpawn(const VRDX::PVector3& position, const VRDX::PVector3& direction) override {
        mLog.Add("GibSpawn", position, direction);
        return cPoolHandle<cGib>();
    }
    cPoolHandle<cGib> AllocGib() override;
    // Returns launchSucceeds without touching the gib, so setting it to false lets a test drive
    // the caller's failure branch. The call is logged in both cases.
    bool Launch(cGib* gib, const VRDX::PVector3& position) override {
        mLog.Add("Launch", (const void*)gib, position);
        return launchSucceeds;
    }
    void FreeGib(const cPoolHandle<cGib>& gib) override { mLog.Add("FreeGib", (const void*)gib.record); }
    void GibReset() override { mLog.Add("GibReset"); }
    bool GibLoadAssets() override { return mLog.Step("GibLoadAssets"); }
    void GibUpdate(float dt) override { mLog.Add("GibUpdate", dt); }
    cPoolControl& GetGibPool() override { return gibPool; }

    void SetRain(cCameraSystem* cameras, bool on, int32_t kind) override {
        mLog.Add("SetRain", (const void*)cameras, on, kind);
    }
    // The camera argument is ignored, so the log can't show which camera system was used, unlike
    // with SetRain and ReleaseRain.
    bool StartRain(cCameraSystem*) override { return mLog.Step("StartRain"); }
    void ReleaseRain(cCameraSystem* cameras) override { mLog.Add("ReleaseRain", (const void*)cameras); }
    void UpdateRain(cCameraSystem* cameras, float dt) override { mLog.Add("UpdateRain", (const void*)cameras, dt); }

    bool PlayerLightsLoad() override { return mLog.Step("PlayerLightsLoad"); }
    void PlayerLightsUpdate(float dt) override { mLog.Add("PlayerLightsUpdate", dt); }
    void PlayerLightsRelease() override { mLog.Add("PlayerLightsRelease"); }

    Prop props[PROPS];
    const void* lastScript = nullptr;          // of the last asset load
    cHeap* lastHeap = nullptr;                  // of the last particle load step
    int32_t propsSpawned = 0;
    cPoolHandle<cProp> defendedObject;
    // A plain array without an initialiser, so the constructor has to fill all 16 entries; unset
    // ones would hold indeterminate values and cells could seem to burn. 0 is not negative and so
    // counts as a fire.
    float fireAges[16];                         // by cell; a negative age: no fire there (all, at first)
    int32_t decalKind = 0;                      // what GetDecalKind answers
    bool launchSucceeds = true;
    int32_t attachedSlot = 0;
    cEffectInstance* createdEffect = nullptr;
    cRecordingPool propPool;
    cRecordingPool pickupPool;
    cRecordingPool firePool;
    cRecordingPool gibPool;
    cRecordingSpawnManager propManager;
    cRecordingSpawnManager pickupManager;

private:
    cCallLog& mLog;
    Token mDecal{0};
    Token mGib{0};
};

// A text element that keeps what it was last told.
class cRecordingText final : public cUIText {
public:
    // Copies the text, so the caller's buffer may be reused at once. Null is stored as an empty
    // string, because a std::u16string can't be assigned from a null pointer; afterwards null and
    // empty look the same.
    void SetText(const char16_t* value) override { text = value != nullptr ? value : u""; }
    void SetVisible(bool value) override { visible = value; }
    void SetPositionPixels(float px, float py) override {
        x = px;
        y = py;
    }
    void SetAlpha(float value) override { alpha = value; }
    // Counts the call and drops the time step. This element has no log, so its counters show how
    // often each call came but not in what order.
    void Update(float) override { ++updates; }
    void Render() override { ++renders; }
    void Reset() override { ++resets; }
    void ReleaseResources() override { ++releases; }
    void Refresh() override { ++refreshes; }

    std::u16string text;
    bool visible = false;
    float x = 0.0f;
    float y = 0.0f;
    float alpha = -1.0f;
    int updates = 0;
    int renders = 0;
    int resets = 0;
    int releases = 0;
    int refreshes = 0;
};

// Logs awards without adding them up: there is no total, so a test checks the score and multiplier
// of the logged lines.
class cRecordingScoreOwner final : public cScoreOwner {
public:
    explicit cRecordingScoreOwner(cCallLog& log) : mLog(log) {}
    void AddScore(int64_t score, int32_t multiplier) override { mLog.Add("AddScore", score, multiplier); }

private:
    cCallLog& mLog;
};

// A screen whose transitions run for as many steps as a test sets.
class cRecordingScreen final : public cUIScreen {
public:
    cRecordingScreen(cCallLog& log, const char* name) : mLog(log), mName(name) {}

    void Reset() override { Add("Reset"); }
    void Init(cScreenManager* owner, uintptr_t parameter) override {
        mLog.Add((mName + " Init").c_str(), (const void*)owner, parameter);
    }
    void Notify(uint32_t message, uintptr_t parameter) override {
        mLog.Add((mName + " Notify").c_str(), message, parameter);
    }
    void HandleInput(cTkInputDevice*) override { Add("HandleInput"); }
    // Raises its flag after logging and touches neither the step counter nor active. Each
    // direction has its own flag, and starting one doesn't lower the other.
    void BeginTransitionIn() override {
        Add("BeginTransitionIn");
        transitioningIn = true;
    }
    void BeginTransitionOut() override {
        Add("BeginTransitionOut");
        transitioningOut = true;
    }
    bool TransitionInStep(float dt) override;
    bool TransitionOutStep(float dt) override;
    void Update(float dt) override { mLog.Add((mName + " Update").c_str(), dt); }
    void Render() override { Add("Render"); }
    void ReleaseResources() override { Add("ReleaseResources"); }

    cUIScreen* GetNextScreen() const override { return next; }
    bool IsActive() const override { return active; }
    void SetActive(bool value) override { active = value; }
    bool IsTransitioningIn() const override { return transitioningIn; }
    bool IsTransitioningOut() const override { return transitioningOut; }
    int32_t GetPageState() const override { return pageState; }

    cUIScreen* next = nullptr;
    bool active = false;
    bool transitioningIn = false;
    bool transitioningOut = false;
    int32_t pageState = 0;
    int transitionSteps = 1;                    // steps each transition takes

private:
    void Add(const char* operation) { mLog.Add((mName + " " + operation).c_str()); }

    cCallLog& mLog;
    std::string mName;
    // One counter serves both directions, so an in and an out transition can't be counted down
    // separately at the same time.
    int mStepsLeft = -1;
};

// Logs UI calls and keeps no styles, images or faders: CopyTextStyle, for example, copies nothing.
// A test shapes the answers through projection, layoutEditorEditing and noticeRoom.
class cRecordingUIServices final : public cUIServices {
public:
    explicit cRecordingUIServices(cCallLog& log) : mLog(log) {}

    void InitUIObjects() override { mLog.Add("InitUIObjects"); }
    bool DefineTextStyles() override { return mLog.Step("DefineTextStyles"); }
    void LoadUIFontsAndAtlases() override { mLog.Add("LoadUIFontsAndAtlases"); }
    void InitUnlockNotices() override { mLog.Add("InitUnlockNotices"); }
    void EnsureTransformStack() override { mLog.Add("EnsureTransformStack"); }

    void SetFont(int32_t style, int32_t font) override { mLog.Add("SetFont", style, font); }
    void SetSize(int32_t style, float size) override { mLog.Add("SetSize", style, size); }
    void SetOutlineWidth(int32_t style, float width) override { mLog.Add("SetOutlineWidth", style, width); }
    void SetOutlineColour(int32_t style, float r, float g, float b, float a) override {
        mLog.Add("SetOutlineColour", style, r, g, b, a);
    }
    void SetColour(int32_t style, int32_t index, float r, float g, float b, float a) override {
        mLog.Add("SetColour", style, index, r, g, b, a);
    }
    void CopyTextStyle(int32_t to, int32_t from) override { mLog.Add("CopyTextStyle", to, from); }
    void UpdateTextStyle(int32_t style, float dt) override { mLog.Add("UpdateTextStyle", style, dt); }

    // Logs the notice even when it is refused. The comparison uses the value before the decrement:
    // with noticeRoom at 1 the first push returns true and leaves 0, the second returns false and
    // leaves -1. Later calls keep counting down, so from the default 47, fifty pushes end at -3,
    // meaning three were refused.
    bool PushUnlockNotice(int32_t notice) override {
        mLog.Add("PushUnlockNotice", notice);
        return noticeRoom-- > 0;
    }

    void UnloadAllImageSets() override { mLog.Add("UnloadAllImageSets"); }
    void UnloadImageSet(int32_t set) override { mLog.Add("UnloadImageSet", set); }
    bool LoadFrontEndImagesTask() override { return mLog.Step("LoadFrontEndImagesTask"); }
    bool UnloadGameImageSets() override { return mLog.Step("UnloadGameImageSets"); }
    bool LoadGameImagesTask() override { return mLog.Step("LoadGameImagesTask"); }
    void FlushReleaseQueue() override { mLog.Add("FlushReleaseQueue"); }
    void ClearImageRegistry() override { mLog.Add("ClearImageRegistry"); }

    bool IsLayoutEditorEditing() override { return layoutEditorEditing; }
    void ResetHudMessages() override { mLog.Add("ResetHudMessages"); }

    void SetFaderColour(int32_t which, float r, float g, float b, float a) override {
        mLog.Add("SetFaderColour", which, r, g, b, a);
    }
    void ScaleFaderColour(float scale) override { mLog.Add("ScaleFaderColour", scale); }

    // By default a world point (x, y, z) lands at (x, z) of viewport 0 and 320 further right in viewport 1.
    void WorldToScreen(VRDX::PVector2& point, float x, float y, float z, uint32_t viewport) override;

    // Empty at first, when the default mapping described above applies: (10, 5, 20) lands at (10,
    // 20) in viewport 0 and at (330, 20) in viewport 1. Calling an empty std::function throws, so
    // it has to be tested before use.
    std::function<VRDX::PVector2(float x, float y, float z, uint32_t viewport)> projection;
    bool layoutEditorEditing = false;
    int32_t noticeRoom = 47;

private:
    cCallLog& mLog;
};
