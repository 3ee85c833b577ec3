// The death state: the death animation the kill chose, a lawnmower victim dragged along by the mower, the corpse's
// wait on the floor, then its slide away from player 0 while it dissolves, and the record's release at the end of
// the frame its main instance is gone. A dying super zombie roars, blows up like dynamite and leaves a carcass and
// ten flying pieces.

#include <algorithm>
#include <cmath>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PRandom.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/services/cWorldRoles.h"
#include "game/player/cPlayer.h"
#include "game/player/cPlayerManager.h"
#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieStates.h"

using namespace VRDX;

namespace {

constexpr float DEATH_SMALL_SQUARED = 1.52587890625e-05f;  // 2^-16, compared with squared lengths
// Blend-in time for the death clips; Enter passes 0 instead for LAWNMOWER_ANIM, so that clip
// starts without a blend.
constexpr float DEATH_BLEND_IN = 0.1f;
constexpr float DEATH_HOLD = 1.0f;
constexpr float DEATH_ROAR_SHAKE = 2.0f;
// The ashes of a fire death: five emitters on the limbs and the body as the floor wait runs out.
constexpr int32_t DEATH_ASHES_BONES[] = {13, 14, 15, 16, 6};
constexpr float DEATH_ASHES_DURATION = 3.0f;
constexpr float DEATH_ASHES_DELAY = 0.7f;
constexpr float DEATH_ASHES_RATE = 100.0f;
// The super zombie's pieces: spread around its forward axis with up to this much jitter either way, thrown at a
// speed of 5 to 8 and upwards at 4.9, shrunk to the size of the pieces' model.
constexpr float DEATH_PIECE_JITTER = 0.4f;
constexpr float DEATH_PIECE_MIN_SPEED = 5.0f;
constexpr float DEATH_PIECE_EXTRA_SPEED = 3.0f;
constexpr float DEATH_PIECE_LIFT = 4.9f;
constexpr float DEATH_PIECE_SCALE = 0.04f;
constexpr float DEATH_TWO_PI = 6.28318530717958647692f;

// Does nothing for a zombie without a manager binding or without a game in it, so callers need no
// check of their own.
void DeathPlaySound(const cZombie& zombie, const char* name) {
    const cZombieBinding* binding = zombie.GetManagerBinding();
    if (binding != nullptr && binding->game != nullptr) {
        binding->game->PlaySfx(name);
    }
}

// Both operands are cast so that the division is done in floats and keeps its fraction.
float DeathRandomUnit() { return (float)random15() / (float)kRandomMax; }

PVector3 DeathForward(const PMatrix4& m) { return PVector3(m.col[2].x, m.col[2].y, m.col[2].z); }

} // namespace

// Sets every per-death field again, so nothing is left over from an earlier death. The knock-back,
// floor time and dissolve rate are copied from the zombie here, and Update works on the copies.
void cZombieStateDeath::Enter(cState*, uintptr_t param) {
    cZombie& zombie = *mpZombie;
    cZombieModel& model = GetModel();
    cModelInstance* body = model.GetInstance();
    mDeathAnim = DEFAULT_ANIM;
    // A SUPER ignores param and takes its own clip; its other one-shot clips are faded out in no
    // time first.
    if (zombie.state.kind == ZOMBIE_SUPER) {
        mDeathAnim = SUPER_ANIM;
        if (body != nullptr) {
            body->FadeOutOneShots(0.0f);
        }
    } else if (param != 0) {
        // param is the address of the animation id, not the id itself. It is read here and the
        // pointer is not kept; 0 leaves DEFAULT_ANIM.
        mDeathAnim = *reinterpret_cast<const int32_t*>(param);
    }
    if (body != nullptr) {
        (void)body->PlayAnimOnce(mDeathAnim, 1.0f, mDeathAnim == LAWNMOWER_ANIM ? 0.0f : DEATH_BLEND_IN, 0.0f,
                                 DEATH_HOLD);
    }

    // The direction of motion decides the facing. A zombie that hardly moves keeps the way it
    // already faces, because normalizing a vector of almost no length gives no usable direction.
    PVector3 facing = zombie.GetMotion();
    if (facing.lengthSquared() > DEATH_SMALL_SQUARED) {
        facing = normalize(facing);
    } else {
        facing = DeathForward(zombie.GetWorldMatrix());
    }

    // Away from player 0 (the front end's point while there is none), along the ground.
    PVector3 slide = zombie.GetPosition() - FirstPlayerPoint();
    slide.y = 0.0f;
    // A squared length of 2^-16 is a length of 2^-8, about 0.004. Closer than that to the player's
    // point the vector stays as it is, almost zero, so the corpse hardly slides.
    mSlideDirection = slide.lengthSquared() > DEATH_SMALL_SQUARED ? normalize(slide) : slide;

    // With goalFlag set, the stored goal replaces the facing worked out above.
    zombie.TurnTowards(zombie.state.goalFlag != 0 ? zombie.state.goal : facing, 0.0f);
    model.SetMoving(false);
    // Stays set through the clip, the floor wait and the dissolve; Update or BurstSuper clears it
    // just before asking for the release.
    zombie.state.dead = 1;

    mSlideSpeed = zombie.mKnockBackStrength;
    mSlideTime = zombie.mKnockBackTime;
    mSlideTimer = 0.0f;
    mMainDissolve = 0.0f;
    mSecondDissolve = 0.0f;
    mFireDeath = zombie.mFireDeath != 0;
    // A fire death has separate rates for the body and the accessory; in other deaths both take
    // the zombie's own rate.
    mMainRate = mFireDeath ? FIRE_DISSOLVE_RATE : zombie.mDissolveRate;
    mSecondRate = mFireDeath ? FIRE_SECOND_DISSOLVE_RATE : zombie.mDissolveRate;
    mFloorTimeLeft = zombie.mFloorTime;
    mSuperSoundPlayed = false;
    mStateTimer = 0.0f;
}

