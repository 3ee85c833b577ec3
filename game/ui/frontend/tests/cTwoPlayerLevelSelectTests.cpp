/*
 * Drives the co-operative and versus level-select forms with strings of key presses and compares
 * the result with tables of expected state. Both tables go through one templated runner, which
 * rebuilds the profile and the screen for each case, so no case depends on the one before it. The
 * expected call string covers sounds, profile writes and messages in order, which means a change
 * in ordering fails as surely as a missing call. A last test checks the co-operative score line on
 * its own.
 */
#include <array>
#include <string>

#include "game/ui/frontend/cTwoPlayerLevelSelect.h"
#include "game/ui/frontend/tests/SelectionFixture.h"

namespace {

// One edge case of a two-player form, from a fresh Init over the first-run record (with the switch, or with
// one unlock byte cleared): the keys, then the choice, what was played, written and sent, the styles, the
// arrows and the words of the weapon-set and difficulty rows (and the co-operative hint).
struct Case {
    // Used only as the trace name, so a failure says which case it came from.
    const char* name;
    bool unlocked;
    int32_t closedEntry;                        // an unlock byte cleared before Init; -1: none
    const char* keys;
    // Zero-based, so level 1 here is the one the case names call level 2. Rows run level, mode,
    // weapon set, difficulty, start: "CCR" confirms down to row 2 and moves the set from 0 to 1.
    int32_t row, level, mode, set, difficulty;
    // Everything logged by the keys, joined by " | " in the order it happened; an empty string
    // means that nothing may be logged.
    const char* calls;
    const char* highlight;                      // the current row's style
    const char* values;                         // the style of the other values
    const char* arrows;                         // left, right shown
    // Text numbers, turned into strings by Word before they are compared.
    uint32_t setWords, difficultyWords, hint;   // hint 0: none (versus)
};

class TwoPlayerForms : public SelectionFixture {
protected:
    // The screen type is given by the caller, while N is deduced from the case array. The table
    // must be the one that belongs to that screen, because sent records are checked by address
    // against it.
    template <class tScreen, size_t N>
    void Run(const Case (&cases)[N], const cLevelRecord* table) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The reset comes before the unlock switch and the cleared byte, so that each case
            // starts from the first-run record and its own changes survive into Init.
            profile.ResetProgress();
            SetLevelsUnlocked(c.unlocked);
            if (c.closedEntry >= 0) {
                profile.GetBytes()[cProfile::OFFSET_LEVEL_UNLOCKED + c.closedEntry] = 0;
            }
            // Cleared so that a record sent by the previous case cannot pass for one sent by this
            // case; the range check below relies on null meaning that nothing was sent.
            owner.lastRecord = nullptr;
            tScreen screen;
            screen.Reset();
            screen.Init(&owner, 0);
            // Dropping the log after Init leaves only what the keys caused in the expected calls.
            log.Clear();
            Press(screen, c.keys);

            EXPECT_EQ(screen.GetRow(), c.row);
            EXPECT_EQ(screen.GetLevel(), c.level);
            EXPECT_EQ(screen.GetMode(), c.mode);
            EXPECT_EQ(screen.GetWeaponSet(), c.set);
            EXPECT_EQ(screen.GetDifficulty(), c.difficulty);
            EXPECT_EQ(Calls(), c.calls);
            // Exactly one of the five rows is current and takes the highlight style; the other
            // four must share one style, so a locked entry shows on all of them at once.
            for (int32_t row = 0; row < 5; ++row) {
                EXPECT_STREQ(StyleName(screen.GetValue(row).GetStyle()), row == c.row ? c.highlight : c.values)
                    << "row " << row;
            }
            EXPECT_EQ(Shown(std::array{&screen.GetArrow(0), &screen.GetArrow(1)}), c.arrows);
            EXPECT_EQ(Words(screen.GetValue(2)), Word(c.setWords));
            EXPECT_EQ(Words(screen.GetValue(3)), Word(c.difficultyWords));
            if (owner.lastRecord != nullptr) {
                EXPECT_GE(owner.lastRecord, table);     // a record of the form's own static table
                // The bound follows the mode count: 36 records for a form with three modes and 48
                // otherwise, which is twelve per mode in both.
                EXPECT_LT(owner.lastRecord, table + (tScreen::LAYOUT.modeCount == 3 ? 36 : 48));
            }
            Extra(screen, c);
        }
    }
    // Overload resolution on the screen type picks the extra check at compile time, so Run needs
    // no branch for the form. Only the co-operative one has a hint to compare.
    void Extra(const cCoopLevelSelectScreen& screen, const Case& c) {
        EXPECT_EQ(Words(screen.GetHint()), Word(c.hint));
    }
    void Extra(const cVersusLevelSelectScreen&, const Case&) {}
};

