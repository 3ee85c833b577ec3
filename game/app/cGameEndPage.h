#pragma once

#include "game/ui/frontend/cEndOfLevelPage.h"
#include "game/ui/hud/cGameplayScreen.h"

/*
===============================================================================

    cGameEndPage

    One of the pages a level ends on (results, tutorial result, versus
    game over: game/ui/frontend) as the HUD screens hold it (cHudEndPage,
    game/ui/hud): the page itself as the screen shown, readied at game
    over with the waves counted and whether a tutorial was passed. The
    two folders do not reach each other; the composition joins them.

        cResultsScreen results;
        cGameEndPage resultsEnd{results};
        gameplay.results = &resultsEnd;         // the HUD screens' binding

===============================================================================
*/
class cGameEndPage final : public cHudEndPage {
public:
    explicit cGameEndPage(cEndOfLevelPage& page) : mPage(page) {}

    cUIScreen* GetScreen() override { return &mPage; }
    void Prepare(int32_t waves, uint8_t passed) override { mPage.PrepareAtGameOver(waves, passed != 0); }

private:
    cEndOfLevelPage& mPage;
};