// Puts the victim one third-axis length in front of the killer's model, in every frame of the
// lawnmower death. With the killer at (0, 0, 0) and its axis (0, 0, 1), the victim goes to (0, 0,
// 1).
void cZombieStateDeath::FollowKiller() {
    cZombie& zombie = *mpZombie;
    cZombieModel& model = GetModel();
    if (zombie.mpKillerModel == nullptr) {
        return;
    }
    const PTransform3 killer = zombie.mpKillerModel->GetTransform();
    // Measured before the move, so the victim turns towards the killer as seen from its old place.
    // If the two almost coincide there is no direction to normalize, and it is neither moved nor
    // turned in this frame.
    const PVector3 towards = killer.getTranslation() - model.GetWorldTransform().getTranslation();
    if (towards.length() <= SMALL_LENGTH) {
        return;
    }
    const PVector3 place = killer.getTranslation() + killer.getCol(2);
    // The zombie and its model each hold a position, so both are set.
    zombie.SetPosition(place);
    model.SetPosition(place);
    zombie.TurnTowards(normalize(towards), 0.0f);
}

// The floor wait gates the second half: until it runs out, only the mower drag, the super zombie's
// roar and burst and the ashes can happen.
void cZombieStateDeath::Update(float dt) {
    cZombie& zombie = *mpZombie;
    cZombieModel& model = GetModel();
    cModelInstance* body = model.GetInstance();
    if (mDeathAnim == LAWNMOWER_ANIM) {
        FollowKiller();
    }
    mStateTimer += dt;

    if (zombie.state.kind == ZOMBIE_SUPER) {
        if (mStateTimer > SUPER_ROAR_TIME && !mSuperSoundPlayed) {
            DeathPlaySound(zombie, "SuperZombieDeath");
            const cZombieBinding* binding = zombie.GetManagerBinding();
            if (binding != nullptr && binding->cameras != nullptr) {
                binding->cameras->AddShake(DEATH_ROAR_SHAKE);
            }
            mSuperSoundPlayed = true;
        }
        // The end of the clip triggers the burst, and a missing body counts as ended. BurstSuper
        // sets mReleaseRequest, which keeps the burst from repeating in a later frame.
        if (zombie.mReleaseRequest == 0 && (body == nullptr || !body->IsAnimPlaying(mDeathAnim))) {
            BurstSuper();
        }
    }

    // The wait runs out in this frame: also when it ends exactly at the frame's end.
    if (mFireDeath && mFloorTimeLeft > 0.0f && mFloorTimeLeft <= dt) {
        // Reached in one frame only: with 0.02 left and a dt of 0.02 the test holds, then the
        // subtraction below leaves 0 and it fails from then on. A floor time that starts at 0
        // gives no ashes.
        const cZombie::cServices* services = zombie.GetServices();
        cEffectsRole* effects = services != nullptr ? services->effects : nullptr;
        const PVector3 axis(1.0f, 0.0f, 0.0f);
        for (const int32_t bone : DEATH_ASHES_BONES) {
            if (effects != nullptr) {
                (void)effects->Start(&zombie.mEffects, ASHES_EFFECT,
                                     PVector3(DEATH_ASHES_DURATION, DEATH_ASHES_DELAY, DEATH_ASHES_RATE), bone, &axis,
                                     axis, false, 0.0f);
            }
        }
    }

    mFloorTimeLeft -= dt;
    if (mFloorTimeLeft > 0.0f) {
        return;
    }

    // Tested before Dissolve, so the frame that brings the amount to 1 still sets it on the model
    // and the release follows in the next update. A SUPER is left out because BurstSuper asks for
    // its release.
    if (zombie.state.kind != ZOMBIE_SUPER && mMainDissolve >= 1.0f) {
        // Undoes what Enter and Slide set on the model and the record before the release is
        // requested.
        model.SetMoving(true);
        if (body != nullptr) {
            body->StopAnim(mDeathAnim, 0.0f);
        }
        zombie.state.dead = 0;
        model.SetPushVelocity(0.0f, 0.0f, 0.0f);
        zombie.mReleaseRequest = 1;
        return;
    }

    // Counts from the end of the floor wait, not from the kill, so the slide keeps its full time
    // however long the corpse lay.
    mSlideTimer += dt;
    Dissolve(dt);
    Slide();
}

