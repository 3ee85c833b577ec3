#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "heaps/cLinearHeap.h"
#include "platform/online/POnline.h"
#include "platform/online/POnlineMemory.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamLeaderboard.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;

namespace {

// "name:rank:score" of every row of a view.
std::string text(const sLeaderboardView& view) {
    std::string result;
    for (int32_t i = 0; i < view.count; i++) {
        result += i != 0 ? " " : "";
        result += std::string(view.rows[i].name) + ":" + std::to_string(view.rows[i].rank) + ":" +
                  std::to_string(view.rows[i].score);
    }
    return result;
}

TEST(cSteamLeaderboardNamesTest, BoardNamesOnlyInsideTheTables) {
    const struct {
        int32_t level, mode, difficulty;
        const char* name;                       // null: refused
    } cases[] = {
        {1, 1, 1, "graveyard_timed_normal"},
        {2, 2, 0, "suburbia_defense_casual"},
        {0, 0, 2, "thewoods_free_extreme"},
        {11, 3, 2, "level12_survival_extreme"},
        {12, 0, 0, nullptr},
        {15, 1, 1, nullptr},
        {23, 1, 1, nullptr},
        {1, 4, 1, nullptr},
        {1, 1, 3, nullptr},
        {-1, 1, 1, nullptr},
        {1, -1, 1, nullptr},
        {1, 1, -1, nullptr},
    };
    for (const auto& c : cases) {
        char name[cSteamLeaderboard::BOARD_NAME_SIZE] = "untouched";
        EXPECT_EQ(cSteamLeaderboard::FormatBoardName(c.level, c.mode, c.difficulty, name), c.name != nullptr)
            << c.level << " " << c.mode << " " << c.difficulty;
        if (c.name != nullptr) {
            EXPECT_STREQ(name, c.name);
        }
    }
}

// 80 bytes; an em dash fills bytes 61 to 63, so a cut after byte 63 would split it.
const char* const PERSONA_80 =
    "Zo\xc3\xab Featherstonehaugh, Warden of the Slow Shambling Hordes, \xe2\x80\x94"
    "Captain of Night";

struct LeaderboardTest : ::testing::Test {
    void SetUp() override {
        ::setenv("GRX_ONLINE", "memory", 1);
        ASSERT_TRUE(POnline::init());
        memory = POnline::memory();
        memory->setUser("me");
        ASSERT_EQ(strlen(PERSONA_80), 80u);
        const std::string users =
            std::string("ana\tAna\t1\nbo\tBo\t0\nlong\t") + PERSONA_80 + "\t1\nme\tMe\t0\n";
        ASSERT_TRUE(memory->setUsers(users.c_str()));
        std::string rows;
        for (int i = 0; i < 20; i++) {
            rows += join("u", i, "\t", 5000 - 100 * i, "\t", 10 + i, "\n");
        }
        rows += "ana\t4500\t1\nlong\t4500\t99\nme\t3000\t50\nbo\t100\t2\n";
        ASSERT_TRUE(memory->setBoard("graveyard_timed_normal", rows.c_str()));
    }
    void TearDown() override {
        POnline::shutdown();
        ::unsetenv("GRX_ONLINE");
    }
    void findGraveyard() {
        ASSERT_TRUE(board.FindBoard(1, 1, 1));
        POnline::runCallbacks();
        ASSERT_TRUE(board.HasBoard());
        ASSERT_EQ(board.GetState(), 0);
    }

