#include "game/app/standin/cStandinScreens.h"

#include "game/core/flow/cGameRules.h"
#include "game/core/screens/cScreenManager.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/ui/frontend/cEndOfLevelPage.h"
#include "game/ui/groups/cUIGroups.h"

namespace {

constexpr const char* GAME_OVER_STING = "GameOverSting";

} // namespace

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
    // The end pages start with the level, hidden.
    for (cEndOfLevelPage* page : {mEndPages.results, mEndPages.tutorial, mEndPages.versus}) {
        if (page != nullptr) {
            page->Reset();
            page->Init(owner, parameter);
            page->SetVisible(false);
        }
    }
    mpShown = nullptr;
    // A game over the last level left in the record is no new one: only the next rising edge shows a page.
    mGameOver = mpHud != nullptr && mpHud->gameOver != 0 ? 1 : 0;
    if (owner != nullptr) {
        owner->HandleMessage(cScreenMessages::MSG_START_GAME, 0);
    }
    ShowGameOver();
}

void cStandinPlayPage::Update(float dt) {
    cStandinScreen::Update(dt);
    ShowGameOver();
    if (mpShown != nullptr) {
        if (mpShown->IsTransitioningIn()) {
            (void)mpShown->TransitionInStep(dt);
        }
        mpShown->Update(dt);
    }
}

void cStandinPlayPage::Render() {
    if (mpShown != nullptr && mpShown->IsVisible()) {
        mpShown->Render();
    }
}

void cStandinPlayPage::ReleaseResources() {
    for (cEndOfLevelPage* page : {mEndPages.results, mEndPages.tutorial, mEndPages.versus}) {
        if (page != nullptr) {
            page->ReleaseResources();
        }
    }
    mpShown = nullptr;
}

void cStandinPlayPage::HandleInput(cTkInputDevice* input) {
    if (mpShown != nullptr && mpShown->IsActive() && !mpShown->IsTransitioningIn() && !mpShown->IsTransitioningOut()) {
        mpShown->HandleInput(input);
    }
}

void cStandinPlayPage::BeginTransitionOut() {
    if (mpShown != nullptr) {
        mpShown->BeginTransitionOut();
    }
}

bool cStandinPlayPage::TransitionOutStep(float dt) {
    return mpShown != nullptr && mpShown->IsTransitioningOut() && mpShown->TransitionOutStep(dt);
}

bool cStandinPlayPage::IsTransitioningOut() const { return mpShown != nullptr && mpShown->IsTransitioningOut(); }

void cStandinPlayPage::ShowGameOver() {
    if (mpHud != nullptr && mpGameOverShown != nullptr) {
        *mpGameOverShown = mpHud->gameOver != 0 ? 1 : 0;
    }
    const uint8_t over = mpHud != nullptr && mpHud->gameOver != 0 ? 1 : 0;
    if (over != 0 && mGameOver == 0) {
        ShowEndPage();
    } else if (over == 0 && mpShown != nullptr) {
        mpShown->SetVisible(false);
        mpShown = nullptr;
    }
    mGameOver = over;
}

void cStandinPlayPage::ShowEndPage() {
    const cGameSettings* settings = mEndPages.settings;
    const bool versus = settings != nullptr && settings->playersMode == PLAYERS_MODE_VERSUS;
    const bool tutorial = settings != nullptr && settings->levelKind == LEVEL_KIND_TUTORIAL;
    const bool passed = mpHud->tutorialEnded != 0;
    mpShown = versus ? mEndPages.versus : tutorial ? mEndPages.tutorial : mEndPages.results;
    if (mpShown == nullptr) {
        return;
    }
    mpShown->SetVisible(true);
    mpShown->SetActive(true);
    mpShown->BeginTransitionIn();
    mpShown->PrepareAtGameOver(0, passed);      // the stand-in announces no waves
    cUIScreenContext::Get().PlaySound(tutorial && passed ? cEndOfLevelPage::MEDAL_SOUND : GAME_OVER_STING);
}

void cStandinScreens::Install(cUIScreenGroups& groups) {
    groups.gameplay.SetFirstScreen(&play);
}
