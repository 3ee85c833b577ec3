// The body's locomotion: the loop of the move speed and its pace, the tint, the move with the animation's root
// motion, the facing (with the aim lock's automatic turning towards the nearest zombie), the footfalls and the
// speed trail. One call a frame (UpdateLocomotion), from the player's update.

#include <cmath>
#include <numbers>

#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/nodes/PNode.h"
#include "game/core/assets/cEffectPlacement.h"
#include "game/core/entity/cEntityBinding.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cEffectInstance.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cZombieRoles.h"
#include "game/player/body/cPlayerCharacter.h"
#include "game/player/binding/cPlayerBinding.h"
#include "game/player/binding/cPlayerBodyOwner.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/body/cWeaponInventory.h"
#include "game/player/character/cModelInstance.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

using namespace VRDX;

namespace {

constexpr float LOCO_TWO_PI = 2.0f * std::numbers::pi_v<float>;
// A clip whose natural speed lies within this of 0 plays at rate 1.
constexpr float LOCO_TINY_NATURAL_SPEED = 1.52587890625e-5f;        // 2^-16
// A direction whose squared length is within this is no direction.
constexpr float LOCO_TINY_DIRECTION = 2.3283064365386963e-10f;      // 2^-32
// Switching the locomotion loop: weight, blend-in, blend-out.
constexpr float LOCO_SWITCH_WEIGHT = 1.0f;
constexpr float LOCO_SWITCH_BLEND = 0.1f;
// The protection pulse: amplitude x sin(frequency x clock) + amplitude; halved each frame once over.
constexpr float LOCO_PULSE_AMPLITUDE = 4.0f;
constexpr float LOCO_PULSE_FREQUENCY = 16.0f;
// Automatic turning: the zombie slots asked, the first best score, the score per unit of distance, the turn's
// share per second.
constexpr int32_t LOCO_TURN_TARGETS = 100;
constexpr float LOCO_NO_SCORE = -1000000.0f;
constexpr float LOCO_SCORE_PER_UNIT = -0.001f;
constexpr float LOCO_TURN_RATE = 5.0f;
// The speed trail: shown above this move speed, its emission rate (multiplier - 1) x per-multiplier + base, this
// high above the model.
constexpr float LOCO_TRAIL_SPEED = 1.5f;
constexpr float LOCO_TRAIL_RATE_PER_MULTIPLIER = 20.0f;
constexpr float LOCO_TRAIL_BASE_RATE = 5.0f;
constexpr float LOCO_TRAIL_HEIGHT = 0.5f;

const cPlayerBinding* LocoBindingOf(const cPlayerBodyOwner* owner) {
    return owner != nullptr ? owner->GetBodyBinding() : nullptr;
}

// Facing: the base transform turned about +y by the heading; its translation stays the base's.
PTransform3 LocoFacing(const PTransform3& base, float heading) {
    return PTransform3::multiply(base, PTransform3::rotationY(heading));
}

} // namespace

int32_t cPlayerCharacter::GetLocomotionAnim(int32_t slot, const cWeapon* weapon) const {
    // The held weapon is the one whose loops SetLocomotionKind plays: the choice compares against the same ids.
    return HoldAnimOf(weapon != nullptr ? weapon : GetHeldWeapon(), slot);
}

