// The leaderboard over the local online store, with a board of 100,000 rows: a find that reads and ranks
// the board file (a fresh run of the services each time, so the file is read every time), and the top-ten
// and around-the-user downloads through the pump, as the leaderboard screen asks for them. Each must stay
// under 5 ms, since the pump runs on the main thread between frames. Peers: reading the board file's bytes
// whole (for the find) and one answer through the pump that does no work (for the downloads), in interleaved
// rounds of wall-clock time. The last lines are each figure's time as a ratio of its peer's.

#include <benchmark/benchmark.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "platform/files/PWholeFile.h"
#include "platform/online/POnline.h"
#include "testing/streams/TempFolder.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamLeaderboard.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;

namespace {

const int ROWS = 100000;
const char* const BOARD = "graveyard_timed_normal";

std::string loginName() {
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return found->pw_name;
    }
    return "player";
}

// The store with one board of ROWS rows; the user of this run holds the middle rank.
struct Store {
    Store() {
        // Rows in rank order, as the store writes them: score descending, then upload order.
        struct Row {
            int32_t score;
            int order;
        };
        std::vector<Row> rows;
        for (int i = 0; i < ROWS; i++) {
            rows.push_back({(int32_t)((uint32_t)i * 2654435761u % 1000000u), i + 1});
        }
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return a.score > b.score || (a.score == b.score && a.order < b.order);
        });
        const std::string me = loginName();
        std::string text;
        for (int i = 0; i < ROWS; i++) {
            text += (i == ROWS / 2 ? me : join("player", rows[(size_t)i].order)) + "\t" +
                    std::to_string(rows[(size_t)i].score) + "\t" + std::to_string(rows[(size_t)i].order) +
                    "\n";
        }
        file = folder.write(std::string("store/leaderboards/") + BOARD + ".tsv", text);
        ::setenv("GRX_ONLINE", ("local:" + folder.path + "/store").c_str(), 1);
        POnline::setSeedFolder("");
    }
    Testing::TempFolder folder;
    std::string file;
};

Store& store() {
    static Store instance;
    return instance;
}

// Runs one request through the pump: ask() asks, then passes run until done() says the answer came.
template <typename Ask, typename Done> void throughThePump(Ask ask, Done done) {
    ask();
    do {
        POnline::runCallbacks();
    } while (!done());
}

// The boards below are found once; the pump's own cost is the peer.
cSteamLeaderboard& foundBoard() {
    static cSteamLeaderboard board;
    if (!board.HasBoard()) {
        POnline::init();
        board.Find(BOARD);
        while (board.GetState() != cSteamLeaderboard::STATE_IDLE) {
            POnline::runCallbacks();
        }
    }
    return board;
}

struct Arrived {
    bool arrived = false;
    POnlineHandler<Arrived, POnlineUserStatsReceived> callback{this, &Arrived::take};
    void take(const POnlineUserStatsReceived*, bool, POnlineCall) { arrived = true; }
};

const int DOWNLOADS = 20;                       // downloads or round trips a round

} // namespace

int main() {
    store();
    std::vector<char> buffer(64u << 20);
    cSteamLeaderboard fresh;
    Bench::Rounds finds(Bench::Rounds::WALL);
    finds.add(
        "find (read and rank)",
        [&] {
            fresh.Find(BOARD);
            while (fresh.GetState() != cSteamLeaderboard::STATE_IDLE) {
                POnline::runCallbacks();
            }
            Bench::mustSucceed(fresh.HasBoard());
        },
        [] {
            POnline::shutdown();                // a new run: the board is read from its file again
            POnline::init();
        });
    finds.add("read the board file", [&] {
        size_t bytes = 0;
        Bench::mustSucceed(
            PWholeFile::read(store().file.c_str(), PFileKind::STORE, buffer.data(), buffer.size(), &bytes));
        benchmark::DoNotOptimize(buffer.data());
    });
    finds.run(11);
    POnline::shutdown();

    cSteamLeaderboard& board = foundBoard();
    Arrived stats;
    POnlineCallbacks::registerCallback(&stats.callback);
    sLeaderboardView top, around;
    Bench::Rounds downloads(Bench::Rounds::WALL);
    downloads.add("download the top ten", [&] {
        for (int d = 0; d < DOWNLOADS; d++) {
            throughThePump([&] { board.DownloadGlobal(0, 10); }, [&] { return board.IsGlobalReady(); });
        }
        board.GetGlobal(&top);
    });
    downloads.add("download around the user", [&] {
        for (int d = 0; d < DOWNLOADS; d++) {
            throughThePump([&] { board.DownloadAroundUser(-4, 5); }, [&] { return board.IsAroundReady(); });
        }
        board.GetAround(&around);
    });
    downloads.add("pump round trip", [&] {
        for (int d = 0; d < DOWNLOADS; d++) {
            throughThePump(
                [&] {
                    stats.arrived = false;
                    POnline::userStats()->requestCurrentStats();
                },
                [&] { return stats.arrived; });
        }
    });
    downloads.run(21);
    POnlineCallbacks::unregisterCallback(&stats.callback);
    Bench::mustSucceed(top.count == 10 && around.count == 10);
    std::printf("a board of %d rows (each figure under 5 ms: %s):\n", ROWS,
                finds.seconds("find (read and rank)") < 0.005 &&
                        downloads.seconds("download the top ten") / DOWNLOADS < 0.005 &&
                        downloads.seconds("download around the user") / DOWNLOADS < 0.005
                    ? "yes"
                    : "no");
    finds.printRatio("find (read and rank)", "read the board file");
    std::printf("%d downloads a round:\n", DOWNLOADS);
    downloads.printRatio("download the top ten", "pump round trip");
    downloads.printRatio("download around the user", "pump round trip");
    return 0;
}
