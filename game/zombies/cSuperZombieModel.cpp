/*
 * Drives the pooled body of a super zombie from set-up to release. TakeFromPool must succeed
 * first: it claims an instance and clears the motion state that Update then advances each frame.
 * Update picks idle or walk from the desired speed, paces the animation to match, times the
 * stomps, then moves, places and lights the body. ReleaseModels undoes the claim, so the live
 * count and the pool stay in step.
 */
#include "game/zombies/cSuperZombieModel.h"

#include <cmath>

#include "engine/scene/nodes/PNode.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/services/cWorldRoles.h"
#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombieBinding.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

namespace {

constexpr float SUPER_MODEL_BLEND = 0.1f;

} // namespace

bool cSuperZombieModel::TakeFromPool() {
    mSuperIdle = ANIM_SUPER_IDLE;
    cModelPool* pool = mpContext != nullptr ? mpContext->supers : nullptr;
    // A missing context, a missing pool and an empty pool all end here as null, before anything is
    // counted, so a failed take needs no release.
    mpInstance = pool != nullptr ? static_cast<cModelInstance*>(pool->Pop()) : nullptr;
    if (mpInstance == nullptr) {
        return false;
    }
    mpInstance->CreateAnimInstances();
    CountLiveModel(1);
    mLocal = PTransform3::fromMatrix4(pool->GetTemplateMatrix());
    // Only the template's translation is replaced; the rest of its transform is kept.
    mLocal.setTranslation(mPrevious);
    mWorld = mLocal;
    mpInstance->SetTransform(mWorld);
    mSuperAnimation = mSuperIdle;
    mCurrentAnimation = mSuperIdle;
    (void)mpInstance->PlayAnimLoop(mSuperIdle, 1.0f, SUPER_MODEL_BLEND, SUPER_MODEL_BLEND);
    mRate = mRateCopy = 1.0f;
    mMoving = 1;
    mPushVelocity = PVector3(0.0f);
    mSecondPushVelocity = PVector3(0.0f);
    mStompTimer = 0.0f;
    mKind = 5;
    mMaxRunSpeed = tweak::fMaximumZombieSpeed.GetFloat();
    mMaxWalkSpeed = tweak::fMaximumZombieWalkSpeed.GetFloat();
    mMinWalkSpeed = tweak::fMinimumZombieWalkSpeed.GetFloat();
    mpInstance->SetAttachmentsVisible(true, true, false, false, false);
    return true;
}

void cSuperZombieModel::Update(float dt) {
    // A NaN would fail the tiny-speed test below, select the walk and then spread into the
    // position.
    if (std::isnan(mDesiredSpeed)) {
        mDesiredSpeed = 0.0f;
    }
    auto fadeTo = [this](int32_t animation) {
        // Acts only on a change, since Update calls this every frame and would otherwise restart
        // the loop.
        if (mSuperAnimation != animation) {
            if (mpInstance != nullptr) {
                mpInstance->FadeOutAnim(mSuperAnimation, SUPER_MODEL_BLEND);
                (void)mpInstance->PlayAnimLoop(animation, 1.0f, SUPER_MODEL_BLEND, SUPER_MODEL_BLEND);
            }
            mSuperAnimation = animation;
            mCurrentAnimation = animation;
        }
    };
    float rate = 1.0f;
    if (mMoving) {
        if (std::fabs(mDesiredSpeed) <= TINY_SPEED) {
            mStompTimer = 0.0f;
            fadeTo(mSuperIdle);
        } else {
            mStompTimer += dt;
            fadeTo(ANIM_SUPER_WALK);
        }
        // Read after the fade, so the natural speed belongs to the animation just chosen.
        const float natural = mpInstance != nullptr ? mpInstance->GetNaturalSpeed(mSuperAnimation) : 0.0f;
        rate = std::fabs(natural) <= TINY_SPEED ? 1.0f : mDesiredSpeed / natural;
        // A rate of zero or less gives no stomp, which also keeps the division below valid.
        if (mSuperAnimation == ANIM_SUPER_WALK && rate > 0.0f) {
            // Faster walking shortens the interval: at rate 2 it is 0.533 / 2, about 0.267 s.
            const float period = STOMP_PERIOD / rate;
            if (mStompTimer >= period) {
                if (mpContext != nullptr && mpContext->cameras != nullptr) {
                    mpContext->cameras->AddShake(STOMP_SHAKE);
                }
                if (mpContext != nullptr && mpContext->game != nullptr) {
                    mpContext->game->PlaySfx("SuperZombieStomp");
                }
                // Subtracting keeps the overshoot, so the rhythm does not drift with frame length:
                // 0.28 s against 0.267 s leaves 0.013 s.
                mStompTimer -= period;
            }
        }
    } else {
        mDesiredSpeed = 0.0f;
    }
    if (std::isnan(rate)) {
        rate = 1.0f;
    }
    mRate = mRateCopy = rate;
    if (mpInstance != nullptr) {
        mpInstance->SyncAnimTime(rate, 0);
        mpInstance->UpdateAnimation();
    }

    // Heading 0 points along +z and a quarter turn along +x. The push is added separately, so it
    // still moves a zombie that is not walking.
    mVelocity = PVector3(mDesiredSpeed * std::sin(mHeading), 0.0f, mDesiredSpeed * std::cos(mHeading)) +
                mSecondPushVelocity;
    const PVector3 target = mPrevious + mVelocity * dt;
    cCollisionRole* collision = mpContext != nullptr ? mpContext->collision : nullptr;
    if (collision != nullptr) {
        (void)collision->SlideMove(mPosition, target, SLIDE_RADIUS);
    } else {
        mPosition = target;
    }
    // The next step starts from the position reached, not from the target.
    mPrevious = mPosition;
    PlaceInstance();

    mFlashAmount = mFlashAmount > 0.0f ? mFlashAmount - dt : 0.0f;
    Light(tweak::fSuperZombieAmbientR.GetFloat(), tweak::fSuperZombieAmbientG.GetFloat(),
          tweak::fSuperZombieAmbientB.GetFloat(), FLASH_RED, false);
}

void cSuperZombieModel::SetMoving(bool moving) {
    mMoving = moving ? 1 : 0;
    if (!moving && mSuperAnimation != mSuperIdle) {
        if (mpInstance != nullptr) {
            mpInstance->FadeOutAnim(mSuperAnimation, SUPER_MODEL_BLEND);
            (void)mpInstance->PlayAnimLoop(mSuperIdle, 1.0f, SUPER_MODEL_BLEND, SUPER_MODEL_BLEND);
        }
        mSuperAnimation = mSuperIdle;
        mCurrentAnimation = mSuperIdle;
    }
}

void cSuperZombieModel::ReleaseModels() {
    // Makes a repeated call do nothing, so the live count drops once per take.
    if (mpInstance == nullptr) {
        return;
    }
    cRenderList* list = mpContext != nullptr ? mpContext->renderList : nullptr;
    if (list != nullptr && mpInstance->GetSceneNode() != nullptr) {
        list->Remove(mpInstance->GetSceneNode());
    }
    mpInstance->ReleaseAnimInstances();
    if (mpContext != nullptr && mpContext->supers != nullptr) {
        (void)mpContext->supers->Push(mpInstance);
    }
    mpInstance = nullptr;
    CountLiveModel(-1);
}
