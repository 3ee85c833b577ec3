#pragma once

#include <cstdint>

#include "game/core/screens/cScreenGroups.h"
#include "game/ui/elements/cUIImage.h"
#include "game/ui/frontend/cOptionsPages.h"
#include "game/ui/groups/cGameplayPageGroup.h"
#include "game/ui/groups/cPageGroup.h"
#include "game/ui/screens/cUIScreen.h"

class cTextureRef;

/*
===============================================================================

    The screen groups of the user interface

    One class per row of the screen manager's table, each a page group
    (cPageGroupOf). Most show their first screen and nothing else; the
    rows with behaviour of their own:

      3  cLoadingPageGroup    the core's level-loading group (cFrontEndGroup)
      5  cGameplayPageGroup   the core's gameplay group with the HUD
                              screens (cGameplayPageGroup.h)
      4  cBlankGroup          no screens; Init does nothing
      7  cLeaderboardGroup    drops messages 32 and 39, the rest reach its
                              page
      8, 12, 13               the two-player groups: after each step, with
                              no second pad connected, a jump to the main
                              menu; the co-op and versus level groups drop
                              every message
      9  cOptionsGroup        its own front-end options page; 23, 24 and 25
                              decrease, increase and refresh the page's
                              highlighted setting; 47 (the first choice of
                              the progress-reset question) resets the
                              progress record and its options and saves
                              it; the rest are dropped
     14  cPostGameGroup       music, the progress saved, then the upload
                              page until its state is 3, the notice page
                              until its state is 1, then the main menu
     16  cSpareGroup          a blank screen that shows nothing
     17  cStartupPageGroup    the core's start-up group, over a black
                              backdrop; its notice page is reset and
                              released with it
     20  cColourFilterGroup   the post chain's sepia off on entry and back
                              on at exit, unless the colour filter chose it

    A group whose first screen belongs to a later part of the game holds
    it as a seam pointer (SetFirstScreen; cPostGameGroup's two pages,
    cStartupPageGroup's splash pages) that part sets before the manager's
    Init.

    cUIScreenGroups holds one of each and puts them into the manager's
    table in row order:

        cUIScreenGroups groups;
        groups.title.SetFirstScreen(&titlePage);
        groups.Bind(manager);                   // before manager.Init()

===============================================================================
*/

class cMainMenuGroup final : public cPageGroup {};
class cLevelSelectGroup final : public cPageGroup {};
class cChallengeSelectGroup final : public cPageGroup {};
class cLoadingPageGroup final : public cPageGroupOf<cFrontEndGroup> {};

class cBlankGroup final : public cPageGroup {
public:
    void Init() override {}
};

class cRewardsMenuGroup final : public cPageGroup {};

class cLeaderboardGroup final : public cPageGroup {
public:

    void HandleMessage(uint32_t message, uintptr_t param) override;
};

// The two-player groups' guard: without a second pad the group jumps to the main menu after its step.
class cTwoPlayerGroup : public cPageGroup {
public:
    static constexpr int32_t SECOND_PAD = 1;

    void UpdateScreens(float dt, cTkInputDevice* input) override;
};

class cMultiplayerMenuGroup final : public cTwoPlayerGroup {};

// Its page is its own: the front-end options page, whose list's left, right and row changes arrive here.
class cOptionsGroup final : public cPageGroup {
public:

    cOptionsGroup() { SetFirstScreen(&mPage); }

    void HandleMessage(uint32_t message, uintptr_t param) override;

    cFrontEndOptionsPage& GetPage() { return mPage; }

private:
    cFrontEndOptionsPage mPage;
};

class cTitleGroup final : public cPageGroup {};
class cPlayMenuGroup final : public cPageGroup {};

class cCoopLevelSelectGroup final : public cTwoPlayerGroup {
public:
    void HandleMessage(uint32_t, uintptr_t) override {}
};

class cVersusLevelSelectGroup final : public cTwoPlayerGroup {
public:
    void HandleMessage(uint32_t, uintptr_t) override {}
};

class cPostGameGroup final : public cPageGroup {
public:
    static constexpr int32_t UPLOAD_FINISHED = 3;   // the upload page's state once it is done
    static constexpr int32_t NOTICE_DONE = 1;       // the notice page's done flag

    void ShowFirstScreen(cScreenManager* manager, cScreenGroup* previous, uintptr_t param) override;
    void UpdateScreens(float dt, cTkInputDevice* input) override;
    void HandleMessage(uint32_t message, uintptr_t param) override;

    // The score upload page (shown first) and the unlock notice page.
    void SetPages(cUIScreenLink* upload, cUIScreenLink* notice) {
        mpUpload = upload;
        mpNotice = notice;
        SetFirstScreen(upload);
    }
    int32_t GetStep() const { return mStep; }

private:
    void ShowNotice();

    cUIScreenLink* mpUpload = nullptr;
    cUIScreenLink* mpNotice = nullptr;
    int32_t mStep = 0;
};

class cDebugLevelSelectGroup final : public cPageGroup {};

class cSpareGroup final : public cPageGroup {
public:
    cSpareGroup() { SetFirstScreen(&mBlank); }

private:
    cUIScreen mBlank;
};

class cStartupPageGroup final : public cPageGroupOf<cStartupGroup> {
public:
    static constexpr const char* BACKDROP_IMAGE = "tutorial_black.dds";
    static constexpr float BACKDROP_X = -100.0f;    // virtual pixels: the screen and a margin
    static constexpr float BACKDROP_Y = -100.0f;
    static constexpr float BACKDROP_WIDTH = 740.0f;
    static constexpr float BACKDROP_HEIGHT = 580.0f;

