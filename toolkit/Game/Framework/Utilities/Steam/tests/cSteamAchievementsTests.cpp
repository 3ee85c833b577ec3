/*
 * Drives cSteamAchievements against a fake game and the online services in memory mode, checking
 * which achievements reach the store, which medals and rewards the game is told to keep, and which
 * notices it receives. The services answer only when POnline::runCallbacks is called, so a test
 * makes its request, pumps, and then looks at the result. Achievements are observed in two places:
 * in the store itself and through IsUnlocked, which needs the statistics to have arrived. The last
 * two tests do without the fixture and start the services themselves, once over a local folder and
 * once offline.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/online/POnline.h"
#include "platform/online/POnlineMemory.h"
#include "platform/online/POnlineStore.h"
#include "testing/streams/TempFolder.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamAchievements.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamGameLink.h"

using namespace VRDX;
using VRDX::Testing::TempFolder;

namespace {

// The game as the achievements see it, with a log of what they told it.
struct FakeGame : cSteamGameLink {
    // 0 is the only mode in which these tests expect medals and rewards; 1 (co-operative) and 2
    // (versus) earn no medal.
    int32_t playersMode = 0;
    // 1 makes medal awards use the 22 challenges, 0 the 48 levels.
    int32_t levelKind = 0;
    int32_t levelIndex = 0;
    // 0 (casual) limits an award to bronze, so the default of 1 leaves the higher medals within
    // reach.
    int32_t difficulty = 1;
    bool levelsUnlockedSwitch = false;
    // Indexed by eCounter. Achievements 0, 7, 4, 5 and 6 depend on entries 0 to 4, in that order.
    uint32_t counters[5] = {};
    // 0 is no medal, then 1 bronze, 2 silver, 3 gold and 4 best.
    int32_t levelMedals[48] = {};
    int32_t challengeMedals[22] = {};
    bool levelRewards[48] = {};
    bool challengeRewards[22] = {};
    bool allLevels = false;
    bool allChallenges = false;
    int32_t lowestMedal = 0;                    // what AllMedalsAtLeast compares with
    std::vector<int32_t> notices;
    std::string messages;

    int32_t GetPlayersMode() override { return playersMode; }
    int32_t GetLevelKind() override { return levelKind; }
    int32_t GetLevelIndex() override { return levelIndex; }
    int32_t GetDifficulty() override { return difficulty; }
    bool AreAllLevelsUnlockedForDebug() override { return levelsUnlockedSwitch; }
    uint32_t GetCounter(eCounter counter) override { return counters[counter]; }
    // Indexes without a range check, so callers must stay within 48 levels and 22 challenges. The
    // out-of-table cases in MedalAwards rely on the index being rejected before it gets here.
    int32_t GetMedal(bool challenge, int32_t index) override {
        return challenge ? challengeMedals[index] : levelMedals[index];
    }
    void SetMedal(bool challenge, int32_t index, int32_t medal) override {
        (challenge ? challengeMedals : levelMedals)[index] = medal;
    }
    bool AllLevelsUnlocked() override { return allLevels; }
    bool AllChallengesUnlocked() override { return allChallenges; }
    // One number stands in for the player's worst medal: with lowestMedal 3, a question about 3
    // holds and one about 4 does not.
    bool AllMedalsAtLeast(int32_t medal) override { return lowestMedal >= medal; }
    bool IsRewardGiven(bool challenge, int32_t index) override {
        return challenge ? challengeRewards[index] : levelRewards[index];
    }
    void SetRewardGiven(bool challenge, int32_t index) override {
        (challenge ? challengeRewards : levelRewards)[index] = true;
    }
    // Notices are appended, duplicates included, so a reward given twice shows up as two entries.
    bool PushUnlockNotice(int32_t notice) override {
        notices.push_back(notice);
        return true;
    }
    void ShowMedalWon(int32_t medal) override {
        messages += "medal:" + std::to_string(medal) + ";";
    }
};

// Runs each test between POnline::init and POnline::shutdown with achievements attached to game.
// Statistics are not requested here; a test that needs them calls statsArrive.
struct AchievementsTest : ::testing::Test {
    void SetUp() override {
        ::setenv("GRX_ONLINE", "memory", 1);
        // GRX_ONLINE has to be set before this call, and memory() is asked for only after it has
        // succeeded.
        ASSERT_TRUE(POnline::init());
        memory = POnline::memory();
        achievements.SetGame(&game);
    }
    void TearDown() override {
        POnline::shutdown();
        ::unsetenv("GRX_ONLINE");
    }
    // The assertion inside ends only this helper on failure, not the calling test, which carries
    // on.
    void statsArrive() {
        achievements.RequestStats();
        POnline::runCallbacks();
        ASSERT_TRUE(achievements.IsStatsReady());
    }
    // Asks the store directly, because IsUnlocked answers false until the statistics have arrived,
    // even for an achievement already stored.
    bool stored(int32_t index) {
        return memory->getStore()->hasAchievement(cSteamAchievements::IDENTIFIERS[index]);
    }

    // Declared before achievements, so it is destroyed after the object that was given its
    // address.
    FakeGame game;
    cSteamAchievements achievements;
    POnlineMemory* memory = nullptr;
};

TEST_F(AchievementsTest, StatsAreReadyOnlyAfterTheNextPass) {
    // These start at values other than their cleared ones, so that the zeros and the false below
    // prove RequestStats resets them at once, before any answer.
    achievements.SetStreakCount(7);
    achievements.SetPaintFlag(true);
    achievements.SetLastDamage(3.0f);
    EXPECT_TRUE(achievements.RequestStats());
    EXPECT_EQ(achievements.GetStreakCount(), 0);
    EXPECT_FALSE(achievements.GetPaintFlag());
    EXPECT_EQ(achievements.GetLastDamage(), 0.0f);
    EXPECT_FALSE(achievements.IsStatsReady());
    POnline::runCallbacks();
    EXPECT_TRUE(achievements.IsStatsReady());
}

// Only this application's statistics with a success result count.
TEST_F(AchievementsTest, ForeignOrFailedStatsAreIgnored) {
    const struct {
        const char* what;
        uint32_t app;
        uint32_t high;
        int32_t result;
        bool loggedOff;
    } cases[] = {
        {"another application", POnline::APP_ID + 1, 0, 1, false},
        {"high bits", 0, 0x100, 1, false},
        {"result 2", 0, 0, 2, false},
        {"not logged on", 0, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All four faults are assigned in every pass, so that one case's fault cannot leak into
        // the next.
        memory->faults.statsAppId = c.app;
        memory->faults.statsHighBits = c.high;
        memory->faults.statsResult = c.result;
        memory->faults.loggedOff = c.loggedOff;
        // A new object per case, so readiness can come only from this case's own answer.
        cSteamAchievements fresh;
        fresh.RequestStats();
        POnline::runCallbacks();
        EXPECT_FALSE(fresh.IsStatsReady());
    }
    // Four cases minus the logged-off one, which never sends a request.
    EXPECT_EQ(memory->counters.requestStats, 3);    // none while logged off
}

// Before the statistics arrive every TryUnlock checks; afterwards an achieved one is left alone.
TEST_F(AchievementsTest, TryUnlockSkipsWhatIsAchieved) {
    // Without statistics the object cannot tell that 2 is achieved, so both calls go through and
    // both counters reach 2. The call after statsArrive leaves the count at 2.
    achievements.TryUnlock(0, 2);
    achievements.TryUnlock(0, 2);
    EXPECT_EQ(memory->counters.setAchievement, 2);
    EXPECT_EQ(memory->counters.storeStats, 2);
    EXPECT_TRUE(stored(2));
    EXPECT_FALSE(achievements.IsUnlocked(2));   // not before the statistics
    statsArrive();
    EXPECT_TRUE(achievements.IsUnlocked(2));
    achievements.TryUnlock(0, 2);
    EXPECT_EQ(memory->counters.setAchievement, 2);
    achievements.TryUnlock(1, 8);               // a flag other than 0 does nothing
    // Valid indices are 0 to 14. Outside them every call must do nothing: the mark of 9 is dropped
    // and reads back as 0.
    for (int32_t index : {-1, 15, 1000}) {
        achievements.TryUnlock(0, index);
        achievements.CheckAchievement(index);
        achievements.Unlock(index);
        EXPECT_FALSE(achievements.IsUnlocked(index));
        achievements.SetMark(index, 9);
        EXPECT_EQ(achievements.GetMark(index), 0);
    }
    EXPECT_EQ(memory->counters.setAchievement, 2);
    // 14 is the last valid index, so this mark is kept.
    achievements.SetMark(14, 9);
    EXPECT_EQ(achievements.GetMark(14), 9);
}

// Each condition, just short of holding and holding.
TEST_F(AchievementsTest, Conditions) {
    // The lambdas capture nothing, which lets them convert to plain function pointers; they reach
    // the game and the achievements through their parameters.
    struct Case {
        int32_t index;
        void (*fail)(FakeGame&, cSteamAchievements&);
        void (*hold)(FakeGame&, cSteamAchievements&);
    };
    // Each index appears once, because the store is not cleared between cases and a repeat would
    // already be stored when its fail step is checked. Index 3 also depends on the streak timer,
    // which is still 0 here, so only the count of 49 or 50 decides.
    const Case cases[] = {
        {0, [](FakeGame& g, cSteamAchievements&) { g.counters[0] = 99999; },
         [](FakeGame& g, cSteamAchievements&) { g.counters[0] = 100000; }},
        {1, [](FakeGame&, cSteamAchievements& a) { a.SetPaintFlag(false); },
         [](FakeGame&, cSteamAchievements& a) { a.SetPaintFlag(true); }},
        {3, [](FakeGame&, cSteamAchievements& a) { a.SetStreakCount(49); },
         [](FakeGame&, cSteamAchievements& a) { a.SetStreakCount(50); }},
        {4, [](FakeGame& g, cSteamAchievements&) { g.counters[2] = 999; },
         [](FakeGame& g, cSteamAchievements&) { g.counters[2] = 1000; }},
        {5, [](FakeGame& g, cSteamAchievements&) { g.counters[3] = 99; },
         [](FakeGame& g, cSteamAchievements&) { g.counters[3] = 100; }},
        {6, [](FakeGame& g, cSteamAchievements&) { g.counters[4] = 99; },
         [](FakeGame& g, cSteamAchievements&) { g.counters[4] = 100; }},
        {7, [](FakeGame& g, cSteamAchievements&) { g.counters[1] = 999; },
         [](FakeGame& g, cSteamAchievements&) { g.counters[1] = 1000; }},
        {9, [](FakeGame& g, cSteamAchievements&) { g.allLevels = false; },
         [](FakeGame& g, cSteamAchievements&) { g.allLevels = true; }},
        {10, [](FakeGame& g, cSteamAchievements&) { g.allLevels = true, g.allChallenges = false; },
         [](FakeGame& g, cSteamAchievements&) { g.allChallenges = true; }},
        {11, [](FakeGame& g, cSteamAchievements&) { g.lowestMedal = 0; },
         [](FakeGame& g, cSteamAchievements&) { g.lowestMedal = 1; }},
        {14, [](FakeGame& g, cSteamAchievements&) { g.lowestMedal = 3; },
         [](FakeGame& g, cSteamAchievements&) { g.lowestMedal = 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(cSteamAchievements::IDENTIFIERS[c.index]);
        // The fail step runs first: once an achievement is stored, a check that should be refused
        // could no longer be told apart.
        c.fail(game, achievements);
        achievements.CheckAchievement(c.index);
        EXPECT_FALSE(stored(c.index));
        c.hold(game, achievements);
        achievements.CheckAchievement(c.index);
        EXPECT_TRUE(stored(c.index));
    }
    // Without the game, only the conditions that do not read it hold.
    cSteamAchievements alone;
    alone.CheckAchievement(8);
    alone.CheckAchievement(13);
    EXPECT_TRUE(stored(8));
    EXPECT_FALSE(stored(13));
}

// The streak timer counts while the streak is 50 or more, stops at 30 seconds, and resets below 50;
// HotToTrot holds only within the 30 seconds.
TEST_F(AchievementsTest, StreakTimer) {
    achievements.SetStreakCount(50);
    achievements.UpdateComboTimer(20.0f);
    EXPECT_EQ(achievements.GetStreakTimer(), 20.0f);
    // The limit is tested before the time is added, so 20 + 15 overshoots to 35. The next update
    // finds the timer past 30 and adds nothing.
    achievements.UpdateComboTimer(15.0f);
    EXPECT_EQ(achievements.GetStreakTimer(), 35.0f);
    achievements.UpdateComboTimer(15.0f);
    EXPECT_EQ(achievements.GetStreakTimer(), 35.0f);
    // The streak of 50 is long enough, but the timer at 35 is past the 30 seconds.
    achievements.CheckAchievement(3);
    EXPECT_FALSE(stored(3));
    achievements.SetStreakCount(49);
    // A streak of 49 puts the timer back to 0, so returning to 50 makes the condition hold again.
    achievements.UpdateComboTimer(1.0f);
    EXPECT_EQ(achievements.GetStreakTimer(), 0.0f);
    achievements.SetStreakCount(50);
    achievements.CheckAchievement(3);
    EXPECT_TRUE(stored(3));
}

TEST_F(AchievementsTest, MedalAwards) {
    // The smallest results for medals 1 to 4. A result of 3000 is gold, while 999 earns nothing.
    const uint64_t bronze = 1000, silver = 2000, gold = 3000, best = 4000;
    // A medal won sends notice medal - 1 and tries achievement 10 + medal: gold gives notice 2 and
    // achievement 13. When nothing better than the stored medal is earned, messages and notices
    // stay empty.
    struct {
        const char* what;
        int32_t players, kind, difficulty, stored;
        uint64_t result;
        int32_t level;
        int32_t medal;                          // expected stored afterwards
        const char* messages;
        std::vector<int32_t> notices;
    } cases[] = {
        {"gold over silver", 0, 0, 1, 2, gold, 5, 3, "medal:3;", {2}},
        {"best", 0, 0, 2, 0, 9999, 5, 4, "medal:4;", {3}},
        {"casual earns bronze only", 0, 0, 0, 0, gold, 5, 1, "medal:1;", {0}},
        {"casual with bronze stored", 0, 0, 0, 1, gold, 5, 1, "", {}},
        {"not better than stored", 0, 0, 1, 3, gold, 5, 3, "", {}},
        {"below bronze", 0, 0, 1, 0, bronze - 1, 5, 0, "", {}},
        {"co-operative", 1, 0, 1, 0, gold, 5, 0, "", {}},
        {"versus", 2, 0, 1, 0, gold, 5, 0, "", {}},
        {"a challenge", 0, 1, 1, 0, silver, 21, 2, "medal:2;", {1}},
        {"a challenge out of the table", 0, 1, 1, 0, gold, 22, 0, "", {}},
        {"a level out of the table", 0, 0, 1, 0, gold, 48, 0, "", {}},
        {"a negative level", 0, 0, 1, 0, gold, -1, 0, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGame fresh;
        fresh.playersMode = c.players;
        fresh.levelKind = c.kind;
        fresh.difficulty = c.difficulty;
        // Keeps the test itself from indexing past the fake's arrays: challenge 22, level 48 and
        // level -1 have no entry to prepare or compare.
        const bool inTable = c.level >= 0 && c.level < (c.kind == 1 ? 22 : 48);
        if (inTable) {
            fresh.SetMedal(c.kind == 1, c.level, c.stored);
        }
        // With every medal at least 4, the condition of whichever medal achievement is tried
        // holds, so the attempt shows in setAchievement.
        fresh.lowestMedal = 4;
        achievements.SetGame(&fresh);
        // The counter runs on through all cases, so only its change belongs to this one.
        const int32_t setBefore = memory->counters.setAchievement;
        achievements.AwardLevelMedalAchievements({c.result, {bronze, silver, gold, best}, c.level});
        if (inTable) {
            EXPECT_EQ(fresh.GetMedal(c.kind == 1, c.level), c.medal);
        }
        EXPECT_EQ(fresh.messages, c.messages);
        EXPECT_EQ(fresh.notices, c.notices);
        // The medal's achievement (10 + medal) was tried.
        EXPECT_EQ(memory->counters.setAchievement - setBefore, c.notices.empty() ? 0 : 1);
        if (!c.notices.empty()) {
            EXPECT_TRUE(stored(10 + c.medal));
        }
    }
    // The last fresh game is gone by now, so achievements must be pointed at a living one again.
    achievements.SetGame(&game);
}

TEST_F(AchievementsTest, LevelCompletionRewards) {
    // Indexed by level; -1 means no reward. The fourth level of each group of four gives none, nor
    // do levels 20 to 23. Level 4 gives 10 and level 17 gives 20.
    const int32_t notices[] = {7,  8,  9,  -1, 10, 11, 12, -1, 13, 14, 15, -1,
                               16, 17, 18, -1, 19, 20, 21, -1, -1, -1, -1, -1};
    for (int32_t level = 0; level < 24; level++) {
        SCOPED_TRACE(level);
        game.levelIndex = level;
        game.levelMedals[level] = 1;
        game.notices.clear();
        achievements.UnlockLevelCompletionRewards();
        // The first call marked the reward as given in the game, so this one must add no second
        // notice.
        achievements.UnlockLevelCompletionRewards();     // once only
        EXPECT_EQ(game.notices,
                  notices[level] < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{notices[level]});
    }
    // No medal, the developer switch or a co-operative game: nothing.
    FakeGame other;
    achievements.SetGame(&other);
    // Level 4 is one that does give a reward, so each empty result below comes from the blocking
    // condition alone.
    other.levelIndex = 4;
    achievements.UnlockLevelCompletionRewards();
    other.levelMedals[4] = 2;
    other.levelsUnlockedSwitch = true;
    achievements.UnlockLevelCompletionRewards();
    other.levelsUnlockedSwitch = false;
    other.playersMode = 1;
    achievements.UnlockLevelCompletionRewards();
    EXPECT_TRUE(other.notices.empty());
    // A reward given checks Tourist and FriendOfVorur.
    other.playersMode = 0;
    // Only the levels are all unlocked, not the challenges, so 9 is stored and 10 is not.
    other.allLevels = true;
    achievements.UnlockLevelCompletionRewards();
    EXPECT_EQ(other.notices, std::vector<int32_t>{10});
    EXPECT_TRUE(stored(9));
    EXPECT_FALSE(stored(10));
    achievements.SetGame(&game);
}

// Challenges 0 to 8 give notices 23 to 31, and 9 to 11 give none. levelKind stays 0 throughout, so
// the challenge medals are used whatever the kind says.
TEST_F(AchievementsTest, ChallengeCompletionRewards) {
    for (int32_t challenge = 0; challenge < 12; challenge++) {
        game.levelIndex = challenge;
        game.challengeMedals[challenge < 22 ? challenge : 0] = 1;
        game.notices.clear();
        achievements.UnlockChallengeCompletionRewards();
        achievements.UnlockChallengeCompletionRewards();
        EXPECT_EQ(game.notices, challenge < 9 ? std::vector<int32_t>{23 + challenge} : std::vector<int32_t>{})
            << challenge;
    }
    // FriendOfVorur is checked whatever the challenge gave.
    game.allLevels = true;
    game.allChallenges = true;
    game.levelIndex = 11;
    achievements.UnlockChallengeCompletionRewards();
    EXPECT_TRUE(stored(10));
}

// Achievements are kept in the local store and read back by the next run.
TEST(AchievementsStoreTest, AchievementsSurviveARestart) {
    TempFolder temp;
    ::setenv("GRX_ONLINE", ("local:" + temp.path).c_str(), 1);
    cSteamAchievements achievements;
    ASSERT_TRUE(POnline::init());
    achievements.TryUnlock(0, 8);
    POnline::shutdown();
    // Read after shutdown: the local store's file holds one identifier per line, here that of
    // index 8.
    EXPECT_EQ(temp.read("achievements"), "Tutorial\n");

    ASSERT_TRUE(POnline::init());
    // The same object serves both runs, yet it knows nothing of the stored achievement until the
    // statistics are requested and pumped.
    EXPECT_FALSE(achievements.IsUnlocked(8));
    achievements.RequestStats();
    POnline::runCallbacks();
    EXPECT_TRUE(achievements.IsUnlocked(8));
    EXPECT_FALSE(achievements.IsUnlocked(2));
    POnline::shutdown();
    ::unsetenv("GRX_ONLINE");
}

// Offline: nothing is asked, nothing is ready, and unlocking does nothing.
TEST(AchievementsOfflineTest, NothingHappens) {
    ::setenv("GRX_ONLINE", "offline", 1);
    EXPECT_FALSE(POnline::init());
    cSteamAchievements achievements;
    // Returns true even though the services did not start, so the result does not say that
    // statistics will come; IsStatsReady does.
    EXPECT_TRUE(achievements.RequestStats());
    POnline::runCallbacks();
    EXPECT_FALSE(achievements.IsStatsReady());
    achievements.TryUnlock(0, 2);
    EXPECT_FALSE(achievements.IsUnlocked(2));
    ::unsetenv("GRX_ONLINE");
}

} // namespace
