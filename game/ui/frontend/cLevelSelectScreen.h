#pragma once

#include <cstdint>

#include "game/ui/frontend/cSelectionScreen.h"

/*
===============================================================================

    cLevelSelectScreen

    The single-player level form: level (12), mode (free, timed, defense,
    survival), difficulty (casual, normal, extreme) and the start row.
    The entry of a choice is level x 4 + mode. It shows whether the entry
    is open (the values in the menu or the locked style, the lock hint of
    the entry instead of the medals and the best score), the entry's
    medals (casual shows the bronze alone; the developers' medal only off
    casual and from gold) and its best score for the difficulty.

    Entries 24 and up (levels 7 to 12) are open only with the
    levels-unlocked switch. Confirming the start row on an open entry
    plays "MenuConfirm", writes the choice (level index = entry, weapon
    set 0, the difficulty) and sends the owner 5 with LEVELS[entry]; on a
    closed one it plays "MenuLock". Init starts on level 1, free, normal,
    the level row.

        screen.SetImages(&resources);
        screen.Init(manager, 0);
        screen.BeginTransitionIn();

===============================================================================
*/
class cLevelSelectScreen final : public cLevelFormScreen {
public:
    static constexpr int32_t ROW_LEVEL = 0;
    static constexpr int32_t ROW_MODE = 1;
    static constexpr int32_t ROW_DIFFICULTY = 2;
    static constexpr int32_t ROW_START = 3;
    static constexpr int32_t MODE_COUNT = 4;
    static constexpr int32_t DIFFICULTY_COUNT = 3;
    static constexpr int32_t MEDAL_DEVELOPER = 3;       // index of the developers' medal image
    static constexpr uint32_t LEVEL_NAMES[cLevelTables::LEVEL_COUNT] = {637, 615, 407, 324, 312, 550,
                                                                         859, 448, 33,  541, 872, 456};
    static constexpr uint32_t MODE_NAMES[MODE_COUNT] = {142, 928, 233, 514};
    static constexpr uint32_t DIFFICULTY_NAMES[DIFFICULTY_COUNT] = {880, 895, 728};
    static constexpr uint32_t HINT_ABOVE_CASUAL = 421;
    static constexpr uint32_t HINT_CASUAL = 215;
    static constexpr uint32_t LOCK_HINTS[cLevelTables::LEVEL_ENTRIES] = {
        617, 625, 121, 220, 544, 212, 68,  585, 307, 340, 647, 251, 787, 208, 256, 538,
        335, 274, 566, 146, 269, 537, 154, 923, 773, 131, 495, 201, 726, 82,  270, 565,
        150, 43,  536, 951, 661, 957, 118, 747, 248, 886, 943, 645, 265, 812, 187, 7};

    void Reset() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void HandleInput(cTkInputDevice* input) override { DispatchCharacters(input, mCharacterSticks); }
    void Refresh() override;

    int32_t GetLevel() const { return mLevel; }
    int32_t GetMode() const { return mMode; }
    int32_t GetDifficulty() const { return mDifficulty; }
    int32_t GetEntry() const { return mLevel * MODE_COUNT + mMode; }
    bool IsLevelOpen() const;

    const cUIText& GetLabel(int32_t row) const { return mLabels[row]; }
    const cUIText& GetValue(int32_t row) const { return mValues[row]; }   // level, mode, difficulty, start
    const cUIText& GetHint() const { return mHint; }
    const cUIText& GetLock() const { return mLock; }
    const cUIText& GetScore() const { return mScore; }
    const cUIImage& GetMedal(int32_t i) const { return mMedals[i]; }

protected:
    bool IsEntryOpen() const override { return IsUnlockEntryOpen(GetEntry()); }
    void Start() override;

private:
    char16_t mLevelNames[cLevelTables::LEVEL_COUNT][NAME_UNITS] = {};
    char16_t mModeNames[MODE_COUNT][NAME_UNITS] = {};
    char16_t mDifficultyNames[DIFFICULTY_COUNT][NAME_UNITS] = {};
    char16_t mHints[2][HINT_UNITS] = {};
    cUIText mLabels[3];
    cUIText mValues[4];
    cUIText mHint;
    cUIText mLock;
    cUIText mScore;
    char16_t mScoreDigits[NAME_UNITS] = {};
    char16_t mScoreLine[NAME_UNITS] = {};
    int32_t mLevel = 0;
    int32_t mMode = 0;
    int32_t mDifficulty = 1;
    cValueRow mRows[3] = {};
    cStickMemory mCharacterSticks;
};
