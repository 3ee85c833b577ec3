/*
 * Runs the use of a thrown weapon in three steps: holding the button gathers hold time, letting go
 * starts the attack animation and a delay, then the stick leaves the hand and a short recovery
 * follows. Update runs one step per call, while ThrowNow and FinishEarly cut the sequence short
 * through ThrowDynamite and FinishThrow. The steps share mStep, mHoldTime and mReleaseTimer, which
 * counts first the delay and then the recovery. Reset prepares a use by clearing the hold time and
 * setting mReady.
 */
#include <algorithm>

#include "game/core/services/cPropHandleRing.h"
#include "game/core/services/cWorldRoles.h"
#include "game/player/binding/cPlayerBodyOwner.h"
#include "game/player/body/cPlayerCharacter.h"
#include "game/player/body/cWeaponUseState.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/body/cWeaponInventory.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponManager.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

using namespace VRDX;

namespace {

constexpr float THROW_RECOVER_TIME = 0.15f;
constexpr float THROW_UP_SPEED = 2.0f;
constexpr int32_t THROW_SPAWN_FLAG = 1;
// Prop types of the three dynamite kinds.
constexpr int32_t THROW_PROP_FUSE = 2;
constexpr int32_t THROW_PROP_FLAMABLE = 6;
constexpr int32_t THROW_PROP_REMOTE = 7;

} // namespace

void cWeaponUseThrow::Update(float dt, int32_t button) {
    mButton = button;
    switch (mStep) {
        case STEP_AIM: StepAim(dt, button); break;
        case STEP_RELEASE: StepRelease(dt); break;
        case STEP_RECOVER: StepRecover(dt, button); break;
        default: break;
    }
    // Set after the step has run, so a step that clears mReady takes effect in the same call.
    mNextActionState = mReady != 0 ? 1 : 0;
}

void cWeaponUseThrow::StepAim(float dt, int32_t button) {
    if (IsDown(button)) {
        mHoldTime += dt;
    } else if (button == BUTTON_RELEASED) {
        const cWeaponTypeInfo* row = RowOf(HeldWeapon());
        mStep = STEP_RELEASE;
        PlayUpper(AttackAnim(row, 0), 1.0f, AttackBlendIn(row, 0), 0.0f, 0.0f);
        // Without a row the delay is 0 and the throw comes on the next Update, not in this one,
        // because the switch there runs a single step per call.
        mReleaseTimer = row != nullptr ? row->throwDelay : 0.0f;
    }
}

void cWeaponUseThrow::StepRelease(float dt) {
    mReleaseTimer -= dt;
    if (mReleaseTimer <= 0.0f) {
        ThrowDynamite();
        // Any overshoot of the delay is dropped, so the recovery starts from its full 0.15 s.
        mReleaseTimer = THROW_RECOVER_TIME;
        mStep = STEP_RECOVER;
    }
}

void cWeaponUseThrow::StepRecover(float dt, int32_t button) {
    mReleaseTimer -= dt;
    if (mReleaseTimer > 0.0f) {
        return;
    }
    cWeapon* weapon = HeldWeapon();
    mStep = STEP_AIM;
    // ThrowDynamite has already taken its stick, so this count is what remains. With one left, the
    // weapon it hid is shown again, and mReady stays 1 only if the button is down.
    if (weapon != nullptr && weapon->GetCharge() >= 0.0f && weapon->GetChargeCount() >= 1) {
        weapon->SetVisible(true);
        mReady = IsDown(button) ? 1 : 0;
        return;
    }
    mReady = 0;
    if (mpInventory != nullptr) {
        mpInventory->SelectWeaponOfClass(cWeaponTypeInfo::CLASS_PRIMARY);
    }
}

