#pragma once

#include "game/ui/frontend/cHolderPages.h"
#include "game/ui/frontend/cMenuPages.h"
#include "game/ui/frontend/cTutorialSelect.h"

class cUIResources;
struct cUIScreenGroups;

/*
===============================================================================

    cFrontEndMenuPages

    The front end's menu pages, chooser pages, controls page and tutorial
    page, one of each, for the whole program. Install makes each the
    first screen of its group and hands the choosers and the controls
    tabs the user interface's image sets; before the manager's Init.

        cFrontEndMenuPages menus;
        menus.Install(groups, &ui.GetResources());
        groups.Bind(manager);

===============================================================================
*/
struct cFrontEndMenuPages {
    void Install(cUIScreenGroups& groups, const cUIResources* images);

    cMainMenuPage mainMenu;
    cPlayMenuPage playMenu;
    cRewardsMenuPage rewardsMenu;
    cMultiplayerMenuPage multiplayerMenu;
    cColourFilterPage colourFilter;
    cLevelSelectPage levelSelect;
    cChallengeSelectPage challengeSelect;
    cCoopLevelSelectPage coopLevelSelect;
    cVersusLevelSelectPage versusLevelSelect;
    cControlsPage controls;
    cTutorialSelectPage tutorialSelect;
};
