/*
 * Runs the body of one player: its pooled model and speed trail, the action state machine, the
 * holding loops on two animation networks, and the vector the player wants to move by. Init takes
 * the model and trail and starts in the spawning state; Release hands them back to the same pools.
 * UpdateAction passes the frame to the handler of the current action state, which may set the
 * state for the next call. A weapon change goes through the inventory's pending weapon:
 * CheckWeaponSwitch applies it at once or starts the put-away clip, after which UpdatePutAway
 * applies it. The order around such a change matters, because the old weapon's use state and loops
 * must be ended before the new ones are chosen.
 */
#include "game/player/body/cPlayerCharacter.h"

#include <cmath>
#include <numbers>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/platform/POwner.h"
#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/scene/nodes/PNode.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/services/cEffectInstance.h"
#include "game/player/binding/cPlayerBinding.h"
#include "game/player/binding/cPlayerBodyOwner.h"
#include "game/player/body/cWeaponInventory.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/character/cModelInstance.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponTypeInfo.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"

using namespace VRDX;

namespace {

constexpr const char* KICK_SOUND = "KickSound";

// Pressed or held: the button is down.
bool IsButtonDown(int32_t button) {
    return button == cWeaponUseState::BUTTON_PRESSED || button == cWeaponUseState::BUTTON_HELD;
}

// A null weapon gives a null row. GetHeldClass then falls back to the primary class, and
// SelectWeaponUseState leaves the current use state alone.
const cWeaponTypeInfo* BodyRowOf(const cWeapon* weapon) {
    return weapon != nullptr ? cWeaponTypeInfo::FromType(weapon->GetType()) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Life of the body

void cPlayerCharacter::Reset() {
    // Only forgets the pointers and gives nothing back, so a body that still holds a model, trail
    // or node must go through Release before this.
    mpModel = nullptr;
    mpModels = nullptr;
    mLowerBodyLoop = 0;
    mLocomotionKind = KIND_IDLE;
    mRates[0] = 1.0f;
    mRates[1] = 1.0f;
    mPosition = PVector3(0.0f);
    mMoveVector = PVector3(0.0f);
    mMoveSpeed = 0.0f;
    mMoveHeading = 0.0f;
    mPreviousPosition = PVector3(0.0f);
    mBase = PTransform3::identity();
    mFacing = PTransform3::identity();
    mpAttachedNode = nullptr;
    mpInventory = nullptr;
    mActionState = STATE_NORMAL;
    mPutAwayAnim = 0;
    mTakeOutAnim = 0;
    mMovementAllowed = 1;
    mRootMotion[0] = mRootMotion[1] = mRootMotion[2] = 0.0f;
    mDeathClock = 0.0f;
    for (int32_t& button : mButtons) {
        button = cWeaponUseState::BUTTON_IDLE;
    }
    mWeaponSwitchRequest = 0;
    mMaximumSpeed = 0.0f;
    mRunThreshold = 0.0f;
    mWalkThreshold = 0.0f;
    mpUseState = nullptr;
    mSelf = cPoolHandle<cEntity>();
    mpOwner = nullptr;
    mStrafeLock = 0;
    mAimLock = 0;
    mLockedFacing = PVector3(0.0f);
    mLockedHeading = 0.0f;
    mpSpeedTrail = nullptr;
    mpTrails = nullptr;
    mSpeedTrailScale = 1.0f;
    mHitFlash = 0.0f;
    mPulse = 0.0f;
    mPulseClock = 0.0f;
    mDeathDynamiteLit = 0;
    mDyingStep = 0;
    mDisintegration = 0.0f;
    mRespawnStep = 0;
    mpRespawnModel = nullptr;
    mpRespawnEffect = nullptr;
    mRespawnClock = 0.0f;
    mRespawnVariant = 0;
    mDeathVariant = 0;
    mpGrabbingHands = nullptr;
    mFootfallTime = 0.0f;
    mFootfallValid = 0;
    mFootfallAnim = 1;
}

// Returns true even when no model or trail could be had; the body then runs its states without
// them. The owner, inventory and pools are kept as plain pointers and must outlive the body's use
// of them.
bool cPlayerCharacter::Init(cPlayerBodyOwner* owner, cWeaponInventory* inventory, const cPoolHandle<cEntity>& self,
                            cModelPool* models, cEffectPool* trails) {
    (void)Release();
    // Must follow Release, which needs the old pointers to return what the body held; Reset clears
    // them.
    Reset();
    // 1.
    mpOwner = owner;
    mSelf = self;
    // 2. The model; without one every use of it below is skipped.
    mpModels = models;
    // The pool may be null or may yield nothing. The cast checks nothing, so the pool given here
    // must hold cModelInstance objects.
    mpModel = models != nullptr ? static_cast<cModelInstance*>(models->Pop()) : nullptr;
    if (mpModel != nullptr) {
        // Paired with ReleaseAnimInstances in Release, which runs before the model goes back to
        // its pool.
        mpModel->CreateAnimInstances();
        mpModel->ApplyColourSamplers();
        mBase = mpModel->GetTransform();
        mFacing = mBase;
    }
    // 3.
    mpInventory = inventory;
    mRates[0] = 1.0f;
    mRates[1] = 1.0f;
    mLowerBodyLoop = GetHoldAnim(cWeaponTypeInfo::HOLD_IDLE);
    mLocomotionKind = KIND_IDLE;
    if (mpModel != nullptr) {
        (void)mpModel->PlayAnimLoop(mLowerBodyLoop, 1.0f, 0.1f, 0.1f);
    }
    // 4.
    mDeathClock = 0.0f;
    // UpdateSpawning leaves this state once the spawn clip has stopped. Without a model no clip
    // reads as playing, so the first update already moves on.
    mActionState = STATE_SPAWNING;
    mMovementAllowed = 1;
    mRootMotion[0] = mRootMotion[1] = mRootMotion[2] = 0.0f;
    for (int32_t& button : mButtons) {
        button = cWeaponUseState::BUTTON_IDLE;
    }
    mWeaponSwitchRequest = 0;
    // 5.
    mSingleShot.Init(inventory, this);
    // All five use states are bound up front, so SelectWeaponUseState can change weapons by just
    // pointing mpUseState at another one.
    mContinuous.Init(inventory, this);
    mThrow.Init(inventory, this);
    mBrainGun.Init(inventory, this);
    mMelee.Init(inventory, this);
    // 6.
    mpUseState = &mSingleShot;
    // The speeds are copies of the tweakables: changing a tweakable later does not reach this body
    // until it is copied again.
    mMaximumSpeed = tweak::fMaximumPlayerSpeed.GetFloat();
    mRunThreshold = tweak::fMaximumPlayerWalkSpeed.GetFloat();
    mWalkThreshold = tweak::fMinimumPlayerWalkSpeed.GetFloat();
    // 7.
    mStrafeLock = 0;
    mAimLock = 0;
    mLockedFacing = PVector3(0.0f, 0.0f, 1.0f);
    mLockedHeading = 0.0f;
    // 8. The speed trail, silent until the locomotion feeds it.
    mpTrails = trails;
    // A null trail, from a missing pool or an empty take, is allowed, which is why its uses test
    // the pointer and its emitter.
    mpSpeedTrail = trails != nullptr ? trails->Take() : nullptr;
    if (mpSpeedTrail != nullptr && mpSpeedTrail->emitter != nullptr) {
        (void)mpSpeedTrail->emitter->setEmissionRate(0.0f);
    }
    // 9.
    mSpeedTrailScale = 1.0f;
    if (mpModel != nullptr) {
        // The model comes from a pool, so the amount is set outright rather than taken to be zero.
        mpModel->SetDisintegrateAmount(0.0f);
    }
    // 10.
    mDisintegration = 0.0f;
    mRespawnClock = 0.0f;
    mDyingStep = 0;
    mpRespawnEffect = nullptr;
    mpRespawnModel = nullptr;
    // 11. The spawn clip.
    if (mpModel != nullptr) {
        (void)mpModel->PlayAnimOnce(ANIM_SPAWN, 1.0f, 0.0f, 0.0f, 0.0f);
    }
    // 12.
    mMoveHeading = 0.0f;
    mRespawnVariant = 0;
    mDeathVariant = 0;
    mpGrabbingHands = nullptr;
    mFootfallTime = 0.0f;
    mFootfallValid = 0;
    mFootfallAnim = 1;
    return true;
}

// The model, trail and attached node pointers are nulled as they are handed over, so a second call
// finds none of them to return twice.
bool cPlayerCharacter::Release() {
    ReleaseRespawnEffect();
    ReturnDeathModel();
    if (mpModel != nullptr) {
        mpModel->FadeOutAll(0.0f);
    }
    if (mpSpeedTrail != nullptr) {
        // Emission is stopped before the effect goes back, so that it does not lie in the pool
        // still emitting.
        if (mpSpeedTrail->emitter != nullptr) {
            (void)mpSpeedTrail->emitter->setEmissionRate(0.0f);
        }
        if (mpTrails != nullptr) {
            mpTrails->Release(mpSpeedTrail);
        }
        mpSpeedTrail = nullptr;
    }
    if (mpAttachedNode != nullptr) {
        PNode* node = mpAttachedNode;
        // The body owns this node. The member is cleared before the node is taken apart, so it
        // does not point at it afterwards.
        mpAttachedNode = nullptr;
        // Held to the end of this block, covering both the removal from the parent and the end of
        // the node.
        PDatabaseWriteLock lock(node->getDatabase()->getId(), false);
        if (PNode* parent = node->getParent()) {
            (void)parent->removeChild(node);
        }
        // Locals are destroyed in reverse order, so this owner lets go of the node while the write
        // lock declared above it is still held. Swapping the two declarations would lose that.
        POwner<PNode> destroyed(node);
    }
    if (mpModel != nullptr) {
        mpModel->ReleaseAnimInstances();
        if (mpModels != nullptr) {
            (void)mpModels->Push(mpModel);
        }
    }
    // Cleared before the use states are released: they were given this body in Init, and anything
    // they ask of it now finds no model instead of one already back in the pool.
    mpModel = nullptr;
    (void)mSingleShot.Release();
    (void)mContinuous.Release();
    (void)mThrow.Release();
    (void)mBrainGun.Release();
    (void)mMelee.Release();
    return true;
}

bool cPlayerCharacter::HasPlacedModel() const { return mpModel != nullptr && mpModel->GetNode() != nullptr; }

// False without a model, so the states that wait for a clip to end pass straight through instead
// of waiting forever.
bool cPlayerCharacter::IsAnimPlaying(int32_t id) const { return mpModel != nullptr && mpModel->IsAnimPlaying(id); }

// ---------------------------------------------------------------------------------------------------------
// The held weapon

cWeapon* cPlayerCharacter::GetHeldWeapon() const {
    return mpInventory != nullptr ? mpInventory->GetHeldWeapon() : nullptr;
}

int32_t cPlayerCharacter::HoldAnimOf(const cWeapon* weapon, int32_t index) {
    return cWeaponTypeInfo::GetHoldAnim(BodyRowOf(weapon), index);
}

// The result indexes mButtons, so a class outside 0..CLASS_COUNT - 1, like a missing weapon or
// row, is read as the primary class.
int32_t cPlayerCharacter::GetHeldClass() const {
    const cWeaponTypeInfo* row = BodyRowOf(GetHeldWeapon());
    const int32_t c = row != nullptr ? row->inventoryClass : cWeaponTypeInfo::CLASS_PRIMARY;
    return c >= 0 && c < CLASS_COUNT ? c : cWeaponTypeInfo::CLASS_PRIMARY;
}

// The pointer is to a member of this body and is not to be freed; an unknown use class gives null.
cWeaponUseState* cPlayerCharacter::GetUseStateOfClass(int32_t useClass) {
    switch (useClass) {
        case cWeaponTypeInfo::USE_SINGLE_SHOT: return &mSingleShot;
        case cWeaponTypeInfo::USE_CONTINUOUS: return &mContinuous;
        case cWeaponTypeInfo::USE_THROW: return &mThrow;
        case cWeaponTypeInfo::USE_BRAIN_GUN: return &mBrainGun;
        case cWeaponTypeInfo::USE_MELEE: return &mMelee;
        default: return nullptr;
    }
}

// Reads the weapon in hand, so it has to run after the inventory's ApplyPending. With no weapon,
// or an unknown use class, the former use state stays, so mpUseState is not nulled here.
void cPlayerCharacter::SelectWeaponUseState() {
    const cWeaponTypeInfo* row = BodyRowOf(GetHeldWeapon());
    if (row == nullptr) {
        return;
    }
    if (cWeaponUseState* state = GetUseStateOfClass(row->useState)) {
        mpUseState = state;
    }
}

// With a class 0 weapon in hand and buttons 0 and 1 both held, the loop finds button 1 down and
// returns idle, so the weapon stops being used. With the class 1 weapon in hand, the same buttons
// return mButtons[1].
int32_t cPlayerCharacter::GetUseButton() const {
    const int32_t c = GetHeldClass();
    // A lower class reads idle while a higher class's button is down.
    for (int32_t k = c + 1; k < CLASS_COUNT; ++k) {
        if (IsButtonDown(mButtons[k])) {
            return cWeaponUseState::BUTTON_IDLE;
        }
    }
    return mButtons[c];
}

// ---------------------------------------------------------------------------------------------------------
// Action states

void cPlayerCharacter::UpdateAction(float dt) {
    // One handler runs per call, so a state set inside a handler is first acted on in the next
    // call. A state not listed here does nothing.
    switch (mActionState) {
        case STATE_NORMAL: UpdateNormal(dt); break;
        case STATE_WEAPON_BUSY: UpdateWeaponBusy(dt); break;
        case STATE_PUT_AWAY: UpdatePutAway(dt); break;
        case STATE_TAKE_OUT: UpdateWeaponAnim(dt); break;
        case STATE_KICKING: UpdateKick(dt); break;
        case STATE_FLINCHING: UpdateFlinch(dt); break;
        case STATE_DYING: UpdateDying(dt); break;
        case STATE_DEFENCE_LOST: UpdateDefenceLost(dt); break;
        case STATE_TIME_OVER: UpdateTimeOver(dt); break;
        case STATE_RESPAWNING: UpdateRespawning(dt); break;
        case STATE_SPAWNING: UpdateSpawning(dt); break;
        default: break;
    }
}

void cPlayerCharacter::UpdateNormal(float dt) {
    const int32_t c = GetHeldClass();
    if (mpInventory != nullptr) {
        // 1. A higher class's button down switches to its weapon.
        for (int32_t k = c + 1; k < CLASS_COUNT; ++k) {
            if (IsButtonDown(mButtons[k])) {
                mpInventory->SelectWeaponOfClass(k);
                // The search goes upwards and stops at the first match, so of two higher buttons
                // held down the lower class is chosen.
                break;
            }
        }
        // 2. Letting go of the secondary or throwable button returns to the primary weapon.
        if (c != cWeaponTypeInfo::CLASS_PRIMARY && !IsButtonDown(mButtons[c])) {
            mpInventory->SelectWeaponOfClass(cWeaponTypeInfo::CLASS_PRIMARY);
        }
    }
    // 3.
    CheckWeaponSwitch(mWeaponSwitchRequest != 0);
    // 4.
    if (mActionState == STATE_NORMAL && mpUseState != nullptr) {
        // The state is tested again because CheckWeaponSwitch may just have begun a put-away,
        // which GetNextActionState would overwrite. After an immediate switch the state is still
        // normal, and both the use state and the button read here belong to the new weapon.
        mpUseState->Update(dt, GetUseButton());
        mActionState = mpUseState->GetNextActionState();
    }
}

void cPlayerCharacter::UpdateWeaponBusy(float dt) {
    if (mpUseState == nullptr) {
        return;
    }
    // A requested switch waits while the held weapon is busy. With an empty hand the busy answer
    // is ignored, so the request cannot be held up by a use state that has no weapon.
    if (mWeaponSwitchRequest != 0 && !(GetHeldWeapon() != nullptr && mpUseState->IsBusy())) {
        CheckWeaponSwitch(true);
        return;
    }
    mpUseState->Update(dt, GetUseButton());
    mActionState = mpUseState->GetNextActionState();
}

// With force set, the switch goes ahead even if the pending weapon is the current one or the
// weapon is busy. UpdateSpawning uses this to play the put-away and take-out clips after the
// spawn, although no other weapon may be pending.
void cPlayerCharacter::CheckWeaponSwitch(bool force) {
    if (mpInventory == nullptr || mpUseState == nullptr) {
        return;
    }
    // 1.
    if (mpInventory->GetPending() == mpInventory->GetCurrent() && !force) {
        return;
    }
    // 2. Immediate: a class switch by button.
    if (mpInventory->IsSwitchRequested()) {
        // Remembered before ApplyPending changes the hand; ChangeWeaponLoops needs the old weapon
        // to know which loop to fade out.
        cWeapon* previous = GetHeldWeapon();
        // Leave and Reset are meant for the old weapon's use state, so they come before
        // SelectWeaponUseState moves the pointer.
        mpUseState->Leave();
        mpUseState->Reset(true);
        mpInventory->ApplyPending();
        ChangeWeaponLoops(previous, 1.0f, 0.1f, 0.1f);
        SelectWeaponUseState();
        // Left set, the next switch would also take this immediate path and skip its put-away and
        // take-out clips.
        mpInventory->ClearSwitchRequest();
        mActionState = STATE_NORMAL;
        return;
    }
    // 3. Animated: put the weapon away first (a busy weapon makes an unforced switch wait).
    if (GetHeldWeapon() != nullptr && mpUseState->IsBusy() && !force) {
        return;
    }
    // The id is stored because it is still needed after the hand has changed, when UpdatePutAway
    // releases this clip.
    mPutAwayAnim = GetHoldAnim(cWeaponTypeInfo::HOLD_PUT_AWAY);
    mActionState = STATE_PUT_AWAY;
    if (mpModel != nullptr) {
        (void)mpModel->PlayAnimOnNetwork(1, mPutAwayAnim, 1.0f, 0.1f, 0.0f, 0.01f);
    }
    // Left set, the request would force another put-away as soon as UpdateNormal ran again.
    mWeaponSwitchRequest = 0;
}

void cPlayerCharacter::UpdatePutAway(float dt) {
    // While the clip plays, the old weapon stays in hand and its use state is only ticked. When it
    // ends, the whole change of weapon happens within this one call.
    if (!IsAnimPlaying(mPutAwayAnim) && mpUseState != nullptr) {
        // 1. The next weapon in hand.
        cWeapon* previous = GetHeldWeapon();
        mpUseState->Leave();
        mpUseState->Reset(false);
        if (mpInventory != nullptr) {
            mpInventory->ApplyPending();
        }
        ChangeWeaponLoops(previous, 1.0f, 0.1f, 0.1f);
        SelectWeaponUseState();
        // 2. Take it out.
        mTakeOutAnim = GetHoldAnim(cWeaponTypeInfo::HOLD_TAKE_OUT);
        mActionState = STATE_TAKE_OUT;
        if (mpModel != nullptr) {
            // Uses the stored id of the old clip, and frees its place on network 1 before the
            // take-out clip starts there.
            mpModel->ReleaseFinishedOnNetwork(1, mPutAwayAnim);
            (void)mpModel->PlayAnimOnNetwork(1, mTakeOutAnim, 1.0f, 0.0f, 0.1f, 0.0f);
        }
    }
    // 3.
    if (mpUseState != nullptr) {
        // In the call that changes weapons this already ticks the new weapon's use state. Tick is
        // given no button, so holding the button down has no effect during the clips.
        mpUseState->Tick(dt);
    }
}

// Handles the take-out state. Use begins again only in the next call, when UpdateNormal passes the
// button on.
void cPlayerCharacter::UpdateWeaponAnim(float dt) {
    if (!IsAnimPlaying(mTakeOutAnim)) {
        mActionState = STATE_NORMAL;
    }
    if (mpUseState != nullptr) {
        mpUseState->Tick(dt);
    }
}

void cPlayerCharacter::UpdateKick(float dt) {
    if (!IsAnimPlaying(GetHoldAnim(cWeaponTypeInfo::HOLD_KICK))) {
        // Gives back the movement that PlayKickSound took away when the kick began.
        mMovementAllowed = 1;
        mActionState = STATE_NORMAL;
    }
}

void cPlayerCharacter::UpdateFlinch(float dt) {
    if (!IsAnimPlaying(GetHoldAnim(cWeaponTypeInfo::HOLD_FLINCH))) {
        // Flinch itself does not block movement, but it may have cut short a kick, which had.
        // Without this line the player would stay unable to move after such a kick.
        mMovementAllowed = 1;
        mActionState = STATE_NORMAL;
    }
}

void cPlayerCharacter::UpdateSpawning(float dt) {
    if (!IsAnimPlaying(ANIM_SPAWN)) {
        // Set before the forced check, which normally turns it into the put-away state; the other
        // way round the put-away would be lost.
        mActionState = STATE_NORMAL;
        CheckWeaponSwitch(true);
    }
}

// Starts the whole kick, not just its sound: it blocks movement, changes the state and plays the
// clip. It returns false and changes nothing unless the body is in the normal state, so a kick
// cannot break off a weapon switch or a flinch.
bool cPlayerCharacter::PlayKickSound() {
    if (mActionState != STATE_NORMAL) {
        return false;
    }
    mMovementAllowed = 0;
    mActionState = STATE_KICKING;
    if (mpModel != nullptr) {
        (void)mpModel->PlayAnimOnNetwork(0, GetHoldAnim(cWeaponTypeInfo::HOLD_KICK), 1.0f, 0.0f, 0.1f, 0.0f);
    }
    // The legs go to the idle loop, since UpdateMoveVector yields no movement while kicking. This
    // fades only the old locomotion loop on network 0, not the kick clip just started there.
    SetLocomotionKind(KIND_IDLE, 1.0f, 0.1f, 0.1f);
    const cPlayerBinding* binding = mpOwner != nullptr ? mpOwner->GetBodyBinding() : nullptr;
    if (binding != nullptr && binding->game != nullptr) {
        binding->game->PlaySfx(KICK_SOUND);
    }
    return true;
}

void cPlayerCharacter::Flinch() {
    // Depends on the order of the state values: a state numbered from flinching to spawning
    // ignores the hit. That includes flinching itself, so a second hit does not restart the clip.
    if (mActionState >= STATE_FLINCHING && mActionState <= STATE_SPAWNING) {
        return;
    }
    // Stop what the state was doing.
    switch (mActionState) {
        case STATE_WEAPON_BUSY:
            if (mpUseState != nullptr) {
                // Only a weapon in use is interrupted; the Leave further down is called whatever
                // the state was.
                mpUseState->Interrupt();
            }
            break;
        case STATE_PUT_AWAY:
            // Only the clip is dropped. The inventory's pending weapon is untouched, so if it
            // differs from the current one, UpdateNormal starts the put-away afresh after the
            // flinch.
            if (mpModel != nullptr) {
                if (mpModel->IsAnimPlaying(mPutAwayAnim)) {
                    mpModel->StopAnim(mPutAwayAnim, 0.0f);
                }
                mpModel->ReleaseFinishedOnNetwork(1, mPutAwayAnim);
            }
            break;
        case STATE_TAKE_OUT:
            // The new weapon is already in hand in this state, so nothing but its clip has to be
            // stopped.
            if (mpModel != nullptr && mpModel->IsAnimPlaying(mTakeOutAnim)) {
                mpModel->StopAnim(mTakeOutAnim, 0.0f);
            }
            break;
        case STATE_KICKING:
            if (mpModel != nullptr) {
                mpModel->StopAnim(GetHoldAnim(cWeaponTypeInfo::HOLD_KICK), 0.0f);
            }
            break;
        default: break;
    }
    mActionState = STATE_FLINCHING;
    if (mpUseState != nullptr) {
        mpUseState->Leave();
    }
    if (mpModel != nullptr) {
        (void)mpModel->PlayAnimOnNetwork(1, GetHoldAnim(cWeaponTypeInfo::HOLD_FLINCH), 1.0f, 0.1f, 0.34f, 0.0f);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Holding loops

void cPlayerCharacter::SetLocomotionKind(int32_t kind, float weight, float blendIn, float blendOut) {
    if (mpModel != nullptr) {
        // Both fades name the loops of the old kind, so they must come before mLocomotionKind and
        // mLowerBodyLoop are changed. There is no early return for an unchanged kind: its loops
        // are faded and started again.
        mpModel->FadeOutAnimOnNetwork(0, mLowerBodyLoop, blendOut);
        mpModel->FadeOutAnimOnNetwork(1, GetHoldAnim(mLocomotionKind), blendOut);
    }
    mLocomotionKind = kind;
    mLowerBodyLoop = GetHoldAnim(kind);
    if (mpModel != nullptr) {
        (void)mpModel->PlayAnimLoopOnNetwork(0, mLowerBodyLoop, weight, blendIn, blendOut);
        (void)mpModel->PlayAnimLoopOnNetwork(1, mLowerBodyLoop, weight, blendIn, blendOut);
    }
}

void cPlayerCharacter::ChangeWeaponLoops(cWeapon* previous, float weight, float blendIn, float blendOut) {
    // The hand did not really change, so the running loops are left alone. A null previous weapon
    // does not stop here, which lets a first weapon get its loops.
    if (previous != nullptr && GetHeldWeapon() == previous) {
        return;
    }
    if (mpModel != nullptr) {
        mpModel->FadeOutAnimOnNetwork(0, mLowerBodyLoop, blendOut);
        // Looked up from the previous weapon, because the callers have already applied the pending
        // one and the weapon in hand is the new one by now.
        mpModel->FadeOutAnimOnNetwork(1, HoldAnimOf(previous, mLocomotionKind), blendOut);
    }
    if (mpInventory != nullptr) {
        mpInventory->SetEnabled(true);
        mpInventory->ApplyPending();
    }
    // Replaced only after the fade above has used the old id. The locomotion kind is kept, so a
    // running player goes on running with the new weapon's loop.
    mLowerBodyLoop = GetHoldAnim(mLocomotionKind);
    if (mpModel != nullptr) {
        (void)mpModel->PlayAnimLoopOnNetwork(0, mLowerBodyLoop, weight, blendIn, blendOut);
        (void)mpModel->PlayAnimLoopOnNetwork(1, mLowerBodyLoop, weight, blendIn, blendOut);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Two players on one screen

void cPlayerCharacter::KeepNearPartner(const PVector3& current, const PVector3& partner, PVector3& position) {
    // Takes the wanted position and puts back the old coordinate where the step would end too far
    // from the partner. The axes are judged separately, so a step blocked in x can still slide
    // along z.
    const float dx = partner.x - position.x;
    const float dz = partner.z - position.z;
    if (std::fabs(dx) >= PARTNER_RANGE_X) {
        position.x = current.x;
    }
    // The halfway point in z, which exceeds position.z just when the partner has the greater z.
    // For a wanted z of 10 and a partner at 4, dz is -6 and the midpoint 7, so the test against
    // PARTNER_RANGE_BEHIND applies.
    const float zm = position.z + dz * 0.5f;
    if (zm > position.z) {
        if (std::fabs(dz) >= PARTNER_RANGE_AHEAD) {
            position.z = current.z;
        }
    } else if (std::fabs(dz) >= PARTNER_RANGE_BEHIND && current.z < position.z) {
        // On this side only a step towards greater z, away from the partner, is undone. With
        // current z 9, wanted z 10 and the range reached, z goes back to 9; a step from 10 to 9
        // would stand.
        position.z = current.z;
    }
}

void cPlayerCharacter::ClampToPartner(PVector3& position) const {
    const cPlayerBinding* binding = mpOwner != nullptr ? mpOwner->GetBodyBinding() : nullptr;
    cPlayerGameLink* game = binding != nullptr ? binding->game : nullptr;
    // A game link can only have come through mpOwner, so past this line the owner is known not to
    // be null.
    if (game == nullptr || game->GetPlayersMode() == 0 || (game->GetViewFlags() & VIEW_FLAG_KEEP_TOGETHER) == 0) {
        return;
    }
    cPlayerBodyOwner* partner = mpOwner->GetPartner();
    if (partner == nullptr || partner == mpOwner) {
        return;
    }
    // mPosition still has to be the place before the step, as it is what a blocked axis falls back
    // to.
    KeepNearPartner(mPosition, partner->GetPosition(), position);
}

// ---------------------------------------------------------------------------------------------------------
// Movement and aim

void cPlayerCharacter::CaptureFacing() {
    // The heading is an angle in radians from +x towards +z: 0 gives (1, 0, 0) and half pi gives
    // (0, 0, 1).
    mLockedFacing = PVector3(std::cos(mMoveHeading), 0.0f, std::sin(mMoveHeading));
    mLockedHeading = mMoveHeading;
}

void cPlayerCharacter::SetStrafeLock(bool on) {
    // Captures only when neither lock is on, so strafing during an aim keeps the aim's facing, and
    // repeating the call with true does not move it.
    if (mAimLock == 0 && mStrafeLock == 0 && on) {
        CaptureFacing();
    }
    mStrafeLock = on ? 1 : 0;
}

void cPlayerCharacter::SetAimLock(bool on) {
    // Unlike the strafe lock, this ignores the other lock: starting to aim while strafing captures
    // the heading anew.
    if (mAimLock == 0 && on) {
        CaptureFacing();
    }
    mAimLock = on ? 1 : 0;
}

// The rotation argument matters only for the pad path at the end; keys give directions fixed in
// the world.
void cPlayerCharacter::UpdateMoveVector(const PTransform3& rotation) {
    // A player that may not act gets a zero vector, not the last one, so no earlier movement
    // carries on.
    if (mpOwner == nullptr || mpOwner->AreControlsLocked() || mpOwner->IsOutOfPlay() ||
        mActionState == STATE_KICKING) {
        mMoveVector = PVector3(0.0f);
        return;
    }
    cPlayerInput* input = mpOwner->GetInput();
    // A null input also takes the pad path below and moves by mMoveSpeed.
    if (input != nullptr && !mpOwner->IsPadControlled()) {
        constexpr float pi = std::numbers::pi_v<float>;
        const bool up = input->GetAction(cTkInputDevice::ACTION_UP) > KEY_THRESHOLD;
        const bool down = input->GetAction(cTkInputDevice::ACTION_DOWN) > KEY_THRESHOLD;
        const bool left = input->GetAction(cTkInputDevice::ACTION_LEFT) > KEY_THRESHOLD;
        const bool right = input->GetAction(cTkInputDevice::ACTION_RIGHT) > KEY_THRESHOLD;
        // In this order; a later match overrides an earlier one.
        const struct {
            bool held;
            float angle;
        } keys[] = {
            {up, pi},
            {down, 0.0f},
            {left, -pi / 2.0f},
            {right, pi / 2.0f},
            {up && right, 3.0f * pi / 4.0f},
            {down && right, pi / 4.0f},
            {up && left, 5.0f * pi / 4.0f},
            {down && left, 7.0f * pi / 4.0f},
        };
        float speed = 0.0f;
        float angle = 0.0f;
        for (const auto& key : keys) {
            if (key.held) {
                // Up and right together match pi, then pi / 2, then 3 pi / 4, and the last one
                // stands. Up and down together end at 0, so down wins.
                angle = key.angle;
                speed = mMaximumSpeed;
            }
        }
        // The full speed is turned as one vector, so a diagonal is no faster than a straight line.
        // With no key held the speed is 0 and the vector is zero.
        mMoveVector = PTransform3::rotationY(angle).transformVector(PVector3(0.0f, 0.0f, speed));
        return;
    }
    // The pad's speed can be anything mMoveSpeed holds, unlike the keys, which give either nothing
    // or mMaximumSpeed.
    mMoveVector = rotation.transformVector(PVector3(0.0f, 0.0f, mMoveSpeed));
}
