#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/online/POnline.h"
#include "platform/online/POnlineMemory.h"

namespace VRDX::Testing {

// Starts the services on the back end given (GRX_ONLINE) and stops them after the test. The local store
// of a test lies in a temporary folder: XDG_DATA_HOME and HOME point there too, so nothing reaches a
// real store.
class OnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("GRX_ONLINE", "offline", 1);
        ::unsetenv("XDG_DATA_HOME");
        POnline::setSeedFolder("");
    }
    void TearDown() override {
        POnline::shutdown();
        ::unsetenv("GRX_ONLINE");
    }
    bool start(const std::string& backEnd) {
        ::setenv("GRX_ONLINE", backEnd.c_str(), 1);
        return POnline::init();
    }
    POnlineMemory& memory() { return *POnline::memory(); }
};

// Answers as they arrived, with the rows of downloads read inside the answer as the game reads them.
struct Listener {
    struct Row {
        std::string persona;
        int32_t rank;
        int32_t score;
    };

    std::string log;
    POnlineLeaderboardFound found{};
    POnlineLeaderboardScoresDownloaded downloaded{};
    POnlineLeaderboardScoreUploaded uploaded{};
    POnlineUserStatsReceived stats{};
    bool ioFailure = false;
    std::vector<Row> rows;

    POnlineHandler<Listener, POnlineLeaderboardFound> onFound{this, &Listener::takeFound};
    POnlineHandler<Listener, POnlineLeaderboardScoresDownloaded> onDownloaded{this,
                                                                              &Listener::takeDownloaded};
    POnlineHandler<Listener, POnlineLeaderboardScoreUploaded> onUploaded{this, &Listener::takeUploaded};
    POnlineHandler<Listener, POnlineUserStatsReceived> onStats{this, &Listener::takeStats};

    void takeFound(const POnlineLeaderboardFound* answer, bool failed, POnlineCall) {
        found = *answer;
        ioFailure = failed;
        log += "found;";
    }
    void takeDownloaded(const POnlineLeaderboardScoresDownloaded* answer, bool failed, POnlineCall) {
        downloaded = *answer;
        ioFailure = failed;
        rows.clear();
        for (int32_t i = 0; i < answer->count; i++) {
            POnlineLeaderboardEntry entry;
            if (!POnline::userStats()->getDownloadedLeaderboardEntry(answer->entries, i, &entry)) {
                break;
            }
            rows.push_back(
                {POnline::friends()->getFriendPersonaName(entry.user), entry.globalRank, entry.score});
        }
        log += "downloaded;";
    }
    void takeUploaded(const POnlineLeaderboardScoreUploaded* answer, bool failed, POnlineCall) {
        uploaded = *answer;
        ioFailure = failed;
        log += "uploaded;";
    }
    void takeStats(const POnlineUserStatsReceived* answer, bool, POnlineCall) {
        stats = *answer;
        log += "stats;";
    }

    // "persona:rank:score" of every row.
    std::string text() const {
        std::string result;
        for (const Row& row : rows) {
            result += (result.empty() ? "" : " ") + row.persona + ":" + std::to_string(row.rank) + ":" +
                      std::to_string(row.score);
        }
        return result;
    }
};

} // namespace VRDX::Testing
