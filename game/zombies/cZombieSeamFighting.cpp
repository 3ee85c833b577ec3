// What weapons, explosions and players read and write of a zombie record through the zombies role.

#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieSeam.h"

int32_t cZombieSeam::GetBrainState(const cZombie* zombie) {
    if (zombie == nullptr) {
        return ZOMBIE_BRAIN_OTHER;
    }
    const uint64_t state = zombie->mBrain.GetCurrentStateId();
    if (state == cZombieStateIds::SPAWN) {
        return ZOMBIE_BRAIN_SPAWN;
    }
    if (state == cZombieStateIds::ATTACK) {
        return ZOMBIE_BRAIN_ATTACK;
    }
    // Every remaining state folds into OTHER, the same answer a null zombie gets, so callers can't
    // tell a slow pursuit from no zombie.
    return state == cZombieStateIds::FLEE ? ZOMBIE_BRAIN_FLEE : ZOMBIE_BRAIN_OTHER;
}

cModelInstance* cZombieSeam::GetZombieModel(const cZombie* zombie) {
    return zombie != nullptr ? zombie->GetModelInstance() : nullptr;
}

int32_t cZombieSeam::GetLiveZombies(cEntity** entities, int32_t capacity) {
    if (mpManager == nullptr) {
        return 0;
    }
    int32_t count = 0;
    mpManager->GetPool().ForEachLive([entities, capacity, &count](cZombie& zombie) {
        if (count < capacity) {
            // Unlike GetTurnTargets, this keeps dead and spawning records, so callers must filter
            // them. The pointers refer to the pool's own records, and those beyond capacity are
            // dropped without notice.
            entities[count++] = &zombie;
        }
    });
    return count;
}
