#pragma once

#include <functional>
#include <map>
#include <new>
#include <set>
#include <string>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector2.h"
#include "game/core/assets/cModelItem.h"
#include "game/core/entity/cEntity.h"
#include "game/core/services/cAttachedEffects.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cPropHandleRing.h"
#include "game/core/services/cRoles.h"
#include "game/core/services/cUIRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cZombieRoles.h"
#include "testing/game/cCallLog.h"

/*
===============================================================================

    Recording forms of the roles

    Each recording form appends every call it receives to one shared
    cCallLog, so a test of the game core sees what it asked of the
    neighbouring subsystems and in which order, and answers from plain
    fields a test can set. Opaque records (players, zombies, props...) are
    small records of the form's own, handed out as the role's pointer types
    and labelled in the log ("player0", "zombie3", "inventory1").

    Every entry is written one way: VRDX_RECORD(arguments...) inside the
    operation, which logs the operation's own name and its arguments, and
    Step() for a polled step (cCallLog::Step). So a recorded operation is
    one line:

        void ClearDecals(int32_t kind, int32_t ring) override { VRDX_RECORD(kind, ring); }

    cRecordingRoles holds one form of every role on one log:

        cCallLog log;
        cRecordingRoles roles(log);
        game.BindRoles(roles.Roles());
        ...                                     // run the code under test
        EXPECT_EQ(log.Starting("Zombie"), ...);

    Pools, spawn managers and screens are recording objects too: their
    lines start with their name ("ZombiePool PreUpdate 0.1",
    "ZombieManager Notify"). The world's systems are one generic
    recording system each (cRecordingSystems: "Zombie Update 0.1"), bound
    as the roles record's systems.

===============================================================================
*/

// The entry of the operation it is written in: the operation's name and the arguments given.
#define VRDX_RECORD(...) Record(__func__ __VA_OPT__(, ) __VA_ARGS__)

// What every recording form shares: the log, and the name its lines start with (none for a role).
class cRecordingObject {
public:
    explicit cRecordingObject(cCallLog& log, const char* name = "") : mLog(log), mName(name) {}

protected:
    template <typename... Args>
    void Record(const char* operation, const Args&... args) {
        mLog.Add(mName.empty() ? operation : (mName + " " + operation).c_str(), args...);
    }
    // Records the polled step and answers whether it is done.
    bool Step(const char* operation) { return mLog.Step(operation); }

    cCallLog& mLog;
    std::string mName;
};

// A handle the forms give out for a record of player i (inventory, character, weapon-use state, model).
struct cRecordingToken {
    int index;
};

class cRecordingPool final : public cPoolControl, cRecordingObject {
public:
    using cRecordingObject::cRecordingObject;

    bool ReleaseAll() override {
        VRDX_RECORD();
        return true;
    }
    void Clear() override { VRDX_RECORD(), count = 0; }
    void ClearBits() override { VRDX_RECORD(), count = 0; }
    void ResetRecords() override { VRDX_RECORD(), count = 0; }
    void ResetLive() override { VRDX_RECORD(); }
    void Update(float dt) override { VRDX_RECORD(dt); }
    void PreUpdate(float dt) override { VRDX_RECORD(dt); }
    int32_t Count() const override { return count; }
    int32_t GetCapacity() const override { return capacity; }

    int32_t count = 0;
    int32_t capacity = 0;
};

class cRecordingSpawnManagerLink final : public cSpawnManagerLink, cRecordingObject {
public:
    using cRecordingObject::cRecordingObject;

    void SetLevelScript(cTweakable* levelCounter) override { notified = levelCounter, VRDX_RECORD(levelCounter); }
    void ResetSpawnQueue() override { VRDX_RECORD(); }
    void UpdateSpawnQueue(float dt) override { VRDX_RECORD(dt); }

    cTweakable* notified = nullptr;
};

// One world system (cWorldSystem) of any subsystem: its lines start with its name ("Zombie Update 0.1"); its pool
// and spawn manager, when it was given them, record as "<name>Pool" and "<name>Manager". The load step is polled
// under "<name> Load" (log.notYet) and keeps the script root it was handed.
class cRecordingSystem final : public cWorldSystem, cRecordingObject {
public:
    enum eParts : uint32_t { NONE = 0, POOL = 1, SPAWN_MANAGER = 2 };

    cRecordingSystem(cCallLog& log, const char* name, uint32_t parts)
        : cRecordingObject(log, name), pool(log, (std::string(name) + "Pool").c_str()),
          manager(log, (std::string(name) + "Manager").c_str()), mParts(parts) {}

