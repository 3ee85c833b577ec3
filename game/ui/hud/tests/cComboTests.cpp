// Combos without drawing: the card's timer, reward, count-up and fade, the panel's slots, scoring and queue,
// the combo medals and the medal pop-up, over the recording roster, a progress record, an achievements
// service with a counting game link and a recording screen manager.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/core/flow/cStateMachine.h"
#include "game/core/save/cProfile.h"
#include "game/core/services/cHudMessages.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/ui/cUIImageLists.h"
#include "game/ui/cUIResources.h"
#include "game/ui/cUITweakables.h"
#include "game/ui/hud/cComboPanel.h"
#include "game/ui/hud/cMedalPopup.h"
#include "game/ui/screens/cUIScreen.h"
#include "testing/game/cRecordingRoles.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamAchievements.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamGameLink.h"
#include "toolkit/Game/Framework/Utilities/Strings/cTkStringTable.h"

namespace {

// At 50 frames a second the times in the tests come to whole frames: 0.1 s is 5 frames, 4.9 s is
// 245.
constexpr float FRAME = 0.02f;

// The sounds the HUD plays, in order.
class SoundLog final : public cUIScreenEnvironment {
public:
    void PlaySound(const char* event) override { sounds.push_back(event); }
    bool GetChar(char*) override { return false; }
    int Count(const std::string& event) const {
        int n = 0;
        for (const std::string& sound : sounds) {
            n += sound == event ? 1 : 0;
        }
        return n;
    }
    std::vector<std::string> sounds;
};

// The screen manager as the combos see it: the messages sent to it.
class MessageLog final : public cStateMachine {
public:
    // Only the number is kept, in the order of arrival, so a test can check both which messages
    // came and how many.
    void HandleMessage(uint32_t message, uintptr_t param) override {
        messages.push_back(message);
        (void)param;
    }
    std::vector<uint32_t> messages;
};

// A game link whose counters the achievements read; counts the reads of the chainsaw counter (achievement 6).
class CountingGameLink final : public cSteamGameLink {
public:
    int32_t GetPlayersMode() override { return 0; }
    int32_t GetLevelKind() override { return 0; }
    int32_t GetLevelIndex() override { return 0; }
    int32_t GetDifficulty() override { return 1; }
    bool AreAllLevelsUnlockedForDebug() override { return false; }
    uint32_t GetCounter(eCounter counter) override {
        // A read of this counter is the sign that the achievement was tried. The answer stays 0
        // for each counter, so the tests judge by the number of reads.
        chainsawReads += counter == COUNTER_TEXAS_STYLE ? 1 : 0;
        return 0;
    }
    int32_t GetMedal(bool, int32_t) override { return 0; }
    void SetMedal(bool, int32_t, int32_t) override {}
    bool AllLevelsUnlocked() override { return false; }
    bool AllChallengesUnlocked() override { return false; }
    bool AllMedalsAtLeast(int32_t) override { return false; }
    bool IsRewardGiven(bool, int32_t) override { return false; }
    void SetRewardGiven(bool, int32_t) override {}
    bool PushUnlockNotice(int32_t) override { return true; }
    void ShowMedalWon(int32_t) override {}

