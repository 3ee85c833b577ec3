#pragma once

#include "game/core/assets/cModelPool.h"
#include "game/core/services/null/cNullRoles.h"
#include "game/player/cPlayerManager.h"
#include "game/player/character/cCharacterModels.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieSeam.h"

class cGame;

/*
===============================================================================

    cGameCast

    The program's cast behind the game core's roles: the players (the
    player manager answers the roster) and their character models, the
    zombies (the zombie manager's records, through cZombieSeam), with the
    null form of every other role (the props, the collision and the rest
    of the world come from the world objects, cWorldObjects). The composition
    (cGameComposition) holds one and fills the rest of the record over it;
    the tests and the frame benchmark bind one of their own.

        cGameCast cast;
        cast.Bind(modelContext, &link, &roles, effectContext, &manager, &zombieLink);
        cast.BindGame(cGame::Get());            // the game's roles: cast.Roles()

===============================================================================
*/
struct cGameCast {
    // The zombies' and the players' model pools (character models assembled by the cast's), and the players'
    // binding: the game link (null: none), the program's whole role record (null: the cast's own roles) and
    // what the players' effect pool works with (no particle manager: its instances show nothing). With a
    // zombie manager it is bound to the same record, the players and its game link (and, when given, the
    // front end's word and the cameras), and the zombies role answers from it.
    void Bind(const cModelPool::cContext& models, cPlayerGameLink* link = nullptr, const cRoles* roles = nullptr,
              const cEffectPool::cContext& effects = {}, cZombieManager* zombieManager = nullptr,
              cZombieGameLink* zombieLink = nullptr, const uint8_t* frontEnd = nullptr,
              cCameraSystem* cameras = nullptr);
    void BindGame(cGame& game);
    // The null roles with the cast's in their places.
    cRoles Roles();

    cPlayerManager players;
    cCharacterModels characterModels;
    cZombieSeam zombies;
    cNullRoles nulls;
};
