/*
 * Turns constant row tables into working menu pages. The shared Init translates each table row
 * into an item description, fills the list and sets the footer, while the derived pages supply the
 * table and add their own parts around it. Each page passes its own list to the base by reference,
 * so mList and mOwnList are the same object. Confirmed rows leave as messages through the list's
 * owner, and the main menu handles the quit message and its dialog answer in Notify.
 */
#include "game/ui/frontend/cMenuPages.h"

#include "game/core/save/cProfile.h"
#include "game/core/screens/cScreenManager.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/frontend/cFrontEndReach.h"
#include "game/ui/frontend/cMenuDialog.h"

namespace {

constexpr uint32_t MENU_JUMP = cScreenMessages::MSG_JUMP;

} // namespace

// The quit row is not a jump, so its target of 0 is never looked up.
const cMenuRow cMainMenuPage::ROWS[ROW_COUNT] = {
    {500, MENU_JUMP, cScreenManager::ROW_PLAY_MENU},   {387, MENU_JUMP, cScreenManager::ROW_REWARDS_MENU},
    {234, MENU_JUMP, cScreenManager::ROW_LEADERBOARD}, {452, MENU_JUMP, cScreenManager::ROW_OPTIONS},
    {210, MENU_JUMP, cScreenManager::ROW_CONTROLS},    {528, cScreenMessages::MSG_QUIT, 0},
};

// The order matters beyond the display: HandleInput passes the row index to the totals panel,
// which takes 0 as levels, 1 as challenges and 2 as tutorials.
const cMenuRow cPlayMenuPage::ROWS[ROW_COUNT] = {
    {465, MENU_JUMP, cScreenManager::ROW_LEVEL_SELECT},
    {334, MENU_JUMP, cScreenManager::ROW_CHALLENGE_SELECT},
    {211, MENU_JUMP, cScreenManager::ROW_TUTORIAL_SELECT},
};

const cMenuRow cRewardsMenuPage::ROWS[ROW_COUNT] = {
    {91, MENU_JUMP, cScreenManager::ROW_COLOUR_FILTER},
    {38, MENU_JUMP, cScreenManager::ROW_GALLERY},
    {376, MENU_JUMP, cScreenManager::ROW_BIOGRAPHY},
    {74, MENU_JUMP, cScreenManager::ROW_MUSIC_PLAYER},
};

const cMenuRow cMultiplayerMenuPage::ROWS[ROW_COUNT] = {
    {36, MENU_JUMP, cScreenManager::ROW_COOP_LEVEL_SELECT},
    {927, MENU_JUMP, cScreenManager::ROW_VERSUS_LEVEL_SELECT},
};

// The filter choices are the rows' message ids; the colour-filter list applies them.
const cMenuRow cColourFilterPage::ROWS[ROW_COUNT] = {
    {884, 0, 0}, {364, 1, 0}, {784, 2, 0}, {375, 3, 0}, {777, 4, 0}, {218, 5, 0},
};

// ---------------------------------------------------------------------------------------------------------
// The menu page

void cMenuPage::Init(cScreenManager* owner, uintptr_t) {
    SetupScreenTitle(owner, FrontEndReach::String(owner, mTitleText), 0, true, false);
    mList.Setup(owner, false);
    // Bounded by MAX_ROWS as well, the size of mRows and mRowDescs, so a longer table would be cut
    // at six rows.
    for (int32_t row = 0; row < mRowCount && row < MAX_ROWS; ++row) {
        const cMenuRow& spec = mpRowTable[row];
        cUIMenuItemDesc& desc = mRowDescs[row];
        desc.text = FrontEndReach::String(owner, spec.text);
        desc.messageId = spec.message;
        // Only jumps carry a parameter: the play row sends the group record for ROW_PLAY_MENU,
        // while a colour filter row sends its message id with 0.
        desc.messageParam = spec.message == MENU_JUMP ? FrontEndReach::GroupRecord(spec.targetRow) : 0;
        // The colour filter page's override reads mpOwner, not the owner parameter, so the page
        // set-up has to come before this loop.
        desc.locked = IsRowLocked(row) ? 1 : 0;
        mList.SetItem(&mRows[row], &desc);
    }
    AddChild(&mList);
    (void)AddElement(&mPrompt);
    mList.SetActive(true);
    SetFooterText(FrontEndReach::String(owner, mFooterText));
}

// ---------------------------------------------------------------------------------------------------------
// The main menu

void cMainMenuPage::Reset() {
    cUIPage::Reset();
    mOwnList.Reset();
    for (cUIMenuItem& row : mRows) {
        row.Reset();
    }
}

void cMainMenuPage::ReleaseResources() { cUIPage::ReleaseResources(); }

