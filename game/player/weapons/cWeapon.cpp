/*
 * Carries one weapon record from lying in the level to a player's hand and back to the pools. Init
 * blanks the record, Setup gives it a type, model, marker and glow, AttachToHolder strips what
 * belongs to a lying weapon, and Release hands everything back. Update drives each frame: while
 * the weapon is active it runs the use tick, gun fire and melee sweep that SetActive and BeginUse
 * have timed, then drains the charge. Pools, render list and game services are reached through
 * mpManager. mType and mDynamiteKind choose the pools, so they must hold the same value at giving
 * back as at taking.
 */
#include "game/core/assets/cEffectPlacement.h"
#include "game/player/weapons/cWeapon.h"

#include <cmath>
#include <cstring>

#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PNode.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/entity/cEntity.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cEffectInstance.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cZombieRoles.h"
#include "game/core/vocabulary/cAIMessages.h"
#include "game/player/character/cModelInstance.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/weapons/cWeaponData.h"
#include "game/player/weapons/cWeaponHolder.h"
#include "game/player/weapons/cWeaponManager.h"
#include "game/player/weapons/cWeaponRules.h"

using VRDX::PMatrix4;
using VRDX::PNode;
using VRDX::PTransform3;
using VRDX::PVector3;
using VRDX::PVector4;

namespace {

constexpr float WEAPON_DEGREES_TO_RADIANS = 0.017453292f;
constexpr float WEAPON_ENDING_RUMBLE_TIME = 1.0f;
constexpr float WEAPON_BRAIN_KILL_DAMAGE = 1000.0f;
// Lifts the holder's position slightly before the use tick turns it into a level cell.
constexpr float WEAPON_USE_TICK_RISE = 0.1f;
constexpr float WEAPON_USE_TICK_REACH = 2.0f;
// Radians of turn for each unit of the record's spread: a spread of 0.5 turns the use direction by
// 0.4 radians, about 23 degrees.
constexpr float WEAPON_SPREAD_TICK_TURN = 0.8f;
constexpr float WEAPON_GLOW_RATE = 50.0f;
// Model animation looped by the brain gun while mHoldingBrain is set, in place of the row's held
// one.
constexpr int32_t WEAPON_BRAIN_HELD_ANIM = 1;

// A transform turned about the vertical axis by angle radians at the position.
PTransform3 WeaponTurnedAt(float angle, const PVector3& position) {
    // The translation is set after the rotation is built, so the turn never moves the position
    // itself.
    PTransform3 transform = PTransform3::rotationY(angle);
    transform.setTranslation(position);
    return transform;
}

// Unit axes on purpose: the glow placed with this matrix stays upright and does not spin with the
// lying weapon.
PMatrix4 WeaponMatrixAt(const PVector3& position) {
    return PMatrix4::fromAxesAndTranslation(PVector3(1.0f, 0.0f, 0.0f), PVector3(0.0f, 1.0f, 0.0f),
                                            PVector3(0.0f, 0.0f, 1.0f), position);
}

} // namespace

// The match is exact, letter case and spelling included. Null and every unknown name give the fuse
// kind, so a mistyped tweakable still yields usable dynamite.
int32_t cWeapon::DynamiteKindOfName(const char* name) {
    if (name != nullptr && std::strcmp(name, "Flamable") == 0) {
        return DYNAMITE_FLAMABLE;
    }
    if (name != nullptr && std::strcmp(name, "Remote") == 0) {
        return DYNAMITE_REMOTE;
    }
    return DYNAMITE_FUSE;
}

// ---------------------------------------------------------------------------------------------------------------
// What the weapon works with.

const cWeaponTypeInfo& cWeapon::Row() const {
    // Falls back in steps so that callers can take a reference without a test: the row given to
    // Setup, then the table row of the type, then the first row of the table.
    const cWeaponTypeInfo* row = mpRow != nullptr ? mpRow : cWeaponTypeInfo::FromType(mType);
    return row != nullptr ? *row : cWeaponTypeInfo::ROWS[0];
}

// Null without a manager. Callers test this pointer and then the single role they need, since
// either can be absent.
const cRoles* cWeapon::Roles() const { return mpManager != nullptr ? &mpManager->GetBinding().roles : nullptr; }

cWeaponGameLink* cWeapon::Game() const { return mpManager != nullptr ? mpManager->GetBinding().weaponGame : nullptr; }

cRenderList* cWeapon::RenderList() const {
    return mpManager != nullptr ? mpManager->GetBinding().models.renderList : nullptr;
}

// Picks by dynamite kind, not weapon type; the fuse kind and any unknown value share the ordinary
// dynamite pool. Taking and returning both come through here, so mDynamiteKind may only change
// between a return and the next take.
cModelPool* cWeapon::DynamitePoolOf(int32_t kind) const {
    if (mpManager == nullptr) {
        return nullptr;
    }
    if (kind == DYNAMITE_FLAMABLE) {
        return &mpManager->GetFlamableModels();
    }
    if (kind == DYNAMITE_REMOTE) {
        return &mpManager->GetRemoteModels();
    }
    return &mpManager->GetWeaponModels(cWeaponTypeInfo::TYPE_DYNAMITE);
}

bool cWeapon::HolderInRampage() const { return mpHolder != nullptr && mpHolder->IsHolderInRampage(); }

// The holder's z axis flattened to the ground and brought back to unit length: (0.6, 0.8, 0)
// becomes (0.6, 0, 0) and then (1, 0, 0).
PVector3 cWeapon::HolderForward() const {
    if (mpHolder == nullptr) {
        return PVector3::zAxis();
    }
    const PVector4 axis = mpHolder->GetHolderEntity().GetWorldMatrix().getCol(2);
    PVector3 forward(axis.x, 0.0f, axis.z);
    // A holder facing straight up or down leaves nothing after flattening, and normalizing a zero
    // vector would divide by zero.
    if (forward.lengthSquared() <= 0.0f) {
        return PVector3::zAxis();
    }
    forward.normalizeInPlace();
    return forward;
}

