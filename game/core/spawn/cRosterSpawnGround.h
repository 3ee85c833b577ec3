#pragma once

#include "game/core/spawn/cSpawnManager.h"

class cLevel;
class cRosterRole;

/*
===============================================================================

    cRosterSpawnGround

    The game's ground for the spawning managers: player 1 through the
    roster (slot 0's position; (0, 0, 0) while the slot holds no live
    player, as in the menu levels) and the grid origin of the world's
    level. Either may be left unbound, and its answer is (0, 0, 0).

        cRosterSpawnGround ground;
        ground.Bind(roles.roster, &world.GetLevel());
        zombieManager.SetGround(&ground);

===============================================================================
*/
class cRosterSpawnGround final : public cSpawnGround {
public:
    void Bind(cRosterRole* roster, const cLevel* level) {
        mpRoster = roster;
        mpLevel = level;
    }

    VRDX::PVector3 GetPlayerOnePosition() override;
    VRDX::PVector3 GetGridOrigin() override;

private:
    cRosterRole* mpRoster = nullptr;
    const cLevel* mpLevel = nullptr;
};
