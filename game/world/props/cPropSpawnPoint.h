#pragma once

#include "game/core/spawn/cSpawnPoint.h"

class cPropManager;

/*
===============================================================================

    cPropSpawnPoint

    One of the prop manager's 150 spawn points: inactive until the level
    object of its index (kind 3) assigns itself when the level loads, then
    the place where spawn records with placement 11 put their props.

        Spawn (record)  the record's prop type in the point's level cell:
                        the cell's centre moved by (r - 0.5) x 2 on x,
                        then on z (r = random15 / 32767, x drawn first),
                        height 0.01, no velocity. A defended character
                        (type 4) is never spawned here. Always false:
                        the point stays active.

    The manager gives each point its owner at construction.

===============================================================================
*/
class cPropSpawnPoint final : public cSpawnPoint {
public:
    static constexpr float SPAWN_HEIGHT = 0.01f;

    void SetManager(cPropManager* manager) { mpManager = manager; }
    bool Spawn(const cSpawnRecord& record) override;

private:
    cPropManager* mpManager = nullptr;
};
