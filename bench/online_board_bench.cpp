// The leaderboard over the local online store, with a board of 100,000 rows: a find that reads and ranks
// the board file (a fresh run of the services each time, so the file is read every time), and the top-ten
// and around-the-user downloads through the pump, as the leaderboard screen asks for them. Each must stay
// under 5 ms, since the pump runs on the main thread between frames. Peers, run just before: reading the
// board file's bytes whole (for the find) and one answer through the pump that does no work (for the
// downloads). The counter "vs_peer" is each figure's time as a ratio of its peer's.

#include <benchmark/benchmark.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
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

void report(benchmark::State& state, double seconds, bool peer) {
    const double perIteration = seconds / (double)state.iterations();
    state.counters["ms"] = perIteration * 1000.0;
    if (perIteration > 0.005) {
        state.counters["over_5ms"] = 1;
    }
    Bench::setRatio(state, seconds, peer);
}

// Runs one request through the pump: body() asks, then passes run until done() says the answer came.
template <typename Ask, typename Done> double throughThePump(benchmark::State& state, Ask ask, Done done) {
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ask();
        do {
            POnline::runCallbacks();
        } while (!done());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return seconds;
}

void BM_ReadBoardFile(benchmark::State& state) {
    store();
    std::vector<char> buffer(64u << 20);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        size_t bytes = 0;
        if (PWholeFile::read(store().file.c_str(), buffer.data(), buffer.size(), &bytes) != PE_NO_ERROR) {
            state.SkipWithError("the board file was not read");
        }
        benchmark::DoNotOptimize(buffer.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, seconds, true);
}

void BM_FindBoardOf100000Rows(benchmark::State& state) {
    store();
    cSteamLeaderboard board;
    double seconds = 0;
    for (auto _ : state) {
        POnline::shutdown();                    // a new run: the board is read from its file again
        POnline::init();
        const auto start = std::chrono::steady_clock::now();
        board.Find(BOARD);
        while (board.GetState() != cSteamLeaderboard::STATE_IDLE) {
            POnline::runCallbacks();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!board.HasBoard()) {
            state.SkipWithError("no board");
        }
    }
    report(state, seconds, false);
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

void BM_PumpRoundTrip(benchmark::State& state) {
    store();
    foundBoard();
    struct Arrived {
        bool arrived = false;
        POnlineHandler<Arrived, POnlineUserStatsReceived> callback{this, &Arrived::take};
        void take(const POnlineUserStatsReceived*, bool, POnlineCall) { arrived = true; }
    } stats;
    POnlineCallbacks::registerCallback(&stats.callback);
    const double seconds = throughThePump(
        state,
        [&] {
            stats.arrived = false;
            POnline::userStats()->requestCurrentStats();
        },
        [&] { return stats.arrived; });
    POnlineCallbacks::unregisterCallback(&stats.callback);
    report(state, seconds, true);
}

void BM_DownloadTopTen(benchmark::State& state) {
    store();
    cSteamLeaderboard& board = foundBoard();
    const double seconds = throughThePump(
        state, [&] { board.DownloadGlobal(0, 10); }, [&] { return board.IsGlobalReady(); });
    sLeaderboardView view;
    board.GetGlobal(&view);
    if (view.count != 10) {
        state.SkipWithError("not ten rows");
    }
    report(state, seconds, false);
}

void BM_DownloadAroundUser(benchmark::State& state) {
    store();
    cSteamLeaderboard& board = foundBoard();
    const double seconds = throughThePump(
        state, [&] { board.DownloadAroundUser(-4, 5); }, [&] { return board.IsAroundReady(); });
    sLeaderboardView view;
    board.GetAround(&view);
    if (view.count != 10) {
        state.SkipWithError("not ten rows");
    }
    report(state, seconds, false);
}

} // namespace

BENCHMARK(BM_ReadBoardFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBoardOf100000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PumpRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DownloadTopTen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DownloadAroundUser)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