void cPlayerCharacter::UpdateLocomotion(float dt) {
    const cPlayerBinding* binding = LocoBindingOf(mpOwner);

    // 1.
    const PTransform3 rotation = PTransform3::rotationY(mMoveHeading);

    // 2. The loop of the speed (strictly above a threshold to reach its slot) and its pace.
    float speed = 0.0f;
    float rate = 1.0f;
    if (mMovementAllowed != 0) {
        speed = mMoveSpeed;
        const int32_t kind = speed > mRunThreshold ? KIND_RUN : speed > mWalkThreshold ? KIND_WALK : KIND_IDLE;
        if (mLowerBodyLoop != GetLocomotionAnim(kind, nullptr)) {
            SetLocomotionKind(kind, LOCO_SWITCH_WEIGHT, LOCO_SWITCH_BLEND, LOCO_SWITCH_BLEND);
        }
        if (mLowerBodyLoop == GetLocomotionAnim(KIND_RUN, nullptr) ||
            mLowerBodyLoop == GetLocomotionAnim(KIND_WALK, nullptr)) {
            const float natural = mpModel != nullptr ? mpModel->GetNaturalSpeed(mLowerBodyLoop) : 0.0f;
            rate = std::fabs(natural) <= LOCO_TINY_NATURAL_SPEED ? 1.0f : speed / natural;
        } else {
            speed = 0.0f;
        }
    }

    // 3. The torso keeps its own pace while a one-shot plays on it.
    mRates[0] = rate;
    mRates[1] = rate;
    if (mpModel != nullptr) {
        mpModel->UpdateAnimation();
        mRates[1] = mpModel->GetOneShotWeight(1) > 0.0f ? 1.0f : rate;
        mpModel->SyncAnimTime(mRates[0], 0);
        mpModel->SyncAnimTime(mRates[1], 1);
    }

    // 4 to 7. The tint: the level's light, the hit flash in red, the protection pulse.
    const cLevel* level = cEntity::GetBinding().level;
    const PVector3 light = level != nullptr ? level->SampleLightColour(mPosition) : PVector3(0.0f);
    mHitFlash = mHitFlash > 0.0f ? mHitFlash - dt : 0.0f;
    if (mpOwner != nullptr && mSelf.IsValid() && mpOwner->IsProtected()) {
        mPulseClock += dt;
        mPulse = LOCO_PULSE_AMPLITUDE * std::sin(LOCO_PULSE_FREQUENCY * mPulseClock) + LOCO_PULSE_AMPLITUDE;
    } else {
        mPulse *= 0.5f;
    }
    if (mpModel != nullptr) {
        mpModel->SetAmbientColour(tweak::fPlayerAmbientR.GetFloat() + light.x + 2.0f * mHitFlash + mPulse,
                                  tweak::fPlayerAmbientG.GetFloat() + light.y + mPulse,
                                  tweak::fPlayerAmbientB.GetFloat() + light.z + mPulse);
    }

    // 8. The move vector. The direction keys move at full speed without setting the move speed, which the loop
    // above reads: the speed they move at is taken as the move speed, or a player on the keys would slide along
    // standing still.
    UpdateMoveVector(rotation);
    if (mpOwner != nullptr && mpOwner->GetInput() != nullptr && !mpOwner->IsPadControlled()) {
        mMoveSpeed = std::sqrt(mMoveVector.x * mMoveVector.x + mMoveVector.z * mMoveVector.z);
    }

    // 9.
    UpdateSpeedTrail(mMoveSpeed);

    // 10. Root motion: while a one-shot covers the lower body, the waist's travel in x and z moves the body; the
    // waist itself stays over the body's origin.
    PNode* waist = mpModel != nullptr ? mpModel->GetNamedNode(cModelInstance::NODE_LOWER_BODY) : nullptr;
    PMatrix4 local = waist != nullptr ? waist->getLocalMatrix() : PMatrix4::identity();
    const PVector4 translation = local.getCol(3);
    if (mpModel != nullptr && mpModel->IsOneShotDominant() && waist != nullptr) {
        if (dt > 0.0f) {
            const PVector3 travel((translation.x - mRootMotion[0]) / dt, 0.0f, (translation.z - mRootMotion[2]) / dt);
            mMoveVector = mMoveVector + rotation.transformVector(travel);
        }
        mRootMotion[0] = translation.x;
        mRootMotion[1] = translation.y;
        mRootMotion[2] = translation.z;
    } else {
        mRootMotion[0] = mRootMotion[1] = mRootMotion[2] = 0.0f;
    }
    if (waist != nullptr) {
        local.setCol(3, PVector4(0.0f, translation.y, 0.0f, translation.w));
        waist->setLocalMatrix(local);
    }

    // 11. The move through the level.
    PVector3 target = mPreviousPosition + mMoveVector * dt;
    ClampToPartner(target);
    PVector3 position = mPreviousPosition;
    cCollisionRole* collision = binding != nullptr ? binding->roles.collision : nullptr;
    if (collision != nullptr) {
        (void)collision->SweepMovePlayer(position, target);
    } else {
        position = target;
    }
    if (mpOwner != nullptr) {
        mpOwner->SetPosition(position);         // the entity, this body and the model
    } else {
        SetPosition(position);
    }
    mPreviousPosition = position;

    // 12. Facing.
    if (mStrafeLock != 0) {
        mFacing = LocoFacing(mBase, mLockedHeading);
    } else if (mAimLock != 0 && mMovementAllowed != 0) {
        UpdateAutomaticTurning(dt);
    } else {
        mFacing = PTransform3::multiply(mBase, rotation);
    }
    if (mpModel != nullptr) {
        mpModel->SetTransform(mFacing);
    }

    // 13 to 15.
    UpdateAction(dt);
    if (tweak::acPlayerFootfalls.GetString()[0] != '\0') {
        UpdateFootfalls();
    }
    if (mpGrabbingHands != nullptr) {
        mpGrabbingHands->UpdateAnimation();
    }
}

