/*
 * Starts the local online store from the content's seed folder and reads its leaderboards back
 * through the game's leaderboard class. Each test points the store at its own temporary folder,
 * sets the seed folder and only then initialises the service. Every request is followed by a run
 * of the callbacks, which deliver the result before the view is read. One test compares global
 * rows with those the seed tool generates, the other checks names in the friends views.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/online/POnline.h"
#include "platform/online/POnlineBoard.h"
#include "testing/streams/TempFolder.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamLeaderboard.h"
#include "tools/content/OnlineSeed.h"

using namespace VRDX;
using VRDX::Testing::TempFolder;
using VRDX::Tools::OnlineSeed;

namespace {

const std::string SEED = std::string(VRDX_CONTENT_DIR) + "/Assets/GameData/Online";

// The local store starts from the content's seed: its users and every board of the first levels, in
// every mode and difficulty, read back through the leaderboard with ranks and persona names.
TEST(OnlineSeedTest, LocalStoreStartsFromTheSeed) {
    TempFolder store;
    ::setenv("GRX_ONLINE", ("local:" + store.path).c_str(), 1);
    // The store location and the seed folder must both be set before init, since the store is
    // filled from the seed when it starts.
    POnline::setSeedFolder(SEED.c_str());
    ASSERT_TRUE(POnline::init());
    std::ifstream seedUsers(SEED + "/users.tsv", std::ios::binary);
    const std::string seeded((std::istreambuf_iterator<char>(seedUsers)), std::istreambuf_iterator<char>());
    // A missing file would read as an empty string, so this check keeps the comparison below from
    // passing on two absent files.
    EXPECT_FALSE(seeded.empty());
    EXPECT_EQ(store.read("users.tsv"), seeded);         // copied into the store
    EXPECT_EQ(strlen(OnlineSeed::USERS[OnlineSeed::LONG_PERSONA].persona), 80u);

    cSteamLeaderboard board;
    sLeaderboardView view;
    for (int level = 0; level < OnlineSeed::LEVEL_COUNT; level++) {
        for (int mode = 0; mode < cSteamLeaderboard::MODE_COUNT; mode++) {
            for (int difficulty = 0; difficulty < cSteamLeaderboard::DIFFICULTY_COUNT; difficulty++) {
                SCOPED_TRACE(std::to_string(level) + " " + std::to_string(mode) + " " +
                             std::to_string(difficulty));
                // Finding a board only issues the request; HasBoard is checked after the callbacks
                // have run. The download below follows the same pattern with view.ready.
                ASSERT_TRUE(board.FindBoard(level, mode, difficulty));
                POnline::runCallbacks();
                ASSERT_TRUE(board.HasBoard());
                board.DownloadGlobal(1, 100);
                POnline::runCallbacks();
                board.GetGlobal(&view);
                ASSERT_TRUE(view.ready);
                // As the tool wrote it: the same rows in the same order.
                POnlineBoard rows;
                POnlineText::Fault fault;
                // The expected rows are generated again by the seed tool and parsed, so the test
                // needs no table of scores of its own.
                const std::string text = OnlineSeed::boardRows(level, mode, difficulty);
                ASSERT_TRUE(rows.read(text, &fault));
                ASSERT_EQ((size_t)view.count, rows.getCount());
                ASSERT_GE(view.count, 8);
                for (int32_t i = 0; i < view.count; i++) {
                    // Ranks run on without gaps even where scores are equal, so two tied rows
                    // still get different ranks.
                    EXPECT_EQ(view.rows[i].rank, i + 1);
                    EXPECT_EQ(view.rows[i].score, rows.getRow((size_t)i).score);
                    EXPECT_NE(view.rows[i].name[0], 0);
                }
                // Counts neighbours with equal scores. At least one tie per board is required, so
                // that the order and rank checks above also cover tied rows.
                int ties = 0;
                for (int32_t i = 1; i < view.count; i++) {
                    ties += view.rows[i].score == view.rows[i - 1].score;
                }
                EXPECT_GE(ties, 1);
            }
        }
    }
    POnline::shutdown();
    ::unsetenv("GRX_ONLINE");
}

// Friends views hold only the friends (the store's user has no row); the 80-byte persona shows cut before the
// dash that straddles byte 63.
TEST(OnlineSeedTest, FriendsAndTheLongPersona) {
    TempFolder store;
    ::setenv("GRX_ONLINE", ("local:" + store.path).c_str(), 1);
    POnline::setSeedFolder(SEED.c_str());
    ASSERT_TRUE(POnline::init());
    cSteamLeaderboard board;
    sLeaderboardView view;
    int friendRows = 0;
    bool longSeen = false;
    // One index covers 4 modes times 3 difficulties per level. Index 17 gives level 17 / 12 = 1,
    // mode 17 / 3 % 4 = 1 and difficulty 17 % 3 = 2.
    for (int boardIndex = 0; boardIndex < OnlineSeed::LEVEL_COUNT * 12; boardIndex++) {
        board.FindBoard(boardIndex / 12, boardIndex / 3 % 4, boardIndex % 3);
        POnline::runCallbacks();
        board.DownloadFriends();
        POnline::runCallbacks();
        board.GetFriends(&view);
        ASSERT_TRUE(view.ready);
        // Summed over all boards, because a single board may have no friends on it.
        friendRows += view.count;
        for (int32_t i = 0; i < view.count; i++) {
            const std::string name = view.rows[i].name;
            bool isFriend = false;
            for (const OnlineSeed::User& user : OnlineSeed::USERS) {
                // The view may hold a shortened name, so a friend matches when the persona begins
                // with it, not only when the two are equal.
                isFriend |= user.isFriend && std::string(user.persona).compare(0, name.size(), name) == 0;
            }
            EXPECT_TRUE(isFriend) << name;
            // A length of 62 picks out the shortened long persona: of its 80 bytes only the whole
            // characters before the dash remain, and they must match the original byte for byte.
            if (name.size() == 62) {
                longSeen = true;
                EXPECT_EQ(name, std::string(OnlineSeed::USERS[OnlineSeed::LONG_PERSONA].persona, 62));
            }
        }
    }
    // Without these two checks the test would pass on empty friends views, where the row loop has
    // nothing to look at.
    EXPECT_GT(friendRows, 0);
    EXPECT_TRUE(longSeen);
    POnline::shutdown();
    ::unsetenv("GRX_ONLINE");
}

} // namespace
