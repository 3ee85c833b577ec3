#pragma once

#include <cstdint>

#include "engine/core/platform/PSpinLock.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/services/cRecordStates.h"
#include "game/core/services/cRoles.h"
#include "game/core/services/cWorldSystem.h"
#include "game/core/spawn/cRosterSpawnGround.h"
#include "game/core/spawn/cSpawnManager.h"
#include "game/player/weapons/cExplosion.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponData.h"
#include "game/player/weapons/cWeaponHolder.h"
#include "game/player/weapons/cWeaponSpawnPoint.h"
#include "game/player/weapons/cWeaponTypeInfo.h"
#include "heaps/cObjectPool.h"

struct cScriptNode;
class cEffectInstance;
class cModelItem;
class cPlayer;
class cPlayerGameLink;
class cWeaponGameLink;

/*
===============================================================================

    cWeaponBinding

    Everything the weapon manager works with, bound once by the program
    (cWeaponManager::Bind): the roles, the player manager (the players
    that collect weapons and get their start weapons), the players' game
    link (sounds by name), the weapons' game link (which every weapon
    reads through the manager), what the model pools work with (asset
    table, render list, input/output thread, file device, heaps,
    character models) and what the effect pools work with. A null role,
    manager or link is a part that is not there: the work that needs it
    is skipped.

===============================================================================
*/
struct cWeaponBinding {
    cRoles roles;
    cWeaponHolders* players = nullptr;         // who collects weapons and gets their start weapons
    cPlayerGameLink* game = nullptr;
    cWeaponGameLink* weaponGame = nullptr;      // what the weapons tell the game (rumble, kill scores)
    cModelPool::cContext models;
    cEffectPool::cContext effects;
};

