/*
 * Connects the pages around play to the game link, the image sets and their groups. The high-score
 * page takes the link but no images, and the developer list takes neither. The post-game group
 * differs from the rest in receiving two pages in one call.
 */
#include "game/ui/groups/cFrontEndPlayPages.h"

#include "game/ui/groups/cUIGroups.h"

void cFrontEndPlayPages::Install(cUIScreenGroups& groups, cFrontEndGameLink* game, cUIResources* images) {
    loading.SetGame(game);
    loading.SetResources(images);
    upload.SetGame(game);
    upload.SetResources(images);
    notices.SetGame(game);
    notices.SetResources(images);
    leaderboard.SetGame(game);
    leaderboard.SetImages(images);
    highScore.SetGame(game);
    music.SetGame(game);
    music.SetImages(images);
    groups.loading.SetFirstScreen(&loading);
    groups.postGame.SetPages(&upload, &notices);
    groups.leaderboard.SetFirstScreen(&leaderboard);
    groups.highScoreEntry.SetFirstScreen(&highScore);
    groups.musicPlayer.SetFirstScreen(&music);
    groups.debugLevelSelect.SetFirstScreen(&developerList);
}
