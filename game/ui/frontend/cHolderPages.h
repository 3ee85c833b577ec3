#pragma once

#include <cstdint>

#include "game/ui/frontend/cChallengeSelectScreen.h"
#include "game/ui/frontend/cHolderPage.h"
#include "game/ui/frontend/cHowToPlayPages.h"
#include "game/ui/frontend/cLevelSelectScreen.h"
#include "game/ui/frontend/cTwoPlayerLevelSelect.h"

class cUIResources;

/*
===============================================================================

    cChooserPage and the four level-chooser pages

    The holder pages of the level, challenge, co-operative and versus
    choosers: title and footer by string number, the chooser started with
    the page (cHolderPage::InitHolder), and the leaving step that has the
    frame after the page has gone captured for the loading page
    (CaptureOutStep). The chooser's images come from the user interface's
    image sets (SetImages, before the page opens).

      cLevelSelectPage        cLevelSelectScreen       792   50
      cChallengeSelectPage    cChallengeSelectScreen   613   553
      cCoopLevelSelectPage    cCoopLevelSelectScreen   596   112
      cVersusLevelSelectPage  cVersusLevelSelectScreen 797   574

        page.SetImages(&ui.GetResources());
        groups.levelSelect.SetFirstScreen(&page);

===============================================================================
*/
template <class tScreen, uint32_t tTitle, uint32_t tFooter>
class cChooserPage : public cHolderPage {
public:
    static constexpr uint32_t TEXT_TITLE = tTitle;
    static constexpr uint32_t TEXT_FOOTER = tFooter;

    void Init(cScreenManager* owner, uintptr_t parameter) override {
        InitHolder(owner, parameter, mScreen, TEXT_TITLE, TEXT_FOOTER);
    }
    bool TransitionOutStep(float dt) override { return CaptureOutStep(dt); }

    void SetImages(const cUIResources* images) { mScreen.SetImages(images); }
    tScreen& GetScreen() { return mScreen; }

private:
    tScreen mScreen;
};

class cLevelSelectPage final : public cChooserPage<cLevelSelectScreen, 792, 50> {};
class cChallengeSelectPage final : public cChooserPage<cChallengeSelectScreen, 613, 553> {};
class cCoopLevelSelectPage final : public cChooserPage<cCoopLevelSelectScreen, 596, 112> {};
class cVersusLevelSelectPage final : public cChooserPage<cVersusLevelSelectScreen, 797, 574> {};

/*
===============================================================================

    cControlsPage

    The how-to-play pages as three tabs: weapons (title 420), zombies
    (636) and pick-ups (578), footer 960. It always opens on the weapons
    tab. Left and right count a new target tab from the tab shown (they
    wrap both ways), set the manager's slide direction (left back, right
    forward), play "MenuMove" and, when the target is another tab, start
    the shown tab's out-transition. The switch completes in the first
    update in which no child still moves: the shown tab is released and
    removed, the target tab opens, slides in and becomes active, and the
    title follows. A press during a switch sets the target again, still
    counted from the tab shown, so two quick Rights move one tab and a
    Left during a Right ends left of the shown tab. Back sends 21.

    It also holds the controls help page, which Reset resets and which is
    never shown. The tabs' pictures come from SetResources.

===============================================================================
*/
class cControlsPage final : public cUIPage {
public:
    static constexpr int32_t TAB_COUNT = 3;
    static constexpr uint32_t TEXT_FOOTER = 960;
    static constexpr uint32_t TAB_TITLES[TAB_COUNT] = {420, 636, 578};
    static constexpr const char16_t* PLACEHOLDER_TITLE = u"NOT SET";

    cControlsPage() : mpTabs{&mWeapons, &mZombies, &mPickups} {}

    void Reset() override;
    void Update(float dt) override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void HandleInput(cTkInputDevice* input) override { DispatchPlain(input, mSticks); }
    void OnBack() override;
    void OnLeft() override { Turn(-1); }
    void OnRight() override { Turn(1); }

    void CompleteSwitch(int32_t tab);
    void SetResources(const cUIResources* resources);

    int32_t GetCurrentTab() const { return mCurrentTab; }
    int32_t GetTargetTab() const { return mTargetTab; }
    bool IsSwitching() const { return mSwitching != 0; }
    cUIScreen& GetTab(int32_t tab) { return *mpTabs[tab]; }

private:
    void Turn(int32_t by);

    uint8_t mSwitching = 0;
    int32_t mCurrentTab = 0;
    int32_t mTargetTab = 0;
    cControlsHelpPage mHelp;
    cWeaponGuidePage mWeapons;
    cZombieGuidePage mZombies;
    cPickupGuidePage mPickups;
    cUIScreen* mpTabs[TAB_COUNT];               // in tab order
};