/*
===============================================================================

    cWeaponManager

    The world's owner of weapons: the pool of 48 weapon records, the 150
    weapon spawn points, the ten explosion slots, the weapon data file,
    every model and effect pool the weapons use, the three pick-up
    flashes, the live count of each type and the weapon sets. It begins
    with the spawn-manager head shared with the zombie, prop and pick-up
    managers (record kind 1, weapons): weapons appear only through the
    spawn points (the queue hands the manager no formation member).

    Pools, made by the loader and forgotten by Reset:
        weapon models   per type, 10 character items of the row's model
        markers         per type, 10 models: asset 46, or 43 for PLANK,
                        FLAMETHROWER and DANCEGUN
        dynamite        10 of asset 65 (Flamable) and 10 of 66 (Remote)
        flashes, glows  per type, 3 instances of effect 33 / 32, or 31 /
                        30 for PLANK, FLAMETHROWER and DANCEGUN
        weapon effects  20 instances each of effects 11 to 16 and 29
    A type has at most TYPE_LIMIT (10, its model pool's size) live
    weapons.

    Loading: LoadAssets (the script's root) is called once a frame until
    it answers true.
        0  load step 0, on to 1 in the same call
        1  the pool's records freed, the spawn queue cleared, the root
           kept; the "WeaponData" heap rewound and DATA_SIZE bytes taken
           from it 16-aligned; loading set and the data job queued on the
           input/output thread (a full queue: asked again next call);
           false until the job has set loaded and cleared loading (read
           under the lock), then the file is checked (cWeaponDataFile):
           a missing, short or lying file prints one line and the level
           has no weapons (every creation answers the null handle)
        2  load steps 0..12 the weapon model pool of each type, 13 the
           Flamable and 14 the Remote dynamite pool, one at a time (the
           input/output queue runs last-in first-out and the character
           pools share one variant-list buffer): a pool that is not done
           answers false and the next call resumes at its step
        3  the flash and glow pools, the spawn points bound to the level
           objects of kind 2 (an index outside 0..149 is skipped), the
           weapon effect pools, both blast radii fStartBlastRadius, the
           flags cleared, state 0: true
    The data job reads the file (at most DATA_SIZE bytes), makes the 13
    marker pools, then stores the bytes read and the flags under the lock.

    Every frame: Update (the pool's update runs every weapon's), the spawn
    queue's update, then CollectWeapons (dt): the players take the weapons
    they stand on (Collect, with its refusal rules), the running
    explosions and the pick-up flashes move on (in that order).

    Weapon records: CreateWeaponOfType allocates a record (cWeapon::Init
    with the pool, the position and this manager, from which the weapon
    takes its pools, live counts and binding) and sets it up from the
    data record and the table row of the type (cWeapon::Setup, which
    raises the live count and takes the model); a weapon left without a
    model goes back at once and the answer is the null handle.
    ReleaseWeapon gives a record back (cWeapon::Release lowers the live
    count).

        cWeaponManager weapons;
        weapons.Bind(binding);
        weapons.Reset();                        // the world's Init
        while (!weapons.LoadAssets(&image.GetRoot())) { ...next frame... }
        weapons.SetLevelScript(&levelCounter);
        weapons.Update(dt); weapons.UpdateSpawnQueue(dt); weapons.CollectWeapons(dt);
        weapons.Unload();                       // the world's unload

    Main thread, except the data job on the input/output thread.

===============================================================================
*/
class cWeaponManager final : public cSpawnManager, public cWorldSystem {
public:
    static constexpr int32_t WEAPON_COUNT = 48;
    static constexpr int32_t SPAWN_POINT_COUNT = 150;
    static constexpr int32_t EXPLOSION_COUNT = 10;
    static constexpr int32_t TYPE_COUNT = cWeaponTypeInfo::TYPE_COUNT;
    static constexpr int32_t TYPE_LIMIT = 10;               // live weapons of one type; its model pool's size
    static constexpr int32_t MARKER_COUNT = 10;
    static constexpr int32_t DYNAMITE_MODEL_COUNT = 10;
    static constexpr int32_t FLASH_INSTANCES = 3;           // per type, flash and glow pools alike
    static constexpr int32_t WEAPON_EFFECT_COUNT = 7;
    static constexpr int32_t WEAPON_EFFECT_INSTANCES = 20;
    static constexpr int32_t FLASH_COUNT = 3;               // flash records; the ring uses the first two
    static constexpr int32_t SET_COUNT = 5;
    static constexpr int32_t SET_PLACES = 6;
    static constexpr int32_t DATA_SIZE = (int32_t)cWeaponDataFile::MAX_SIZE;
    static constexpr int32_t DATA_ALIGNMENT = 16;
    static constexpr int32_t LOAD_STEPS = 15;               // state 2: 13 weapon pools, 2 dynamite pools
    static constexpr int32_t MARKER_ASSET = 46;
    static constexpr int32_t MODE_MARKER_ASSET = 43;        // PLANK, FLAMETHROWER, DANCEGUN
    static constexpr int32_t FLAMABLE_ASSET = 65;
    static constexpr int32_t REMOTE_ASSET = 66;
    static constexpr float FLASH_RATE = 20.0f;
    static constexpr float FLASH_DURATION = 0.8f;
    // The weapon effects' ids, in the order of GetWeaponEffects' index.
    static const int32_t WEAPON_EFFECTS[WEAPON_EFFECT_COUNT];

    using cPool = cObjectPool<cWeapon, WEAPON_COUNT>;

    // A pick-up flash: the effect shown where a player took a weapon.
    struct cPickupFlash {
        int32_t effect = -1;
        cEffectInstance* instance = nullptr;
        uint8_t active = 0;
        float time = 0.0f;
        float duration = 0.0f;
        int32_t type = cWeaponTypeInfo::TYPE_NONE;
    };

    cWeaponManager();
    cWeaponManager(const cWeaponManager&) = delete;
    cWeaponManager& operator=(const cWeaponManager&) = delete;

    void Bind(const cWeaponBinding& binding);
    const cWeaponBinding& GetBinding() const { return mBinding; }

    // The head's slot 0: a weapon of the type in parameters.kind at the position (slot 1, SetLevelScript, is
    // the head's own walk).
    void Spawn(const VRDX::PVector3& position, const cSpawnParameters& parameters) override;

    // The world's Init: every record, pool, flash and count back to the start; the weapon sets defined.
    void Reset();
    // One step of the level load; true when it has finished. A null root binds no spawn point.
    bool LoadAssets(const cScriptNode* root);
    // The input/output job of state 1 (argument: the manager).
    static void DataJob(uintptr_t manager, uintptr_t unused);
    // The world's unload: every live weapon released and its place freed.
    bool Unload();
    void ReleaseAll();

