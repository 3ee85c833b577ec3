#pragma once

#include <cstdint>

#include "game/player/body/cWeaponUseState.h"

/*
===============================================================================

    cWeaponUseSingleShot

    The use of a weapon that fires once per press (SHOTGUN): a press
    switches the weapon on and starts attack k (the weapon's use begun,
    its clip on the upper body, its sound); the body stays busy (next
    action state 1) while that clip plays, and a weapon switch waits for
    it (IsBusy). Holding the button fires nothing more. A press during the
    clip inside the row's chain window queues the next attack (k + 1
    modulo the row's attacks), which starts when the clip ends, or at once
    once the clip is past the row's chain time when the row takes late
    presses.

    Steps: 0 ready, 1 firing, 2 chained, 3 out of charge. A press with
    the weapon empty is the out-of-charge ending (the row's sound and
    clip, the best other weapon of the class pending) and its wait, left
    only by Leave or Cancel when the body changes weapon.

    Cancel stops attack k's clip (blend 0.1), then Leave: weapon off,
    super swipe cleared, next action state 0, step 0, attack 0.

        shotgun.Init(&inventory, &body);
        shotgun.Update(dt, cWeaponUseState::BUTTON_PRESSED);   // fires; next action state 1

===============================================================================
*/
class cWeaponUseSingleShot final : public cWeaponUseState {
public:
    static constexpr int32_t STEP_READY = 0;
    static constexpr int32_t STEP_FIRING = 1;
    static constexpr int32_t STEP_CHAINED = 2;
    static constexpr int32_t STEP_OUT_OF_CHARGE = 3;

    void Init(cWeaponInventory* inventory, cPlayerCharacter* body) override {
        cWeaponUseState::Init(inventory, body);
        mAttack = 0;
    }
    void Update(float dt, int32_t button) override;
    bool IsBusy() override;
    void Cancel() override;
    void Leave() override;

    int32_t GetAttack() const { return mAttack; }

private:
    void StepReady(int32_t button);
    void StepFiring(int32_t button);
    void StepChain();

    int32_t mAttack = 0;
};
