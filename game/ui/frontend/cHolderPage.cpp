#include "game/ui/frontend/cHolderPage.h"

#include "game/core/services/cRecordStates.h"
#include "game/ui/frontend/cFrontEndReach.h"

void cHolderPage::InitHolder(cScreenManager* owner, uintptr_t parameter, cUIScreen& held, uint32_t title,
                             uint32_t footer) {
    SetupScreenTitle(owner, FrontEndReach::String(owner, title), 0, true, false);
    held.Init(owner, parameter);
    AddChild(&held);
    held.SetActive(true);
    (void)AddElement(&mPrompt);
    SetFooterText(FrontEndReach::String(owner, footer));
    mCaptureMarker = 0;
}

bool cHolderPage::CaptureOutStep(float dt) {
    if (cUIPage::TransitionOutStep(dt)) {
        mTransitionOut = 1;
        return true;
    }
    if (mCaptureMarker == 0) {
        // The bars have left: the next frame is captured, and the page stays one frame more so that the
        // group changes after it.
        if (cPostControls* post = FrontEndReach::PostControls(mpOwner)) {
            post->captureRequested = true;
        }
        mCaptureMarker = 1;
        mTransitionOut = 1;
        return true;
    }
    mCaptureMarker = 0;
    return mTransitionOut != 0;
}