    void ResetSystem() override { Record("Reset"); }
    bool LoadSystemAssets(const cScriptNode& script) override {
        lastScript = &script;
        return Step((mName + " Load").c_str());
    }
    void UpdateSystem(float dt) override { Record("Update", dt); }
    void ReleaseSystem() override { Record("Release"); }
    cPoolControl* GetSystemPool() override { return (mParts & POOL) != 0 ? &pool : nullptr; }
    cSpawnManagerLink* GetSpawnManager() override { return (mParts & SPAWN_MANAGER) != 0 ? &manager : nullptr; }
    bool UpdatesInMenuLevel() const override { return updatesInMenuLevel; }

    cRecordingPool pool;
    cRecordingSpawnManagerLink manager;
    const cScriptNode* lastScript = nullptr;    // of the last asset load
    bool updatesInMenuLevel = true;

private:
    uint32_t mParts;
};

// The world's systems, one recording system each, by the names the world's managers go by.
struct cRecordingSystems {
    explicit cRecordingSystems(cCallLog& log);
    cWorldSystems Systems();

    cRecordingSystem players;                   // not run in a menu level
    cRecordingSystem weapons;
    cRecordingSystem projectiles;
    cRecordingSystem zombies;
    cRecordingSystem props;
    cRecordingSystem pickups;
    cRecordingSystem fires;
    cRecordingSystem gibs;
    cRecordingSystem playerLights;
    cRecordingSystem decals;
    cRecordingSystem particles;
    cRecordingSystem postChain;
    cRecordingSystem gameImages;
};

// Players and weapons.

class cRecordingRoster final : public cRosterRole, cRecordingObject {
public:
    // A player as an entity: its position and aim point are fields a test sets.
    class Body final : public cEntity {
    public:
        VRDX::PVector3 GetPosition() const override { return position; }
        void SetPosition(const VRDX::PVector3& to) override { position = to; }
        VRDX::PVector3 GetAimPoint() const override { return aimPoint; }

        VRDX::PVector3 position = VRDX::PVector3(0.0f);
        VRDX::PVector3 aimPoint = VRDX::PVector3(0.0f);
    };

    // A player record: its plain state (entity: its body, or the entity MakePlayer names; inventory and
    // character: the roster's tokens "inventory<i>" and "character<i>") and what the roster's operations answer
    // of it.
    struct Player : cPlayerState {
        Player() { entity = &body; }
        Player(const Player&) = delete;
        Player& operator=(const Player&) = delete;
        // Back to a new record's values (entity: its body again; its tokens kept).
        void Clear() {
            cWeaponInventory* const tokenInventory = inventory;
            cPlayerCharacter* const tokenCharacter = character;
            static_cast<cPlayerState&>(*this) = cPlayerState();
            inventory = tokenInventory;
            character = tokenCharacter;
            entity = &body;
            live = false;
            weaponBone = body.position = body.aimPoint = VRDX::PVector3(0.0f);
        }

        bool live = false;
        // ----- Player light: where the current weapon's bone stands (its type: the weapons' inventory record).
        VRDX::PVector3 weaponBone = VRDX::PVector3(0.0f);
        Body body;
    };

    explicit cRecordingRoster(cCallLog& log);

    // Makes entity count as player i.
    void MakePlayer(int i, cEntity* entity) { players[i].entity = entity; }

    void SpawnAtLevelStart() override { VRDX_RECORD(); }
    cPlayer* GetPlayer(int index) override;

    cPlayerState* GetPlayerState(cPlayer* player) override { return player != nullptr ? &Of(player) : nullptr; }
    void ResetForLevel(cPlayer* player) override { VRDX_RECORD(player); }
    cPlayer* AsPlayer(cEntity* entity) override;

    void Die(cPlayerCharacter* character, int32_t death) override { VRDX_RECORD(character, death); }
    void Respawn(cPlayerCharacter* character) override { VRDX_RECORD(character); }
    cModelInstance* GetModel(cPlayerCharacter* character) override {
        return (cModelInstance*)&mModels[((const cRecordingToken*)character)->index];
    }
    void SetDisintegrateAmount(cPlayerCharacter* character, float amount) override {
        VRDX_RECORD(character, amount);
    }
    void HitPlayer(cPlayer* player, float damage, const cPoolHandle<cEntity>& attacker) override {
        VRDX_RECORD(player, damage, attacker);
    }
    // ----- HUD panels.
    float GetBatCharge() override { return batCharge; }

    // ----- HUD combos: the score and the per-kind counts kept in the player's fields; the screen point logged as
    // (x,y,0), "null" without one.
    void AddScore(cPlayer* player, int32_t amount, const VRDX::PVector2* screen, uint8_t flag) override {
        Of(player).score += (uint64_t)(int64_t)amount;
        if (screen != nullptr) {
            VRDX_RECORD(player, amount, VRDX::PVector3(screen->x, screen->y, 0.0f), (int32_t)flag);
        } else {
            VRDX_RECORD(player, amount, "null", (int32_t)flag);
        }
    }
    // ----- Player light.
    VRDX::PVector3 GetWeaponBonePosition(const cPlayer* player) override { return Of(player).weaponBone; }

