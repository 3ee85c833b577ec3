#include "game/ui/frontend/cMenuListPanels.h"

#include "game/core/save/cProfile.h"
#include "game/core/services/cRecordStates.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/ui/frontend/cFrontEndReach.h"
#include "game/ui/frontend/cMenuDialog.h"

// ---------------------------------------------------------------------------------------------------------
// The options list

void cOptionsMenuList::OnUp() {
    SelectPrevious();
    Context().PlaySound("MenuMove");
    Send(cScreenMessages::MSG_OPTION_REFRESH, 0);
}

void cOptionsMenuList::OnDown() {
    SelectNext();
    Context().PlaySound("MenuMove");
    Send(cScreenMessages::MSG_OPTION_REFRESH, 0);
}

void cOptionsMenuList::OnLeft() { Send(cScreenMessages::MSG_OPTION_DECREASE, 0); }

void cOptionsMenuList::OnRight() { Send(cScreenMessages::MSG_OPTION_INCREASE, 0); }

void cOptionsMenuList::OnConfirm() {
    if (mCurrentItem == 0 || mCurrentItem == 1) {
        // The volume rows answer left and right; a confirm only passes their message on, without a sound.
        cUIMenuItem* item = GetCurrentItem();
        if (item != nullptr && !item->IsLocked() && mpOwner != nullptr) {
            Send(item->GetMessageId(), item->GetMessageParam());
        }
        return;
    }
    if (mCurrentItem == ROW_RESET) {
        // Erasing every level, medal and score is never the answer a hasty confirm gives.
        FrontEndReach::ShowDialog(mpOwner, FrontEndReach::String(mpOwner, TEXT_RESET_QUESTION),
                                  cMenuDialog::MODE_CHOICE_SAFE);
    }
    cUIListScreen::OnConfirm();
}

void cOptionsMenuList::OnBack() {
    // The options in force go into the record, so a progress reset on this page keeps them.
    cScreenContext* context = FrontEndReach::Context(mpOwner);
    cProfile* record = FrontEndReach::Profile(mpOwner);
    if (context != nullptr && record != nullptr) {
        record->SetEffectsVolume(context->GetEffectsVolume());
        record->SetMusicVolume(context->GetMusicVolume());
        record->SetMouseSensitivity(context->GetAimSensitivity());
        record->SetControlType(context->GetControlType());
    }
    if (context != nullptr) {
        (void)context->SaveProgress();          // a failed save is printed and keeps the old file
    }
    Context().PlaySound("MenuBack");
    Send(cScreenMessages::MSG_MENU_BACK, 0);
}

// ---------------------------------------------------------------------------------------------------------
// The colour filter list

void cColourFilterList::OnConfirm() {
    cUIMenuItem* item = GetCurrentItem();
    if (item == nullptr) {
        return;
    }
    if (item->IsLocked()) {
        Context().PlaySound("MenuLock");
        return;
    }
    Context().PlaySound("MenuConfirm");
    cPostControls* post = FrontEndReach::PostControls(mpOwner);
    if (post == nullptr) {
        return;
    }
    post->sepia = 0.0f;
    post->sepiaChosen = false;
    // The row's id names the look: 0, 1, 2, 4, 5 are the final pass's looks 1, 2, 3, 4, 0; 3 is sepia.
    switch (item->GetMessageId()) {
    case 0:
        post->variant = 1;
        break;
    case 1:
        post->variant = 2;
        break;
    case 2:
        post->variant = 3;
        break;
    case 3:
        post->sepia = SEPIA_ON;
        post->sepiaChosen = true;
        post->variant = 0;
        break;
    case 4:
        post->variant = 4;
        break;
    case 5:
        post->variant = 0;
        break;
    default:
        break;
    }
}
