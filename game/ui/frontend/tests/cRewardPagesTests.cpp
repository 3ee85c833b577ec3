/*
 * Drives the high-score entry page, the music player and the developer level list by calling their
 * input handlers directly, with no window or real sound. The fixture supplies the owner, the game,
 * the profile and a log in which the sounds, messages and saves appear as text. A page is reset,
 * given its game where it takes one, and then initialised, because Init reads what was set before
 * it. Each test then presses keys and compares the page's state and the log, which is usually
 * cleared first so that only the last inputs count.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/core/save/cProfile.h"
#include "game/ui/frontend/cHighScoreEntryScreen.h"
#include "game/ui/frontend/cLevelSelectMenu.h"
#include "game/ui/frontend/cMusicPlayerPages.h"
#include "game/ui/frontend/tests/PagesFixture.h"

namespace {

// ---------------------------------------------------------------------------------------------------------
// The high-score entry page

class HighScoreEntryTest : public PagesFixture {
protected:
    // Init is left to the tests because it works out the place from the pending score, which each
    // of them sets first. Level index 6 must match the 6 used in the profile lookups below, or the
    // tests would read another level's table.
    HighScoreEntryTest() {
        game.levelIndex = 6;
        page.Reset();
        page.SetGame(&game);
    }
    // The table's entries as "place:score:name".
    std::string Entry(int32_t entry) const {
        char16_t name[cProfile::NAME_UNITS];
        profile.GetHighScoreName(6, entry, name);
        // The entry index counts from 0 and the place number from 1, so entry 2 reads
        // "3:score:name".
        std::string text = std::to_string(profile.GetHighScoreRankNumber(6, entry)) + ":" +
                           std::to_string(profile.GetHighScore(6, entry)) + ":";
        for (const char16_t* c = name; *c != 0; ++c) {
            text += (char)*c;
        }
        return text;
    }
    // The narrowing casts lose nothing here, as the letters stay within the codes from space to
    // 'Z'.
    std::string Initials() const {
        return {(char)page.GetInitial(0), (char)page.GetInitial(1), (char)page.GetInitial(2)};
    }
    // A score that takes the third place of the table.
    uint64_t ThirdPlaceScore() const { return (uint64_t)profile.GetHighScore(6, 2) + 1; }

    cHighScoreEntryScreen page;
};

TEST_F(HighScoreEntryTest, AScoreThatBeatsNoEntryLeavesAtOnce) {
    game.pendingScore = 0;
    page.Init(&owner, 0);
    EXPECT_EQ(page.GetPlace(), 0);
    // The message's parameter is a pointer, logged as a decimal number, so the expected text is
    // built from the address of the first group id. Init alone sends it, before any key.
    EXPECT_EQ(Calls(), "Message 32768 " + std::to_string((uint64_t)&cScreenManager::GROUP_IDS[0]));
    EXPECT_EQ(page.GetLetter(0).GetText(), nullptr) << "no letters";
    // Three confirms would complete an entry on a page with a place; here they must not reach a
    // save.
    page.OnConfirm();
    page.OnConfirm();
    page.OnConfirm();
    EXPECT_EQ(log.Starting("SaveProgress").size(), 0u);
}

TEST_F(HighScoreEntryTest, LettersCycleThroughTheFiftyNineCodes) {
    game.pendingScore = ThirdPlaceScore();
    page.Init(&owner, 0);
    EXPECT_EQ(page.GetPlace(), 3);
    const std::string digits = std::to_string(game.pendingScore);
    EXPECT_EQ(Words(page.GetScoreLine()), u"3 - " + std::u16string(digits.begin(), digits.end()));
    EXPECT_EQ(Initials(), "AAA");
    // The codes run from space (32) to 'Z' (90), which makes 59. 'A' is 65, so 33 ups give 32, the
    // space, and the 34th wraps to 90. The last case goes up to '@' and then down one step more
    // than a whole number of laps, which ends on 'A' again.
    const struct {
        const char* keys;
        const char* initials;
    } cases[] = {
        {"U", "@AA"},                           // up on 'A' gives the at sign
        {"DD", "CAA"},
        {"UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU", " AA"},   // 33 ups from 'A' reach the space
        {"UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU", "ZAA"},  // and one more wraps to 'Z'
        {"UDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD", "AAA"},
    };
    for (const auto& c : cases) {
        // Initialising again puts the letters back to AAA, so the cases don't build on each other.
        page.Init(&owner, 0);
        log.Clear();
        Press(page, c.keys);
        EXPECT_EQ(Initials(), c.initials) << c.keys;
        // Every press sounds, including the ones that wrap.
        EXPECT_EQ(log.Starting("MenuMove").size(), strlen(c.keys)) << c.keys;
    }
    page.Init(&owner, 0);
    Press(page, "UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU");
    page.OnDown();
    EXPECT_EQ(Initials(), " AA") << "down on 'Z' gives a space";
}

TEST_F(HighScoreEntryTest, TypedLettersSetAndMoveOnOtherCharactersDoNothing) {
    game.pendingScore = ThirdPlaceScore();
    page.Init(&owner, 0);
    // A lower-case letter is stored as its capital, and the cursor moves to the next letter.
    page.OnChar('b');
    EXPECT_EQ(Initials(), "BAA");
    EXPECT_EQ(page.GetCursor(), 1);
    // Both characters lie within the codes that up and down can reach, yet typing them neither
    // changes the letter nor moves the cursor.
    page.OnChar('7');
    page.OnChar('#');
    EXPECT_EQ(Initials(), "BAA");
    EXPECT_EQ(page.GetCursor(), 1);
    // The style's name is just "other", so the pointer comparisons are what prove that only the
    // letter at the cursor is highlighted.
    EXPECT_EQ(StyleName(page.GetLetter(1).GetStyle()), std::string("other"));
    EXPECT_EQ(page.GetLetter(1).GetStyle(), &gTextStyleBigHighlight);
    EXPECT_EQ(page.GetLetter(0).GetStyle(), &gTextStyleBig);
    // Back on the first letter stays there and plays "MenuBack".
    page.OnBack();
    // The first back moved the cursor from 1 to 0; clearing here leaves only the sound of the one
    // that has nowhere to go.
    log.Clear();
    page.OnBack();
    EXPECT_EQ(page.GetCursor(), 0);
    EXPECT_EQ(Calls(), "MenuBack");
}

TEST_F(HighScoreEntryTest, TheThirdConfirmInsertsClearsSavesAndLeaves) {
    // The entries are copied as text before the insertion, since the table itself changes
    // underneath.
    const std::string first = Entry(0);
    const std::string second = Entry(1);
    const std::string third = Entry(2);
    const std::string fourth = Entry(3);
    const uint64_t score = ThirdPlaceScore();
    game.pendingScore = score;
    page.Init(&owner, 0);
    page.OnChar('z');
    page.OnChar('e');
    EXPECT_EQ(log.Starting("SaveProgress").size(), 0u) << "nothing is stored before the third letter";
    EXPECT_EQ(Entry(2), third);
    log.Clear();
    // Typing the third letter finishes the entry just as a confirm would. The log is compared as
    // one string, so the order counts too: the pending score is cleared before the save, and the
    // message to leave comes last.
    page.OnChar('d');
    EXPECT_EQ(Calls(), "MenuConfirm | SetPendingScore 0 | SaveProgress | Message 32768 " +
                           std::to_string((uint64_t)&cScreenManager::GROUP_IDS[0]));
    EXPECT_EQ(Entry(0), first);
    EXPECT_EQ(Entry(1), second);
    EXPECT_EQ(Entry(2), "3:" + std::to_string(score) + ":ZED");
    // The old third entry moved down one, keeping its name and score under the fourth place's number.
    EXPECT_EQ(Entry(3).substr(1), third.substr(1));
    EXPECT_EQ(Entry(3)[0], '4');
    (void)fourth;
    EXPECT_EQ(game.pendingScore, 0u);
    // Complete: nothing changes, nothing is stored twice, no letter is highlighted.
    log.Clear();
    Press(page, "UDCB");
    page.OnChar('q');
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(Initials(), "ZED");
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(page.GetLetter(i).GetStyle(), &gTextStyleBig);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The music player

class MusicPlayerTest : public PagesFixture {
protected:
    MusicPlayerTest() {
        screen.Reset();
        screen.SetGame(&game);
        screen.Init(&owner, 0);
        // Drops whatever Init logged, so a test's first Calls() holds only its own input.
        log.Clear();
    }
    // Left arrow first, then right: "01" means only the right one shows, as on the first track.
    std::string Arrows() const {
        return std::string(screen.GetArrow(0).IsVisible() ? "1" : "0") + (screen.GetArrow(1).IsVisible() ? "1" : "0");
    }
    cMusicPlayerScreen screen;
};

TEST_F(MusicPlayerTest, TracksStopAtTheEndsWithTheMoveSoundAndTheArrowsShowWhereTheyLead) {
    EXPECT_EQ(screen.GetTrack(), 0);
    EXPECT_EQ(Arrows(), "01");
    screen.OnLeft();
    EXPECT_EQ(screen.GetTrack(), 0);
    EXPECT_EQ(Calls(), "MenuMove");
    // Seven rights from track 0 reach track 7, the last one, where the right arrow goes away.
    Press(screen, "RRRRRRR");
    EXPECT_EQ(screen.GetTrack(), 7);
    EXPECT_EQ(Words(screen.GetTrackText()), Word(342));
    EXPECT_EQ(Arrows(), "10");
    log.Clear();
    screen.OnRight();
    EXPECT_EQ(screen.GetTrack(), 7);
    EXPECT_EQ(Calls(), "MenuMove");
    screen.OnLeft();
    EXPECT_EQ(Arrows(), "11");
    // Row 1 hides both; left and right do nothing there; back on row 0 they show again.
    screen.OnDown();
    EXPECT_EQ(screen.GetRow(), 1);
    EXPECT_EQ(Arrows(), "00");
    log.Clear();
    screen.OnLeft();
    EXPECT_EQ(screen.GetTrack(), 6);
    EXPECT_EQ(Calls(), "");
    screen.OnUp();
    EXPECT_EQ(screen.GetRow(), 0);
    EXPECT_EQ(Arrows(), "11");
    screen.OnUp();
    EXPECT_EQ(screen.GetRow(), 1) << "the rows toggle both ways";
}

TEST_F(MusicPlayerTest, ConfirmPlaysOnlyUnlockedTracksFromThePlayRow) {
    screen.OnConfirm();
    EXPECT_EQ(Calls(), "") << "confirm on the track row does nothing";
    screen.OnDown();
    log.Clear();
    screen.OnConfirm();
    EXPECT_EQ(Calls(), "MenuLock") << "track 0 is locked in a first-run record";
    EXPECT_EQ(StyleName(screen.GetTrackText().GetStyle()), std::string("locked"));
    EXPECT_EQ(StyleName(screen.GetPlayText().GetStyle()), std::string("highlight"));
    profile.SetRewardFlag(cProfile::REWARDS_E, 2);
    // Up to the track row, right twice to track 2, and down to the play row. The reward flag's
    // index is the track's index, both counted from 0, so flag 2 opens Track2.
    Press(screen, "URRD");
    log.Clear();
    screen.OnConfirm();
    EXPECT_EQ(Calls(), "MenuConfirm | PlayMusicTrack Track2 | StopAllZombies");
    EXPECT_EQ(StyleName(screen.GetTrackText().GetStyle()), std::string("menu"));
    // The rewards-unlocked switch opens every track.
    debugFlags[cProfile::DEBUG_FLAG_REWARDS_UNLOCKED] = 1;
    // Moves on to track 3, whose own reward flag was never set, so only the switch can have opened
    // it.
    Press(screen, "URD");
    log.Clear();
    screen.OnConfirm();
    EXPECT_EQ(Calls(), "MenuConfirm | PlayMusicTrack Track3 | StopAllZombies");
    screen.OnBack();
    // Only the last call is compared, so a sound logged before the message would not matter.
    EXPECT_EQ(log.calls.back(), "Message 21 0");
}

TEST_F(MusicPlayerTest, ArrowsBlinkOnlyWhileBothShow) {
    screen.Update(0.1f);
    // The right arrow does show on track 0, but it stays still because its partner is hidden.
    EXPECT_FALSE(screen.GetArrow(1).IsPulsing()) << "track 0: the left arrow is hidden";
    screen.OnRight();
    screen.Update(0.1f);
    EXPECT_TRUE(screen.GetArrow(0).IsPulsing());
    EXPECT_TRUE(screen.GetArrow(1).IsPulsing());
}

TEST_F(PagesFixture, MusicPlayerPageHoldsItsScreen) {
    cMusicPlayerPage page;
    page.Reset();
    page.SetGame(&game);
    page.Init(&owner, 0);
    EXPECT_EQ(Words(page.GetTitle()), Word(110));
    EXPECT_EQ(std::u16string(page.GetPromptBuffer()), Word(378));
    EXPECT_EQ(page.GetFirstChild(), &page.GetScreen());
    // The test never initialises the inner screen itself; the page's Init must have done it.
    EXPECT_TRUE(page.GetScreen().IsActive());
}

// ---------------------------------------------------------------------------------------------------------
// The developer level list

TEST_F(PagesFixture, DeveloperListHoldsEveryScriptThenBack) {
    cLevelSelectMenu menu;
    menu.Reset();
    menu.Init(&owner, 0);
    cDebugLevelList& list = menu.GetList();
    // 103 scripts in rows 0 to 102, and Back in row 103.
    ASSERT_EQ(list.GetItemCount(), 104);
    EXPECT_TRUE(list.IsWindowed());
    EXPECT_EQ(list.GetAlignment(), 2);
    // A sample of the rows; a null path means that only the text, message and record's group are
    // checked for that row.
    const struct {
        int32_t row;
        const char16_t* text;
        const char* path;
    } cases[] = {
        {0, u"test_level.bin", "Assets/GameData/Levels/Scripts/test_level.bin"},
        {1, u"Level1_free.bin", "Assets/GameData/Levels/Scripts/Level1_free.bin"},
        {19, u"coop1_free.bin", nullptr},
        {37, u"versus1_free.bin", nullptr},
        {49, u"challenge1.bin", nullptr},
        {59, u"TUTORIAL_1.bin", "Assets/GameData/Levels/Scripts/TUTORIAL_1.bin"},
        {67, u"Level1_survival.bin", nullptr},
        {73, u"challenge11.bin", nullptr},
        {85, u"Level7_free.bin", nullptr},
        {102, u"Level12_defense.bin", "Assets/GameData/Levels/Scripts/Level12_defense.bin"},
    };
    for (const auto& c : cases) {
        const cUIMenuItem* item = list.GetItem(c.row);
        ASSERT_NE(item, nullptr) << c.row;
        EXPECT_EQ(std::u16string(item->GetText()), c.text) << c.row;
        EXPECT_EQ(item->GetMessageId(), 5u) << c.row;
        EXPECT_FALSE(item->IsLocked());
        // The item's parameter is a pointer to its level record. The cast holds for the script
        // rows sampled here; Back is checked separately, without reading a record.
        const cLevelRecord* record = (const cLevelRecord*)item->GetMessageParam();
        EXPECT_EQ(record->groupId, cScreenManager::GROUP_IDS[cScreenManager::ROW_FRONT_END]) << c.row;
        if (c.path != nullptr) {
            EXPECT_STREQ(record->scriptPath, c.path) << c.row;
        }
    }
    EXPECT_EQ(std::u16string(list.GetItem(103)->GetText()), u"Back");
    EXPECT_EQ(list.GetItem(103)->GetMessageId(), 21u);
    // Confirming the second row sends 5 with its record; the window scrolls with the highlight.
    list.OnDown();
    list.OnConfirm();
    EXPECT_EQ(log.Starting("Message").back(), "Message 5 Assets/GameData/Levels/Scripts/Level1_free.bin");
    // One down before the confirm and ten here put the highlight on row 11. The window has
    // scrolled just far enough to keep it as the bottom row, so rows 6 to 11 show, six at a time.
    for (int i = 0; i < 10; ++i) {
        list.OnDown();
    }
    EXPECT_EQ(list.GetCurrentIndex(), 11);
    EXPECT_EQ(list.GetLastVisibleRow(), 11);
    EXPECT_EQ(list.GetFirstVisibleRow(), 6);
}

} // namespace