    // Pick-ups.
    void SetSpeedUpTime(cPlayer* player, float duration) override { VRDX_RECORD(player, duration); }
    void SetPowerUpEffect(cPlayer* player, bool on, float duration) override { VRDX_RECORD(player, on, duration); }
    void AddAmmo(cPlayer* player, int32_t amount) override { VRDX_RECORD(player, amount); }
    // ----- HUD screens.
    void SetWeaponLoops(cPlayer* player, int32_t loops) override { VRDX_RECORD(player, loops); }

    Player players[2];
    float batCharge = 0.0f;                     // what GetBatCharge answers

private:
    Player& Of(const cPlayer* player) { return *(Player*)player; }
    int IndexOf(const cPlayer* player) const { return (int)((const Player*)player - players); }

    cRecordingToken mInventories[2];
    cRecordingToken mCharacters[2];
    cRecordingToken mModels[2];
};

class cRecordingCharacterModels final : public cCharacterModelsRole, cRecordingObject {
public:
    using cRecordingObject::cRecordingObject;

    void PlayAnimOnce(cModelInstance* model, int32_t animation, float rate, float blend, float start,
                      float end) override {
        playing.insert(animation);
        VRDX_RECORD(model, animation, rate, blend, start, end);
    }
    void PlayAnimLoop(cModelInstance* model, int32_t animation, float rate, float blend) override {
        VRDX_RECORD(model, animation, rate, blend);
    }
    void FadeOutAnim(cModelInstance* model, int32_t animation, float time) override {
        VRDX_RECORD(model, animation, time);
    }
    void SyncAnimTime(cModelInstance* model, float rate, int32_t network) override {
        VRDX_RECORD(model, rate, network);
    }
    void Assemble(cModelItem* item, cRenderList* renderList, const char*, size_t size, int32_t head,
                  int32_t body) override {
        VRDX_RECORD(item, renderList, size, head, body);
    }
    void BuildAnimationNetworkB(cStreamedModel* item) override { VRDX_RECORD(item); }
    void CreateAnimInstance(cStreamedModel* item) override { VRDX_RECORD(item); }
    size_t GetCharacterSize() override {
        VRDX_RECORD();
        return sizeof(Character);
    }
    cModelItem* MakeCharacter(void* memory) override {
        VRDX_RECORD();
        return new (memory) Character();
    }
    // ----- The defended character: a one-shot started plays until the test takes it out of playing; a clip's
    // time and a named node's position are what the test wrote (none: not playing, no such node).
    bool IsAnimPlaying(cModelInstance* model, int32_t animation) override {
        return VRDX_RECORD(model, animation), playing.count(animation) != 0;
    }
    float GetAnimTime(cModelInstance* model, int32_t animation, int32_t network) override {
        VRDX_RECORD(model, animation, network);
        const auto time = animTimes.find(animation);
        return time != animTimes.end() ? time->second : -1.0f;
    }
    bool GetNamedNodePosition(cModelInstance* model, int32_t node, VRDX::PVector3* position) override {
        VRDX_RECORD(model, node);
        const auto named = namedNodes.find(node);
        if (named == namedNodes.end() || position == nullptr) {
            return false;
        }
        *position = named->second;
        return true;
    }

    std::set<int32_t> playing;
    std::map<int32_t, float> animTimes;
    std::map<int32_t, VRDX::PVector3> namedNodes;

    // The character items this form makes: a model item with the character's 16 materials.
    class Character final : public cModelItem {
    public:
        Character() : cModelItem(mMaterials, 16) {}

    private:
        VRDX::PShaderInstance* mMaterials[16] = {};
    };
};

class cRecordingWeapons final : public cWeaponsRole, cRecordingObject {
public:
    // What the weapons keep of player i's inventory (the roster's "inventory<i>"): what ReadInventory answers
    // (a dynamite maximum of 10, the best weapon shown, no weapons) and the sticks set.
    struct Inventory {
        Inventory() {
            reading.dynamiteMax = 10;
            reading.bestShown = true;
        }
        cInventoryReading reading;
        int32_t dynamiteSticks = 0;
    };

    explicit cRecordingWeapons(cCallLog& log)
        : cRecordingObject(log) {}

