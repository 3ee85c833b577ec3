#include "game/zombies/cZombieBrain.h"

#include "game/core/vocabulary/cAIMessages.h"
#include "game/player/cPlayer.h"
#include "game/player/cPlayerManager.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieManager.h"

using namespace VRDX;

namespace {

// The player manager of the zombie's manager; null when there is none.
cPlayerManager* BrainPlayers(const cZombie& zombie) {
    const cZombie::cServices* services = zombie.GetServices();
    return services != nullptr && services->manager != nullptr ? services->manager->GetBinding().players
                                                               : nullptr;
}

// True when the target is there to chase: a live record, and not a dead player.
bool BrainTargetLives(const cZombie& zombie) {
    const cPoolHandle<cEntity>& target = zombie.mTarget;
    if (!target.IsValid()) {
        return false;
    }
    cEntity* entity = target.Get();
    if (entity->GetKindFlags() == cEntity::KIND_PLAYER) {
        cPlayerManager* players = BrainPlayers(zombie);
        return players == nullptr || !players->IsDead(static_cast<const cPlayer*>(entity));
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The states

void cZombieState::Init() {
    cZombieBrain* brain = GetBrain();
    mpZombie = brain->GetZombie();
    mHandle = brain->GetHandle();
}

cZombieBrain* cZombieState::GetBrain() const { return static_cast<cZombieBrain*>(GetOwner()); }

void cZombieStateRoam::Enter(cState*, uintptr_t) { mpZombie->mWander = 1; }

void cZombieStateRoam::Update(float dt) {
    cZombie& zombie = *mpZombie;
    if (cPlayerManager* players = BrainPlayers(zombie)) {
        const PVector3 position = zombie.GetPosition();
        const cPoolHandle<cPlayer> player = players->FindNearestPlayer(position);
        if (player.IsValid() && !players->IsDead(player.Get()) &&
            (player.Get()->GetPosition() - position).lengthSquared() <= ACQUIRE_DISTANCE * ACQUIRE_DISTANCE) {
            zombie.mTarget = player;
            ChangeState(cZombieStateIds::PURSUE, 0, false);
            return;
        }
    }
    zombie.Steer(zombie.mTarget, dt);
}

void cZombieStateRoam::HandleMessage(uint32_t message, uintptr_t) {
    // The sender wrote the target first.
    if (message == cAIMessages::MSG_TARGET_FOUND && mpZombie->mTarget.IsValid()) {
        ChangeState(cZombieStateIds::PURSUE, 0, false);
    }
}

void cZombieStatePursue::Enter(cState*, uintptr_t) { mpZombie->mWander = 0; }

void cZombieStatePursue::Update(float dt) {
    cZombie& zombie = *mpZombie;
    if (!BrainTargetLives(zombie) ||
        (zombie.mTarget.Get()->GetPosition() - zombie.GetPosition()).lengthSquared() >
            DROP_DISTANCE * DROP_DISTANCE) {
        zombie.mTarget.Clear();
        ChangeState(cZombieStateIds::ROAM, 0, false);
        return;
    }
    zombie.Steer(zombie.mTarget, dt);
}

// ---------------------------------------------------------------------------------------------------------
// The brain

cZombieBrain::cZombieBrain()
    : mTable{{cZombieStateIds::PURSUE, &mPursue, 0}, {cZombieStateIds::ROAM, &mRoam, 0}, {0, nullptr, 0}} {}

void cZombieBrain::Start(cZombie* zombie, const cPoolHandle<cZombie>& handle) {
    mpZombie = zombie;
    mHandle = handle;
    if (zombie == nullptr || zombie->GetSerial() != handle.serial) {
        return;
    }
    mpCurrent = nullptr;
    cStateMachine::Start(mTable, cZombieStateIds::ROAM);
}

void cZombieBrain::Clear() {
    mpCurrent = nullptr;
    mpTable = nullptr;
    mpZombie = nullptr;
    mHandle.Clear();
}
