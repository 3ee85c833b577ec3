/*
 * Lets the player choose a level, mode and difficulty, then shows the matching board's rows. The
 * filter panel writes its choice into a selection owned by the page and sends a message; the page
 * slides the panel out and, once nothing moves any more, initialises the board screen, which
 * copies that selection. The board screen steps a request machine, one state per active update:
 * find the board, wait for it, download the current view, wait again and fill the rows. Changing
 * the view starts the machine afresh, and going back swaps the two screens the other way.
 */
#include "game/ui/frontend/cLeaderboardPages.h"

#include <cstdio>

#include "game/core/screens/cScreenManager.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/frontend/cFrontEndGameLink.h"
#include "game/ui/frontend/cFrontEndReach.h"
#include "game/ui/frontend/cPageArt.h"
#include "game/ui/cUITweakables.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamLeaderboard.h"

using VRDX::PVector4;

// ---------------------------------------------------------------------------------------------------------
// Row texts

namespace LeaderboardText {

namespace {

constexpr char16_t REPLACEMENT = 0xFFFD;

// The length of a UTF-8 sequence by its lead byte (0: not a lead byte) and the smallest code point it may
// carry (shorter forms are overlong).
int32_t SequenceLength(uint8_t lead, uint32_t* smallest) {
    // The gaps between the ranges are refusals: 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1
    // could only begin overlong forms, and from 0xF5 on the value would pass 0x10FFFF.
    if (lead < 0x80) {
        *smallest = 0;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        *smallest = 0x80;
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        *smallest = 0x800;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        *smallest = 0x10000;
        return 4;
    }
    return 0;
}

} // namespace

// Writes at most capacity - 1 units plus the terminator and returns the count without it. Reading
// stops at a zero byte or at the byte limit, so a name that fills its whole array needs no
// terminator. A null name gives an empty string.
int32_t DecodePersonaName(const char* utf8, size_t bytes, char16_t* out, int32_t capacity) {
    if (out == nullptr || capacity <= 0) {
        return 0;
    }
    int32_t n = 0;
    size_t at = 0;
    while (utf8 != nullptr && at < bytes && utf8[at] != 0 && n < capacity - 1) {
        const uint8_t lead = (uint8_t)utf8[at];
        uint32_t smallest = 0;
        const int32_t length = SequenceLength(lead, &smallest);
        // Keeps the lead byte's payload bits; each continuation byte then adds six. 0xE2 0x82 0xAC
        // starts as 0x2, becomes 0x82 and ends as 0x20AC.
        uint32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1Fu) : length == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
        int32_t taken = 1;
        bool valid = length > 0;
        for (; valid && taken < length; ++taken) {
            // Past the limit the byte counts as 0, which is no continuation byte, so a cut
            // sequence fails without reading further.
            const uint8_t next = at + (size_t)taken < bytes ? (uint8_t)utf8[at + (size_t)taken] : 0;
            if ((next & 0xC0) != 0x80) {
                valid = false;                  // cut or broken: the bytes read so far become one U+FFFD
                break;
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        // Correctly framed bytes can still carry no character: an overlong form, a value above
        // 0x10FFFF, or a lone surrogate.
        if (valid && (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) {
            valid = false;
        }
        // The byte that broke a sequence is not counted in taken, so it is decoded next: 0xE2 0x41
        // gives U+FFFD and then A. taken is at least 1, which keeps the loop moving.
        at += (size_t)taken;
        if (!valid) {
            out[n++] = REPLACEMENT;
        } else if (code < 0x10000) {
            out[n++] = (char16_t)code;
        } else if (n + 2 <= capacity - 1) {
            // 0x1F600 less 0x10000 is 0xF600; its upper ten bits give 0xD83D and its lower ten
            // 0xDE00.
            code -= 0x10000;
            out[n++] = (char16_t)(0xD800 + (code >> 10));
            out[n++] = (char16_t)(0xDC00 + (code & 0x3FF));
        } else {
            break;                              // half a pair would not be a character
        }
    }
    out[n] = 0;
    return n;
}

// Writes the plain number, cut at capacity - 1 units, and then groups it in place. For -1234567
// the grouping starts at the 1, with one unit less of capacity for the skipped sign.
void FormatNumber(char16_t* out, int32_t capacity, int32_t value, bool separators) {
    if (out == nullptr || capacity <= 0) {
        return;
    }
    char digits[16];
    // Sixteen characters hold the longest value, -2147483648, with its terminator.
    const int written = std::snprintf(digits, sizeof(digits), "%i", (int)value);
    int32_t n = 0;
    for (; n < capacity - 1 && n < written; ++n) {
        out[n] = (char16_t)digits[n];
    }
    out[n] = 0;
    if (separators) {
        // The sign stays in front of the digits' groups.
        char16_t* number = out[0] == u'-' ? out + 1 : out;
        (void)InsertThousandsSeparators(number, (size_t)(capacity - (number - out)), 3);
    }
}

} // namespace LeaderboardText

// ---------------------------------------------------------------------------------------------------------
// The filter panel

void cLeaderboardFilterPanel::Init(cScreenManager* owner, uintptr_t parameter) {
    cUIScreen::Init(owner, parameter);
    for (int32_t line = 0; line < LINE_COUNT; ++line) {
        mCaptions[line].Create(320.0f, CAPTION_Y[line], FrontEndReach::String(owner, CAPTIONS[line]), &gTextStyleLabel,
                               cUIText::ALIGN_CENTRE, 0.0f, false, false);
        mValues[line].Create(320.0f, CAPTION_Y[line] + VALUE_OFFSET_Y, FrontEndReach::String(owner, FIRST_VALUES[line]),
                             &gTextStyleMenu, cUIText::ALIGN_CENTRE, 0.0f, false, false);
        (void)AddElement(&mCaptions[line]);
        (void)AddElement(&mValues[line]);
    }
    const char* files[2] = {"arrow_left.dds", "arrow_right.dds"};
    const float x[2] = {305.0f, 335.0f};
    for (int32_t i = 0; i < 2; ++i) {
        mArrows[i].Create(PVector4(x[i], 110.0f, 0.0f, 0.0f), PVector4(ARROW_SIZE, ARROW_SIZE, 0.0f, 0.0f),
                          PageArt::Texture(mpImages, files[i]), 1, 1, 0);
        (void)AddElement(&mArrows[i]);
    }
    // Refresh uses these as table indices, so they are set first. The page runs Init on each
    // return from the board, so the panel reopens on its first line with the first values.
    mLine = 0;
    mLevel = 0;
    mMode = 0;
    mDifficulty = FIRST_DIFFICULTY;
    Refresh();
}

// Redraws the panel from mLine and the three indices. All values go back to the plain style first,
// so the line just left loses its highlight; the arrows are framed last, when the selected value
// has its new text and style.
void cLeaderboardFilterPanel::Refresh() {
    const uint32_t texts[LINE_COUNT] = {LEVEL_TEXTS[mLevel], MODE_TEXTS[mMode], DIFFICULTY_TEXTS[mDifficulty]};
    for (int32_t line = 0; line < LINE_COUNT; ++line) {
        mValues[line].SetStyle(&gTextStyleMenu);
        mValues[line].SetText(FrontEndReach::String(mpOwner, texts[line]));
    }
    ShowArrows(true);
    cUIText& selected = mValues[mLine];
    selected.SetStyle(&gTextStyleMenuHighlight);
    PageArt::FrameWithArrows(mArrows, selected);
}

void cLeaderboardFilterPanel::ShowArrows(bool shown) {
    mArrows[0].SetVisible(shown);
    mArrows[1].SetVisible(shown);
}

void cLeaderboardFilterPanel::BeginTransitionIn() {
    cUIScreen::BeginTransitionIn();
    // The arrows stay off during the slide in; Update shows them once it has ended.
    ShowArrows(false);
}

void cLeaderboardFilterPanel::BeginTransitionOut() {
    cUIScreen::BeginTransitionOut();
    ShowArrows(false);
}

void cLeaderboardFilterPanel::Update(float dt) {
    cUIScreen::Update(dt);
    if (IsTransitioningIn()) {
        return;
    }
    ShowArrows(true);
    for (cUIImage& arrow : mArrows) {
        if (!arrow.IsPulsing()) {
            arrow.StartPulse(1.0f, ARROW_PULSE);
        }
    }
}

void cLeaderboardFilterPanel::OnUp() {
    mLine = mLine == 0 ? LINE_COUNT - 1 : mLine - 1;
    Refresh();
}

void cLeaderboardFilterPanel::OnDown() {
    mLine = mLine == LINE_COUNT - 1 ? 0 : mLine + 1;
    Refresh();
}

void cLeaderboardFilterPanel::OnLeft() { StepValue(-1); }

void cLeaderboardFilterPanel::OnRight() { StepValue(1); }

// A step past either end lands on the other: with the level at 0, Left gives LEVEL_COUNT - 1.
// Difficulty wraps between its own first and last value instead of using a count.
void cLeaderboardFilterPanel::StepValue(int32_t by) {
    Context().PlaySound("MenuMove");
    // Each line wraps within its own range.
    const auto wrap = [by](int32_t value, int32_t first, int32_t last) {
        value += by;
        return value < first ? last : value > last ? first : value;
    };
    switch (mLine) {
    case 0: mLevel = wrap(mLevel, 0, LEVEL_COUNT - 1); break;
    case 1: mMode = wrap(mMode, 0, MODE_COUNT - 1); break;
    default: mDifficulty = wrap(mDifficulty, FIRST_DIFFICULTY, LAST_DIFFICULTY); break;
    }
    Refresh();
}

void cLeaderboardFilterPanel::OnConfirm() {
    Context().PlaySound("MenuConfirm");
    // The choice must be stored before the message goes out: the board screen reads it in its
    // Init, which the page runs after the slide this message starts.
    if (mpSelection != nullptr) {
        mpSelection->level = mLevel;
        mpSelection->mode = mMode;
        mpSelection->difficulty = mDifficulty;
    }
    Send(cScreenMessages::MSG_MENU_PAGE, 0);
}

void cLeaderboardFilterPanel::OnBack() {
    Context().PlaySound("MenuBack");
    Send(cScreenMessages::MSG_MENU_BACK, 0);
}

// ---------------------------------------------------------------------------------------------------------
// The leaderboard screen

void cLeaderboardScreen::Init(cScreenManager* owner, uintptr_t parameter) {
    cUISlideScreen::Init(owner, parameter);
    // Without a selection the type's default values apply.
    const cLeaderboardSelection selection = mpSelection != nullptr ? *mpSelection : cLeaderboardSelection();
    mLevel = selection.level;
    mMode = selection.mode;
    mDifficulty = selection.difficulty;
    mView = VIEW_GLOBAL;
    // Nothing is requested yet; the first update with the screen active starts the search.
    mRequest = REQUEST_FIND;
    const float x[3] = {tweak::kfRankPosX.GetFloat(), tweak::kfNamePosX.GetFloat(), tweak::kfScorePosX.GetFloat()};
    const int32_t align[3] = {cUIText::ALIGN_LEFT, cUIText::ALIGN_LEFT, cUIText::ALIGN_RIGHT};
    // The columns are rank, name and score. Each cell has its own buffer, which holds the
    // placeholder until FillRows writes it.
    for (int32_t r = 0; r < ROW_COUNT; ++r) {
        const float y = tweak::kfRowStartPosY.GetFloat() + (float)r * tweak::kfRowOffsetY.GetFloat();
        for (int32_t c = 0; c < 3; ++c) {
            PageArt::CopyText(mRows[r].buffers[c], TEXT_UNITS, EMPTY_ROW);
            mRows[r].texts[c].Create(x[c], y, mRows[r].buffers[c], &gTextStyleFigure, align[c], 0.0f, false, false);
            (void)AddElement(&mRows[r].texts[c]);
        }
    }
    PageArt::CreateBusyImage(mBusy, mpImages);
    (void)AddElement(&mBusy);
    // Labels are created empty and filled by the two refresh calls, since SetLabel works on an
    // existing text. RefreshViewLabel has to wait until the arrows are made, because it frames the
    // label with them.
    const auto label = [this](cUIText& text, char16_t* buffer, float lx, float ly, cTextStyleBase* style) {
        buffer[0] = 0;
        text.Create(lx, ly, buffer, style, cUIText::ALIGN_CENTRE, 0.0f, false, false);
        (void)AddElement(&text);
    };
    label(mLevelLabel, mLevelBuffer, tweak::kfFilterPosX.GetFloat(), tweak::kfFilterPosY.GetFloat(), &gTextStyleLabel);
    label(mViewLabel, mViewBuffer, VIEW_X, VIEW_Y, &gTextStyleMenuHighlight);
    label(mDifficultyLabel, mDifficultyBuffer, tweak::kfDifficultyPosX.GetFloat(), tweak::kfDifficultyPosY.GetFloat(), &gTextStyleLabel);
    label(mModeLabel, mModeBuffer, tweak::kfModePosX.GetFloat(), tweak::kfModePosY.GetFloat(), &gTextStyleLabel);
    RefreshBoardLabels();
    const char* files[2] = {"arrow_left.dds", "arrow_right.dds"};
    for (int32_t i = 0; i < 2; ++i) {
        mArrows[i].Create(PVector4(VIEW_X, VIEW_Y, 0.0f, 0.0f),
                          PVector4(cLeaderboardFilterPanel::ARROW_SIZE, cLeaderboardFilterPanel::ARROW_SIZE, 0.0f, 0.0f),
                          PageArt::Texture(mpImages, files[i]), 1, 1, 0);
        (void)AddElement(&mArrows[i]);
    }
    RefreshViewLabel();
    mBusy.SetVisible(true);
}

void cLeaderboardScreen::SetLabel(cUIText& label, char16_t* buffer, uint32_t text) {
    PageArt::CopyText(buffer, TEXT_UNITS, FrontEndReach::String(mpOwner, text));
    label.SetText(buffer);
}

void cLeaderboardScreen::RefreshBoardLabels() {
    // An index outside its table shows entry 0 instead of reading past the end. Difficulties index
    // their table directly, hence the count LAST_DIFFICULTY + 1.
    const auto pick = [](const uint32_t* table, int32_t count, int32_t index) {
        return index >= 0 && index < count ? table[index] : table[0];
    };
    SetLabel(mLevelLabel, mLevelBuffer,
             pick(cLeaderboardFilterPanel::LEVEL_TEXTS, cLeaderboardFilterPanel::LEVEL_COUNT, mLevel));
    SetLabel(mModeLabel, mModeBuffer,
             pick(cLeaderboardFilterPanel::MODE_TEXTS, cLeaderboardFilterPanel::MODE_COUNT, mMode));
    SetLabel(mDifficultyLabel, mDifficultyBuffer,
             pick(cLeaderboardFilterPanel::DIFFICULTY_TEXTS, cLeaderboardFilterPanel::LAST_DIFFICULTY + 1, mDifficulty));
}

void cLeaderboardScreen::RefreshViewLabel() {
    SetLabel(mViewLabel, mViewBuffer, VIEW_TEXTS[mView]);
    PageArt::FrameWithArrows(mArrows, mViewLabel);
}

// Keeps one view's entries from standing under the next view's name while that one loads.
void cLeaderboardScreen::ClearRows() {
    for (cRow& row : mRows) {
        for (int32_t c = 0; c < 3; ++c) {
            PageArt::CopyText(row.buffers[c], TEXT_UNITS, EMPTY_ROW);
            row.texts[c].SetText(row.buffers[c]);
        }
    }
}

bool cLeaderboardScreen::ViewOf(const cSteamLeaderboard& board, sLeaderboardView* view) const {
    switch (mView) {
    case VIEW_FRIENDS: board.GetFriends(view); break;
    case VIEW_AROUND: board.GetAround(view); break;
    default: board.GetGlobal(view); break;
    }
    // False means a view that claims entries but has no row array; an empty board passes.
    return view->rows != nullptr || view->count == 0;
}

void cLeaderboardScreen::FillRows() {
    cSteamLeaderboard* board = mpGame != nullptr ? mpGame->GetLeaderboard() : nullptr;
    sLeaderboardView view{};
    // A missing board or a refused view is treated as empty, so the loop below puts the
    // placeholder in each row.
    if (board == nullptr || !ViewOf(*board, &view)) {
        view = sLeaderboardView{};
    }
    for (int32_t r = 0; r < ROW_COUNT; ++r) {
        cRow& row = mRows[r];
        // A short view fills the top rows, and the placeholder overwrites older entries in the
        // rest. Entries beyond ROW_COUNT are not read.
        if (r >= view.count || view.rows == nullptr) {
            for (char16_t* buffer : row.buffers) {
                PageArt::CopyText(buffer, TEXT_UNITS, EMPTY_ROW);
            }
        } else {
            const sLeaderboardRow& entry = view.rows[r];
            LeaderboardText::FormatNumber(row.buffers[0], TEXT_UNITS, entry.rank, false);
            (void)LeaderboardText::DecodePersonaName(entry.name, sizeof(entry.name), row.buffers[1], TEXT_UNITS);
            LeaderboardText::FormatNumber(row.buffers[2], TEXT_UNITS, entry.score, true);
        }
        for (int32_t c = 0; c < 3; ++c) {
            row.texts[c].SetText(row.buffers[c]);
        }
    }
    RefreshBoardLabels();
}

void cLeaderboardScreen::Update(float dt) {
    cUIScreen::Update(dt);
    // A request stands still while the screen is inactive.
    if (!IsActive()) {
        return;
    }
    for (cUIImage& arrow : mArrows) {
        arrow.SetVisible(true);
        if (!arrow.IsPulsing()) {
            arrow.StartPulse(1.0f, cLeaderboardFilterPanel::ARROW_PULSE);
        }
    }
    StepRequest(mpGame != nullptr ? mpGame->GetLeaderboard() : nullptr);
}

// Handles one state per call and does not block. If each answer is ready at once, the global view
// takes six calls from REQUEST_FIND to filled rows (find, wait, pick, download, wait, fill) and a
// seventh to hide the busy image.
void cLeaderboardScreen::StepRequest(cSteamLeaderboard* board) {
    switch (mRequest) {
    case REQUEST_IDLE:
        mBusy.SetVisible(false);
        break;
    case REQUEST_FIND: {
        char name[cSteamLeaderboard::BOARD_NAME_SIZE];
        if (board != nullptr && cSteamLeaderboard::FormatBoardName(mLevel, mMode, mDifficulty, name)) {
            board->Find(name);
        }
        mRequest = REQUEST_WAIT_BOARD;
        break;
    }
    case REQUEST_WAIT_BOARD:
        mBusy.SetVisible(true);
        // The download and wait states further on use the board pointer without a test, so they
        // must be entered only by way of this check. Until a board is there, the busy image stays
        // on.
        if (board != nullptr && board->HasBoard()) {
            mRequest = REQUEST_PICK;
        }
        break;
    case REQUEST_PICK:
        mRequest = mView == VIEW_GLOBAL ? REQUEST_GLOBAL : mView == VIEW_FRIENDS ? REQUEST_FRIENDS : REQUEST_AROUND;
        break;
    case REQUEST_GLOBAL:
        board->DownloadGlobal(GLOBAL_FIRST, GLOBAL_LAST);
        mRequest = REQUEST_WAIT_GLOBAL;
        break;
    case REQUEST_WAIT_GLOBAL:
        if (board->IsGlobalReady()) {
            mRequest = REQUEST_FILL;
        }
        break;
    case REQUEST_AROUND:
        board->DownloadAroundUser(AROUND_BEFORE, AROUND_AFTER);
        mRequest = REQUEST_WAIT_AROUND;
        break;
    case REQUEST_WAIT_AROUND:
        if (board->IsAroundReady()) {
            mRequest = REQUEST_FILL;
        }
        break;
    case REQUEST_FRIENDS:
        board->DownloadFriends();
        mRequest = REQUEST_WAIT_FRIENDS;
        break;
    case REQUEST_WAIT_FRIENDS:
        if (board->IsFriendsReady()) {
            mRequest = REQUEST_FILL;
        }
        break;
    case REQUEST_FILL:
        FillRows();
        mRequest = REQUEST_IDLE;
        break;
    default:
        mRequest = REQUEST_IDLE;
        break;
    }
}

void cLeaderboardScreen::ChangeView(int32_t by) {
    mView += by;
    mView = mView < 0 ? VIEW_COUNT - 1 : mView >= VIEW_COUNT ? 0 : mView;
    Context().PlaySound("MenuMove");
    ClearRows();
    RefreshViewLabel();
    // Drops whatever state the request was in; after the new search, REQUEST_PICK chooses the
    // download by the new mView.
    mRequest = REQUEST_FIND;
}

void cLeaderboardScreen::OnLeft() { ChangeView(-1); }

void cLeaderboardScreen::OnRight() { ChangeView(1); }

void cLeaderboardScreen::OnBack() {
    Context().PlaySound("MenuBack");
    Send(cScreenMessages::MSG_BACK_TO_FILTER, 0);
}

// ---------------------------------------------------------------------------------------------------------
// The leaderboard page

cLeaderboardPage::cLeaderboardPage() {
    // Both screens point at the page's one selection: the panel writes it, the board screen reads
    // it.
    mPanel.SetSelection(&mSelection);
    mScreen.SetSelection(&mSelection);
}

void cLeaderboardPage::SetImages(const cUIResources* images) {
    mPanel.SetImages(images);
    mScreen.SetImages(images);
}

void cLeaderboardPage::Reset() {
    cUIPage::Reset();
    mPanel.Reset();
    mScreen.Reset();
    mScreens[SCREEN_FILTER] = &mPanel;
    mScreens[SCREEN_BOARD] = &mScreen;
}

void cLeaderboardPage::Init(cScreenManager* owner, uintptr_t parameter) {
    mScreens[SCREEN_FILTER] = &mPanel;
    mScreens[SCREEN_BOARD] = &mScreen;
    SetupScreenTitle(owner, FrontEndReach::String(owner, TEXT_TITLE), 0, true, false);
    mSwitching = 0;
    mShown = SCREEN_FILTER;
    mTarget = SCREEN_FILTER;
    (void)AddElement(&mPrompt);
    // The board screen is not initialised here but in CompleteSwitch, when the panel has stored a
    // choice for it to read.
    mPanel.Init(owner, parameter);
    AddChild(&mPanel);
    mPanel.SetActive(true);
}

// Marks the switch and starts the slide out; Update finishes it. The direction goes to the manager
// before the slide begins. A message naming the screen already shown starts no slide, and other
// messages are ignored.
void cLeaderboardPage::Notify(uint32_t message, uintptr_t) {
    if (message == cScreenMessages::MSG_MENU_PAGE) {
        if (mpOwner != nullptr) {
            mpOwner->SetForward(true);
        }
        mTarget = SCREEN_BOARD;
    } else if (message == cScreenMessages::MSG_BACK_TO_FILTER) {
        if (mpOwner != nullptr) {
            mpOwner->SetForward(false);
        }
        mTarget = SCREEN_FILTER;
    } else {
        return;
    }
    if (mTarget != mShown) {
        mSwitching = 1;
        mScreens[mShown]->BeginTransitionOut();
    }
}

void cLeaderboardPage::Update(float dt) {
    bool idle = true;
    for (cUIScreen* child = mpChildren; child != nullptr; child = child->NextScreen()) {
        child->Update(dt);
        bool moving = false;
        if (child->IsTransitioningOut()) {
            moving = child->TransitionOutStep(dt);
        } else if (child->IsTransitioningIn()) {
            moving = child->TransitionInStep(dt);
        }
        idle = idle && !moving;
    }
    // CompleteSwitch changes the child list, so it runs after the loop that walks it, and only
    // when no child reported movement. Clearing the flag first makes it run once per slide.
    if (mSwitching != 0 && idle) {
        mSwitching = 0;
        CompleteSwitch(mTarget);
    }
    for (cUIElement* element = mpElements; element != nullptr; element = element->GetNext()) {
        element->Update(dt);
    }
}

// Takes the old screen out completely before the next one is set up, so the page has one child at
// a time. Init runs on each entry, which is how the board screen picks up a newly confirmed
// selection. The index check also guards the lookup in mScreens.
void cLeaderboardPage::CompleteSwitch(int32_t index) {
    if (index == mShown || index < 0 || index > SCREEN_BOARD) {
        return;
    }
    cUIScreen* shown = mScreens[mShown];
    shown->ReleaseResources();
    (void)RemoveChild(shown);
    shown->SetActive(false);
    cUIScreen* next = mScreens[index];
    next->Init(mpOwner, 0);
    AddChild(next);
    next->BeginTransitionIn();
    next->SetActive(true);
    mShown = index;
}

void cLeaderboardPage::ReleaseResources() {
    // The shown sub-screen (the page's one child), the footer and the title.
    if (mScreens[mShown] != nullptr) {
        // The other screen needs no release here: CompleteSwitch released it when it left, or it
        // has not been opened yet.
        mScreens[mShown]->ReleaseResources();
    }
    mPrompt.ReleaseResources();
    mTitle.ReleaseResources();
}
