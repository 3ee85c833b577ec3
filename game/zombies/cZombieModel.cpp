/*
 * Gives one zombie its visible body: an animated character from a shared pool, the hat and other
 * items that go with it, and the light, scale and animation it shows. Setup takes the models and
 * picks the gait, Update turns heading and desired speed into a velocity and an animation, Move
 * spends that velocity against the collision, and ReleaseModels hands the models back. Update has
 * to run before Move in a frame, because Move starts from the previous position and the velocity
 * Update stored. The pools, render list and collision come from the shared context, and a missing
 * one or an empty pool is tolerated, leaving a zombie without that part.
 */
#include "game/zombies/cZombieModel.h"

#include <cmath>

#include "engine/scene/math/PRandom.h"
#include "engine/scene/nodes/PNode.h"
#include "game/core/assets/cModelItem.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/entity/cEntity.h"
#include "game/core/entity/cEntityBinding.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cWorldRoles.h"
#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieBinding.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

namespace {

constexpr float ZOMBIE_MODEL_BLEND = 0.1f;
constexpr float ZOMBIE_MODEL_HELD = 0.8f;       // below this share of the desired speed a zombie is held back

// The animations whose rate follows the reached speed.
bool IsPacedAnimation(int32_t animation) {
    // Update plays these at reached speed / natural speed; the others run at rate 1 and clear the
    // desired speed.
    switch (animation) {
    case 1: case 4: case 10: case 12: case 14: case 21: case 22: case 23: case 24: case 35:
        return true;
    default:
        return false;
    }
}

// 600 x random / 32767: the one draw the idle and walk variants are chosen from.
float DrawVariantRoll() { return 600.0f * (float)random15() / 32767.0f; }

// The scale tweakables of a kind; none for SLEEPER, SUPER and TREK (scale 1).
bool ScaleRange(int32_t kind, float* minimum, float* maximum) {
    // On false neither output is written, so the caller must preset them or ignore them.
    const cTweakable* low = nullptr;
    const cTweakable* high = nullptr;
    switch (kind) {
    case ZOMBIE_NORMAL: low = &tweak::fNormalZombieMinScale; high = &tweak::fNormalZombieMaxScale; break;
    case ZOMBIE_RUSHER: low = &tweak::fRusherZombieMinScale; high = &tweak::fRusherZombieMaxScale; break;
    case ZOMBIE_SCAREDYCAT: low = &tweak::fScaredyCatZombieMinScale; high = &tweak::fScaredyCatZombieMaxScale; break;
    case ZOMBIE_EXPLODER: low = &tweak::fExploderZombieMinScale; high = &tweak::fExploderZombieMaxScale; break;
    case ZOMBIE_CRAZY: low = &tweak::fCrazyZombieMinScale; high = &tweak::fCrazyZombieMaxScale; break;
    case ZOMBIE_NOXIOUS: low = &tweak::fNoxiousZombieMinScale; high = &tweak::fNoxiousZombieMaxScale; break;
    case ZOMBIE_RIOT: low = &tweak::fRiotZombieMinScale; high = &tweak::fRiotZombieMaxScale; break;
    default: return false;
    }
    *minimum = low->GetFloat();
    *maximum = high->GetFloat();
    return true;
}

bool IsAnimatedAccessory(int32_t accessory) {
    return accessory == cZombieModel::ACCESSORY_BEANIE || accessory == cZombieModel::ACCESSORY_SAFETY_HELMET;
}

// The pool of accessory a (1..8), null for none.
cModelPool* AccessoryPool(const cZombieModelContext* context, int32_t accessory) {
    // Accessory 1 maps to hats[0] and 8 to hats[7]; a number outside that range means no hat and
    // takes the same null path as a missing context.
    if (context == nullptr || accessory < 1 || accessory > cZombieModelContext::HAT_COUNT) {
        return nullptr;
    }
    return context->hats[accessory - 1];
}

// Places an item at its pool's stored transform under the body's head joint (what sits on the head) or its root
// (what it carries; also without a head joint).
void AttachToBody(cRenderList* list, cModelInstance* body, cModelPool* pool, cModelItem* item, bool onHead) {
    // The transform is set even when there is no list or node to attach with.
    item->SetTransform(PTransform3::fromMatrix4(pool->GetTemplateMatrix()));
    if (list == nullptr || item->GetNode() == nullptr) {
        return;
    }
    // A missing head joint falls back to the root, and with no body at all the item goes on the
    // list by itself.
    PNode* parent = body != nullptr && onHead ? body->GetNamedNode(cModelInstance::NODE_HEAD) : nullptr;
    if (parent == nullptr && body != nullptr) {
        parent = body->GetRootNode();
    }
    if (parent != nullptr) {
        (void)list->AddPair(parent, item->GetNode());
    } else {
        (void)list->Add(item->GetNode());
    }
}

// The cast is unchecked: Item must be the type the pool really holds.
template <typename Item> Item* TakeItem(cModelPool* pool) {
    return pool != nullptr ? static_cast<Item*>(pool->Pop()) : nullptr;
}

// Takes the item off the render list before the pool can lend it to another zombie. The caller's
// pointer is cleared through the reference, so a second call does nothing.
template <typename Item> void GiveBack(cRenderList* list, cModelPool* pool, Item*& item) {
    if (item == nullptr) {
        return;
    }
    if (list != nullptr && item->GetNode() != nullptr) {
        list->Remove(item->GetNode());
    }
    if (pool != nullptr) {
        (void)pool->Push(item);
    }
    item = nullptr;
}

} // namespace