// Ends a SUPER at once, without waiting for the dissolve. The release is requested even when there
// is no props role to spawn the pieces.
void cZombieStateDeath::BurstSuper() {
    cZombie& zombie = *mpZombie;
    cZombieModel& model = GetModel();
    ZombieScriptBlast(zombie);
    zombie.state.dead = 0;
    model.SetPushVelocity(0.0f, 0.0f, 0.0f);

    const cZombieBinding* binding = zombie.GetManagerBinding();
    cPropsRole* props = binding != nullptr ? binding->roles.props : nullptr;
    if (props != nullptr) {
        (void)props->SpawnProp(CARCASS_PROP, zombie.GetPosition(), DeathForward(zombie.GetWorldMatrix()), 0);
        const PVector3 at = model.GetWorldTransform().getTranslation();
        const PVector3 forward = model.GetWorldTransform().getCol(2);
        for (int32_t i = 0; i < SUPER_PIECE_COUNT; ++i) {
            const cPoolHandle<cProp> piece = props->SpawnProp(SUPER_PIECE_PROP, at, PVector3(0.0f), 0);
            if (!props->IsPropAlive(piece)) {
                continue;                           // a full pool: the other pieces still fly
            }
            // Lies between -0.2 and 0.2 radians: a random value of 0.75 gives 0.3 - 0.2 = 0.1.
            const float jitter = DeathRandomUnit() * DEATH_PIECE_JITTER - DEATH_PIECE_JITTER * 0.5f;
            // Even steps around the circle plus the jitter. With ten pieces a step is about 0.628,
            // so piece 3 starts from about 1.885 radians.
            const float angle = DEATH_TWO_PI / (float)SUPER_PIECE_COUNT * (float)i + jitter;
            const PVector4 turned = PMatrix4::rotationY(angle).transformVector(forward);
            const float speed = DEATH_PIECE_MIN_SPEED + DEATH_PIECE_EXTRA_SPEED * DeathRandomUnit();
            cPropState* state = props->GetPropState(piece);
            state->velocity = PVector3(turned.x * speed, DEATH_PIECE_LIFT, turned.z * speed);
            if (cEntity* entity = state->entity) {
                entity->SetMatrix(PMatrix4::multiply(entity->GetWorldMatrix(),
                                                     PMatrix4::scale(PVector3(DEATH_PIECE_SCALE))));
            }
        }
    }
    zombie.mReleaseRequest = 1;
}

// In a fire death with an accessory, the accessory dissolves fully before the body starts, so the
// release takes both times added together. Otherwise the two share one amount. At a rate of 0.5 a
// dt of 0.1 adds 0.05.
void cZombieStateDeath::Dissolve(float dt) {
    cZombieModel& model = GetModel();
    cModelInstance* body = model.GetInstance();
    cModelInstance* second = model.GetAccessory();
    if (mFireDeath && second != nullptr) {
        if (mSecondDissolve < 1.0f) {
            // The clamp lands on exactly 1, which ends this branch; the body starts in the
            // following update.
            mSecondDissolve = std::min(1.0f, mSecondDissolve + dt * mSecondRate);
        } else {
            mMainDissolve = std::min(1.0f, mMainDissolve + dt * mMainRate);
        }
    } else {
        mMainDissolve = std::min(1.0f, mMainDissolve + dt * mMainRate);
        mSecondDissolve = mMainDissolve;
    }
    if (body != nullptr) {
        body->SetDisintegrateAmount(mMainDissolve);
    }
    if (second != nullptr) {
        second->SetDisintegrateAmount(mSecondDissolve);
    }
}

void cZombieStateDeath::Slide() {
    cZombieModel& model = GetModel();
    // Also catches a slide time of 0, which would otherwise be the divisor below.
    if (mSlideTimer >= mSlideTime) {
        model.SetPushVelocity(0.0f, 0.0f, 0.0f);
        return;
    }
    float speed = 0.0f;
    if (mDeathAnim == UFO_ANIM) {
        // The UFO's victim rises straight up at a constant speed for the slide time. Enter
        // switched moving off, so it is switched on again here.
        model.SetMoving(true);
        mSlideDirection = PVector3(0.0f, 1.0f, 0.0f);
        speed = UFO_RISE_SPEED;
    } else {
        // Falls linearly to 0: with a slide time of 0.5, a strength of 4 and 0.125 elapsed, the
        // speed is 0.375 * 4 / 0.5 = 3.
        speed = (mSlideTime - mSlideTimer) * mSlideSpeed / mSlideTime;
    }
    model.SetPushVelocity(mSlideDirection.x * speed, mSlideDirection.y * speed, mSlideDirection.z * speed);
}
