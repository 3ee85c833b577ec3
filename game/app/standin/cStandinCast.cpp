#include "game/app/standin/cStandinCast.h"

#include "game/core/game/cGame.h"

void cStandinCast::BindGame(cGame& game) { game.BindServices(players, zombies, worldObjects, ui); }
