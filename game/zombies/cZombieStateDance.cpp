// The dance: every dancer shares the manager's dance clock. A new dancer waits with the filler clip until the
// clock enters its sync window, then plays the manager's current dance; between two dances it fills again. The
// zombie's dance time decides how long it dances; the last dancer to leave stops the dance for everybody.

#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieStates.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

namespace {

// Where the dance button's dancers look.
const PVector3 DANCE_BUTTON_POINT(35.0f, 0.0f, 0.0f);

cZombieManager* DanceManager(const cZombie& zombie) {
    const cZombie::cServices* services = zombie.GetServices();
    return services != nullptr ? services->manager : nullptr;
}

bool DanceInSync(const cZombieManager* manager) { return manager != nullptr && manager->IsDanceInSync(); }

// The manager's current dance on the body in place of the filler, held the given time at its end; answers it.
int32_t DanceJoinTheDance(const cZombieManager& manager, cModelInstance* body, float hold) {
    const int32_t anim = manager.GetDanceAnimation();
    if (body != nullptr) {
        body->StopAnim(cZombieStateDance::FILLER_ANIM, 0.0f);
        body->PlayAnimOnce(anim, 1.0f, 0.0f, 0.0f, hold);
    }
    return anim;
}

} // namespace

void cZombieStateDance::Init() {
    cZombieState::Init();
    mDanceAnim = FIRST_DANCE_ANIM;
}

void cZombieStateDance::Enter(cState*, uintptr_t) {
    cZombie& zombie = *mpZombie;
    cZombieManager* manager = DanceManager(zombie);
    if (manager != nullptr && manager->IsDanceBusy()) {
        zombie.TurnTowards(UnitOrZero(DANCE_BUTTON_POINT - zombie.GetPosition()), 0.0f);
    } else {
        zombie.TurnTowards(PVector3(0.0f, 0.0f, 1.0f), 0.0f);
    }
    GetModel().SetMoving(false);
    if (manager != nullptr) {
        manager->AddDancer(&zombie, mHandle);
    }
    mSubState = WAITING;
}

void cZombieStateDance::Update(float dt) {
    cZombie& zombie = *mpZombie;
    zombie.state.danceTime -= dt;
    const cZombieManager* manager = DanceManager(zombie);
    cModelInstance* body = zombie.GetModelInstance();
    switch (mSubState) {
    case WAITING:
        if (zombie.state.danceTime < 0.0f) {
            ChangeState(cZombieStateIds::ROAM, 0, false);
        } else if (DanceInSync(manager)) {
            mDanceAnim = DanceJoinTheDance(*manager, body, 0.01f);
            mSubState = SYNCHRONISED;
        } else if (body != nullptr && !body->IsAnimPlaying(FILLER_ANIM)) {
            body->StopAnim(FILLER_ANIM, 0.0f);
            body->PlayAnimOnce(FILLER_ANIM, 1.0f, 0.1f, 0.1f, 0.01f);
        }
        return;
    case SYNCHRONISED: {
        const bool same = manager != nullptr && mDanceAnim == manager->GetDanceAnimation();
        if (same && body != nullptr && body->IsAnimPlaying(mDanceAnim) && zombie.state.danceTime > 0.0f) {
            return;
        }
        if (zombie.state.danceTime >= tweak::fNoiseTunningTime.GetFloat()) {
            if (body != nullptr) {
                body->StopAnim(mDanceAnim, 0.0f);
                body->PlayAnimOnce(FILLER_ANIM, 1.0f, 0.0f, 0.0f, 0.01f);
            }
            mSubState = BETWEEN;
        } else {
            if (body != nullptr) {
                body->ReleaseFinishedAnim(mDanceAnim);
            }
            ChangeState(cZombieStateIds::ROAM, 0, false);
        }
        return;
    }
    case BETWEEN:
    default:
        if (zombie.state.danceTime < 0.0f) {
            if (body != nullptr) {
                body->StopAnim(FILLER_ANIM, 0.0f);
            }
            ChangeState(cZombieStateIds::ROAM, 0, false);
        } else if (DanceInSync(manager)) {
            mDanceAnim = DanceJoinTheDance(*manager, body, 0.1f);
            mSubState = SYNCHRONISED;
        } else if (body == nullptr || !body->IsAnimPlaying(FILLER_ANIM)) {
            if (body != nullptr) {
                body->StopAnim(FILLER_ANIM, 0.0f);
            }
            mSubState = WAITING;
        }
        return;
    }
}

void cZombieStateDance::Exit(cState*, uintptr_t) {
    cZombie& zombie = *mpZombie;
    if (cZombieManager* manager = DanceManager(zombie)) {
        manager->RemoveDancer();
        manager->UpdateDanceMusic();
    }
    if (cModelInstance* body = zombie.GetModelInstance()) {
        body->StopAnim(mDanceAnim, 0.0f);
        body->StopAnim(FILLER_ANIM, 0.0f);
    }
    GetModel().SetMoving(true);
}
