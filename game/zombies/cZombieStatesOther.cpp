// The stand-in bodies of the states whose behaviour is not written yet, and the Init operations that do more
// than the base's. Each keeps a zombie going: RusherDash runs at once, the others roam again at their first
// update.

#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieBrain.h"
#include "game/zombies/cZombieStates.h"

void cZombieStateRusherSkid::Update(float) { ChangeState(cZombieStateIds::ROAM, 0, false); }

void cZombieStateRusherDash::Update(float) { ChangeState(cZombieStateIds::SLOW_PURSUE, 0, false); }

void cZombieStateRusherHit::Update(float) { ChangeState(cZombieStateIds::ROAM, 0, false); }

void cZombieStateSpawn::Init() {
    cZombieState::Init();
    mShadowTimer = 0.0f;
}

void cZombieStateBrainSucked::Init() {
    cZombieState::Init();
    mpHeldWeapon = nullptr;
}

void cZombieStateBrainSucked::Update(float) { ChangeState(cZombieStateIds::ROAM, 0, false); }

void cZombieStateSuperAttack::Update(float) { ChangeState(cZombieStateIds::ROAM, 0, false); }

void cZombieStateSuperThump::Update(float) { ChangeState(cZombieStateIds::ROAM, 0, false); }