    int chainsawReads = 0;
};

// One kind's five tweakables, by kind.
struct KindTweakables {
    cTweakable* bonus;
    cTweakable* reward;
    cTweakable* target;
    cTweakable* decay;
    cTweakable* add;
};

// SetKind indexes this table by kind, so the rows must stand in the order of the combo kinds and
// the columns in the order of KindTweakables. A missing row would leave null pointers behind.
const KindTweakables KIND_TWEAKABLES[COMBO_KIND_COUNT] = {
    {&tweak::iBonusScoreKillCount, &tweak::iComboRewardScoreKillCount, &tweak::fComboMaxTimeTargetKillCount,
     &tweak::fDecayTimeKillCount, &tweak::fComboAddTimeKillCount},
    {&tweak::iBonusScoreBaseballBat, &tweak::iComboRewardScoreBaseballBat,
     &tweak::fComboMaxTimeTargetBaseballBat,
     &tweak::fDecayTimeBaseballBat, &tweak::fComboAddTimeBaseballBat},
    {&tweak::iBonusScoreCricketBat, &tweak::iComboRewardScoreCricketBat,
     &tweak::fComboMaxTimeTargetCricketBat,
     &tweak::fDecayTimeCricketBat, &tweak::fComboAddTimeCricketBat},
    {&tweak::iBonusScoreChainsaw, &tweak::iComboRewardScoreChainsaw, &tweak::fComboMaxTimeTargetChainsaw,
     &tweak::fDecayTimeChainsaw, &tweak::fComboAddTimeChainsaw},
    {&tweak::iBonusScoreGatling, &tweak::iComboRewardScoreGatling, &tweak::fComboMaxTimeTargetGatling,
     &tweak::fDecayTimeGatling, &tweak::fComboAddTimeGatling},
    {&tweak::iBonusScoreLawnmower, &tweak::iComboRewardScoreLawnmower, &tweak::fComboMaxTimeTargetLawnmower,
     &tweak::fDecayTimeLawnmower, &tweak::fComboAddTimeLawnmower},
    {&tweak::iBonusScorePistol, &tweak::iComboRewardScorePistol, &tweak::fComboMaxTimeTargetPistol,
     &tweak::fDecayTimePistol, &tweak::fComboAddTimePistol},
    {&tweak::iBonusScoreShotgun, &tweak::iComboRewardScoreShotgun, &tweak::fComboMaxTimeTargetShotgun,
     &tweak::fDecayTimeShotgun, &tweak::fComboAddTimeShotgun},
    {&tweak::iBonusScoreUzi, &tweak::iComboRewardScoreUzi, &tweak::fComboMaxTimeTargetUzi,
     &tweak::fDecayTimeUzi,
     &tweak::fComboAddTimeUzi},
};

// A string table image: texts by number (the others empty), keys 1.. ascending.
std::vector<uint16_t> StringTableImage(const std::vector<std::u16string>& texts) {
    // Builds the image in four parts: a count and a zero, n keys, n offsets, then the texts. The
    // header takes 8 bytes and keys and offsets 4 bytes each per text, so the texts start at byte
    // 8 + 8n.
    const uint32_t n = (uint32_t)texts.size();
    std::vector<uint16_t> words;
    // Splits a 32-bit value into two 16-bit units, low half first.
    auto put = [&](uint32_t value) {
        words.push_back((uint16_t)(value & 0xFFFF));
        words.push_back((uint16_t)(value >> 16));
    };
    put(n);
    put(0);
    for (uint32_t i = 0; i < n; ++i) {
        put(i + 1);
    }
    std::vector<uint32_t> offsets;
    std::vector<uint16_t> strings;
    const uint32_t stringArea = 8 + 8 * n;
    for (const std::u16string& text : texts) {
        // Offsets are stored 4n less than the byte position in the image. With the two texts "A"
        // and "", n is 2 and the texts start at byte 24: the first offset is 24 + 0 - 8 = 16, the
        // second 24 + 4 - 8 = 20.
        offsets.push_back(stringArea + 2 * (uint32_t)strings.size() - 4 * n);
        strings.insert(strings.end(), text.begin(), text.end());
        // The closing zero is added for an empty text too, so each text has a position of its own.
        strings.push_back(0);
    }
    for (uint32_t offset : offsets) {
        put(offset);
    }
    words.insert(words.end(), strings.begin(), strings.end());
    return words;
}

class Combos : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < UI_TWEAKABLE_COUNT; ++i) {
            UI_TWEAKABLES[i]->Reset();
        }
        // The chainsaw test changes this flag, and a leftover true would keep later combos from
        // trying the achievement.
        tweak::bIsTutorial.Reset();
        roster.players[0].live = true;
        roster.players[1].live = true;
        // Gives the player a name in the log, so score entries can be compared as fixed text such
        // as "AddScore player0 100".
        log.Label(roster.GetPlayer(0), "player0");
        profile.ResetProgress();
        achievements.SetGame(&game);
        links.roster = &roster;
        links.profile = &profile;
        links.achievements = &achievements;
        links.screens = &screens;
        links.gameOver = &gameOver;
        links.settings = &settings;
    }
    void TearDown() override {
        panel.ReleaseResources();
        for (int i = 0; i < UI_TWEAKABLE_COUNT; ++i) {
            UI_TWEAKABLES[i]->Reset();
        }
        tweak::bIsTutorial.Reset();
    }
    // A kind's timing before the panel is set up.
    static void SetKind(int32_t kind, float target, float add, float decay) {
        // A card's fill is its timer divided by the target, and a kill puts the add time on the
        // timer. With target 10, add 5 and decay 1, one kill fills 0.5 of the bar and runs out
        // after 5 seconds.
        KIND_TWEAKABLES[kind].target->SetFloat(target, false);
        KIND_TWEAKABLES[kind].add->SetFloat(add, false);
        KIND_TWEAKABLES[kind].decay->SetFloat(decay, false);
    }
    // The links are bound first so that they are in place when Init sets the panel up for its
    // player. A test may call this again to set the same panel up after changing tweakables.
    void Start(int32_t player = 0) {
        panel.Bind(links);
        panel.Init(player, {&sounds});
    }
    // Frames of the HUD: the panel's update, then its draw.
    void Run(float seconds) {
        // Rounded, not cut: a quotient such as 4.9 / 0.02 may come out just under 245 in floating
        // point, and cutting would then lose a frame.
        const int frames = (int)std::lround(seconds / FRAME);
        for (int i = 0; i < frames; ++i) {
            panel.Update(FRAME);
            panel.Render();
        }
    }
    // An entry holds the player, the points, the position and a last number. An empty list means
    // that nobody has been given points.
    std::vector<std::string> Scores() const { return log.Starting("AddScore"); }

    cCallLog log;
    cRecordingRoster roster{log};
    cProfile profile;
    CountingGameLink game;
    cSteamAchievements achievements;
    MessageLog screens;
    SoundLog sounds;
    uint8_t gameOver = 0;
    cGameSettings settings;
    cComboLinks links;
    cComboPanel panel;
};