    void Init() override;
    void ShowFirstScreen(cScreenManager* manager, cScreenGroup* previous, uintptr_t param) override;
    void Render() override;
    void Exit(cState* next, uintptr_t param) override;

    // The splash page (shown first) and the page after it.
    void SetPages(cUIScreenLink* splash, cUIScreenLink* other) {
        SetSplashPages(splash, other);
        SetFirstScreen(splash);
    }
    // The group's third page, which the sequence never shows: reset with the group and released with it.
    void SetNoticePage(cUIScreenLink* notice) { mpNotice = notice; }
    // Where the backdrop's texture is once the image sets have loaded it (null: the backdrop draws nothing).
    void SetBackdropTexture(const cTextureRef* texture) { mpBackdropTexture = texture; }
    const cUIImage& GetBackdrop() const { return mBackdrop; }

private:
    cUIImage mBackdrop;
    cUIScreenLink* mpNotice = nullptr;
    const cTextureRef* mpBackdropTexture = nullptr;
    VRDX::PTexture* mpBackdropShown = nullptr;  // the texture the backdrop was given
};

class cControlsGroup final : public cPageGroup {};
class cCreditsGroup final : public cPageGroup {};

class cColourFilterGroup final : public cPageGroup {
public:
    static constexpr float SEPIA_OFF = 0.0f;
    static constexpr float SEPIA_ON = 1.0f;

    void ShowFirstScreen(cScreenManager* manager, cScreenGroup* previous, uintptr_t param) override;
    void Exit(cState* next, uintptr_t param) override;
};

class cGalleryGroup final : public cPageGroup {};
class cBiographyGroup final : public cPageGroup {};
class cMusicPlayerGroup final : public cPageGroup {};
class cTutorialSelectGroup final : public cPageGroup {};
class cHighScoreEntryGroup final : public cPageGroup {};

struct cUIScreenGroups {
    // Every group into its row of the manager's table; before the manager's Init.
    void Bind(cScreenManager& manager);
    // Where "tutorial_black.dds" is once the image sets have loaded it: the backdrop of every group's dialog
    // and of the start-up group.
    void SetBackdropTexture(const cTextureRef* texture);

    // Calls visit (row, group) for every group in row order: the one list of the rows.
    template <class tVisit>
    void Visit(tVisit&& visit) {
        visit(cScreenManager::ROW_MAIN_MENU, mainMenu);
        visit(cScreenManager::ROW_LEVEL_SELECT, levelSelect);
        visit(cScreenManager::ROW_CHALLENGE_SELECT, challengeSelect);
        visit(cScreenManager::ROW_FRONT_END, loading);
        visit(cScreenManager::ROW_BLANK, blank);
        visit(cScreenManager::ROW_GAMEPLAY, gameplay);
        visit(cScreenManager::ROW_REWARDS_MENU, rewardsMenu);
        visit(cScreenManager::ROW_LEADERBOARD, leaderboard);
        visit(cScreenManager::ROW_MULTIPLAYER_MENU, multiplayerMenu);
        visit(cScreenManager::ROW_OPTIONS, options);
        visit(cScreenManager::ROW_TITLE, title);
        visit(cScreenManager::ROW_PLAY_MENU, playMenu);
        visit(cScreenManager::ROW_COOP_LEVEL_SELECT, coopLevelSelect);
        visit(cScreenManager::ROW_VERSUS_LEVEL_SELECT, versusLevelSelect);
        visit(cScreenManager::ROW_POST_GAME, postGame);
        visit(cScreenManager::ROW_DEBUG_LEVEL_SELECT, debugLevelSelect);
        visit(cScreenManager::ROW_SPARE, spare);
        visit(cScreenManager::ROW_STARTUP, startup);
        visit(cScreenManager::ROW_CONTROLS, controls);
        visit(cScreenManager::ROW_CREDITS, credits);
        visit(cScreenManager::ROW_COLOUR_FILTER, colourFilter);
        visit(cScreenManager::ROW_GALLERY, gallery);
        visit(cScreenManager::ROW_BIOGRAPHY, biography);
        visit(cScreenManager::ROW_MUSIC_PLAYER, musicPlayer);
        visit(cScreenManager::ROW_TUTORIAL_SELECT, tutorialSelect);
        visit(cScreenManager::ROW_HIGH_SCORE_ENTRY, highScoreEntry);
    }

    cMainMenuGroup mainMenu;
    cLevelSelectGroup levelSelect;
    cChallengeSelectGroup challengeSelect;
    cLoadingPageGroup loading;
    cBlankGroup blank;
    cGameplayPageGroup gameplay;
    cRewardsMenuGroup rewardsMenu;
    cLeaderboardGroup leaderboard;
    cMultiplayerMenuGroup multiplayerMenu;
    cOptionsGroup options;
    cTitleGroup title;
    cPlayMenuGroup playMenu;
    cCoopLevelSelectGroup coopLevelSelect;
    cVersusLevelSelectGroup versusLevelSelect;
    cPostGameGroup postGame;
    cDebugLevelSelectGroup debugLevelSelect;
    cSpareGroup spare;
    cStartupPageGroup startup;
    cControlsGroup controls;
    cCreditsGroup credits;
    cColourFilterGroup colourFilter;
    cGalleryGroup gallery;
    cBiographyGroup biography;
    cMusicPlayerGroup musicPlayer;
    cTutorialSelectGroup tutorialSelect;
    cHighScoreEntryGroup highScoreEntry;
};
