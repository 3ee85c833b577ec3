#pragma once

#include <cstdint>

#include "game/core/screens/cScreenGroup.h"

// A level record, the parameter of a level choice: the group to go to (the front-end group's id), the level
// script's path, and a word that is always 0. Read by field.
struct cLevelRecord {
    uint64_t groupId = 0;
    const char* scriptPath = nullptr;
    uint32_t reserved = 0;
};

/*
===============================================================================

    cStartupGroup

    The first group (row 17): the splash pages while the start-up sequence
    runs, then the menu background level. Its activation stores the
    background's path ("Assets/GameData/Levels/Scripts/ui_level9.bin") and
    sets the splash state to 0. Each frame, after its screens:

      - once the start-up step is 8, while the splash state is not 1 and
        the background is not loaded: one step of the world's load (as a
        menu level); in the call that loads it, the world's menu camera
        is placed 10 below the centre of the level's player-start cell,
        the input/output thread's loop is stopped and the background
        counts as loaded;
      - the splash sequence: 0 waits for the splash page (state 3) and
        switches to the other page, 1 waits for the splash flag first, 2
        waits for the other page (state 4 exactly: its 5, 6 and 8 are
        not done), unloads image set 3 and
        optimises the global scene, 3 waits for the background, 4 jumps
        to the title group (row 10).

    The splash pages are the user interface's (SetSplashPages); a group
    without them passes states 0 and 2 at once.

===============================================================================
*/
class cStartupGroup : public cMenuScreenGroup {
public:
    static constexpr const char* MENU_LEVEL_PATH = "Assets/GameData/Levels/Scripts/ui_level9.bin";
    static constexpr int32_t SPLASH_PAGE_DONE = 3;
    static constexpr int32_t OTHER_PAGE_DONE = 4;

    void ShowFirstScreen(cScreenManager* manager, cScreenGroup* previous, uintptr_t param) override;
    void UpdateScreens(float dt, cTkInputDevice* input) override;

    // The page shown first (its page state reaching 3 ends it) and the one after it (state 4).
    void SetSplashPages(cUIScreenLink* splash, cUIScreenLink* other) {
        mpSplash = splash;
        mpOther = other;
    }
    void SetSplashFlag(bool set) { mSplashFlag = set ? 1 : 0; }
    void SetSplashState(int32_t state) { mSplashState = state; }
    int32_t GetSplashState() const { return mSplashState; }
    const char* GetMenuLevelPath() const { return mpMenuLevelPath; }
    bool IsMenuLevelLoaded() const { return mMenuLevelLoaded != 0; }

private:
    void LoadMenuLevel();
    void StepSplash();

    cUIScreenLink* mpSplash = nullptr;
    cUIScreenLink* mpOther = nullptr;
    int32_t mSplashState = 0;
    uint8_t mSplashFlag = 0;
    const char* mpMenuLevelPath = nullptr;
    uint8_t mMenuLevelLoaded = 0;
};

/*
===============================================================================

    cFrontEndGroup

    The level-loading group (row 3). Entered from the gameplay group it
    brings the menus back: the front-end images load, then the menu
    background "Assets/GameData/Levels/Scripts/ui_level1.bin", and the
    group jumps to the post-game group (row 14). Entered from anywhere
    else the parameter is a level record (cLevelRecord): the players,
    zombies, props and explosions of the old level are stopped, the level
    released and the world unloaded, then the record's script loads and
    the group jumps to the gameplay group (row 5). A record with a null
    path, or none at all, loads nothing.

    Either way the activation starts the input/output thread (the loads'
    jobs run there), releases every giblet and, with giblets on, launches
    512 bursts far below the level so that their models are made now and
    not in play; the last step stops the thread's loop.

===============================================================================
*/
class cFrontEndGroup : public cMenuScreenGroup {
public:
    static constexpr const char* MENU_LEVEL_PATH = "Assets/GameData/Levels/Scripts/ui_level1.bin";
    static constexpr int32_t GIBLET_BURSTS = 512;

    void ShowFirstScreen(cScreenManager* manager, cScreenGroup* previous, uintptr_t param) override;
    void UpdateScreens(float dt, cTkInputDevice* input) override;

    bool IsReturnFromPlay() const { return mReturnFromPlay != 0; }
    bool IsLevelLoaded() const { return mLoaded != 0; }
    const cLevelRecord* GetLevelRecord() const { return mpRecord; }

private:
    void ReturnFromPlayStep();
    void LevelStep();

    uint8_t mReturnFromPlay = 0;
    uint8_t mImagesLoaded = 0;                  // the return's two loading steps
    uint8_t mMenuLevelLoaded = 0;
    uint8_t mLoaded = 0;
    const cLevelRecord* mpRecord = nullptr;
};

/*
===============================================================================

    cGameplayGroup

    The group of play (row 5): the user interface's HUD screens. Leaving
    it unloads the world and rewinds every heap for the next level.

===============================================================================
*/
class cGameplayGroup : public cMenuScreenGroup {
public:
    void Exit(cState* next, uintptr_t param) override;
};
