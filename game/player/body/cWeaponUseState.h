#pragma once

#include <cstdint>

class cPlayerCharacter;
class cWeaponInventory;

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
    next action state stays 0. The use classes fill in their own.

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

    int32_t mButton = BUTTON_IDLE;
    int32_t mNextActionState = 0;
    cWeaponInventory* mpInventory = nullptr;
    cPlayerCharacter* mpBody = nullptr;
    int32_t mStep = 0;
};

// SHOTGUN.
class cWeaponUseSingleShot final : public cWeaponUseState {
public:
    void Init(cWeaponInventory* inventory, cPlayerCharacter* body) override {
        cWeaponUseState::Init(inventory, body);
        mAttack = 0;
    }

protected:
    int32_t mAttack = 0;
};

// GUN, PLANK, LAWNMOWER, CHAINSAW, GATLINGUN, MACHINEGUN, FLAMETHROWER, DANCEGUN.
class cWeaponUseContinuous final : public cWeaponUseState {
public:
    void Init(cWeaponInventory* inventory, cPlayerCharacter* body) override {
        cWeaponUseState::Init(inventory, body);
        mFiring = 0;
        mStopRequested = 0;
        mStopping = 0;
        mpLoopSound = nullptr;
        mLoopSerial = 0;
        mLoopValue = 0.0f;
        mLoopWanted = 0;
        mPitchBending = 0;
        mPitchBendLeft = 0.0f;
    }
    bool Release() override {
        Reset(true);
        return true;
    }
    // Stops or restarts the loop sound around the gameplay's pause.
    virtual void SetLoopStopped(bool stopped) {}

protected:
    uint8_t mFiring = 0;
    uint8_t mStopRequested = 0;
    int32_t mUpperAnim = 0;
    uint8_t mStopping = 0;
    void* mpLoopSound = nullptr;            // the loop sound event and its serial
    uint32_t mLoopSerial = 0;
    float mLoopValue = 0.0f;
    uint8_t mLoopWanted = 0;
    uint8_t mPitchBending = 0;
    float mPitchBendLeft = 0.0f;
};

// DYNAMITE.
class cWeaponUseThrow final : public cWeaponUseState {
public:
    void Init(cWeaponInventory* inventory, cPlayerCharacter* body) override {
        cWeaponUseState::Init(inventory, body);
        mReleaseTimer = 0.0f;
        mReady = 1;
        mHoldTime = 0.0f;
    }

protected:
    float mReleaseTimer = 0.0f;
    uint8_t mReady = 1;
    float mHoldTime = 0.0f;
};

// BRAINGUN. The step is whether it is sucking.
class cWeaponUseBrainGun final : public cWeaponUseState {
public:
    void Init(cWeaponInventory* inventory, cPlayerCharacter* body) override {
        cWeaponUseState::Init(inventory, body);
        mpLoopSound = nullptr;
        mLoopSerial = 0;
        mBrainLoaded = 0;
        mBrainFired = 0;
        mRumble = -1;
    }

protected:
    int32_t mUpperAnim = 0;
    void* mpLoopSound = nullptr;            // the loop sound event and its serial
    uint32_t mLoopSerial = 0;
    uint8_t mBrainLoaded = 0;
    uint8_t mBrainFired = 0;
    int32_t mRumble = -1;
};

// BASEBALLBAT, CRICKETBAT.
class cWeaponUseMelee final : public cWeaponUseState {
public:
    void Init(cWeaponInventory* inventory, cPlayerCharacter* body) override {
        cWeaponUseState::Init(inventory, body);
        mAttack = 0;
        mRumble = -1;
    }

protected:
    int32_t mAttack = 0;
    float mChargeTimer = 0.0f;
    int32_t mRumble = -1;
};
