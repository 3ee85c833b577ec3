#pragma once

#include "game/ui/frontend/cMedalTotalsScreen.h"
#include "game/ui/frontend/cViewerPages.h"

class cPlayMenuPage;
class cUIResources;
struct cUIScreenGroups;

/*
===============================================================================

    cFrontEndViewerPages

    The reward viewers' pages (gallery, biographies), the credits page and
    the play menu's medal totals panel, one of each, for the whole
    program. Install makes each page the first screen of its group, hands
    the panels the user interface's image sets and gives the play menu its
    totals panel; before the manager's Init.

        cFrontEndViewerPages viewers;
        viewers.Install(groups, &ui.GetResources(), menus.playMenu);
        groups.Bind(manager);

===============================================================================
*/
struct cFrontEndViewerPages {
    void Install(cUIScreenGroups& groups, const cUIResources* images, cPlayMenuPage& playMenu);

    cGalleryPage gallery;
    cBiographyPage biography;
    cCreditsPage credits;
    cMedalTotalsScreen medalTotals;
};
