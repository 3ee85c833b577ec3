#pragma once

#include <cstdint>

#include "game/ui/frontend/cSelectionScreen.h"

/*
===============================================================================

    cTwoPlayerFormScreen, cCoopLevelSelectScreen, cVersusLevelSelectScreen

    The two-player level forms: level, mode, weapon set, difficulty and
    the start row (the single-player form's navigation, bounds and
    sounds, cLevelFormScreen). Whether a choice is open is read from the
    single-player unlock bytes: the unlock entry is level x 4 + the
    single-player mode, versus survival (its mode 2) counting as the
    single-player survival (3). Only entries below 24 can be open without
    the levels-unlocked switch. The level row is highlighted as open when
    any mode of the level is; every other row by the entry.

    Co-operative (modes free, timed, defense, survival): the weapon-set
    row shows text 15 for set 0 above casual, the difficulty row the
    names of weapon sets 1 to 4 (difficulty + 3) with a set, the hint 421
    above casual without a set, else 215, and the co-operative best score
    of level x 4 + mode for the difficulty. Start plays "MenuConfirm",
    writes the choice (level index level x 4 + mode, the weapon set, the
    difficulty) and sends the owner 5 with COOP[level x 4 + mode].

    Versus (modes free, timed, survival; no score or medals): start
    writes the same choice (level index level x 4 + the versus mode),
    sends 5 with VERSUS[level x 3 + mode], then plays "MenuConfirm".

    Init starts on level 1, free, weapon set 0, normal, the level row.

===============================================================================
*/
class cTwoPlayerFormScreen : public cLevelFormScreen {
public:
    static constexpr int32_t ROW_LEVEL = 0;
    static constexpr int32_t ROW_MODE = 1;
    static constexpr int32_t ROW_WEAPON_SET = 2;
    static constexpr int32_t ROW_DIFFICULTY = 3;
    static constexpr int32_t ROW_START = 4;
    static constexpr int32_t WEAPON_SET_COUNT = 5;
    static constexpr int32_t DIFFICULTY_COUNT = 3;
    static constexpr int32_t SINGLE_SURVIVAL = 3;   // the single-player survival mode

    // What differs between the two forms' layouts and words.
    struct cLayout {
        float labelY[4];
        uint32_t labels[4];
        float valueY[4];
        uint32_t values[4];                     // the words the values show before the first Refresh
        float startY;
        uint32_t start;
        uint32_t levelNames[cLevelTables::LEVEL_COUNT];
        int32_t modeCount;
        uint32_t modeNames[4];
        uint32_t weaponSetNames[WEAPON_SET_COUNT];
        int32_t difficultyNameCount;            // 3, or 6: then 3 more for weapon sets 1 to 4
        uint32_t difficultyNames[6];
    };

    void Reset() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void Refresh() override;

    int32_t GetLevel() const { return mLevel; }
    int32_t GetMode() const { return mMode; }
    int32_t GetWeaponSet() const { return mWeaponSet; }
    int32_t GetDifficulty() const { return mDifficulty; }
    // The single-player entry that decides whether the choice is open.
    int32_t GetUnlockEntry() const { return UnlockEntry(mMode); }
    bool IsLevelOpen() const;

    const cUIText& GetLabel(int32_t row) const { return mLabels[row]; }
    const cUIText& GetValue(int32_t row) const { return mValues[row]; }   // level, mode, set, difficulty, start

protected:
    explicit cTwoPlayerFormScreen(const cLayout& layout) : mLayout(layout) {}

    bool IsEntryOpen() const override { return IsUnlockEntryOpen(GetUnlockEntry()); }
    int32_t UnlockEntry(int32_t mode) const;
    // The weapon set for the choice: 0 outside 0..4.
    int32_t ChosenWeaponSet() const;
    // The words of the weapon-set and difficulty rows.
    virtual const char16_t* WeaponSetWords() const { return mWeaponSetNames[mWeaponSet]; }
    virtual const char16_t* DifficultyWords() const { return mDifficultyNames[mDifficulty]; }
    // What a form adds to Init (after the layout) and to Refresh (at its end).
    virtual void InitExtras() {}
    virtual void RefreshExtras() {}

    const cLayout& mLayout;
    char16_t mLevelNames[cLevelTables::LEVEL_COUNT][NAME_UNITS] = {};
    char16_t mModeNames[4][NAME_UNITS] = {};
    char16_t mWeaponSetNames[WEAPON_SET_COUNT][NAME_UNITS] = {};
    char16_t mDifficultyNames[6][NAME_UNITS] = {};
    cUIText mLabels[4];
    cUIText mValues[5];
    int32_t mLevel = 0;
    int32_t mMode = 0;
    int32_t mWeaponSet = 0;
    int32_t mDifficulty = 1;
    cValueRow mRows[4] = {};
};

class cCoopLevelSelectScreen final : public cTwoPlayerFormScreen {
public:
    static const cLayout LAYOUT;
    static constexpr uint32_t TEXT_NO_WEAPON_SET = 15;
    static constexpr uint32_t HINT_ABOVE_CASUAL = 421;
    static constexpr uint32_t HINT_OTHER = 215;

    cCoopLevelSelectScreen() : cTwoPlayerFormScreen(LAYOUT) {}

    void Reset() override;

    const cUIText& GetHint() const { return mHint; }
    const cUIText& GetScore() const { return mScore; }

protected:
    const char16_t* WeaponSetWords() const override;
    const char16_t* DifficultyWords() const override;
    void InitExtras() override;
    void RefreshExtras() override;
    void Start() override;

private:
    char16_t mNoWeaponSet[NAME_UNITS] = {};
    char16_t mHints[2][HINT_UNITS] = {};
    cUIText mHint;
    cUIText mScore;
    char16_t mScoreDigits[NAME_UNITS] = {};
    char16_t mScoreLine[NAME_UNITS] = {};
};

class cVersusLevelSelectScreen final : public cTwoPlayerFormScreen {
public:
    static const cLayout LAYOUT;
    static constexpr int32_t MODE_SURVIVAL = 2;

    cVersusLevelSelectScreen() : cTwoPlayerFormScreen(LAYOUT) {}

protected:
    void Start() override;
};