// Forgets the held items without giving them back, so ReleaseModels has to come first while any
// are still held.
void cZombieModel::Reset() {
    mFlashAmount = 0.0f;
    mFlashChannel = FLASH_RED;
    mTint = 0;
    mpRiotShield = nullptr;
    mpHandItem = nullptr;
    mpTeleporter = nullptr;
    mpSecondHead = nullptr;
}

void cZombieModel::CountLiveModel(int32_t step) {
    if (mpContext != nullptr) {
        mpContext->liveModels += step;
    }
}

// Either source is enough. In the front end Setup keeps to the first walk variant, and Update does
// not switch to the slowed, blocked or fresh idle animations.
bool cZombieModel::IsFrontEnd() const {
    return mpContext != nullptr && ((mpContext->frontEnd != nullptr && *mpContext->frontEnd != 0) ||
                                    (mpContext->game != nullptr && mpContext->game->IsFrontEnd()));
}

// Answers true even when the character pool gave nothing; mpInstance is then null and the other
// methods skip the model. It overwrites mpInstance, so a body from an earlier use must have been
// released before.
bool cZombieModel::Setup(int32_t accessory, bool belt, bool vest, int32_t grade, int32_t kind, cZombie* owner) {
    (void)grade;
    mUfoOffsetZ = UFO_UNSET;
    mUfoOffsetX = UFO_UNSET;
    mKind = kind;
    mpOwner = owner;

    // One draw decides both idle and gait, so they are linked: 150 gives idle A with the first
    // variant, 250 idle A with the second, 350 idle B with the second, and 450 idle B with the
    // third.
    const float r = DrawVariantRoll();
    mIdleAnimation = kind == ZOMBIE_TREK ? ANIM_TREK_IDLE : (r < 300.0f ? ANIM_IDLE_A : ANIM_IDLE_B);
    mIdleCopy = mIdleAnimation;
    int32_t variant = r < 200.0f ? 0 : (r < 400.0f ? 1 : 2);
    if (IsFrontEnd()) {
        variant = 0;
    }
    static const int32_t VARIANT_WALK[3][2] = {{ANIM_WALK, ANIM_RUN}, {21, 22}, {23, 24}};
    // Three kinds have a fixed gait of their own; the rest use the walk and run pair of the
    // variant drawn above.
    switch (kind) {
    case ZOMBIE_RIOT: mWalkAnimation = ANIM_RIOT_WALK; mRunAnimation = ANIM_RIOT_RUN; break;
    case ZOMBIE_SCAREDYCAT: mWalkAnimation = ANIM_WALK; mRunAnimation = ANIM_SCAREDYCAT_RUN; break;
    case ZOMBIE_NOXIOUS: mWalkAnimation = ANIM_NOXIOUS_WALK; mRunAnimation = ANIM_RUN; break;
    default:
        mWalkAnimation = VARIANT_WALK[variant][0];
        mRunAnimation = VARIANT_WALK[variant][1];
        break;
    }

    cModelPool* characters = mpContext != nullptr ? mpContext->characters : nullptr;
    mpInstance = TakeItem<cModelInstance>(characters);
    if (mpInstance != nullptr) {
        mpInstance->CreateAnimInstances();
        mpInstance->ApplyColourSamplers();
        for (PNode* part : {mpInstance->GetHead(), mpInstance->GetBody(), mpInstance->GetLegs()}) {
            if (part != nullptr && mpInstance->GetDisintegrationTexture() != nullptr) {
                cModelItem::SetNodeSamplerTexture("DisintegrationLookupSampler", part,
                                                  mpInstance->GetDisintegrationTexture());
            }
        }
        SetRandomSkin();
    }

    float minimum = 1.0f;
    float maximum = 1.0f;
    // Linear between the two limits: with 0.8 and 1.2, a draw of 0 gives 0.8 and one of 32767
    // gives 1.2. A kind without limits gets 1 and makes no draw.
    mScale = ScaleRange(kind, &minimum, &maximum) ? minimum + (maximum - minimum) * (float)random15() / 32767.0f : 1.0f;

    // Later calls find the hat's pool again through this number, so it must not change while
    // mpAccessory is held, or the hat would go back to another pool.
    mAccessoryNumber = accessory;
    cRenderList* list = mpContext != nullptr ? mpContext->renderList : nullptr;
    // These three accessories bring a further item from a pool of its own, besides what
    // SetPartsVisible takes from the hat pool below.
    if (accessory == ACCESSORY_WELDER_MASK && mpContext != nullptr) {
        mpRiotShield = TakeItem<cPooledModel>(mpContext->riotShields);
        if (mpRiotShield != nullptr) {
            AttachToBody(list, mpInstance, mpContext->riotShields, mpRiotShield, false);
        }
    } else if (accessory == ACCESSORY_POINTED_EARS && mpContext != nullptr) {
        mpHandItem = TakeItem<cPooledModel>(mpContext->handItems);
        if (mpHandItem != nullptr) {
            AttachToBody(list, mpInstance, mpContext->handItems, mpHandItem, false);
        }
    } else if (accessory == ACCESSORY_TIARA && mpContext != nullptr) {
        mpSecondHead = TakeItem<cPooledModel>(mpContext->secondHeads);
        if (mpSecondHead != nullptr) {
            AttachToBody(list, mpInstance, mpContext->secondHeads, mpSecondHead, true);
        }
    }

    if (mpInstance != nullptr) {
        CountLiveModel(1);                      // only a model taken: an empty pool gave none to give back
    }
    mLocal = characters != nullptr ? PTransform3::fromMatrix4(characters->GetTemplateMatrix()) : PTransform3::identity();
    // The scale is baked into the three axis columns. PlaceInstance replaces just the translation
    // of mLocal, so the scale lasts until the next Setup.
    for (int32_t i = 0; i < 3; ++i) {
        mLocal.setCol(i, mLocal.getCol(i) * mScale);
    }
    mLocal.setTranslation(mPrevious);
    mWorld = mLocal;
    if (mpInstance != nullptr) {
        mpInstance->SetTransform(mWorld);
    }

    mCurrentAnimation = mIdleAnimation;
    if (mpInstance != nullptr) {
        (void)mpInstance->PlayAnimLoop(mCurrentAnimation, 1.0f, ZOMBIE_MODEL_BLEND, ZOMBIE_MODEL_BLEND);
    }
    mRate = mRateCopy = 1.0f;
    mMoving = 1;
    mPushVelocity = PVector3(0.0f);
    mSecondPushVelocity = PVector3(0.0f);
    mLocomotionMode = 0;
    mTeleporterTime = 0.0f;

    // Needs mpInstance and mAccessoryNumber already set: this call takes the hat and hangs it
    // under the body's head joint.
    SetPartsVisible(true, true, true, false, belt, vest);

    // Copied once per Setup, so changing a tweakable does not by itself affect a zombie already
    // set up.
    mMaxRunSpeed = tweak::fMaximumZombieSpeed.GetFloat();
    mMaxWalkSpeed = tweak::fMaximumZombieWalkSpeed.GetFloat();
    mMinWalkSpeed = tweak::fMinimumZombieWalkSpeed.GetFloat();
    return true;
}

