/*
 * Reads player 1's position and the grid origin afresh at each call, so a moving player is
 * followed and no answer is kept between calls.
 */
#include "game/core/spawn/cRosterSpawnGround.h"

#include "game/core/entity/cEntity.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cPlayerRoles.h"

VRDX::PVector3 cRosterSpawnGround::GetPlayerOnePosition() {
    cPlayer* player = mpRoster != nullptr ? mpRoster->GetPlayer(0) : nullptr;
    return player != nullptr ? mpRoster->GetPlayerState(player)->entity->GetPosition() : VRDX::PVector3(0.0f);
}

VRDX::PVector3 cRosterSpawnGround::GetGridOrigin() {
    return mpLevel != nullptr ? mpLevel->GetOrigin() : VRDX::PVector3(0.0f);
}
