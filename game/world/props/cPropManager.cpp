/*
 * Sets up and tears down prop records and keeps what the manager tracks about them: the bait list,
 * the renewable handle, the remote count, the load state and the spawn points. A record comes in
 * through cProp::Init and goes out through FreeProp, whose pool release leads back to ReleaseProp
 * to take it off those lists. Bind has to run before loading, because it hands the pools their
 * services and chooses the lock that guards the load state. The load then calls FixFuseTimes at
 * its start and InstallSpawnPoints at its end.
 */
#include "game/world/props/cPropManager.h"

#include "engine/scene/math/PTransform3.h"
#include "game/core/assets/cModelItem.h"
#include "game/core/level/script/cScriptRecords.h"
#include "game/core/level/script/cScriptVocabulary.h"
#include "game/core/services/cWorldRoles.h"
#include "game/world/effects/cWorldTweakables.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using namespace VRDX;

// ----- The record's own operations.

bool cProp::Init(uint32_t packedId, const void* pool, const PVector3& position, cPropManager* manager) {
    mpManager = manager;
    state.entity = this;
    // The packed id is split into the serial and index that the entity keeps as its own handle;
    // the result of the entity's Init does not affect the answer.
    const cPoolHandle<cEntity> self = cPoolHandle<cEntity>::Make(this, packedId);
    (void)cEntity::Init(pool, self.serial, self.index, position);
    ReadyShadowDecal(position);
    SetKindFlags(GetKindFlags() | KIND_PROP);
    return true;
}


void cProp::SetTransform(const PMatrix4& transform) {
    SetMatrix(transform);
    // The two gib types keep their matrix in the record alone; their model is not moved from here.
    if (mpModel != nullptr && state.type != PROP_PLAYER_GIB && state.type != PROP_SUPER_ZOMBIE_GIB) {
        mpModel->SetTransform(PTransform3::fromMatrix4(GetWorldMatrix()));
    }
}

// The matrix is rebuilt from the angle alone, so an earlier tilt or scale is lost; the position is
// put back in column 3, which rotationY leaves at the origin.
void cProp::SetRotationY(float angle) {
    mYaw = angle;
    PMatrix4 turned = PMatrix4::rotationY(angle);
    turned.setCol(3, PVector4::point(GetPosition()));
    SetTransform(turned);
}

void cProp::PlayKickSound() {
    const char* sound = IsPropType(state.type) ? PROP_TYPES[state.type].kickSound : nullptr;
    if (sound != nullptr && mpManager != nullptr && mpManager->GetBinding().game != nullptr) {
        mpManager->GetBinding().game->PlaySfx(sound);
    }
}

// ----- The manager.

cPropManager::cPropManager() : cSpawnManager(SCRIPT_RECORD_PROP), mProps(cPoolHooks(this)) {
    SetGround(&mGround);
    // The table is copied because FixFuseTimes changes fuses in this manager's rows, while
    // PROP_TYPES is constant to its readers.
    for (int32_t i = 0; i < PROP_TYPE_COUNT; ++i) {
        mTypes[i] = PROP_TYPES[i];
    }
    for (cPropSpawnPoint& point : mSpawnPoints) {
        point.SetManager(this);
    }
    // These point into the manager's own arrays, one reason it must not be copied.
    mState.explosionModels[cPropsState::EXPLOSION_FIREBALLS] = &mModelPools[POOL_EXPLOSION];
    mState.explosionModels[cPropsState::EXPLOSION_RINGS] = &mModelPools[POOL_EXPLOSION_RING];
    mState.explosionModels[cPropsState::EXPLOSION_DEBRIS] = &mModelPools[POOL_DEBRIS];
    mState.explosionEffects[cPropsState::EXPLOSION_TENDRILS] = &mEffectPools[EFFECT_TENDRILS];
    mState.explosionEffects[cPropsState::EXPLOSION_TRAILS] = &mEffectPools[EFFECT_TRAILS];
}

void cPropManager::Bind(const cPropBinding& binding) {
    mBinding = binding;
    for (cModelPool& pool : mModelPools) {
        pool.Bind(binding.models);
    }
    for (cEffectPool& pool : mEffectPools) {
        pool.Bind(binding.effects);
    }
    // Sharing the thread's lock makes the job's write of state 14 and the main thread's polling
    // exclude each other, so the lock must not change during a load.
    mpLock = binding.models.ioThread != nullptr ? binding.models.ioThread->GetLock() : &mOwnLock;
}

void cPropManager::FixFuseTimes() {
    if (mFusesFixed != 0) {
        return;
    }
    mFusesFixed = 1;
    const float fuse = tweak::kfDynamiteExplodeTime.GetFloat();
    mTypes[PROP_DYNAMITE].fuseTime = fuse;
    mTypes[PROP_FLAMMABLE_DYNAMITE].fuseTime = fuse;
    mTypes[PROP_REMOTE_DYNAMITE].fuseTime = fuse;
}

const cPropTypeInfo& cPropManager::GetTypeInfo(int32_t type) const {
    // An unknown type gets the red propane row, so the reference is always to a real entry.
    return mTypes[IsPropType(type) ? type : PROP_PROPANE_RED];
}