    void ClearCharges(cWeaponInventory* inventory) override { VRDX_RECORD(inventory); }
    void SetDynamiteKind(cWeaponInventory* inventory, int32_t kind) override {
        Of(inventory).reading.dynamiteKind = kind, VRDX_RECORD(inventory, kind);
    }
    void SetDynamiteCount(cWeaponInventory* inventory, int32_t count) override {
        Of(inventory).dynamiteSticks = count, VRDX_RECORD(inventory, count);
    }
    void ResetDynamiteHolder(cPlayer* player) override { VRDX_RECORD(player); }
    void GiveStartWeapons(cPlayer* player) override { VRDX_RECORD(player); }
    // The empty reading for null.
    void ReadInventory(cWeaponInventory* inventory, cInventoryReading& reading) override {
        reading = inventory != nullptr ? Of(inventory).reading : cInventoryReading();
    }

    void FinishExplosions() override { VRDX_RECORD(); }
    void SetWeaponSetChoice(int32_t choice) override { weaponSetChoice = choice, VRDX_RECORD(choice); }
    cWeapon* CreateWeapon(int32_t type, const VRDX::PVector3& position) override {
        return VRDX_RECORD(type, position), createdWeapon;
    }
    void SpawnExplosion(const VRDX::PVector3& position, float damage, float duration, float radius,
                        float fireRadius, int32_t chain, bool sparesPlayers, int32_t owner) override {
        VRDX_RECORD(position, damage, duration, radius, fireRadius, chain, sparesPlayers, owner);
    }
    cWeaponsState* GetWeaponsState() override { return &state; }
    // ----- HUD panels: answered from looseWeapons (a type of -1: none).
    bool GetLooseWeapon(int32_t slot, int32_t& type, VRDX::PVector3& position) override;

    // A weapon lying in the level, for GetLooseWeapon.
    struct LooseWeapon {
        int32_t type = -1;                      // -1: the slot is free (or the weapon held)
        VRDX::PVector3 position = VRDX::PVector3(0.0f);
    };
    LooseWeapon looseWeapons[WEAPON_SLOTS];

    Inventory inventories[2];
    int32_t weaponSetChoice = -1;
    cWeapon* createdWeapon = nullptr;           // what CreateWeapon answers
    cWeaponsState state{.blastRadius = {2.0f, 2.0f}};

private:
    Inventory& Of(const cWeaponInventory* inventory) {
        return inventories[((const cRecordingToken*)inventory)->index];
    }
};

class cRecordingProjectiles final : public cProjectilesRole, cRecordingObject {
public:
    explicit cRecordingProjectiles(cCallLog& log) : cRecordingObject(log) {}

    bool LaunchProjectile(const cProjectileShot& shot) override {
        VRDX_RECORD(shot.kind, (const void*)shot.owner, shot.position, shot.direction, shot.range, shot.speed,
                    shot.muzzleRadius, shot.radiusGrowth, (const void*)shot.handler, shot.step);
        return launchAnswer;
    }

    bool launchAnswer = true;                   // false: the pool is full
};

// Zombies.

class cRecordingZombies final : public cZombiesRole, cRecordingObject {
public:
    // A zombie record as the game core sees it: its plain state and what the role's operations answer of it.
    struct Zombie : cZombieRecordState {
        cEntity* entity = nullptr;
        bool sweptThrough = false;
        bool spawning = false;                              // in its spawn state: no turn target
        VRDX::PVector3 position = VRDX::PVector3(0.0f);    // the body's
        VRDX::PVector3 aimPoint = VRDX::PVector3(0.0f);
        int32_t brainState = ZOMBIE_BRAIN_OTHER;
        cModelInstance* model = nullptr;
    };
    static const int ZOMBIES = 8;

    explicit cRecordingZombies(cCallLog& log);

    // Makes entity count as zombie i.
    void MakeZombie(int i, cEntity* entity) { zombies[i].entity = entity; }
    cZombie* GetZombie(int i) { return (cZombie*)&zombies[i]; }

    void SetAllWandering() override { VRDX_RECORD(); }
    void StopAll() override { VRDX_RECORD(); }
    void KillAll() override { VRDX_RECORD(); }

    cZombie* AsZombie(cEntity* entity) override;
    // Zombie i is slot i of the pool.
    cZombieRecordState* GetZombieState(cZombie* zombie) override {
        return zombie != nullptr ? (Of(zombie).poolIndex = int32_t(&Of(zombie) - zombies), &Of(zombie)) : nullptr;
    }
    void SendBrainMessage(cZombie* zombie, uint32_t message, uintptr_t parameter) override {
        VRDX_RECORD(zombie, message, parameter);
    }

    VRDX::PVector3 GetBodyPosition(const cZombie* zombie) override { return Of(zombie).position; }
    bool IsSweptThrough(const cZombie* zombie) override { return Of(zombie).sweptThrough; }
    // The zombies made (MakeZombie) that are neither dead nor spawning.
    int32_t GetTurnTargets(cZombieTarget* targets, int32_t capacity) override;

    cZombieTuning GetTuning() override { return tuning; }
    // The defaults of the zombies' settings.
    cZombieTuning tuning{.fearRange = 8.0f, .fireHateDistance = 20.0f, .danceDuration = 20.0f, .riotStopEnabled = false};

