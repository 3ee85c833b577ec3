#include "game/app/standin/cStandinScreens.h"

#include "game/core/flow/cGameRules.h"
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

void cStandinPlayPage::Init(cScreenManager* owner, uintptr_t parameter) {
    cStandinScreen::Init(owner, parameter);
    if (owner != nullptr) {
        owner->HandleMessage(cScreenMessages::MSG_START_GAME, 0);
    }
    ShowGameOver();
}

void cStandinPlayPage::Update(float dt) {
    cStandinScreen::Update(dt);
    ShowGameOver();
}

void cStandinPlayPage::ShowGameOver() {
    if (mpHud != nullptr && mpGameOverShown != nullptr) {
        *mpGameOverShown = mpHud->gameOver != 0 ? 1 : 0;
    }
}

void cStandinScreens::Install(cUIScreenGroups& groups) {
    groups.gameplay.SetFirstScreen(&play);
}