    // Every live weapon's update (the pool's).
    void Update(float dt);

    // cWorldSystem: Reset, the load's steps, the frame (the weapons' update, the spawn queue, CollectWeapons)
    // and the pool's live records released with the level.
    void ResetSystem() override { Reset(); }
    bool LoadSystemAssets(const cScriptNode& script) override { return LoadAssets(&script); }
    void UpdateSystem(float dt) override {
        Update(dt);
        UpdateSpawnQueue(dt);
        CollectWeapons(dt);
    }
    cPoolControl* GetSystemPool() override { return &mWeapons; }
    cSpawnManagerLink* GetSpawnManager() override { return this; }
    // The frame's steps after the spawn queue: Collect, the running explosions, the pick-up flashes.
    void CollectWeapons(float dt);
    // The players take the weapons lying within reach (the refusal rules; cWeaponCollection.cpp).
    void Collect();
    void UpdateExplosions(float dt);
    // The first free explosion slot started (cExplosion::Start); nothing when all ten run. A radius of 0 is the
    // owner's blast radius, or fStartBlastRadius for owner 2 (no player has one). The fire radius is not used.
    void SpawnExplosion(const VRDX::PVector3& position, float damage, float duration, float radius, float fireRadius,
                        int32_t chain, bool sparesPlayers, int32_t owner);
    // Every running explosion finished (the level start, the front end taking a level over).
    void FinishExplosions();
    void UpdatePickupFlashes(float dt);
    // The flash of a pick-up of the type at the transform, in the ring's record (nothing while it runs).
    void StartPickupFlash(const VRDX::PMatrix4& transform, int32_t type);
    // The player's start weapons (cWeaponCollection.cpp).
    void GiveStartWeapons(cWeaponHolder* player);

    // Weapon records. A type outside 0..12, a type without its data record, a full pool or a weapon left
    // without a model give the null handle and keep nothing.
    cPool::Handle CreateWeaponOfType(const VRDX::PVector3& position, int32_t type);
    cPool::Handle CreateWeaponByName(const VRDX::PVector3& position, const char* name);
    // Creation through the roles: the type's live count must be below its limit; null when nothing was made.
    cWeapon* CreateWeapon(int32_t type, const VRDX::PVector3& position);
    // Back to the pool (cWeapon::Release runs); a stale or null handle is left alone.
    void ReleaseWeapon(const cPoolHandle<cWeapon>& handle);
    // The live record of a weapon of the pool (its handle as it stands now); the null handle for any other.
    cPool::Handle HandleOf(const cWeapon* weapon) const;

    // Live counts per type (0..12; any other type reads 0 and changes nothing).
    void IncreaseLiveCount(int32_t type);
    void DecreaseLiveCount(int32_t type);
    int32_t GetLiveCount(int32_t type) const;
    bool CanSpawnType(int32_t type) const;

    // Weapon sets: 0 none, 1..4 fixed sets of types; any other set gives 0.
    void DefineWeaponSets();
    void SetWeaponSet(int32_t set);
    // The level selection's choice (0 none, 1..4; anything else 0), in force at once and at each Reset: the
    // set is the choice while it is not 0, else iWeaponSet.
    void SetWeaponSetChoice(int32_t choice);
    int32_t GetWeaponSetChoice() const { return mWeaponSetChoice; }
    int32_t GetWeaponSet() const { return mWeaponSet; }
    bool IsInWeaponSet(int32_t type) const;
    // A uniformly random non-empty place of the current set (project generator: draw mod places);
    // TYPE_NONE for set 0.
    int32_t PickFromWeaponSet() const;
    int32_t GetSetPlace(int32_t set, int32_t place) const { return mWeaponSets[set][place]; }

    // Blast radius per player slot (0 or 1; any other slot reads 0 and is not written), in the manager's plain
    // state (cWeaponsState) that the others read and write.
    void SetBlastRadius(int32_t player, float radius);
    float GetBlastRadius(int32_t player) const { return mState.BlastRadiusOf(player); }
    void ResetBlastRadius(int32_t player);
    cWeaponsState& GetState() { return mState; }