// The cards do take slots here, one for each kind, but stay hidden and leave without sound, score
// or message.
TEST_F(Combos, WithTheDefaultTargetsNoCardIsShownAndNothingIsAdded) {
    Start();
    for (int32_t kind = 0; kind < COMBO_KIND_COUNT; ++kind) {
        panel.ReportKill(kind);
    }
    EXPECT_EQ(panel.CountCards(), COMBO_KIND_COUNT);
    // 300 frames are 6 seconds, and the check runs on each of them so that a card shown for a
    // single frame is caught too.
    for (int frame = 0; frame < 300; ++frame) {
        panel.Update(FRAME);
        panel.Render();
        for (int32_t kind = 0; kind < COMBO_KIND_COUNT; ++kind) {
            ASSERT_FALSE(panel.GetCard(kind).IsShown()) << "kind " << kind << " frame " << frame;
            // A kind without a target fills nothing: never the quotient of 0 by 0.
            ASSERT_EQ(panel.GetCard(kind).GetFill(), 0.0f);
        }
    }
    EXPECT_EQ(panel.CountCards(), 0);
    EXPECT_TRUE(Scores().empty());
    EXPECT_EQ(sounds.Count("ComboTickerStart"), 0);
    EXPECT_TRUE(screens.messages.empty());
}

TEST_F(Combos, OneKillTicksIsShownFiveSecondsCountsUpAndAddsItsScoreOnce) {
    SetKind(COMBO_ANY_KILL, 10.0f, 5.0f, 1.0f);
    Start();
    panel.ReportKill(COMBO_ANY_KILL);
    const cComboCard& card = panel.GetCard(COMBO_ANY_KILL);
    EXPECT_TRUE(card.IsShown());                // f = 0.5 > 0.1
    EXPECT_FLOAT_EQ(card.GetPeak(), 0.5f);
    EXPECT_EQ(sounds.Count("ComboTickerStart"), 1);
    // After 245 frames about 0.1 s of the 5 is left, and 0.1 / 10 gives the fill of 0.01.
    Run(4.9f);
    EXPECT_FALSE(card.Has(cComboCard::FLAG_ENDED));
    EXPECT_NEAR(card.GetFill(), 0.01f, 1e-3f);
    EXPECT_FLOAT_EQ(panel.GetSlot(0).y, 120.0f);
    // Ten more frames make 5.1 s, which takes the timer past its end and leaves a few frames of
    // counting up.
    Run(0.2f);
    EXPECT_TRUE(card.Has(cComboCard::FLAG_ENDED));
    EXPECT_TRUE(card.Has(cComboCard::FLAG_COUNTING));
    // The bonus comes from the highest fill the card reached, 0.5, and not from the present fill,
    // which has run down by now.
    EXPECT_EQ(card.GetBonus(), 100);            // cut(200 x 0.5)
    const float ended = card.GetTimer();
    panel.ReportKill(COMBO_ANY_KILL);           // an ended combo takes no more kills
    EXPECT_EQ(card.GetTimer(), ended);
    EXPECT_EQ(panel.CountCards(), 1);
    Run(0.6f);                                  // counting up: max(1, cut(100 x dt / 0.7)) a frame
    // With 0.02 s frames the step is cut(100 x 0.02 / 0.7) = 2, so the full 100 takes 50 frames.
    // About 35 have counted by now, which puts the shown score near 70.
    EXPECT_GT(card.GetShownScore(), 50);
    EXPECT_LT(card.GetShownScore(), 100);
    EXPECT_TRUE(Scores().empty());
    Run(0.8f);                                  // past 0.7 + 0.7 after the end
    EXPECT_EQ(card.GetShownScore(), 100);
    EXPECT_EQ(std::u16string(card.GetText()), u"100");
    // The height is the middle of the card's row: slot 0 lies at 120 and rows are 49 apart, so 120
    // + 24.5 = 144.5.
    EXPECT_EQ(Scores(), std::vector<std::string>{"AddScore player0 100 (90,144.5,0) 0"});
    EXPECT_TRUE(card.Has(cComboCard::FLAG_FADING));
    Run(1.0f);
    EXPECT_EQ(panel.CountCards(), 0);
    // The card has faded and left its slot, and leaving must not add the score a second time.
    EXPECT_EQ(Scores().size(), 1u);
    EXPECT_EQ(roster.players[0].score, 100u);
}

// The count-up adds max(1, cut(B dt / kfCalculateScoreTime)) a frame and stops at B: with
// B = cut(10 x 0.5) = 5 every frame adds 1.
TEST_F(Combos, TheCountUpAddsAtLeastOneAFrameAndStopsAtTheBonus) {
    SetKind(COMBO_ANY_KILL, 10.0f, 5.0f, 1.0f);
    // The step would be cut(5 x 0.02 / 0.7) = 0, so the count would stand still without the
    // minimum of 1.
    KIND_TWEAKABLES[COMBO_ANY_KILL].bonus->SetInt(10, false);
    Start();
    panel.ReportKill(COMBO_ANY_KILL);
    const cComboCard& card = panel.GetCard(COMBO_ANY_KILL);
    int frames = 0;
    // Goes one frame at a time to stop on the very frame the combo ends, since the next checks
    // count frames from there. The limit of 1000 keeps a card that fails to end from hanging the
    // test.
    while (!card.Has(cComboCard::FLAG_ENDED) && frames < 1000) {
        Run(FRAME);
        ++frames;
    }
    EXPECT_EQ(card.GetBonus(), 5);
    EXPECT_EQ(card.GetShownScore(), 1);         // the frame it ended counts already
    Run(2 * FRAME);
    EXPECT_EQ(card.GetShownScore(), 3);
    // Ten further steps of 1 would reach 13, so a result of 5 shows that the count is held at the
    // bonus.
    Run(10 * FRAME);
    EXPECT_EQ(card.GetShownScore(), 5);
    EXPECT_EQ(std::u16string(card.GetText()), u"5");
}

