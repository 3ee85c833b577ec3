#pragma once

#include <cstdint>

#include "game/core/spawn/cSpawnPoint.h"

class cZombieManager;

/*
===============================================================================

    cZombieSpawnPoint

    One of the zombie manager's 150 spawn points: inactive until the level
    object of its index (kind 1) assigns itself when the level loads, then
    the place where spawn records with placement 11 put their zombies.

        Spawn (record)  one zombie of the record's kind and grade in the
                        point's level cell, off its centre by up to 0.4 on
                        x, then on z (x drawn first); nothing when 100
                        zombies are live or the manager refuses; a point
                        whose level object burns sets the new zombie on
                        fire (player 0). Always false: the point stays
                        active and spawns as often as records name it.

    It neither searches a free position nor tests the line to the nearest
    player. The manager gives each point its owner at construction.

===============================================================================
*/
class cZombieSpawnPoint final : public cSpawnPoint {
public:
    void SetManager(cZombieManager* manager) { mpManager = manager; }
    cZombieManager* GetManager() const { return mpManager; }

    bool Spawn(const cSpawnRecord& record) override;

private:
    cZombieManager* mpManager = nullptr;
};
