#pragma once

#include <cstdint>

#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundEvent.h"

class cModelInstance;
class cPlayerBodyOwner;
class cPropsRole;
class cPlayerCharacter;
class cWeapon;
class cWeaponGameLink;
class cWeaponInventory;
struct cWeaponTypeInfo;

/*
===============================================================================

    cWeaponUseState

    How a body uses the weapon in its hand: one object per way of using a
    weapon (single shot, continuous, throw, brain gun, melee), all five
    held inside the body. The body makes the object of the held weapon's
    use class current and, in its action states 0 and 1, hands it the frame
    time and the button of the weapon's inventory class each frame; the
    object answers with the body's next action state (GetNextActionState):
    0, the body may switch weapon classes, or 1, the weapon is busy.

    Button codes (not flags): BUTTON_PRESSED 0, BUTTON_RELEASED 1,
    BUTTON_HELD 2, BUTTON_IDLE 3.

    The twelve operations, in this order: Init (inventory, body), Update
    (dt, button), Release, Interrupt (a hit), End (death; final when no
    life is left), IsBusy (a weapon switch must wait), Cancel (the weapon
    was used up or dropped), Leave (the body leaves this use), Reset (keep:
    true for an immediate class switch), Tick (background work while the
    body puts weapons away and takes them out), BendLoopPitch, StopLoops.
    The bodies here are empty: Release answers true, IsBusy false, and the
    next action state stays 0. The use classes fill in their own:
    cWeaponUseSingleShot, cWeaponUseContinuous and cWeaponUseMelee in
    files of their own; throw and brain gun below (cWeaponUseThrow.cpp,
    cWeaponUseBrainGun.cpp).

    What the classes share (protected): the held weapon and its type row,
    the body's upper body (network 1) by animation id, the sounds of the
    weapon manager's game link, starting attack k (the weapon's use begun,
    the attack's clip on the upper body, its sound), the next attack of a
    chain (the melee and single-shot chains) and the out-of-charge
    ending: the weapon off, the best other weapon of its class pending,
    the row's out-of-charge sound and clip; the wait then ends when that
    clip does (weapon off, next action state 0) and is left only through
    Leave or Cancel.

        body.GetUseState()->Update(dt, body.GetUseButton());
        const int32_t next = body.GetUseState()->GetNextActionState();

===============================================================================
*/
class cWeaponUseState {
public:
    static constexpr int32_t BUTTON_PRESSED = 0;
    static constexpr int32_t BUTTON_RELEASED = 1;
    static constexpr int32_t BUTTON_HELD = 2;
    static constexpr int32_t BUTTON_IDLE = 3;

    virtual void Init(cWeaponInventory* inventory, cPlayerCharacter* body) {
        mButton = BUTTON_IDLE;
        mNextActionState = 0;
        mpInventory = inventory;
        mpBody = body;
        mStep = 0;
    }
    virtual void Update(float dt, int32_t button) {}
    virtual bool Release() { return true; }
    virtual void Interrupt() {}
    virtual void End(bool final) {}
    virtual bool IsBusy() { return false; }
    virtual void Cancel() {}
    virtual void Leave() {}
    virtual void Reset(bool keep) {}
    virtual void Tick(float dt) {}
    virtual void BendLoopPitch(float pitch, float time) {}
    virtual void StopLoops() {}

    int32_t GetButton() const { return mButton; }
    int32_t GetNextActionState() const { return mNextActionState; }
    int32_t GetStep() const { return mStep; }
    cWeaponInventory* GetInventory() const { return mpInventory; }
    cPlayerCharacter* GetBody() const { return mpBody; }

protected:
    ~cWeaponUseState() = default;

    static bool IsDown(int32_t button) { return button == BUTTON_PRESSED || button == BUTTON_HELD; }
    // The inventory's held weapon (null: none) and the type row of a weapon (null: none or no type).
    cWeapon* HeldWeapon() const;
    static const cWeaponTypeInfo* RowOf(const cWeapon* weapon);
    // Charge count 0 (an unlimited weapon is never empty).
    static bool IsEmpty(const cWeapon* weapon);
    // Attack k's clip, blend-in and blend-out of the row (-1 and 0 outside its attacks).
    static int32_t AttackAnim(const cWeaponTypeInfo* row, int32_t attack);
    static float AttackBlendIn(const cWeaponTypeInfo* row, int32_t attack);
    static float AttackBlendOut(const cWeaponTypeInfo* row, int32_t attack);
    // The body's model (null: none; every animation call is then skipped and nothing plays).
    cModelInstance* BodyModel() const;
    bool IsPlaying(int32_t id) const;
    void PlayUpper(int32_t id, float weight, float blendIn, float blendOut, float hold);
    void StopAnim(int32_t id, float blend);
    // The clip's unclamped time on the upper body; -1 when it does not play.
    float UpperTime(int32_t id) const;
    // The weapon manager's game link (the inventory's manager); null: no sounds, no rumble.
    cWeaponGameLink* GameLink() const;
    void PlaySfx(const char* name);
    // The weapon's holder, else the body's owner (null: neither); PadOf answers its pad, -1 without one.
    cPlayerBodyOwner* HolderOf(const cWeapon* weapon) const;
    int32_t PadOf(const cWeapon* weapon) const;
    // The weapon manager's props role (the inventory's manager); null: no props are made.
    cPropsRole* Props() const;
    // The weapon's use begun (attack, no super swipe), attack k's clip on the upper body, its sound.
    void StartAttack(cWeapon* weapon, int32_t attack);
    // The next attack of a chain, one frame of it: a late press stops attack's clip at once, otherwise the
    // wait goes on while the clip plays; then attack moves on to the row's next one (round its attacks) and
    // starts. Answers the weapon once the next attack has started; null while waiting, and null after
    // Leave when no weapon or type row is held.
    cWeapon* StepChainedAttack(int32_t& attack);
    // The out-of-charge ending with attack k's blends; next action state 1.
    void BeginOutOfCharge(cWeapon* weapon, int32_t attack);
    // The out-of-charge wait: true once the row's out-of-charge clip has ended (weapon off, next state 0).
    bool WaitOutOfCharge();