// The level number written is level x 4 + mode: level 2 survival is 1 x 4 + 3 = 7, and level 7
// free is 6 x 4 + 0 = 24. Hint 421 goes with no weapon set and normal difficulty; the other
// combinations here expect 215. On start the confirm sound comes before the writes and the
// message.
TEST_F(TwoPlayerForms, CoopRowsAndWords) {
    const Case cases[] = {
        {"level 1, free, no weapon set, normal: text 15 and hint 421", false, -1, "", 0, 0, 0, 0, 1, "",
         "highlight", "menu", "01", 15, 895, 421},
        {"with weapon set 1 the difficulty row names 458 and the hint is 215", false, -1, "CCR", 2, 0, 0, 1, 1,
         "MenuConfirm | MenuConfirm | MenuMove", "highlight", "menu", "11", 935, 458, 215},
        {"casual without a set shows the set's own name", false, -1, "CCCL", 3, 0, 0, 0, 0,
         "MenuConfirm | MenuConfirm | MenuConfirm | MenuMove", "highlight", "menu", "01", 717, 880, 215},
        {"extreme with set 4 names 213", false, -1, "CCRRRRCR", 3, 0, 0, 4, 2,
         "MenuConfirm | MenuConfirm | MenuMove | MenuMove | MenuMove | MenuMove | MenuConfirm | MenuMove",
         "highlight", "menu", "10", 949, 213, 215},
        {"right at set 4 stays with MenuLock", false, -1, "CCRRRRR", 2, 0, 0, 4, 1,
         "MenuConfirm | MenuConfirm | MenuMove | MenuMove | MenuMove | MenuMove | MenuLock", "highlight", "menu",
         "10", 949, 458, 215},
        {"start on level 1 free", false, -1, "CCCCC", 4, 0, 0, 0, 1,
         "MenuConfirm | MenuConfirm | MenuConfirm | MenuConfirm | MenuConfirm | SetLevelNumber 0 | "
         "SetWeaponSetChoice 0 | SetDifficulty 1 | Message 5 Assets/GameData/Levels/Scripts/coop1_free.bin",
         "highlight", "menu", "00", 15, 895, 421},
        {"start on level 2 survival with set 2, extreme", false, -1, "RCRRRCRRCRC" "C", 4, 1, 3, 2, 2,
         "MenuMove | MenuConfirm | MenuMove | MenuMove | MenuMove | MenuConfirm | MenuMove | MenuMove | "
         "MenuConfirm | MenuMove | MenuConfirm | MenuConfirm | SetLevelNumber 7 | SetWeaponSetChoice 2 | "
         "SetDifficulty 2 | Message 5 Assets/GameData/Levels/Scripts/coop2_survival.bin",
         "highlight", "menu", "00", 869, 213, 215},
        {"level 2 free is locked but its level is open", false, -1, "R", 0, 1, 0, 0, 1, "MenuMove", "highlight",
         "locked", "11", 15, 895, 421},
        {"start on a locked entry plays MenuLock", false, -1, "RCCCCC", 4, 1, 0, 0, 1,
         "MenuMove | MenuConfirm | MenuConfirm | MenuConfirm | MenuConfirm | MenuLock", "locked highlight", "locked", "00", 15,
         895, 421},
        {"level 7 starts only with the switch", true, -1, "RRRRRRCCCCC", 4, 6, 0, 0, 1,
         "MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuConfirm | MenuConfirm | "
         "MenuConfirm | MenuConfirm | MenuConfirm | SetLevelNumber 24 | SetWeaponSetChoice 0 | SetDifficulty 1 | "
         "Message 5 Assets/GameData/Levels/Scripts/coop7_free.bin",
         "highlight", "menu", "00", 15, 895, 421},
        {"back on the level row leaves with 21", false, -1, "B", 0, 0, 0, 0, 1, "MenuBack | Message 21 0",
         "highlight", "menu", "01", 15, 895, 421},
        {"up runs back, down runs confirm", false, -1, "DDU", 1, 0, 0, 0, 1,
         "MenuConfirm | MenuConfirm | MenuBack", "highlight", "menu", "01", 15, 895, 421},
    };
    Run<cCoopLevelSelectScreen>(cases, cLevelTables::COOP);
}

