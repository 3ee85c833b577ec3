/*
 * Tests the leaderboard interface from the bottom up: the text helpers for names and scores, the
 * filter panel, the board screen, and the page that slides between panel and screen. The panel
 * writes its choice into a cLeaderboardSelection on confirm, and the screen uses a selection to
 * find and download a board. The screen advances through Update and sees an answer from the online
 * services after POnline::runCallbacks, so the tests decide frame by frame what has arrived. The
 * services read their mode from GRX_ONLINE, which is therefore set before POnline::init.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "game/ui/frontend/cLeaderboardPages.h"
#include "game/ui/frontend/tests/PagesFixture.h"
#include "platform/online/POnline.h"
#include "platform/online/POnlineBoard.h"
#include "platform/online/POnlineMemory.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamLeaderboard.h"

using VRDX::POnline;

namespace {

// ---------------------------------------------------------------------------------------------------------
// Row texts

TEST(LeaderboardTextTest, PersonaNamesDecodeAsUtf8WithinTheRowBuffer) {
    // Malformed input becomes U+FFFD, and the number of replacements is part of the contract: a
    // cut sequence and an encoded surrogate give one each, while the overlong pair C0 AF gives one
    // for each byte.
    const struct {
        const char* utf8;
        std::u16string expected;
    } cases[] = {
        {"Ashgrove", u"Ashgrove"},
        {"Corvina \xc3\x98stergaard", u"Corvina \u00d8stergaard"},
        {"dash \xe2\x80\x94 end", u"dash \u2014 end"},
        {"grin \xf0\x9f\x98\x80", u"grin \U0001F600"},
        {"bad \xff byte", u"bad \ufffd byte"},
        {"cut \xe2\x80", u"cut \ufffd"},
        {"overlong \xc0\xaf", u"overlong \ufffd\ufffd"},
        {"surrogate \xed\xa0\x80", u"surrogate \ufffd"},
        {"lone \x80 tail", u"lone \ufffd tail"},
    };
    for (const auto& c : cases) {
        char16_t out[64];
        // The byte limit of 64 is larger than any of these literals, so decoding has to stop at
        // the terminator and not at the limit.
        const int32_t n = LeaderboardText::DecodePersonaName(c.utf8, 64, out, 64);
        EXPECT_EQ(std::u16string(out), c.expected) << c.utf8;
        // The result counts UTF-16 units without the terminator, so "grin " and the emoji give 5 +
        // 2 = 7.
        EXPECT_EQ(n, (int32_t)c.expected.size()) << c.utf8;
    }
}

TEST(LeaderboardTextTest, ALongNameStopsAtSixtyThreeUnitsAndNeverSplitsAPair) {
    char name[64];
    // The 62 letters fill units 0 to 61. The emoji's pair would need units 62 and 63, but the last
    // one belongs to the terminator, so the whole pair is dropped and the result is 62, not 63.
    std::string text(62, 'a');
    text += "\xf0\x9f\x98\x80";                 // would need units 62 and 63
    ASSERT_LE(text.size(), 66u);
    char longName[80] = {};
    memcpy(longName, text.c_str(), text.size());
    char16_t out[64];
    EXPECT_EQ(LeaderboardText::DecodePersonaName(longName, sizeof(longName), out, 64), 62);
    EXPECT_EQ(std::u16string(out), std::u16string(62, u'a'));
    // A row's field of 64 bytes with no terminator is read no further.
    memset(name, 'b', sizeof(name));
    // With one unit per byte, 63 letters fit and the 64th gives way to the terminator in out[63].
    EXPECT_EQ(LeaderboardText::DecodePersonaName(name, sizeof(name), out, 64), 63);
    EXPECT_EQ(out[63], 0);
}

// Groups of three are counted from the right and the sign takes no part, so -1234 gives "-1,234"
// and 999 gets no separator. The largest int32_t covers the longest positive text.
TEST(LeaderboardTextTest, ScoresCarryThousandsSeparators) {
    const struct {
        int32_t value;
        bool separators;
        std::u16string expected;
    } cases[] = {
        {1234567, true, u"1,234,567"}, {0, true, u"0"},           {999, true, u"999"},
        {1000, true, u"1,000"},        {1234567, false, u"1234567"}, {2147483647, true, u"2,147,483,647"},
        {-1234, true, u"-1,234"},
    };
    for (const auto& c : cases) {
        char16_t out[64];
        LeaderboardText::FormatNumber(out, 64, c.value, c.separators);
        EXPECT_EQ(std::u16string(out), c.expected) << c.value;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The filter panel

class LeaderboardFilterTest : public PagesFixture {
protected:
    // The selection is attached before Init, and the log is cleared last so that a test sees only
    // the calls it causes itself.
    LeaderboardFilterTest() {
        panel.Reset();
        panel.SetSelection(&selection);
        panel.Init(&owner, 0);
        log.Clear();
    }
    // No choice on the panel has the value -1, so a field still at -1 proves that nothing has been
    // published.
    cLeaderboardSelection selection{-1, -1, -1};
    cLeaderboardFilterPanel panel;
};

TEST_F(LeaderboardFilterTest, LinesWrapSilentlyAndValuesWrapWithinTheirRanges) {
    const struct {
        const char* keys;
        int32_t line, level, mode, difficulty;
        int moves;                              // "MenuMove" sounds
    } cases[] = {
        {"", 0, 0, 0, 1, 0},
        {"L", 0, 11, 0, 1, 1},
        {"LR", 0, 0, 0, 1, 2},
        {"RRRRRRRRRRRR", 0, 0, 0, 1, 12},
        {"U", 2, 0, 0, 1, 0},
        {"DDD", 0, 0, 0, 1, 0},
        {"DL", 1, 0, 3, 1, 1},
        {"DRRRR", 1, 0, 0, 1, 4},
        {"UR", 2, 0, 0, 2, 1},
        {"URR", 2, 0, 0, 1, 2},
        {"UL", 2, 0, 0, 2, 1},
        {"ULL", 2, 0, 0, 1, 2},
    };
    for (const auto& c : cases) {
        // One panel serves all the cases, so this relies on Init to put the line and the three
        // values back to their starting state.
        panel.Init(&owner, 0);
        log.Clear();
        Press(panel, c.keys);
        EXPECT_EQ(panel.GetLine(), c.line) << c.keys;
        EXPECT_EQ(panel.GetLevel(), c.level) << c.keys;
        EXPECT_EQ(panel.GetMode(), c.mode) << c.keys;
        EXPECT_EQ(panel.GetDifficulty(), c.difficulty) << c.keys;
        EXPECT_EQ((int)log.Starting("MenuMove").size(), c.moves) << c.keys;
        // Equal counts mean that no other sound whose name starts with "Menu" was logged, such as
        // a confirm or a lock.
        EXPECT_EQ(log.Starting("Menu").size(), log.Starting("MenuMove").size()) << c.keys;
        // Only the selected line's value is highlighted; every value shows its table text.
        for (int32_t line = 0; line < 3; ++line) {
            EXPECT_EQ(StyleName(panel.GetValue(line).GetStyle()), std::string(line == c.line ? "highlight" : "menu"));
        }
        EXPECT_EQ(Words(panel.GetValue(0)), Word(cLeaderboardFilterPanel::LEVEL_TEXTS[c.level]));
        EXPECT_EQ(Words(panel.GetValue(1)), Word(cLeaderboardFilterPanel::MODE_TEXTS[c.mode]));
        EXPECT_EQ(Words(panel.GetValue(2)), Word(cLeaderboardFilterPanel::DIFFICULTY_TEXTS[c.difficulty]));
    }
}

TEST_F(LeaderboardFilterTest, ConfirmPublishesTheChoiceAndBackLeaves) {
    // The keys raise the level from 0 to 2, go down and wrap the mode from 0 to 3, then go down
    // and raise the difficulty from 1 to 2.
    Press(panel, "RRDLDR");
    EXPECT_EQ(selection.level, -1) << "nothing is published before the confirm";
    log.Clear();
    panel.OnConfirm();
    EXPECT_EQ(selection.level, 2);
    EXPECT_EQ(selection.mode, 3);
    EXPECT_EQ(selection.difficulty, 2);
    panel.OnBack();
    EXPECT_EQ(Calls(), "MenuConfirm | Message 40 0 | MenuBack | Message 21 0");
}

TEST_F(LeaderboardFilterTest, ArrowsHideWhenATransitionBeginsAndReturnOutsideTheInTransition) {
    const std::vector<const cUIImage*> arrows = {&panel.GetArrow(0), &panel.GetArrow(1)};
    EXPECT_EQ(Shown(arrows), "11");
    panel.BeginTransitionIn();
    EXPECT_EQ(Shown(arrows), "00");
    panel.Update(0.1f);
    EXPECT_EQ(Shown(arrows), "00") << "still arriving";
    while (panel.TransitionInStep(0.1f)) {
    }
    // Finishing the transition is not enough to bring the arrows back; the next Update shows them
    // and they pulse again.
    panel.Update(0.1f);
    EXPECT_EQ(Shown(arrows), "11");
    EXPECT_TRUE(panel.GetArrow(0).IsPulsing());
    panel.BeginTransitionOut();
    EXPECT_EQ(Shown(arrows), "00");
}

// ---------------------------------------------------------------------------------------------------------
// The leaderboard screen over a local store in a temporary folder

class LeaderboardScreenTest : public PagesFixture {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so the pattern must be a
        // writable array and not a string literal.
        char pattern[] = "/tmp/leaderboard-pages-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        const std::filesystem::path seed = folder / "seed";
        std::filesystem::create_directories(seed / "leaderboards");
        std::ofstream(seed / "users.tsv") << "ashgrove\tAshgrove\t1\ncorvina\tCorvina \xc3\x98stergaard\t1\n"
                                             "dunmore\tDunmore\t0\n";
        // The three scores give the order the row tests expect: Ashgrove 1, Corvina 2, Dunmore 3.
        // Dunmore's score of 0 checks that a real zero is still shown as a row.
        VRDX::POnlineBoard board;
        board.upload("ashgrove", 1234567, false);
        board.upload("corvina", 5000, false);
        board.upload("dunmore", 0, false);
        // The temporary stream closes at the end of the statement, so the seed file is complete
        // before the services start. Its name is the board that the selection {1, 1, 1} leads to.
        std::ofstream(seed / "leaderboards" / "graveyard_timed_normal.tsv") << board.write();
        POnline::setSeedFolder(seed.c_str());
        // The mode depends on the running test's name. If OfflineWaitsForTheBoard is renamed, this
        // string must change too, or that test runs online and fails.
        online = ::testing::UnitTest::GetInstance()->current_test_info()->name() != std::string("OfflineWaitsForTheBoard");
        ::setenv("GRX_ONLINE", online ? ("local:" + (folder / "store").string()).c_str() : "offline", 1);
        if (online) {
            ASSERT_TRUE(POnline::init());
        }
        game.leaderboard = &leaderboard;
        selection = {1, 1, 1};
        screen.Reset();
        screen.SetSelection(&selection);
        screen.SetGame(&game);
        screen.Init(&owner, 0);
        // The screen makes no request while inactive, so without this call the tests would stay in
        // REQUEST_FIND.
        screen.SetActive(true);
        log.Clear();
    }
    void TearDown() override {
        POnline::shutdown();
        POnline::setSeedFolder(POnline::DEFAULT_SEED_FOLDER);
        ::unsetenv("GRX_ONLINE");
        // The local store lies inside this folder, so it is removed only after the services have
        // shut down.
        std::filesystem::remove_all(folder);
    }

    // Updates (the services answering between them) until the screen is idle; answers the updates.
    int RunUntilIdle(int limit = 40) {
        // Callbacks run before the update so that an answer is used in the same frame. The result
        // counts from 1, and -1 means the limit was reached, which is why callers check for a
        // value above 0.
        for (int frame = 1; frame <= limit; ++frame) {
            POnline::runCallbacks();
            screen.Update(1.0f / 30.0f);
            if (screen.GetRequest() == cLeaderboardScreen::REQUEST_IDLE) {
                return frame;
            }
        }
        return -1;
    }
    // Each UTF-16 unit is narrowed to a char, so a name outside ASCII has to be compared through
    // Words, as the test does for row 1.
    std::string Row(int32_t r) const {
        std::u16string line = Words(screen.GetRank(r)) + u"|" + Words(screen.GetName(r)) + u"|" + Words(screen.GetScore(r));
        return std::string(line.begin(), line.end());   // the cases' texts are ASCII
    }

    std::filesystem::path folder;
    bool online = true;
    cSteamLeaderboard leaderboard;
    cLeaderboardSelection selection;
    cLeaderboardScreen screen;
};

TEST_F(LeaderboardScreenTest, AShortBoardFillsItsRowsAndTheRestReadDots) {
    EXPECT_EQ(screen.GetRequest(), cLeaderboardScreen::REQUEST_FIND);
    EXPECT_TRUE(screen.GetBusy().IsVisible());
    for (int32_t r = 0; r < 10; ++r) {
        EXPECT_EQ(Row(r), "...|...|...") << r;
    }
    ASSERT_GT(RunUntilIdle(), 0);
    EXPECT_EQ(Row(0), "1|Ashgrove|1,234,567");
    EXPECT_EQ(Words(screen.GetName(1)), u"Corvina \u00d8stergaard");
    EXPECT_EQ(Row(2), "3|Dunmore|0");
    for (int32_t r = 3; r < 10; ++r) {
        EXPECT_EQ(Row(r), "...|...|...") << r;
    }
    // The busy sign is checked one update after the screen has become idle, not in the same frame.
    screen.Update(0.03f);
    EXPECT_FALSE(screen.GetBusy().IsVisible());
    EXPECT_EQ(Words(screen.GetViewLabel()), Word(162));
    EXPECT_EQ(Words(screen.GetLevelLabel()), Word(532));
    EXPECT_EQ(Words(screen.GetModeLabel()), Word(757));
    EXPECT_EQ(Words(screen.GetDifficultyLabel()), Word(748));
}

TEST_F(LeaderboardScreenTest, TheStateMachineStepsOnceAFrameAndOnlyWhileActive) {
    screen.SetActive(false);
    for (int i = 0; i < 5; ++i) {
        screen.Update(0.03f);
    }
    EXPECT_EQ(screen.GetRequest(), cLeaderboardScreen::REQUEST_FIND) << "an inactive screen requests nothing";
    EXPECT_EQ(leaderboard.GetState(), cSteamLeaderboard::STATE_IDLE);
    screen.SetActive(true);
    screen.Update(0.03f);
    EXPECT_EQ(screen.GetRequest(), cLeaderboardScreen::REQUEST_WAIT_BOARD);
    EXPECT_EQ(leaderboard.GetState(), cSteamLeaderboard::STATE_FINDING);
    // No callbacks have run since the search began, so another update must leave the state where
    // it is.
    screen.Update(0.03f);
    EXPECT_EQ(screen.GetRequest(), cLeaderboardScreen::REQUEST_WAIT_BOARD) << "no answer yet";
    POnline::runCallbacks();
    // A single round of callbacks delivers the found board. The next three updates take one step
    // each and end waiting for the download, whose answer needs another round.
    const int32_t expected[] = {cLeaderboardScreen::REQUEST_PICK, cLeaderboardScreen::REQUEST_GLOBAL,
                                cLeaderboardScreen::REQUEST_WAIT_GLOBAL};
    for (int32_t state : expected) {
        screen.Update(0.03f);
        EXPECT_EQ(screen.GetRequest(), state);
    }
}

TEST_F(LeaderboardScreenTest, ThreeRightsReturnToGlobalWithThreeDownloads) {
    ASSERT_GT(RunUntilIdle(), 0);
    // Right goes from global to friends, to around the player and back to global; the labels below
    // follow the same order.
    const int32_t views[] = {cLeaderboardScreen::VIEW_FRIENDS, cLeaderboardScreen::VIEW_AROUND,
                             cLeaderboardScreen::VIEW_GLOBAL};
    const uint32_t labels[] = {607, 372, 162};
    for (int i = 0; i < 3; ++i) {
        log.Clear();
        screen.OnRight();
        EXPECT_EQ(Calls(), "MenuMove");
        EXPECT_EQ(screen.GetView(), views[i]);
        EXPECT_EQ(Words(screen.GetViewLabel()), Word(labels[i]));
        // No update has run since the key press, so old rows never stand under the new view's
        // label.
        EXPECT_EQ(Row(0), "...|...|...") << "the rows are cleared at once";
        EXPECT_EQ(screen.GetRequest(), cLeaderboardScreen::REQUEST_FIND);
        ASSERT_GT(RunUntilIdle(), 0) << i;
    }
    EXPECT_EQ(Row(0), "1|Ashgrove|1,234,567");
    // The friends view downloaded the friends' rows, and left goes the other way round.
    screen.OnLeft();
    // Left from global wraps straight to around the player, the last view before global in the
    // rightward order.
    EXPECT_EQ(screen.GetView(), cLeaderboardScreen::VIEW_AROUND);
}

TEST_F(LeaderboardScreenTest, AViewChangeMidDownloadStartsAgain) {
    // Four passes are enough: the board is requested, picked, its download prepared and then
    // started. The loop condition stops before another round of callbacks could deliver the rows.
    for (int i = 0; i < 5 && screen.GetRequest() != cLeaderboardScreen::REQUEST_WAIT_GLOBAL; ++i) {
        POnline::runCallbacks();
        screen.Update(0.03f);
    }
    ASSERT_EQ(screen.GetRequest(), cLeaderboardScreen::REQUEST_WAIT_GLOBAL);
    screen.OnRight();
    EXPECT_EQ(screen.GetRequest(), cLeaderboardScreen::REQUEST_FIND);
    // Reaching idle again shows that the download still pending at the key press does not block
    // the new request.
    ASSERT_GT(RunUntilIdle(), 0);
    EXPECT_EQ(screen.GetView(), cLeaderboardScreen::VIEW_FRIENDS);
}

TEST_F(LeaderboardScreenTest, OfflineWaitsForTheBoard) {
    // Guards the name comparison in SetUp; the rest of the test means nothing if the services were
    // started.
    EXPECT_FALSE(online);
    EXPECT_EQ(RunUntilIdle(10), -1);
    EXPECT_EQ(screen.GetRequest(), cLeaderboardScreen::REQUEST_WAIT_BOARD);
    EXPECT_TRUE(screen.GetBusy().IsVisible());
    EXPECT_EQ(Row(0), "...|...|...");
    screen.OnRight();
    EXPECT_EQ(screen.GetView(), cLeaderboardScreen::VIEW_FRIENDS);
    screen.OnBack();
    // The view can be changed and left while the board is still awaited. The screen leaves with
    // 22, which returns to the filter, whereas the panel's own back sends 21.
    EXPECT_EQ(Calls(), "MenuMove | MenuBack | Message 22 0");
}

// ---------------------------------------------------------------------------------------------------------
// The page

TEST_F(PagesFixture, LeaderboardPageSwitchesBetweenThePanelAndTheScreen) {
    cLeaderboardPage page;
    page.Reset();
    page.Init(&owner, 0);
    EXPECT_EQ(Words(page.GetTitle()), Word(416));
    EXPECT_EQ(page.GetFirstChild(), &page.GetPanel());
    // Raises the level from 0 to 1, so the checks below can tell a published choice from the
    // starting one.
    page.GetPanel().OnRight();
    page.GetPanel().OnConfirm();                // the owner records 40; the group would hand it to the page
    page.Notify(40, 0);
    EXPECT_TRUE(page.IsSwitching());
    EXPECT_TRUE(owner.IsMessagePassed()) << "forward";
    // The forward switch ends within three updates, while the board screen is still sliding in.
    // The way back is allowed up to 100 updates.
    for (int i = 0; i < 3 && page.IsSwitching(); ++i) {
        page.Update(0.03f);
    }
    EXPECT_FALSE(page.IsSwitching());
    EXPECT_EQ(page.GetShown(), cLeaderboardPage::SCREEN_BOARD);
    EXPECT_EQ(page.GetFirstChild(), &page.GetScreen());
    EXPECT_EQ(page.GetFirstChild()->NextScreen(), nullptr);
    EXPECT_TRUE(page.GetScreen().IsActive());
    EXPECT_TRUE(page.GetScreen().IsTransitioningIn());
    EXPECT_EQ(page.GetSelection().level, 1);
    EXPECT_EQ(Words(page.GetScreen().GetLevelLabel()), Word(532));
    // Ids other than 40 and 22 change nothing; 22 slides the panel back.
    page.Notify(7, 0);
    EXPECT_FALSE(page.IsSwitching());
    page.Notify(22, 0);
    EXPECT_FALSE(owner.IsMessagePassed()) << "back";
    for (int i = 0; i < 100 && page.IsSwitching(); ++i) {
        page.Update(0.03f);
    }
    EXPECT_EQ(page.GetShown(), cLeaderboardPage::SCREEN_FILTER);
    EXPECT_EQ(page.GetFirstChild(), &page.GetPanel());
    // The selection held level 1, so 0 shows that the panel does not take its level from the last
    // choice when it returns.
    EXPECT_EQ(page.GetPanel().GetLevel(), 0) << "the panel starts again";
}

} // namespace

namespace {

// The around-the-player view asks for the four ranks above the player and the five below.
TEST_F(PagesFixture, AroundThePlayerShowsFourAboveAndFiveBelow) {
    ::setenv("GRX_ONLINE", "memory", 1);
    ASSERT_TRUE(POnline::init());
    VRDX::POnlineMemory* memory = POnline::memory();
    memory->setUser("me");
    std::string users = "me\tMe\t0\n";
    std::string rows;
    // Scores fall by 100 from 5000 for u0 to 3100 for u19, leaving gaps into which the player's
    // score can be placed.
    for (int i = 0; i < 20; ++i) {
        const std::string name = "u" + std::to_string(i);
        users += name + "\t" + name + "\t0\n";
        rows += name + "\t" + std::to_string(5000 - 100 * i) + "\t" + std::to_string(i + 1) + "\n";
    }
    // The 99 in the third column does not decide the rank shown; the expected 11 follows from the
    // score.
    rows += "me\t4050\t99\n";                   // rank 11, between u9 (4100) and u10 (4000)
    ASSERT_TRUE(memory->setUsers(users.c_str()));
    ASSERT_TRUE(memory->setBoard("graveyard_timed_normal", rows.c_str()));
    cSteamLeaderboard leaderboard;
    game.leaderboard = &leaderboard;
    cLeaderboardSelection selection{1, 1, 1};
    cLeaderboardScreen screen;
    screen.Reset();
    screen.SetSelection(&selection);
    screen.SetGame(&game);
    screen.Init(&owner, 0);
    screen.SetActive(true);
    // The view changes before the first update, so the first request is already made for the rows
    // around the player.
    screen.OnLeft();                            // global -> around the player
    ASSERT_EQ(screen.GetView(), cLeaderboardScreen::VIEW_AROUND);
    for (int frame = 0; frame < 40 && screen.GetRequest() != cLeaderboardScreen::REQUEST_IDLE; ++frame) {
        POnline::runCallbacks();
        screen.Update(1.0f / 30.0f);
    }
    ASSERT_EQ(screen.GetRequest(), cLeaderboardScreen::REQUEST_IDLE);
    // The player is in row 4 with rank 11, so the ten rows run from 11 - 4 = 7 to 11 + 5 = 16.
    EXPECT_EQ(Words(screen.GetRank(0)), u"7");
    EXPECT_EQ(Words(screen.GetRank(4)), u"11");
    EXPECT_EQ(Words(screen.GetName(4)), u"Me");
    EXPECT_EQ(Words(screen.GetScore(4)), u"4,050");
    EXPECT_EQ(Words(screen.GetRank(9)), u"16");
    POnline::shutdown();
    ::unsetenv("GRX_ONLINE");
}

} // namespace
