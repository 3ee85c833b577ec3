// The rusher's wind-up: it turns on the spot towards its target while the dash clip plays, then starts the
// accelerating run (SlowPursue). Losing the target returns it to Roam at once.
#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieStates.h"

using namespace VRDX;

void cZombieStateRusherDash::Enter(cState*, uintptr_t) {
    cZombie& zombie = *mpZombie;
    mElapsed = 0.0f;
    mDashLength = 0.0f;
    if (cModelInstance* body = zombie.GetModelInstance()) {
        (void)body->PlayAnimOnce(DASH_ANIM, 1.0f, 0.0f, 0.0f, 0.0f);
        mDashLength = body->GetClipLength(DASH_ANIM);
    }
    const cZombie::cServices* services = zombie.GetServices();
    cZombieGameLink* game =
        services != nullptr && services->manager != nullptr ? services->manager->GetBinding().game : nullptr;
    if (game != nullptr) {
        game->PlaySfx("RusherDash");
    }
}

void cZombieStateRusherDash::Update(float dt) {
    cZombie& zombie = *mpZombie;
    if (!IsTargetValid()) {
        ChangeState(cZombieStateIds::ROAM, 0, false);
        return;
    }
    const PVector3 towards = zombie.state.target.Get()->GetPosition() - zombie.GetPosition();
    if (!(towards.lengthSquared() < SMALL_LENGTH_SQUARED)) {
        zombie.TurnTowards(normalize(towards), 0.0f);
    }
    mElapsed += dt;
    if (!(mDashLength > mElapsed)) {
        ChangeState(cZombieStateIds::SLOW_PURSUE, 0, false);
    }
}

void cZombieStateRusherDash::Exit(cState*, uintptr_t) {
    if (cModelInstance* body = mpZombie->GetModelInstance()) {
        body->StopAnim(DASH_ANIM, 0.0f);
    }
}
