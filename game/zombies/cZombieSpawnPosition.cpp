#include "game/zombies/cZombieManager.h"

using namespace VRDX;

// Placeholder: the spawn position search's own file replaces this one.
PVector3 cZombieManager::FindSpawnPosition(const PVector3& position) { return position; }

PVector3 cZombieManager::PushToNeighbour(int32_t, float, float, int32_t, const PVector3& position) {
    return position;
}

PVector3 cZombieManager::StepIntoNeighbour(float, float, const PVector3& position, int32_t) { return position; }

PVector3 cZombieManager::FindFreeNeighbour(float, float, const PVector3& position, int32_t) { return position; }