    POnlineMemory* memory = nullptr;
    cSteamLeaderboard board;
    sLeaderboardView view{};
};

// Find waits for its answer in state 1, during which downloads are ignored; then the board is held.
TEST_F(LeaderboardTest, FindIsPendingUntilThePump) {
    board.Find("graveyard_timed_normal");
    EXPECT_EQ(board.GetState(), cSteamLeaderboard::STATE_FINDING);
    EXPECT_FALSE(board.HasBoard());
    board.DownloadGlobal(0, 10);
    board.UploadScore(10);
    EXPECT_EQ(board.GetState(), cSteamLeaderboard::STATE_FINDING);
    EXPECT_EQ(memory->counters.downloads + memory->counters.uploads, 0);
    POnline::runCallbacks();
    EXPECT_EQ(board.GetState(), cSteamLeaderboard::STATE_IDLE);
    EXPECT_TRUE(board.HasBoard());
    // Outside the name tables no Find is made.
    EXPECT_FALSE(board.FindBoard(15, 1, 1));
    EXPECT_FALSE(board.FindBoard(1, 4, 1));
    EXPECT_EQ(memory->counters.finds, 1);
    EXPECT_TRUE(board.HasBoard());
}

// The three views carry global ranks (ties by the earlier upload) and persona names; an 80-byte persona is
// cut at a UTF-8 boundary.
TEST_F(LeaderboardTest, ThreeViews) {
    findGraveyard();
    board.DownloadGlobal(0, 10);
    EXPECT_EQ(board.GetState(), cSteamLeaderboard::STATE_GLOBAL);
    EXPECT_FALSE(board.IsGlobalReady());
    POnline::runCallbacks();
    ASSERT_TRUE(board.IsGlobalReady());
    board.GetGlobal(&view);
    ASSERT_EQ(view.count, 10);
    EXPECT_EQ(std::string(view.rows[0].name), "u0");
    // Three rows of 4500: ana uploaded first, then u5, then long.
    EXPECT_EQ(std::string(view.rows[5].name), "Ana");
    EXPECT_EQ(view.rows[5].rank, 6);
    EXPECT_EQ(std::string(view.rows[6].name), "u5");
    const std::string cut(PERSONA_80, 61);
    EXPECT_EQ(std::string(view.rows[7].name), cut);
    EXPECT_EQ(view.rows[7].rank, 8);
    EXPECT_EQ(view.rows[7].score, 4500);

    board.DownloadAroundUser(-1, 1);
    POnline::runCallbacks();
    board.GetAround(&view);
    EXPECT_TRUE(view.ready);
    EXPECT_EQ(text(view), "u19:22:3100 Me:23:3000 Bo:24:100");

    board.DownloadFriends();
    POnline::runCallbacks();
    board.GetFriends(&view);
    EXPECT_EQ(text(view), "Ana:6:4500 " + cut + ":8:4500 Me:23:3000");
    // The global view is still there.
    EXPECT_TRUE(board.IsGlobalReady());
}

TEST_F(LeaderboardTest, KeepBestUploads) {
    findGraveyard();
    board.UploadScore(2000);
    EXPECT_EQ(board.GetState(), cSteamLeaderboard::STATE_UPLOADING);
    POnline::runCallbacks();
    EXPECT_EQ(board.GetState(), 0);
    board.DownloadAroundUser(0, 0);
    POnline::runCallbacks();
    board.GetAround(&view);
    EXPECT_EQ(text(view), "Me:23:3000");
    board.UploadScore(4800);
    POnline::runCallbacks();
    board.DownloadAroundUser(0, 0);
    POnline::runCallbacks();
    board.GetAround(&view);
    EXPECT_EQ(text(view), "Me:4:4800");                  // behind u2's earlier 4800
}

TEST_F(LeaderboardTest, EmptyViewsAreReady) {
    board.FindBoard(0, 3, 2);                               // a board nobody has played
    POnline::runCallbacks();
    ASSERT_TRUE(board.HasBoard());
    board.DownloadGlobal(0, 10);
    POnline::runCallbacks();
    board.GetGlobal(&view);
    EXPECT_TRUE(view.ready);
    EXPECT_EQ(view.count, 0);
    EXPECT_EQ(view.rows, nullptr);
    board.DownloadAroundUser(-4, 5);
    POnline::runCallbacks();
    EXPECT_TRUE(board.IsAroundReady());
}

// Find drops the board and its views first; a failed find leaves no board, and then no request goes out.
TEST_F(LeaderboardTest, FindClearsTheBoardAndAFailedFindHoldsNone) {
    findGraveyard();
    board.DownloadGlobal(1, 5);
    POnline::runCallbacks();
    ASSERT_TRUE(board.IsGlobalReady());
    memory->faults.missingBoards = true;
    board.Find("graveyard_timed_normal");
    EXPECT_FALSE(board.HasBoard());
    EXPECT_FALSE(board.IsGlobalReady());
    POnline::runCallbacks();
    EXPECT_FALSE(board.HasBoard());
    EXPECT_EQ(board.GetState(), 0);
    memory->faults.missingBoards = false;
    const int32_t downloads = memory->counters.downloads;
    board.DownloadGlobal(1, 5);
    board.UploadScore(1);
    EXPECT_EQ(memory->counters.downloads, downloads);
    EXPECT_EQ(memory->counters.uploads, 0);
    // An I/O failure is a failed find too.
    memory->faults.ioFailures = 1;
    board.FindBoard(1, 1, 1);
    POnline::runCallbacks();
    EXPECT_FALSE(board.HasBoard());
}

// A refused request (call handle 0) leaves the state as it was.
TEST_F(LeaderboardTest, RefusedCallsLeaveTheState) {
    findGraveyard();
    memory->faults.refuseCalls = true;
    board.DownloadGlobal(0, 10);
    EXPECT_EQ(board.GetState(), 0);
    board.UploadScore(10);
    EXPECT_EQ(board.GetState(), 0);
    board.Find("graveyard_timed_normal");
    EXPECT_EQ(board.GetState(), 0);
    EXPECT_FALSE(board.HasBoard());
}

// A caller abandons a request by clearing the state; the late answer is dropped, also when another
// request has started since.
TEST_F(LeaderboardTest, AbandonedRequestsAnswerIntoNothing) {
    findGraveyard();
    memory->faults.latePumps = 3;
    board.DownloadGlobal(0, 10);
    board.mState = 0;
    memory->faults.latePumps = 0;
    board.DownloadFriends();                                // waits behind the late answer
    for (int i = 0; i < 4; i++) {
        POnline::runCallbacks();
    }
    EXPECT_FALSE(board.IsGlobalReady());
    EXPECT_TRUE(board.IsFriendsReady());
    EXPECT_EQ(board.GetState(), 0);

    memory->faults.latePumps = 2;
    board.DownloadAroundUser(-4, 5);
    board.mState = 0;
    memory->faults.latePumps = 0;
    board.Find("graveyard_timed_normal");
    POnline::runCallbacks();
    POnline::runCallbacks();
    POnline::runCallbacks();
    EXPECT_FALSE(board.IsAroundReady());
    EXPECT_TRUE(board.HasBoard());
    EXPECT_EQ(board.GetState(), 0);
}

TEST_F(LeaderboardTest, IoFailureEndsTheDownload) {
    findGraveyard();
    memory->faults.ioFailures = 1;
    board.DownloadGlobal(0, 10);
    POnline::runCallbacks();
    EXPECT_EQ(board.GetState(), 0);
    EXPECT_FALSE(board.IsGlobalReady());
}

// The answer's count is not trusted: at most what the request can return, and only the entries there are.
TEST_F(LeaderboardTest, CountsAreClampedToTheRequest) {
    findGraveyard();
    memory->faults.extraEntries = 1000;
    board.DownloadGlobal(1, 3);
    POnline::runCallbacks();
    board.GetGlobal(&view);
    EXPECT_EQ(text(view), "u0:1:5000 u1:2:4900 u2:3:4800");
    board.DownloadAroundUser(0, 5);
    POnline::runCallbacks();
    board.GetAround(&view);
    EXPECT_EQ(view.count, 2);                               // the user is second from the bottom
    board.DownloadGlobal(10, 1);                            // a reversed range can return nothing
    POnline::runCallbacks();
    board.GetGlobal(&view);
    EXPECT_TRUE(view.ready);
    EXPECT_EQ(view.count, 0);
}

// Rows that cannot be allocated leave the view ready and empty.
TEST_F(LeaderboardTest, FailedAllocationLeavesAReadyEmptyView) {
    uint8_t memoryBlock[256];
    cLinearHeap heap;
    heap.Init(memoryBlock, 200, 16);
    board.SetRowHeap(&heap);
    findGraveyard();
    board.DownloadGlobal(1, 2);                             // 144 bytes fit
    POnline::runCallbacks();
    board.GetGlobal(&view);
    EXPECT_EQ(view.count, 2);
    board.DownloadGlobal(1, 10);                            // 720 bytes do not
    POnline::runCallbacks();
    board.GetGlobal(&view);
    EXPECT_TRUE(view.ready);
    EXPECT_EQ(view.count, 0);
    EXPECT_EQ(view.rows, nullptr);
    EXPECT_EQ(board.GetState(), 0);
    board.SetRowHeap(nullptr);
}

TEST(cSteamLeaderboardOfflineTest, NothingHappens) {
    ::setenv("GRX_ONLINE", "offline", 1);
    EXPECT_FALSE(POnline::init());
    cSteamLeaderboard board;
    EXPECT_TRUE(board.Reset());
    EXPECT_TRUE(board.FindBoard(1, 1, 1));
    EXPECT_EQ(board.GetState(), 0);
    board.DownloadGlobal(0, 10);
    board.DownloadFriends();
    board.UploadScore(5);
    POnline::runCallbacks();
    EXPECT_EQ(board.GetState(), 0);
    EXPECT_FALSE(board.HasBoard() || board.IsGlobalReady() || board.IsFriendsReady() ||
                 board.IsAroundReady());
    ::unsetenv("GRX_ONLINE");
}

} // namespace