void cZombieModel::PlaceInstance() {
    mLocal.setTranslation(mPrevious);
    // The heading turns the scaled template about the vertical axis. The product also turns
    // mLocal's translation, which is why the world translation is written afterwards from
    // mPosition.
    mWorld = PTransform3::multiply(PTransform3::rotationY(mHeading), mLocal);
    mWorld.setTranslation(mPosition);
    if (mpInstance != nullptr) {
        mpInstance->SetTransform(mWorld);
    }
}

void cZombieModel::Light(float ambientR, float ambientG, float ambientB, int32_t channel, bool tint) {
    const cLevel* level = cEntity::GetBinding().level;
    const PVector3 light = level != nullptr ? level->SampleLightColour(mPosition) : PVector3(0.0f);
    PVector3 ambient = light + PVector3(ambientR, ambientG, ambientB);
    // The tint replaces light and flash alike with pure blue. Otherwise the flash adds to one
    // channel, or to all three for any other channel value: a sum of 0.3 per channel with a red
    // flash of 0.5 gives (0.8, 0.3, 0.3).
    if (tint) {
        ambient = PVector3(0.0f, 0.0f, 1.0f);
    } else if (channel == FLASH_RED) {
        ambient.x += mFlashAmount;
    } else if (channel == FLASH_BLUE) {
        ambient.z += mFlashAmount;
    } else {
        ambient = ambient + PVector3(mFlashAmount);
    }
    if (mpInstance != nullptr) {
        mpInstance->SetAmbientColour(ambient.x, ambient.y, ambient.z);
    }
}

