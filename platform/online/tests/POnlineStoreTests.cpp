#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/online/POnline.h"
#include "platform/online/tests/OnlineTestSupport.h"
#include "testing/PrintCapture.h"
#include "testing/streams/TempFolder.h"

using namespace VRDX;
using VRDX::Testing::Listener;
using VRDX::Testing::OnlineTest;
using VRDX::Testing::PrintCapture;
using VRDX::Testing::TempFolder;

namespace {

uint32_t modeOf(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? (uint32_t)(status.st_mode & 07777) : 0xFFFFFFFFu;
}

bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// The local store of the tests lies in a temporary folder.
struct LocalStoreTest : OnlineTest {
    void SetUp() override {
        OnlineTest::SetUp();
        ::setenv("HOME", (temp.path + "/home").c_str(), 1);
        store = temp.path + "/store";
    }
    bool startLocal() { return start("local:" + store); }
    bool restart() {
        POnline::shutdown();
        return startLocal();
    }
    uint64_t find(const char* name) {
        POnlineCallbacks::registerCallResult(&listener.onFound,
                                             POnline::userStats()->findOrCreateLeaderboard(name, 2, 1));
        POnline::runCallbacks();
        return listener.found.board;
    }
    std::string download(uint64_t board, int32_t kind, int32_t start, int32_t end) {
        POnlineCallbacks::registerCallResult(
            &listener.onDownloaded,
            POnline::userStats()->downloadLeaderboardEntries(board, kind, start, end));
        POnline::runCallbacks();
        return listener.text();
    }
    void upload(uint64_t board, int32_t score) {
        POnlineCallbacks::registerCallResult(&listener.onUploaded,
                                             POnline::userStats()->uploadLeaderboardScore(board, 1, score));
        POnline::runCallbacks();
    }
    TempFolder temp;
    std::string store;
    Listener listener;
};

// By default the store lies in $XDG_DATA_HOME/grallox; without XDG_DATA_HOME, or with a relative one, in
// $HOME/.local/share/grallox. Folders the store makes are 0700, its files 0600.
TEST_F(LocalStoreTest, StoreFolderFromTheEnvironment) {
    const struct {
        const char* what;
        const char* dataHome;                   // null: unset
        std::string expected;
    } cases[] = {
        {"XDG_DATA_HOME", "/xdg", temp.path + "/xdg/grallox"},
        {"no XDG_DATA_HOME", nullptr, temp.path + "/home/.local/share/grallox"},
        {"a relative XDG_DATA_HOME", "relative/data", temp.path + "/home/.local/share/grallox"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.dataHome == nullptr) {
            ::unsetenv("XDG_DATA_HOME");
        } else {
            ::setenv("XDG_DATA_HOME", c.dataHome[0] == '/' ? (temp.path + c.dataHome).c_str() : c.dataHome,
                     1);
        }
        ::unsetenv("GRX_ONLINE");
        ASSERT_TRUE(POnline::init());
        ASSERT_TRUE(POnline::remoteStorage()->fileWrite("GRX.SAV", "save", 4));
        EXPECT_EQ(modeOf(c.expected), 0700u);
        EXPECT_EQ(modeOf(c.expected + "/remote"), 0700u);
        EXPECT_EQ(modeOf(c.expected + "/remote/GRX.SAV"), 0600u);
        POnline::shutdown();
    }
    EXPECT_EQ(modeOf(temp.path + "/home/.local"), 0700u);
    EXPECT_FALSE(exists("relative"));
}

// Achievements and uploads are kept in the store's files and read back by the next run.
TEST_F(LocalStoreTest, AchievementsAndScoresSurviveARestart) {
    ASSERT_TRUE(startLocal());
    POnlineUserStats* stats = POnline::userStats();
    ASSERT_TRUE(stats->setAchievement("Tutorial"));
    ASSERT_TRUE(stats->storeStats());
    const uint64_t board = find("thewoods_free_casual");
    upload(board, 4200);
    EXPECT_EQ(listener.uploaded.success, 1);
    EXPECT_EQ(modeOf(store + "/achievements"), 0600u);
    EXPECT_EQ(modeOf(store + "/leaderboards/thewoods_free_casual.tsv"), 0600u);

    ASSERT_TRUE(restart());
    stats = POnline::userStats();
    bool achieved = false;
    EXPECT_FALSE(stats->getAchievement("Tutorial", &achieved));     // not before this run's statistics
    stats->requestCurrentStats();
    POnline::runCallbacks();
    ASSERT_TRUE(stats->getAchievement("Tutorial", &achieved));
    EXPECT_TRUE(achieved);
    ASSERT_TRUE(stats->getAchievement("RedShirt", &achieved));
    EXPECT_FALSE(achieved);
    const uint64_t again = find("thewoods_free_casual");
    download(again, POnlineUserStats::REQUEST_AROUND_USER, 0, 0);
    ASSERT_EQ(listener.rows.size(), 1u);
    EXPECT_EQ(listener.rows[0].score, 4200);
    EXPECT_EQ(listener.rows[0].rank, 1);
}

// users.tsv and board files come from the seed folder when the store has none, once: the store's copy is
// what later runs read.
TEST_F(LocalStoreTest, SeedsAreCopiedOnceWhenTheStoreLacksThem) {
    temp.write("seed/users.tsv", "ana\tAna the Seed\t1\n");
    temp.write("seed/leaderboards/graveyard_timed_normal.tsv", "ana\t900\t1\nbo\t800\t2\n");
    POnline::setSeedFolder((temp.path + "/seed").c_str());
    ASSERT_TRUE(startLocal());
    EXPECT_EQ(temp.read("store/users.tsv"), "ana\tAna the Seed\t1\n");
    EXPECT_FALSE(exists(store + "/leaderboards/graveyard_timed_normal.tsv"));   // until the board is used
    const uint64_t board = find("graveyard_timed_normal");
    EXPECT_EQ(download(board, POnlineUserStats::REQUEST_GLOBAL, 1, 10), "Ana the Seed:1:900 bo:2:800");
    EXPECT_EQ(download(board, POnlineUserStats::REQUEST_FRIENDS, 0, 0), "Ana the Seed:1:900");
    EXPECT_EQ(modeOf(store + "/leaderboards/graveyard_timed_normal.tsv"), 0600u);

    temp.write("store/users.tsv", "ana\tAna the Store\t1\n");
    temp.write("seed/leaderboards/graveyard_timed_normal.tsv", "cy\t1\t1\n");
    ASSERT_TRUE(restart());
    EXPECT_EQ(download(find("graveyard_timed_normal"), POnlineUserStats::REQUEST_GLOBAL, 1, 10),
              "Ana the Store:1:900 bo:2:800");
}

// A store file that cannot be taken is reported with its path and line, kept beside as .bad (then .bad.1)
// and treated as missing; play goes on, and the next write makes a good file.
TEST_F(LocalStoreTest, DamagedStoreFilesAreSetAside) {
    const std::string board = "leaderboards/suburbia_defense_extreme.tsv";
    const struct {
        const char* what;
        std::string file;
        std::string content;
        std::string report;
    } cases[] = {
        {"cut users", "users.tsv", "ana\tAna\t1\nbo\tBo", "users.tsv:2: the last line has no end"},
        {"binary achievements", "achievements", std::string("Tutorial\n\x00\x01\x02\n", 13),
         "achievements:2: a zero byte"},
        {"a board with a bad score", board, "ana\t12x\t1\n", "suburbia_defense_extreme.tsv:1: the score"},
        {"a huge board", board, "", "suburbia_defense_extreme.tsv:0: larger than 16 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = temp.write("store/" + c.file, c.content);
        if (c.content.empty()) {
            ASSERT_EQ(truncate(path.c_str(), (off_t)(17u << 20)), 0);    // sparse: nothing is written
        }
        PrintCapture capture;
        ASSERT_TRUE(startLocal());
        find("suburbia_defense_extreme");
        EXPECT_NE(capture.output.find(c.report), std::string::npos) << capture.output;
        EXPECT_NE(capture.output.find("kept as " + path + ".bad"), std::string::npos) << capture.output;
        EXPECT_FALSE(exists(path));
        if (!c.content.empty()) {
            EXPECT_EQ(temp.read("store/" + c.file + ".bad"), c.content);
        }
        // Play goes on: the achievements and the board work from nothing.
        ASSERT_TRUE(POnline::userStats()->setAchievement("RedShirt"));
        ASSERT_TRUE(POnline::userStats()->storeStats());
        upload(find("suburbia_defense_extreme"), 10);
        EXPECT_EQ(listener.uploaded.success, 1);
        POnline::shutdown();
        std::filesystem::remove(store + "/achievements");
        std::filesystem::remove(store + "/" + board);
    }
    // A second damaged copy does not replace the first one set aside.
    temp.write("store/users.tsv", "x\n");
    PrintCapture capture;
    ASSERT_TRUE(startLocal());
    EXPECT_NE(capture.output.find("kept as " + store + "/users.tsv.bad.1"), std::string::npos)
        << capture.output;
    EXPECT_EQ(temp.read("store/users.tsv.bad"), "ana\tAna\t1\nbo\tBo");
}

// A save that cannot be written leaves the old file whole: here the file size limit cuts the write short.
TEST_F(LocalStoreTest, FailedWriteKeepsTheOldFile) {
    ASSERT_TRUE(startLocal());
    POnlineRemoteStorage* remote = POnline::remoteStorage();
    const std::string old(3000, 'o');
    ASSERT_TRUE(remote->fileWrite("GRX.SAV", old.data(), (uint32_t)old.size()));

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 1000;
    const sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string larger(5000, 'n');
    PrintCapture capture;
    const bool written = remote->fileWrite("GRX.SAV", larger.data(), (uint32_t)larger.size());
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_NE(capture.output.find("GRX.SAV was not written"), std::string::npos) << capture.output;
    EXPECT_EQ(temp.read("store/remote/GRX.SAV"), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store + "/remote"), {}), 1);   // no leftovers
}

