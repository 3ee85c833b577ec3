/*
 * Winds a bat up while the button is down and swings it once the button is up. Update runs one
 * step method per call, chosen by mStep, and a step hands over by changing mStep, so the new step
 * first runs on the next call. Steps ask the body's model whether their clip still plays to learn
 * when a swing is over. mAttack picks the attack of the type row, while mChargeTimer decides
 * between an ordinary swing and the super swipe. Leave resets this state and also copes with a
 * weapon that is no longer held.
 */
#include "game/player/body/cWeaponUseMelee.h"

#include "game/player/binding/cPlayerBodyOwner.h"
#include "game/player/body/cPlayerCharacter.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

namespace {

constexpr float MELEE_WIND_UP_BLEND = 0.1f;
constexpr float MELEE_CLIP_HOLD = 0.01f;
constexpr float MELEE_RUMBLE_END_TIME = 1.0f;

// Null answers false, so SetSwingAnim may be given no weapon.
bool IsUseBat(const cWeapon* weapon) {
    return weapon != nullptr && (weapon->GetType() == cWeaponTypeInfo::TYPE_BASEBALLBAT ||
                                 weapon->GetType() == cWeaponTypeInfo::TYPE_CRICKETBAT);
}

} // namespace

void cWeaponUseMelee::Update(float dt, int32_t button) {
    switch (mStep) {
        case STEP_READY: StepReady(button); break;
        case STEP_CHARGING: StepCharging(dt, button); break;
        case STEP_CHARGED: StepCharged(button); break;
        case STEP_SUPER_SWIPE: StepSuperSwipe(); break;
        case STEP_SWINGING: StepSwinging(button); break;
        case STEP_CHAINED: StepSwing(); break;
        // WaitOutOfCharge leaves mStep alone, so after the clip has ended this case keeps running
        // on later calls until Leave resets the step.
        case STEP_OUT_OF_CHARGE:
            if (WaitOutOfCharge()) {
                mAttack = 0;
            }
            break;
        default: break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Winding up and charging

void cWeaponUseMelee::WindUp(cWeapon* weapon, int32_t nextActionState) {
    // Counts down from the full charge time; StepCharging takes dt off it and compares it with 0.
    mChargeTimer = tweak::fChargeBaseballTime.GetFloat();
    weapon->SetActive(false, 0);
    // StepReady passes 0 and StepSwinging passes 1, so the body still reads as busy on the frame a
    // swing turns into a new wind-up. The next StepCharging sets the state again.
    mNextActionState = nextActionState;
    // A wind-up that follows a chained swing starts over from the first attack.
    mAttack = 0;
    PlayUpper(ANIM_WIND_UP, 1.0f, MELEE_WIND_UP_BLEND, 0.0f, MELEE_CLIP_HOLD);
    weapon->StartChargeEffects();
    mStep = STEP_CHARGING;
}

void cWeaponUseMelee::StepReady(int32_t button) {
    // Cleared before the empty check, because BeginOutOfCharge sets it to 1 and that value has to
    // stand.
    mNextActionState = 0;
    mButton = button;
    cWeapon* weapon = HeldWeapon();
    // BUTTON_HELD counts as down too, so a button already held on entering this step winds up
    // without a new press.
    if (!IsDown(button) || weapon == nullptr) {
        return;
    }
    if (IsEmpty(weapon)) {
        BeginOutOfCharge(weapon, mAttack);
        mStep = STEP_OUT_OF_CHARGE;
        return;
    }
    WindUp(weapon, 0);
}

void cWeaponUseMelee::StepCharging(float dt, int32_t button) {
    mButton = button;
    cWeapon* weapon = HeldWeapon();
    if (weapon == nullptr) {
        Leave();
        return;
    }
    // BUTTON_IDLE also ends the charge, so the swing does not depend on seeing the release frame.
    // A partial charge is not passed on: the attack is the same after a short or a long wind-up.
    if (!IsDown(button)) {
        // The swing.
        SetGlow(0.0f);
        StopAnim(ANIM_WIND_UP, MELEE_WIND_UP_BLEND);
        weapon->SetModelAnim(cWeapon::ANIM_FIRING);
        weapon->SetActive(true, 0);
        StartAttack(weapon, mAttack);
        // Runs after the ANIM_FIRING request above, so for a bat the swing clip is the last one
        // asked for; other types are left with ANIM_FIRING.
        SetSwingAnim(weapon, mAttack);
        EndRumble(weapon);
        weapon->StopChargeEffects();
        mNextActionState = 1;
        mStep = STEP_SWINGING;
        return;
    }
    mNextActionState = 0;
    // With a charge time of 3.0 and 1.5 left, the glow is 1 - 1.5 / 3.0 = 0.5. A charge time of 0
    // would divide by zero, so it gives full glow instead.
    const float full = tweak::fChargeBaseballTime.GetFloat();
    mChargeTimer -= dt;
    // 0..1: the last frame of the wind-up takes the timer below 0.
    const float glow = full != 0.0f ? 1.0f - mChargeTimer / full : 1.0f;
    SetGlow(glow < 0.0f ? 0.0f : glow > 1.0f ? 1.0f : glow);
    // The test is strict: a timer at exactly 0 stays in this step for one more frame.
    if (mChargeTimer < 0.0f) {
        StopAnim(ANIM_WIND_UP, MELEE_WIND_UP_BLEND);
        PlayUpper(ANIM_CHARGED, 1.0f, MELEE_WIND_UP_BLEND, 0.0f, MELEE_CLIP_HOLD);
        weapon->StartSuperSwipeEffects();
        mStep = STEP_CHARGED;
    } else if (!IsPlaying(ANIM_WIND_UP)) {
        // The wind-up clip ended while charge time was left, so it starts again, this time with no
        // blend-in.
        StopAnim(ANIM_WIND_UP, MELEE_WIND_UP_BLEND);
        PlayUpper(ANIM_WIND_UP, 1.0f, 0.0f, 0.0f, MELEE_CLIP_HOLD);
        // Has to follow the SetGlow above, which would otherwise replace it with the timer's value
        // in the same frame.
        SetGlow(1.0f);
        ChargedRumble(weapon);
    }
}

void cWeaponUseMelee::StepCharged(int32_t button) {
    mNextActionState = 0;
    mButton = button;
    cWeapon* weapon = HeldWeapon();
    if (weapon == nullptr) {
        Leave();
        return;
    }
    if (IsDown(button)) {
        // The hold has no time limit: the clip is started again whenever it ends, for as long as
        // the button stays down.
        if (!IsPlaying(ANIM_CHARGED)) {
            StopAnim(ANIM_CHARGED, MELEE_WIND_UP_BLEND);
            PlayUpper(ANIM_CHARGED, 1.0f, 0.0f, 0.0f, MELEE_CLIP_HOLD);
        }
        // Called on each held frame, which passes the full duration again.
        ChargedRumble(weapon);
        return;
    }
    // The super swipe.
    StopAnim(ANIM_CHARGED, 0.0f);
    PlayUpper(ANIM_SUPER_SWIPE, 1.0f, 0.0f, 0.0f, 0.0f);
    weapon->StopChargeEffects();
    weapon->SetActive(true, 0);
    // Begins the use directly instead of through StartAttack, so the row's attack clip and attack
    // sound are not started; the clip above and the sound chosen by type below take their place.
    weapon->BeginUse(0, true);
    weapon->SetSuperSwipe(true);
    weapon->SetModelAnim(cWeapon::ANIM_SUPER_SWIPE);
    mStep = STEP_SUPER_SWIPE;
    EndRumble(weapon);
    if (weapon->GetType() == cWeaponTypeInfo::TYPE_BASEBALLBAT) {
        PlaySfx("SuperSwipeBaseballBat");
    } else if (weapon->GetType() == cWeaponTypeInfo::TYPE_CRICKETBAT) {
        PlaySfx("CricketSuperSwipe");
    }
    SetGlow(0.0f);
}

// Takes no button, so a press during the super swipe is not acted on here. Without a body model
// the clip never counts as playing, and the first call leaves.
void cWeaponUseMelee::StepSuperSwipe() {
    mNextActionState = 1;
    if (!IsPlaying(ANIM_SUPER_SWIPE)) {
        Leave();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Swinging

void cWeaponUseMelee::StepSwinging(int32_t button) {
    mButton = button;
    cWeapon* weapon = HeldWeapon();
    // RowOf and AttackAnim accept null and then yield -1, so this lookup can stand ahead of the
    // weapon check.
    const int32_t anim = AttackAnim(RowOf(weapon), mAttack);
    if (weapon == nullptr) {
        Leave();
        return;
    }
    // The end of the clip is handled before chaining, so a release on that frame leaves instead of
    // queuing another attack.
    if (!IsPlaying(anim)) {
        if (IsDown(button)) {
            WindUp(weapon, 1);
        } else {
            Leave();
        }
        return;
    }
    // A bat swings on release, so chaining also waits for the release: the button has to go down
    // and up again while the clip plays. mNextActionState stays 1 meanwhile.
    if (button == BUTTON_RELEASED && !IsEmpty(weapon) && weapon->CanChainAttack(mAttack, UpperTime(anim))) {
        mStep = STEP_CHAINED;
    }
}

void cWeaponUseMelee::StepSwing() {
    // Null means either still waiting or already left. In the second case Leave has set
    // STEP_READY, so mStep must not be written here.
    cWeapon* weapon = StepChainedAttack(mAttack);
    if (weapon != nullptr) {
        SetSwingAnim(weapon, mAttack);
        mStep = STEP_SWINGING;
    }
}

void cWeaponUseMelee::SetSwingAnim(cWeapon* weapon, int32_t attack) {
    if (IsUseBat(weapon)) {
        // Attack 0 takes the first swing; any other index takes the second.
        weapon->SetModelAnim(attack == 0 ? cWeapon::ANIM_SWING_1 : cWeapon::ANIM_SWING_2);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Leaving, the rumble and the glow

bool cWeaponUseMelee::IsBusy() { return IsPlaying(AttackAnim(RowOf(HeldWeapon()), mAttack)); }

void cWeaponUseMelee::Cancel() {
    // The clip is looked up before Leave, which sets mAttack to 0 and would make a chained
    // attack's clip impossible to find.
    StopAnim(AttackAnim(RowOf(HeldWeapon()), mAttack), MELEE_WIND_UP_BLEND);
    Leave();
}

// Does not stop the attack's own clip; Cancel does that first. StepChainedAttack in the base class
// also ends up here through the virtual call.
void cWeaponUseMelee::Leave() {
    cWeapon* weapon = HeldWeapon();
    if (weapon != nullptr) {
        weapon->SetActive(false, 0);
        weapon->SetSuperSwipe(false);
        weapon->StopChargeEffects();
    }
    StopAnim(ANIM_WIND_UP, 0.0f);
    StopAnim(ANIM_CHARGED, 0.0f);
    StopAnim(ANIM_SUPER_SWIPE, 0.0f);
    SetGlow(0.0f);
    // With no weapon held, the pad is found through the body's owner, so the rumble can still be
    // ended.
    EndRumble(weapon);
    mNextActionState = 0;
    mStep = STEP_READY;
    mAttack = 0;
}

void cWeaponUseMelee::ChargedRumble(const cWeapon* weapon) {
    cWeaponGameLink* game = GameLink();
    const int32_t pad = PadOf(weapon);
    if (game == nullptr || pad < 0) {
        return;
    }
    // Everything but a baseball bat, no weapon included, takes the cricket values.
    const bool baseball = weapon != nullptr && weapon->GetType() == cWeaponTypeInfo::TYPE_BASEBALLBAT;
    const float strength = baseball ? tweak::fBaseballChargedRumbleIntensity.GetFloat()
                                    : tweak::fCricketChargedRumbleIntensity.GetFloat();
    const float seconds =
        baseball ? tweak::fBaseballChargedRumbleTime.GetFloat() : tweak::fCricketChargedRumbleTime.GetFloat();
    // A negative mRumble means none has been started. EndRumble keeps the number, so a later
    // charge updates the same rumble; Init sets it back to -1.
    if (mRumble < 0) {
        mRumble = game->StartRumble(pad, strength, seconds);
    } else {
        game->UpdateRumble(pad, mRumble, strength, seconds);
    }
}

void cWeaponUseMelee::EndRumble(const cWeapon* weapon) {
    cWeaponGameLink* game = GameLink();
    const int32_t pad = PadOf(weapon);
    if (game != nullptr && pad >= 0 && mRumble >= 0) {
        // Ends the rumble by updating it to strength 0, not by a separate stop call.
        game->UpdateRumble(pad, mRumble, 0.0f, MELEE_RUMBLE_END_TIME);
    }
}

void cWeaponUseMelee::SetGlow(float glow) {
    if (cPlayerBodyOwner* owner = mpBody != nullptr ? mpBody->GetOwner() : nullptr) {
        owner->SetChargeGlow(glow);
    }
}
