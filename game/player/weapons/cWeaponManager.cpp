/*
 * Makes and keeps the weapons of a level, together with the pools of models and effects they draw
 * on, the explosions, the pickup flashes and the weapon sets. Bind comes first; then LoadAssets is
 * called again and again until it returns true, while a job on the I/O thread reads the data file.
 * The job and the main thread share the byte count and two flags, which are touched only under
 * mpLock. Once loaded, weapons are made by type, by name or by spawn, and all three ways meet in
 * Make.
 */
#include "game/core/assets/cEffectPlacement.h"
#include "game/player/weapons/cWeaponManager.h"

#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "game/core/entity/cEntity.h"
#include "game/core/level/script/cScriptRecords.h"
#include "game/core/level/script/cScriptVocabulary.h"
#include "game/core/services/cEffectInstance.h"
#include "game/core/services/cWorldRoles.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "heaps/cHeap.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using namespace VRDX;

// The place of an id here is also the place of its pool in mWeaponEffects: FinishLoad fills the
// pools by this index and FindWeaponEffects searches by it.
const int32_t cWeaponManager::WEAPON_EFFECTS[WEAPON_EFFECT_COUNT] = {11, 12, 13, 14, 15, 16, 29};

namespace {

// The types whose marker, flash and glow are the "mode" ones (asset 43, effects 31 and 30).
bool IsModeWeaponType(int32_t type) {
    return type == cWeaponTypeInfo::TYPE_PLANK || type == cWeaponTypeInfo::TYPE_FLAMETHROWER || type == cWeaponTypeInfo::TYPE_DANCEGUN;
}

const int32_t WEAPON_PICKUP_FLASH_EFFECT = 33;
const int32_t WEAPON_MODE_PICKUP_FLASH_EFFECT = 31;
const int32_t WEAPON_GLOW_EFFECT = 32;
const int32_t WEAPON_MODE_GLOW_EFFECT = 30;

// The fixed weapon sets 1..4 (set 0 is all empty places).
const int32_t WEAPON_SET_TABLE[cWeaponManager::SET_COUNT - 1][cWeaponManager::SET_PLACES] = {
    {cWeaponTypeInfo::TYPE_BASEBALLBAT, cWeaponTypeInfo::TYPE_FLAMETHROWER, cWeaponTypeInfo::TYPE_NONE, cWeaponTypeInfo::TYPE_NONE, cWeaponTypeInfo::TYPE_NONE,
     cWeaponTypeInfo::TYPE_NONE},
    {cWeaponTypeInfo::TYPE_GUN, cWeaponTypeInfo::TYPE_GATLINGUN, cWeaponTypeInfo::TYPE_SHOTGUN, cWeaponTypeInfo::TYPE_MACHINEGUN, cWeaponTypeInfo::TYPE_NONE,
     cWeaponTypeInfo::TYPE_NONE},
    {cWeaponTypeInfo::TYPE_BASEBALLBAT, cWeaponTypeInfo::TYPE_CRICKETBAT, cWeaponTypeInfo::TYPE_LAWNMOWER, cWeaponTypeInfo::TYPE_CHAINSAW,
     cWeaponTypeInfo::TYPE_NONE, cWeaponTypeInfo::TYPE_NONE},
    {cWeaponTypeInfo::TYPE_BASEBALLBAT, cWeaponTypeInfo::TYPE_BRAINGUN, cWeaponTypeInfo::TYPE_FLAMETHROWER, cWeaponTypeInfo::TYPE_DANCEGUN,
     cWeaponTypeInfo::TYPE_NONE, cWeaponTypeInfo::TYPE_NONE},
};

// Guards the arrays that are indexed by type; an empty set place falls outside the range as well.
bool IsManagedWeaponType(int32_t type) { return type >= 0 && type < cWeaponTypeInfo::TYPE_COUNT; }

} // namespace