    // What the weapons take from the manager.
    cPool& GetPool() { return mWeapons; }
    const cWeaponDataFile& GetData() const { return mData; }
    cDefaultWeapons& GetDefaults() { return mDefaults; }
    cWeaponSpawnPoint& GetWeaponSpawnPoint(int32_t i) { return mSpawnPoints[i]; }
    cModelPool& GetWeaponModels(int32_t type) { return mWeaponModels[type]; }
    cModelPool& GetMarkerModels(int32_t type) { return mMarkerModels[type]; }
    cModelPool& GetFlamableModels() { return mFlamableModels; }
    cModelPool& GetRemoteModels() { return mRemoteModels; }
    cEffectPool& GetFlashEffects(int32_t type) { return mFlashEffects[type]; }
    cEffectPool& GetGlowEffects(int32_t type) { return mGlowEffects[type]; }
    // The glow effect id of the type (32, or 30 for PLANK, FLAMETHROWER and DANCEGUN).
    static int32_t GetGlowEffect(int32_t type);
    cEffectPool& GetWeaponEffects(int32_t index) { return mWeaponEffects[index]; }
    // The weapon effect pool of the effect id; null when none is.
    cEffectPool* FindWeaponEffects(int32_t effect);
    cExplosion& GetExplosion(int32_t i) { return mExplosions[i]; }
    const cPickupFlash& GetPickupFlash(int32_t i) const { return mFlashes[i]; }
    int32_t GetFlashRing() const { return mFlashRing; }

    // The loader, as it stands.
    int32_t GetLoadState() const { return mLoadState; }
    int32_t GetLoadStep() const { return mLoadStep; }
    int32_t GetBytesRead() const;
    bool IsDataLoaded() const;
    bool IsDataLoading() const;
    const uint8_t* GetDataBuffer() const { return mpDataBuffer; }

private:
    void ApplyWeaponSetChoice();
    // A record of the pool set up from the data record and the row; the null handle with the record given back.
    cPool::Handle Make(const VRDX::PVector3& position, const cWeaponData* record, const cWeaponTypeInfo* row);
    void ReadDataFile();
    void SetDataFlags(bool loading, bool loaded);
    bool StartDataLoad(const cScriptNode* root);
    bool MakeWeaponPool(int32_t step);
    void FinishLoad();
    void BindSpawnPoints(const cScriptNode* root);

    cWeaponBinding mBinding;
    cRosterSpawnGround mGround;                 // player 1 and the level's origin, bound at each load

    cPool mWeapons;
    cWeaponsState mState;
    cExplosion mExplosions[EXPLOSION_COUNT];
    uint8_t* mpDataBuffer = nullptr;            // DATA_SIZE bytes of the "WeaponData" heap
    cWeaponSpawnPoint mSpawnPoints[SPAWN_POINT_COUNT];
    int32_t mBytesRead = -1;                    // under *mpLock
    uint8_t mLoaded = 0;                        // under *mpLock
    uint8_t mLoading = 0;                       // under *mpLock
    int32_t mLoadStep = 0;
    int32_t mLoadState = 0;
    cPickupFlash mFlashes[FLASH_COUNT];
    int32_t mFlashRing = 0;
    int32_t mLiveCounts[TYPE_COUNT] = {};
    int32_t mWeaponSets[SET_COUNT][SET_PLACES] = {};
    int32_t mWeaponSet = 0;

    VRDX::PSpinLock mOwnLock;
    VRDX::PSpinLock* mpLock = &mOwnLock;        // the input/output thread's when there is one
    const cScriptNode* mpLoadRoot = nullptr;    // the root the running load binds the spawn points from
    cWeaponDataFile mData;                      // the checked view of the buffer (empty: no weapons)
    cDefaultWeapons mDefaults;
    int32_t mWeaponSetChoice = 0;               // the level selection's: 0 none, 1..4 a fixed set

    cModelPool mWeaponModels[TYPE_COUNT];
    cModelPool mMarkerModels[TYPE_COUNT];
    cModelPool mFlamableModels;
    cModelPool mRemoteModels;
    cEffectPool mFlashEffects[TYPE_COUNT];
    cEffectPool mGlowEffects[TYPE_COUNT];
    cEffectPool mWeaponEffects[WEAPON_EFFECT_COUNT];
};