    int32_t GetBrainState(const cZombie* zombie) override { return Of(zombie).brainState; }
    cModelInstance* GetZombieModel(const cZombie* zombie) override { return Of(zombie).model; }
    // The entities of the zombies made (MakeZombie), in index order.
    int32_t GetLiveZombies(cEntity** entities, int32_t capacity) override;

    void PlayKickedSound(cZombie* zombie) override { VRDX_RECORD(zombie); }

    void DanceAllForButton() override { VRDX_RECORD(); }

    Zombie zombies[ZOMBIES];

private:
    static Zombie& Of(cZombie* zombie) { return *(Zombie*)zombie; }
    static const Zombie& Of(const cZombie* zombie) { return *(const Zombie*)zombie; }
};

// World objects and effects.

class cRecordingProps final : public cPropsRole, cRecordingObject {
public:
    // A prop record: its state (type -1 and owner -1 until spawned; its entity null until MakeProp gives it
    // one) and whether it has been destroyed.
    struct Prop {
        cPropState state{.entity = nullptr, .type = -1, .owner = -1};
        uint16_t serial = 0;
        bool destroyed = false;
        uint16_t GetSerial() const { return serial; }
    };
    static const int PROPS = 8;

    explicit cRecordingProps(cCallLog& log);

    cPoolHandle<cProp> SpawnProp(int32_t kind, const VRDX::PVector3& position, const VRDX::PVector3& rotation,
                                 int32_t flag) override;
    bool IsPropAlive(const cPoolHandle<cProp>& prop) override;
    cPropState* GetPropState(const cPoolHandle<cProp>& prop) override;
    // The manager's state is the test's (the explosions' pools null: none).
    cPropsState* GetPropsState() override { return &state; }
    void RunPropLevelStartWalk() override { VRDX_RECORD(); }
    void StopActiveSwitchEffect() override { VRDX_RECORD(); }

    cPoolHandle<cProp> SpawnPropMoving(int32_t type, const VRDX::PVector3& position, int32_t flag,
                                       const VRDX::PVector3& velocity) override;
    cPropState* AsProp(cEntity* entity) override;
    void SetPropTransform(cPropState* prop, const VRDX::PMatrix4& transform) override {
        VRDX_RECORD(prop, transform);
    }
    void KickProp(cPropState* prop) override { VRDX_RECORD(prop); }
    // Pops until a live prop comes out, which is destroyed ("DetonateOldest prop2", or "null" for none).
    void DetonateOldest(cPropHandleRing& ring) override;
    void SpawnDynamiteExplosion(const VRDX::PVector3& position, int32_t chain, bool sparePlayers, int32_t owner,
                                bool noBlast) override {
        VRDX_RECORD(position, chain, sparePlayers, owner, noBlast);
    }

    // A slot answers the entity of a spawned prop that was made an entity (MakeProp) and is not destroyed.
    cEntity* GetPropSlot(int32_t slot) override;

    // Makes entity count as prop i.
    void MakeProp(int i, cEntity* entity) { props[i].state.entity = entity; }

    Prop props[PROPS];
    cPropsState state;
    int32_t propsSpawned = 0;

private:
    static Prop& Of(cProp* prop) { return *(Prop*)prop; }
    static const Prop& Of(const cProp* prop) { return *(const Prop*)prop; }
    cPoolHandle<cProp> Allocate(int32_t kind);
};

class cRecordingPickups final : public cPickupsRole, cRecordingObject {
public:
    explicit cRecordingPickups(cCallLog& log)
        : cRecordingObject(log) {
        mLog.Label(&mPickup, "pickup");
    }

    void ResetDrops() override { VRDX_RECORD(); }

    void OnZombieKilled(const VRDX::PVector3& position, bool special, const VRDX::PVector3& launch) override {
        VRDX_RECORD(position, special, launch);
    }
    cPoolHandle<cPickup> SpawnPickup(const VRDX::PVector3& position, int32_t kind,
                                     const VRDX::PVector3& launch) override {
        return VRDX_RECORD(position, kind, launch), cPoolHandle<cPickup>((cPickup*)&mPickup, 1, 0);
    }
    void Collect(cPickup* pickup, cPlayer* player) override { VRDX_RECORD(pickup, player); }


private:
    cRecordingToken mPickup{0};                 // "pickup"
};

class cRecordingFires final : public cFiresRole, cRecordingObject {
public:
    static const int CELLS = 16;

    explicit cRecordingFires(cCallLog& log);

    void ReleaseByKind(int32_t kind) override { VRDX_RECORD(kind); }
    void StopFireSound() override { VRDX_RECORD(); }
    cFireState* GetCellFire(int32_t cell) override;

