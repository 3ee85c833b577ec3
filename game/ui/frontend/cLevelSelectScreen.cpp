/*
 * Runs a form of three value rows and a start row, where level and mode together select one entry
 * of the level tables. Init copies the strings into the screen's own buffers, builds the widgets
 * and binds the three values to their rows. Refresh then derives everything visible from those
 * values and the profile, so it has to run after any change to them. Start publishes the choice
 * and asks the owner to change group.
 */
#include "game/ui/frontend/cLevelSelectScreen.h"

#include "game/core/save/cProfile.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/cUITweakables.h"

// Clears the widgets only. The name buffers, the chosen values and the row bindings are set again
// by Init.
void cLevelSelectScreen::Reset() {
    cUISlideScreen::Reset();
    for (cUIText& text : mLabels) {
        text.Reset();
    }
    for (cUIText& text : mValues) {
        text.Reset();
    }
    mHint.Reset();
    mLock.Reset();
    mScore.Reset();
    for (cUIImage& image : mArrows) {
        image.Reset();
    }
    for (cUIImage& image : mMedals) {
        image.Reset();
    }
}

void cLevelSelectScreen::Init(cScreenManager* owner, uintptr_t parameter) {
    cUISlideScreen::Init(owner, parameter);
    // Refresh points the labels at these member buffers, so they must be filled before the call to
    // it at the end of Init.
    for (int32_t i = 0; i < cLevelTables::LEVEL_COUNT; ++i) {
        CopyString(mLevelNames[i], NAME_UNITS, LEVEL_NAMES[i]);
    }
    for (int32_t i = 0; i < MODE_COUNT; ++i) {
        CopyString(mModeNames[i], NAME_UNITS, MODE_NAMES[i]);
    }
    for (int32_t i = 0; i < DIFFICULTY_COUNT; ++i) {
        CopyString(mDifficultyNames[i], NAME_UNITS, DIFFICULTY_NAMES[i]);
    }
    CopyString(mHints[0], HINT_UNITS, HINT_ABOVE_CASUAL);
    CopyString(mHints[1], HINT_UNITS, HINT_CASUAL);

    AddText(mLabels[ROW_LEVEL], 320.0f, 90.0f, String(219), &gTextStyleLabel);
    AddText(mValues[ROW_LEVEL], 320.0f, 110.0f, String(LEVEL_NAMES[0]), &gTextStyleMenu);
    AddText(mLabels[ROW_MODE], 320.0f, 160.0f, String(439), &gTextStyleLabel);
    AddText(mValues[ROW_MODE], 320.0f, 180.0f, String(MODE_NAMES[0]), &gTextStyleMenu);
    AddText(mLabels[ROW_DIFFICULTY], 320.0f, 230.0f, String(867), &gTextStyleLabel);
    AddText(mValues[ROW_DIFFICULTY], 320.0f, 250.0f, String(DIFFICULTY_NAMES[1]), &gTextStyleMenu);
    AddText(mValues[ROW_START], 320.0f, 400.0f, String(65), &gTextStyleMenu);
    // Four x positions and one shared y. The last, at 520, belongs to index 3, the developers'
    // medal.
    AddMedals({236.0f, 320.0f, 404.0f, 520.0f}, 310.0f);
    AddImage(mArrows[0], 305.0f, 110.0f, ARROW_SIZE, ARROW_SIZE, "arrow_left.dds");
    AddImage(mArrows[1], 335.0f, 110.0f, ARROW_SIZE, ARROW_SIZE, "arrow_right.dds");
    // The position is read from the tweakables once, here. The placeholder text is replaced by the
    // Refresh below.
    AddText(mScore, tweak::kfArcadeHighScorePosX.GetFloat(), tweak::kfArcadeHighScorePosY.GetFloat(),
            u"TEXT NOT SET", &gTextStyleLabel);
    AddText(mLock, 320.0f, 340.0f, u"NOT SET", &gTextStylePrompt);
    AddText(mHint, 320.0f, 380.0f, String(HINT_ABOVE_CASUAL), &gTextStylePrompt);

    // Each binding holds the value's address and its highest index, inclusive: 11 for the level, 3
    // for the mode, 2 for the difficulty. The start row has no value, so only three rows are
    // bound.
    mRows[ROW_LEVEL] = {&mLevel, cLevelTables::LEVEL_COUNT - 1};
    mRows[ROW_MODE] = {&mMode, MODE_COUNT - 1};
    mRows[ROW_DIFFICULTY] = {&mDifficulty, DIFFICULTY_COUNT - 1};
    BindRows(mRows, 3);
    mRow = ROW_LEVEL;
    mLevel = 0;
    mMode = 0;
    mDifficulty = 1;
    mCharacterSticks = cStickMemory();
    Refresh();
}