int32_t cPropManager::GetBaitLimit() {
    // The list holds BAIT_SLOTS handles: a larger limit is capped rather than written past it.
    const int32_t limit = tweak::iMaxBaitObjects.GetInt();
    // With 15 slots, a setting of 0 gives 1, 8 stays 8 and 40 gives 15.
    return limit < 1 ? 1 : limit > BAIT_SLOTS ? BAIT_SLOTS : limit;
}

int32_t cPropManager::GetLoadState() const {
    PSpinLockScope scope(*mpLock);
    return mLoadState;
}

void cPropManager::SetLoadState(int32_t state) {
    PSpinLockScope scope(*mpLock);
    mLoadState = state;
}

// Closing the gap keeps the list in its order, which freeing the oldest bait relies on. With four
// baits, removing entry 1 moves entries 2 and 3 down, leaves a count of 3 and clears slot 3. A
// prop that is not listed changes nothing.
void cPropManager::RemoveBait(const cProp& prop) {
    for (int32_t i = 0; i < mBaitCount; ++i) {
        if (mBait[i].record == &prop) {
            for (int32_t j = i + 1; j < mBaitCount; ++j) {
                mBait[j - 1] = mBait[j];
            }
            --mBaitCount;
            mBait[mBaitCount] = cPoolHandle<cProp>();
            return;
        }
    }
}

bool cPropManager::ReleaseProp(cProp& prop) {
    // This must come before the entity's release below, which makes the driver's handle stale and
    // would fail the IsValid test.
    const int32_t type = prop.state.type;
    // The switch that drives the running arena effect takes it along: nothing would advance or end it after.
    if (IsModelSwitchPropType(type) && mSwitchEffects.driver.record == &prop && mSwitchEffects.driver.IsValid()) {
        StopActiveSwitchEffect();
    }
    if (type == PROP_BAIT) {
        RemoveBait(prop);
    }
    if (type == PROP_RENEWABLE_EXPLOSIVE) {
        mState.renewable = cPoolHandle<cProp>();
    }
    // Noxious gas draws on no model or extra pool, so it has no visuals to give back.
    if (type != PROP_NOXIOUS_GAS) {
        prop.ReleaseVisuals();
        prop.mpExtra = nullptr;
        prop.mpExtra2 = nullptr;
        prop.state.owner = 0;
    }
    // Out of the level, and the self handle cleared so that every handle to this prop goes stale; the shadow
    // decal stays with the record.
    cDecal* shadow = prop.GetShadowDecal();
    prop.cEntity::Release();
    prop.ResetTransform();
    prop.SetShadowDecal(shadow);
    cPropGameLink* game = mBinding.game;
    if (game != nullptr) {
        // The sound handles are members of the record, which stays in the pool's storage, so they
        // can still be read after the entity's release.
        const cTkSoundHandle* loop = type == PROP_SWITCH_LASER     ? &prop.mLaserSound
                                     : type == PROP_SWITCH_GOD_RAY ? &prop.mGodRaySound
                                     : type == PROP_SWITCH_UFO     ? &prop.mUfoSound
                                                                   : nullptr;
        if (loop != nullptr && loop->IsValid()) {
            game->StopSound(*loop);
        }
    }
    // This balances the count taken at spawn, so a remote dynamite must be released once per
    // spawn.
    if (type == PROP_REMOTE_DYNAMITE) {
        --mState.remoteCount;
    }
    return true;
}

void cPropManager::RunLevelStartWalk() {
    SetWalkMode(SCRIPT_WALK_START_OF_PLAY);
    WalkScript(GetRoot(), 0);
    SetWalkMode(SCRIPT_WALK_NOTIFY);
}

void cPropManager::FreeProp(const cPoolHandle<cProp>& prop) {
    // A stale handle is ignored, so a second call with the same handle cannot free a newer prop in
    // the same record.
    if (prop.IsValid()) {
        mProps.Free(prop.PackedId());
    }
}

// Stale handles are dropped on the way: if the two oldest are stale, three are popped and the
// third prop is hit. One call hits at most one prop, and an empty ring does nothing.
void cPropManager::DetonateOldest(cPropHandleRing& ring) {
    while (ring.Count() > 0) {
        const cPoolHandle<cProp> oldest = ring.PopOldest();
        if (oldest.IsValid()) {
            (void)oldest.Get()->OnHit(DETONATE_DAMAGE, nullptr, 0, true, false, 0, 0);
            return;
        }
    }
}

void cPropManager::InstallSpawnPoints(const cScriptNode* root) {
    mGround.Bind(mBinding.roles.roster, cEntity::GetBinding().level);
    // Every point is released first, so none stays active from the level before; a null root
    // leaves them all that way.
    for (int32_t i = 0; i < SPAWN_POINT_COUNT; ++i) {
        mSpawnPoints[i].Release();
        (void)SetSpawnPoint(i, &mSpawnPoints[i]);
    }
    const cLevelObject* objects = root != nullptr ? root->GetObjects() : nullptr;
    for (int32_t i = 0; objects != nullptr && i < root->objectCount; ++i) {
        const cLevelObject& object = objects[i];
        // An index outside the table names no point of this manager.
        if (object.kind == LEVEL_OBJECT_PROP_SPAWN && object.spawnPoint >= 0 &&
            object.spawnPoint < SPAWN_POINT_COUNT) {
            mSpawnPoints[object.spawnPoint].Assign(&object);
        }
    }
    // The flags alone are cleared here; the matching handles keep their old values, so presence is
    // read from the flags.
    mState.defendedPresent = 0;
    mState.switchPresent = 0;
}