    bool IgniteCharacter(const cPoolHandle<cEntity>& target, int32_t player) override {
        return VRDX_RECORD((const void*)target.record, player), ignites;
    }
    bool IgniteCell(int32_t cell) override { return VRDX_RECORD(cell), true; }
    // A handle's record is its cell's fire state ("fire3", FireHandle), live while its age is not negative.
    cFireState* GetLiveFire(const cPoolHandle<cFire>& fire) override {
        cFireState* state = (cFireState*)fire.record;
        return state != nullptr && state->age >= 0.0f ? state : nullptr;
    }
    void ReleaseFire(cFireState* fire) override { VRDX_RECORD(fire); }
    bool IsBurntOut(const cFireState* fire) override { return fire->age > 7.25f; }

    // The handle of a cell's fire (age it first to light it).
    cPoolHandle<cFire> FireHandle(int cell) { return cPoolHandle<cFire>((cFire*)&fires[cell], 1, (uint16_t)cell); }

    bool ignites = true;                        // what IgniteCharacter answers
    cFireState fires[CELLS];                    // by cell; a negative age: no fire there (all, at first)
    cEntity fireEntities[CELLS];                // their entities
};

class cRecordingGibs final : public cGibsRole, cRecordingObject {
public:
    explicit cRecordingGibs(cCallLog& log) : cRecordingObject(log) {}

    cPoolHandle<cGib> GibSpawn(const VRDX::PVector3& position, const VRDX::PVector3& direction) override {
        VRDX_RECORD(position, direction);
        return cPoolHandle<cGib>();
    }
    void LaunchBursts(int32_t count, const VRDX::PVector3& position) override { VRDX_RECORD(count, position); }
};

class cRecordingDecals final : public cDecalsRole, cRecordingObject {
public:
    explicit cRecordingDecals(cCallLog& log) : cRecordingObject(log) {
        mLog.Label(&mDecal, "decal");
        mLog.Label(&mRings[0], "ring0");
        mLog.Label(&mRings[1], "ring1");
    }

    void ClearDecals(int32_t kind, int32_t ring) override { VRDX_RECORD(kind, ring); }
    void AddZombiePen(const VRDX::PVector3& position, int32_t flag) override { VRDX_RECORD(position, flag); }
    cDecal* AddShadowDecal(const VRDX::PVector3& position) override {
        return VRDX_RECORD(position), (cDecal*)&mDecal;
    }
    void SetDecalNodeEnabled(cDecal* decal, bool enabled) override { VRDX_RECORD(decal, enabled); }
    void PlaceDecal(cDecal* decal, const VRDX::PVector3& position, float scale) override {
        VRDX_RECORD(decal, position, scale);
    }

    void AddBloodDecal(const VRDX::PVector3& position, float fadeTime, float fadeDuration, int32_t flag) override {
        VRDX_RECORD(position, fadeTime, fadeDuration, flag);
    }
    void AddScorchMark(const VRDX::PVector3& position, float fadeTime, float fadeDuration) override {
        VRDX_RECORD(position, fadeTime, fadeDuration);
    }
    // Player i's ring is "ring<i>"; null for another player.
    cDecal* AddPlayerRing(int32_t player, const VRDX::PVector3& position) override;
    void ReturnPlayerRing(cDecal* ring) override { VRDX_RECORD(ring); }
    cDecal* GetRing(int32_t ring, int32_t& count) override {
        return VRDX_RECORD(ring), count = 0, nullptr;
    }
    // Inside the rectangle of penSize (half sizes) around penCentre.
    bool IsInZombiePen(const VRDX::PVector3& position) override {
        return penCentre.x - penSize.x < position.x && position.x < penCentre.x + penSize.x &&
               penCentre.z - penSize.z < position.z && position.z < penCentre.z + penSize.z;
    }

    VRDX::PVector3 penSize = VRDX::PVector3(0.0f);
    VRDX::PVector3 penCentre = VRDX::PVector3(0.0f);

private:
    cRecordingToken mDecal{0};
    cRecordingToken mRings[2] = {{0}, {1}};
};

class cRecordingEffects final : public cEffectsRole, cRecordingObject {
public:
    using cRecordingObject::cRecordingObject;