TEST_F(Combos, ARewardAtOnceEndsAFifthOfASecondLaterAndIsWorthBonusTimesPeakPlusTheReward) {
    // One kill adds 12 against a target of 10, so the card is past full at once with a peak of
    // 1.2.
    SetKind(COMBO_SHOTGUN, 10.0f, 12.0f, 1.0f);
    Start();
    panel.ReportKill(COMBO_SHOTGUN);
    const cComboCard& card = panel.GetCard(COMBO_SHOTGUN);
    EXPECT_FLOAT_EQ(card.GetPeak(), 1.2f);
    // The reward is given by the panel's update, not by the kill report, so one frame must pass
    // before it can be seen.
    Run(FRAME);
    EXPECT_TRUE(card.Has(cComboCard::FLAG_REWARDED));
    EXPECT_FALSE(card.IsWaiting());
    // The badge takes 0.1 s to fly in, so after one frame its alpha is 0.02 / 0.1 = 0.2.
    EXPECT_NEAR(card.GetNameText().GetAlpha(), 0.2f, 1e-5f);            // the badge flies in
    EXPECT_EQ(sounds.Count("HUDReward"), 1);
    EXPECT_EQ(screens.messages, std::vector<uint32_t>{13u});
    EXPECT_EQ(roster.players[0].comboCounts[COMBO_SHOTGUN], 1);
    EXPECT_EQ(profile.GetNineCounter(COMBO_SHOTGUN), 1);
    EXPECT_EQ(std::u16string(card.GetNameText().GetText()), u"");      // no string table: the name is empty
    Run(0.06f);
    EXPECT_FALSE(card.Has(cComboCard::FLAG_ENDED));
    // This makes 0.16 s since the kill. The timer began at 12 s, so an end this early can only
    // come from the reward.
    Run(0.08f);                                 // 0.1 s after the reward the timer is forced below 0
    EXPECT_TRUE(card.Has(cComboCard::FLAG_ENDED));
    EXPECT_EQ(card.GetNameText().GetAlpha(), 1.0f);                     // and has landed
    EXPECT_EQ(card.GetScore(), 2240);           // cut(200 x 1.2) + 2000
    // Counting takes 0.7 s and the doubled hold 1.4 s, so the score falls due about 2.1 s after
    // the end. This run stops just short of that, and the next 0.4 s goes past it.
    Run(1.9f);                                  // the result is held twice as long after a reward
    EXPECT_TRUE(Scores().empty());
    Run(0.4f);
    EXPECT_EQ(Scores(), std::vector<std::string>{"AddScore player0 2240 (90,144.5,0) 0"});
    EXPECT_EQ(std::u16string(card.GetText()), u"2240");
    Run(1.0f);
    EXPECT_EQ(panel.CountCards(), 0);
    EXPECT_EQ(screens.messages.size(), 1u);
}

TEST_F(Combos, ASecondRewardWaitsFrozenUntilTheFirstHasFadedThenResumes) {
    SetKind(COMBO_PISTOL, 10.0f, 12.0f, 1.0f);
    SetKind(COMBO_UZI, 10.0f, 12.0f, 1.0f);
    Start();
    panel.ReportKill(COMBO_PISTOL);
    // The pistol must be rewarded a frame before the uzi's kill, so that it stands first in the
    // queue.
    Run(FRAME);
    panel.ReportKill(COMBO_UZI);
    Run(FRAME);
    const cComboCard& first = panel.GetCard(COMBO_PISTOL);
    const cComboCard& second = panel.GetCard(COMBO_UZI);
    ASSERT_TRUE(second.Has(cComboCard::FLAG_REWARDED));
    EXPECT_TRUE(second.IsWaiting());
    EXPECT_FALSE(first.IsWaiting());
    EXPECT_EQ(panel.GetQueued(0), &first);
    EXPECT_EQ(panel.GetQueued(1), &second);
    EXPECT_EQ(screens.messages.size(), 2u);     // each reward is told at once
    const float frozen = second.GetTimer();
    panel.ReportKill(COMBO_UZI);                // a waiting card takes no kills
    EXPECT_EQ(second.GetTimer(), frozen);
    int frames = 0;
    // Steps the panel by hand, because the frozen timer is checked before each frame and the loop
    // must stop on the frame the first card has faded.
    while (!first.HasFaded() && frames < 500) {
        ASSERT_EQ(second.GetTimer(), frozen);
        ASSERT_FALSE(second.Has(cComboCard::FLAG_ENDED));
        panel.Update(FRAME);
        panel.Render();
        ++frames;
    }
    ASSERT_TRUE(first.HasFaded());
    EXPECT_FALSE(second.IsWaiting());           // the queue moved on in the same frame
    EXPECT_EQ(panel.GetQueued(0), &second);
    // Once at the head of the queue the second card ends as quickly as a first one would; had its
    // timer merely resumed, it would still have nearly 12 s to run.
    Run(0.2f);
    EXPECT_TRUE(second.Has(cComboCard::FLAG_ENDED));
    Run(4.0f);
    // Both entries have the height 144.5: the uzi's card started in slot 1 but had moved up to
    // slot 0 before it was scored.
    EXPECT_EQ(Scores(), (std::vector<std::string>{"AddScore player0 2240 (90,144.5,0) 0",
                                                  "AddScore player0 2240 (90,144.5,0) 0"}));
    EXPECT_EQ(panel.CountCards(), 0);
    EXPECT_EQ(panel.GetQueued(0), nullptr);
}

