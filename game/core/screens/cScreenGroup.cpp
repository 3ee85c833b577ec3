/*
 * Walks a group's chain of screens to pass on messages, drawing, updates and input, and carries
 * out the move from one group to another. A move takes two stages: RequestChange records the
 * target and starts the out-transitions, and a later StepScreens finds them finished and calls
 * ChangeState. ShowFirstScreen has to run before SwitchToScreen, because the manager pointer it
 * stores is what later screens are initialised with.
 */
#include "game/core/screens/cScreenGroup.h"

#include "game/core/screens/cScreenManager.h"
#include "game/core/services/cUIRoles.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"

cScreenManager& cScreenGroup::Home() const {
    // Start wrote the owner: the manager whose table lists this group.
    return *static_cast<cScreenManager*>(GetOwner());
}

void cScreenGroup::HandleMessage(uint32_t message, uintptr_t param) {
    for (cUIScreenLink* screen = mpFirstScreen; screen != nullptr; screen = screen->GetNextScreen()) {
        screen->Notify(message, param);
    }
}

void cScreenGroup::Exit(cState*, uintptr_t) {
    for (cUIScreenLink* screen = mpFirstScreen; screen != nullptr; screen = screen->GetNextScreen()) {
        screen->ReleaseResources();
    }
}

void cScreenGroup::Render() {
    for (cUIScreenLink* screen = mpFirstScreen; screen != nullptr; screen = screen->GetNextScreen()) {
        screen->Render();
    }
}

void cScreenGroup::SetScreen(cUIScreenLink* screen) {
    mpFirstScreen = screen;
    if (screen != nullptr) {
        screen->Reset();
    }
    // With the manager cleared, the new list stays dormant until ShowFirstScreen supplies one
    // again and starts its first screen.
    mpManager = nullptr;
    mChangePending = 0;
    mNextGroupId = 0;
    mTargetId = 0;
    mChangeParam = 0;
}

void cScreenGroup::ShowFirstScreen(cScreenManager* manager, cScreenGroup*, uintptr_t param) {
    mpManager = manager;
    if (mpFirstScreen != nullptr) {
        mpFirstScreen->Init(manager, param);
        mpFirstScreen->BeginTransitionIn();
        mpFirstScreen->SetActive(true);
    }
}

void cScreenGroup::SwitchToScreen(cUIScreenLink* screen, uintptr_t param) {
    mpFirstScreen = screen;
    if (screen != nullptr) {
        screen->Init(mpManager, param);
        screen->BeginTransitionIn();
        screen->SetActive(true);
    }
}

void cScreenGroup::StepScreens(float dt, cTkInputDevice* input) {
    const cRoles& roles = Home().GetBinding().roles;
    // Read before the screens run, so a change requested from a screen's Update or HandleInput
    // leaves this false and waits for a later step. If two screens' out-transition steps last
    // return true in steps 3 and 5, the change comes in step 6.
    bool done = mChangePending != 0;
    const bool holdIn = HoldsTransitionsIn();
    const bool takesInput = AcceptsScreenInput();
    bool sliding = false;
    for (cUIScreenLink* screen = mpFirstScreen; screen != nullptr; screen = screen->GetNextScreen()) {
        screen->Update(dt);
        if (screen->IsTransitioningOut()) {
            sliding = true;
            if (screen->TransitionOutStep(dt)) {
                done = false;
            }
        } else if (screen->IsTransitioningIn() && !holdIn) {
            sliding = true;
            if (screen->TransitionInStep(dt)) {
                done = false;
            }
        } else if (screen->IsActive() && takesInput && !roles.hud->IsLayoutEditorEditing()) {
            screen->HandleInput(input);
        }
    }
    // A key tapped while a screen slides is kept for the screen that takes input after it (through the
    // step after the slide ends, which reads no input either).
    if (input != nullptr) {
        input->HoldUnreadPresses(sliding);
    }
    if (mChangePending != 0 && done) {
        roles.imageSets->FlushReleaseQueue();
        // Cleared before ChangeState because the exit and activation run inside that call;
        // clearing it afterwards would wipe a request they made on this group.
        mChangePending = 0;
        // This group is exited and the target entered before ChangeState returns.
        ChangeState(mTargetId, mChangeParam, false);
    }
}

void cScreenGroup::RequestChange(uint64_t id, uintptr_t param) {
    mChangeParam = param;
    for (cUIScreenLink* screen = mpFirstScreen; screen != nullptr; screen = screen->GetNextScreen()) {
        screen->BeginTransitionOut();
    }
    // A second request before the change replaces both target and parameter, so the last one wins.
    mTargetId = id;
    mChangePending = 1;
}

void cMenuScreenGroup::ShowFirstScreen(cScreenManager* manager, cScreenGroup* previous, uintptr_t param) {
    cScreenGroup::ShowFirstScreen(manager, previous, param);
    // Set after the base activation, so the back row overrides a next group chosen by the first
    // screen's Init.
    mNextGroupId = mBackId;
}
