/*
 * Passes the game core's zombie requests on to the bound manager or to the record handed in, and
 * keeps no state of its own beyond the manager pointer. Horde-wide calls and pool queries do
 * nothing, or answer null or zero, until a manager is bound, while calls that take a zombie need
 * only a non-null record. AsZombie turns a general entity into the record pointer those calls
 * expect.
 */
#include "game/zombies/cZombieSeam.h"

#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

void cZombieSeam::SetAllWandering() {
    if (mpManager != nullptr) {
        mpManager->SetAllWandering();
    }
}

void cZombieSeam::StopAll() {
    if (mpManager != nullptr) {
        mpManager->StopAll();
    }
}

void cZombieSeam::KillAll() {
    if (mpManager != nullptr) {
        mpManager->KillAll();
    }
}

cZombie* cZombieSeam::AsZombie(cEntity* entity) {
    if (mpManager == nullptr || entity == nullptr) {
        return nullptr;
    }
    // A record of the pool when the entity is a record's own (compared as addresses, never cast first).
    cZombieManager::cPool& pool = mpManager->GetPool();
    // Slot 0 is a valid record, so only a negative slot means the entity lies outside the pool.
    const int32_t slot = pool.SlotOf(static_cast<const cEntity*>(entity));
    return slot >= 0 ? &pool.Record(slot) : nullptr;
}

void cZombieSeam::SendBrainMessage(cZombie* zombie, uint32_t message, uintptr_t parameter) {
    if (zombie != nullptr) {
        zombie->mBrain.HandleMessage(message, parameter);
    }
}

cZombieRecordState* cZombieSeam::GetZombieState(cZombie* zombie) { return zombie != nullptr ? &zombie->state : nullptr; }

PVector3 cZombieSeam::GetBodyPosition(const cZombie* zombie) {
    if (zombie == nullptr) {
        return PVector3(0.0f);
    }
    const cModelInstance* model = zombie->GetModelInstance();
    // Column 3 of the transform is its translation.
    return model != nullptr ? PVector3(model->GetTransform().col[3]) : zombie->GetPosition();
}

bool cZombieSeam::IsSweptThrough(const cZombie* zombie) {
    // The null test must come first, because the later terms read the record; a null zombie
    // answers false.
    return zombie != nullptr &&
           (zombie->mReleaseRequest != 0 || zombie->mBrain.IsIn(cZombieStateIds::SPAWN) ||
            zombie->mBrain.IsIn(cZombieStateIds::SLOW_PURSUE));
}

int32_t cZombieSeam::GetTurnTargets(cZombieTarget* targets, int32_t capacity) {
    if (mpManager == nullptr) {
        return 0;
    }
    int32_t count = 0;
    mpManager->GetPool().ForEachLive([targets, capacity, &count](cZombie& zombie) {
        // The walk goes on after the array is full, so this test guards each write. With capacity
        // 2 and five eligible zombies, the first two visited are stored and 2 is returned, which
        // doesn't tell the caller that more exist.
        if (count < capacity && zombie.state.dead == 0 && !zombie.IsSpawning()) {
            targets[count++] = {zombie.GetAimPoint(), zombie.GetPosition()};
        }
    });
    return count;
}

void cZombieSeam::PlayKickedSound(cZombie* zombie) {
    if (zombie != nullptr) {
        zombie->PlayKickedSound();
    }
}

// ----- The dance switch.

void cZombieSeam::DanceAllForButton() {
    if (mpManager != nullptr) {
        mpManager->DanceAllForButton();
    }
}
