/*
 * Runs a gun that sucks while the button is down until a brain is caught, then throws the brain as
 * a moving prop. Update takes one of three paths by two flags: nothing loaded (sucking), loaded
 * but not fired (waiting to throw), and fired (waiting for the throw clip to end, which clears
 * both flags). mStep tells whether sucking is under way and mUpperAnim which clip it plays. The
 * stops differ in whether they keep a loaded brain.
 */
#include "game/core/services/cWorldRoles.h"
#include "game/player/binding/cPlayerBodyOwner.h"
#include "game/player/body/cPlayerCharacter.h"
#include "game/player/body/cWeaponUseState.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/body/cWeaponInventory.h"
#include "game/player/character/cModelInstance.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponManager.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

using namespace VRDX;

namespace {

constexpr float BRAIN_LOOP_HOLD = 0.05f;        // the sucking clips' hold
constexpr float BRAIN_CLIP_BLEND_OUT = 0.1f;    // clips 84 and 85, and the model's 3 and 4
constexpr int32_t BRAIN_BAIT_PROP = 3;
constexpr int32_t BRAIN_SPAWN_FLAG = 0;
constexpr float BRAIN_FORWARD_SPEED = 7.0f;
constexpr float BRAIN_UP_SPEED = 4.9f;

// The charge becomes 0 before the switch is requested: the inventory counts a weapon with charge
// above 0 as usable, so a leftover fraction would still let this gun qualify.
void GiveUpBrainGun(cWeapon* weapon, cPlayerBodyOwner* holder) {
    weapon->SetCharge(0.0f);
    if (holder != nullptr) {
        holder->RequestWeaponSwitch();
    }
}

void PlayBrainGunModel(cWeapon* weapon, int32_t clip) {
    if (cModelInstance* model = weapon->GetModel()) {
        (void)model->PlayAnimOnce(clip, 1.0f, 0.0f, BRAIN_CLIP_BLEND_OUT, 0.0f);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// A frame of use

void cWeaponUseBrainGun::Update(float dt, int32_t button) {
    mButton = button;
    // Must come before the branch: a brain caught here sets mBrainLoaded, so this same call
    // already goes to Fire and not to StepSuck.
    CheckBrainCaught();
    if (mBrainLoaded == 0) {
        StepSuck();
    } else if (mBrainFired == 0) {
        StopLoop();
        Fire();
    } else {
        StopLoop();
        StepAfterFire();
    }
    Tick(dt);
}

// The button is down but mStep is 0 when the press itself was not handled here, for example
// because it came while a brain was loaded; the held case then starts the suck. SuckStep runs in
// the same frame as the start.
void cWeaponUseBrainGun::StepSuck() {
    switch (mButton) {
        case BUTTON_PRESSED: StartSuck(); break;
        case BUTTON_RELEASED: StopSuck(); break;
        case BUTTON_HELD:
            if (mStep == 0) {
                StartSuck();
            }
            break;
        default:
            if (mStep != 0) {
                // Catches up on a stop that StopSuck refused because the clip had just ended:
                // SuckStep restarts the clip in the release frame, and the next idle frame can
                // then stop it.
                StopSuck();
            } else if (cWeapon* weapon = HeldWeapon(); weapon != nullptr && weapon->GetChargeCount() == 0) {
                // Reached only with no suck under way and a count of exactly 0, so an unlimited
                // weapon (-1) is left alone.
                weapon->EmptyCharge();
            }
            break;
    }
    if (mStep != 0) {
        SuckStep();
    }
}

void cWeaponUseBrainGun::StartSuck() {
    cWeapon* weapon = HeldWeapon();
    const cWeaponTypeInfo* row = RowOf(weapon);
    // The row check also covers an empty hand, as weapon is used below without a test of its own.
    if (mStep != 0 || row == nullptr) {
        return;
    }
    mUpperAnim = row->hasStartAnim != 0 ? row->startAnim : AttackAnim(row, 0);
    mStep = 1;
    weapon->SetActive(true, 0);
    weapon->SetModelAnimKind(cWeapon::ANIM_FIRE_START);
    PlayUpper(mUpperAnim, 1.0f, AttackBlendIn(row, 0), 0.0f, BRAIN_LOOP_HOLD);
    mNextActionState = 1;
}

void cWeaponUseBrainGun::SuckStep() {
    cWeapon* weapon = HeldWeapon();
    if (weapon == nullptr) {
        return;
    }
    // The clip loops by being played again once it has ended. After a start clip this is also the
    // step over to attack 0's clip; the blend-in of 0 joins the two without a fade.
    if (!IsPlaying(mUpperAnim)) {
        if (cModelInstance* model = BodyModel()) {
            model->ReleaseFinishedAnim(mUpperAnim);
        }
        mUpperAnim = AttackAnim(RowOf(weapon), 0);
        PlayUpper(mUpperAnim, 1.0f, 0.0f, 0.0f, BRAIN_LOOP_HOLD);
    }
    // Tested again every frame, so a gun that runs empty during a suck goes off, and one that gets
    // charge back goes on again.
    if (IsEmpty(weapon)) {
        weapon->SetActive(false, 0);
        weapon->SetModelAnim(cWeapon::ANIM_OUT_OF_CHARGE);
        weapon->SetFiring(true);
    } else {
        weapon->SetActive(true, 0);
        weapon->SetModelAnim(cWeapon::ANIM_FIRING);
    }
}

// Does nothing while the clip is not playing, and mStep then stays 1 for a later try. The weapon
// is given up last, after its clips and state are settled.
void cWeaponUseBrainGun::StopSuck() {
    cWeapon* weapon = HeldWeapon();
    if (mStep == 0 || weapon == nullptr || !IsPlaying(mUpperAnim)) {
        return;
    }
    const float blendOut = AttackBlendOut(RowOf(weapon), 0);
    weapon->SetActive(false, 0);
    mStep = 0;
    mNextActionState = 0;
    StopAnim(mUpperAnim, blendOut);
    weapon->StopModelAnim(blendOut);
    if (IsEmpty(weapon)) {
        GiveUpBrainGun(weapon, HolderOf(weapon));
    }
}

// ---------------------------------------------------------------------------------------------------------
// The brain

void cWeaponUseBrainGun::CheckBrainCaught() {
    // mBrainLoaded keeps one catch from being handled twice: the weapon goes on reporting its
    // brain until ForgetBrain clears it.
    cWeapon* weapon = HeldWeapon();
    if (weapon == nullptr || weapon->HasNoBrain() || mBrainLoaded != 0) {
        return;
    }
    // Ends the sucking clip before the caught clip goes onto the same upper body.
    StopSuck();
    PlayUpper(ANIM_BRAIN_CAUGHT, 1.0f, 0.0f, BRAIN_CLIP_BLEND_OUT, 0.0f);
    PlayBrainGunModel(weapon, MODEL_ANIM_CAUGHT);
    mBrainLoaded = 1;
    mBrainFired = 0;
    PlaySfx("BrainGunSuckBrain");
    if (cWeaponGameLink* game = GameLink()) {
        mRumble = game->StartRumble(PadOf(weapon), tweak::fBraingunRumbleIntensity.GetFloat(),
                                    tweak::fBraingunRumbleTime.GetFloat());
    }
}

// Throws as soon as the caught clip is over and the button is up; no new press is needed. Holding
// the button delays the throw, and with an empty gun it gives the gun up instead.
void cWeaponUseBrainGun::Fire() {
    cWeapon* weapon = HeldWeapon();
    if (weapon == nullptr || IsPlaying(ANIM_BRAIN_CAUGHT)) {
        return;
    }
    if (IsDown(mButton)) {
        if (IsEmpty(weapon)) {
            GiveUpBrainGun(weapon, HolderOf(weapon));
        }
        return;
    }
    PlayUpper(ANIM_BRAIN_FIRED, 1.0f, 0.0f, BRAIN_CLIP_BLEND_OUT, 0.0f);
    cPropsRole* props = Props();
    const PMatrix4 bone = weapon->GetHolderBoneMatrix();
    cPoolHandle<cProp> bait;
    if (props != nullptr) {
        bait = props->SpawnPropMoving(BRAIN_BAIT_PROP, PVector3(bone.col[3].x, bone.col[3].y, bone.col[3].z),
                                      BRAIN_SPAWN_FLAG, PVector3(0.0f));
    }
    PlaySfx("BrainGunFire");
    // The spawn may have failed or had no props service; the throw then goes on without a prop,
    // still costing its unit and ending the brain.
    if (props != nullptr && props->IsPropAlive(bait)) {
        const cModelInstance* model = BodyModel();
        const PVector3 forward = model != nullptr ? model->GetTransform().getCol(2) : PVector3(0.0f, 0.0f, 1.0f);
        // The climb is fixed and the body's heading sets the rest: facing (0, 0, 1) gives a
        // velocity of (0, 4.9, 7).
        props->GetPropState(bait)->velocity =
            PVector3(BRAIN_FORWARD_SPEED * forward.x, BRAIN_UP_SPEED, BRAIN_FORWARD_SPEED * forward.z);
    }
    PlayBrainGunModel(weapon, MODEL_ANIM_FIRED);
    // One brain costs one unit; an unlimited charge (count -1) stays.
    if (const int32_t left = weapon->GetChargeCount() - 1; left >= 0) {
        // Count 3 becomes 2 and 1 becomes 0. Count 0 gives left = -1 and is skipped, since writing
        // -1 would make an empty gun unlimited.
        weapon->SetCharge((float)left);
    }
    mBrainFired = 1;
    EndRumble();
}

void cWeaponUseBrainGun::StepAfterFire() {
    if (IsPlaying(ANIM_BRAIN_FIRED)) {
        return;
    }
    ForgetBrain();
}

// The flags here and the weapon's own mark must go together; with the mark left set,
// CheckBrainCaught would report the same brain again on the next Update.
void cWeaponUseBrainGun::ForgetBrain() {
    mBrainLoaded = 0;
    mBrainFired = 0;
    if (cWeapon* weapon = HeldWeapon()) {
        weapon->ClearHoldingBrain();
    }
}

void cWeaponUseBrainGun::EndRumble() {
    cWeaponGameLink* game = GameLink();
    if (game != nullptr && mRumble >= 0) {
        game->UpdateRumble(PadOf(HeldWeapon()), mRumble, 0.0f, 1.0f);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Stops

void cWeaponUseBrainGun::HardStop() {
    // Cuts the clips with no blend-out. A loaded brain and mNextActionState are left for the
    // caller to deal with.
    cWeapon* weapon = HeldWeapon();
    if (weapon == nullptr) {
        return;
    }
    weapon->SetActive(false, 0);
    mStep = 0;
    StopAnim(mUpperAnim, 0.0f);
    weapon->StopModelAnim(0.0f);
}

void cWeaponUseBrainGun::Interrupt() {
    if (HeldWeapon() == nullptr) {
        return;
    }
    HardStop();
    mNextActionState = 0;
    // Tick does not read dt here; the call silences the loop, which works because HardStop has
    // just switched the weapon off.
    Tick(1000.0f);
}

// Without final a loaded brain survives, so the next Update carries on with the throw.
void cWeaponUseBrainGun::End(bool final) {
    HardStop();
    Tick(1000.0f);
    if (final) {
        ForgetBrain();
        EndRumble();
    }
}

void cWeaponUseBrainGun::Cancel() {
    HardStop();
    // Repeated because HardStop returns before clearing mStep when no weapon is held.
    mStep = 0;
    mNextActionState = 0;
    ForgetBrain();
}

void cWeaponUseBrainGun::Reset(bool keep) {
    if (!keep) {
        ForgetBrain();
    }
    StopLoop();
}

// Only attack 0's clip counts; a separate start clip and the caught and fired clips do not make it
// busy.
bool cWeaponUseBrainGun::IsBusy() { return IsPlaying(AttackAnim(RowOf(HeldWeapon()), 0)); }

// ---------------------------------------------------------------------------------------------------------
// The loop sound

void cWeaponUseBrainGun::Tick(float dt) {
    const cWeapon* weapon = HeldWeapon();
    const cWeaponTypeInfo* row = RowOf(weapon);
    cWeaponGameLink* game = GameLink();
    if (row == nullptr || row->loopSound == nullptr || game == nullptr) {
        return;
    }
    // The handle check keeps one loop running: without it every frame with the weapon on would
    // start another.
    if (weapon->IsActive()) {
        if (!mLoopSound.IsValid()) {
            mLoopSound = game->PlaySound(row->loopSound);
        }
    } else {
        StopLoop();
    }
}

void cWeaponUseBrainGun::StopLoop() {
    cWeaponGameLink* game = GameLink();
    if (game != nullptr && mLoopSound.IsValid()) {
        game->StopSound(mLoopSound);
    }
    // Dropped even when there is no game link, so a later Tick with the weapon on starts a fresh
    // loop.
    mLoopSound = cTkSoundHandle();
}
