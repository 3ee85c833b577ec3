/*
 * Spawns props: makes room in the bait list, takes a record from the pool, sets it up for its type
 * and notes it in the manager's shared state. Pool records are reused, so SetupByType clears the
 * timers, shapes and flags a former prop may have left before the new prop is turned and counted.
 * Level entries and spawn points go through the same SpawnProp with a zero vector. An unknown type
 * or a pool without a free record gives an empty handle.
 */
#include "engine/scene/math/PRandom.h"
#include "game/world/effects/cWorldTweakables.h"
#include "game/world/props/cPropManager.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

// ----- Spawning.

cPoolHandle<cProp> cPropManager::SpawnProp(int32_t type, const PVector3& position, int32_t,
                                           const PVector3& velocity) {
    if (!IsPropType(type)) {
        return cPoolHandle<cProp>();
    }
    // The oldest bait makes room for the newest.
    if (type == PROP_BAIT) {
        const int32_t limit = GetBaitLimit();
        // Each pass has to shorten the list or the loop would not end, hence the two ways of
        // removal. With a limit of 3 and 3 baits out, one goes and 2 remain; a limit of 0 or less
        // empties the list.
        while (mBaitCount > 0 && mBaitCount >= limit) {
            const cPoolHandle<cProp> oldest = mBait[0];
            if (oldest.IsValid()) {
                FreeProp(oldest);               // its release takes it off the list
            } else {
                RemoveBait(*oldest.record);
            }
        }
    }
    const cPoolHandle<cProp> handle = mProps.Alloc(&mProps, position, this);
    if (handle.record == nullptr) {
        return handle;
    }
    cProp* prop = handle.Get();
    // The slot test keeps the write inside the array when the limit is set above BAIT_SLOTS.
    if (type == PROP_BAIT && mBaitCount < BAIT_SLOTS) {
        mBait[mBaitCount++] = handle;
    }
    (void)prop->SetupByType(handle, type);
    prop->SetPosition(position);
    if (IsDefendedPropType(type)) {
        mState.defended = handle;
        const int32_t mode = mBinding.game != nullptr ? mBinding.game->GetPlayersMode() : 0;
        // In versus mode the handle is still recorded, but the prop is not reported as present.
        mState.defendedPresent = mode != cPropGameLink::PLAYERS_MODE_VERSUS ? 1 : 0;
    } else if (IsSwitchPropType(type)) {
        mState.switchProp = handle;
        mState.switchPresent = 1;
    }
    // A vector of (0, 0, 2) makes the first axis (2, 0, 0) and the third (0, 0, 2), so its length
    // scales both. A zero vector is left out, as it would flatten them. The prop is only turned:
    // SetupByType has left state.velocity at zero.
    if (velocity.x != 0.0f || velocity.y != 0.0f || velocity.z != 0.0f) {
        // Facing the flight: the third axis along it, the first a quarter turn about y, neither normalised.
        PMatrix4 facing = prop->GetWorldMatrix();
        facing.setCol(0, PVector4::direction(PVector3(velocity.z, velocity.y, -velocity.x)));
        facing.setCol(2, PVector4::direction(velocity));
        prop->SetTransform(facing);
    }
    if (type == PROP_REMOTE_DYNAMITE) {
        ++mState.remoteCount;
    }
    return handle;
}

void cPropManager::OnSpawnEntry(const PVector3& position, int32_t type) {
    (void)SpawnProp(type, position, 1, PVector3(0.0f));
}

// ----- Set-up by type.

bool cProp::SetupByType(const cPoolHandle<cProp>& self, int32_t type) {
    mPulse = 0.0f;
    mSpin = 0.0f;
    mCoolTime = 0.0f;
    mAge = 0.0f;
    mpSecondGlow = nullptr;
    state.type = type;
    mCooling = 0;
    mPulseUp = 1;

    SetupModel();
    SetNodeEnabled(IsModelSwitchPropType(type));

    if (type != PROP_NOXIOUS_GAS) {
        SetupVisuals(self);
        const float fuse = mpManager != nullptr ? mpManager->GetTypeInfo(type).fuseTime : 0.0f;
        // The type indexes the table directly, so it must have passed IsPropType, as it has in
        // SpawnProp.
        mArmed = PROP_TYPES[type].litAtSpawn;
        state.chain = 1;
        // Both start equal, so a positive fuse time begins at a fraction of 1.
        mFuse = fuse;
        mFuseTime = fuse;
    }

    // Detached for every type first, because only some cases below attach shapes and a reused
    // record may still hold its last ones.
    mShapes.Clear();
    SetShapes(nullptr);
    switch (type) {
    case PROP_DYNAMITE:
        (void)mShapes.AddShape(cCollisionShapeSet::CIRCLE, 0.0f, 0.0f, 0.3f, 0.0f, 0.5f);
        SetShapes(&mShapes);
        break;
    case PROP_BAIT:
        SetVisibleGridPoint(-1);
        state.health = tweak::fBaitHealth.GetFloat();
        break;
    case PROP_DEFENCE_OBJECT: {
        SetVisibleGridPoint(-1);
        state.health = state.maxHealth = tweak::fDefenceObjectHealth.GetFloat();
        const float least = tweak::fGirlfriendVoiceMinTime.GetFloat();
        const float most = tweak::fGirlfriendVoiceMaxTime.GetFloat();
        // A random point between the two ends: 5 and 9 with a scaled draw of 0.5 give 7.
        mVoiceTimer = least + (most - least) * ((float)random15() * kRandomScale);
        // A record comes back from the pool as the last prop left it: her state starts afresh.
        ResetDefenceCharacter();
        (void)mShapes.AddShape(cCollisionShapeSet::AABB, -1.25f, 1.25f, -2.25f, 2.25f, 0.5f);
        SetShapes(&mShapes);
        break;
    }
    case PROP_NOXIOUS_GAS:
        state.health = state.maxHealth = tweak::fNoxiousGasLife.GetFloat();
        break;
    case PROP_FLAMMABLE_DYNAMITE:
        state.health = state.maxHealth = 0.0f;
        mArmDelay = tweak::fFlamableDynamiteInitialDelay.GetFloat();
        break;
    case PROP_KICKABLE_DEFENCE_OBJECT:
        SetVisibleGridPoint(-1);
        state.health = state.maxHealth = tweak::fDefenceObjectHealth.GetFloat();
        break;
    case PROP_PLAYER_GIB:
        SetVisibleGridPoint(-1);
        state.health = tweak::fPlayerGibHealth.GetFloat();
        break;
    case PROP_CARCASS:
    case PROP_SUPER_ZOMBIE_GIB:
        mRestTimer = 0.0f;
        mFade = 0.0f;
        break;
    default:
        // UpdateSwitch keeps an unarmed switch dark and sunk, and no player can press it until
        // this is set.
        if (IsModelSwitchPropType(type)) {
            state.switchArmed = 0;
        }
        state.health = state.maxHealth = 0.0f;
        break;
    }
    state.velocity = PVector3(0.0f);
    mDestroyed = 0;
    return true;
}

// ----- The spawn point.

bool cPropSpawnPoint::Spawn(const cSpawnRecord& record) {
    if (mpManager == nullptr || mpRecord == nullptr || record.propType == PROP_DEFENCE_OBJECT) {
        return false;
    }
    const PVector3 cell = RandomPointInCell(mpManager->GetGridOrigin());
    (void)mpManager->SpawnProp(record.propType, PVector3(cell.x, SPAWN_HEIGHT, cell.z), 1, PVector3(0.0f));
    // The handle is dropped, so a spawn that found no free record looks the same to the caller.
    return false;
}
