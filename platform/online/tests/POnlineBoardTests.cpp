#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/online/POnlineBoard.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;

namespace {

POnlineBoard boardOf(const std::string& text) {
    POnlineBoard board;
    POnlineText::Fault fault;
    EXPECT_TRUE(board.read(text, &fault)) << fault.line << ": " << fault.reason;
    return board;
}

// "name:score" for every row, in rank order.
std::string ranked(const POnlineBoard& board) {
    std::string text;
    for (size_t i = 0; i < board.getCount(); i++) {
        const POnlineBoard::Row& row = board.getRow(i);
        text += i != 0 ? " " : "";
        text += board.getName(row);
        text += ':';
        text += std::to_string(row.score);
    }
    return text;
}

// Ranks by score, higher first; a tie goes to the earlier upload, whatever the order of the lines.
TEST(POnlineBoardTest, ReadRanksByScoreThenUploadOrder) {
    const POnlineBoard board =
        boardOf("cy\t300\t7\nana\t500\t3\nbo\t300\t2\n# a comment\ndee\t-20\t1\ned\t300\t9\n");
    EXPECT_EQ(ranked(board), "ana:500 bo:300 cy:300 ed:300 dee:-20");
    EXPECT_EQ(board.findUser("cy"), 2);
    EXPECT_EQ(board.findUser("nobody"), -1);
    // Written back in rank order; that text reads back to the same bytes.
    const std::string written = board.write();
    EXPECT_EQ(written, "ana\t500\t3\nbo\t300\t2\ncy\t300\t7\ned\t300\t9\ndee\t-20\t1\n");
    EXPECT_EQ(boardOf(written).write(), written);
}

// Lines in the store's own form and in any other accepted form read alike, and a user named on both kinds
// of line is still found twice.
TEST(POnlineBoardTest, EveryAcceptedFormReadsAlike) {
    const struct {
        std::string text;
        const char* ranked;
    } cases[] = {
        {"ana\t5\t1\r\nbo\t4\t2\n", "ana:5 bo:4"},
        {"\n# comment\nana\t5\t1\n\n", "ana:5"},
        {"ana\t00000000005\t1\nbo\t-0\t2\n", "ana:5 bo:0"},
        {"ana\t5\t18446744073709551615\nbo\t5\t1\n", "bo:5 ana:5"},
        {"a\t1\t1\n", "a:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(ranked(boardOf(c.text)), c.ranked);
    }
    POnlineBoard board;
    POnlineText::Fault fault;
    EXPECT_FALSE(board.read("ana\t5\t1\nbo\t4\t2\r\nana\t3\t3\r\n", &fault));
    EXPECT_EQ(fault.line, 3);
    EXPECT_FALSE(board.read("longer_name_here\t5\t1\r\nlonger_name_here\t3\t3\n", &fault));
    EXPECT_EQ(fault.line, 2);
}

TEST(POnlineBoardTest, DamagedFilesFailAtTheirLineAndKeepTheRows) {
    const struct {
        std::string text;
        int line;
    } cases[] = {
        {"ana\t500\t1\nbo\t400\t2", 2},                      // cut
        {"ana\t500\t1\nana\t400\t2\n", 2},                   // named twice
        {"ana\t2147483648\t1\n", 1},
        {"ana\t5e2\t1\n", 1},
        {"ana\t500\t-1\n", 1},
        {"ana\t500\t18446744073709551616\n", 1},
        {"ana\t500\n", 1},
        {"an a\t500\t1\n", 1},
        {std::string("ana\t500\t1\n\0\0\0\n", 14), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        POnlineBoard board = boardOf("kept\t1\t1\n");
        POnlineText::Fault fault;
        EXPECT_FALSE(board.read(c.text, &fault));
        EXPECT_EQ(fault.line, c.line);
        EXPECT_EQ(ranked(board), "kept:1");
    }
}

// Many rows, to show the duplicate check past its table's growth.
TEST(POnlineBoardTest, UserNamedTwiceAmongManyRows) {
    std::string text;
    for (int i = 0; i < 5000; i++) {
        text += join("user", i, "\t", i, "\t", i + 1, "\n");
    }
    POnlineBoard board = boardOf(text);
    EXPECT_EQ(board.getCount(), 5000u);
    EXPECT_EQ(board.getName(board.getRow(0)), "user4999");
    text += "user1234\t7\t9999\n";
    POnlineText::Fault fault;
    EXPECT_FALSE(board.read(text, &fault));
    EXPECT_EQ(fault.line, 5001);
}

TEST(POnlineBoardTest, KeepBestUploads) {
    POnlineBoard board = boardOf("ana\t500\t1\nbo\t300\t2\n");
    // Lower or equal: nothing changes, not even the upload order.
    for (int32_t score : {200, 300}) {
        const POnlineBoard::Upload upload = board.upload("bo", score, true);
        EXPECT_FALSE(upload.changed);
        EXPECT_EQ(upload.previousRank, 2);
        EXPECT_EQ(upload.newRank, 2);
    }
    EXPECT_EQ(board.write(), "ana\t500\t1\nbo\t300\t2\n");
    // Higher: the row moves up with the next upload order; reaching a tie puts it behind the earlier upload.
    POnlineBoard::Upload upload = board.upload("bo", 500, true);
    EXPECT_TRUE(upload.changed);
    EXPECT_EQ(upload.previousRank, 2);
    EXPECT_EQ(upload.newRank, 2);
    EXPECT_EQ(board.write(), "ana\t500\t1\nbo\t500\t3\n");
    upload = board.upload("bo", 501, true);
    EXPECT_EQ(upload.newRank, 1);
    // A new user ties behind everyone of the same score.
    upload = board.upload("cy", 500, true);
    EXPECT_TRUE(upload.changed);
    EXPECT_EQ(upload.previousRank, 0);
    EXPECT_EQ(upload.newRank, 3);
    EXPECT_EQ(ranked(board), "bo:501 ana:500 cy:500");
    // A forced upload may lower a score.
    upload = board.upload("bo", 10, false);
    EXPECT_TRUE(upload.changed);
    EXPECT_EQ(upload.newRank, 3);
    EXPECT_EQ(ranked(board), "ana:500 cy:500 bo:10");
}

TEST(POnlineBoardTest, UndoRestoresTheBoardExactly) {
    POnlineBoard board = boardOf("ana\t500\t1\nbo\t300\t2\ncy\t300\t4\n");
    const std::string before = board.write();
    const struct {
        const char* name;
        int32_t score;
        bool keepBest;
    } uploads[] = {{"bo", 900, true}, {"cy", 1, false}, {"new", 300, true}, {"new", -5, true}};
    for (const auto& u : uploads) {
        SCOPED_TRACE(u.name);
        const POnlineBoard::Upload upload = board.upload(u.name, u.score, u.keepBest);
        EXPECT_TRUE(upload.changed);
        board.undo(upload);
        EXPECT_EQ(board.write(), before);
    }
    // The upload order continues where it was.
    board.upload("dee", 1, true);
    EXPECT_EQ(board.getRow(3).order, 5u);
}

TEST(POnlineBoardTest, GlobalAndAroundRanges) {
    POnlineBoard board;
    for (int i = 1; i <= 20; i++) {
        board.upload(std::string("u").append(std::to_string(i)), 1000 - i, true);  // u1 is rank 1
    }
    const struct {
        const char* what;
        bool around;
        const char* user;
        int64_t a, b;
        size_t begin, end;
    } cases[] = {
        {"top ten", false, "", 1, 10, 0, 10},
        {"from rank 0", false, "", 0, 10, 0, 10},
        {"beyond the end", false, "", 15, 40, 14, 20},
        {"all past the end", false, "", 21, 30, 0, 0},
        {"reversed", false, "", 10, 1, 0, 0},
        {"huge range", false, "", INT32_MIN, INT32_MAX, 0, 20},
        {"around the middle", true, "u10", -4, 5, 5, 15},
        {"around the top", true, "u2", -4, 5, 0, 7},
        {"around the bottom", true, "u19", -4, 5, 14, 20},
        {"only the user", true, "u7", 0, 0, 6, 7},
        {"after the user only", true, "u20", 1, 5, 0, 0},
        {"no row", true, "nobody", -4, 5, 0, 0},
        {"reversed around", true, "u10", 3, -3, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        size_t begin = 99;
        size_t end = 99;
        if (c.around) {
            board.aroundUser(c.user, c.a, c.b, &begin, &end);
        } else {
            board.globalRange(c.a, c.b, &begin, &end);
        }
        EXPECT_EQ(begin, c.begin);
        EXPECT_EQ(end, c.end);
    }
}

} // namespace