    int32_t mButton = BUTTON_IDLE;
    int32_t mNextActionState = 0;
    cWeaponInventory* mpInventory = nullptr;
    cPlayerCharacter* mpBody = nullptr;
    int32_t mStep = 0;
};

// DYNAMITE and the other throwables: the hold time sets the throw's speed. Steps: 0 aiming, 1 releasing (the
// throw clip runs to the row's throw delay), 2 recovering (0.15 s, then the next stick or the primary weapon).
// The hold time is kept across throws; Init and Reset clear it. The answer is 1 while ready, else 0.
class cWeaponUseThrow final : public cWeaponUseState {
public:
    static constexpr int32_t STEP_AIM = 0;
    static constexpr int32_t STEP_RELEASE = 1;
    static constexpr int32_t STEP_RECOVER = 2;

    void Init(cWeaponInventory* inventory, cPlayerCharacter* body) override {
        cWeaponUseState::Init(inventory, body);
        mReleaseTimer = 0.0f;
        mReady = 1;
        mHoldTime = 0.0f;
    }
    void Update(float dt, int32_t button) override;
    void Interrupt() override { FinishEarly(); }
    void End(bool final) override { FinishEarly(); }
    bool IsBusy() override { return mReady == 0; }
    void Reset(bool keep) override;

    // Spawns the thrown prop (null pool: the charge is still taken and the stick hidden), launches it along the
    // holder's motion and takes one charge.
    void ThrowDynamite();
    // An interrupted release: the stick goes at once, then FinishThrow.
    void ThrowNow();
    // Ends a throw early: the clip stopped, the next stick shown or the weapon given up; step 0, not ready.
    void FinishThrow();

    float GetHoldTime() const { return mHoldTime; }
    float GetReleaseTimer() const { return mReleaseTimer; }
    bool IsReady() const { return mReady != 0; }

private:
    void StepAim(float dt, int32_t button);
    void StepRelease(float dt);
    void StepRecover(float dt, int32_t button);
    void FinishEarly();

    float mReleaseTimer = 0.0f;
    uint8_t mReady = 1;
    float mHoldTime = 0.0f;
};

// BRAINGUN: sucks while the button is down until the weapon holds a brain (clip 84), then fires it as a bait prop
// on the first frame with the button up once 84 has ended (clip 85). The step is whether it is sucking. A loaded
// brain survives Reset(true); Reset(false), Cancel and a final End forget it.
class cWeaponUseBrainGun final : public cWeaponUseState {
public:
    static constexpr int32_t ANIM_BRAIN_CAUGHT = 84;
    static constexpr int32_t ANIM_BRAIN_FIRED = 85;
    static constexpr int32_t MODEL_ANIM_CAUGHT = 3;     // the brain gun's own model clips
    static constexpr int32_t MODEL_ANIM_FIRED = 4;

    void Init(cWeaponInventory* inventory, cPlayerCharacter* body) override {
        cWeaponUseState::Init(inventory, body);
        mLoopSound = cTkSoundHandle();
        mBrainLoaded = 0;
        mBrainFired = 0;
        mRumble = -1;
    }
    void Update(float dt, int32_t button) override;
    void Interrupt() override;
    void End(bool final) override;
    bool IsBusy() override;
    void Cancel() override;
    void Reset(bool keep) override;
    void Tick(float dt) override;

    void CheckBrainCaught();
    void StepSuck();
    void Fire();
    void StepAfterFire();

    bool IsSucking() const { return mStep != 0; }
    bool IsBrainLoaded() const { return mBrainLoaded != 0; }
    bool IsBrainFired() const { return mBrainFired != 0; }
    int32_t GetUpperAnim() const { return mUpperAnim; }
    int32_t GetRumble() const { return mRumble; }
    const cTkSoundHandle& GetLoopSound() const { return mLoopSound; }

private:
    void StartSuck();
    void SuckStep();
    void StopSuck();
    // Both clips stopped at once, the weapon off, not sucking.
    void HardStop();
    void ForgetBrain();
    void EndRumble();
    void StopLoop();

    int32_t mUpperAnim = 0;
    cTkSoundHandle mLoopSound;
    uint8_t mBrainLoaded = 0;
    uint8_t mBrainFired = 0;
    int32_t mRumble = -1;
};
