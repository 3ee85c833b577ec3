/*
 * Runs a list of challenges shown one at a time, with mCurrent as the selection. Init builds the
 * elements and ends in Refresh; up and down go through Move, which changes mCurrent and refreshes
 * again, so what is visible is decided in Refresh. Refresh and OnConfirm both ask IsOpen, which
 * keeps the padlock and the refusal to confirm in agreement.
 */
#include "game/ui/frontend/cChallengeSelectScreen.h"

#include "game/core/save/cProfile.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/ui/cUITweakables.h"
#include "game/ui/elements/cTextStyle.h"

using VRDX::PVector4;

void cChallengeSelectScreen::Reset() {
    cUISlideScreen::Reset();
    mName.Reset();
    mDescription.Reset();
    mPadlock.Reset();
    mScore.Reset();
    mLockHint.Reset();
    for (cUIImage& image : mArrows) {
        image.Reset();
    }
    for (cUIImage& image : mMedals) {
        image.Reset();
    }
}

void cChallengeSelectScreen::Init(cScreenManager* owner, uintptr_t parameter) {
    cUISlideScreen::Init(owner, parameter);
    AddText(mName, 320.0f, 150.0f, String(NAMES[0]), &gTextStyleMenuHighlight);
    mDescription.Create(100.0f, 235.0f, String(DESCRIPTIONS[0]), &gTextStylePrompt, cUIText::ALIGN_LEFT, 440.0f, false,
                        false);
    (void)AddElement(&mDescription);
    AddImage(mArrows[0], 320.0f, 135.0f, ARROW_SIZE, ARROW_SIZE, "arrow_up.dds");
    AddImage(mArrows[1], 320.0f, 200.0f, ARROW_SIZE, ARROW_SIZE, "arrow_down.dds");
    AddMedals({236.0f, 320.0f, 404.0f, 520.0f}, 380.0f);
    // The x of 0 is provisional: Refresh moves the padlock once the name can be measured.
    AddImage(mPadlock, 0.0f, PADLOCK_Y, PADLOCK_SIZE, PADLOCK_SIZE, "padlock.dds");
    const float scoreX = tweak::kfChallengeHighScorePosX.GetFloat();
    const float scoreY = tweak::kfChallengeHighScorePosY.GetFloat();
    // Score and hint can share one position because Refresh shows exactly one of them.
    AddText(mScore, scoreX, scoreY, u"TEXT NOT SET", &gTextStyleFigure);
    AddText(mLockHint, scoreX, scoreY, u"NOT SET", &gTextStylePrompt);
    SetActive(true);
    mCurrent = 0;
    Refresh();
}

// Index 10 returns true without a profile; index 9 needs one, and counts as closed when there is
// none.
bool cChallengeSelectScreen::IsOpen() const {
    // The record answers the levels-unlocked switch and the challenges that are always open.
    if (mCurrent >= ALWAYS_OPEN_FROM) {
        return true;
    }
    const cProfile* profile = Profile();
    return profile != nullptr && profile->IsChallengeUnlocked(mCurrent);
}

void cChallengeSelectScreen::Refresh() {
    const bool open = IsOpen();
    mName.SetStyle(open ? &gTextStyleMenuHighlight : &gTextStyleMenuLockedHighlight);
    mPadlock.SetVisible(!open);
    for (cUIImage& medal : mMedals) {
        medal.SetVisible(open);
    }
    mScore.SetVisible(open);
    mLockHint.SetVisible(!open);
    if (!open) {
        mLockHint.SetText(String(HINTS[mCurrent]));
    }
    mArrows[0].SetVisible(mCurrent > 0);
    mArrows[1].SetVisible(mCurrent < COUNT - 1);

    const cProfile* profile = Profile();
    const int32_t medal = profile != nullptr ? profile->GetChallengeMedal(mCurrent) : 0;
    ShowMedalTextures(medal, MEDAL_COUNT);
    // Overrides the loop above for the last medal: on an open challenge a medal value of 2 hides
    // it again, 3 keeps it.
    mMedals[MEDAL_COUNT - 1].SetVisible(medal >= 3);   // also for a closed challenge

    // Must precede the measurements below, or the arrows and padlock would be placed for the
    // previous name.
    mName.SetText(String(NAMES[mCurrent]));
    mDescription.SetText(String(DESCRIPTIONS[mCurrent]));

    // The arrows follow the name's lines.
    const float nameY = mName.GetY();
    // A two-line name pushes the lower arrow one style size further down than a one-line name.
    const float height = (float)mName.GetLineCount() * mName.GetStyleSize();
    mArrows[0].SetPositionPixels(PVector4(320.0f, nameY - ARROW_GAP, 0.0f, 0.0f));
    mArrows[1].SetPositionPixels(PVector4(320.0f, nameY + height + ARROW_GAP, 0.0f, 0.0f));

    const uint64_t score = profile != nullptr ? profile->GetChallengeScore(mCurrent) : 0;
    WriteScoreLine(mScoreDigits, mScoreLine, SCORE_UNITS, score);
    mScore.SetText(mScoreLine);

    mPadlock.SetPositionPixels(
        PVector4(mName.GetX() + mName.GetWidth() * cUIElement::VIRTUAL_WIDTH, PADLOCK_Y, 0.0f, 0.0f));
}

// No wrapping: from 21, a step of 1 gives 22, which fails the range test and leaves mCurrent
// alone.
void cChallengeSelectScreen::Move(int32_t by) {
    const int32_t next = mCurrent + by;
    if (next >= 0 && next < COUNT) {
        mCurrent = next;
        Context().PlaySound("MenuMove");
    }
    Refresh();
}

void cChallengeSelectScreen::OnUp() { Move(-1); }

void cChallengeSelectScreen::OnDown() { Move(1); }

void cChallengeSelectScreen::OnConfirm() {
    if (!IsOpen()) {
        Context().PlaySound("MenuLock");
        return;
    }
    Context().PlaySound("MenuConfirm");
    // The choice is written before the message goes out, so its handler can already rely on it.
    Choose(mCurrent, 0, nullptr);
    Send(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&cLevelTables::CHALLENGES[mCurrent]);
}

void cChallengeSelectScreen::OnBack() { Send(cScreenMessages::MSG_MENU_BACK, 0); }
