/*
 * Keeps a body's borrowed model and turns the owner's controls into a move vector. Init ties the
 * body to its owner and pool, and until then the null owner keeps UpdateMoveVector at zero. The
 * two locks share one captured facing, taken from the move heading at the moment of locking, so
 * the heading has to be set before a lock is turned on.
 */
#include "game/player/cPlayerCharacter.h"

#include <cmath>
#include <numbers>

#include "game/core/assets/cModelPool.h"
#include "game/player/cPlayer.h"
#include "game/player/cPlayerBinding.h"
#include "game/player/cPlayerTweakables.h"
#include "game/player/character/cModelInstance.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"

using namespace VRDX;

// Only forgets the pointers; a model still held must go back through Release first.
void cPlayerCharacter::Reset() {
    mpModel = nullptr;
    mpModels = nullptr;
    mpOwner = nullptr;
    mpInventory = nullptr;
    mSelf = cPoolHandle<cEntity>();
    mMoveHeading = 0.0f;
    mMoveSpeed = 0.0f;
    mMoveVector = PVector3(0.0f);
    mPosition = PVector3(0.0f);
    mPreviousPosition = PVector3(0.0f);
    mBase = PTransform3::identity();
    mActionState = STATE_NORMAL;
    mMaximumSpeed = 0.0f;
    mStrafeLock = 0;
    mAimLock = 0;
    mLockedFacing = PVector3(0.0f);
    mLockedHeading = 0.0f;
}

void cPlayerCharacter::Init(cPlayer* owner, cWeaponInventory* inventory, const cPoolHandle<cEntity>& self,
                            cModelPool* models) {
    // Release has to come before Reset, which nulls both the model and its pool. In the other
    // order a second Init would never give the old model back.
    Release();
    Reset();
    mpOwner = owner;
    mpInventory = inventory;
    mSelf = self;
    mMaximumSpeed = tweak::fMaximumPlayerSpeed.GetFloat();
    mpModels = models;
    mpModel = models != nullptr ? static_cast<cModelInstance*>(models->Pop()) : nullptr;
}

void cPlayerCharacter::Release() {
    if (mpModel != nullptr && mpModels != nullptr) {
        (void)mpModels->Push(mpModel);
    }
    // Cleared so that a second Release pushes nothing.
    mpModel = nullptr;
}

bool cPlayerCharacter::HasPlacedModel() const { return mpModel != nullptr && mpModel->GetNode() != nullptr; }

void cPlayerCharacter::CaptureFacing() {
    mLockedFacing = PVector3(std::cos(mMoveHeading), 0.0f, std::sin(mMoveHeading));
    mLockedHeading = mMoveHeading;
}

void cPlayerCharacter::SetStrafeLock(bool on) {
    // An aim lock already held owns the shared facing, so a strafe lock must not overwrite it.
    if (mAimLock == 0 && mStrafeLock == 0 && on) {
        CaptureFacing();
    }
    mStrafeLock = on ? 1 : 0;
}

void cPlayerCharacter::SetAimLock(bool on) {
    if (mAimLock == 0 && on) {
        CaptureFacing();
    }
    mAimLock = on ? 1 : 0;
}

void cPlayerCharacter::UpdateMoveVector(const PTransform3& rotation) {
    if (mpOwner == nullptr || mpOwner->AreControlsLocked() || mpOwner->IsOutOfPlay() ||
        mActionState == STATE_KICKING) {
        mMoveVector = PVector3(0.0f);
        return;
    }
    cPlayerInput* input = mpOwner->GetInput();
    // With no input record, even a mouse player falls through to the rotation and mMoveSpeed
    // below.
    if (input != nullptr && mpOwner->GetControlType() != cPlayer::CONTROL_PAD) {
        constexpr float pi = std::numbers::pi_v<float>;
        const bool up = input->GetAction(cTkInputDevice::ACTION_UP) > KEY_THRESHOLD;
        const bool down = input->GetAction(cTkInputDevice::ACTION_DOWN) > KEY_THRESHOLD;
        const bool left = input->GetAction(cTkInputDevice::ACTION_LEFT) > KEY_THRESHOLD;
        const bool right = input->GetAction(cTkInputDevice::ACTION_RIGHT) > KEY_THRESHOLD;
        // In this order; a later match overrides an earlier one.
        const struct {
            bool held;
            float angle;
        } keys[] = {
            {up, pi},
            {down, 0.0f},
            {left, -pi / 2.0f},
            {right, pi / 2.0f},
            {up && right, 3.0f * pi / 4.0f},
            {down && right, pi / 4.0f},
            {up && left, 5.0f * pi / 4.0f},
            {down && left, 7.0f * pi / 4.0f},
        };
        float speed = 0.0f;
        float angle = 0.0f;
        // Holding up and right matches three rows, pi, pi/2 and 3pi/4, and the last one stays.
        // Opposite keys do not cancel: up with down moves as down.
        for (const auto& key : keys) {
            if (key.held) {
                angle = key.angle;
                speed = mMaximumSpeed;
            }
        }
        // The angle turns a vector of fixed length, so diagonals are no faster than straight
        // moves. Up gives (0, 0, -speed), and no key leaves speed 0 and a zero vector.
        mMoveVector = PTransform3::rotationY(angle).transformVector(PVector3(0.0f, 0.0f, speed));
        return;
    }
    mMoveVector = rotation.transformVector(PVector3(0.0f, 0.0f, mMoveSpeed));
}
