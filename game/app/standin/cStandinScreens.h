#pragma once

#include <cstdint>

#include "game/core/screens/cScreenGroups.h"
#include "game/core/services/cUIRoles.h"
#include "game/ui/screens/cUIMenu.h"
#include "game/ui/screens/cUIPage.h"

struct cHudRecord;
class cSaveGame;
class cScreenManager;
class cTkStringTable;
struct cUIScreenGroups;

/*
===============================================================================

    cStandinScreen and the stand-in pages

    The pages the program shows until the user interface's own pages fill
    the screen groups: each sends the manager what the real page of its
    group will send, or answers the page state its group waits for, so
    the game goes from start-up through a level and back.

      cStandinSplashPage   start-up's splash page: its page state reaches
                           the start-up group's "done" value after FRAMES
                           updates
      cStandinProfilePage  start-up's second page, the same, and on its
                           first update it loads the progress record: a
                           record the check replaced (a damaged file) is
                           saved at once
      cStandinTitlePage    the title (row 10), a titled page (cUIPage)
                           over the menu level: the string table's text 1
                           as its title, and a list of one row (text 2)
                           that sends message 5 with the level record of
                           Level1_timed
      cStandinPlayPage     the gameplay group (row 5): message 1 on its
                           activation, so play begins; while it runs, the
                           game-over byte (BindGameOver) follows the rules'
                           HUD record, as the gameplay screen's display does
      cStandinPostGamePage the post-game group's upload page (row 14): its
                           page state is 3 (finished) after one update
      cStandinNoticePage   the post-game group's notice page: done (1)
                           after one update

    cStandinScreens holds one of each and puts them into the user
    interface's groups as their first screens, before the game's Init
    starts the manager's table:

        cStandinScreens screens;
        screens.Install(groups, &game.mSaveGame, &game.mStrings);

===============================================================================
*/
class cStandinScreen : public cUIScreenLink {
public:
    void Reset() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void Notify(uint32_t, uintptr_t) override {}
    void HandleInput(cTkInputDevice*) override {}
    void BeginTransitionIn() override {}
    void BeginTransitionOut() override {}
    bool TransitionInStep(float) override { return false; }
    bool TransitionOutStep(float) override { return false; }
    void Update(float) override { ++mFrames; }
    void Render() override {}
    void ReleaseResources() override {}
    cUIScreenLink* GetNextScreen() const override { return nullptr; }
    bool IsActive() const override { return mActive; }
    void SetActive(bool active) override { mActive = active; }
    bool IsTransitioningIn() const override { return false; }
    bool IsTransitioningOut() const override { return false; }
    int32_t GetPageState() const override { return 0; }

    int32_t GetFrames() const { return mFrames; }

protected:
    cScreenManager* mpOwner = nullptr;
    int32_t mFrames = 0;                        // updates since the last Init
    bool mActive = false;
};

class cStandinSplashPage final : public cStandinScreen {
public:
    static constexpr int32_t FRAMES = 3;
    explicit cStandinSplashPage(int32_t doneState) : mDoneState(doneState) {}
    int32_t GetPageState() const override { return mFrames >= FRAMES ? mDoneState : 0; }

private:
    int32_t mDoneState;
};

class cStandinProfilePage final : public cStandinScreen {
public:
    explicit cStandinProfilePage(int32_t doneState) : mDoneState(doneState) {}
    void SetSaveGame(cSaveGame* save) { mpSave = save; }
    void Update(float dt) override;
    int32_t GetPageState() const override { return mFrames >= cStandinSplashPage::FRAMES ? mDoneState : 0; }

private:
    int32_t mDoneState;
    cSaveGame* mpSave = nullptr;
};

class cStandinTitlePage final : public cUIPage {
public:
    static constexpr const char* LEVEL_SCRIPT = "Assets/GameData/Levels/Scripts/Level1_timed.bin";
    static constexpr uint32_t TITLE_TEXT = 1;           // of the string table
    static constexpr uint32_t ROW_TEXT = 2;

    void SetStrings(cTkStringTable* strings) { mpStrings = strings; }
    void Init(cScreenManager* owner, uintptr_t parameter) override;

    const cUIListScreen& GetList() const { return mList; }
    const cLevelRecord& GetRecord() const { return mRecord; }

private:
    const char16_t* String(uint32_t index) const;

    cLevelRecord mRecord;
    cTkStringTable* mpStrings = nullptr;
    cUIListScreen mList;
    cUIMenuItem mRow;
    cUIMenuItemDesc mRowDesc;
};

class cStandinPlayPage final : public cStandinScreen {
public:
    // The record whose game-over word the page shows, and the byte that says it is shown (either null: none).
    void BindGameOver(const cHudRecord* hud, uint8_t* shown) {
        mpHud = hud;
        mpGameOverShown = shown;
    }

    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void Update(float dt) override;

private:
    void ShowGameOver();

    const cHudRecord* mpHud = nullptr;
    uint8_t* mpGameOverShown = nullptr;
};

class cStandinPostGamePage final : public cStandinScreen {
public:
    static constexpr int32_t FINISHED = 3;
    int32_t GetPageState() const override { return mFrames >= 1 ? FINISHED : 0; }
};

class cStandinNoticePage final : public cStandinScreen {
public:
    static constexpr int32_t DONE = 1;
    int32_t GetPageState() const override { return mFrames >= 1 ? DONE : 0; }
};

struct cStandinScreens {
    // save: the record the profile page loads (null: none is loaded); strings: the table of the title's texts
    // (null: placeholders).
    void Install(cUIScreenGroups& groups, cSaveGame* save = nullptr, cTkStringTable* strings = nullptr);

    cStandinSplashPage splash{cStartupGroup::SPLASH_PAGE_DONE};
    cStandinProfilePage other{cStartupGroup::OTHER_PAGE_DONE};
    cStandinTitlePage title;
    cStandinPlayPage play;
    cStandinPostGamePage postGame;
    cStandinNoticePage notice;
};
