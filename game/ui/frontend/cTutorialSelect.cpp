/*
 * Presents the tutorials as a list with one entry visible, and starts the chosen one by sending
 * its level record to the owner. mIndex is the shared state: it selects the name, description,
 * unlock flag and record alike, so those tables must keep the same order. The input handlers
 * change mIndex and then call Refresh, which rebuilds what is shown from it.
 */
#include "game/ui/frontend/cTutorialSelect.h"

#include "game/core/save/cProfile.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/ui/elements/cTextStyle.h"

using VRDX::PVector4;

namespace {

// The loading group's id, as the screen manager's table names it (a test holds the two together).
constexpr uint64_t TUTORIAL_LOADING_GROUP_ID = cStateMachine::MakeStateId("cFrontEndGroup");

} // namespace

// #n turns the argument into text that joins the path around it: 3 gives
// "Assets/GameData/Levels/Scripts/Tutorial_3.bin", the record at index 2.
#define VRDX_TUTORIAL_RECORD(n) {TUTORIAL_LOADING_GROUP_ID, "Assets/GameData/Levels/Scripts/Tutorial_" #n ".bin", 0}
const cLevelRecord cTutorialListScreen::RECORDS[TUTORIAL_COUNT] = {
    VRDX_TUTORIAL_RECORD(1), VRDX_TUTORIAL_RECORD(2), VRDX_TUTORIAL_RECORD(3), VRDX_TUTORIAL_RECORD(4),
    VRDX_TUTORIAL_RECORD(5), VRDX_TUTORIAL_RECORD(6), VRDX_TUTORIAL_RECORD(7), VRDX_TUTORIAL_RECORD(8),
};
#undef VRDX_TUTORIAL_RECORD

void cTutorialListScreen::Init(cScreenManager* owner, uintptr_t parameter) {
    cUISlideScreen::Init(owner, parameter);
    AddText(mName, NAME_X, NAME_Y, String(NAMES[0]), &gTextStyleMenuHighlight);
    mDescription.Create(DESCRIPTION_X, DESCRIPTION_Y, String(DESCRIPTIONS[0]), &gTextStylePrompt, cUIText::ALIGN_LEFT,
                        DESCRIPTION_WRAP, false, false);
    (void)AddElement(&mDescription);
    // The heights given to the arrows and the padlock's x of 0 are only starting values; Refresh
    // below places all three from the measured name.
    AddImage(mArrows[0], ARROW_X, 135.0f, ARROW_SIZE, ARROW_SIZE, UP_ARROW_IMAGE);
    AddImage(mArrows[1], ARROW_X, 200.0f, ARROW_SIZE, ARROW_SIZE, DOWN_ARROW_IMAGE);
    AddImage(mPadlock, 0.0f, PADLOCK_Y, PADLOCK_SIZE, PADLOCK_SIZE, PADLOCK_IMAGE);
    SetActive(true);
    mIndex = 0;
    Refresh();
}

bool cTutorialListScreen::IsOpen(int32_t index) const {
    // The record answers the developer levels-unlocked switch for its tutorial bytes.
    const cProfile* profile = Profile();
    // With no profile every tutorial counts as locked.
    return profile != nullptr && profile->GetRewardFlag(cProfile::REWARDS_A, index);
}

void cTutorialListScreen::Refresh() {
    const bool open = IsOpen(mIndex);
    mName.SetStyle(open ? &gTextStyleMenuHighlight : &gTextStyleMenuLockedHighlight);
    mPadlock.SetVisible(!open);
    mArrows[0].SetVisible(mIndex > 0);
    mArrows[1].SetVisible(mIndex < TUTORIAL_COUNT - 1);
    // The new words must be set before the measuring below, since the line count and width depend
    // on them.
    mName.SetText(String(NAMES[mIndex]));
    mDescription.SetText(String(DESCRIPTIONS[mIndex]));

    // The arrows frame the name's lines; the padlock stands after the name.
    const float nameY = mName.GetY();
    // A name that wraps pushes the lower arrow down: two lines at a style size of 20 make a height
    // of 40.
    const float height = (float)mName.GetLineCount() * mName.GetStyleSize();
    mArrows[0].SetPositionPixels(PVector4(ARROW_X, nameY - ARROW_GAP, 0.0f, 0.0f));
    mArrows[1].SetPositionPixels(PVector4(ARROW_X, nameY + height + ARROW_GAP, 0.0f, 0.0f));
    // The name's width is scaled by VIRTUAL_WIDTH to bring it into the same units as the x
    // position it is added to.
    mPadlock.SetPositionPixels(
        PVector4(mName.GetX() + mName.GetWidth() * cUIElement::VIRTUAL_WIDTH, PADLOCK_Y, 0.0f, 0.0f));
}

void cTutorialListScreen::OnUp() {
    if (mIndex > 0) {
        --mIndex;
        Context().PlaySound("MenuMove");
    }
    Refresh();
}

void cTutorialListScreen::OnDown() {
    if (mIndex < TUTORIAL_COUNT - 1) {
        ++mIndex;
        Context().PlaySound("MenuMove");
    }
    Refresh();
}

void cTutorialListScreen::OnConfirm() {
    if (!IsOpen(mIndex)) {
        Context().PlaySound("MenuLock");
        return;
    }
    Context().PlaySound("MenuConfirm");
    // The choice is written before the group change is sent, so it is in place when the owner acts
    // on the message. The null stands where the two-player forms pass their difficulty.
    Choose(mIndex, 0, nullptr);
    // The message carries the record's address, not a copy; RECORDS is static, so it stays valid
    // after this screen has gone.
    Send(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&RECORDS[mIndex]);
}

// Back leaves without a sound of its own (the manager plays the transition).
void cTutorialListScreen::OnBack() { Send(cScreenMessages::MSG_MENU_BACK, 0); }