void cWeaponUseThrow::ThrowDynamite() {
    cWeapon* weapon = HeldWeapon();
    if (weapon == nullptr) {
        return;
    }
    const cWeaponTypeInfo* row = RowOf(weapon);
    cPlayerBodyOwner* holder = HolderOf(weapon);
    cPropsRole* props = Props();
    const bool dynamite = weapon->GetType() == cWeaponTypeInfo::TYPE_DYNAMITE;
    int32_t type = row != nullptr ? row->thrownPropType : -1;
    if (dynamite) {
        switch (weapon->GetDynamiteKind()) {
            case cWeapon::DYNAMITE_FUSE: type = THROW_PROP_FUSE; break;
            case cWeapon::DYNAMITE_FLAMABLE: type = THROW_PROP_FLAMABLE; break;
            case cWeapon::DYNAMITE_REMOTE: type = THROW_PROP_REMOTE; break;
            default: return;                    // no stick of that kind: nothing thrown, nothing taken
        }
    }
    cPoolHandle<cProp> prop;
    if (props != nullptr && type >= 0) {
        // Spawned at the origin and at rest; the hand's transform and the velocity are set below,
        // once the handle has proved alive.
        prop = props->SpawnPropMoving(type, PVector3(0.0f), THROW_SPAWN_FLAG, PVector3(0.0f));
    }
    // True only with a props role present, which is why the blocks below can use props without
    // testing it again.
    const bool valid = props != nullptr && props->IsPropAlive(prop);
    if (dynamite && valid && holder != nullptr) {
        if (type == THROW_PROP_REMOTE) {
            holder->GetRemoteExplosives().Push(prop);
        }
        props->GetPropState(prop)->owner = holder->GetPlayerIndex();
    }
    if (valid) {
        cPropState* thrown = props->GetPropState(prop);
        props->SetPropTransform(thrown, weapon->GetHolderBoneMatrix());
        const float maxTime = tweak::fDynamiteMaxTime.GetFloat();
        const float maxSpeed = tweak::fDynamiteMaxSpeed.GetFloat();
        // Grows linearly with the hold up to the maximum: half of maxTime gives half of maxSpeed,
        // twice maxTime still gives maxSpeed.
        const float speed = mHoldTime > maxTime ? maxSpeed : maxSpeed * mHoldTime / maxTime;
        const PVector3 motion = holder != nullptr ? holder->GetOwnerMotion() : PVector3(0.0f);
        // The speed scales the holder's motion on each axis, but the upward 2.0 is added unscaled,
        // so a throw with no motion still rises.
        thrown->velocity = PVector3(motion.x * speed, motion.y * speed + THROW_UP_SPEED, motion.z * speed);
    }
    // One stick taken (an unlimited charge reads -1 and goes on below it, as the charge rules count it).
    weapon->SetCharge((float)(weapon->GetChargeCount() - 1));
    if (dynamite && holder != nullptr) {
        holder->SetDynamite(std::max(holder->GetDynamite() - 1.0f, 0.0f));
    }
    if (weapon->IsVisible()) {
        weapon->SetVisible(false);
    }
}

void cWeaponUseThrow::ThrowNow() {
    ThrowDynamite();
    FinishThrow();
}

// Skips the recovery time. The count read here is meant to be the one left after the throw, so
// ThrowNow calls ThrowDynamite first.
void cWeaponUseThrow::FinishThrow() {
    cWeapon* weapon = HeldWeapon();
    StopAnim(AttackAnim(RowOf(weapon), 0), 0.0f);
    if (weapon != nullptr) {
        if (weapon->GetChargeCount() >= 1) {
            weapon->SetVisible(true);
        } else {
            weapon->SetCharge(0.0f);
            if (cPlayerBodyOwner* holder = HolderOf(weapon)) {
                holder->RequestWeaponSwitch();
            }
        }
    }
    mStep = STEP_AIM;
    mReady = 0;
    mNextActionState = 0;
}

// While aiming nothing has been let go, so nothing happens. In the release step the pending throw
// is made at once; in recovery the stick is already gone, and throwing again would take a second
// one.
void cWeaponUseThrow::FinishEarly() {
    if (mStep == STEP_RELEASE) {
        ThrowNow();
    } else if (mStep == STEP_RECOVER) {
        FinishThrow();
    }
}

void cWeaponUseThrow::Reset(bool keep) {
    mHoldTime = 0.0f;
    mStep = STEP_AIM;
    mReady = 1;
}