// Versus has three modes, but the level number still steps by four: level 3 timed writes 2 x 4 + 1
// = 9, while its place in the table is 2 x 3 + 1 = 7. Level 2 depends on unlock entry 1 x 4 + 3 =
// 7, not on the number of the mode chosen. Unlike the co-operative form, the confirm sound comes
// after the message on start.
TEST_F(TwoPlayerForms, VersusRowsAndWords) {
    const Case cases[] = {
        {"level 3 timed sends record 7 and sets index 9", true, -1, "RRCRCCCC", 4, 2, 1, 0, 1,
         "MenuMove | MenuMove | MenuConfirm | MenuMove | MenuConfirm | MenuConfirm | MenuConfirm | "
         "SetLevelNumber 9 | SetWeaponSetChoice 0 | SetDifficulty 1 | "
         "Message 5 Assets/GameData/Levels/Scripts/versus3_timed.bin | MenuConfirm",
         "highlight", "menu", "00", 860, 458, 0},
        {"survival of level 2 is open by entry 7", false, -1, "RCRRCCCC", 4, 1, 2, 0, 1,
         "MenuMove | MenuConfirm | MenuMove | MenuMove | MenuConfirm | MenuConfirm | MenuConfirm | "
         "SetLevelNumber 6 | SetWeaponSetChoice 0 | SetDifficulty 1 | "
         "Message 5 Assets/GameData/Levels/Scripts/versus2_survival.bin | MenuConfirm",
         "highlight", "menu", "00", 860, 458, 0},
        {"survival of level 2 is locked with entry 7", false, 7, "RCRRCCCC", 4, 1, 2, 0, 1,
         "MenuMove | MenuConfirm | MenuMove | MenuMove | MenuConfirm | MenuConfirm | MenuConfirm | MenuLock",
         "locked highlight", "locked", "00", 860, 458, 0},
        {"level 2 is closed without entry 7, whatever its other bytes", false, 7, "R", 0, 1, 0, 0, 1, "MenuMove",
         "locked highlight", "locked", "11", 860, 458, 0},
        {"right on survival stays with MenuLock", false, -1, "CRRR", 1, 0, 2, 0, 1,
         "MenuConfirm | MenuMove | MenuMove | MenuLock", "highlight", "menu", "10", 860, 458, 0},
        {"weapon set 3 and casual", false, -1, "CCRRRCL", 3, 0, 0, 3, 0,
         "MenuConfirm | MenuConfirm | MenuMove | MenuMove | MenuMove | MenuConfirm | MenuMove", "highlight", "menu",
         "01", 144, 880, 0},
        {"back on the level row leaves with 21", false, -1, "B", 0, 0, 0, 0, 1, "MenuBack | Message 21 0",
         "highlight", "menu", "01", 860, 458, 0},
    };
    Run<cVersusLevelSelectScreen>(cases, cLevelTables::VERSUS);
}

// The co-operative score line: the co-operative best of level x 4 + mode for the difficulty, shown whether or
// not the entry is open.
TEST_F(TwoPlayerForms, CoopShowsTheCoopBestScoreOfTheDifficulty) {
    // Entry 4 is 1 x 4 + 0, which one step right from level 1 reaches. The two bests differ, so
    // reading the wrong one would show 777 instead of 5,000.
    profile.SetLevelScoreB(4, 5000, 1);         // level 2, free, normal: locked in the first-run record
    profile.SetLevelScore(4, 777, 1);           // the single-player best is not the one shown
    cCoopLevelSelectScreen screen;
    screen.Reset();
    screen.Init(&owner, 0);
    // Level 1 has no best yet and must read 0, which also shows that the score line changes with
    // the step that follows.
    EXPECT_EQ(Words(screen.GetScore()), Word(735) + u": 0");
    Press(screen, "R");
    EXPECT_EQ(Words(screen.GetScore()), Word(735) + u": 5,000");
    EXPECT_TRUE(screen.GetScore().IsVisible());
    EXPECT_FLOAT_EQ(screen.GetScore().GetY(), 350.0f);
}

} // namespace
