#pragma once

#include "game/app/standin/cStandinCollision.h"
#include "game/app/standin/cStandinPlayers.h"
#include "game/app/standin/cStandinZombies.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/services/null/cNullRoles.h"

class cGame;

/*
===============================================================================

    cStandinCast

    The roles the program runs with while the players, zombies, world
    objects and user interface subsystems are still to come: the
    stand-in roster and zombies, the stand-in collision queries (bodies
    stay on walkable cells), and the null form of every other role.
    Each stand-in goes when its subsystem lands; the frame benchmark
    keeps running on whatever the cast then is.

        cStandinCast cast;
        cast.Bind(modelContext);                // the zombies' model pool
        cast.BindGame(cGame::Get());            // the game's roles: cast.Roles()

===============================================================================
*/
struct cStandinCast {
    void Bind(const cModelPool::cContext& models) { zombies.Bind(models); }
    void BindGame(cGame& game);
    // The null roles with the stand-ins in their places.
    cRoles Roles();

    cStandinRoster players;
    cStandinZombies zombies;
    cStandinCollision collision;
    cNullRoles nulls;
};