// A save killed in its write (the file size limit's signal, a power cut) leaves its new file: the store
// removes such files from its folders when it opens, once they are older than the program, and says so.
TEST_F(LocalStoreTest, OpeningRemovesWhatUnfinishedWritesLeft) {
    const std::string old(3000, 'o');
    temp.write("store/remote/GRX.SAV", old);
    temp.write("store/remote/GRX.SAV.vrdx-new-x7QpZ2", std::string(1000, 'n'));
    temp.write("store/leaderboards/Level1.tsv.vrdx-new-Kq93aB", "");
    for (const char* name : {"store/remote/GRX.SAV.vrdx-new-x7QpZ2", "store/leaderboards/Level1.tsv.vrdx-new-Kq93aB"}) {
        const struct timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (temp.path + "/" + name).c_str(), hourAgo, 0), 0);
    }
    PrintCapture capture;
    ASSERT_TRUE(startLocal());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store + "/remote"), {}), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store + "/leaderboards"), {}), 0);
    EXPECT_EQ(temp.read("store/remote/GRX.SAV"), old);
    EXPECT_NE(capture.output.find("GRX.SAV.vrdx-new-x7QpZ2: removed"), std::string::npos) << capture.output;
}

// Remote files read at most the buffer; a shorter file fills only the start.
TEST_F(LocalStoreTest, RemoteFileReads) {
    ASSERT_TRUE(startLocal());
    POnlineRemoteStorage* remote = POnline::remoteStorage();
    EXPECT_FALSE(remote->fileExists("GRX.SAV"));
    temp.write("store/remote/GRX.SAV", "0123456789");
    EXPECT_TRUE(remote->fileExists("GRX.SAV"));
    char buffer[16];
    memset(buffer, '.', sizeof(buffer));
    EXPECT_EQ(remote->fileRead("GRX.SAV", buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 6), "0123..");
    EXPECT_EQ(remote->fileRead("GRX.SAV", buffer, sizeof(buffer)), 10);
    EXPECT_EQ(std::string(buffer, 12), "0123456789..");
    temp.write("outside", "secret");
    EXPECT_EQ(remote->fileRead("../outside", buffer, sizeof(buffer)), 0);
    EXPECT_FALSE(remote->fileExists("../outside"));
}

} // namespace
