// The rusher's ram: the charge damage once on entry (a diseased rusher's factor before a burning one's), then it
// follows the target at pursuit speed until the ram clip ends. "RusherHit" sounds only against a player.
#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieModel.h"
#include "game/zombies/cZombieStates.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

// Damage, sound and clip all start here, so one entry means one hit however long Update then runs.
// Movement is switched off until Exit puts it back.
void cZombieStateRusherHit::Enter(cState*, uintptr_t) {
    cZombie& zombie = *mpZombie;
    GetModel().SetMoving(false);
    zombie.mSpeed = tweak::fZombiePursuitSpeed.GetFloat();
    float factor = 1.0f;
    if (zombie.state.diseased != 0) {
        factor = zombie.mDiseaseFactor;
    } else if (zombie.state.burning != 0) {
        factor = zombie.mBurningFactor;
    }
    // Without a valid target the ram deals no damage and makes no sound, but the clip still
    // starts; the first Update then goes to Roam.
    if (IsTargetValid()) {
        cEntity& target = *zombie.state.target.Get();
        if ((target.GetKindFlags() & cEntity::KIND_PLAYER) != 0) {
            const cZombie::cServices* services = zombie.GetServices();
            cZombieGameLink* game =
                services != nullptr && services->manager != nullptr ? services->manager->GetBinding().game : nullptr;
            if (game != nullptr) {
                game->PlaySfx("RusherHit");
            }
        }
        // The tweak is a whole number, so it is cast before scaling: 10 with a factor of 1.5 gives
        // 15.0.
        const float damage = (float)tweak::iZombieChargeDamage.GetInt() * factor;
        (void)target.OnHit(damage, &zombie, zombie.GetHandle().PackedId(), true, false, 0, 0);
    }
    if (cModelInstance* body = zombie.GetModelInstance()) {
        (void)body->PlayAnimOnce(HIT_ANIM, 1.0f, 0.0f, 0.0f, 0.0f);
    }
}

void cZombieStateRusherHit::Update(float) {
    cZombie& zombie = *mpZombie;
    if (!IsTargetValid()) {
        ChangeState(cZombieStateIds::ROAM, 0, false);
        return;
    }
    PVector3 towards = zombie.state.target.Get()->GetPosition() - zombie.GetPosition();
    // Standing on the target leaves no direction to normalise, so x is set to 1 and the tiny y and
    // z stay, which is close enough to a unit vector.
    if (towards.lengthSquared() < SMALL_LENGTH_SQUARED) {
        towards.x = 1.0f;
    } else {
        towards = normalize(towards);
    }
    zombie.TurnTowards(towards, tweak::fZombiePursuitSpeed.GetFloat());
    const cModelInstance* body = zombie.GetModelInstance();
    // A zombie without a body counts as finished, otherwise it would wait here for a clip that
    // cannot end.
    if (body == nullptr || !body->IsAnimPlaying(HIT_ANIM)) {
        ChangeState(cZombieStateIds::ROAM, 0, false);
    }
}

// Losing the target can end the state in mid-clip, so the clip is stopped here too.
void cZombieStateRusherHit::Exit(cState*, uintptr_t) {
    GetModel().SetMoving(true);
    if (cModelInstance* body = mpZombie->GetModelInstance()) {
        body->StopAnim(HIT_ANIM, 0.0f);
    }
}
