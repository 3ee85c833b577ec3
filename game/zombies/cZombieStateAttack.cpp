// Stand-in body of the attack state: back to the pursuit at the first update.

#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieStates.h"

void cZombieStateAttack::Enter(cState*, uintptr_t) {
    mSwingTimer = SWING_LEAD;
    mEffectSlot = -1;
    mSecondEffectSlot = -1;
}

void cZombieStateAttack::Exit(cState*, uintptr_t) {}

void cZombieStateAttack::Update(float) { ChangeState(cZombieStateIds::PURSUE, 0, false); }

void cZombieStateAttack::Swing(float) {}
