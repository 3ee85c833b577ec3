// The flight from the nearest live player: in front of its eyes the zombie dodges sideways-forward past its line
// of sight, otherwise it heads for a point far behind the player, until it is far enough, the player looks away,
// or it burns while the player is not dying.

#include <algorithm>
#include <cmath>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PTransform3.h"
#include "game/player/body/cPlayerCharacter.h"
#include "game/player/cPlayer.h"
#include "game/player/cPlayerManager.h"
#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieStates.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

namespace {

constexpr float FLEE_PI = 3.14159265358979f;
constexpr float FLEE_DODGE_DIVISOR = 3.9f;

// The player's forward axis: the character model's third axis, the world matrix's without a model.
PVector3 FleePlayerForward(const cPlayer& player) {
    if (const cModelInstance* model = player.GetBody().GetModel()) {
        return model->GetTransform().getCol(2);
    }
    const PVector4 axis = player.GetWorldMatrix().getCol(2);
    return PVector3(axis.x, axis.y, axis.z);
}

} // namespace

void cZombieStateFlee::Enter(cState*, uintptr_t) {
    if (mpZombie->state.kind == ZOMBIE_SCAREDYCAT) {
        GetModel().SetRunAnimation(SCAREDY_FLEE_RUN);
    }
}

void cZombieStateFlee::Exit(cState*, uintptr_t) {
    if (mpZombie->state.kind == ZOMBIE_SCAREDYCAT) {
        GetModel().SetRunAnimation(SCAREDY_RUN);
    }
}

void cZombieStateFlee::Update(float dt) {
    cZombie& zombie = *mpZombie;
    const cPoolHandle<cPlayer> nearest =
        mpPlayers != nullptr ? mpPlayers->FindNearestPlayer(zombie.GetPosition()) : cPoolHandle<cPlayer>();
    cPlayer* player = nearest.IsValid() ? nearest.Get() : nullptr;
    if (player == nullptr) {
        ChangeState(cZombieStateIds::ROAM, 0, false);
        return;
    }
    const PVector3 position = zombie.GetPosition();
    const PVector3 playerPosition = player->GetPosition();
    PVector3 d = playerPosition - position;
    float distance = d.length();
    if (distance > SMALL_LENGTH) {
        d = d * (1.0f / distance);
    } else {
        distance = 0.0f;
    }
    const bool dying = player->GetBody().GetActionState() == cPlayerCharacter::STATE_DYING;
    if (distance > tweak::fZombieFearDistance.GetFloat() || (zombie.state.burning != 0 && !dying)) {
        ChangeState(cZombieStateIds::ROAM, 0, false);
        return;
    }
    const PVector3 f = FleePlayerForward(*player);
    const float angle = std::acos(std::clamp(dot(f, -d), -1.0f, 1.0f));
    if (angle <= FLEE_PI / 4.0f || (distance < CLOSE_DISTANCE && angle < FLEE_PI / 2.0f) ||
        (dying && distance < CLOSE_DISTANCE)) {
        const PVector4 axis = player->GetWorldMatrix().getCol(0);
        const float side = dot(-PVector3(axis.x, axis.y, axis.z), position - playerPosition) > 0.0f ? -1.0f : 1.0f;
        const PVector3 turned = PTransform3::rotationY(side * FLEE_PI / FLEE_DODGE_DIVISOR).transformVector(f);
        zombie.SteerTo(dt, playerPosition + turned * FAR_GOAL, 0.0f, false);
    } else if (angle < 3.0f * FLEE_PI / 4.0f) {
        zombie.SteerTo(dt, playerPosition - f * FAR_GOAL, 0.0f, false);
    } else {
        ChangeState(cZombieStateIds::ROAM, 0, false);
    }
}
