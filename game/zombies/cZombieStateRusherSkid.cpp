// The rusher's overshoot: it slides on along its own movement while its speed falls by the top charge speed
// each second, and roams once it has stopped and the skid clip is over. A rusher already standing still roams
// at its first update.
#include <algorithm>

#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieModel.h"
#include "game/zombies/cZombieStates.h"

using namespace VRDX;

void cZombieStateRusherSkid::Enter(cState*, uintptr_t) {
    cZombie& zombie = *mpZombie;
    GetModel().SetLocomotionMode(0);
    if (cModelInstance* body = zombie.GetModelInstance()) {
        (void)body->PlayAnimOnce(SKID_ANIM, 1.0f, 0.0f, 1.0f, 0.0f);
    }
    const cZombie::cServices* services = zombie.GetServices();
    cZombieGameLink* game =
        services != nullptr && services->manager != nullptr ? services->manager->GetBinding().game : nullptr;
    if (game != nullptr) {
        game->PlaySfx("RusherSkid");
    }
}

void cZombieStateRusherSkid::Update(float dt) {
    cZombie& zombie = *mpZombie;
    const PVector3 velocity = zombie.GetMotion();
    if (velocity.lengthSquared() < SMALL_LENGTH_SQUARED) {
        ChangeState(cZombieStateIds::ROAM, 0, false);
        return;
    }
    float speed = zombie.mSpeed;
    zombie.TurnTowards(normalize(velocity), speed);
    // The loss comes first, then the clamp: a skid starting above the top speed ends within a second.
    speed = std::clamp(speed - TOP_SPEED * dt, 0.0f, TOP_SPEED);
    zombie.mSpeed = speed;
    const cModelInstance* body = zombie.GetModelInstance();
    if (speed == 0.0f && (body == nullptr || !body->IsAnimPlaying(SKID_ANIM))) {
        ChangeState(cZombieStateIds::ROAM, 0, false);
    }
}

void cZombieStateRusherSkid::Exit(cState*, uintptr_t) {
    GetModel().SetLocomotionMode(0);
    if (cModelInstance* body = mpZombie->GetModelInstance()) {
        body->StopAnim(SKID_ANIM, 0.0f);
    }
}