    cEffectInstance* CreateEffect(int32_t effect, const VRDX::PMatrix4& transform, float value) override {
        return VRDX_RECORD(effect, transform, value), createdEffect;
    }
    void AddTimedEffect(cEffectInstance* instance, const VRDX::PVector3& position, float rate, float lifetime,
                        float emissionDuration) override {
        VRDX_RECORD(instance, position, rate, lifetime, emissionDuration);
    }
    int32_t Start(cAttachedEffects* effects, int32_t effect, const VRDX::PVector3& offset, int32_t bone,
                  const void* placement, const VRDX::PVector3& axis, bool flag, float value) override {
        return VRDX_RECORD(effects, effect, offset, bone, placement, axis, flag, value), attachedSlot;
    }
    void UpdateAttached(cAttachedEffects* effects, float dt) override { VRDX_RECORD(effects, dt); }
    void ReleaseSlot(cAttachedEffects* effects, int32_t slot) override { VRDX_RECORD(effects, slot); }
    bool StopAllAttached(cAttachedEffects* effects) override { return VRDX_RECORD(effects), true; }
    bool SpawnOriented(int32_t effect, const VRDX::PVector3& position, const VRDX::PVector3& direction, float rate,
                       float lifetime, float emissionDuration) override {
        return VRDX_RECORD(effect, position, direction, rate, lifetime, emissionDuration), spawnsOriented;
    }

    int32_t attachedSlot = 0;
    bool spawnsOriented = true;
    cEffectInstance* createdEffect = nullptr;
};

class cRecordingPostEffects final : public cPostEffectsRole, cRecordingObject {
public:
    using cRecordingObject::cRecordingObject;

    void PostEffectsRender() override { VRDX_RECORD(); }
    void PostEffectsBeginScene() override { VRDX_RECORD(); }
    cPostControls& GetControls() override { return controls; }

    cPostControls controls;
};

class cRecordingWeather final : public cWeatherRole, cRecordingObject {
public:
    using cRecordingObject::cRecordingObject;

    void SetRain(cCameraSystem* cameras, bool on, int32_t kind) override { VRDX_RECORD(cameras, on, kind); }
    bool StartRain(cCameraSystem*) override { return Step(__func__); }
    void ReleaseRain(cCameraSystem* cameras) override { VRDX_RECORD(cameras); }
    void UpdateRain(cCameraSystem* cameras, float dt) override { VRDX_RECORD(cameras, dt); }
    bool IsRaining() override { return raining; }

    bool raining = false;
};

// Every move records its mover and ends where the test says: the whole way, unless stop is set, when the
// position stays and the move answers a hit.
class cRecordingCollision final : public cCollisionRole, cRecordingObject {
public:
    using cRecordingObject::cRecordingObject;

    bool SlideMove(VRDX::PVector3& position, const VRDX::PVector3& target, float radius) override {
        return VRDX_RECORD(position, target, radius), Move(position, target);
    }
    bool SweepMovePlayer(VRDX::PVector3& position, const VRDX::PVector3& target) override {
        return VRDX_RECORD(position, target), Move(position, target);
    }
    bool SweepMoveZombie(cZombie* mover, VRDX::PVector3& position, const VRDX::PVector3& target) override {
        return VRDX_RECORD(mover, position, target), Move(position, target);
    }
    bool SegmentHitsShapes(VRDX::PVector3& position, const VRDX::PVector3& target, float radius) override {
        return VRDX_RECORD(position, target, radius), Move(position, target);
    }
    bool SweepMoveGib(VRDX::PVector3& position, const VRDX::PVector3& target, float radius) override {
        return VRDX_RECORD(position, target, radius), Move(position, target);
    }
    cPoolHandle<cEntity> FindKickable(const VRDX::PVector3& position, float radius) override {
        return VRDX_RECORD(position, radius), kickable;
    }

    bool stop = false;
    cPoolHandle<cEntity> kickable;              // what FindKickable answers

private:
    bool Move(VRDX::PVector3& position, const VRDX::PVector3& target) const {
        if (!stop) {
            position = target;
        }
        return stop;
    }
};

// User interface.

// A text element that keeps what it was last told.
class cRecordingText final : public cUITextLink {
public:
    void SetText(const char16_t* value) override { text = value != nullptr ? value : u""; }
    void SetPositionPixels(const VRDX::PVector4& pixels) override {
        x = pixels.x;
        y = pixels.y;
    }
    void SetAlpha(float value) override { alpha = value; }
    void Update(float) override { ++updates; }
    void Render() override { ++renders; }
    void Reset() override { ++resets; }
    void ReleaseResources() override { ++releases; }
    void Refresh() override { ++refreshes; }

    std::u16string text;
    float x = 0.0f;
    float y = 0.0f;
    float alpha = -1.0f;
    int updates = 0;
    int renders = 0;
    int resets = 0;
    int releases = 0;
    int refreshes = 0;
};

class cRecordingScoreOwner final : public cScoreOwner, cRecordingObject {
public:
    using cRecordingObject::cRecordingObject;

    void AddScore(int64_t score, int32_t multiplier) override { VRDX_RECORD(score, multiplier); }
};

// A screen whose transitions run for as many steps as a test sets.
class cRecordingScreen final : public cUIScreenLink, cRecordingObject {
public:
    using cRecordingObject::cRecordingObject;

