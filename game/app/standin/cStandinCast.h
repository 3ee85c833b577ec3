#pragma once

#include "game/app/standin/cStandinPlayers.h"
#include "game/app/standin/cStandinZombies.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/services/null/cNullServices.h"

class cGame;

/*
===============================================================================

    cStandinCast

    The services the program runs with while the players, zombies, world
    objects and user interface subsystems are still to come: the
    stand-in players and zombies, and the null world objects and user
    interface. Each member goes when its subsystem lands; the frame
    benchmark keeps running on whatever the cast then is.

        cStandinCast cast;
        cast.Bind(modelContext);                // the zombies' model pool
        cast.BindGame(cGame::Get());            // the game's seams
        world binding: cast.players, cast.zombies, cast.worldObjects, cast.ui

===============================================================================
*/
struct cStandinCast {
    void Bind(const cModelPool::cContext& models) { zombies.Bind(models); }
    void BindGame(cGame& game);

    cStandinPlayerServices players;
    cStandinZombieServices zombies;
    cNullWorldObjectServices worldObjects;
    cNullUIServices ui;
};
