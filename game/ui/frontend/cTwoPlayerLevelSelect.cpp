/*
 * Runs the co-operative and versus level choosers on one form with rows for level, mode, weapon
 * set and difficulty, and a start line. A layout per chooser supplies positions, text numbers and
 * counts; Init copies the names into buffers and binds the rows to the member values. Refresh then
 * rebuilds the display from those values, calling the chooser's own hooks for wording and extra
 * lines. Start turns the values into an entry, records the choice and sends the level record to
 * the owner.
 */
#include "game/ui/frontend/cTwoPlayerLevelSelect.h"

#include "game/core/save/cProfile.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/ui/cUITweakables.h"
#include "game/ui/elements/cTextStyle.h"

// The six difficulty names are two runs of three; DifficultyWords picks the run by whether a
// weapon set is chosen.
const cTwoPlayerFormScreen::cLayout cCoopLevelSelectScreen::LAYOUT = {
    {90.0f, 155.0f, 235.0f, 300.0f},
    {101, 302, 199, 867},
    {110.0f, 180.0f, 250.0f, 315.0f},
    {648, 415, 717, 458},
    400.0f,
    39,
    {648, 891, 279, 424, 123, 775, 859, 448, 33, 541, 872, 456},
    4,
    {415, 513, 490, 514},
    {717, 935, 869, 30, 949},
    6,
    {880, 895, 728, 880, 458, 213},
};

// The zeros only fill up the arrays: Init copies no more names than the mode and difficulty counts
// of 3 allow, so they are not looked up.
const cTwoPlayerFormScreen::cLayout cVersusLevelSelectScreen::LAYOUT = {
    {90.0f, 155.0f, 220.0f, 285.0f},
    {278, 896, 405, 867},
    {110.0f, 175.0f, 240.0f, 305.0f},
    {86, 913, 860, 458},
    380.0f,
    938,
    {86, 670, 104, 778, 442, 283, 859, 448, 33, 541, 872, 456},
    3,
    {913, 802, 514, 0},
    {860, 630, 721, 144, 129},
    3,
    {880, 458, 213, 0, 0, 0},
};

// ---------------------------------------------------------------------------------------------------------
// The shared form

void cTwoPlayerFormScreen::Reset() {
    cUISlideScreen::Reset();
    for (cUIText& text : mLabels) {
        text.Reset();
    }
    for (cUIText& text : mValues) {
        text.Reset();
    }
    for (cUIImage& image : mArrows) {
        image.Reset();
    }
}

void cTwoPlayerFormScreen::Init(cScreenManager* owner, uintptr_t parameter) {
    cUISlideScreen::Init(owner, parameter);
    for (int32_t i = 0; i < cLevelTables::LEVEL_COUNT; ++i) {
        CopyString(mLevelNames[i], NAME_UNITS, mLayout.levelNames[i]);
    }
    for (int32_t i = 0; i < mLayout.modeCount; ++i) {
        CopyString(mModeNames[i], NAME_UNITS, mLayout.modeNames[i]);
    }
    for (int32_t i = 0; i < WEAPON_SET_COUNT; ++i) {
        CopyString(mWeaponSetNames[i], NAME_UNITS, mLayout.weaponSetNames[i]);
    }
    for (int32_t i = 0; i < mLayout.difficultyNameCount; ++i) {
        CopyString(mDifficultyNames[i], NAME_UNITS, mLayout.difficultyNames[i]);
    }
    for (int32_t row = 0; row < 4; ++row) {
        AddText(mLabels[row], 320.0f, mLayout.labelY[row], String(mLayout.labels[row]), &gTextStyleLabel);
        AddText(mValues[row], 320.0f, mLayout.valueY[row], String(mLayout.values[row]), &gTextStyleMenu);
    }
    AddText(mValues[ROW_START], 320.0f, mLayout.startY, String(mLayout.start), &gTextStyleMenu);
    AddImage(mArrows[0], 305.0f, 110.0f, ARROW_SIZE, ARROW_SIZE, "arrow_left.dds");
    AddImage(mArrows[1], 335.0f, 110.0f, ARROW_SIZE, ARROW_SIZE, "arrow_right.dds");
    // Must come before Refresh, which ends in RefreshExtras and uses the texts and elements made
    // here.
    InitExtras();

    // Each row pairs the address of its value with the highest value allowed, so the mode row ends
    // at 3 in co-operative and at 2 in versus.
    mRows[ROW_LEVEL] = {&mLevel, cLevelTables::LEVEL_COUNT - 1};
    mRows[ROW_MODE] = {&mMode, mLayout.modeCount - 1};
    mRows[ROW_WEAPON_SET] = {&mWeaponSet, WEAPON_SET_COUNT - 1};
    mRows[ROW_DIFFICULTY] = {&mDifficulty, DIFFICULTY_COUNT - 1};
    BindRows(mRows, 4);
    mRow = ROW_LEVEL;
    mLevel = 0;
    mMode = 0;
    mWeaponSet = 0;
    mDifficulty = 1;
    Refresh();
}

int32_t cTwoPlayerFormScreen::UnlockEntry(int32_t mode) const {
    // Versus has no defence: its survival is the single-player survival.
    const bool versusSurvival = mLayout.modeCount == 3 && mode == 2;
    // Each level has four unlock entries in either form: at level 2, co-operative mode 3 gives 11
    // and versus mode 1 gives 9, while versus mode 2 is sent to the SINGLE_SURVIVAL slot.
    return mLevel * 4 + (versusSurvival ? SINGLE_SURVIVAL : mode);
}

