#include "game/app/standin/cStandinScreens.h"

#include "game/core/screens/cScreenManager.h"
#include "game/ui/groups/cUIGroups.h"

void cStandinScreen::Reset() {
    mpOwner = nullptr;
    mFrames = 0;
    mActive = false;
}

void cStandinScreen::Init(cScreenManager* owner, uintptr_t) {
    mpOwner = owner;
    mFrames = 0;
}

void cStandinScreens::Install(cUIScreenGroups& groups) {
    groups.postGame.SetPages(&postGame, &notice);
}
