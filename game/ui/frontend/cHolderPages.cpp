/*
 * Shows one help tab at a time and switches between them in two stages. Turn picks a target and
 * starts the current tab's way out; Update steps the transitions and, once none is running, has
 * CompleteSwitch replace the child screen. Reset must come before Init, because it fills the tab
 * pointers that Init dereferences.
 */
#include "game/ui/frontend/cHolderPages.h"

#include "game/core/screens/cScreenManager.h"
#include "game/ui/frontend/cFrontEndReach.h"

void cControlsPage::Reset() {
    cUIPage::Reset();
    mHelp.Reset();
    mWeapons.Reset();
    mZombies.Reset();
    mPickups.Reset();
    // This order must match TAB_TITLES, since one index selects both the screen and its title.
    mpTabs[0] = &mWeapons;
    mpTabs[1] = &mZombies;
    mpTabs[2] = &mPickups;
}

void cControlsPage::SetResources(const cUIResources* resources) {
    mWeapons.SetResources(resources);
    mZombies.SetResources(resources);
    mPickups.SetResources(resources);
}

void cControlsPage::Init(cScreenManager* owner, uintptr_t parameter) {
    SetupScreenTitle(owner, PLACEHOLDER_TITLE, 0, true, false);
    mSwitching = 0;
    mCurrentTab = 0;
    mTargetTab = 0;
    cUIScreen& tab = *mpTabs[0];
    tab.Init(owner, parameter);
    mTitle.SetText(FrontEndReach::String(owner, TAB_TITLES[0]));
    AddChild(&tab);
    tab.SetActive(true);
    (void)AddElement(&mPrompt);
    SetFooterText(FrontEndReach::String(owner, TEXT_FOOTER));
}

void cControlsPage::Update(float dt) {
    bool busy = false;
    for (cUIScreen* child = mpChildren; child != nullptr; child = child->NextScreen()) {
        child->Update(dt);
        // The step stands left of the "or" so that each moving child is stepped even when an
        // earlier one is already busy.
        if (child->IsTransitioningOut()) {
            busy = child->TransitionOutStep(dt) || busy;
        } else if (child->IsTransitioningIn()) {
            busy = child->TransitionInStep(dt) || busy;
        }
    }
    // The swap waits until the loop is over because it removes and adds children in the list being
    // walked.
    if (mSwitching != 0 && !busy) {
        mSwitching = 0;
        CompleteSwitch(mTargetTab);
    }
    for (cUIElement* element = mpElements; element != nullptr; element = element->GetNext()) {
        element->Update(dt);
    }
}

void cControlsPage::Turn(int32_t by) {
    // Counted from the tab shown, whatever target a switch under way has.
    const int32_t target = (mCurrentTab + by + TAB_COUNT) % TAB_COUNT;
    if (mpOwner != nullptr) {
        mpOwner->SetForward(by > 0);
    }
    Context().PlaySound("MenuMove");
    if (target != mCurrentTab) {
        mTargetTab = target;
        mSwitching = 1;
        mpTabs[mCurrentTab]->BeginTransitionOut();
    }
}

void cControlsPage::CompleteSwitch(int32_t tab) {
    if (tab == mCurrentTab || tab < 0 || tab >= TAB_COUNT) {
        return;
    }
    cUIScreen& shown = *mpTabs[mCurrentTab];
    // The old tab gives up its resources and leaves the child list before the next one is
    // initialised and added.
    shown.ReleaseResources();
    (void)RemoveChild(&shown);
    cUIScreen& next = *mpTabs[tab];
    next.Init(mpOwner, 0);
    AddChild(&next);
    next.BeginTransitionIn();
    next.SetActive(true);
    // The index changes only here, so until the swap Turn still counts from the outgoing tab.
    mCurrentTab = tab;
    mTitle.SetText(FrontEndReach::String(mpOwner, TAB_TITLES[tab]));
}

void cControlsPage::OnBack() { Send(cScreenMessages::MSG_MENU_BACK, 0); }