PMatrix4 cWeapon::GetHolderBoneMatrix() const {
    if (mpHolder == nullptr) {
        return PMatrix4::identity();
    }
    const cModelInstance* body = mpHolder->GetHolderBodyModel();
    const PNode* bone = body != nullptr ? body->GetNamedNode(cModelInstance::NODE_WEAPON) : nullptr;
    if (bone != nullptr) {
        return bone->getWorldMatrix();
    }
    // No hand to hold it by: the holder's own place and facing.
    return mpHolder->GetHolderEntity().GetWorldMatrix();
}

// The slot is both input and output. A negative one means nothing has been started, so the first
// call starts a rumble and stores its number; later calls only renew that one. This lets Update
// call it every frame.
void cWeapon::Rumble(int32_t& slot, float strength, float seconds) {
    cWeaponGameLink* game = Game();
    if (mpHolder == nullptr || game == nullptr) {
        return;
    }
    if (slot < 0) {
        slot = game->StartRumble(mpHolder->GetHolderSlot(), strength, seconds);
    } else {
        game->UpdateRumble(mpHolder->GetHolderSlot(), slot, strength, seconds);
    }
}

// Winds the rumble down to strength 0 but leaves the slot number in place, so a later Rumble call
// renews the same slot. With a negative slot it does nothing.
void cWeapon::EndRumble(int32_t& slot) {
    cWeaponGameLink* game = Game();
    if (slot >= 0 && mpHolder != nullptr && game != nullptr) {
        game->UpdateRumble(mpHolder->GetHolderSlot(), slot, 0.0f, WEAPON_ENDING_RUMBLE_TIME);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Life cycle.

bool cWeapon::Init(uint32_t packedId, const void* pool, const PVector3& position, cWeaponManager* manager) {
    mpManager = manager;
    // The handle is built only to split the packed id into the serial and index that the entity is
    // set up with.
    const cPoolHandle<cEntity> self = cPoolHandle<cEntity>::Make(this, packedId);
    (void)cEntity::Init(pool, self.serial, self.index, position);
    // Added to the flags already there, so whatever the entity's own Init set is kept.
    SetKindFlags(GetKindFlags() | KIND_WEAPON);
    mUseTickTimer = 0.0f;
    mSweepTime = 0.0f;
    mHeld = 0;
    mActive = 0;
    mUseTickInterval = NO_TICK;
    mFiring = 0;
    mpMarker = nullptr;
    // Degrees. Update counts down from here to 0 and starts over.
    mMarkerAngle = 360.0f;
    mFlickering = 0;
    mVisible = 1;
    mFlickerTimer = 0.0f;
    mChargeSound = cTkSoundHandle();
    mSoundParameter = 0.0f;
    mpHolder = nullptr;
    mpHolderPlayer = nullptr;
    mpHolderBody = nullptr;
    // Nothing of a record's last life stays until Setup: a record freed without one gives nothing back.
    mType = cWeaponTypeInfo::TYPE_NONE;
    mpRecord = nullptr;
    mpRow = nullptr;
    mpModel = nullptr;
    mpGlow = nullptr;
    mGlowActive = 0;
    mInUse = 0;
    return true;
}

// False means the type was out of range or no model could be had, but it undoes nothing: mInUse is
// already 1 and, for a valid type, the live count has risen. The weapon still has to go through
// Release.
bool cWeapon::Setup(const cWeaponData* record, const cWeaponTypeInfo* row) {
    // 1. Record, row and the dynamite kind of the tweakable.
    mInUse = 1;
    mpRecord = record;
    mpRow = row;
    mDynamiteKind = DynamiteKindOfName(tweak::acDefaultDynamite.GetString());

    // 2. The type from the record's name; the live count rises before any model is taken, so that the
    // release of a weapon left without one evens it out.
    const int32_t type = record != nullptr ? record->GetType() : cWeaponTypeInfo::TYPE_NONE;
    if (type < 0 || type >= cWeaponTypeInfo::TYPE_COUNT) {
        mType = cWeaponTypeInfo::TYPE_NONE;
        return false;
    }
    mType = type;
    // A row passed by the caller wins over the table's row for the type.
    if (mpRow == nullptr) {
        mpRow = cWeaponTypeInfo::FromType(type);
    }
    if (mpManager != nullptr) {
        mpManager->IncreaseLiveCount(type);
    }

    // 3. The model (and marker).
    mpModel = nullptr;
    mpMarker = nullptr;
    // Dynamite takes its model by kind and gets no marker, so mpMarker stays null for it and the
    // marker steps in Update and Release pass it by.
    if (type == cWeaponTypeInfo::TYPE_DYNAMITE) {
        TakeDynamiteModel();
    } else if (mpManager != nullptr) {
        cModelPool& models = mpManager->GetWeaponModels(type);
        mpModel = (cModelInstance*)models.Pop();
        cModelPool& markers = mpManager->GetMarkerModels(type);
        mpMarker = markers.Pop();
        // An empty pool is allowed for: the weapon goes on without a model, which is why later
        // steps test mpModel each time.
        if (mpModel != nullptr) {
            mpModel->CreateAnimInstances();
            mpModel->SetTransform(PTransform3::fromMatrix4(models.GetTemplateMatrix()));
        }
    }

    // 4. Into the scene.
    cRenderList* list = RenderList();
    if (list != nullptr && mpModel != nullptr && mpModel->GetNode() != nullptr) {
        (void)list->Add(mpModel->GetNode());
    }
    if (list != nullptr && mpMarker != nullptr && mpMarker->GetNode() != nullptr) {
        (void)list->Add(mpMarker->GetNode());
    }

    // 5. Raised half a unit; the model's clock at speed 1 without a jump.
    PVector3 position = GetPosition();
    // The lift goes into the entity's position and not just the model's, because the marker and
    // the glow are placed from GetPosition. It has to come before StartGlow in step 8.
    position.y += LIFT;
    SetPosition(position);
    if (mpModel != nullptr) {
        // Read back and changed only in its translation, so the axes copied from the pool's
        // template in step 3 survive.
        PTransform3 transform = mpModel->GetTransform();
        transform.setTranslation(position);
        mpModel->SetTransform(transform);
        mpModel->SyncAnimTime(1.0f, 0);
    }

    // 6. Charge.
    mCharge = type == cWeaponTypeInfo::TYPE_DYNAMITE || record == nullptr ? 0.0f : (float)record->initialCharge;

    // 7. Cleared.
    mShotAccumulator = 0.0f;
    mPreviousAim = PVector3(0.0f);
    mHasPreviousAim = 0;
    ClearSwingHits();
    mSuckedZombie = cPoolHandle<cEntity>();
    mHoldingBrain = 0;
    mSuperSwipe = 0;
    mFirstFrames = 0;
    mFirstFrameCounter = 0;
    // Has to follow step 3: the attached effects take the model as their owner. When dynamite
    // changes its model later, the take and return methods move the owner along.
    mEffects.Init(mpModel);
    mpDetachedParent = nullptr;
    mSpinAngle = 0.0f;
    // Negative means no slot yet for the exhaust, the charge effects and the rumble. Rumble and
    // SetBraingunSuckTarget rely on it to know that they must start one.
    mExhaustSlot = -1;
    mChargeSlots[0] = mChargeSlots[1] = mChargeSlots[2] = -1;
    mRumble = -1;
    mpSpawnPoint = nullptr;
    mModelAnim = -1;

    // 8. The lying animation and the glow.
    if (mpModel != nullptr) {
        mModelAnim = Row().modelAnims[cWeaponTypeInfo::MODEL_ANIM_LYING];
        (void)mpModel->PlayAnimLoop(mModelAnim, 1.0f, 0.0f, 0.0f);
    }
    StartGlow();
    return mpModel != nullptr;
}

// Turns a lying weapon into a held one. The marker goes back to its pool, the glow ends, and the
// model is moved to the origin and taken out of the render list until SetVisible shows it in the
// hand.
void cWeapon::AttachToHolder(cWeaponHolder* holder) {
    mpHolder = holder;
    mpHolderPlayer = holder != nullptr ? holder->GetHolderPlayer() : nullptr;
    mpHolderBody = holder != nullptr ? holder->GetHolderBody() : nullptr;
    mHeld = 1;
    cRenderList* list = RenderList();
    if (mpMarker != nullptr) {
        if (list != nullptr && mpMarker->GetNode() != nullptr) {
            // Out of the render list before it goes into the pool; otherwise the node would still
            // be listed when another weapon takes the same marker.
            list->Remove(mpMarker->GetNode());
        }
        if (mpManager != nullptr && mType >= 0 && mType < cWeaponTypeInfo::TYPE_COUNT) {
            (void)mpManager->GetMarkerModels(mType).Push(mpMarker);
        }
        // Cleared so that Release does not push the same marker a second time.
        mpMarker = nullptr;
    }
    StopGlow();
    // A held model is listed as a pair with the hand node, so its own offset from the level is
    // dropped.
    SetPosition(PVector3(0.0f));
    if (mpModel != nullptr) {
        PTransform3 transform = PTransform3::identity();
        transform.setTranslation(cEntity::GetPosition());
        mpModel->SetTransform(transform);
        // Hiding sets mVisible to 0, and that matters: SetVisible returns early when nothing
        // changes, so the next SetVisible(true) could not pair the model with the hand if the flag
        // stayed 1.
        if (mVisible != 0) {
            if (list != nullptr && mpModel->GetNode() != nullptr) {
                list->Remove(mpModel->GetNode());
            }
            mVisible = 0;
        }
    }
}

// Gives back whatever Setup took, each part only if it is still there. mType is needed up to
// StopGlow, as it selects the live count and every pool. It is not cleared here, so one Setup must
// be matched by one Release, or the live count drops twice.
bool cWeapon::Release() {
    if (mpManager != nullptr && mType >= 0 && mType < cWeaponTypeInfo::TYPE_COUNT) {
        mpManager->DecreaseLiveCount(mType);
    }
    const cRoles* roles = Roles();
    // The effects stop while their owner model still belongs to this weapon, before it can be
    // handed to another one.
    if (roles != nullptr && roles->effects != nullptr) {
        (void)roles->effects->StopAllAttached(&mEffects);
    }
    cWeaponGameLink* game = Game();
    if (mChargeSound.IsValid() && game != nullptr) {
        game->StopSound(mChargeSound);
    }
    mChargeSound = cTkSoundHandle();
    mSoundParameter = 0.0f;
    mActive = 0;
    cRenderList* list = RenderList();
    if (mpModel != nullptr) {
        mpModel->FadeOutAll(0.0f);
        if (list != nullptr && mpModel->GetNode() != nullptr) {
            list->Remove(mpModel->GetNode());
        }
        // Dynamite goes back to the pool of its kind, the other types to the pool of their type.
        // Both ways release the animation instances made when the model was taken.
        if (mType == cWeaponTypeInfo::TYPE_DYNAMITE) {
            ReturnDynamiteModel();
        } else {
            mpModel->ReleaseAnimInstances();
            if (mpManager != nullptr && mType >= 0 && mType < cWeaponTypeInfo::TYPE_COUNT) {
                (void)mpManager->GetWeaponModels(mType).Push(mpModel);
            }
        }
        mpModel = nullptr;
    }
    if (mpMarker != nullptr) {
        if (list != nullptr && mpMarker->GetNode() != nullptr) {
            list->Remove(mpMarker->GetNode());
        }
        if (mpManager != nullptr && mType >= 0 && mType < cWeaponTypeInfo::TYPE_COUNT) {
            (void)mpManager->GetMarkerModels(mType).Push(mpMarker);
        }
        mpMarker = nullptr;
    }
    StopGlow();
    mEffects.Init(nullptr);
    mpHolder = nullptr;
    mpHolderPlayer = nullptr;
    mpHolderBody = nullptr;
    mHeld = 0;
    mInUse = 0;
    // Out of the level, and the self handle cleared so that every handle to this weapon goes stale (a weapon
    // merged into a held one, a spawn point's or the hand dynamite's).
    cEntity::Release();
    ResetTransform();
    return true;
}

void cWeapon::ResetRecord() { ResetTransform(); }

// ---------------------------------------------------------------------------------------------------------------
// The frame.

void cWeapon::Update(float dt) {
    // The order counts: transforms and the choice of animation come first, then the model's
    // animation is advanced, and only then do the use tick, gun and melee sweep run.
    const cRoles* roles = Roles();
    const cWeaponTypeInfo& row = Row();

    // 1. The attached node and effects.
    SyncAttachedNode();
    if (roles != nullptr && roles->effects != nullptr) {
        roles->effects->UpdateAttached(&mEffects, dt);
    }

    // 2. The marker turns against the weapon.
    if (mType != cWeaponTypeInfo::TYPE_DYNAMITE && mpMarker != nullptr) {
        mMarkerAngle -= MARKER_TURN * dt;
        // The overshoot is dropped rather than carried over: 1.5 degrees less a step of 2 gives
        // -0.5, which becomes 360.
        if (mMarkerAngle <= 0.0f) {
            mMarkerAngle = 360.0f;
        }
        const cModelPool* markers = mpManager != nullptr ? &mpManager->GetMarkerModels(mType) : nullptr;
        // The base comes from the pool's template each frame, not from the marker's last
        // transform, so the turns cannot pile up.
        const PTransform3 base =
            markers != nullptr ? PTransform3::fromMatrix4(markers->GetTemplateMatrix()) : PTransform3::identity();
        const PTransform3 turn = PTransform3::rotationY(mMarkerAngle * WEAPON_DEGREES_TO_RADIANS);
        PTransform3 turned = PTransform3::multiply(turn, base);
        turned.setTranslation(GetPosition());
        mpMarker->SetTransform(turned);
    }

    if (mpHolder == nullptr) {
        // 3. Lying: half a turn a second.
        mSpinAngle += SPIN * dt;
        if (mpModel != nullptr) {
            mpModel->SetTransform(WeaponTurnedAt(mSpinAngle, GetPosition()));
        }
    } else if (mpModel != nullptr) {
        // 4. Held: the lying loop goes, the held (or firing) animation runs.
        const int32_t lying = row.modelAnims[cWeaponTypeInfo::MODEL_ANIM_LYING];
        // The loop started in Setup is still running in the first held frame and is cut without a
        // blend.
        if (mpModel->IsAnimPlaying(lying)) {
            mpModel->FadeOutAnim(lying, 0.0f);
        }
        // An idle weapon keeps its held loop going. A firing one replays mModelAnim as a single
        // play each time it has run out, so the firing animation repeats until SetActive(false).
        if (mFiring == 0) {
            const int32_t held = row.modelAnims[cWeaponTypeInfo::MODEL_ANIM_HELD];
            if (mType == cWeaponTypeInfo::TYPE_BRAINGUN) {
                // Two loops exclude each other here. The other one is faded only when the wanted
                // one is not yet running, so the change happens once, in the first idle frame
                // after mHoldingBrain changes.
                const int32_t wanted = mHoldingBrain != 0 ? WEAPON_BRAIN_HELD_ANIM : held;
                const int32_t other = mHoldingBrain != 0 ? held : WEAPON_BRAIN_HELD_ANIM;
                if (!mpModel->IsAnimPlaying(wanted)) {
                    mpModel->FadeOutAnim(other, 0.0f);
                    (void)mpModel->PlayAnimLoop(wanted, 1.0f, 0.0f, 0.0f);
                    mModelAnim = wanted;
                }
            } else if (!mpModel->IsAnimPlaying(held)) {
                (void)mpModel->PlayAnimLoop(held, 1.0f, 0.0f, 0.0f);
                mModelAnim = held;
            }
        } else if (mModelAnim >= 0 && !mpModel->IsAnimPlaying(mModelAnim)) {
            (void)mpModel->PlayAnimOnce(mModelAnim, 1.0f, 0.0f, 0.0f, 0.0f);
        }
    }

    // 5. The model's animation.
    if (mpModel != nullptr) {
        mpModel->UpdateAnimation();
    }

    // 6. Use tick, gun fire, melee sweep.
    if (mActive != 0) {
        mUseTickTimer -= dt;
        // At most one tick a frame, and the timer restarts from the full interval without the
        // overshoot. With an interval of 0.2 s and frames of 0.03 s, the tick comes on the seventh
        // frame, at 0.21 s, and again seven frames later.
        if (mUseTickTimer <= 0.0f) {
            mUseTickTimer = mpRecord != nullptr && mpRecord->repeatingUseTick != 0 ? mUseTickInterval : NO_TICK;
            UseTick();
        }
        if (row.fireMode == cWeaponTypeInfo::FIRE_GUN || row.fireMode == cWeaponTypeInfo::FIRE_GUN_AND_MELEE) {
            // The first two frames after showing or activating shoot from the hand.
            const bool fromHand = mFirstFrames != 0;
            // fromHand is read before the count goes up. The first frame counts to 1, the second
            // to 2 and clears the flag, and the third is the first to pass false to Fire.
            if (mFirstFrames != 0 && ++mFirstFrameCounter >= 2) {
                mFirstFrames = 0;
            }
            Fire(dt, fromHand);
        }
        if (row.fireMode == cWeaponTypeInfo::FIRE_MELEE || row.fireMode == cWeaponTypeInfo::FIRE_GUN_AND_MELEE) {
            MeleeSweep(dt);
        }
    }

    // 7. Charge drain.
    if (mpHolder != nullptr && !HolderInRampage() && mActive != 0 && mCharge > 0.0f && mpRecord != nullptr) {
        // Only a charge above 0 is drained, and it stops at exactly 0: 0.01 left with a drain of 2
        // over 0.02 s gives -0.03 and becomes 0. A rampage costs nothing.
        mCharge -= mpRecord->chargeDrain * dt;
        if (mCharge < 0.0f) {
            mCharge = 0.0f;
        }
    }

    // 8. The brain gun's rumble while it sucks.
    if (mType == cWeaponTypeInfo::TYPE_BRAINGUN) {
        // The handle goes stale when the zombie's record does, so the rumble also ends if the
        // zombie disappears without ClearBraingunSuckTarget being called.
        if (mSuckedZombie.IsValid()) {
            Rumble(mRumble, tweak::fBraingunSuckingRumbleIntensity.GetFloat(),
                   tweak::fBraingunSuckingRumbleTime.GetFloat());
        } else {
            EndRumble(mRumble);
        }
    }

    // 9, 10. Flicker and glow.
    UpdateFlicker(dt);
    UpdateGlow();

    // 11. The mower's and saw's idle rumble.
    if (mpHolder != nullptr &&
        (mType == cWeaponTypeInfo::TYPE_LAWNMOWER || mType == cWeaponTypeInfo::TYPE_CHAINSAW)) {
        // Does not depend on mActive: carrying the running machine is enough. An empty charge ends
        // it, and so does the hidden half of a flicker.
        if (mVisible != 0 && mCharge > 0.0f) {
            const bool mower = mType == cWeaponTypeInfo::TYPE_LAWNMOWER;
            Rumble(mRumble,
                   mower ? tweak::fLawnmowerIdleRumbleIntensity.GetFloat()
                         : tweak::fChainsawIdleRumbleIntensity.GetFloat(),
                   mower ? tweak::fLawnmowerIdleRumbleTime.GetFloat() : tweak::fChainsawIdleRumbleTime.GetFloat());
        } else {
            EndRumble(mRumble);
        }
    }
}

// One discrete use: sets fire to the cell ahead if the record ignites, works out the use direction
// by fire mode, then pays for the tick out of the charge.
void cWeapon::UseTick() {
    if (mpHolder == nullptr) {
        return;
    }
    const cWeaponTypeInfo& row = Row();
    PVector3 point = mpHolder->GetHolderEntity().GetPosition();
    point.y += WEAPON_USE_TICK_RISE;
    if (mpRecord != nullptr && mpRecord->ignites != 0) {
        mUseDirection = HolderForward();
        // Two units ahead of the holder: at (4, 0, 3) facing along z, the point is (4, 0.1, 5).
        point = point + mUseDirection * WEAPON_USE_TICK_REACH;
        cLevel* level = cEntity::GetBinding().level;
        const cRoles* roles = Roles();
        if (level != nullptr && roles != nullptr && roles->fires != nullptr) {
            const int32_t cell = level->WorldToCell(point);
            // A negative cell means there is no cell at the point, and nothing is lit.
            if (cell >= 0) {
                roles->fires->IgniteCell(cell);
            }
        }
    }
    if (row.fireMode == cWeaponTypeInfo::FIRE_USE_TICK) {
        mUseDirection = HolderForward();
        if (row.useState == cWeaponTypeInfo::USE_CONTINUOUS) {
            (void)PlayAttackSound(0);
        }
    } else if (row.fireMode == cWeaponTypeInfo::FIRE_USE_TICK_SPREAD) {
        const float spread = mpRecord != nullptr ? mpRecord->spread : 0.0f;
        const PTransform3 turn = PTransform3::rotationY(WEAPON_SPREAD_TICK_TURN * spread);
        // The forward direction turned about the vertical axis, so it stays horizontal.
        mUseDirection = turn.transformVector(HolderForward());
    }
    // Same rule as the drain in Update: free during a rampage, and never below 0.
    if (!HolderInRampage() && mCharge > 0.0f && mpRecord != nullptr) {
        mCharge -= mpRecord->chargePerUseTick;
        if (mCharge < 0.0f) {
            mCharge = 0.0f;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Use by the holder.

void cWeapon::SetActive(bool active, int32_t attack) {
    const uint8_t wanted = active ? 1 : 0;
    // Set before BeginUse, which tests it to decide whether to restart the firing animation. On
    // switching off it is already 0 there, so only the timers are reset.
    mFiring = wanted;
    if (wanted != mActive) {
        BeginUse(attack, false);
        // mActive still holds the old state here: nonzero means the use is ending, so the exhaust
        // stops. Calls that repeat the current state reach neither branch.
        if (mActive != 0) {
            StopExhaust();
        } else {
            StartExhaust();
        }
    }
    // Worked out before mActive is overwritten, as the old value is lost after the next line.
    const bool deactivating = mActive != 0 && wanted == 0;
    mActive = wanted;
    if (!deactivating) {
        return;
    }
    ResetFireState();
    if (mSuckedZombie.IsValid()) {
        const cRoles* roles = Roles();
        cZombie* zombie = roles != nullptr && roles->zombies != nullptr
                              ? roles->zombies->AsZombie(mSuckedZombie.Get())
                              : nullptr;
        if (zombie != nullptr) {
            roles->zombies->SendBrainMessage(zombie, cAIMessages::MSG_RELEASED, 0);
        }
    }
    // A zombie that went meanwhile gets no message, but the holder is let go of the strafe all the same.
    if (mSuckedZombie.record != nullptr) {
        ClearBraingunSuckTarget();
    }
    // These types have no per-frame rumble step in Update, so theirs must be ended here. The brain
    // gun, mower and chainsaw end theirs in steps 8 and 11.
    if (mType == cWeaponTypeInfo::TYPE_GUN || mType == cWeaponTypeInfo::TYPE_SHOTGUN ||
        mType == cWeaponTypeInfo::TYPE_GATLINGUN || mType == cWeaponTypeInfo::TYPE_MACHINEGUN) {
        EndRumble(mRumble);
    }
}

void cWeapon::BeginUse(int32_t attack, bool superSwipe) {
    ResetFireState();
    const float rate = mpRecord != nullptr ? mpRecord->rateOfFire : 0.0f;
    // Uses a second turned into seconds a use: a rate of 4 gives 0.25. A rate close to 0 would
    // blow up the division, so it gives 0, and the tick then falls in the next active frame.
    mUseTickInterval = std::fabs(rate) > TINY_RATE ? 1.0f / rate : 0.0f;
    mUseTickTimer = mUseTickInterval;
    StartSweepWindow(attack, superSwipe);
    // Cut and played again so that a new use starts at the animation's first frame. If it is not
    // running, Update starts it.
    if (mFiring != 0 && mpModel != nullptr && mModelAnim >= 0 && mpModel->IsAnimPlaying(mModelAnim)) {
        mpModel->FadeOutAnim(mModelAnim, 0.0f);
        (void)mpModel->PlayAnimOnce(mModelAnim, 1.0f, 0.0f, 0.0f, 0.0f);
    }
}

// Runs at the start and at the end of a use, so no aim or shot time is carried over from one use
// to the next.
void cWeapon::ResetFireState() {
    mShotAccumulator = 0.0f;
    mPreviousAim = PVector3(0.0f);
    mHasPreviousAim = 0;
    const float rate = mpRecord != nullptr ? mpRecord->rateOfFire : 0.0f;
    if (std::fabs(rate) > TINY_RATE) {
        // The accumulator begins with one whole shot interval in it, 0.2 s at a rate of 5, instead
        // of empty.
        mShotAccumulator = 1.0f / rate;
    }
    mFirstFrameCounter = 0;
    mFirstFrames = 1;
}

// Translates a kind into the model's animation id and plays it once. An unknown kind changes
// nothing, and an id that is already current is not restarted; SetModelAnimKind is the way to
// force that.
void cWeapon::SetModelAnim(int32_t kind) {
    const cWeaponTypeInfo& row = Row();
    int32_t id = -1;
    switch (kind) {
    case ANIM_HELD:
    case ANIM_FIRING:
    case ANIM_FIRE_START:
    case ANIM_FIRE_STOP:
        // The kind is itself the index into the row's table, so these four values must match the
        // table's order.
        id = row.modelAnims[kind];
        break;
    case ANIM_OUT_OF_CHARGE:
        id = row.outOfChargeModelAnim;
        break;
    case ANIM_SWING_1:
    case ANIM_SWING_2:
    case ANIM_SUPER_SWIPE:
        // Counts from the first swing: ANIM_SWING_1 gives 1 and the kind one above it gives 2. The
        // swing kinds therefore have to stay in sequence.
        id = kind - ANIM_SWING_1 + 1;
        break;
    case ANIM_LYING:
        id = row.modelAnims[cWeaponTypeInfo::MODEL_ANIM_LYING];
        break;
    default:
        return;
    }
    if (id == mModelAnim) {
        return;
    }
    mModelAnim = id;
    if (mpModel != nullptr) {
        mpModel->FadeOutAll(0.0f);
        (void)mpModel->PlayAnimOnce(id, 1.0f, 0.0f, 0.0f, 0.0f);
    }
}

void cWeapon::SetModelAnimKind(int32_t kind) {
    if (mpModel != nullptr) {
        mpModel->FadeOutAll(0.0f);
    }
    // Forgetting the current id gets past the early return in SetModelAnim, so the same animation
    // starts again. With an unknown kind the model is left without one.
    mModelAnim = -1;
    SetModelAnim(kind);
}

void cWeapon::StopModelAnim(float blend) {
    if (mpModel != nullptr && mModelAnim >= 0) {
        mpModel->StopAnim(mModelAnim, blend);
    }
}

void cWeapon::PlayAnim(float speed) {
    if (mpModel != nullptr && mModelAnim >= 0) {
        (void)mpModel->PlayAnimOnce(mModelAnim, 1.0f, 0.0f, 0.0f, 0.0f);
        // The speed goes to the model's clock, not to the play call above.
        mpModel->SyncAnimTime(speed, 0);
    }
}

// The drains in Update and UseTick stop at 0 without asking for another weapon; this method is
// what makes the holder switch.
void cWeapon::EmptyCharge() {
    mCharge = 0.0f;
    if (mpHolder != nullptr) {
        mpHolder->AskWeaponSwitch();
    }
}

void cWeapon::RefillCharge() {
    // A negative charge is left as it is, and the drains skip it too. A charge of exactly 0 is
    // refilled.
    if (mCharge >= 0.0f && mpRecord != nullptr) {
        mCharge = (float)mpRecord->initialCharge;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Table lookups.

int32_t cWeapon::GetKillScore() const { return mpRecord != nullptr ? mpRecord->killScore : 0; }

int32_t cWeapon::GetChargeCount() const { return GetWeaponChargeCount(mCharge); }

bool cWeapon::CanChainAttack(int32_t attack, float time) const { return CanWeaponChainAttack(Row(), attack, time); }

bool cWeapon::IsLatePress(int32_t attack, float time) const { return IsWeaponLatePress(Row(), attack, time); }

cTkSoundHandle cWeapon::PlayAttackSound(int32_t attack) {
    const char* name = GetWeaponAttackSound(Row(), attack);
    cWeaponGameLink* game = Game();
    // An attack without a sound, or a missing game link, gives a default handle.
    return name != nullptr && game != nullptr ? game->PlaySound(name) : cTkSoundHandle();
}

// ---------------------------------------------------------------------------------------------------------------
// Visibility while held.

void cWeapon::SetVisible(bool visible) {
    const uint8_t wanted = visible ? 1 : 0;
    if (wanted == mVisible) {
        return;
    }
    cRenderList* list = RenderList();
    if (wanted != 0) {
        cModelInstance* body = mpHolder != nullptr ? mpHolder->GetHolderBodyModel() : nullptr;
        PNode* hand = body != nullptr ? body->GetNamedNode(cModelInstance::NODE_WEAPON) : nullptr;
        if (list != nullptr && hand != nullptr && mpModel != nullptr && mpModel->GetNode() != nullptr) {
            (void)list->AddPair(hand, mpModel->GetNode());
        }
        mVisible = 1;
        // Showing the weapon opens the two frames of shooting from the hand again, as
        // ResetFireState does.
        mFirstFrames = 1;
        mFirstFrameCounter = 0;
    } else {
        if (list != nullptr && mpModel != nullptr && mpModel->GetNode() != nullptr) {
            list->Remove(mpModel->GetNode());
        }
        mVisible = 0;
    }
}

void cWeapon::SetFlicker(bool on) {
    const uint8_t wanted = on ? 1 : 0;
    if (wanted == mFlickering) {
        return;
    }
    mFlickerTimer = 0.0f;
    // Shown on both switching on and off: stopping during the hidden half would otherwise leave
    // the weapon invisible for good.
    SetVisible(true);
    mFlickering = wanted;
}

void cWeapon::UpdateFlicker(float dt) {
    if (mFlickering == 0) {
        return;
    }
    mFlickerTimer += dt;
    // The two halves have their own lengths, read each frame, so a changed tweakable acts at once.
    // With 0.1 s visible and 0.05 s hidden, one full blink takes about 0.15 s.
    if (mVisible != 0 && mFlickerTimer >= tweak::fWeaponFlickeringTimeVisible.GetFloat()) {
        mFlickerTimer = 0.0f;
        SetVisible(false);
    } else if (mVisible == 0 && mFlickerTimer >= tweak::fWeaponFlickeringTimeInvisible.GetFloat()) {
        mFlickerTimer = 0.0f;
        SetVisible(true);
    }
}

void cWeapon::DetachModel() {
    if (mVisible == 0 || mpModel == nullptr || mpModel->GetNode() == nullptr) {
        return;
    }
    PNode* node = mpModel->GetNode();
    PNode* parent = node->getParent();
    // The parent is remembered only if the node really left it, so ReattachModel never adds a node
    // that is still attached.
    if (parent != nullptr && parent->removeChild(node)) {
        mpDetachedParent = parent;
    }
}

void cWeapon::ReattachModel() {
    if (mVisible == 0 || mpModel == nullptr || mpModel->GetNode() == nullptr || mpDetachedParent == nullptr) {
        return;
    }
    (void)mpDetachedParent->addChild(mpModel->GetNode());
    // Cleared so that a second call does nothing.
    mpDetachedParent = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Dynamite.

void cWeapon::SetDynamiteKind(int32_t kind) {
    // Leaves early for other weapon types, for the kind already held and for values outside the
    // fuse to remote range.
    if (mType != cWeaponTypeInfo::TYPE_DYNAMITE || kind == mDynamiteKind || kind < DYNAMITE_FUSE ||
        kind > DYNAMITE_REMOTE) {
        return;
    }
    cRenderList* list = RenderList();
    if (mpModel != nullptr) {
        mpModel->FadeOutAll(0.0f);
        if (list != nullptr && mpModel->GetNode() != nullptr) {
            list->Remove(mpModel->GetNode());
        }
    }
    // The return must come before the kind changes, since the kind chooses the pool: the other way
    // round, the old model would land in the new kind's pool.
    ReturnDynamiteModel();
    mDynamiteKind = kind;
    TakeDynamiteModel();
}

void cWeapon::TakeDynamiteModel() {
    cModelPool* pool = DynamitePoolOf(mDynamiteKind);
    mpModel = pool != nullptr ? (cModelInstance*)pool->Pop() : nullptr;
    if (mpModel != nullptr) {
        mpModel->CreateAnimInstances();
        // The pool needs no test of its own here: a model can only have come from one.
        mpModel->SetTransform(PTransform3::fromMatrix4(pool->GetTemplateMatrix()));
    }
    // Keeps the attached effects' owner in step with the model, null included when the pool was
    // empty.
    mEffects.owner = mpModel;
}

void cWeapon::ReturnDynamiteModel() {
    cModelPool* pool = DynamitePoolOf(mDynamiteKind);
    if (mpModel != nullptr) {
        mpModel->ReleaseAnimInstances();
        if (pool != nullptr) {
            (void)pool->Push(mpModel);
        }
    }
    mpModel = nullptr;
    mEffects.owner = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Brain gun.

void cWeapon::SetBraingunSuckTarget(const cPoolHandle<cEntity>& zombie) {
    mSuckedZombie = zombie;
    if (mpHolder != nullptr) {
        mpHolder->SetHolderForcedStrafe(true);
    }
    cWeaponGameLink* game = Game();
    // Only the first target starts a rumble; after that the slot is set, and Update renews it
    // while the handle stays valid.
    if (mpHolder != nullptr && game != nullptr && mRumble < 0) {
        mRumble = game->StartRumble(mpHolder->GetHolderSlot(), tweak::fBraingunSuckingRumbleIntensity.GetFloat(),
                                    tweak::fBraingunSuckingRumbleTime.GetFloat());
    }
}

// The rumble is not ended here: Update finds the handle empty and ends it in its next frame.
void cWeapon::ClearBraingunSuckTarget() {
    mSuckedZombie = cPoolHandle<cEntity>();
    if (mpHolder != nullptr) {
        mpHolder->SetHolderForcedStrafe(false);
    }
}

void cWeapon::KillSuckedBrain() {
    if (mSuckedZombie.IsValid()) {
        // A copy: the zombie's death lets go of the gun (clearing the hold) before the kill is credited.
        const cPoolHandle<cEntity> sucked = mSuckedZombie;
        cEntity* zombie = sucked.Get();
        const cPoolHandle<cEntity> self = GetHandle();
        // This weapon's handle is passed packed, index in the upper 16 bits and serial in the
        // lower: index 3 with serial 7 gives 0x00030007. Points are given only when OnHit returns
        // true.
        if (zombie->OnHit(WEAPON_BRAIN_KILL_DAMAGE, this, ((uint32_t)self.index << 16) | self.serial, false, false,
                          0, 0)) {
            AwardZombieKill(sucked);
        }
    }
    // Switches the held animation in the next idle Update, then frees the holder from the forced
    // strafe.
    mHoldingBrain = 1;
    ClearBraingunSuckTarget();
}

// ---------------------------------------------------------------------------------------------------------------
// Scoring.

void cWeapon::AwardZombieKill(const cPoolHandle<cEntity>& zombie) {
    cWeaponGameLink* game = Game();
    // The points are the holder's: a weapon nobody holds posts nothing.
    if (!zombie.IsValid() || mpHolder == nullptr || game == nullptr || game->GetGameMode() == GAME_MODE_NO_SCORE) {
        return;
    }
    int32_t score = GetKillScore();
    const cRoles* roles = Roles();
    // Stays null for an entity that is not a zombie. The kind is then -1 and the plain kill score
    // counts.
    cZombie* record = roles != nullptr && roles->zombies != nullptr ? roles->zombies->AsZombie(zombie.Get()) : nullptr;
    const int32_t kind = record != nullptr ? roles->zombies->GetZombieState(record)->kind : -1;
    // Special kinds add to the weapon's score instead of replacing it: a kill score of 50 with a
    // bonus of 100 posts 150.
    if (kind == ZOMBIE_KIND_SUPER) {
        score += tweak::kiScoreZombieSuper.GetInt();
    } else if (kind == ZOMBIE_KIND_TREK) {
        score += tweak::kiScoreZombieTrek.GetInt();
    }
    // The pop-up appears at the zombie's position, so the kill must be credited while its handle
    // is still valid.
    game->PostScorePopup(mpHolderPlayer, score, zombie.Get()->GetPosition());
}

// ---------------------------------------------------------------------------------------------------------------
// Attached effects.

void cWeapon::StartExhaust() {
    const cRoles* roles = Roles();
    if (roles == nullptr || roles->effects == nullptr ||
        (mType != cWeaponTypeInfo::TYPE_LAWNMOWER && mType != cWeaponTypeInfo::TYPE_CHAINSAW)) {
        return;
    }
    const int32_t bone = mType == cWeaponTypeInfo::TYPE_LAWNMOWER ? BONE_LAWNMOWER_ENGINE : BONE_CHAINSAW_ENGINE;
    mExhaustSlot = roles->effects->Start(&mEffects, EFFECT_EXHAUST, PVector3(0.75f, 0.1f, 50.0f), bone, nullptr,
                                         PVector3(0.0f), false, 0.0f);
}

void cWeapon::StopExhaust() {
    mEffects.StopSlot(mExhaustSlot);
}

void cWeapon::StartChargeEffects() {
    const cRoles* roles = Roles();
    if (roles == nullptr || roles->effects == nullptr ||
        (mType != cWeaponTypeInfo::TYPE_BASEBALLBAT && mType != cWeaponTypeInfo::TYPE_CRICKETBAT)) {
        return;
    }
    mEffects.StopSlot(mChargeSlots[0]);
    // By reference, so that each started slot number is stored. All three effects sit on the same
    // shaft bone, unlike those of the super swipe.
    for (int32_t& slot : mChargeSlots) {
        slot = roles->effects->Start(&mEffects, EFFECT_CHARGE, PVector3(3.0f, 0.1f, 10.0f), BONE_BAT_SHAFT_2,
                                     nullptr, PVector3(0.0f), false, 5.0f);
    }
    cWeaponGameLink* game = Game();
    if (game != nullptr) {
        mChargeSound = game->PlaySound(mType == cWeaponTypeInfo::TYPE_CRICKETBAT ? "CricketBatChargeSound"
                                                                                 : "BaseballBatChargeSound");
        // The sound's parameter starts at 0 here and StartSuperSwipeEffects raises it to 1 on the
        // same playing sound.
        mSoundParameter = 0.0f;
        game->SetSoundParameter(mChargeSound, mSoundParameter);
    }
}

// Ends the super swipe's effects as well, because they live in the same three slots.
void cWeapon::StopChargeEffects() {
    for (int32_t slot : mChargeSlots) {
        mEffects.StopSlot(slot);
    }
    cWeaponGameLink* game = Game();
    if (mChargeSound.IsValid() && game != nullptr) {
        game->StopSound(mChargeSound);
    }
    mSoundParameter = 0.0f;
}

// Trades the charge effects for three stronger ones, one on each shaft bone, and reuses the charge
// sound instead of starting a new one. Without a charge sound running it stays silent.
void cWeapon::StartSuperSwipeEffects() {
    const cRoles* roles = Roles();
    if (roles == nullptr || roles->effects == nullptr ||
        (mType != cWeaponTypeInfo::TYPE_BASEBALLBAT && mType != cWeaponTypeInfo::TYPE_CRICKETBAT)) {
        return;
    }
    const int32_t bones[3] = {BONE_BAT_SHAFT_1, BONE_BAT_SHAFT_2, BONE_BAT_SHAFT_3};
    // All the old effects stop before the first new one starts, since the second loop overwrites
    // their slot numbers.
    for (int32_t i = 0; i < 3; ++i) {
        mEffects.StopSlot(mChargeSlots[i]);
    }
    for (int32_t i = 0; i < 3; ++i) {
        mChargeSlots[i] = roles->effects->Start(&mEffects, EFFECT_SUPER_SWIPE, PVector3(3.0f, 0.1f, 30.0f), bones[i],
                                                nullptr, PVector3(0.0f), false, 0.01f);
    }
    mSoundParameter = 1.0f;
    cWeaponGameLink* game = Game();
    if (mChargeSound.IsValid() && game != nullptr) {
        game->SetSoundParameter(mChargeSound, mSoundParameter);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Glow under a lying weapon.

void cWeapon::StartGlow() {
    // Needs the type, which picks the pool, and the lifted position, so Setup calls it last.
    if (mpManager == nullptr || mType < 0 || mType >= cWeaponTypeInfo::TYPE_COUNT) {
        return;
    }
    cEffectPool& pool = mpManager->GetGlowEffects(mType);
    mpGlow = pool.Take();
    mGlowEffect = pool.GetEffect();
    if (mpGlow == nullptr) {
        return;
    }
    cEffectPlacement::SetTransform(mpGlow, WeaponMatrixAt(GetPosition()));
    if (mpGlow->emitter != nullptr) {
        (void)mpGlow->emitter->setEmissionRate(WEAPON_GLOW_RATE);
    }
    // Set only once an instance is in hand. With an empty pool it stays 0, and UpdateGlow and
    // StopGlow do nothing.
    mGlowActive = 1;
}

void cWeapon::UpdateGlow() {
    if (mGlowActive != 0 && mpGlow != nullptr) {
        cEffectPlacement::SetTransform(mpGlow, WeaponMatrixAt(GetPosition()));
    }
}

void cWeapon::StopGlow() {
    // Makes repeated calls harmless: AttachToHolder ends the glow on pick-up and Release calls
    // this again later.
    if (mGlowActive == 0) {
        return;
    }
    mGlowActive = 0;
    if (mpGlow != nullptr && mpManager != nullptr && mType >= 0 && mType < cWeaponTypeInfo::TYPE_COUNT) {
        mpManager->GetGlowEffects(mType).Release(mpGlow);
    }
    mpGlow = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// The swing hit mask.

bool cWeapon::IsSwingHit(int32_t index) const {
    // 128 flags in two 64-bit words: the upper part of the index picks the word and the lower six
    // bits pick the bit, so 70 is bit 6 of word 1. An index outside the range counts as not hit.
    return index >= 0 && index < 128 && (mSwingHitMask[index >> 6] & (1ull << (index & 63))) != 0;
}

void cWeapon::MarkSwingHit(int32_t index) {
    if (index >= 0 && index < 128) {
        // The constant must be 64 bits wide, as shifting a plain int by 32 or more is undefined.
        // An index outside the range is not recorded, so IsSwingHit keeps returning false for it.
        mSwingHitMask[index >> 6] |= 1ull << (index & 63);
    }
}
