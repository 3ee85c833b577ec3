/*
 * Checks the text rules behind the online store: which names and personas are accepted, how
 * numbers are parsed, and how user and achievement lists are read and written back. Tables of
 * inputs run through the POnlineText functions, with a scoped trace naming the row that fails. The
 * list readers take a pointer and a size, and on damaged text return false; the tests pass them a
 * filled list to see that a refusal does not disturb it. The tests share no state, and the last
 * one writes files only when an environment variable names a folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/online/POnlineText.h"
#include "testing/SeedCorpus.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;

namespace {

TEST(POnlineTextTest, Names) {
    // The three lengths are the longest accepted ones: 64 for a user, 127 for a board or
    // achievement, 255 for a remote file. The table tries each again with one character more, so
    // 65 characters fail as a user name but still pass as the other three kinds.
    const std::string longest64(64, 'u');
    const std::string board127(127, 'b');
    const std::string remote255(255, 'r');
    const struct {
        std::string text;
        // One text can be good for one kind and bad for another, so each row holds four answers.
        // Capitals pass in an achievement name but not in a board name, dots and hyphens pass only
        // in user and remote names, and "." and ".." pass as user names but not as remote ones.
        bool user, board, remote, achievement;
    } cases[] = {
        {"ana", true, true, true, true},
        {"Ana_B-2.x", true, false, true, false},
        {"graveyard_timed_normal", true, true, true, true},
        {"GRX.SAV", true, false, true, false},
        {"q4Commend", true, false, true, true},
        {"", false, false, false, false},
        {".", true, false, false, false},
        {"..", true, false, false, false},
        {"a b", false, false, false, false},
        {"a/b", false, false, false, false},
        {"a\\b", false, false, false, false},
        {"a\tb", false, false, false, false},
        {"caf\xc3\xa9", false, false, false, false},
        {"defence-1", true, false, true, false},
        {longest64, true, true, true, true},
        {longest64 + "u", false, true, true, true},
        {board127, false, true, true, true},
        {board127 + "b", false, false, true, false},
        {remote255, false, false, true, false},
        {remote255 + "r", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(POnlineText::isUserName(c.text.data(), c.text.size()), c.user);
        EXPECT_EQ(POnlineText::isBoardName(c.text.c_str()), c.board);
        EXPECT_EQ(POnlineText::isRemoteName(c.text.c_str()), c.remote);
        EXPECT_EQ(POnlineText::isAchievementName(c.text.c_str()), c.achievement);
    }
    // Null is tried apart from the table because a std::string row cannot hold it.
    EXPECT_FALSE(POnlineText::isBoardName(nullptr));
    EXPECT_FALSE(POnlineText::isRemoteName(nullptr));
}

TEST(POnlineTextTest, PersonasAreUtf8TextWithoutControls) {
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"Ana", true},
        {"Zo\xc3\xab", true},                          // two-byte sequence
        {"\xe2\x82\xac 5", true},                      // three bytes
        {"\xf0\x9f\xa7\x9f", true},                    // four bytes
        {std::string(255, 'p'), true},
        {std::string(256, 'p'), false},
        {"", false},
        {"a\x01", false},
        {"a\x7f", false},
        {"\xc0\x80", false},                           // overlong
        {"\xe0\x80\xaf", false},                       // overlong
        {"\xed\xa0\x80", false},                       // a surrogate
        {"\xf4\x90\x80\x80", false},                   // beyond U+10FFFF
        {"\xc3", false},                               // cut
        {"\xe2\x82", false},
        {"\x80", false},                               // a lone continuation byte
        {"\xc3\x28", false},
    };
    for (const auto& c : cases) {
        // The rows hold control bytes and broken UTF-8, so the trace prints them escaped.
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(POnlineText::isPersona(c.text.data(), c.text.size()), c.valid);
    }
}

TEST(POnlineTextTest, Numbers) {
    const struct {
        const char* text;
        bool valid;
        int32_t value;
    } signedCases[] = {
        {"0", true, 0},
        {"007", true, 7},
        {"-1", true, -1},
        {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+1", false, 0},
        {"1a", false, 0},
        {" 1", false, 0},
        {"--1", false, 0},
    };
    // Leading zeros are accepted, while a plus sign, a leading space or trailing letters are
    // refused.
    for (const auto& c : signedCases) {
        SCOPED_TRACE(c.text);
        // The starting value shows whether a refused text writes to the output: "2147483648" is
        // one above INT32_MAX, so the call returns false and value must still be 12345.
        int32_t value = 12345;
        EXPECT_EQ(POnlineText::parseInt32(c.text, strlen(c.text), &value), c.valid);
        EXPECT_EQ(value, c.valid ? c.value : 12345);
    }
    const struct {
        const char* text;
        bool valid;
        uint64_t value;
    } unsignedCases[] = {
        {"1", true, 1},
        {"18446744073709551615", true, UINT64_MAX},
        {"18446744073709551616", false, 0},
        {"000000000000000000001", false, 0},    // more than 20 digits
        {"-1", false, 0},
    };
    // The digit limit holds apart from the value: UINT64_MAX has 20 digits and passes, but 21
    // digits are refused even when they amount to 1.
    for (const auto& c : unsignedCases) {
        SCOPED_TRACE(c.text);
        uint64_t value = 0;
        EXPECT_EQ(POnlineText::parseUint64(c.text, strlen(c.text), &value), c.valid);
        if (c.valid) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(POnlineTextTest, UsersReadWithCommentsBlankLinesAndCarriageReturns) {
    // The space after the last escaped byte matters: B is a hex digit, and without the space the
    // compiler would take it into the escape.
    const std::string text = "# users\nana\tAna\t1\r\n\nbo\tZo\xc3\xab B\t0\n";
    std::vector<POnlineText::User> users;
    POnlineText::Fault fault;
    ASSERT_TRUE(POnlineText::readUsers(text.data(), text.size(), &users, &fault));
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].name, "ana");
    EXPECT_EQ(users[0].persona, "Ana");
    EXPECT_TRUE(users[0].isFriend);
    EXPECT_EQ(users[1].persona, "Zo\xc3\xab B");
    EXPECT_FALSE(users[1].isFriend);

    // Writing gives the plain form: the comment, the blank line and the carriage return are gone,
    // and reading the result again yields the same number of users.
    const std::string written = POnlineText::writeUsers(users);
    EXPECT_EQ(written, "ana\tAna\t1\nbo\tZo\xc3\xab B\t0\n");
    std::vector<POnlineText::User> again;
    ASSERT_TRUE(POnlineText::readUsers(written.data(), written.size(), &again, &fault));
    EXPECT_EQ(again.size(), 2u);

    // Empty text is a valid file with no users. The list still holds two from the first read, so
    // this also shows that a successful read replaces its contents.
    EXPECT_TRUE(POnlineText::readUsers("", 0, &users, &fault));
    EXPECT_TRUE(users.empty());
}

// Each damaged file is refused whole, at its line, and leaves the caller's list as it was.
TEST(POnlineTextTest, DamagedUsersFilesFailAtTheirLine) {
    const struct {
        std::string text;
        int line;
    } cases[] = {
        {"ana\tAna\t1\nbo\tBo\t0", 2},               // cut: the last line has no end
        {std::string("ana\tAna\t1\nbo\tB\0o\t0\n", 19), 2},   // a zero byte
        {"ana\tAna\n", 1},                           // too few fields
        {"ana\tAna\t1\t2\n", 1},                     // too many
        {"ana\tAna\t2\n", 1},                        // friend flag
        {"ana\t\t1\n", 1},                           // no persona
        {"a na\tAna\t1\n", 1},
        {"ana\tAna\t1\n#\nana\tOther\t0\n", 3},      // named twice
        {"ana\t\xff\xfe\t1\n", 1},                   // not UTF-8
        {"\x89PNG\r\n\x1a\n", 1},                    // binary
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        std::vector<POnlineText::User> users{{"kept", "Kept", false}};
        POnlineText::Fault fault;
        EXPECT_FALSE(POnlineText::readUsers(c.text.data(), c.text.size(), &users, &fault));
        EXPECT_EQ(fault.line, c.line);
        EXPECT_STRNE(fault.reason, "");
        ASSERT_EQ(users.size(), 1u);
        EXPECT_EQ(users[0].name, "kept");
    }
}

TEST(POnlineTextTest, AchievementsCountOnceAndRefuseOtherNames) {
    const std::string text = "RedShirt\nTutorial\nRedShirt\n";
    std::vector<std::string> names;
    POnlineText::Fault fault;
    ASSERT_TRUE(POnlineText::readAchievements(text.data(), text.size(), &names, &fault));
    // A repeated name is dropped without an error, and the first occurrence keeps its place.
    EXPECT_EQ(names, (std::vector<std::string>{"RedShirt", "Tutorial"}));
    EXPECT_EQ(POnlineText::writeAchievements(names), "RedShirt\nTutorial\n");

    const std::string damaged[] = {"RedShirt\nRed Shirt\n", "RedShirt\nTutorial", "Red\tShirt\n"};
    for (const std::string& bad : damaged) {
        EXPECT_FALSE(POnlineText::readAchievements(bad.data(), bad.size(), &names, &fault)) << bad;
    }
    // The two names from the good read are still there after three refusals.
    EXPECT_EQ(names.size(), 2u);
}

} // namespace

namespace {

// With VRDX_SEED_CORPUS set, writes the seeds of the online store fuzz target into that folder: the first
// byte picks the file kind (0 users, 1 achievements, 2 a board).
TEST(POnlineTextTest, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    // An ordinary test run is skipped here and writes nothing.
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    std::string rows;
    for (int i = 0; i < 40; i++) {
        // The index in each name keeps all 40 names distinct, and the scores spread between -300
        // and 699 without ties. For i = 1 the score is 7919 % 1000 - 300 = 619, which gives the
        // row user1x1, 619, 2.
        rows += join("user", i % 37, "x", i, "\t", (i * 7919) % 1000 - 300, "\t", i + 1, "\n");
    }
    // The kind byte is built with a count because a literal holding only a zero byte would convert
    // to an empty string. Some seeds are damaged on purpose, such as a cut last line or a user
    // named twice, so that the refusing paths are covered as well.
    VRDX::Testing::writeSeeds(
        folder, {
                    {"users", std::string(1, '\0') +
                                  "# users\nana\tAna\t1\r\nbo\tZo\xc3\xab \xe2\x80\x94 B\t0\n\nme\tMe\t0\n"},
                    {"users-cut", std::string(1, '\0') + "ana\tAna\t1\nbo\tBo"},
                    {"users-twice", std::string(1, '\0') + "ana\tAna\t1\nana\tAna\t0\n"},
                    {"achievements", std::string(1, '\1') + "Tutorial\nRedShirt\nTutorial\n"},
                    {"achievements-binary", std::string(1, '\1') + std::string("Tutorial\n\0\xff\n", 12)},
                    {"board", std::string(1, '\2') + rows},
                    {"board-ties",
                     std::string(1, '\2') + "cy\t300\t7\nana\t500\t3\nbo\t300\t2\r\n# c\ndee\t-20\t1\n"},
                    {"board-twice", std::string(1, '\2') + "ana\t500\t1\nbo\t5\t2\nana\t4\t3\n"},
                    {"board-numbers",
                     std::string(1, '\2') + "a\t-2147483648\t18446744073709551615\nb\t2147483647\t0\n"},
                });
}

} // namespace
