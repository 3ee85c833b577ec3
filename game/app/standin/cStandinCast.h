#pragma once

#include "game/app/standin/cStandinCharacterModels.h"
#include "game/app/standin/cStandinZombies.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/services/null/cNullRoles.h"
#include "game/player/cPlayerManager.h"
#include "game/world/cWorldObjects.h"

class cGame;

/*
===============================================================================

    cStandinCast

    The roles the program runs with while the zombies, world objects and
    user interface subsystems are still to come: the players (the player
    manager answers the roster), the stand-in zombies and character
    models, the world objects' roles when the world is given (the decals,
    effects, post-processing and collision it answers), and the null form
    of every other role. Each stand-in goes when
    its subsystem lands; the frame benchmark keeps running on whatever the
    cast then is.

        cStandinCast cast;
        cast.world = &worldObjects;             // optional
        cast.Bind(modelContext, &link);         // the model pools; the players' game link
        cast.BindGame(cGame::Get());            // the game's roles: cast.Roles()

===============================================================================
*/
struct cStandinCast {
    // The zombies' and the players' model pools (character models assembled by the cast's), and the players'
    // binding: the cast's roles and the game link (null: none).
    void Bind(const cModelPool::cContext& models, cPlayerGameLink* link = nullptr);
    void BindGame(cGame& game);
    // The null roles with the stand-ins in their places.
    cRoles Roles();

    cPlayerManager players;
    cStandinCharacterModels characterModels;
    cStandinZombies zombies;
    cNullRoles nulls;
    cWorldObjects* world = nullptr;             // set before Bind: it answers its roles in the record
};
