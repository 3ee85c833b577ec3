// Stand-in bodies of the chase states (Pursue, SlowPursue, Lurch): steer at a live target, roam without one.

#include "game/player/cPlayer.h"
#include "game/player/cPlayerManager.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieStates.h"

namespace {

// Steers at the target; roams again without one, or beyond the give-up distance.
void ChaseStandIn(cZombieState& state, cZombie& zombie, cPlayerManager* players, float dt) {
    bool lives = zombie.mTarget.IsValid();
    if (lives && zombie.mTarget.Get()->GetKindFlags() == cEntity::KIND_PLAYER && players != nullptr) {
        lives = !players->IsDead(static_cast<const cPlayer*>(zombie.mTarget.Get()));
    }
    if (!lives || (zombie.mTarget.Get()->GetPosition() - zombie.GetPosition()).lengthSquared() >
                      cZombieStatePursue::GIVE_UP_DISTANCE * cZombieStatePursue::GIVE_UP_DISTANCE) {
        zombie.mTarget.Clear();
        state.ChangeState(cZombieStateIds::ROAM, 0, false);
        return;
    }
    zombie.Steer(zombie.mTarget, dt);
}

} // namespace

void cZombieStatePursue::Enter(cState*, uintptr_t param) {
    mHatred = param != 0;
    mpZombie->mWander = 0;
}

void cZombieStatePursue::Update(float dt) { ChaseStandIn(*this, *mpZombie, mpPlayers, dt); }

void cZombieStateSlowPursue::Enter(cState*, uintptr_t) { mpZombie->mWander = 0; }

void cZombieStateSlowPursue::Exit(cState*, uintptr_t) {}

void cZombieStateSlowPursue::Update(float dt) { ChaseStandIn(*this, *mpZombie, mpPlayers, dt); }

void cZombieStateLurch::Enter(cState*, uintptr_t) {
    mPhaseTimer = 0.0f;
    mLurchRate = 1.0f;
    mpZombie->mWander = 0;
}

void cZombieStateLurch::Update(float dt) { ChaseStandIn(*this, *mpZombie, mpPlayers, dt); }
