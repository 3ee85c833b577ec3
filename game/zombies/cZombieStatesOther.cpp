// The stand-in bodies of the states whose behaviour is not written yet, and the Init operations that do more
// than the base's. Each keeps a zombie going: it roams again at its first update.

#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieBrain.h"
#include "game/zombies/cZombieStates.h"

void cZombieStateHurt::Update(float) { ChangeState(cZombieStateIds::ROAM, 0, false); }

void cZombieStateFlee::Update(float) { ChangeState(cZombieStateIds::ROAM, 0, false); }

void cZombieStateDance::Init() {
    cZombieState::Init();
    mDanceAnim = FIRST_DANCE_ANIM;
}

void cZombieStateDance::Update(float) { ChangeState(cZombieStateIds::ROAM, 0, false); }

void cZombieStateSpawn::Init() {
    cZombieState::Init();
    mShadowTimer = 0.0f;
}

void cZombieStateFaceAttacker::Init() {
    cZombieState::Init();
    mpWeapon = nullptr;
    mContactTimer = 0.0f;
}

void cZombieStateFaceAttacker::Update(float) { ChangeState(cZombieStateIds::ROAM, 0, false); }
