// Stand-in body of the roam state: wander, and chase the nearest live player within 8.0.

#include "game/player/cPlayer.h"
#include "game/player/cPlayerManager.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieStates.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

void cZombieStateRoam::Enter(cState*, uintptr_t) {
    mpZombie->mSpeed = mpZombie->mKind == ZOMBIE_SCAREDYCAT ? tweak::fZombieScaredyCatSpeed.GetFloat()
                                                            : tweak::fZombiePursuitSpeed.GetFloat();
    mRoamTime = 0.0f;
    mProvoked = false;
    mpZombie->mWander = 1;
}

void cZombieStateRoam::Update(float dt) {
    cZombie& zombie = *mpZombie;
    mProvoked = false;
    if (mpPlayers != nullptr && !IsGameOverShown() && mChaseState != cZombieStateIds::ROAM) {
        const PVector3 position = zombie.GetPosition();
        const cPoolHandle<cPlayer> player = mpPlayers->FindNearestPlayer(position);
        if (player.IsValid() && !mpPlayers->IsDead(player.Get()) &&
            (player.Get()->GetPosition() - position).lengthSquared() <= 8.0f * 8.0f) {
            zombie.mTarget = player;
            ChangeState(mChaseState, 0, false);
            return;
        }
    }
    zombie.Steer(zombie.mTarget, dt);
}
