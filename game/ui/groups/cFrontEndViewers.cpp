/*
 * Connects the viewer pages to their groups. The medal totals panel has no group of its own and is
 * handed to a play menu owned elsewhere.
 */
#include "game/ui/groups/cFrontEndViewers.h"

#include "game/ui/frontend/cMenuPages.h"
#include "game/ui/groups/cUIGroups.h"

void cFrontEndViewerPages::Install(cUIScreenGroups& groups, const cUIResources* images, cPlayMenuPage& playMenu) {
    gallery.SetResources(images);
    biography.SetResources(images);
    medalTotals.SetResources(images);
    groups.gallery.SetFirstScreen(&gallery);
    groups.biography.SetFirstScreen(&biography);
    groups.credits.SetFirstScreen(&credits);
    playMenu.SetTotalsPanel(&medalTotals);
}