TEST_F(Combos, AChainsawComboTriesItsAchievementOncePerComboAndNeverInATutorial) {
    SetKind(COMBO_CHAINSAW, 10.0f, 2.0f, 1.0f);
    struct Case {
        bool tutorial;
        int expected;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
        tweak::bIsTutorial.SetBool(c.tutorial, false);
        game.chainsawReads = 0;
        // The counter is cleared for each case, since the expected value is counted from zero.
        profile.ResetProgress();
        Start();
        for (int combo = 0; combo < 2; ++combo) {
            for (int kill = 0; kill < 3; ++kill) {
                panel.ReportKill(COMBO_CHAINSAW);
                Run(0.1f);
            }
            // About 5.7 s of timer are left, then 1.4 s of counting and holding and the fade, so
            // 10 s is enough to empty the slot.
            Run(10.0f);                         // ended, scored and gone
            EXPECT_EQ(panel.CountCards(), 0);
            // Grows by one with each combo, to 1 and then 2, and stays 0 in the tutorial.
            EXPECT_EQ(game.chainsawReads, c.expected * (combo + 1)) << "tutorial " << c.tutorial;
            EXPECT_EQ((int)profile.GetCounter(cSteamGameLink::COUNTER_TEXAS_STYLE), c.expected * (combo + 1));
        }
    }
    // Another kind's combo counts towards nothing.
    tweak::bIsTutorial.SetBool(false, false);
    // Same timing as the chainsaw, so only the kind can make the difference.
    SetKind(COMBO_LAWNMOWER, 10.0f, 2.0f, 1.0f);
    game.chainsawReads = 0;
    Start();
    panel.ReportKill(COMBO_LAWNMOWER);
    // Shows that the kill was taken; without this the zero reads below would prove nothing.
    EXPECT_TRUE(panel.GetCard(COMBO_LAWNMOWER).IsShown());
    EXPECT_EQ(game.chainsawReads, 0);
}

TEST_F(Combos, RewardsRaiseTheKindsComboMedalAtItsThresholdsAndNeverLowerIt) {
    struct Step {
        int rewards;                            // the count after this reward
        int32_t medal;
    };
    // The counts must rise from step to step. Each one stands on or just beside a threshold: 20,
    // 40, 70 and 100 rewards give medals 1 to 4.
    const Step steps[] = {{1, 0},  {19, 0}, {20, 1}, {21, 1}, {39, 1},
                          {40, 2}, {69, 2}, {70, 3}, {99, 3}, {100, 4}};
    int given = 0;
    for (const Step& step : steps) {
        int32_t medal = 0;
        // The count carries over between steps, so only the difference is added: the step to 19
        // gives 18 more rewards. The medal checked is the answer to the last of them.
        while (given < step.rewards) {
            medal = RecordComboReward(profile, COMBO_PISTOL);
            ++given;
        }
        EXPECT_EQ(medal, step.medal) << step.rewards << " rewards";
        EXPECT_EQ(profile.GetThirdMedal(COMBO_PISTOL), step.medal);
    }
    EXPECT_EQ(profile.GetNineCounter(COMBO_PISTOL), 100);
    EXPECT_EQ(profile.GetThirdMedal(COMBO_SHOTGUN), 0);
    tweak::kiComboDev.SetInt(1000, false);      // higher thresholds later do not take a medal back
    // This is reward 101, below the raised threshold of 1000, yet the answer is still the medal
    // held.
    EXPECT_EQ(RecordComboReward(profile, COMBO_PISTOL), 4);
    // A kind one past the last is answered with 0.
    EXPECT_EQ(RecordComboReward(profile, COMBO_KIND_COUNT), 0);

    // A reward on the panel goes the same way: the 20th of the kind gives bronze.
    for (int i = 0; i < 19; ++i) {
        (void)profile.IncrementNineCounter(COMBO_GATLING_GUN);
    }
    // An add time above the target lets one kill earn the reward, the 20th after the 19 already
    // counted.
    SetKind(COMBO_GATLING_GUN, 10.0f, 12.0f, 1.0f);
    Start();
    panel.ReportKill(COMBO_GATLING_GUN);
    Run(FRAME);
    EXPECT_EQ(profile.GetThirdMedal(COMBO_GATLING_GUN), 1);
}

