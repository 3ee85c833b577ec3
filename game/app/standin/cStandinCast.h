#pragma once

#include "game/player/character/cCharacterModels.h"
#include "game/app/standin/cStandinCollision.h"
#include "game/app/standin/cStandinProps.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/services/null/cNullRoles.h"
#include "game/player/cPlayerManager.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieSeam.h"

class cGame;

/*
===============================================================================

    cStandinCast

    The roles the program runs with while the world objects and user
    interface subsystems are still to come: the players (the player
    manager answers the roster) and their character models, the zombies
    (the zombie manager's records, through cZombieSeam), the stand-in
    collision queries (bodies stay on walkable cells), the stand-in props
    (no props; the explosions' pools and the dynamite blast, cStandinProps)
    and the null form of every other role. Each stand-in goes when its
    subsystem lands; the frame benchmark keeps running on whatever the cast
    then is.

        cStandinCast cast;
        cast.Bind(modelContext, &link, &roles, effectContext, &manager, &zombieLink);
        cast.BindProps(&weapons, &weaponLink, &cameras);
        cast.BindGame(cGame::Get());            // the game's roles: cast.Roles()

===============================================================================
*/
struct cStandinCast {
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
    // What the stand-in props' dynamite blast goes off through (their pools are bound by Bind, with the zombies').
    void BindProps(cWeaponsRole* weapons, cWeaponGameLink* game, cCameraSystem* cameras);
    // The null roles with the cast's in their places.
    cRoles Roles();

    cPlayerManager players;
    cCharacterModels characterModels;
    cZombieSeam zombies;
    cStandinCollision collision;
    cStandinProps props;
    cNullRoles nulls;
};
