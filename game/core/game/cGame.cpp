#include "game/core/game/cGame.h"

cGame& cGame::Get() {
    // Built on the first call, not by a static initializer; destroyed at exit.
    static cGame game;
    return game;
}

void cGame::BindServices(cPlayerServices& players, cZombieServices& zombies, cWorldObjectServices& worldObjects,
                         cUIServices& ui) {
    mpPlayers = &players;
    mpZombies = &zombies;
    mpWorldObjects = &worldObjects;
    mpUI = &ui;
}