void cPlayerCharacter::UpdateAutomaticTurning(float dt) {
    // The zombie whose aim point lies nearest on the ground.
    cZombiesRole* zombies = cEntity::GetBinding().zombies;
    cZombieTarget targets[LOCO_TURN_TARGETS];
    const int32_t count = zombies != nullptr ? zombies->GetTurnTargets(targets, LOCO_TURN_TARGETS) : 0;
    const cZombieTarget* chosen = nullptr;
    float best = LOCO_NO_SCORE;
    for (int32_t i = 0; i < count && i < LOCO_TURN_TARGETS; ++i) {
        const float dx = targets[i].aimPoint.x - mPosition.x;
        const float dz = targets[i].aimPoint.z - mPosition.z;
        const float score = LOCO_SCORE_PER_UNIT * std::sqrt(dx * dx + dz * dz);
        if (score > best) {
            best = score;
            chosen = &targets[i];
        }
    }
    if (chosen != nullptr) {
        PVector3 d = chosen->position - mPosition;
        const float lengthSquared = d.lengthSquared();
        if (lengthSquared > LOCO_TINY_DIRECTION) {
            d = d / std::sqrt(lengthSquared);
            float a = std::acos(std::fmax(-1.0f, std::fmin(1.0f, d.z)));
            if (d.x <= 0.0f) {
                a = -a;
            }
            if (a < 0.0f) {
                a += LOCO_TWO_PI;
            }
            const float h = mLockedHeading;
            const float t1 = a - h;
            const float t2 = (LOCO_TWO_PI - a) + h;
            const float turn = t1 < t2 ? t1 : -t2;
            mLockedHeading = h + turn * dt * LOCO_TURN_RATE;
            mMoveHeading = mLockedHeading;
        }
    }
    mFacing = LocoFacing(mBase, mLockedHeading);
}

void cPlayerCharacter::UpdateFootfalls() {
    // 1.
    if (mLocomotionKind != KIND_WALK && mLocomotionKind != KIND_RUN) {
        mFootfallValid = 0;
        return;
    }
    // 2.
    const int32_t id = GetLocomotionAnim(mLocomotionKind, nullptr);
    if (id != mFootfallAnim) {
        mFootfallValid = 0;
    }
    mFootfallAnim = id;
    // 3.
    const float t = mpModel != nullptr ? mpModel->GetAnimTime(id, 0) : -1.0f;
    if (t < 0.0f) {
        return;
    }
    // 4. Each footfall the clip passed since the last frame, across its wrap too.
    const cPlayerBinding* binding = LocoBindingOf(mpOwner);
    if (mFootfallValid != 0 && mpInventory != nullptr && mpInventory->HasUsableWeapon()) {
        const cWeapon* weapon = GetHeldWeapon();
        int32_t row = mLocomotionKind - 1;
        if (weapon != nullptr && weapon->GetType() == cWeaponTypeInfo::TYPE_GATLINGUN) {
            row += 2;
        } else if (weapon != nullptr && weapon->GetType() == cWeaponTypeInfo::TYPE_LAWNMOWER) {
            row += 4;
        }
        const float p = mFootfallTime;
        for (const float f : FOOTFALL_TIMES[row]) {
            const bool passed = (p < f && f < t) || (t < p && (f < t || f > p));
            if (passed && binding != nullptr && binding->game != nullptr) {
                binding->game->PlaySfx(tweak::acPlayerFootfalls.GetString());
            }
        }
    }
    // 5.
    mFootfallTime = t;
    mFootfallValid = 1;
}

void cPlayerCharacter::UpdateSpeedTrail(float moveSpeed) {
    if (mpSpeedTrail == nullptr) {
        return;
    }
    float rate = 0.0f;
    if (moveSpeed > LOCO_TRAIL_SPEED && mSpeedTrailScale > 1.0f) {
        rate = (mSpeedTrailScale - 1.0f) * LOCO_TRAIL_RATE_PER_MULTIPLIER + LOCO_TRAIL_BASE_RATE;
        const PTransform3 facing = mpModel != nullptr ? mpModel->GetTransform() : mFacing;
        PMatrix4 place = PMatrix4::fromTransform3(facing);
        place.setCol(3, PVector4(facing.col[3].x, facing.col[3].y + LOCO_TRAIL_HEIGHT, facing.col[3].z, 1.0f));
        cEffectPlacement::SetTransform(mpSpeedTrail, place);
    }
    if (mpSpeedTrail->emitter != nullptr) {
        (void)mpSpeedTrail->emitter->setEmissionRate(rate);
    }
}