// Three cards; the pistol's ends first, is scored and is then in slot 1 when slot 0 is removed: it moves up
// with its scored mark, so it is not scored again, and the rows are drawn at y and y + 49.
TEST_F(Combos, RemovingSlotZeroClosesUpTheSlotsWithTheirScoredMarks) {
    // The three add times set the order of ending: pistol after 2 s, shotgun after 5 s, any-kill
    // after 9 s.
    SetKind(COMBO_ANY_KILL, 10.0f, 9.0f, 1.0f);
    SetKind(COMBO_PISTOL, 10.0f, 2.0f, 1.0f);
    SetKind(COMBO_SHOTGUN, 10.0f, 5.0f, 1.0f);
    Start();
    panel.ReportKill(COMBO_ANY_KILL);
    panel.ReportKill(COMBO_PISTOL);
    panel.ReportKill(COMBO_SHOTGUN);
    // The slots get their row heights when the panel is drawn, so it is drawn once before they are
    // read: 120, 120 + 49 and 120 + 98.
    panel.Render();
    EXPECT_FLOAT_EQ(panel.GetSlot(0).y, 120.0f);
    EXPECT_FLOAT_EQ(panel.GetSlot(1).y, 169.0f);
    EXPECT_FLOAT_EQ(panel.GetSlot(2).y, 218.0f);
    // The pistol ends at 2 s and is scored 1.4 s later, at 3.4 s. Stopping at 3.5 s catches it
    // scored but still fading in its slot.
    Run(3.5f);
    ASSERT_EQ(panel.GetSlot(1).pCard, &panel.GetCard(COMBO_PISTOL));
    ASSERT_EQ(panel.GetSlot(1).scored, 1);
    // The peak was 2 / 10, so the bonus is 200 x 0.2 = 40. Slot 1 lies at 169, and 169 + 24.5
    // gives the height.
    EXPECT_EQ(Scores(), std::vector<std::string>{"AddScore player0 40 (90,193.5,0) 0"});

    panel.RemoveSlot(0);
    EXPECT_EQ(panel.GetSlot(0).pCard, &panel.GetCard(COMBO_PISTOL));
    EXPECT_EQ(panel.GetSlot(0).scored, 1);
    EXPECT_EQ(panel.GetSlot(1).pCard, &panel.GetCard(COMBO_SHOTGUN));
    EXPECT_EQ(panel.GetSlot(1).scored, 0);
    EXPECT_EQ(panel.GetSlot(2).pCard, nullptr);
    // Removal also clears the card itself, so its flags do not carry over into that kind's next
    // combo.
    EXPECT_EQ(panel.GetCard(COMBO_ANY_KILL).GetFlags(), 0);
    EXPECT_TRUE(panel.GetCard(COMBO_ANY_KILL).IsReleased());
    panel.Render();
    EXPECT_FLOAT_EQ(panel.GetCard(COMBO_PISTOL).GetRowY(), 120.0f);
    EXPECT_FLOAT_EQ(panel.GetCard(COMBO_SHOTGUN).GetRowY(), 169.0f);

    Run(10.0f);
    // The pistol's entry is still there just once, so its mark moved with it. The shotgun is
    // scored at 144.5 because the pistol had left by then and it had moved up to slot 0. The
    // removed any-kill card adds nothing.
    EXPECT_EQ(Scores(), (std::vector<std::string>{"AddScore player0 40 (90,193.5,0) 0",
                                                  "AddScore player0 100 (90,144.5,0) 0"}));
    EXPECT_EQ(panel.CountCards(), 0);
}

TEST_F(Combos, ClearAllAndTheGameOverMarkEmptyEverySlot) {
    for (int32_t kind : {(int32_t)COMBO_ANY_KILL, (int32_t)COMBO_PISTOL, (int32_t)COMBO_SHOTGUN}) {
        SetKind(kind, 10.0f, 5.0f, 1.0f);
    }
    Start();
    // Game over has to be the second round, as the mark is not taken back and would empty the
    // slots of any round after it.
    for (bool byGameOver : {false, true}) {
        panel.ReportKill(COMBO_ANY_KILL);
        panel.ReportKill(COMBO_PISTOL);
        panel.ReportKill(COMBO_SHOTGUN);
        Run(0.5f);
        ASSERT_EQ(panel.CountCards(), 3);
        if (byGameOver) {
            gameOver = 1;
            // The panel reads the mark through its link during a frame, so setting the byte alone
            // does not empty the slots.
            Run(FRAME);
        } else {
            panel.ClearAll();
        }
        EXPECT_EQ(panel.CountCards(), 0);
        for (int32_t i = 0; i < cComboPanel::SLOT_COUNT; ++i) {
            EXPECT_EQ(panel.GetSlot(i).pCard, nullptr);
        }
        EXPECT_EQ(panel.GetCard(COMBO_PISTOL).GetTimer(), 0.0f);
    }
    // These cards would have been scored about 6.4 s after their kills. With the 0.5 s already run
    // this goes past that point, so a late score would show.
    Run(6.0f);
    EXPECT_TRUE(Scores().empty());
}