    void Reset() override { VRDX_RECORD(); }
    void Init(cScreenManager* owner, uintptr_t parameter) override { VRDX_RECORD(owner, parameter); }
    void Notify(uint32_t message, uintptr_t parameter) override { VRDX_RECORD(message, parameter); }
    void HandleInput(cTkInputDevice*) override { VRDX_RECORD(); }
    void BeginTransitionIn() override { VRDX_RECORD(), mTransitionIn = 1; }
    void BeginTransitionOut() override { VRDX_RECORD(), mTransitionOut = 1; }
    bool TransitionInStep(float dt) override { return VRDX_RECORD(dt), Transition(mTransitionIn); }
    bool TransitionOutStep(float dt) override { return VRDX_RECORD(dt), Transition(mTransitionOut); }
    void Update(float dt) override { VRDX_RECORD(dt); }
    void Render() override { VRDX_RECORD(); }
    void ReleaseResources() override { VRDX_RECORD(); }
    int32_t GetPageState() const override { return pageState; }

    int32_t pageState = 0;
    int transitionSteps = 1;                    // steps each transition takes

private:
    // One step of a transition; clears its byte and answers false on the last.
    bool Transition(uint8_t& running);

    int mStepsLeft = -1;
};

class cRecordingTextStyles final : public cTextStylesRole, cRecordingObject {
public:
    using cRecordingObject::cRecordingObject;

    void InitUIObjects() override { VRDX_RECORD(); }
    bool DefineTextStyles() override { return Step(__func__); }
    void LoadUIFontsAndAtlases() override { VRDX_RECORD(); }
    void EnsureTransformStack() override { VRDX_RECORD(); }

    // Records the style's number and keeps its definition (styles 0 to 8) for the test to read.
    void DefineTextStyle(int32_t style, const cTextStyleState& state) override {
        VRDX_RECORD(style);
        if (style >= 0 && style < 9) {
            styles[style] = state;
        }
    }
    void UpdateTextStyle(int32_t style, float dt) override { VRDX_RECORD(style, dt); }

    cTextStyleState styles[9];
};

class cRecordingImageSets final : public cImageSetsRole, cRecordingObject {
public:
    using cRecordingObject::cRecordingObject;

    void UnloadAllImageSets() override { VRDX_RECORD(); }
    void UnloadImageSet(int32_t set) override { VRDX_RECORD(set); }
    bool LoadFrontEndImagesTask() override { return Step(__func__); }
    void FlushReleaseQueue() override { VRDX_RECORD(); }
    void ClearImageRegistry() override { VRDX_RECORD(); }
    VRDX::PTexture* GetPlayerTexture(const char* name) override {
        return VRDX_RECORD(name), playerTexture;
    }

    VRDX::PTexture* playerTexture = nullptr;    // what GetPlayerTexture answers
};

class cRecordingHud final : public cHudRole, cRecordingObject {
public:
    using cRecordingObject::cRecordingObject;

    void InitUnlockNotices() override { VRDX_RECORD(); }
    bool PushUnlockNotice(int32_t notice) override { return VRDX_RECORD(notice), noticeRoom-- > 0; }
    bool IsLayoutEditorEditing() override { return layoutEditorEditing; }
    void ResetHudMessages() override { VRDX_RECORD(); }
    // By default a world point (x, y, z) lands at (x, z) of viewport 0 and 320 further right in viewport 1.
    void WorldToScreen(VRDX::PVector2& point, float x, float y, float z, uint32_t viewport) override;

    std::function<VRDX::PVector2(float x, float y, float z, uint32_t viewport)> projection;
    bool layoutEditorEditing = false;
    int32_t noticeRoom = 10;
};

class cRecordingFader final : public cFaderRole, cRecordingObject {
public:
    using cRecordingObject::cRecordingObject;

    void SetFaderColour(int32_t which, float r, float g, float b, float a) override { VRDX_RECORD(which, r, g, b, a); }
    void ScaleFaderColour(float scale) override { VRDX_RECORD(scale); }
};

// One recording form of every role, all on one log.
struct cRecordingRoles {
    explicit cRecordingRoles(cCallLog& log);
    cRoles Roles();

    cRecordingRoster roster;
    cRecordingCharacterModels characterModels;
    cRecordingWeapons weapons;
    cRecordingProjectiles projectiles;
    cRecordingZombies zombies;
    cRecordingProps props;
    cRecordingPickups pickups;
    cRecordingFires fires;
    cRecordingGibs gibs;
    cRecordingDecals decals;
    cRecordingEffects effects;
    cRecordingPostEffects postEffects;
    cRecordingWeather weather;
    cRecordingCollision collision;
    cRecordingTextStyles textStyles;
    cRecordingImageSets imageSets;
    cRecordingHud hud;
    cRecordingFader fader;
    cRecordingSystems systems;
};
