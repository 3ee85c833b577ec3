#pragma once

#include <cstdint>
#include <thread>

#include "game/core/camera/cCameraSystem.h"
#include "game/core/flow/cGameSession.h"
#include "game/core/flow/cStateMachine.h"
#include "game/core/resources/cGlobalResources.h"
#include "game/core/save/cSaveGame.h"
#include "game/core/screens/cScreenManager.h"
#include "game/core/world/cWorld.h"

class cPlayerServices;
class cZombieServices;
class cWorldObjectServices;
class cUIServices;
class cLevel;
class cRulesContext;

// The current game's settings, set at every level start.
struct cGameSettings {
    int32_t playersMode = 0;                    // 0 one player, 1 co-operative, 2 versus
    int32_t gameMode = 0;                       // 0 free, 1 timed, 2 defence, 3 survival, 4 zombie pen
    int32_t levelKind = 0;                      // 0 normal, 1 challenge, 2 tutorial
};

/*
===============================================================================

    cGame

    The one game object: it holds, by value and for the whole run, every
    piece of game state, and the application drives it (Init, one start-up
    step per frame, then Update and Render every frame, the shut-down
    handshake and Shutdown). It is megabytes large, so it lives in static
    storage only: Get builds it on its first call (the application makes
    that call at start-up) and it lasts until the program exits. Nothing
    can build one on a stack.

    Its members come in a fixed construction order; each constructor only
    builds its members in place and clears fields. Nothing is taken from
    the heaps or the engine until Init. The neighbouring subsystems are
    reached through their seams, which the program binds once at start-up
    (BindServices); until then the accessors answer null.

        cGame& game = cGame::Get();
        game.BindServices(players, zombies, worldObjects, ui);
        game.Init();

===============================================================================
*/
class cGame {
public:
    static const int BINDING_COUNT = 29;
    static const int DEBUG_FLAG_COUNT = 8;
    static const int GUID_SIZE = 16;

    static cGame& Get();

    cGame(const cGame&) = delete;
    cGame& operator=(const cGame&) = delete;

    virtual void RequestQuit() { mQuitRequest = 1; }

    void BindServices(cPlayerServices& players, cZombieServices& zombies, cWorldObjectServices& worldObjects,
                      cUIServices& ui);
    cPlayerServices* GetPlayerServices() const { return mpPlayers; }
    cZombieServices* GetZombieServices() const { return mpZombies; }
    cWorldObjectServices* GetWorldObjectServices() const { return mpWorldObjects; }
    cUIServices* GetUIServices() const { return mpUI; }
    // The level that entities are listed in (the world's, once it is there); null: none.
    void BindLevel(cLevel* level) { mpLevel = level; }
    cLevel* GetLevel() const { return mpLevel; }

    // The screen manager as the session and the rules see it: the game's own (messages reach nobody until its
    // Init), or another machine a test binds.
    void BindScreenManager(cStateMachine& screen) { mpScreen = &screen; }
    cStateMachine& GetScreenManager() { return *mpScreen; }
    // Hands the session and its rules the bound seams, the screen manager, the progress record and the
    // game's settings; the context reaches the world and the program. Then the session can Begin.
    void BindRules(cRulesContext& context);

    void SetLanguage(int32_t language) { mLanguage = language; }
    void SetMediaRoot(const char* root) { mpMediaRoot = root; }

    // Members in declaration order (the order of construction).
    uint8_t mQuitRequest = 0;
    uint8_t mDynamicLights = 0;                 // detail switches from the settings file
    uint8_t mGiblets = 0;
    uint8_t mDecals = 0;
    uint8_t mBloom = 0;
    uint8_t mRumbleEnabled = 0;
    uint32_t mPadMode = 0;
    uint32_t mXInputPad = 0;
    uint8_t mDInputGuid[GUID_SIZE] = {};
    uint32_t mBindings[BINDING_COUNT] = {};
    int32_t mStartupStep = 0;                   // 0 to 8; 8: running
    cGameSettings mSettings;
    std::thread::id mMainThreadId;
    const char* mpMediaRoot = nullptr;
    int32_t mLanguage = 0;                      // 0 English, 1 French, 2 Italian, 3 German, 4 Spanish
    uint8_t mDebugFlags[DEBUG_FLAG_COUNT] = {};
    uint8_t mGameOverShown = 0;
    int32_t mViewportCount = 1;
    cGlobalResources mGlobalResources;          // the global scene and its per-frame half
    cCameraSystem mCameraSystem;                // the views' cameras
    cWorld mWorld;                              // the level and everything that lives in it
    cSceneTint mSceneTint;                      // blackened by the weather, back to its base in the world update
    uint8_t mLevelInProgress = 0;               // set by the level start, cleared when play ends
    cGameSession mSession;
    cScreenManager mScreenManager;              // the screen groups and their flow
    cSaveGame mSaveGame;

private:
    cGame();
    virtual ~cGame() = default;

    cPlayerServices* mpPlayers = nullptr;
    cZombieServices* mpZombies = nullptr;
    cWorldObjectServices* mpWorldObjects = nullptr;
    cUIServices* mpUI = nullptr;
    cLevel* mpLevel = nullptr;
    cStateMachine* mpScreen = &mScreenManager;
};