void cZombieModel::ChangeAnimation(int32_t animation, float fadeOut) {
    if (mpInstance != nullptr) {
        // The old number is needed for the fade, so mCurrentAnimation changes last. Nothing
        // compares the two: passing the current animation fades it and starts it again.
        mpInstance->FadeOutAnim(mCurrentAnimation, fadeOut);
        (void)mpInstance->PlayAnimLoop(animation, 1.0f, ZOMBIE_MODEL_BLEND, ZOMBIE_MODEL_BLEND);
    }
    mCurrentAnimation = animation;
}

void cZombieModel::Update(float dt) {
    // In mode 0 a speed below the walking minimum counts as standing; the other modes keep slow
    // speeds.
    if (!mMoving || (mLocomotionMode == 0 && mDesiredSpeed < mMinWalkSpeed)) {
        mDesiredSpeed = 0.0f;
    }
    // Heading 0 faces +z and a quarter turn faces +x. The push is added after the speed cut-off,
    // so it can still shift a zombie whose desired speed is 0.
    mVelocity = PVector3(mDesiredSpeed * std::sin(mHeading), 0.0f, mDesiredSpeed * std::cos(mHeading)) + mPushVelocity;

    // The previous position as it stood when this update began: the reached speed is measured from it.
    const PVector3 start = mPrevious;
    mPrevious = mPosition;
    PlaceInstance();

    mFlashAmount = mFlashAmount > 0.0f ? mFlashAmount - dt : 0.0f;
    const bool tint = mTint != 0;
    // The tint lasts one update; whoever wants it longer must set mTint again before each Update.
    mTint = 0;
    Light(tweak::fZombieAmbientR.GetFloat(), tweak::fZombieAmbientG.GetFloat(), tweak::fZombieAmbientB.GetFloat(),
          mFlashChannel, tint);

    float reached = mDesiredSpeed;
    float ratio = 1.0f;
    // Only mode 0 measures what the last Move achieved; the other modes take the desired speed as
    // reached. Moving 0.05 in 0.05 s gives 1, which against a desired 2 is a ratio of 0.5, a
    // zombie held back. A desired speed near zero gives ratio 1, avoiding the division and letting
    // a standing zombie reach the idle branch.
    if (mLocomotionMode == 0) {
        reached = dt > 0.0f ? (mPosition - start).length() / dt : 0.0f;
        ratio = std::fabs(mDesiredSpeed) <= TINY_SPEED ? 1.0f : reached / mDesiredSpeed;
    }

    if (mMoving) {
        int32_t next = mCurrentAnimation;
        float fadeOut = ZOMBIE_MODEL_BLEND;
        if (mLocomotionMode == 0) {
            // With walk limits 0.5 and 2, a reached speed of 3 runs whatever the ratio, 1 walks if
            // the ratio is above 0.8 and is slowed otherwise, and 0.2 is blocked below 0.8 and
            // idle from there up.
            if (reached > mMaxWalkSpeed) {
                next = mRunAnimation;
            } else if (reached > mMinWalkSpeed) {
                if (ratio > ZOMBIE_MODEL_HELD) {
                    next = mWalkAnimation;
                } else if (!IsFrontEnd()) {
                    next = ANIM_SLOWED;
                }
            } else if (ratio < ZOMBIE_MODEL_HELD) {
                if (!IsFrontEnd()) {
                    next = ANIM_BLOCKED;
                }
            } else if (mCurrentAnimation != mIdleAnimation && !IsFrontEnd()) {
                // Coming to a stand: a fresh idle (a TREK zombie keeps its own).
                mIdleAnimation = mKind == ZOMBIE_TREK ? ANIM_TREK_IDLE
                                                      : (DrawVariantRoll() < 300.0f ? ANIM_IDLE_A : ANIM_IDLE_B);
                // From the next update the current animation equals mIdleAnimation, so the idle is
                // drawn once per stop and not every frame.
                next = mIdleAnimation;
            }
        } else {
            // Entry 0 is not read, since mode 0 took the other branch, and SetLocomotionMode keeps
            // the index within 0..3.
            static const int32_t MODE_ANIMATIONS[4] = {0, ANIM_MODE_1, ANIM_MODE_2, ANIM_MODE_3};
            next = MODE_ANIMATIONS[mLocomotionMode];
            fadeOut = 0.0f;
        }
        if (next != mCurrentAnimation) {
            // Mode 2 drops the old animation and records the new number without starting its loop
            // here.
            if (mLocomotionMode == 2) {
                if (mpInstance != nullptr) {
                    mpInstance->FadeOutAnim(mCurrentAnimation, fadeOut);
                }
                mCurrentAnimation = next;
            } else {
                ChangeAnimation(next, fadeOut);
            }
        }
    } else if (mKind == ZOMBIE_TREK && mCurrentAnimation != ANIM_TREK_IDLE) {
        ChangeAnimation(ANIM_TREK_IDLE, 0.0f);
    }

    if (mMoving && IsPacedAnimation(mCurrentAnimation)) {
        const float natural = mpInstance != nullptr ? mpInstance->GetNaturalSpeed(mCurrentAnimation) : 0.0f;
        // Keeps the steps in pace with the ground: reaching 0.75 with a clip made for 1.5 plays it
        // at half rate. Without a model or a natural speed the rate is 1.
        mRate = std::fabs(natural) <= TINY_SPEED ? 1.0f : reached / natural;
    } else {
        mRate = 1.0f;
        // The velocity for this frame was worked out above, so Move still uses it; the desired
        // speed has to be set again before the next Update to carry on.
        mDesiredSpeed = 0.0f;
    }
    mRateCopy = mRate;
    if (mpInstance != nullptr) {
        mpInstance->SyncAnimTime(mRate, 0);
        mpInstance->UpdateAnimation();
    }
    if (mpAccessory != nullptr) {
        mpAccessory->UpdateAnimation();
    }

    // Grows whether or not a teleporter is held, and its seconds serve directly as the fade-out
    // amount.
    mTeleporterTime += dt;
    if (mpTeleporter != nullptr) {
        mpTeleporter->SetFadeOutAmount(mTeleporterTime);
    }
}

