#pragma once

#include <cstdint>

#include "game/player/body/cWeaponUseState.h"
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundEvent.h"

/*
===============================================================================

    cWeaponUseContinuous

    The use of a weapon that works while its button is down (GUN, PLANK,
    LAWNMOWER, CHAINSAW, GATLINGUN, MACHINEGUN, FLAMETHROWER, DANCEGUN):
    a press (or a held button while not firing) switches the weapon on and
    plays the row's start clip, or attack 0's, on the upper body; attack
    0's clip then repeats while it fires. Letting go asks for a stop:
    a row with a stop clip (GATLINGUN) plays it and keeps the body busy
    until it ends; any other stops at once with attack 0's blend-out, once
    more than that blend-out of the clip is left.

    Empty: a primary weapon's charge becomes 0 and its holder asks for a
    weapon switch (cPlayerBodyOwner::RequestWeaponSwitch); a secondary one stays in
    hand, switched off, flickering, its model showing its out-of-charge
    animation.

    The loop sound (Tick, also while the body puts weapons away and takes
    them out): loop mode 0 runs the row's loop sound while the weapon is
    held (parameter target 0.5 while on, 1.0 off and empty, else 0);
    loop mode 1 only while it fires or is empty (target 1.0 off and empty,
    else 0). The parameter moves towards its target at 10 a second up and
    5 a second down, never past it, and is written to the event's first
    parameter. BendLoopPitch bends the loop's pitch for a time; Tick
    (1000) ends any bend and moves the parameter straight to its target.
    Reset stops the loop (and forgets it), StopLoops and Release reset;
    SetLoopStopped stops or restarts it around a pause.

    Interrupt and End stop hard (weapon off, clips stopped at once) and
    end any bend; Cancel stops hard (a row with a stop clip keeps its next
    action state). IsBusy: attack 0's clip plays or the stop clip does.

        gatling.Init(&inventory, &body);
        gatling.Update(dt, cWeaponUseState::BUTTON_PRESSED);    // firing
        gatling.Update(dt, cWeaponUseState::BUTTON_RELEASED);   // the stop clip; busy until it ends
        gatling.SetLoopStopped(true);                           // the game paused

===============================================================================
*/
class cWeaponUseContinuous final : public cWeaponUseState {
public:
    static constexpr float LOOP_RISE = 10.0f;      // parameter units a second
    static constexpr float LOOP_FALL = 5.0f;

    void Init(cWeaponInventory* inventory, cPlayerCharacter* body) override {
        cWeaponUseState::Init(inventory, body);
        mFiring = 0;
        mStopRequested = 0;
        mStopping = 0;
        mLoopSound = cTkSoundHandle();
        mLoopValue = 0.0f;
        mLoopWanted = 0;
        mPitchBending = 0;
        mPitchBendLeft = 0.0f;
    }
    void Update(float dt, int32_t button) override;
    bool Release() override {
        Reset(true);
        return true;
    }
    void Interrupt() override;
    void End(bool final) override { Interrupt(); }
    bool IsBusy() override;
    void Cancel() override;
    void Reset(bool keep) override;
    void Tick(float dt) override;
    void BendLoopPitch(float pitch, float time) override;
    void StopLoops() override { Reset(true); }
    // Stops or restarts the loop sound around the gameplay's pause.
    void SetLoopStopped(bool stopped);

    bool IsFiring() const { return mFiring != 0; }
    bool IsStopRequested() const { return mStopRequested != 0; }
    bool IsStopping() const { return mStopping != 0; }
    int32_t GetUpperAnim() const { return mUpperAnim; }
    const cTkSoundHandle& GetLoopSound() const { return mLoopSound; }
    float GetLoopValue() const { return mLoopValue; }
    bool IsPitchBending() const { return mPitchBending != 0; }

private:
    void StartFiring();
    void StepFiring();
    void StepStopping();
    void HardStop();
    // The loop of mode 0 (held) and mode 1 (firing); false: no loop sound in the row, nothing more to do.
    bool UpdateLoopSound(const cWeapon* weapon, float& target);
    float UpdateFiringLoopSound(const cWeapon* weapon);
    void StartLoop(const char* name);
    void StopLoop();

    uint8_t mFiring = 0;
    uint8_t mStopRequested = 0;
    int32_t mUpperAnim = 0;
    uint8_t mStopping = 0;
    cTkSoundHandle mLoopSound;
    float mLoopValue = 0.0f;
    uint8_t mLoopWanted = 0;
    uint8_t mPitchBending = 0;
    float mPitchBendLeft = 0.0f;
};