cWeaponManager::cWeaponManager() : cSpawnManager(SCRIPT_RECORD_WEAPON) {
    SetGround(&mGround);
    for (cWeaponSpawnPoint& point : mSpawnPoints) {
        point.SetManager(this);
    }
    for (cExplosion& explosion : mExplosions) {
        explosion.Bind(this);
    }
    // Reset locks *mpLock, so the pointer must already name a lock here, before Bind has run.
    Reset();
}

// The file flags are guarded by the I/O thread's own lock, or by the manager's when there is no
// such thread. A data job reads both mBinding and mpLock, so binding again while one is running
// would change them under it.
void cWeaponManager::Bind(const cWeaponBinding& binding) {
    mBinding = binding;
    mpLock = binding.models.ioThread != nullptr ? binding.models.ioThread->GetLock() : &mOwnLock;
    for (int32_t type = 0; type < TYPE_COUNT; ++type) {
        mWeaponModels[type].Bind(binding.models);
        mMarkerModels[type].Bind(binding.models);
        mFlashEffects[type].Bind(binding.effects);
        mGlowEffects[type].Bind(binding.effects);
    }
    mFlamableModels.Bind(binding.models);
    mRemoteModels.Bind(binding.models);
    for (cEffectPool& pool : mWeaponEffects) {
        pool.Bind(binding.effects);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Weapon records

void cWeaponManager::Spawn(const PVector3& position, const cSpawnParameters& parameters) {
    (void)CreateWeaponOfType(position, parameters.kind);
}

// Takes the record by index, relying on record i describing type i, and does not compare the
// record's name. The limit per type is not tested here; CreateWeapon asks CanSpawnType first.
cWeaponManager::cPool::Handle cWeaponManager::CreateWeaponOfType(const PVector3& position, int32_t type) {
    // A level without its data file (or a type the file has no record for) has no weapons of the type.
    const cWeaponData* record = mData.GetRecord(type);
    const cWeaponTypeInfo* row = cWeaponTypeInfo::FromType(type);
    if (record == nullptr || row == nullptr) {
        return cPool::Handle();
    }
    return Make(position, record, row);
}

cWeaponManager::cPool::Handle cWeaponManager::Make(const PVector3& position, const cWeaponData* record,
                                                   const cWeaponTypeInfo* row) {
    const cPool::Handle weapon = mWeapons.Alloc(&mWeapons, position, this);
    if (weapon.Get() == nullptr) {
        return cPool::Handle();                 // the pool is full
    }
    // A weapon without a model (its asset failed, its pool empty) is never made: the record goes back.
    if (!weapon.Get()->Setup(record, row) || !weapon.IsValid()) {
        mWeapons.Free(weapon);
        return cPool::Handle();
    }
    return weapon;
}

// Finds the record by its name and not by its place in the file. The name must be known both to
// the file and to the type table, or the handle is empty.
cWeaponManager::cPool::Handle cWeaponManager::CreateWeaponByName(const PVector3& position, const char* name) {
    const cWeaponData* record = mData.FindRecord(name);
    const cWeaponTypeInfo* row = cWeaponTypeInfo::FromName(name);
    if (record == nullptr || row == nullptr) {
        return cPool::Handle();
    }
    return Make(position, record, row);
}

// Null can mean that the type is at its limit, that the file has no record for it, that the pool
// is full or that Setup failed.
cWeapon* cWeaponManager::CreateWeapon(int32_t type, const PVector3& position) {
    if (!CanSpawnType(type)) {
        return nullptr;
    }
    return CreateWeaponOfType(position, type).Get();
}

// A stale handle is ignored, so releasing the same weapon twice does nothing the second time.
void cWeaponManager::ReleaseWeapon(const cPoolHandle<cWeapon>& handle) {
    if (handle.IsValid()) {
        mWeapons.Free(handle.PackedId());
    }
}

// Compares addresses slot by slot, so a weapon that does not live in this pool gets an empty
// handle. ReleaseAll needs this because its walk hands over references while Free takes handles.
cWeaponManager::cPool::Handle cWeaponManager::HandleOf(const cWeapon* weapon) const {
    if (weapon == nullptr) {
        return cPool::Handle();
    }
    for (int32_t slot = 0; slot < WEAPON_COUNT; ++slot) {
        if (&mWeapons.Record(slot) == weapon) {
            return mWeapons.GetHandle((uint16_t)slot);
        }
    }
    return cPool::Handle();
}

void cWeaponManager::ReleaseAll() {
    mWeapons.ForEachLive([this](cWeapon& weapon) { mWeapons.Free(HandleOf(&weapon)); });
}

bool cWeaponManager::Unload() {
    ReleaseAll();
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Live counts

void cWeaponManager::IncreaseLiveCount(int32_t type) {
    if (IsManagedWeaponType(type)) {
        ++mLiveCounts[type];
    }
}

void cWeaponManager::DecreaseLiveCount(int32_t type) {
    // The count stops at 0. StartDataLoad sets all counts to 0, and a late decrease after that
    // must not make one negative, which would let CanSpawnType pass more than the limit.
    if (IsManagedWeaponType(type) && mLiveCounts[type] > 0) {
        --mLiveCounts[type];
    }
}

int32_t cWeaponManager::GetLiveCount(int32_t type) const { return IsManagedWeaponType(type) ? mLiveCounts[type] : 0; }

// TYPE_LIMIT is also the number of models MakeWeaponPool asks for per type, so raising one without
// the other would leave weapons without a model.
bool cWeaponManager::CanSpawnType(int32_t type) const {
    return IsManagedWeaponType(type) && mLiveCounts[type] < TYPE_LIMIT;
}

// ---------------------------------------------------------------------------------------------------------
// Weapon sets

void cWeaponManager::DefineWeaponSets() {
    for (int32_t place = 0; place < SET_PLACES; ++place) {
        mWeaponSets[0][place] = cWeaponTypeInfo::TYPE_NONE;
    }
    for (int32_t set = 1; set < SET_COUNT; ++set) {
        for (int32_t place = 0; place < SET_PLACES; ++place) {
            // The table has no row for the empty set 0, so set 2 reads row 1.
            mWeaponSets[set][place] = WEAPON_SET_TABLE[set - 1][place];
        }
    }
    ApplyWeaponSetChoice();
}

void cWeaponManager::ApplyWeaponSetChoice() {
    // The level selection's choice when it made one, else the tweakable.
    SetWeaponSet(mWeaponSetChoice != 0 ? mWeaponSetChoice : tweak::iWeaponSet.GetInt());
}

// A number outside the table selects set 0, which has no weapons in it.
void cWeaponManager::SetWeaponSet(int32_t set) { mWeaponSet = set >= 0 && set < SET_COUNT ? set : 0; }

// Choice 0 stands for no choice, and so does one out of range: a choice of 7 becomes 0 and the
// tweakable decides again.
void cWeaponManager::SetWeaponSetChoice(int32_t choice) {
    mWeaponSetChoice = choice >= 0 && choice < SET_COUNT ? choice : 0;
    ApplyWeaponSetChoice();
}

bool cWeaponManager::IsInWeaponSet(int32_t type) const {
    if (!IsManagedWeaponType(type)) {
        return false;                           // an empty place is no type
    }
    for (int32_t place = 0; place < SET_PLACES; ++place) {
        if (mWeaponSets[mWeaponSet][place] == type) {
            return true;
        }
    }
    return false;
}

// Draws evenly among the filled places by counting them, drawing an index below that count and
// walking to it. For set 1 there are 2 filled places; a draw of 7 gives 7 % 2 = 1, which passes
// over the bat and returns the flamethrower.
int32_t cWeaponManager::PickFromWeaponSet() const {
    int32_t places = 0;
    for (int32_t place = 0; place < SET_PLACES; ++place) {
        places += mWeaponSets[mWeaponSet][place] != cWeaponTypeInfo::TYPE_NONE ? 1 : 0;
    }
    // The empty set must leave here, since the draw below divides by places.
    if (places == 0) {
        return cWeaponTypeInfo::TYPE_NONE;
    }
    int32_t pick = Draw() % places;
    for (int32_t place = 0; place < SET_PLACES; ++place) {
        // The order of the two tests matters: pick counts down only on filled places, so empty
        // ones between them do not shift the result.
        if (mWeaponSets[mWeaponSet][place] != cWeaponTypeInfo::TYPE_NONE && pick-- == 0) {
            return mWeaponSets[mWeaponSet][place];
        }
    }
    return cWeaponTypeInfo::TYPE_NONE;
}

// ---------------------------------------------------------------------------------------------------------
// Blast radius

void cWeaponManager::SetBlastRadius(int32_t player, float radius) {
    // Other slots are ignored so that they never index the array; a weapon without a holder, for
    // one, gives its slot as 2.
    if (player == 0 || player == 1) {
        mState.blastRadius[player] = radius;
    }
}

void cWeaponManager::ResetBlastRadius(int32_t player) { SetBlastRadius(player, tweak::fStartBlastRadius.GetFloat()); }

// ---------------------------------------------------------------------------------------------------------
// The frame

void cWeaponManager::Update(float dt) { mWeapons.Update(dt); }

// Explosions and pickup flashes advance here and not in Update, so a frame needs both calls for
// everything to move.
void cWeaponManager::CollectWeapons(float dt) {
    Collect();
    UpdateExplosions(dt);
    UpdatePickupFlashes(dt);
}

void cWeaponManager::UpdateExplosions(float dt) {
    for (cExplosion& explosion : mExplosions) {
        if (explosion.IsRunning()) {
            explosion.Update(dt);
        }
    }
}

// Takes the first explosion record that is not running. When all are running the request is
// dropped without a sign to the caller. The unnamed float is not used.
void cWeaponManager::SpawnExplosion(const PVector3& position, float damage, float duration, float radius, float,
                                    int32_t chain, bool sparesPlayers, int32_t owner) {
    for (cExplosion& explosion : mExplosions) {
        if (explosion.IsRunning()) {
            continue;
        }
        // A radius of exactly 0 asks for the default one, and any other value is used as given.
        if (radius == 0.0f) {
            // Only players carry a blast radius; an explosion of nobody's takes the one a level starts with.
            radius = owner == 0 || owner == 1 ? GetBlastRadius(owner) : tweak::fStartBlastRadius.GetFloat();
        }
        explosion.Start(position, damage, duration, radius, chain, sparesPlayers, owner);
        return;
    }
}

void cWeaponManager::FinishExplosions() {
    for (cExplosion& explosion : mExplosions) {
        explosion.Finish();
    }
}

void cWeaponManager::UpdatePickupFlashes(float dt) {
    for (cPickupFlash& flash : mFlashes) {
        if (flash.active == 0) {
            continue;
        }
        flash.time += dt;
        if (flash.time > flash.duration) {
            flash.time = 0.0f;
            flash.duration = 0.0f;
            flash.active = 0;
            // The instance must go back to the pool of the type it was taken from, which is why
            // the flash keeps its type until this point.
            if (flash.instance != nullptr && IsManagedWeaponType(flash.type)) {
                mFlashEffects[flash.type].Release(flash.instance);
            }
            flash.instance = nullptr;
            flash.type = cWeaponTypeInfo::TYPE_NONE;
        }
    }
}

// Two records are used in turn. If the one whose turn it is still plays, the new flash is dropped
// and the turn stays: with records 0 and 1 both busy, a third pickup shows nothing until record 0
// has run out.
void cWeaponManager::StartPickupFlash(const PMatrix4& transform, int32_t type) {
    cPickupFlash& flash = mFlashes[mFlashRing];
    if (flash.active != 0) {
        return;
    }
    cEffectInstance* instance = IsManagedWeaponType(type) ? mFlashEffects[type].Take() : nullptr;
    flash.type = type;
    // Without a free instance the record stays inactive and the update passes it by, yet the turn
    // below still moves on.
    if (instance != nullptr) {
        flash.instance = instance;
        flash.effect = mFlashEffects[type].GetEffect();
        cEffectPlacement::SetTransform(instance, transform);
        if (instance->emitter != nullptr) {
            (void)instance->emitter->setEmissionRate(FLASH_RATE);
        }
        flash.active = 1;
        flash.time = 0.0f;
        flash.duration = FLASH_DURATION;
    }
    // Only the first two records take turns.
    mFlashRing = mFlashRing == 0 ? 1 : 0;
}

int32_t cWeaponManager::GetGlowEffect(int32_t type) {
    return IsModeWeaponType(type) ? WEAPON_MODE_GLOW_EFFECT : WEAPON_GLOW_EFFECT;
}

// Null for an id that is not in WEAPON_EFFECTS, so callers must test the result, as OnContact
// does.
cEffectPool* cWeaponManager::FindWeaponEffects(int32_t effect) {
    for (int32_t i = 0; i < WEAPON_EFFECT_COUNT; ++i) {
        if (WEAPON_EFFECTS[i] == effect) {
            return &mWeaponEffects[i];
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Reset and loading

void cWeaponManager::Reset() {
    // Records are dropped here without being freed one by one; the model and effect pools they
    // drew on are reset just below.
    mWeapons.ClearBits();
    mWeapons.ResetRecords();
    for (cExplosion& explosion : mExplosions) {
        explosion.Reset();
    }
    for (int32_t type = 0; type < TYPE_COUNT; ++type) {
        mWeaponModels[type].Reset();
        mMarkerModels[type].Reset();
        mFlashEffects[type].Reset();
        mGlowEffects[type].Reset();
    }
    mFlamableModels.Reset();
    mRemoteModels.Reset();
    for (cEffectPool& pool : mWeaponEffects) {
        pool.Reset();
    }
    for (cPickupFlash& flash : mFlashes) {
        flash = cPickupFlash();
    }
    mFlashRing = 0;
    // The level selection's choice is not cleared by Reset, so the sets defined here follow it
    // again.
    DefineWeaponSets();
    mRecordKind = SCRIPT_RECORD_WEAPON;
    {
        PSpinLockScope scope(*mpLock);
        // -1 is the count of a file that could not be read, so a Read before any job has finished
        // would refuse the bytes.
        mBytesRead = -1;
        mLoaded = 0;
        mLoading = 0;
    }
    mLoadState = 0;
    mLoadStep = 0;
    for (int32_t& count : mLiveCounts) {
        count = 0;
    }
    mData.Clear();
}

int32_t cWeaponManager::GetBytesRead() const {
    PSpinLockScope scope(*mpLock);
    return mBytesRead;
}

bool cWeaponManager::IsDataLoaded() const {
    PSpinLockScope scope(*mpLock);
    return mLoaded != 0;
}

bool cWeaponManager::IsDataLoading() const {
    PSpinLockScope scope(*mpLock);
    return mLoading != 0;
}

void cWeaponManager::SetDataFlags(bool loading, bool loaded) {
    PSpinLockScope scope(*mpLock);
    mLoading = loading ? 1 : 0;
    mLoaded = loaded ? 1 : 0;
}

// Walks through the load states and goes as far as it can in one call. False means that something
// is still pending; the state and step are kept and the next call carries on from there. The
// states are prepare, data file, model pools and finish.
bool cWeaponManager::LoadAssets(const cScriptNode* root) {
    for (;;) {
        switch (mLoadState) {
        case 0:
            mLoadStep = 0;
            mLoadState = 1;
            break;
        case 1:
            if (!StartDataLoad(root)) {
                return false;
            }
            mLoadState = 2;
            break;
        case 2:
            while (mLoadStep < LOAD_STEPS) {
                if (!MakeWeaponPool(mLoadStep)) {
                    return false;                   // not ready: the next call resumes at this step
                }
                ++mLoadStep;
            }
            mLoadState = 3;
            break;
        case 3:
            FinishLoad();
            // Back to the first state, so that the call after a finished load begins the next
            // level's.
            mLoadState = 0;
            return true;
        default:
            mLoadState = 0;                         // no such state: the load starts over
            break;
        }
    }
}

// The two flags select one of three courses: neither set prepares the level and queues the job,
// loading waits, loaded reads the buffer. Even a fast job therefore needs at least two calls.
bool cWeaponManager::StartDataLoad(const cScriptNode* root) {
    bool loading = false;
    bool loaded = false;
    {
        PSpinLockScope scope(*mpLock);
        // Working from copies is enough: while the job is out only it moves loading to loaded, so
        // an outdated copy costs one more call and nothing else.
        loading = mLoading != 0;
        loaded = mLoaded != 0;
    }
    if (!loading && !loaded) {
        // Weapons left from the last level give their models, markers and glows back (the pools stay made
        // from level to level, so a dropped record would take its model with it for good).
        ReleaseAll();
        mWeapons.ClearBits();
        for (int32_t& count : mLiveCounts) {
            count = 0;
        }
        mGround.Bind(mBinding.roles.roster, cEntity::GetBinding().level);
        ClearSpawnQueue();
        if (root != nullptr) {
            LoadScript(*root);
        }
        // FinishLoad binds the spawn points from this root, so the script must stay in memory
        // until LoadAssets returns true.
        mpLoadRoot = root;
        // The view points into the old buffer and must be emptied before the heap is reset and the
        // memory handed out again.
        mData.Clear();
        mpDataBuffer = nullptr;
        cHeapManager* heaps = mBinding.models.heaps;
        if (heaps != nullptr) {
            cHeap* heap = heaps->GetHeap(HEAP_WEAPON_DATA);
            if (heap != nullptr) {
                heap->Reset();
            }
            mpDataBuffer = (uint8_t*)heaps->Alloc((size_t)DATA_SIZE, HEAP_WEAPON_DATA, DATA_ALIGNMENT);
        }
        {
            PSpinLockScope scope(*mpLock);
            mBytesRead = -1;
            // Set before the job is queued. The job may finish before AddJob returns, and setting
            // the flag afterwards would overwrite its result and leave the load waiting for ever.
            mLoading = 1;
        }
        cTkIOThread* io = mBinding.models.ioThread;
        // A refused job (a full queue) clears the flag again: the next call queues it anew.
        if (io == nullptr || io->AddJob(DataJob, (uintptr_t)this, 0) < 0) {
            SetDataFlags(false, false);
        }
        return false;
    }
    if (loading) {
        return false;
    }
    // The job has finished: the buffer is the main thread's from here on.
    mData.Read(mpDataBuffer, GetBytesRead(), cWeaponDataFile::PATH);
    // True even when the file was refused: mData is then empty, no weapons can be made, and the
    // rest of the load still goes on.
    return true;
}

// The job carries the manager as a bare number, so the manager must outlive any job it has queued.
void cWeaponManager::DataJob(uintptr_t manager, uintptr_t) { ((cWeaponManager*)manager)->ReadDataFile(); }

// Runs on the I/O thread. Until the flags change at its end the data buffer and the marker pools
// belong to this job, and the main thread keeps away because StartDataLoad returns early.
void cWeaponManager::ReadDataFile() {
    // Stays -1 without a file device or a buffer, which Read later reports as a file that could
    // not be read.
    int32_t bytes = -1;
    cTkFileDevice* files = mBinding.models.files;
    if (files != nullptr && mpDataBuffer != nullptr) {
        bytes = files->ReadFile(cWeaponDataFile::PATH, mpDataBuffer, (size_t)DATA_SIZE);
    }
    for (int32_t type = 0; type < TYPE_COUNT; ++type) {
        (void)mMarkerModels[type].Create(MARKER_COUNT, IsModeWeaponType(type) ? MODE_MARKER_ASSET : MARKER_ASSET);
    }
    // Last, under the lock: what the main thread waits for.
    PSpinLockScope scope(*mpLock);
    // All three change under one lock, so whoever sees loaded set also sees the byte count that
    // goes with it.
    mBytesRead = bytes;
    mLoading = 0;
    mLoaded = 1;
}

// Steps below TYPE_COUNT make the weapon models of that type, step TYPE_COUNT the flamable models
// and a higher one the remote models. LoadAssets repeats a step with the same arguments until it
// returns true.
bool cWeaponManager::MakeWeaponPool(int32_t step) {
    if (step < TYPE_COUNT) {
        return mWeaponModels[step].CreateCharactersAsync(TYPE_LIMIT, cWeaponTypeInfo::ROWS[step].modelAsset, 1, 1);
    }
    cModelPool& pool = step == TYPE_COUNT ? mFlamableModels : mRemoteModels;
    return pool.CreateCharactersAsync(DYNAMITE_MODEL_COUNT, step == TYPE_COUNT ? FLAMABLE_ASSET : REMOTE_ASSET, 1, 1);
}

void cWeaponManager::FinishLoad() {
    for (int32_t type = 0; type < TYPE_COUNT; ++type) {
        const bool mode = IsModeWeaponType(type);
        (void)mFlashEffects[type].Create(FLASH_INSTANCES, mode ? WEAPON_MODE_PICKUP_FLASH_EFFECT : WEAPON_PICKUP_FLASH_EFFECT);
        (void)mGlowEffects[type].Create(FLASH_INSTANCES, GetGlowEffect(type));
    }
    // Uses the root kept by StartDataLoad, as the caller's root does not reach this function.
    BindSpawnPoints(mpLoadRoot);
    for (int32_t i = 0; i < WEAPON_EFFECT_COUNT; ++i) {
        (void)mWeaponEffects[i].Create(WEAPON_EFFECT_INSTANCES, WEAPON_EFFECTS[i]);
    }
    ResetBlastRadius(0);
    ResetBlastRadius(1);
    // With both flags down the next load takes the queueing branch of StartDataLoad; a loaded flag
    // left standing would make it read this level's buffer again.
    SetDataFlags(false, false);
}

// Runs in two passes: every point first lets go of the last level's object and weapon and is
// registered again, then the script's weapon spawn objects are assigned to the points they name.
void cWeaponManager::BindSpawnPoints(const cScriptNode* root) {
    for (int32_t i = 0; i < SPAWN_POINT_COUNT; ++i) {
        mSpawnPoints[i].Release();
        mSpawnPoints[i].ForgetWeapon();
        (void)SetSpawnPoint(i, &mSpawnPoints[i]);
    }
    // Tested only after the first pass, so a level without a script keeps no points from the one
    // before.
    if (root == nullptr) {
        return;
    }
    const cLevelObject* objects = root->GetObjects();
    for (int32_t i = 0; objects != nullptr && i < root->objectCount; ++i) {
        const cLevelObject& object = objects[i];
        // An index outside the table names no point of this manager.
        if (object.kind == LEVEL_OBJECT_WEAPON_SPAWN && object.spawnPoint >= 0 &&
            object.spawnPoint < SPAWN_POINT_COUNT) {
            // If two objects name the same point, Assign is called on it twice, in script order.
            mSpawnPoints[object.spawnPoint].Assign(&object);
        }
    }
}
