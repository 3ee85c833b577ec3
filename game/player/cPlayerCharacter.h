#pragma once

#include <cstdint>

#include "engine/scene/math/PTransform3.h"
#include "engine/scene/math/PVector3.h"
#include "heaps/cPoolHandle.h"

class cEntity;
class cModelInstance;
class cModelPool;
class cPlayer;
class cWeaponInventory;

/*
===============================================================================

    cPlayerCharacter

    A player's body: the character model it shows (taken from the player
    manager's character pool at Init, given back at Release; null when the
    pool had none), where it is and where it is heading, and its action
    state. So far it holds what the movement and aim read and write: the
    move heading (radians about +y, 0 facing +z), move speed and move
    vector, the maximum speed, and the two facing locks.

    Locks: turning the strafe lock on (while neither lock is held) or the
    aim lock on (while it is not held) captures the locked facing
    (cos h, 0, sin h) and the locked heading h from the move heading; a
    lock that is already held, or a strafe lock under a held aim lock,
    only stores its flag.

    UpdateMoveVector sets the move vector from the rotation given (about
    the vertical axis) and the move speed, or, in mouse and keyboard
    control, from the direction keys: each of up, down, left, right,
    up+right, down+right, up+left, down+left held above 0.2 sets its angle
    (pi, 0, -pi/2, pi/2, 3pi/4, pi/4, 5pi/4, 7pi/4) at full maximum speed,
    the later match winning. Locked controls, a player out of play or a
    kick stand still.

        body.Init(player, &inventory, self, &characterPool);
        body.SetStrafeLock(true);
        body.UpdateMoveVector(VRDX::PTransform3::rotationY(body.GetMoveHeading()));

===============================================================================
*/
class cPlayerCharacter {
public:
    // Action states.
    static constexpr int32_t STATE_NORMAL = 0;
    static constexpr int32_t STATE_WEAPON_BUSY = 1;
    static constexpr int32_t STATE_KICKING = 5;

    // The direction keys' test and angles.
    static constexpr float KEY_THRESHOLD = 0.2f;

    void Reset();
    // Maximum speed from fMaximumPlayerSpeed, state normal, nothing moving, both locks off; the model from
    // the pool (null when it has none or there is no pool).
    void Init(cPlayer* owner, cWeaponInventory* inventory, const cPoolHandle<cEntity>& self, cModelPool* models);
    // The model back to its pool.
    void Release();
    // The body's locomotion and action states (their Parts come later): nothing yet.
    void UpdateLocomotion(float dt) {}

    void UpdateMoveVector(const VRDX::PTransform3& rotation);
    void SetStrafeLock(bool on);
    void SetAimLock(bool on);

    cModelInstance* GetModel() const { return mpModel; }
    // A model with a node: one that is drawn and placed.
    bool HasPlacedModel() const;
    float GetMoveHeading() const { return mMoveHeading; }
    void SetMoveHeading(float heading) { mMoveHeading = heading; }
    float GetMoveSpeed() const { return mMoveSpeed; }
    void SetMoveSpeed(float speed) { mMoveSpeed = speed; }
    const VRDX::PVector3& GetMoveVector() const { return mMoveVector; }
    float GetMaximumSpeed() const { return mMaximumSpeed; }
    void SetMaximumSpeed(float speed) { mMaximumSpeed = speed; }
    const VRDX::PVector3& GetPosition() const { return mPosition; }
    void SetPosition(const VRDX::PVector3& position) {
        mPosition = position;
        mPreviousPosition = position;
    }
    const VRDX::PTransform3& GetBaseTransform() const { return mBase; }
    int32_t GetActionState() const { return mActionState; }
    void SetActionState(int32_t state) { mActionState = state; }
    bool IsStrafeLocked() const { return mStrafeLock != 0; }
    bool IsAimLocked() const { return mAimLock != 0; }
    void ClearStrafeLock() { mStrafeLock = 0; }
    void ClearAimLock() { mAimLock = 0; }
    const VRDX::PVector3& GetLockedFacing() const { return mLockedFacing; }
    float GetLockedHeading() const { return mLockedHeading; }

private:
    void CaptureFacing();

    cModelInstance* mpModel = nullptr;          // the current model
    cModelPool* mpModels = nullptr;             // where it came from
    cPlayer* mpOwner = nullptr;
    cWeaponInventory* mpInventory = nullptr;
    cPoolHandle<cEntity> mSelf;
    float mMoveHeading = 0.0f;
    float mMoveSpeed = 0.0f;
    VRDX::PVector3 mMoveVector = VRDX::PVector3(0.0f);
    VRDX::PVector3 mPosition = VRDX::PVector3(0.0f);
    VRDX::PVector3 mPreviousPosition = VRDX::PVector3(0.0f);
    VRDX::PTransform3 mBase = VRDX::PTransform3::identity();    // the facing, its translation the position
    int32_t mActionState = STATE_NORMAL;
    float mMaximumSpeed = 0.0f;
    uint8_t mStrafeLock = 0;
    uint8_t mAimLock = 0;
    VRDX::PVector3 mLockedFacing = VRDX::PVector3(0.0f);
    float mLockedHeading = 0.0f;
};
