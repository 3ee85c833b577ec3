/*
 * Connects the menu pages to their screen groups and passes on the image sets. The groups are
 * given the addresses of this struct's own members, so it must stay in place for as long as they
 * use those pages.
 */
#include "game/ui/groups/cFrontEndPages.h"

#include "game/ui/groups/cUIGroups.h"

void cFrontEndMenuPages::Install(cUIScreenGroups& groups, const cUIResources* images) {
    // Only the choosers, the tutorial page and the controls page take images here.
    levelSelect.SetImages(images);
    challengeSelect.SetImages(images);
    coopLevelSelect.SetImages(images);
    versusLevelSelect.SetImages(images);
    tutorialSelect.SetImages(images);
    controls.SetResources(images);
    groups.mainMenu.SetFirstScreen(&mainMenu);
    groups.playMenu.SetFirstScreen(&playMenu);
    groups.rewardsMenu.SetFirstScreen(&rewardsMenu);
    groups.multiplayerMenu.SetFirstScreen(&multiplayerMenu);
    groups.colourFilter.SetFirstScreen(&colourFilter);
    groups.levelSelect.SetFirstScreen(&levelSelect);
    groups.challengeSelect.SetFirstScreen(&challengeSelect);
    groups.coopLevelSelect.SetFirstScreen(&coopLevelSelect);
    groups.versusLevelSelect.SetFirstScreen(&versusLevelSelect);
    groups.controls.SetFirstScreen(&controls);
    groups.tutorialSelect.SetFirstScreen(&tutorialSelect);
}