void cZombieModel::Move(float dt) {
    if (!mMoving) {
        return;
    }
    cCollisionRole* collision = mpContext != nullptr ? mpContext->collision : nullptr;
    // Measured from mPrevious, not mPosition, so a second Move without an Update between aims at
    // the same target for the same dt instead of going further.
    const PVector3 target = mPrevious + mVelocity * dt;
    if (collision != nullptr) {
        (void)collision->SweepMoveZombie(mpOwner, mPosition, target);
    } else {
        mPosition = target;
    }
}

void cZombieModel::ReleaseModels() {
    cRenderList* list = mpContext != nullptr ? mpContext->renderList : nullptr;
    // The body's scene node is taken off the list here, hence the null list passed to GiveBack.
    // The animation instances must go before GiveBack, which clears the pointer. The live count
    // drops only for a body that was held, matching the count in Setup.
    if (mpInstance != nullptr) {
        if (list != nullptr && mpInstance->GetSceneNode() != nullptr) {
            list->Remove(mpInstance->GetSceneNode());
        }
        mpInstance->ReleaseAnimInstances();
        cModelPool* characters = mpContext != nullptr ? mpContext->characters : nullptr;
        GiveBack(nullptr, characters, mpInstance);
        CountLiveModel(-1);
    }
    if (mpContext != nullptr) {
        GiveBack(list, mpContext->secondHeads, mpSecondHead);
        GiveBack(list, mpContext->riotShields, mpRiotShield);
        GiveBack(list, mpContext->handItems, mpHandItem);
        GiveBack(list, mpContext->teleporters, mpTeleporter);
    }
    if (mpAccessory != nullptr) {
        // The same test as when the hat was taken, so animation instances are released just for
        // the hats that were given them.
        if (IsAnimatedAccessory(mAccessoryNumber)) {
            mpAccessory->ReleaseAnimInstances();
        }
        GiveBack(list, AccessoryPool(mpContext, mAccessoryNumber), mpAccessory);
    }
}

