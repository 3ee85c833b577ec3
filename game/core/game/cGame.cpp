#include "game/core/game/cGame.h"

cGame::cGame() {
    // The record reads the developer switches of this object; nothing else happens here.
    mSaveGame.mProfile.BindDebugFlags(mDebugFlags);
}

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

void cGame::BindRules(cRulesContext& context) {
    cGameRulesBinding binding;
    binding.players = mpPlayers;
    binding.zombies = mpZombies;
    binding.worldObjects = mpWorldObjects;
    binding.ui = mpUI;
    binding.context = &context;
    binding.screen = mpScreen;
    binding.save = &mSaveGame;
    binding.settings = &mSettings;
    binding.debugFlags = mDebugFlags;
    binding.levelInProgress = &mLevelInProgress;
    binding.viewportCount = &mViewportCount;
    mSession.Bind(binding);
    mSession.Attach(mpScreen);
}
