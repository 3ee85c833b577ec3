// Stand-in bodies of the spawn and teleport states: a spawn roams at its first update, a teleport asks for
// the record's release.

#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieStates.h"

void cZombieStateSpawn::Enter(cState*, uintptr_t) {}

void cZombieStateSpawn::Exit(cState*, uintptr_t) {}

void cZombieStateSpawn::Update(float) { ChangeState(cZombieStateIds::ROAM, 0, false); }

void cZombieStateTeleport::Enter(cState*, uintptr_t) {}

void cZombieStateTeleport::Update(float) { mpZombie->mReleaseRequest = 1; }
