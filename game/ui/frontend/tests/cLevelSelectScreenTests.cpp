#include <array>
#include <cstring>
#include <set>
#include <string>

#include "game/ui/frontend/cChallengeSelectScreen.h"
#include "game/ui/frontend/cLevelSelectScreen.h"
#include "game/ui/frontend/cTwoPlayerLevelSelect.h"
#include "game/ui/frontend/tests/SelectionFixture.h"

namespace {

using LevelSelectScreen = SelectionFixture;

// Every table holds its paths in order, each a distinct script of the scripts folder, with the loading group's
// id (the screen manager's front-end row) and 0.
TEST(LevelTables, RecordsNameTheirScriptsInIndexOrderWithTheLoadingGroup) {
    const uint64_t loading = cScreenManager::GetGroupId(cScreenManager::ROW_FRONT_END);
    static const char* const four[] = {"free", "timed", "defense", "survival"};
    static const char* const three[] = {"free", "timed", "survival"};
    struct Table {
        const cLevelRecord* records;
        int32_t count;
        std::string (*path)(int32_t index);
    };
    const Table tables[] = {
        {cLevelTables::LEVELS, 48, [](int32_t i) { return "Level" + std::to_string(i / 4 + 1) + "_" + four[i % 4]; }},
        {cLevelTables::COOP, 48, [](int32_t i) { return "coop" + std::to_string(i / 4 + 1) + "_" + four[i % 4]; }},
        {cLevelTables::VERSUS, 36,
         [](int32_t i) { return "versus" + std::to_string(i / 3 + 1) + "_" + three[i % 3]; }},
        {cLevelTables::CHALLENGES, 22, [](int32_t i) { return "challenge" + std::to_string(i + 1); }},
    };
    std::set<std::string> seen;
    for (const Table& table : tables) {
        for (int32_t i = 0; i < table.count; ++i) {
            const cLevelRecord& record = table.records[i];
            const std::string expected = "Assets/GameData/Levels/Scripts/" + table.path(i) + ".bin";
            ASSERT_NE(record.scriptPath, nullptr);
            EXPECT_EQ(record.scriptPath, expected);
            EXPECT_EQ(record.groupId, loading) << expected;
            EXPECT_EQ(record.reserved, 0u) << expected;
            EXPECT_TRUE(seen.insert(record.scriptPath).second) << expected;
        }
    }
    EXPECT_EQ(cScreenManager::FindRow(cLevelTables::LEVELS[0].groupId), cScreenManager::ROW_FRONT_END);
}

// Init lays the form out: the labels and the start text, the name buffers shown as values, the hint above
// casual, the score and lock texts where they belong; the choice starts on level 1, free, normal, the level row.
TEST_F(LevelSelectScreen, InitLaysOutTheFormOnLevelOneFreeNormal) {
    cLevelSelectScreen screen;
    screen.Reset();
    screen.Init(&owner, 0);
    EXPECT_EQ(screen.GetRow(), 0);
    EXPECT_EQ(screen.GetEntry(), 0);
    EXPECT_EQ(screen.GetDifficulty(), 1);
    EXPECT_FLOAT_EQ(screen.GetPositionPixels().x, 640.0f);

    struct Expected {
        const char* name;
        const cUIText& text;
        float x, y;
        std::u16string words;
        const char* style;
    };
    const Expected texts[] = {
        {"row 0 label", screen.GetLabel(0), 320, 90, Word(219), "label"},
        {"level", screen.GetValue(0), 320, 110, Word(637), "highlight"},
        {"row 1 label", screen.GetLabel(1), 320, 160, Word(439), "label"},
        {"mode", screen.GetValue(1), 320, 180, Word(142), "menu"},
        {"row 2 label", screen.GetLabel(2), 320, 230, Word(867), "label"},
        {"difficulty", screen.GetValue(2), 320, 250, Word(895), "menu"},
        {"start", screen.GetValue(3), 320, 400, Word(65), "menu"},
        {"score", screen.GetScore(), 320, 360, Word(735) + u": 0", "label"},
        {"lock", screen.GetLock(), 320, 340, u"NOT SET", "prompt"},
        {"hint", screen.GetHint(), 320, 380, Word(421), "prompt"},
    };
    for (const Expected& t : texts) {
        SCOPED_TRACE(t.name);
        EXPECT_FLOAT_EQ(t.text.GetX(), t.x);
        EXPECT_FLOAT_EQ(t.text.GetY(), t.y);
        EXPECT_EQ(Words(t.text), t.words);
        EXPECT_STREQ(StyleName(t.text.GetStyle()), t.style);
        EXPECT_EQ(t.text.GetAlignment(), cUIText::ALIGN_CENTRE);
    }
    EXPECT_FALSE(screen.GetLock().IsVisible());
    // Every text and image is listed: 10 texts, 4 medals, 2 arrows.
    int count = 0;
    for (cUIElement* element = screen.GetFirstElement(); element != nullptr; element = element->GetNext()) {
        ++count;
    }
    EXPECT_EQ(count, 16);
}

// The form's edge cases, each from a fresh Init over the first-run record (level 1 in every mode and the
// survival of levels 2 to 6 open) or with the levels-unlocked switch: the keys pressed, then the choice, what
// was played and sent, the styles, the arrows, the lock text and the medals shown.
TEST_F(LevelSelectScreen, KeysMoveTheChoiceAndTheFormShowsWhatIsOpen) {
    struct Case {
        const char* name;
        bool unlocked;
        int32_t medal;                          // of the entry chosen, set before Init
        const char* keys;
        int32_t row, level, mode, difficulty;
        const char* calls;
        const char* highlight;                  // the current row's style
        const char* values;                     // the style of the value texts not highlighted
        const char* arrows;                     // left, right shown
        uint32_t lockHint;                      // 0: the lock text hidden
        const char* medals;                     // bronze, silver, gold, developers' shown
    };
    const std::string L1 = "Message 5 Assets/GameData/Levels/Scripts/Level1_free.bin";
    const Case cases[] = {
        {"level 1, free, normal starts with difficulty 1", false, 0, "CCCC", 3, 0, 0, 1,
         "MenuConfirm | MenuConfirm | MenuConfirm | MenuConfirm | SetLevelNumber 0 | SetWeaponSetChoice 0 | "
         "SetDifficulty 1 | Message 5 Assets/GameData/Levels/Scripts/Level1_free.bin",
         "highlight", "menu", "00", 0, "1110"},
        {"level 7 is locked without the switch", false, 0, "RRRRRRCCCC", 3, 6, 0, 1,
         "MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuConfirm | MenuConfirm | "
         "MenuConfirm | MenuLock",
         "locked highlight", "locked", "00", 773, "0000"},
        {"level 7 starts with the switch", true, 0, "RRRRRRCCCC", 3, 6, 0, 1,
         "MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuConfirm | MenuConfirm | "
         "MenuConfirm | MenuConfirm | SetLevelNumber 24 | SetWeaponSetChoice 0 | SetDifficulty 1 | "
         "Message 5 Assets/GameData/Levels/Scripts/Level7_free.bin",
         "highlight", "menu", "00", 0, "1110"},
        {"level 2 is open by its survival, its free mode is not", false, 0, "R", 0, 1, 0, 1, "MenuMove",
         "highlight", "locked", "11", 544, "0000"},
        {"level 2 survival is open", false, 0, "RCRRR", 1, 1, 3, 1,
         "MenuMove | MenuConfirm | MenuMove | MenuMove | MenuMove", "highlight", "menu", "10", 0, "1110"},
        {"level 2 defense is locked on its mode row", false, 0, "RCRR", 1, 1, 2, 1,
         "MenuMove | MenuConfirm | MenuMove | MenuMove", "locked highlight", "locked", "11", 68, "0000"},
        {"right on survival stays with MenuLock", false, 0, "CRRRR", 1, 0, 3, 1,
         "MenuConfirm | MenuMove | MenuMove | MenuMove | MenuLock", "highlight", "menu", "10", 0, "1110"},
        {"casual shows the bronze alone", false, 4, "CCL", 2, 0, 0, 0, "MenuConfirm | MenuConfirm | MenuMove",
         "highlight", "menu", "01", 0, "1000"},
        {"extreme at its bound stays with MenuLock", false, 0, "CCRR", 2, 0, 0, 2,
         "MenuConfirm | MenuConfirm | MenuMove | MenuLock", "highlight", "menu", "10", 0, "1110"},
        {"left at level 1 stays with MenuLock", false, 0, "L", 0, 0, 0, 1, "MenuLock", "highlight", "menu", "01", 0,
         "1110"},
        {"right at level 12 stays", true, 0, "RRRRRRRRRRRR", 0, 11, 0, 1,
         "MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | "
         "MenuMove | MenuMove | MenuLock",
         "highlight", "menu", "10", 0, "1110"},
        {"up on the level row does nothing", false, 0, "U", 0, 0, 0, 1, "", "highlight", "menu", "01", 0, "1110"},
        {"down runs confirm, and nothing on the start row", false, 0, "DDDD", 3, 0, 0, 1,
         "MenuConfirm | MenuConfirm | MenuConfirm", "highlight", "menu", "00", 0, "1110"},
        {"up runs back", false, 0, "CCU", 1, 0, 0, 1, "MenuConfirm | MenuConfirm | MenuBack", "highlight", "menu",
         "01", 0, "1110"},
        {"back on the level row leaves with 21", false, 0, "B", 0, 0, 0, 1, "MenuBack | Message 21 0", "highlight",
         "menu", "01", 0, "1110"},
        {"left and right on the start row only refresh", false, 0, "CCCLR", 3, 0, 0, 1,
         "MenuConfirm | MenuConfirm | MenuConfirm", "highlight", "menu", "00", 0, "1110"},
        {"the developers' medal shows from gold off casual", false, 3, "", 0, 0, 0, 1, "", "highlight", "menu", "01",
         0, "1111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLevelsUnlocked(c.unlocked);
        profile.SetLevelMedal(c.level * 4 + c.mode, c.medal);
        cLevelSelectScreen screen;
        screen.Reset();
        screen.Init(&owner, 0);
        log.Clear();
        Press(screen, c.keys);

        EXPECT_EQ(screen.GetRow(), c.row);
        EXPECT_EQ(screen.GetLevel(), c.level);
        EXPECT_EQ(screen.GetMode(), c.mode);
        EXPECT_EQ(screen.GetDifficulty(), c.difficulty);
        EXPECT_EQ(Calls(), c.calls);
        for (int32_t row = 0; row < 4; ++row) {
            EXPECT_STREQ(StyleName(screen.GetValue(row).GetStyle()), row == c.row ? c.highlight : c.values)
                << "row " << row;
        }
        EXPECT_EQ(Shown(std::array{&screen.GetArrow(0), &screen.GetArrow(1)}), c.arrows);
        EXPECT_EQ(screen.GetLock().IsVisible(), c.lockHint != 0);
        if (c.lockHint != 0) {
            EXPECT_EQ(Words(screen.GetLock()), Word(c.lockHint));
        }
        EXPECT_EQ(Shown(std::array{&screen.GetMedal(0), &screen.GetMedal(1), &screen.GetMedal(2), &screen.GetMedal(3)}),
                  c.medals);
        EXPECT_EQ(screen.GetScore().IsVisible(), c.lockHint == 0);
        EXPECT_EQ(Words(screen.GetValue(0)), Word(cLevelSelectScreen::LEVEL_NAMES[c.level]));
        EXPECT_EQ(Words(screen.GetValue(1)), Word(cLevelSelectScreen::MODE_NAMES[c.mode]));
        EXPECT_EQ(Words(screen.GetValue(2)), Word(cLevelSelectScreen::DIFFICULTY_NAMES[c.difficulty]));
        EXPECT_EQ(Words(screen.GetHint()), Word(c.difficulty > 0 ? 421 : 215));
        profile.SetLevelMedal(c.level * 4 + c.mode, 0);
    }
}

// The sent record is the table's, so its pointer outlives the screen.
TEST_F(LevelSelectScreen, TheRecordSentIsTheStaticTablesEntry) {
    {
        cLevelSelectScreen screen;
        screen.Reset();
        screen.Init(&owner, 0);
        Press(screen, "CRRRCCC");               // level 1, survival, start
    }
    ASSERT_EQ(owner.lastRecord, &cLevelTables::LEVELS[3]);
    EXPECT_STREQ(owner.lastRecord->scriptPath, "Assets/GameData/Levels/Scripts/Level1_survival.bin");
}

// The best score of the entry for the difficulty, printed with separators after text 735; the medal textures
// switch between the achieved and the locked images as the medal grows.
TEST_F(LevelSelectScreen, TheScoreLineFollowsTheEntryAndTheDifficulty) {
    profile.SetLevelScore(1, 1234567, 1);       // level 1 timed, normal
    profile.SetLevelScore(1, 42, 2);            // extreme
    cLevelSelectScreen screen;
    screen.Reset();
    screen.Init(&owner, 0);
    Press(screen, "CR");
    EXPECT_EQ(Words(screen.GetScore()), Word(735) + u": 1,234,567");
    Press(screen, "CR");
    EXPECT_EQ(Words(screen.GetScore()), Word(735) + u": 42");
    profile.SetLevelScore(1, 18446744073709551615ull, 2);
    Press(screen, "R");                         // a refresh at the bound
    EXPECT_EQ(Words(screen.GetScore()), Word(735) + u": 18,446,744,073,709,551,615");
}

} // namespace
