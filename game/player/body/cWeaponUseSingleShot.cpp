/*
 * Fires one attack per button press and keeps the body busy until that attack's clip ends. Update
 * runs the method for mStep: ready starts the attack, firing watches the clip and may queue a
 * chained one, and the chained step hands back to firing once the next attack has begun. mAttack
 * is shared by these steps and returns to 0 in Leave, so a fresh press starts from the first
 * attack.
 */
#include "game/player/body/cWeaponUseSingleShot.h"

#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

namespace {

constexpr float SINGLE_SHOT_CANCEL_BLEND = 0.1f;

} // namespace

void cWeaponUseSingleShot::Update(float dt, int32_t button) {
    switch (mStep) {
        case STEP_READY: StepReady(button); break;
        case STEP_FIRING: StepFiring(button); break;
        case STEP_CHAINED: StepChain(); break;
        case STEP_OUT_OF_CHARGE:
            if (WaitOutOfCharge()) {
                mAttack = 0;
            }
            break;
        default: break;
    }
}

void cWeaponUseSingleShot::StepReady(int32_t button) {
    mButton = button;
    cWeapon* weapon = HeldWeapon();
    // Only the press itself counts, so a button still held when the clip ends does not fire again.
    if (button != BUTTON_PRESSED || weapon == nullptr) {
        return;
    }
    if (IsEmpty(weapon)) {
        BeginOutOfCharge(weapon, mAttack);
        mStep = STEP_OUT_OF_CHARGE;
        return;
    }
    weapon->SetModelAnim(cWeapon::ANIM_FIRING);
    weapon->SetActive(true, 0);
    StartAttack(weapon, mAttack);
    mNextActionState = 1;
    mStep = STEP_FIRING;
}

void cWeaponUseSingleShot::StepFiring(int32_t button) {
    cWeapon* weapon = HeldWeapon();
    // With no weapon held this is -1, which never plays, so the check below leaves.
    const int32_t anim = AttackAnim(RowOf(weapon), mAttack);
    if (!IsPlaying(anim)) {
        Leave();
        return;
    }
    // An empty weapon cannot queue an attack; its clip runs out, and the next press in the ready
    // step starts the out-of-charge ending.
    if (button == BUTTON_PRESSED && weapon != nullptr && !IsEmpty(weapon) &&
        weapon->CanChainAttack(mAttack, UpperTime(anim))) {
        mStep = STEP_CHAINED;
    }
}

void cWeaponUseSingleShot::StepChain() {
    // On null the step is left as it is: it is either still waiting or already reset by Leave.
    if (StepChainedAttack(mAttack) != nullptr) {
        mStep = STEP_FIRING;
    }
}

bool cWeaponUseSingleShot::IsBusy() { return IsPlaying(AttackAnim(RowOf(HeldWeapon()), mAttack)); }

void cWeaponUseSingleShot::Cancel() {
    // Must come before Leave, which clears the mAttack used to find the clip.
    StopAnim(AttackAnim(RowOf(HeldWeapon()), mAttack), SINGLE_SHOT_CANCEL_BLEND);
    Leave();
}

void cWeaponUseSingleShot::Leave() {
    if (cWeapon* weapon = HeldWeapon()) {
        weapon->SetActive(false, 0);
        weapon->SetSuperSwipe(false);
    }
    mNextActionState = 0;
    mStep = STEP_READY;
    mAttack = 0;
}