TEST_F(Combos, APlayerNoLongerLiveGetsNothingButTheCardStillLeaves) {
    SetKind(COMBO_ANY_KILL, 10.0f, 5.0f, 1.0f);
    Start();
    panel.ReportKill(COMBO_ANY_KILL);
    // The player drops out after the kill, so the card already runs and only the giving of the
    // score can be refused.
    roster.players[0].live = false;
    // Long enough for the whole life of the card: 5 s of timer, 1.4 s of counting and holding,
    // then the fade.
    Run(8.0f);
    EXPECT_TRUE(Scores().empty());
    EXPECT_EQ(panel.CountCards(), 0);
}

TEST_F(Combos, TheSecondPlayersPanelSitsRightAndScoresFromLeftOfItsRows) {
    SetKind(COMBO_ANY_KILL, 10.0f, 5.0f, 1.0f);
    // SetUp names only player 0 in the log, so the second player needs a label before its entry
    // can be compared.
    log.Label(roster.GetPlayer(1), "player1");
    settings.playersMode = PLAYERS_MODE_VERSUS;
    Start(1);
    EXPECT_FLOAT_EQ(panel.GetX(), 555.0f);
    panel.ReportKill(COMBO_ANY_KILL);
    // 480 is the middle of the right half of a screen 640 wide: 320 + 160.
    EXPECT_FLOAT_EQ(panel.GetCard(COMBO_ANY_KILL).GetNameText().GetX(), 480.0f);   // the reward in its half
    Run(8.0f);
    // The score appears at 551, 4 to the left of the panel's 555, while the first player's appears
    // at 90.
    EXPECT_EQ(Scores(), std::vector<std::string>{"AddScore player1 100 (551,144.5,0) 0"});
}

TEST_F(Combos, KillReportsOfUnknownKindsAreIgnored) {
    SetKind(COMBO_ANY_KILL, 10.0f, 5.0f, 1.0f);
    Start();
    // Takes the values just outside both ends of the range and one far beyond it.
    for (int32_t kind : {-1, (int32_t)COMBO_KIND_COUNT, 1000}) {
        panel.ReportKill(kind);
    }
    // A null pointer selects the form that takes a kill record, and it too must be ignored.
    panel.ReportKill(nullptr);
    EXPECT_EQ(panel.CountCards(), 0);
    // The second member may be null: the record still opens a card by its kind alone.
    const cComboKillRecord record = {COMBO_ANY_KILL, nullptr};
    panel.ReportKill(&record);
    EXPECT_EQ(panel.CountCards(), 1);
}

TEST_F(Combos, DefinitionsTakeTheTweakablesAndNamesCutTo63Units) {
    KIND_TWEAKABLES[COMBO_UZI].bonus->SetInt(350, false);
    KIND_TWEAKABLES[COMBO_UZI].reward->SetInt(4000, false);
    SetKind(COMBO_UZI, 12.0f, 3.0f, 0.25f);
    // Sized to make the any-kill text the last entry, so the uzi's text number must be lower than
    // that one.
    std::vector<std::u16string> texts(COMBO_NAME_TEXTS[COMBO_ANY_KILL] + 1);
    texts[COMBO_NAME_TEXTS[COMBO_UZI]] = u"SPRAY AND PRAY";
    texts[COMBO_NAME_TEXTS[COMBO_ANY_KILL]] = std::u16string(80, u'K');
    const std::vector<uint16_t> image = StringTableImage(texts);
    cTkStringTable strings;
    // The image is held in 16-bit units but the size is given in bytes, hence the doubling.
    ASSERT_TRUE(strings.Parse(image.data(), image.size() * 2));

    cComboDefinition definitions[COMBO_KIND_COUNT];
    FillComboDefinitions(definitions, nullptr, &strings);
    const cComboDefinition& uzi = definitions[COMBO_UZI];
    EXPECT_EQ(uzi.kind, COMBO_UZI);
    EXPECT_EQ(uzi.bonusScore, 350);
    EXPECT_EQ(uzi.rewardScore, 4000);
    EXPECT_FLOAT_EQ(uzi.target, 12.0f);
    EXPECT_FLOAT_EQ(uzi.decay, 0.25f);
    EXPECT_FLOAT_EQ(uzi.addTime, 3.0f);
    EXPECT_EQ(std::u16string(uzi.name), u"SPRAY AND PRAY");
    // 80 letters go in and 63 come out, which leaves room for the closing zero.
    EXPECT_EQ(std::u16string(definitions[COMBO_ANY_KILL].name), std::u16string(63, u'K'));
    // This kind was not touched above, so it shows the tweakables' defaults.
    EXPECT_FLOAT_EQ(definitions[COMBO_BASEBALL_BAT].decay, 0.5f);
    EXPECT_FLOAT_EQ(definitions[COMBO_BASEBALL_BAT].addTime, 2.0f);
    EXPECT_EQ(definitions[COMBO_SHOTGUN].pIconImage, nullptr);

    // The rewarded card shows the kind's name in place of "Reward".
    links.strings = &strings;
    // The target drops to 1 while a kill adds 3, so a single kill earns the reward on the next
    // frame.
    SetKind(COMBO_UZI, 1.0f, 3.0f, 0.25f);
    Start();
    panel.ReportKill(COMBO_UZI);
    // Read before a frame has run: the name replaces the plain word only when the reward is given.
    EXPECT_EQ(std::u16string(panel.GetCard(COMBO_UZI).GetNameText().GetText()), u"Reward");
    Run(FRAME);
    EXPECT_EQ(std::u16string(panel.GetCard(COMBO_UZI).GetNameText().GetText()), u"SPRAY AND PRAY");
}

