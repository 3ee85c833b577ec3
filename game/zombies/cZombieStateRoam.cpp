// The roam state: every zombie's default. It keeps a target (the nearest live player, or the defended object),
// shambles about under the zombie's steering and decides each update, by kind, whether to chase, attack, flee or
// use a special attack. A trek zombie idles here, waves goodbye and teleports away.

#include <algorithm>
#include <cmath>

#include "game/player/cPlayer.h"
#include "game/player/cPlayerManager.h"
#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieStates.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

namespace {

constexpr float ROAM_PI = 3.14159265358979323846f;
// How far a rusher or an exploder notices its target; every kind but the scaredy-cat (its fear range) 6.0.
constexpr float ROAM_FAR_SIGHT = 10.0f;
constexpr float ROAM_NEAR_SIGHT = 6.0f;
// A super zombie thumps a target it faces within this distance (squared).
constexpr float ROAM_THUMP_RANGE_SQUARED = 64.0f;
// The trek's clips: the idle it waits in, and its departure.
constexpr int32_t ROAM_TREK_IDLE_ANIM = 56;
constexpr int32_t ROAM_TREK_LEAVE_ANIM = 57;
constexpr float ROAM_TREK_LEAVE_BLEND_IN = 0.2f;
// The predicted point of a crazy or scaredy-cat zombie's target leads by this many seconds.
constexpr float ROAM_LEAD = 0.5f;

// v, or zero when its length is not above the small-length guard.
PVector3 RoamGuarded(const PVector3& v) {
    return v.length() > cZombieState::SMALL_LENGTH ? v : PVector3(0.0f);
}

// The target's reversed forward axis lies within 45 degrees of the direction from the zombie to the point.
bool RoamTargetFaces(const cEntity& target, const PVector3& towardsPoint) {
    const PVector4 axis = target.GetWorldMatrix().getCol(2);
    const PVector3 facing = cZombieState::UnitOrZero(PVector3(-axis.x, -axis.y, -axis.z));
    const float angle =
        std::acos(std::min(std::max(dot(facing, cZombieState::UnitOrZero(towardsPoint)), -1.0f), 1.0f));
    return angle < ROAM_PI / 4.0f;
}

} // namespace

void cZombieStateRoam::Enter(cState*, uintptr_t) {
    cZombie& zombie = *mpZombie;
    ChooseTarget();
    zombie.mSpeed = zombie.state.kind == ZOMBIE_SCAREDYCAT ? tweak::fZombieScaredyCatSpeed.GetFloat()
                                                      : tweak::fZombiePursuitSpeed.GetFloat();
    if (zombie.state.kind == ZOMBIE_TREK) {
        GetModel().SetMoving(false);
        mTrekClock = 0.0f;
        mTrekWait = tweak::kfTrekWaitTime.GetFloat();
    }
    switch (zombie.state.kind) {
    case ZOMBIE_RUSHER:
    case ZOMBIE_EXPLODER:
        mDetectionRange = ROAM_FAR_SIGHT;
        break;
    case ZOMBIE_SCAREDYCAT:
        mDetectionRange = tweak::fZombieFearRange.GetFloat();
        break;
    default:
        mDetectionRange = ROAM_NEAR_SIGHT;
        break;
    }
    GetModel().SetLocomotionMode(0);
    mRoamTime = 0.0f;
    mFlameAttackCountdown = tweak::fFlameAttackInterval.GetFloat();
    mProvoked = false;
}

void cZombieStateRoam::Update(float dt) {
    cZombie& zombie = *mpZombie;
    if (IsGameOverShown()) {
        zombie.mWander = 1;
        zombie.Steer(zombie.state.target, dt);
        return;
    }
    if (zombie.state.kind == ZOMBIE_TREK) {
        UpdateTrek(dt);
        return;
    }
    mRoamTime += dt;
    mFlameAttackCountdown -= dt;
    UpdateByKind(dt);
    mProvoked = false;
}

void cZombieStateRoam::UpdateTrek(float dt) {
    mTrekClock += dt;
    cModelInstance* body = mpZombie->GetModelInstance();
    if (mTrekClock >= mTrekWait && body != nullptr && body->IsAnimPlaying(ROAM_TREK_IDLE_ANIM)) {
        body->FadeOutAll(0.0f);
        (void)body->PlayAnimOnce(ROAM_TREK_LEAVE_ANIM, 1.0f, ROAM_TREK_LEAVE_BLEND_IN, 0.0f, 0.0f);
        return;
    }
    if (mTrekClock < mTrekWait || (body != nullptr && body->IsAnimPlaying(ROAM_TREK_LEAVE_ANIM))) {
        return;
    }
    ChangeState(cZombieStateIds::TELEPORT, 0, false);
}