void cMainMenuPage::Init(cScreenManager* owner, uintptr_t parameter) {
    cMenuPage::Init(owner, parameter);
    // Every opening starts the choosers from normal.
    if (cScreenContext* context = FrontEndReach::Context(owner)) {
        context->SetDifficulty(DIFFICULTY_NORMAL);
    }
}

void cMainMenuPage::Notify(uint32_t message, uintptr_t parameter) {
    if (message == cScreenMessages::MSG_QUIT) {
        FrontEndReach::ShowDialog(mpOwner, FrontEndReach::String(mpOwner, TEXT_QUIT_QUESTION),
                                  cMenuDialog::MODE_CHOICE);
        return;
    }
    // The first answer belongs to the quit question opened above. A second dialog on this page
    // would need a way to tell its answers apart, as the message carries no question.
    if (message == cScreenMessages::MSG_DIALOG_CHOICE_A) {
        FrontEndReach::RequestQuit(mpOwner);
        return;
    }
    cUIPage::Notify(message, parameter);
}

void cMainMenuPage::OnLeft() {
    // With the switch off, left does nothing on this page.
    if (FrontEndReach::DeveloperFlag(mpOwner, cScreenBinding::DEVELOPER_LEVEL_SELECT)) {
        Send(MENU_JUMP, FrontEndReach::GroupRecord(cScreenManager::ROW_DEBUG_LEVEL_SELECT));
    }
}

// ---------------------------------------------------------------------------------------------------------
// The play menu

void cPlayMenuPage::Reset() {
    cUIPage::Reset();
    mOwnList.Reset();
    for (cUIMenuItem& row : mRows) {
        row.Reset();
    }
    // The panel is supplied from outside through SetTotalsPanel; the pointer itself stays set, so
    // Init can start the same panel again.
    if (mpTotals != nullptr) {
        mpTotals->Reset();
    }
}

void cPlayMenuPage::Init(cScreenManager* owner, uintptr_t parameter) {
    cMenuPage::Init(owner, parameter);
    if (mpTotals != nullptr) {
        mpTotals->Init(owner, parameter);
        AddChild(mpTotals);
    }
    SetActive(true);
}

void cPlayMenuPage::HandleInput(cTkInputDevice* input) {
    // The list handles the input first, so a move from row 0 to row 1 shows the challenge totals
    // in the same step.
    cUIPage::HandleInput(input);
    if (mpTotals != nullptr) {
        mpTotals->Show(mOwnList.GetCurrentIndex());
    }
}

// ---------------------------------------------------------------------------------------------------------
// The rewards menu

void cRewardsMenuPage::Init(cScreenManager* owner, uintptr_t parameter) {
    cMenuPage::Init(owner, parameter);
    mArrived.Create(ARRIVED_X, ARRIVED_Y, FrontEndReach::String(owner, TEXT_ARRIVED), &gTextStylePrompt,
                    cUIText::ALIGN_CENTRE, 0.0f, false, false);
    mArrived.SetVisible(false);
    (void)AddElement(&mArrived);
}

bool cRewardsMenuPage::TransitionInStep(float dt) {
    // A false result from the base step is taken as the arrival and reveals the prompt. The return
    // value comes from mTransitionIn as that step left it.
    if (!cUIPage::TransitionInStep(dt)) {
        mArrived.SetVisible(true);
    }
    return mTransitionIn != 0;
}

bool cRewardsMenuPage::TransitionOutStep(float dt) {
    // Hidden before the base step runs, so the prompt is gone from the first step of leaving.
    mArrived.SetVisible(false);
    if (cUIPage::TransitionOutStep(dt)) {
        // Completion is recorded in the member as well as returned; otherwise the result is
        // whatever mTransitionOut holds after the base step.
        mTransitionOut = 1;
        return true;
    }
    return mTransitionOut != 0;
}

// ---------------------------------------------------------------------------------------------------------
// The two-player menu and the colour filters

void cMultiplayerMenuPage::Reset() {
    cUIPage::Reset();
    mOwnList.Reset();
    for (cUIMenuItem& row : mRows) {
        row.Reset();
    }
}

bool cColourFilterPage::IsRowLocked(int32_t row) const {
    // Row 5 has no unlock flag, so it returns before the profile is asked and one filter row can
    // be chosen even without a profile.
    if (row >= LOCKABLE_ROWS) {
        return false;
    }
    // The record answers the developer rewards switch too.
    const cProfile* profile = FrontEndReach::Profile(mpOwner);
    // The row doubles as the flag index: row 3 asks for flag 3. The result is used while Init
    // fills the rows, so a new unlock appears at the next opening.
    return profile == nullptr || !profile->GetRewardFlag(cProfile::REWARDS_B, row);
}
