#pragma once

#include <cstdint>

#include "game/core/screens/cScreenGroups.h"
#include "game/core/services/cUIRoles.h"
#include "game/ui/elements/cUIText.h"

class cSaveGame;
class cScreenManager;
class cTkStringTable;

/*
===============================================================================

    cStandinScreen and the stand-in pages

    The pages the program shows until the user interface subsystem puts
    its own into the screen groups: each has no picture and no
    transitions, and sends the manager what the real page of its group
    will send, so the game goes from start-up through a level and back.

      cStandinSplashPage   start-up's splash page: its page state reaches
                           the start-up group's "done" value after FRAMES
                           updates
      cStandinProfilePage  start-up's second page, the same, and on its
                           first update it loads the progress record: a
                           record the check replaced (a damaged file) is
                           saved at once
      cStandinTitlePage    the title (row 10): confirm sends message 5
                           with the level record of Level1_timed; it
                           draws the string table's caption text in
                           gTextStyleMenu, centred low on the screen,
                           once the fonts and the draw context are there
      cStandinPlayPage     the gameplay group (row 5): message 1 on its
                           activation, so play begins
      cStandinPostGamePage the post-game group (row 14): after one
                           update, a jump (0x8000) to the main menu (row 0)

    cStandinScreens holds one of each and puts them into the manager's
    groups, before the game's Init starts the table:

        cStandinScreens screens;
        screens.Install(game.mScreenManager, &game.mSaveGame, &game.mStrings);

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

class cStandinTitlePage final : public cStandinScreen {
public:
    static constexpr const char* LEVEL_SCRIPT = "Assets/GameData/Levels/Scripts/Level1_timed.bin";
    static constexpr uint32_t CAPTION_TEXT = 2;         // of the string table
    static constexpr float CAPTION_X = 320.0f;          // virtual pixels, the caption's centre
    static constexpr float CAPTION_Y = 400.0f;

    void SetStrings(cTkStringTable* strings) { mpStrings = strings; }
    void HandleInput(cTkInputDevice* input) override;
    void Render() override;
    void ReleaseResources() override { mCaption.ReleaseResources(); }
    const cUIText& GetCaption() const { return mCaption; }

private:
    cLevelRecord mRecord;
    cTkStringTable* mpStrings = nullptr;
    cUIText mCaption;
};

class cStandinPlayPage final : public cStandinScreen {
public:
    void Init(cScreenManager* owner, uintptr_t parameter) override;
};

class cStandinPostGamePage final : public cStandinScreen {
public:
    void Update(float dt) override;
};

struct cStandinScreens {
    // save: the record the profile page loads (null: none is loaded); strings: the table of the title's
    // caption (null: no caption).
    void Install(cScreenManager& manager, cSaveGame* save = nullptr, cTkStringTable* strings = nullptr);

    cStandinSplashPage splash{cStartupGroup::SPLASH_PAGE_DONE};
    cStandinProfilePage other{cStartupGroup::OTHER_PAGE_DONE};
    cStandinTitlePage title;
    cStandinPlayPage play;
    cStandinPostGamePage postGame;
};