void cZombieStateRoam::UpdateByKind(float dt) {
    cZombie& zombie = *mpZombie;
    // The target this update works with: a dead player's place is taken by the nearest live one (the zombie's
    // target handle stays).
    const cEntity* target = zombie.state.target.IsValid() ? zombie.state.target.Get() : nullptr;
    if (target != nullptr && target->IsKind(cEntity::KIND_PLAYER) && mpPlayers != nullptr &&
        static_cast<const cPlayer*>(target)->IsOutOfPlay()) {
        const cPoolHandle<cPlayer> nearest = mpPlayers->FindNearestPlayer(zombie.GetPosition());
        target = nearest.IsValid() ? nearest.Get() : nullptr;
    }
    if (target == nullptr) {
        if (zombie.mWander != 0) {
            zombie.Steer(zombie.state.target, dt);
        } else {
            ChooseTarget();
        }
        return;
    }
    const PVector3 position = zombie.GetPosition();
    const PVector3 d = target->GetPosition() - position;
    const float minIdle = tweak::fZombieMinIdleTime2.GetFloat();
    const float range2 = mDetectionRange * mDetectionRange;
    switch (zombie.state.kind) {
    case ZOMBIE_SUPER: {
        if (d.lengthSquared() < SMALL_LENGTH_SQUARED) {
            ChangeState(cZombieStateIds::SUPER_THUMP, 0, false);
            return;
        }
        if (const cModelInstance* body = zombie.GetModelInstance()) {
            const PVector3 forward = body->GetTransform().getCol(2);
            if (forward.lengthSquared() >= SMALL_LENGTH_SQUARED && d.lengthSquared() <= ROAM_THUMP_RANGE_SQUARED) {
                const float cosine = dot(forward, d) / std::sqrt(forward.lengthSquared() * d.lengthSquared());
                if (std::acos(std::min(std::max(cosine, -1.0f), 1.0f)) < ROAM_PI / 4.0f) {
                    ChangeState(cZombieStateIds::SUPER_THUMP, 0, false);
                    return;
                }
            }
        }
        if (mFlameAttackCountdown <= 0.0f) {
            mFlameAttackCountdown = tweak::fFlameAttackInterval.GetFloat();
            ChangeState(cZombieStateIds::SUPER_ATTACK, 0, false);
            return;
        }
        zombie.Steer(zombie.state.target, dt);
        return;
    }
    case ZOMBIE_CRAZY:
    case ZOMBIE_SCAREDYCAT: {
        const PVector3 towards = RoamGuarded(target->GetPosition() + target->GetMotion() * ROAM_LEAD - position);
        const float distance2 = towards.lengthSquared();
        const float attack = tweak::fZombieAttackRange.GetFloat();
        const cPoolHandle<cEntity> self = mHandle;
        if (distance2 < attack * attack) {
            ChangeState(cZombieStateIds::ATTACK, 0, false);
        } else if (zombie.state.kind == ZOMBIE_SCAREDYCAT && !mProvoked && zombie.state.burning == 0 && distance2 <= range2 &&
                   zombie.IsWithinCone(towards, VISION_CONE, self) && RoamTargetFaces(*target, towards)) {
            ChangeState(cZombieStateIds::FLEE, 0, false);
        }
        // Steered once more in this update, also after a change.
        zombie.Steer(zombie.state.target, dt);
        return;
    }
    case ZOMBIE_EXPLODER: {
        const cPoolHandle<cPlayer> nearest =
            mpPlayers != nullptr ? mpPlayers->FindNearestPlayer(position) : cPoolHandle<cPlayer>();
        if (!nearest.IsValid()) {
            return;
        }
        const cPoolHandle<cEntity> self = mHandle;
        const PVector3 toPlayer = RoamGuarded(nearest.Get()->GetPosition() - position);
        if (toPlayer.lengthSquared() < range2 && zombie.IsWithinCone(toPlayer, VISION_CONE, self) &&
            mRoamTime >= minIdle) {
            zombie.state.target = nearest;
            ChangeState(mChaseState, 0, false);
            return;
        }
        const PVector3 guarded = RoamGuarded(d);
        if (guarded.lengthSquared() <= range2 && zombie.IsWithinCone(guarded, VISION_CONE, self) &&
            mRoamTime >= minIdle) {
            ChangeState(mChaseState, 0, false);
            return;
        }
        zombie.Steer(zombie.state.target, dt);
        return;
    }
    case ZOMBIE_NOXIOUS:
        zombie.Steer(zombie.state.target, dt);
        return;
    default: {
        if (zombie.state.burning != 0) {
            zombie.state.target = mpPlayers != nullptr ? mpPlayers->FindNearestPlayer(position) : cPoolHandle<cPlayer>();
            ChangeState(mChaseState, 0, false);
            return;
        }
        const cPoolHandle<cEntity> self = mHandle;
        if (d.lengthSquared() <= range2 && zombie.IsWithinCone(d, VISION_CONE, self) && mRoamTime >= minIdle) {
            ChangeState(mChaseState, 0, false);
            return;
        }
        zombie.Steer(zombie.state.target, dt);
        return;
    }
    }
}