// The content's English table words every combo name, each within the definition's array.
TEST_F(Combos, TheContentNamesEveryKindOfCombo) {
    const std::string path = std::string(VRDX_CONTENT_DIR) + "/Assets/GameData/Strings/English.lng";
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file.good());
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Rounded up so that an odd number of bytes still fits. Parse gets the true byte count,
    // without the padding.
    std::vector<uint16_t> image((bytes.size() + 1) / 2);
    std::memcpy(image.data(), bytes.data(), bytes.size());
    cTkStringTable strings;
    ASSERT_TRUE(strings.Parse(image.data(), bytes.size()));
    cComboDefinition definitions[COMBO_KIND_COUNT];
    FillComboDefinitions(definitions, nullptr, &strings);
    for (int32_t kind = 0; kind < COMBO_KIND_COUNT; ++kind) {
        const std::u16string name = definitions[kind].name;
        EXPECT_FALSE(name.empty()) << "kind " << kind;
        // The name is compared with the table's whole text, so one longer than the definition can
        // hold would fail here by being cut.
        EXPECT_EQ(name, strings.GetString(COMBO_NAME_TEXTS[kind])) << "kind " << kind;
        EXPECT_EQ(name.find(u"Text "), std::u16string::npos) << "kind " << kind << " has a placeholder";
    }
    // The two bats are separate kinds but share their wording, so a name alone does not tell the
    // kind.
    EXPECT_EQ(std::u16string(definitions[COMBO_BASEBALL_BAT].name),
              std::u16string(definitions[COMBO_CRICKET_BAT].name));
}

// Runs the pop-up on four made-up texture addresses, which serve only to tell which medal's image
// was chosen. SetUp must put them into the resources before a test calls Init with them, and medal
// n is found at medals[n - 1].
class MedalPopup : public ::testing::Test {
protected:
    void SetUp() override {
        tweak::kfDisplayTimerMax.Reset();
        for (int i = 0; i < 4; ++i) {
            medals[i] = reinterpret_cast<VRDX::PTexture*>(&fakeTextures[i]);
            // GetReference hands out a const reference, so the cast is needed to put the test's
            // texture in.
            const_cast<cTextureRef*>(resources.GetReference(UIImage::MEDALS[i]))->Set(medals[i]);
        }
    }
    void TearDown() override {
        popup.ReleaseResources();
        tweak::kfDisplayTimerMax.Reset();
    }
    // Frames of 1/60 s while the pop-up stays up.
    int FramesShown() {
        int frames = 0;
        // The limit keeps a pop-up that fails to close from hanging the test.
        while (popup.IsActive() && frames < 10000) {
            popup.Update(1.0f / 60.0f);
            ++frames;
        }
        return frames;
    }

    alignas(16) char fakeTextures[4][64] = {};  // never read: without a draw context images only keep them
    VRDX::PTexture* medals[4] = {};
    cUIResources resources;
    SoundLog sounds;
    cMedalPopup popup;
};

TEST_F(MedalPopup, ShowsTheMedalForAboutTheDisplayTime) {
    popup.Init(&resources, {&sounds});
    EXPECT_TRUE(popup.IsCreated());
    EXPECT_FALSE(popup.IsActive());
    // Init already sets the first medal's image but leaves it disabled, so nothing shows until
    // Show is called.
    EXPECT_EQ(popup.GetImage().GetTexture(), medals[0]);
    EXPECT_EQ(popup.GetImage().GetDisabled(), 1);
    popup.Show(3);
    EXPECT_EQ(popup.GetImage().GetTexture(), medals[2]);
    EXPECT_EQ(sounds.sounds, std::vector<std::string>{"MedalUnlock"});
    const int frames = FramesShown();
    // 180 frames of 1/60 s make 3 seconds. The two frames of slack allow for rounding in the
    // summed time.
    EXPECT_GE(frames, 180);
    EXPECT_LE(frames, 182);
    // Changed after Init on purpose: the new time holds for the next showing, about 60 frames,
    // without setting the pop-up up again.
    tweak::kfDisplayTimerMax.SetFloat(1.0f, false);
    popup.Show(1);
    EXPECT_NEAR(FramesShown(), 61, 1);
}

TEST_F(MedalPopup, AMedalOutsideOneToFourKeepsItsImageButPlaysAndShows) {
    popup.Init(&resources, {&sounds});
    // Medal 2 is shown first so that the image to be kept differs from the one Init sets.
    popup.Show(2);
    (void)FramesShown();
    // One value just above the range and two below it. The later ones arrive while the pop-up is
    // still up, which must not stop them from showing.
    for (int32_t medal : {5, 0, -1}) {
        popup.Show(medal);
        EXPECT_TRUE(popup.IsActive());
        EXPECT_EQ(popup.GetTime(), 0.0f);
        EXPECT_EQ(popup.GetImage().GetTexture(), medals[1]) << medal;
    }
    // One sound for medal 2 and one for each of the three values outside the range.
    EXPECT_EQ(sounds.Count("MedalUnlock"), 4);
}

} // namespace
