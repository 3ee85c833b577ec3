/*
 * Drives the online services through the POnline accessors, mostly on the in-memory back end, and
 * checks what a caller sees. A request returns a call number or a bool at once, while its answer
 * waits in a queue until POnline::runCallbacks passes it to a handler. The usual order is
 * therefore request, register the handler for the call, run a pass, look at what the handler
 * stored. memory() reaches behind the services to seed users and boards, switch on faults and read
 * counters. Teardown stops the services, so a test starts the back end it needs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/online/POnline.h"
#include "platform/online/POnlineMemory.h"
#include "platform/online/tests/OnlineTestSupport.h"

using namespace VRDX;
using VRDX::Testing::Listener;
using VRDX::Testing::OnlineTest;

namespace {

using POnlineServiceTest = OnlineTest;

// A single accessor that still hands out an object makes this false, so it also catches a partial
// start or stop.
bool servicesAbsent() {
    return POnline::user() == nullptr && POnline::userStats() == nullptr && POnline::friends() == nullptr &&
           POnline::utils() == nullptr && POnline::remoteStorage() == nullptr && POnline::memory() == nullptr;
}

// "offline", a name that is no back end, and a local store without a folder: the services are not running.
TEST_F(POnlineServiceTest, WithoutABackEndEveryAccessorIsNull) {
    // Back end names are matched with case: "Memory" is refused where "memory" starts.
    for (const char* backEnd : {"offline", "online", "Memory", "local:"}) {
        SCOPED_TRACE(backEnd);
        EXPECT_FALSE(start(backEnd));
        EXPECT_TRUE(servicesAbsent());
        // A pass and a shutdown must also be accepted while nothing is running.
        POnline::runCallbacks();
        POnline::shutdown();
    }
    EXPECT_TRUE(servicesAbsent());
}

TEST_F(POnlineServiceTest, InitTwiceKeepsTheRunningBackEndAndShutdownStopsIt) {
    ASSERT_TRUE(start("memory"));
    // The name marks this back end. If the second init built a new one, the name set here would be
    // lost and the persona read below would differ.
    memory().setUser("ana");
    EXPECT_TRUE(POnline::init());
    EXPECT_EQ(std::string(POnline::friends()->getFriendPersonaName(POnline::user()->getUserId())), "ana");
    EXPECT_EQ(POnline::utils()->getAppId(), POnline::APP_ID);
    EXPECT_TRUE(POnline::user()->isLoggedOn());
    POnline::shutdown();
    EXPECT_TRUE(servicesAbsent());
}

// Statistics answer on the next pass, not the one that asked; achievements read only after that, and
// may be set at any time.
TEST_F(POnlineServiceTest, StatsArriveOnTheNextPass) {
    ASSERT_TRUE(start("memory"));
    Listener listener;
    POnlineCallbacks::registerCallback(&listener.onStats);
    POnlineUserStats* stats = POnline::userStats();
    bool achieved = true;
    EXPECT_FALSE(stats->getAchievement("RedShirt", &achieved));
    EXPECT_TRUE(stats->setAchievement("RedShirt"));
    // A space is outside the characters an achievement name may have.
    EXPECT_FALSE(stats->setAchievement("Red Shirt"));
    ASSERT_TRUE(stats->requestCurrentStats());
    EXPECT_EQ(listener.log, "");
    POnline::runCallbacks();
    EXPECT_EQ(listener.log, "stats;");
    EXPECT_EQ(listener.stats.gameId, (uint64_t)POnline::APP_ID);
    EXPECT_EQ(listener.stats.result, ONLINE_RESULT_OK);
    EXPECT_EQ(listener.stats.user, POnline::user()->getUserId());
    ASSERT_TRUE(stats->getAchievement("RedShirt", &achieved));
    EXPECT_TRUE(achieved);
    // achieved is still true from the read above, so the false below was written by this call. An
    // achievement not yet earned is a successful read of false, unlike the refusal before the
    // statistics arrived.
    ASSERT_TRUE(stats->getAchievement("Tutorial", &achieved));
    EXPECT_FALSE(achieved);
    EXPECT_EQ(memory().counters.delivered, 1);

    memory().faults.loggedOff = true;
    EXPECT_FALSE(stats->requestCurrentStats());
    // The request refused while logged off is counted too: one accepted and one refused make 2.
    EXPECT_EQ(memory().counters.requestStats, 2);
}

// Statistics for another application, with high bits or a failed result reach the callback (the game judges
// them) but do not open the achievements.
TEST_F(POnlineServiceTest, ForeignStatsDoNotOpenAchievements) {
    // app and high shape the 64-bit gameId: high lands above bit 31, and an app of 0 leaves APP_ID
    // in the low half. The second case is thus APP_ID with bit 32 set, which a comparison cut to
    // 32 bits would take for this game.
    const struct {
        const char* what;
        uint32_t app;
        uint32_t high;
        int32_t result;
        uint64_t gameId;
    } cases[] = {
        {"another application", 77, 0, 1, 77},
        {"high bits", 0, 1, 1, (1ull << 32) | POnline::APP_ID},
        {"failed", 0, 0, 2, POnline::APP_ID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(start("memory"));
        Listener listener;
        POnlineCallbacks::registerCallback(&listener.onStats);
        memory().faults.statsAppId = c.app;
        memory().faults.statsHighBits = c.high;
        memory().faults.statsResult = c.result;
        POnline::userStats()->requestCurrentStats();
        POnline::runCallbacks();
        EXPECT_EQ(listener.stats.gameId, c.gameId);
        EXPECT_EQ(listener.stats.result, c.result);
        bool achieved;
        EXPECT_FALSE(POnline::userStats()->getAchievement("RedShirt", &achieved));
        // init keeps a back end that is already running, so without this stop the next case would
        // go on with the one from this case.
        POnline::shutdown();
    }
}

// Answers leave in request order; a late one holds back those behind it; an answer queued inside a
// handler waits for the next pass; an answer nobody waits for is dropped.
TEST_F(POnlineServiceTest, DeliveryOrderLatenessAndDrops) {
    ASSERT_TRUE(start("memory"));
    struct Chain {
        std::string log;
        POnlineHandler<Chain, POnlineLeaderboardFound> found{this, &Chain::onFound};
        POnlineHandler<Chain, POnlineUserStatsReceived> stats{this, &Chain::onStats};
        void onFound(const POnlineLeaderboardFound*, bool, POnlineCall) {
            log += "found;";
            // Queues an answer while a pass is running. If the same pass took it, a handler that
            // asks again each time would keep runCallbacks from ending.
            POnline::userStats()->requestCurrentStats();
        }
        void onStats(const POnlineUserStatsReceived*, bool, POnlineCall) { log += "stats;"; }
    } chain;
    POnlineCallbacks::registerCallback(&chain.stats);
    POnlineUserStats* stats = POnline::userStats();

    // The delay belongs to the request made while it is set, so putting it back to 0 leaves the
    // first answer late. With 2, two passes deliver nothing and the third delivers it.
    memory().faults.latePumps = 2;
    const POnlineCall first = stats->findOrCreateLeaderboard("thewoods_free_casual", 2, 1);
    memory().faults.latePumps = 0;
    // The call number is thrown away, so no handler can be registered for this answer and it ends
    // up in counters.dropped.
    stats->findOrCreateLeaderboard("nobody_waits", 2, 1);
    const POnlineCall third = stats->findOrCreateLeaderboard("suburbia_free_casual", 2, 1);
    ASSERT_NE(first, 0u);
    // Registering after the requests is early enough, since no answer leaves before runCallbacks.
    POnlineCallbacks::registerCallResult(&chain.found, first);
    Listener later;
    POnlineCallbacks::registerCallResult(&later.onFound, third);

    POnline::runCallbacks();
    POnline::runCallbacks();
    EXPECT_EQ(chain.log, "");
    EXPECT_EQ(later.log, "");
    POnline::runCallbacks();                    // the late answer, then the two it held back
    EXPECT_EQ(chain.log, "found;");
    EXPECT_EQ(later.log, "found;");
    EXPECT_EQ(memory().counters.dropped, 1);
    POnline::runCallbacks();                    // asked for inside the handler
    EXPECT_EQ(chain.log, "found;stats;");
    // Two found answers and one of statistics; the dropped one is not counted here.
    EXPECT_EQ(memory().counters.delivered, 3);
}

// Fixture with the memory back end running, "me" logged on and one filled board. A failed ASSERT
// in SetUp makes gtest skip the test body, so the tests can use stats and memory() without
// checking for null.
struct BoardFixture : OnlineTest {
    void SetUp() override {
        OnlineTest::SetUp();
        ASSERT_TRUE(start("memory"));
        memory().setUser("me");
        // ana and cy are friends, bo and me are not. Board users left out here, such as dee, show
        // their user name as persona.
        ASSERT_TRUE(memory().setUsers("ana\tAna A.\t1\nbo\tBo\t0\ncy\tCy\t1\nme\tMe Myself\t0\n"));
        std::string rows;
        const char* names[] = {"ana", "bo", "cy", "dee", "me", "ed", "fi", "gus", "hal", "ivy", "jo", "kim"};
        int order = 1;
        for (const char* name : names) {
            // Scores fall by 100 a row: order 1 gives ana 1100, order 5 gives me 700, order 12
            // gives kim 0. With the tie row added below, the board has 13 rows and me stands at
            // rank 6.
            rows += std::string(name) + "\t" + std::to_string(1200 - 100 * order) + "\t" +
                    std::to_string(order) + "\n";
            order++;
        }
        rows += "tie\t900\t99\n";                 // ties with cy (900, uploaded earlier)
        ASSERT_TRUE(memory().setBoard("graveyard_timed_normal", rows.c_str()));
        stats = POnline::userStats();
    }

    // Runs a single pass, so the answer must not be a late one. It stays in listener.found for
    // further checks; a board of 0 means the find failed.
    uint64_t find(const char* name) {
        POnlineCallbacks::registerCallResult(&listener.onFound, stats->findOrCreateLeaderboard(name, 2, 1));
        POnline::runCallbacks();
        return listener.found.board;
    }
    // start and end are ranks in the global view and offsets from the user's row in the around
    // view. The text comes from the rows the Listener copied during the answer.
    std::string download(uint64_t board, int32_t kind, int32_t start, int32_t end) {
        const POnlineCall call = stats->downloadLeaderboardEntries(board, kind, start, end);
        EXPECT_NE(call, 0u);
        POnlineCallbacks::registerCallResult(&listener.onDownloaded, call);
        POnline::runCallbacks();
        return listener.text();
    }
    // Returns the answer's fields alone; whether the call itself failed is in listener.ioFailure.
    POnlineLeaderboardScoreUploaded upload(uint64_t board, int32_t score) {
        const POnlineCall call =
            stats->uploadLeaderboardScore(board, POnlineUserStats::UPLOAD_KEEP_BEST, score);
        EXPECT_NE(call, 0u);
        POnlineCallbacks::registerCallResult(&listener.onUploaded, call);
        POnline::runCallbacks();
        return listener.uploaded;
    }

    POnlineUserStats* stats = nullptr;
    Listener listener;
};

TEST_F(BoardFixture, ThreeViewsCarryRanksAndPersonas) {
    const uint64_t board = find("graveyard_timed_normal");
    ASSERT_NE(board, 0u);
    EXPECT_EQ(listener.found.found, 1);
    // Rank 0 does not exist, so 0 to 4 gives four rows. tie has cy's score but the later upload,
    // hence rank 4.
    EXPECT_EQ(download(board, POnlineUserStats::REQUEST_GLOBAL, 0, 4),
              "Ana A.:1:1100 Bo:2:1000 Cy:3:900 tie:4:900");
    EXPECT_EQ(listener.downloaded.count, 4);
    EXPECT_EQ(listener.downloaded.board, board);
    // me is at rank 6, so offsets -2 to 1 cover ranks 4 to 7.
    EXPECT_EQ(download(board, POnlineUserStats::REQUEST_AROUND_USER, -2, 1),
              "tie:4:900 dee:5:800 Me Myself:6:700 ed:7:600");
    // The range 0 to 0 does not narrow the friends view. Ranks remain those of the whole board,
    // and the user's own row is included although its friend flag is 0.
    EXPECT_EQ(download(board, POnlineUserStats::REQUEST_FRIENDS, 0, 0),
              "Ana A.:1:1100 Cy:3:900 Me Myself:6:700");
    EXPECT_EQ(download(board, POnlineUserStats::REQUEST_GLOBAL, 12, 20), "jo:12:100 kim:13:0");
    // The entries were there only during the answer.
    POnlineLeaderboardEntry entry;
    EXPECT_FALSE(stats->getDownloadedLeaderboardEntry(listener.downloaded.entries, 0, &entry));
    // An unknown request kind and a board id that was not handed out are both refused at once with
    // call 0, so no answer follows.
    EXPECT_EQ(stats->downloadLeaderboardEntries(board, 3, 0, 0), 0u);
    EXPECT_EQ(stats->downloadLeaderboardEntries(board + 50, 0, 1, 10), 0u);
}

TEST_F(BoardFixture, EmptyViewsAreAnswersToo) {
    const uint64_t board = find("thewoods_free_extreme");                // created empty
    ASSERT_NE(board, 0u);
    EXPECT_EQ(download(board, POnlineUserStats::REQUEST_GLOBAL, 1, 10), "");
    // The log proves that an answer came. The empty text alone would look the same if none had
    // arrived.
    EXPECT_EQ(listener.log, "found;downloaded;");
    EXPECT_EQ(listener.downloaded.count, 0);
    EXPECT_EQ(download(board, POnlineUserStats::REQUEST_AROUND_USER, -4, 5), "");   // no row of the user
    EXPECT_EQ(download(board, POnlineUserStats::REQUEST_FRIENDS, 0, 0), "");
}

TEST_F(BoardFixture, UploadsKeepTheBest) {
    const uint64_t board = find("graveyard_timed_normal");
    // 650 is below the 700 that me holds, so the upload succeeds, changes nothing and reports rank
    // 6 twice.
    POnlineLeaderboardScoreUploaded uploaded = upload(board, 650);
    EXPECT_EQ(uploaded.success, 1);
    EXPECT_EQ(uploaded.changed, 0);
    EXPECT_EQ(uploaded.newRank, 6);
    EXPECT_EQ(uploaded.previousRank, 6);
    uploaded = upload(board, 900);                                      // ties behind cy and tie
    EXPECT_EQ(uploaded.changed, 1);
    EXPECT_EQ(uploaded.score, 900);
    EXPECT_EQ(uploaded.newRank, 5);
    EXPECT_EQ(uploaded.previousRank, 6);
    // 1050 falls between ana's 1100 and bo's 1000, which gives rank 2. The previous rank is the 5
    // reached by the upload before.
    uploaded = upload(board, 1050);
    EXPECT_EQ(uploaded.newRank, 2);
    EXPECT_EQ(uploaded.previousRank, 5);
    EXPECT_EQ(download(board, POnlineUserStats::REQUEST_GLOBAL, 1, 3),
              "Ana A.:1:1100 Me Myself:2:1050 Bo:3:1000");
    EXPECT_EQ(stats->uploadLeaderboardScore(board, 3, 10), 0u);         // no such method
}

// Injected failures: the board stays as it was and the answer says so.
TEST_F(BoardFixture, FailedFindsAndUploads) {
    const uint64_t board = find("graveyard_timed_normal");
    // A failed write still arrives as a regular answer, with success 0; the fault set further down
    // marks the call itself as failed.
    memory().faults.failWrites = true;
    POnlineLeaderboardScoreUploaded uploaded = upload(board, 5000);
    EXPECT_EQ(uploaded.success, 0);
    EXPECT_EQ(uploaded.changed, 0);
    memory().faults.failWrites = false;
    // This one is a count, not a switch: 1 spoils the next answer, and the download after it comes
    // through.
    memory().faults.ioFailures = 1;
    upload(board, 6000);
    EXPECT_TRUE(listener.ioFailure);
    // The old score at the old rank shows that neither 5000 nor 6000 reached the board.
    EXPECT_EQ(download(board, POnlineUserStats::REQUEST_AROUND_USER, 0, 0), "Me Myself:6:700");
    EXPECT_FALSE(listener.ioFailure);

    // Three ways to a find without a board: capitals are not allowed in a board name, sort 1 does
    // not fit a board found with 2, and the missing switch hides a board that exists.
    const struct {
        const char* name;
        int32_t sort;
        bool missing;
    } finds[] = {
        {"Graveyard_Timed_Normal", 2, false},
        {"graveyard_timed_normal", 1, false},
        {"graveyard_timed_normal", 2, true},
    };
    for (const auto& f : finds) {
        SCOPED_TRACE(f.name);
        memory().faults.missingBoards = f.missing;
        // Filled with values that a failed find does not give, so the zeros below must come from a
        // new answer.
        listener.found = {7, 1};
        POnlineCallbacks::registerCallResult(&listener.onFound,
                                             stats->findOrCreateLeaderboard(f.name, f.sort, 1));
        POnline::runCallbacks();
        EXPECT_EQ(listener.found.board, 0u);
        EXPECT_EQ(listener.found.found, 0);
    }
    memory().faults.missingBoards = false;
    // Here the request itself is turned down: the caller gets 0 or false at once and has no answer
    // to wait for.
    memory().faults.refuseCalls = true;
    EXPECT_EQ(stats->findOrCreateLeaderboard("graveyard_timed_normal", 2, 1), 0u);
    EXPECT_EQ(stats->downloadLeaderboardEntries(board, 0, 1, 10), 0u);
    EXPECT_EQ(stats->uploadLeaderboardScore(board, 1, 10), 0u);
    EXPECT_FALSE(stats->requestCurrentStats());
}

// A download may claim more entries than it holds: the ones it holds are read, the rest refused.
TEST_F(BoardFixture, ClaimedEntriesBeyondTheRowsAreRefused) {
    const uint64_t board = find("graveyard_timed_normal");
    // Ranks 12 to 20 of 13 rows hold 2 entries, so the answer claims 2 + 5 = 7. The Listener stops
    // at index 2, the first entry refused.
    memory().faults.extraEntries = 5;
    EXPECT_EQ(download(board, POnlineUserStats::REQUEST_GLOBAL, 12, 20), "jo:12:100 kim:13:0");
    EXPECT_EQ(listener.downloaded.count, 7);
}

TEST_F(POnlineServiceTest, RemoteFilesInMemory) {
    ASSERT_TRUE(start("memory"));
    POnlineRemoteStorage* remote = POnline::remoteStorage();
    EXPECT_FALSE(remote->fileExists("GRX.SAV"));
    char buffer[8];
    // The dots show which bytes a read leaves untouched.
    memset(buffer, '.', sizeof(buffer));
    EXPECT_EQ(remote->fileRead("GRX.SAV", buffer, sizeof(buffer)), 0);
    ASSERT_TRUE(remote->fileWrite("GRX.SAV", "0123456789", 10));
    EXPECT_TRUE(remote->fileExists("GRX.SAV"));
    EXPECT_EQ(remote->fileRead("GRX.SAV", buffer, sizeof(buffer)), 8);  // at most the buffer
    EXPECT_EQ(std::string(buffer, 8), "01234567");
    // A write replaces the whole file: of the ten bytes before, nothing remains behind the two new
    // ones.
    ASSERT_TRUE(remote->fileWrite("GRX.SAV", "ab", 2));
    memset(buffer, '.', sizeof(buffer));
    EXPECT_EQ(remote->fileRead("GRX.SAV", buffer, sizeof(buffer)), 2);  // fills the start only
    EXPECT_EQ(std::string(buffer, 8), "ab......");
    memory().faults.failWrites = true;
    EXPECT_FALSE(remote->fileWrite("GRX.SAV", "zz", 2));
    // The failed write left the earlier contents in place.
    EXPECT_EQ(remote->fileRead("GRX.SAV", buffer, sizeof(buffer)), 2);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    memory().faults.failWrites = false;
    // Each name breaks the rule for remote files: a slash, no characters, the parent folder or a
    // space.
    for (const char* name : {"../GRX.SAV", "a/b", "", "..", "GRX SAV"}) {
        EXPECT_FALSE(remote->fileWrite(name, "x", 1)) << name;
        EXPECT_FALSE(remote->fileExists(name)) << name;
    }
    EXPECT_FALSE(remote->fileWrite("GRX.SAV", nullptr, 4));
    // Attempts are counted, not successes: two good writes, one under failWrites, five bad names
    // and one null buffer make 9.
    EXPECT_EQ(memory().counters.fileWrites, 9);
}

// A handler may stop the services: the answers behind it are not delivered, and the accessors answer null
// at once.
TEST_F(POnlineServiceTest, ShutdownInsideAHandler) {
    ASSERT_TRUE(start("memory"));
    struct Stopper {
        int runs = 0;
        bool absentInside = false;
        POnlineHandler<Stopper, POnlineUserStatsReceived> stats{this, &Stopper::onStats};
        void onStats(const POnlineUserStatsReceived*, bool, POnlineCall) {
            runs++;
            POnline::shutdown();
            // Read while the handler is still running, to show that the shutdown does not wait for
            // the end of the pass.
            absentInside = POnline::userStats() == nullptr;
        }
    } stopper;
    POnlineCallbacks::registerCallback(&stopper.stats);
    // Two requests, so that one answer is still queued behind the one whose handler stops the
    // services; runs stays at 1 if it is discarded.
    POnline::userStats()->requestCurrentStats();
    POnline::userStats()->requestCurrentStats();
    POnline::runCallbacks();
    EXPECT_EQ(stopper.runs, 1);
    EXPECT_TRUE(stopper.absentInside);
    EXPECT_TRUE(servicesAbsent());
    EXPECT_TRUE(start("memory"));               // and start again
    POnlineCallbacks::unregisterCallback(&stopper.stats);
}

} // namespace