float cZombieModel::GetClipLength(int32_t animation) const {
    return mpInstance != nullptr ? mpInstance->GetClipLength(animation) : 0.0f;
}

float cZombieModel::GetAnimNetworkTime() const {
    return mpInstance != nullptr && mpInstance->GetNetworkCount() > 0 ? mpInstance->GetAnimTime(mCurrentAnimation, 0)
                                                                      : 0.0f;
}

void cZombieModel::SetPosition(const PVector3& position) {
    // Both positions move together so that Update does not read the jump as speed: 10 units in
    // 0.02 s would otherwise count as 500 per second and start the run.
    mPosition = position;
    mPrevious = position;
}

void cZombieModel::SetMoving(bool moving) {
    mMoving = moving ? 1 : 0;
    // Stopping shows the idle at once, because Update picks no walk or run animation while mMoving
    // is 0. Starting again leaves the choice to the next Update.
    if (!moving) {
        ChangeAnimation(mIdleAnimation, ZOMBIE_MODEL_BLEND);
    }
}

// An unknown mode falls back to 0, ordinary walking, which also keeps Update's mode table in
// range.
void cZombieModel::SetLocomotionMode(int32_t mode) { mLocomotionMode = mode >= 0 && mode <= 3 ? mode : 0; }

void cZombieModel::SetPartsVisible(bool shown, bool head, bool body, bool legs, bool belt, bool vest) {
    cRenderList* list = mpContext != nullptr ? mpContext->renderList : nullptr;
    cModelPool* pool = AccessoryPool(mpContext, mAccessoryNumber);
    // Showing the hat means taking one from its pool, and hiding it means giving it back, so a
    // hidden hat is free for another zombie. If the pool was empty, the next call with shown set
    // tries again.
    if (shown && mpAccessory == nullptr && pool != nullptr) {
        mpAccessory = TakeItem<cModelInstance>(pool);
        if (mpAccessory != nullptr) {
            AttachToBody(list, mpInstance, pool, mpAccessory, true);
            if (IsAnimatedAccessory(mAccessoryNumber)) {
                mpAccessory->CreateAnimInstances();
                (void)mpAccessory->PlayAnimLoop(0, 1.0f, ZOMBIE_MODEL_BLEND, ZOMBIE_MODEL_BLEND);
            }
        }
    } else if (!shown && mpAccessory != nullptr) {
        if (IsAnimatedAccessory(mAccessoryNumber)) {
            mpAccessory->ReleaseAnimInstances();
        }
        GiveBack(list, pool, mpAccessory);
    }
    if (mpInstance != nullptr) {
        mpInstance->SetAttachmentsVisible(head, body, legs, belt, vest);
    }
}

void cZombieModel::SetFireAmount(float amount) {
    for (cModelItem* item : {static_cast<cModelItem*>(mpInstance), static_cast<cModelItem*>(mpAccessory),
                             static_cast<cModelItem*>(mpRiotShield), static_cast<cModelItem*>(mpHandItem)}) {
        if (item != nullptr) {
            item->SetFireAmount(amount);
        }
    }
    // The teleporter takes the same amount as a disintegration instead of fire.
    if (mpTeleporter != nullptr) {
        mpTeleporter->SetDisintegrateAmount(amount);
    }
}

void cZombieModel::Flash(float amount, int32_t channel) {
    // The amount is also the duration, as Update takes dt off it: 0.5 fades out in about half a
    // second. A new flash replaces the one still running.
    mFlashAmount = amount;
    mFlashChannel = channel;
}

void cZombieModel::AddToRenderList() {
    cRenderList* list = mpContext != nullptr ? mpContext->renderList : nullptr;
    // Setup hangs the parts under the body but leaves listing the body itself to this call.
    if (list != nullptr && mpInstance != nullptr && mpInstance->GetSceneNode() != nullptr) {
        (void)list->Add(mpInstance->GetSceneNode());
    }
}

void cZombieModel::RemoveFromRenderList() {
    // The models stay held, so the body can be listed again later without another Setup.
    cRenderList* list = mpContext != nullptr ? mpContext->renderList : nullptr;
    if (list == nullptr) {
        return;
    }
    // The parts hang below the body and go with it; the teleporter beam stands on its own.
    for (cModelItem* item : {static_cast<cModelItem*>(mpInstance), static_cast<cModelItem*>(mpTeleporter)}) {
        if (item != nullptr && item->GetSceneNode() != nullptr) {
            list->Remove(item->GetSceneNode());
        }
    }
}
