#pragma once

#include <cstdint>

#include "game/player/body/cWeaponUseState.h"

/*
===============================================================================

    cWeaponUseMelee

    The use of a bat (BASEBALLBAT, CRICKETBAT): a bat swings on release.
    Pressing winds up (clip 104, the weapon's charge effects, step 6);
    letting go swings attack k (the weapon on, its clip on the upper body,
    the bat model's swing 5 or 6) and keeps the body busy while the swing
    plays. Letting go again inside the row's chain window (within 0.4 s of
    the first swing) queues the other attack, which starts when the swing
    ends (or at once past the row's chain time). A button still down when
    a swing ends winds up again.

    Held for fChargeBaseballTime (3.0 s) the bat is charged: the charged
    hold (105, the super-swipe effects, step 3); letting go then is the
    super swipe (106, the weapon's use begun as a super swipe,
    "SuperSwipeBaseballBat" or "CricketSuperSwipe"), after which the bat
    is left (step 0). While winding up and charged the charged rumble runs
    on the holder's pad (fBaseballChargedRumble... or fCricketCharged...).

    The charge glow (0..1, rising with the wind-up, 1 for the frame the
    wind-up clip starts again) is one value for both players, kept by the
    player manager for the in-game display; 0 after every swing and leave.

    Steps: 0 ready, 6 charging, 3 charged, 4 super swipe, 1 swinging,
    2 chained, 5 out of charge (the shared ending: left only by Leave or
    Cancel). Leave: weapon off, super swipe cleared, charge effects
    stopped, 104 to 106 stopped at once, glow 0, rumble ended, next action
    state 0, step 0, attack 0. Cancel stops attack k's clip (0.1) first.
    IsBusy: attack k's clip plays.

        bat.Init(&inventory, &body);
        bat.Update(dt, cWeaponUseState::BUTTON_PRESSED);    // winding up
        bat.Update(dt, cWeaponUseState::BUTTON_RELEASED);   // swinging attack 0

===============================================================================
*/
class cWeaponUseMelee final : public cWeaponUseState {
public:
    static constexpr int32_t STEP_READY = 0;
    static constexpr int32_t STEP_SWINGING = 1;
    static constexpr int32_t STEP_CHAINED = 2;
    static constexpr int32_t STEP_CHARGED = 3;
    static constexpr int32_t STEP_SUPER_SWIPE = 4;
    static constexpr int32_t STEP_OUT_OF_CHARGE = 5;
    static constexpr int32_t STEP_CHARGING = 6;
    // Character clips.
    static constexpr int32_t ANIM_WIND_UP = 104;
    static constexpr int32_t ANIM_CHARGED = 105;
    static constexpr int32_t ANIM_SUPER_SWIPE = 106;

    void Init(cWeaponInventory* inventory, cPlayerCharacter* body) override {
        cWeaponUseState::Init(inventory, body);
        mAttack = 0;
        mRumble = -1;
    }
    void Update(float dt, int32_t button) override;
    bool IsBusy() override;
    void Cancel() override;
    void Leave() override;

    int32_t GetAttack() const { return mAttack; }
    float GetChargeTimer() const { return mChargeTimer; }
    int32_t GetRumble() const { return mRumble; }

private:
    void StepReady(int32_t button);
    void StepCharging(float dt, int32_t button);
    void StepCharged(int32_t button);
    void StepSuperSwipe();
    void StepSwinging(int32_t button);
    void StepSwing();
    void WindUp(cWeapon* weapon, int32_t nextActionState);
    void ChargedRumble(const cWeapon* weapon);
    void EndRumble(const cWeapon* weapon);
    // The bat model's swing for attack k (5, or 6 for the second).
    static void SetSwingAnim(cWeapon* weapon, int32_t attack);
    void SetGlow(float glow);

    int32_t mAttack = 0;
    float mChargeTimer = 0.0f;
    int32_t mRumble = -1;
};
