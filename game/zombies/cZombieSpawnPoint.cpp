#include "game/zombies/cZombieSpawnPoint.h"

#include "game/zombies/cZombieManager.h"

// Placeholder: the spawn points' own file replaces this one.
bool cZombieSpawnPoint::Spawn(const cSpawnRecord&) { return false; }