// A level counts as open when at least one of its modes is. For mLevel 2 this tests entries 8 to
// 11 and stops at the first open one.
bool cLevelSelectScreen::IsLevelOpen() const {
    for (int32_t mode = 0; mode < MODE_COUNT; ++mode) {
        if (IsUnlockEntryOpen(mLevel * MODE_COUNT + mode)) {
            return true;
        }
    }
    return false;
}

// Level openness and entry openness are kept apart: a level can be open through one mode while the
// chosen mode is still locked.
void cLevelSelectScreen::Refresh() {
    const int32_t entry = GetEntry();
    const bool levelOpen = IsLevelOpen();
    const bool entryOpen = IsEntryOpen();

    mValues[ROW_LEVEL].SetText(mLevelNames[mLevel]);
    mValues[ROW_MODE].SetText(mModeNames[mMode]);
    mValues[ROW_DIFFICULTY].SetText(mDifficultyNames[mDifficulty]);
    mLock.SetVisible(false);
    mHint.SetText(mHints[mDifficulty > 0 ? 0 : 1]);
    // Styles all four values alike before Highlight runs, so that what Highlight does to the
    // current row comes last.
    for (cUIText& value : mValues) {
        value.SetStyle(entryOpen ? &gTextStyleMenu : &gTextStyleMenuLocked);
    }

    switch (mRow) {
    case ROW_LEVEL:
        // The last two arguments tell whether the value stands at its first or last choice. The
        // start row has nothing to step through and passes true for both.
        Highlight(mValues[ROW_LEVEL], levelOpen, true, mLevel == 0, mLevel == cLevelTables::LEVEL_COUNT - 1);
        break;
    case ROW_MODE:
        Highlight(mValues[ROW_MODE], entryOpen, true, mMode == 0, mMode == MODE_COUNT - 1);
        break;
    case ROW_DIFFICULTY:
        Highlight(mValues[ROW_DIFFICULTY], levelOpen, true, mDifficulty == 0, mDifficulty == DIFFICULTY_COUNT - 1);
        break;
    default:
        Highlight(mValues[ROW_START], entryOpen, false, true, true);
        break;
    }

    if (entryOpen) {
        mScore.SetVisible(true);
        for (int32_t i = 0; i < MEDAL_COUNT; ++i) {
            mMedals[i].SetVisible(i == 0 || mDifficulty != 0);   // casual: the bronze alone
        }
    } else {
        mScore.SetVisible(false);
        for (cUIImage& medal : mMedals) {
            medal.SetVisible(false);
        }
        // LOCK_HINTS is indexed by entry, so its order must stay level by level with four modes
        // each. The highest entry is 11 x 4 + 3 = 47.
        mLock.SetText(String(LOCK_HINTS[entry]));
        mLock.SetVisible(true);
    }

    const cProfile* profile = Profile();
    // Without a profile the medal and the score both fall back to 0. The medal is looked up by
    // entry alone, the score by entry and difficulty.
    const int32_t medal = profile != nullptr ? profile->GetLevelMedal(entry) : 0;
    ShowMedalTextures(medal, mDifficulty != 0 ? MEDAL_COUNT : MEDAL_DEVELOPER);
    if (mDifficulty != 0) {
        // Overrides the visibility set above for this one image: a medal value of 2 hides it, 3
        // shows it.
        mMedals[MEDAL_DEVELOPER].SetVisible(medal >= 3);
    }

    const uint64_t score = profile != nullptr ? profile->GetLevelScore(entry, mDifficulty) : 0;
    WriteScoreLine(mScoreDigits, mScoreLine, NAME_UNITS, score);
    mScore.SetText(mScoreLine);
}

// Does not test the lock itself, so callers must have checked IsEntryOpen. The choice is written
// before the message goes out, so it is in place when the owner handles the change. Level index 2
// with mode 1 gives entry 9.
void cLevelSelectScreen::Start() {
    Context().PlaySound("MenuConfirm");
    const int32_t entry = GetEntry();
    Choose(entry, 0, &mDifficulty);
    Send(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&cLevelTables::LEVELS[entry]);
}
