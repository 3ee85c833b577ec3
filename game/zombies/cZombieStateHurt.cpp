// The hit reaction: a clip chosen by the weapon type, the model idling meanwhile, and a knock-back away from
// player 0 that falls off linearly over the hit's knock-back time. A second hit restarts the reaction and replaces
// the knock-back. A SUPER plays its own clip; its model moves only by its second push velocity, not this one.

#include "game/player/cPlayer.h"
#include "game/player/cPlayerManager.h"
#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieStates.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

namespace {

// The weapon types whose hits choose their own reaction.
constexpr int32_t HURT_TYPE_GUN = 0;
constexpr int32_t HURT_TYPE_BASEBALLBAT = 1;
constexpr int32_t HURT_TYPE_MACHINEGUN = 8;
constexpr int32_t HURT_TYPE_CRICKETBAT = 12;

bool HurtIsBat(const int32_t* weaponType) {
    return weaponType != nullptr && (*weaponType == HURT_TYPE_BASEBALLBAT || *weaponType == HURT_TYPE_CRICKETBAT);
}

} // namespace

void cZombieStateHurt::React(const int32_t* weaponType) {
    cZombie& zombie = *mpZombie;
    if (zombie.state.kind == ZOMBIE_SUPER) {
        mReactionAnim = SUPER_ANIM;
    } else if (weaponType != nullptr && (*weaponType == HURT_TYPE_GUN || *weaponType == HURT_TYPE_MACHINEGUN)) {
        mReactionAnim = SHOT_ANIM;
    } else if (HurtIsBat(weaponType)) {
        mReactionAnim = BAT_ANIM;
    } else {
        mReactionAnim = OTHER_ANIM;
    }
    if (cModelInstance* body = zombie.GetModelInstance()) {
        for (const int32_t clip : {SHOT_ANIM, BAT_ANIM, OTHER_ANIM}) {
            if (body->IsAnimPlaying(clip)) {
                body->StopAnim(clip, 0.0f);
            }
        }
        body->PlayAnimOnce(mReactionAnim, 1.0f, 0.1f, 0.2f, 0.0f);
    }
    GetModel().SetMoving(false);

    // Away from player 0 whoever hit; the front end's background level has no player, only its point.
    PVector3 push = zombie.GetPosition() - FirstPlayerPoint();
    push.y = 0.0f;
    mPushDirection = push.lengthSquared() > SMALL_LENGTH ? normalize(push) : push;

    mKnockBackStrength = zombie.mKnockBackStrength;
    mKnockBackDuration = zombie.mKnockBackTime;
    mKnockBackElapsed = 0.0f;
    if (HurtIsBat(weaponType)) {
        zombie.TurnTowards(-mPushDirection, 0.0f);
    }
    zombie.mSpeed = zombie.state.kind == ZOMBIE_SCAREDYCAT ? tweak::fZombieScaredyCatSpeed.GetFloat()
                                                        : tweak::fZombiePursuitSpeed.GetFloat();
}

void cZombieStateHurt::Enter(cState*, uintptr_t param) { React(reinterpret_cast<const int32_t*>(param)); }

void cZombieStateHurt::Update(float dt) {
    cZombie& zombie = *mpZombie;
    const cModelInstance* body = zombie.GetModelInstance();
    if (body == nullptr || !body->IsAnimPlaying(mReactionAnim)) {
        ChangeState(cZombieStateIds::ROAM, 0, false);
        GetModel().SetMoving(true);
        return;
    }
    mKnockBackElapsed += dt;
    if (mKnockBackElapsed < mKnockBackDuration) {
        const PVector3 v =
            mPushDirection * (mKnockBackStrength * (mKnockBackDuration - mKnockBackElapsed) / mKnockBackDuration);
        GetModel().SetPushVelocity(v.x, v.y, v.z);
    } else {
        GetModel().SetPushVelocity(0.0f, 0.0f, 0.0f);
    }
}

void cZombieStateHurt::Exit(cState*, uintptr_t) {
    cZombie& zombie = *mpZombie;
    if (cModelInstance* body = zombie.GetModelInstance()) {
        if (body->IsAnimPlaying(mReactionAnim)) {
            body->StopAnim(mReactionAnim, 0.0f);
        }
    }
    GetModel().SetPushVelocity(0.0f, 0.0f, 0.0f);
    zombie.mKnockBackStrength = 0.0f;
    zombie.mKnockBackTime = 0.0f;
}
