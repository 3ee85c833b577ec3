#include "game/app/standin/cStandinCast.h"

#include "game/core/game/cGame.h"

void cStandinCast::BindGame(cGame& game) { game.BindRoles(Roles()); }

cRoles cStandinCast::Roles() {
    cRoles roles = nulls.Roles();
    roles.roster = &players;
    roles.zombies = &zombies;
    roles.collision = &collision;
    return roles;
}
