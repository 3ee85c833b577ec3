/*
 * Takes three initials for a finished game's score and stores them in the high-score table of the
 * played level. Init ranks the pending score and either leaves for the main menu or lays out the
 * letters. Input then edits mInitials at mCursor, and RefreshLetters copies them to the display.
 * The confirm that moves the cursor past the last letter stores the entry and leaves. IsEntering
 * closes editing both without a place and after storing.
 */
#include "game/ui/frontend/cHighScoreEntryScreen.h"

#include <cinttypes>
#include <cstdio>

#include "game/core/save/cProfile.h"
#include "game/core/screens/cScreenManager.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/frontend/cFrontEndGameLink.h"
#include "game/ui/frontend/cFrontEndReach.h"

void cHighScoreEntryScreen::Init(cScreenManager* owner, uintptr_t) {
    SetupScreenTitle(owner, FrontEndReach::String(owner, TEXT_TITLE), 0, true, false);
    const uint64_t score = mpGame != nullptr ? mpGame->GetPendingScore() : 0;
    // The index is level x 4 + mode, so level 2 in mode 1 uses table 9. OnConfirm must insert with
    // the same table and flag that the rank was found with.
    const int32_t table = mpGame != nullptr ? mpGame->GetLevelIndex() : 0;
    const cProfile* profile = FrontEndReach::Profile(owner);
    mPlace = profile != nullptr ? profile->FindHighScoreRank(score, false, table) : 0;
    mCursor = 0;
    // Place 0 means the score did not rank, or that there is no profile. It also keeps IsEntering
    // false, so input does nothing while the jump is pending.
    if (mPlace == 0) {
        Send(cScreenMessages::MSG_JUMP, FrontEndReach::GroupRecord(cScreenManager::ROW_MAIN_MENU));
        return;
    }
    for (int32_t i = 0; i < LETTERS; ++i) {
        mLetters[i].Create(LETTER_X[i], 200.0f, u"NOT SET", &gTextStyleBig, cUIText::ALIGN_CENTRE, 0.0f, false, false);
    }
    mPromptText.Create(320.0f, 140.0f, FrontEndReach::String(owner, TEXT_PROMPT), &gTextStyleHeadingLarge,
                       cUIText::ALIGN_CENTRE, 0.0f, false, false);
    // "%i - %llu": the place and the score.
    char line[SCORE_LINE_UNITS];
    const int written = std::snprintf(line, sizeof(line), "%i - %" PRIu64, (int)mPlace, score);
    int32_t n = 0;
    // Widens the ASCII line, for example "3 - 125000", and stops early enough to leave room for
    // the terminator.
    for (; n < SCORE_LINE_UNITS - 1 && n < written; ++n) {
        mScoreLineBuffer[n] = (char16_t)line[n];
    }
    mScoreLineBuffer[n] = 0;
    mScoreLine.Create(320.0f, 340.0f, mScoreLineBuffer, &gTextStyleHudScore, cUIText::ALIGN_CENTRE, 0.0f, false, false);
    (void)AddElement(&mPromptText);
    (void)AddElement(&mScoreLine);
    for (cUIText& letter : mLetters) {
        (void)AddElement(&letter);
    }
    for (char16_t& initial : mInitials) {
        initial = u'A';
    }
    (void)AddElement(&mPrompt);
    SetFooterText(FrontEndReach::String(owner, TEXT_FOOTER));
    RefreshLetters();
}

void cHighScoreEntryScreen::RefreshLetters() {
    for (int32_t i = 0; i < LETTERS; ++i) {
        // Each letter element gets its own two-unit string, because mInitials is not terminated.
        mDisplay[i][0] = mInitials[i];
        mDisplay[i][1] = 0;
        mLetters[i].SetText(mDisplay[i]);
        mLetters[i].SetStyle(&gTextStyleBig);
    }
    // After the third confirm the cursor equals LETTERS, so no letter is highlighted.
    if (mCursor >= 0 && mCursor < LETTERS) {
        mLetters[mCursor].SetStyle(&gTextStyleBigHighlight);
    }
}

bool cHighScoreEntryScreen::TransitionOutStep(float dt) {
    mPromptText.SetVisible(false);
    mScoreLine.SetVisible(false);
    return cUIPage::TransitionOutStep(dt);
}

void cHighScoreEntryScreen::Cycle(int32_t by) {
    if (!IsEntering()) {
        return;
    }
    int32_t code = (int32_t)mInitials[mCursor] + by;
    // Wraps at both ends: up from space (32) gives 31 and becomes 'Z' (90), down from 'Z' gives 91
    // and becomes space.
    code = code < FIRST_CODE ? LAST_CODE : code > LAST_CODE ? FIRST_CODE : code;
    mInitials[mCursor] = (char16_t)code;
    Context().PlaySound("MenuMove");
    RefreshLetters();
}

void cHighScoreEntryScreen::OnUp() { Cycle(-1); }

void cHighScoreEntryScreen::OnDown() { Cycle(1); }

void cHighScoreEntryScreen::OnChar(char character) {
    if (!IsEntering()) {
        return;
    }
    const char upper = character >= 'a' && character <= 'z' ? (char)(character - 'a' + 'A') : character;
    // Typing accepts letters only. Space, digits and punctuation can be reached only by cycling.
    if (upper < 'A' || upper > 'Z') {
        return;
    }
    mInitials[mCursor] = (char16_t)upper;
    // Going through OnConfirm means that a typed third letter also stores the entry.
    OnConfirm();
}

void cHighScoreEntryScreen::OnBack() {
    if (mPlace == 0 || mCursor >= LETTERS) {
        return;                                 // the entry is stored: nothing to go back to
    }
    mCursor = mCursor > 0 ? mCursor - 1 : 0;
    Context().PlaySound("MenuBack");
    RefreshLetters();
}

void cHighScoreEntryScreen::OnConfirm() {
    if (!IsEntering()) {
        return;                                 // once stored, a further confirm stores nothing twice
    }
    ++mCursor;
    Context().PlaySound("MenuConfirm");
    if (mCursor == LETTERS) {
        // The initials are listed by hand, so a change of LETTERS needs a change here as well as
        // in LETTER_X.
        const char16_t name[LETTERS + 1] = {mInitials[0], mInitials[1], mInitials[2], 0};
        const uint64_t score = mpGame != nullptr ? mpGame->GetPendingScore() : 0;
        if (cProfile* profile = FrontEndReach::Profile(mpOwner)) {
            profile->InsertHighScore(score, false, mpGame != nullptr ? mpGame->GetLevelIndex() : 0, name);
        }
        // The score is cleared only after the insert has used it, and the save comes last so that
        // it includes the new entry.
        if (mpGame != nullptr) {
            mpGame->SetPendingScore(0);
        }
        if (cScreenContext* context = FrontEndReach::Context(mpOwner)) {
            (void)context->SaveProgress();      // a failed save is printed and keeps the old file
        }
        Send(cScreenMessages::MSG_JUMP, FrontEndReach::GroupRecord(cScreenManager::ROW_MAIN_MENU));
    }
    RefreshLetters();
}