// A level is open as soon as one of its modes is. The level row can therefore be highlighted as
// open while the chosen mode is locked and the other values wear the locked style.
bool cTwoPlayerFormScreen::IsLevelOpen() const {
    for (int32_t mode = 0; mode < mLayout.modeCount; ++mode) {
        if (IsUnlockEntryOpen(UnlockEntry(mode))) {
            return true;
        }
    }
    return false;
}

// A value outside the range falls back to set 0, so Start does not pass on a bad index.
int32_t cTwoPlayerFormScreen::ChosenWeaponSet() const {
    return mWeaponSet >= 0 && mWeaponSet < WEAPON_SET_COUNT ? mWeaponSet : 0;
}

void cTwoPlayerFormScreen::Refresh() {
    const bool levelOpen = IsLevelOpen();
    const bool entryOpen = IsEntryOpen();
    mValues[ROW_LEVEL].SetText(mLevelNames[mLevel]);
    mValues[ROW_MODE].SetText(mModeNames[mMode]);
    mValues[ROW_WEAPON_SET].SetText(WeaponSetWords());
    mValues[ROW_DIFFICULTY].SetText(DifficultyWords());
    // This gives every value its plain style, the start line included; the selected row is
    // highlighted afterwards so that its look is not overwritten.
    for (cUIText& value : mValues) {
        value.SetStyle(entryOpen ? &gTextStyleMenu : &gTextStyleMenuLocked);
    }
    switch (mRow) {
    case ROW_LEVEL:
        Highlight(mValues[ROW_LEVEL], levelOpen, true, mLevel == 0, mLevel == cLevelTables::LEVEL_COUNT - 1);
        break;
    case ROW_MODE:
        Highlight(mValues[ROW_MODE], entryOpen, true, mMode == 0, mMode == mLayout.modeCount - 1);
        break;
    case ROW_WEAPON_SET:
        Highlight(mValues[ROW_WEAPON_SET], entryOpen, true, mWeaponSet == 0, mWeaponSet == WEAPON_SET_COUNT - 1);
        break;
    case ROW_DIFFICULTY:
        Highlight(mValues[ROW_DIFFICULTY], entryOpen, true, mDifficulty == 0, mDifficulty == DIFFICULTY_COUNT - 1);
        break;
    default:
        // The start line has no value to step through, so it counts as being at both ends.
        Highlight(mValues[ROW_START], entryOpen, false, true, true);
        break;
    }
    RefreshExtras();
}

// ---------------------------------------------------------------------------------------------------------
// Co-operative

void cCoopLevelSelectScreen::Reset() {
    cTwoPlayerFormScreen::Reset();
    mHint.Reset();
    mScore.Reset();
}

void cCoopLevelSelectScreen::InitExtras() {
    CopyString(mNoWeaponSet, NAME_UNITS, TEXT_NO_WEAPON_SET);
    CopyString(mHints[0], HINT_UNITS, HINT_ABOVE_CASUAL);
    CopyString(mHints[1], HINT_UNITS, HINT_OTHER);
    // This text and "NOT SET" below are placeholders: the Refresh at the end of Init replaces
    // both. The score's position is read from the tweakables here, not at each refresh.
    AddText(mHint, 320.0f, 375.0f, String(HINT_ABOVE_CASUAL), &gTextStylePrompt);
    AddText(mScore, tweak::kfCoopHighScoreX.GetFloat(), tweak::kfCoopHighScoreY.GetFloat(), u"NOT SET",
            &gTextStyleLabel);
}

const char16_t* cCoopLevelSelectScreen::WeaponSetWords() const {
    // Set 0 goes by its own name only at difficulty 0; above that the no-weapon-set words are
    // shown. This changes the wording alone, as mWeaponSet stays 0.
    return mDifficulty != 0 && mWeaponSet == 0 ? mNoWeaponSet : mWeaponSetNames[mWeaponSet];
}

const char16_t* cCoopLevelSelectScreen::DifficultyWords() const {
    // Difficulty 1 reads entry 1 (text 895) with set 0, and entry 4 (text 458) with any other set.
    return mDifficultyNames[mWeaponSet != 0 ? mDifficulty + 3 : mDifficulty];
}

void cCoopLevelSelectScreen::RefreshExtras() {
    // The first hint appears under the same condition as the no-weapon-set words, so the two tests
    // must change together.
    mHint.SetText(mHints[mDifficulty > 0 && mWeaponSet == 0 ? 0 : 1]);
    const cProfile* profile = Profile();
    // Scores are kept per level, mode and difficulty; without a profile the line is written for a
    // score of 0.
    const uint64_t score = profile != nullptr ? profile->GetLevelScoreB(mLevel * 4 + mMode, mDifficulty) : 0;
    WriteScoreLine(mScoreDigits, mScoreLine, NAME_UNITS, score);
    mScore.SetText(mScoreLine);
}

void cCoopLevelSelectScreen::Start() {
    Context().PlaySound("MenuConfirm");
    // One index serves both the recorded choice and the COOP table, four modes to a level: level
    // 3, mode 2 is entry 14.
    const int32_t entry = mLevel * 4 + mMode;
    Choose(entry, ChosenWeaponSet(), &mDifficulty);
    Send(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&cLevelTables::COOP[entry]);
}

// ---------------------------------------------------------------------------------------------------------
// Versus

void cVersusLevelSelectScreen::Start() {
    Choose(mLevel * 4 + mMode, ChosenWeaponSet(), &mDifficulty);
    // The two indices differ on purpose: the recorded choice counts four entries to a level, the
    // VERSUS table three. Level 5, mode 2 is choice 22 but record 17.
    Send(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&cLevelTables::VERSUS[mLevel * 3 + mMode]);
    Context().PlaySound("MenuConfirm");
}
