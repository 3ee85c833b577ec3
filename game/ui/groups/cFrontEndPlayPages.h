#pragma once

#include "game/ui/frontend/cHighScoreEntryScreen.h"
#include "game/ui/frontend/cLeaderboardPages.h"
#include "game/ui/frontend/cLevelSelectMenu.h"
#include "game/ui/frontend/cMusicPlayerPages.h"
#include "game/ui/frontend/cPostGamePages.h"

class cFrontEndGameLink;
class cUIResources;
struct cUIScreenGroups;

/*
===============================================================================

    cFrontEndPlayPages

    The pages around play and the last front-end pages, one of each, for
    the whole program: the loading page (the level-loading group), the
    score upload and unlock notice pages (the post-game group), the
    leaderboard page, the high-score entry page, the music player and
    the developer level list. Install hands each the game's link and the
    user interface's image sets and makes it its group's first screen;
    before the manager's Init.

        cFrontEndPlayPages pages;
        pages.Install(groups, &link, &ui.GetResources());
        groups.Bind(manager);

===============================================================================
*/
struct cFrontEndPlayPages {
    void Install(cUIScreenGroups& groups, cFrontEndGameLink* game, cUIResources* images);

    cLoadingPage loading;
    cScoreUploadPage upload;
    cUnlockNoticePage notices;
    cLeaderboardPage leaderboard;
    cHighScoreEntryScreen highScore;
    cMusicPlayerPage music;
    cLevelSelectMenu developerList;
};
