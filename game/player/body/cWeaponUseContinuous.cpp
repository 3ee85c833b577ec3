/*
 * Drives weapons that fire for as long as the button is down, together with their loop sound.
 * Update turns the button into flags: mFiring starts the work, mStopRequested asks for its end,
 * and mStopping hands the frames to StepStopping while a stop clip plays. StepFiring repeats the
 * clip, follows the charge and carries out the stop when it can. Every Update ends in Tick, which
 * reads the weapon's on and empty state and moves the sound to match, so weapon state has to be
 * set before it.
 */
#include "game/player/body/cWeaponUseContinuous.h"

#include "game/player/binding/cPlayerBodyOwner.h"
#include "game/player/body/cPlayerCharacter.h"
#include "game/player/body/cWeaponInventory.h"
#include "game/player/character/cModelInstance.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

namespace {

constexpr float CONTINUOUS_LOOP_HOLD = 0.05f;       // the firing clips' hold
constexpr float CONTINUOUS_TARGET_ON = 0.5f;
constexpr float CONTINUOUS_TARGET_EMPTY = 1.0f;

bool IsContinuousRow(const cWeaponTypeInfo* row) {
    return row != nullptr && row->useState == cWeaponTypeInfo::USE_CONTINUOUS;
}

// A null row gives false, so callers that negate this treat a weapon without a row like a primary
// one.
bool IsSecondaryRow(const cWeaponTypeInfo* row) {
    return row != nullptr && row->inventoryClass == cWeaponTypeInfo::CLASS_SECONDARY;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// A frame of use

void cWeaponUseContinuous::Update(float dt, int32_t button) {
    // The button is not read during the stop clip, so a press made then is lost; a button still
    // held afterwards starts firing through the held case below.
    if (mStopping != 0) {
        StepStopping();
    } else {
        mButton = button;
        if (button == BUTTON_PRESSED || (button == BUTTON_HELD && mFiring == 0)) {
            StartFiring();
        } else if ((button == BUTTON_RELEASED || button == BUTTON_IDLE) && mFiring != 0 && mStopRequested == 0) {
            // Only a request: StepFiring acts on it, and it stays set over as many frames as that
            // takes.
            mStopRequested = 1;
        }
        // An empty primary weapon is handed back; an empty secondary one stays in hand.
        cWeapon* weapon = HeldWeapon();
        if (IsEmpty(weapon) && !IsSecondaryRow(RowOf(weapon))) {
            weapon->SetCharge(0.0f);
            cPlayerBodyOwner* holder = HolderOf(weapon);
            if (holder != nullptr) {
                holder->RequestWeaponSwitch();
            }
        }
        // The held weapon is looked up again because the switch request above may have changed it;
        // a weapon with another way of use must not be stepped here.
        if (IsContinuousRow(RowOf(HeldWeapon())) && mFiring != 0) {
            StepFiring();
        }
    }
    Tick(dt);
}

void cWeaponUseContinuous::StartFiring() {
    cWeapon* weapon = HeldWeapon();
    const cWeaponTypeInfo* row = RowOf(weapon);
    // A press while a stop is pending is ignored; firing can start again once that stop has
    // cleared both flags.
    if (mFiring != 0 || mStopRequested != 0 || row == nullptr) {
        return;
    }
    mUpperAnim = row->hasStartAnim != 0 ? row->startAnim : AttackAnim(row, 0);
    mFiring = 1;
    weapon->SetActive(true, 0);
    weapon->SetModelAnimKind(cWeapon::ANIM_FIRE_START);
    PlayUpper(mUpperAnim, 1.0f, AttackBlendIn(row, 0), 0.0f, CONTINUOUS_LOOP_HOLD);
    mNextActionState = 1;
}

void cWeaponUseContinuous::StepFiring() {
    cWeapon* weapon = HeldWeapon();
    const cWeaponTypeInfo* row = RowOf(weapon);
    if (row == nullptr) {
        return;
    }
    const int32_t attack = AttackAnim(row, 0);
    const float blendOut = AttackBlendOut(row, 0);
    // 1. The firing clip repeats while the weapon fires.
    if (!IsPlaying(mUpperAnim) && (row->hasStopAnim == 0 || mStopRequested == 0)) {
        // With a stop clip, a pending stop ends the repeats, as that clip follows. Without one the
        // repeats must go on even then, because the stop in step 3 waits for a point in attack 0's
        // clip.
        if (cModelInstance* model = BodyModel()) {
            model->ReleaseFinishedAnim(mUpperAnim);
        }
        PlayUpper(attack, 1.0f, 0.0f, 0.0f, CONTINUOUS_LOOP_HOLD);
        mUpperAnim = attack;
    }
    // 2. Empty: off and flickering; else on.
    if (IsEmpty(weapon)) {
        weapon->SetActive(false, 0);
        weapon->SetModelAnim(cWeapon::ANIM_OUT_OF_CHARGE);
        weapon->SetFiring(true);
        if (!weapon->IsFlickering()) {
            weapon->SetFlicker(true);
        }
    } else {
        weapon->SetActive(true, 0);
        weapon->SetModelAnim(cWeapon::ANIM_FIRING);
        if (weapon->IsFlickering()) {
            weapon->SetFlicker(false);
        }
    }
    // 3. The stop asked for.
    if (mStopRequested == 0) {
        return;
    }
    if (row->hasStopAnim != 0) {
        mNextActionState = 1;
        // From the next Update on StepStopping takes over. mFiring and mStopRequested stay set
        // until it finishes, which also keeps StartFiring out.
        mStopping = 1;
        weapon->SetActive(false, 0);
        StopAnim(attack, 0.0f);
        mUpperAnim = row->stopAnim;
        PlayUpper(mUpperAnim, 1.0f, 0.0f, 0.0f, 0.0f);
        weapon->SetModelAnimKind(cWeapon::ANIM_FIRE_STOP);
        return;
    }
    const cModelInstance* model = BodyModel();
    // Until this holds the request stays pending and the weapon goes on firing, so a short tap
    // still plays into attack 0's clip.
    if (model != nullptr && model->HasAnimReached(1, attack, blendOut)) {
        weapon->SetActive(false, 0);
        mFiring = 0;
        mNextActionState = 0;
        StopAnim(attack, blendOut);
        weapon->StopModelAnim(blendOut);
        mStopRequested = 0;
        // An unlimited weapon counts -1 and does not match; an empty secondary one stays as it is.
        if (weapon->GetChargeCount() == 0 && !IsSecondaryRow(row)) {
            weapon->EmptyCharge();
        }
    }
}

void cWeaponUseContinuous::StepStopping() {
    if (IsPlaying(mUpperAnim)) {
        return;
    }
    cWeapon* weapon = HeldWeapon();
    const cWeaponTypeInfo* row = RowOf(weapon);
    const float blendOut = AttackBlendOut(row, 0);
    // The flags are cleared before the weapon is tested, so a weapon taken away during the stop
    // clip cannot leave this state stuck in stopping.
    mNextActionState = 0;
    mStopping = 0;
    mFiring = 0;
    mStopRequested = 0;
    StopAnim(mUpperAnim, blendOut);
    if (weapon == nullptr) {
        return;
    }
    weapon->StopModelAnim(blendOut);
    if (weapon->GetChargeCount() == 0 && !IsSecondaryRow(row) && mpInventory != nullptr) {
        // This only chooses the pending weapon and clears the switch request, so it does not ask
        // for an immediate switch.
        mpInventory->SelectBestOfCurrentClass();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Stops

void cWeaponUseContinuous::HardStop() {
    // The flags and the body's clip are reset even with empty hands. mNextActionState and the loop
    // sound are left to the caller.
    if (cWeapon* weapon = HeldWeapon()) {
        weapon->SetActive(false, 0);
        weapon->StopModelAnim(0.0f);
    }
    mFiring = 0;
    StopAnim(mUpperAnim, 0.0f);
    mStopRequested = 0;
    mStopping = 0;
}

void cWeaponUseContinuous::Interrupt() {
    // The guard keeps a held weapon of another kind from being switched off when nothing was
    // running here.
    if (mStopping != 0 || (IsContinuousRow(RowOf(HeldWeapon())) && mFiring != 0)) {
        HardStop();
    }
    mNextActionState = 0;
    // A step this long covers any gap: the parameter could fall by 5 * 1000 = 5000, so it lands on
    // its target, and a bend of ordinary length runs out.
    Tick(1000.0f);
}

void cWeaponUseContinuous::Cancel() {
    const cWeaponTypeInfo* row = RowOf(HeldWeapon());
    // Does not call Tick, so the loop reacts to the weapon being off only at the next one.
    HardStop();
    if (row == nullptr || row->hasStopAnim == 0) {
        mNextActionState = 0;
    }
}

bool cWeaponUseContinuous::IsBusy() {
    // mFiring is not asked: while a separate start clip plays, the weapon fires but does not count
    // as busy.
    return mStopping != 0 || IsPlaying(AttackAnim(RowOf(HeldWeapon()), 0));
}

// ---------------------------------------------------------------------------------------------------------
// The loop sound

void cWeaponUseContinuous::StartLoop(const char* name) {
    cWeaponGameLink* game = GameLink();
    if (game == nullptr || name == nullptr) {
        return;
    }
    mLoopSound = game->PlaySound(name);
    // A new loop starts from 0 and Tick raises it; at 10 a second it takes 0.05 s to reach 0.5.
    mLoopValue = 0.0f;
    if (mLoopSound.IsValid()) {
        game->SetSoundParameter(mLoopSound, mLoopValue);
    }
}

void cWeaponUseContinuous::StopLoop() {
    cWeaponGameLink* game = GameLink();
    if (game != nullptr && mLoopSound.IsValid()) {
        game->StopSound(mLoopSound);
    }
    mLoopSound = cTkSoundHandle();
}

// The caller must have checked that the weapon has a row. False tells Tick to leave out the
// parameter step, as the loop is gone.
bool cWeaponUseContinuous::UpdateLoopSound(const cWeapon* weapon, float& target) {
    const cWeaponTypeInfo* row = RowOf(weapon);
    if (row->loopSound == nullptr) {
        StopLoop();
        return false;
    }
    if (!mLoopSound.IsValid()) {
        StartLoop(row->loopSound);
    }
    // On is tested first, so a weapon that is on and empty at once still gets 0.5.
    target = weapon->IsActive()   ? CONTINUOUS_TARGET_ON
             : IsEmpty(weapon)    ? CONTINUOUS_TARGET_EMPTY
                                  : 0.0f;
    return true;
}

float cWeaponUseContinuous::UpdateFiringLoopSound(const cWeapon* weapon) {
    const cWeaponTypeInfo* row = RowOf(weapon);
    mLoopWanted = weapon->IsActive() || IsEmpty(weapon) ? 1 : 0;
    // Only a weapon that is on starts the loop. One that runs empty keeps the loop it has, at
    // target 1.0, but an empty weapon with no loop stays silent.
    if (mLoopWanted != 0 && !mLoopSound.IsValid() && weapon->IsActive()) {
        StartLoop(row->loopSound);
    }
    if (!mLoopSound.IsValid()) {
        // Covers a start that gave no sound, such as a row without a loop name.
        mLoopWanted = 0;
    }
    if (mLoopWanted == 0) {
        StopLoop();
    }
    return !weapon->IsActive() && IsEmpty(weapon) ? CONTINUOUS_TARGET_EMPTY : 0.0f;
}

void cWeaponUseContinuous::Tick(float dt) {
    cWeaponGameLink* game = GameLink();
    // 1. A pitch bend runs out.
    if (mLoopSound.IsValid() && mPitchBending != 0) {
        mPitchBendLeft -= dt;
        // The bend ends only below 0: 0.5 s at steps of 0.25 reaches exactly 0 on the second Tick
        // and ends on the third.
        if (mPitchBendLeft < 0.0f) {
            mPitchBending = 0;
            if (game != nullptr) {
                game->SetSoundPitch(mLoopSound, 0.0f);
            }
        }
    }
    // 2. The loop by the row's mode.
    const cWeapon* weapon = HeldWeapon();
    if (RowOf(weapon) == nullptr) {
        return;
    }
    float target = 0.0f;
    if (RowOf(weapon)->loopMode == 0) {
        if (!UpdateLoopSound(weapon, target)) {
            return;
        }
    } else {
        target = UpdateFiringLoopSound(weapon);
    }
    // The step is cut at the target so the value cannot swing around it: from 0.4 towards 0.5 with
    // dt 0.016 the sum is 0.56, so 0.5 is taken. Falling from 1.0 towards 0 with dt 0.02 gives
    // 0.9.
    if (mLoopValue < target) {
        mLoopValue = mLoopValue + LOOP_RISE * dt < target ? mLoopValue + LOOP_RISE * dt : target;
    } else if (mLoopValue > target) {
        mLoopValue = mLoopValue - LOOP_FALL * dt > target ? mLoopValue - LOOP_FALL * dt : target;
    }
    if (game != nullptr && mLoopSound.IsValid()) {
        game->SetSoundParameter(mLoopSound, mLoopValue);
    }
}

void cWeaponUseContinuous::BendLoopPitch(float pitch, float time) {
    cWeaponGameLink* game = GameLink();
    // Without a running loop the bend is dropped, not saved for the next one. A second bend
    // replaces the pitch and time of the first.
    if (!mLoopSound.IsValid()) {
        return;
    }
    mPitchBendLeft = time;
    mPitchBending = 1;
    if (game != nullptr) {
        game->SetSoundPitch(mLoopSound, pitch);
    }
}

void cWeaponUseContinuous::Reset(bool keep) {
    cWeaponGameLink* game = GameLink();
    if (mLoopSound.IsValid()) {
        if (game != nullptr) {
            // The pitch goes back before StopLoop, which drops the handle needed to reach the
            // sound.
            game->SetSoundPitch(mLoopSound, 0.0f);
        }
        mPitchBending = 0;
        // Forgotten too: a loop reset at the end of play is not started again by the pause's restart.
        StopLoop();
        mLoopValue = 0.0f;
    }
    if (cWeapon* weapon = HeldWeapon(); weapon != nullptr && weapon->IsFlickering()) {
        weapon->SetFlicker(false);
    }
    mLoopWanted = 0;
}

// Unlike StopLoop this keeps the handle, so the same sound can be started again after the pause.
// Once the handle is forgotten, both directions do nothing.
void cWeaponUseContinuous::SetLoopStopped(bool stopped) {
    cWeaponGameLink* game = GameLink();
    if (game == nullptr || !mLoopSound.IsValid()) {
        return;
    }
    if (stopped) {
        game->StopSound(mLoopSound);
    } else {
        game->StartSound(mLoopSound);
    }
}
