// The versus game-over page and the tutorial result page over the recording owner: the versus count and verdicts
// frame by frame, the tutorial's texts and its achievement, and the one capture on leaving.

#include <cstdlib>
#include <string>
#include <vector>

#include "game/ui/frontend/cGameOverScreen.h"
#include "game/ui/frontend/cResultsMedalScreen.h"
#include "game/ui/frontend/tests/ResultsFixture.h"
#include "platform/online/POnline.h"
#include "platform/online/POnlineMemory.h"
#include "platform/online/POnlineStore.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamAchievements.h"

namespace {

constexpr float EIGHTH = 0.125f;                // 125,000 points a frame; exact in binary

class VersusPage : public EndPageFixture {
protected:
    VersusPage() {
        settings.playersMode = PLAYERS_MODE_VERSUS;
        page.Reset();
        page.Init(&owner, 0);
    }
    void End() {
        page.SetVisible(true);
        page.PrepareAtGameOver(0, false);
        pageSounds.Clear();
    }

    cGameOverScreen page;
};

// The verdict follows the final scores from the first frame (draw 223 with gold stars for both, else 754 for the
// winner and 933 for the loser); after 2 s both scores count up at 125,000 a frame with one tick each while below
// their finals, the smaller one stopping first; no figure ever shows more than its final.
TEST_F(VersusPage, VerdictsFromTheFirstFrameAndTicksUntilTheLargerScoreArrives) {
    const struct {
        uint64_t first, second;
        uint32_t verdicts[2];
        const char* sounds;
    } rows[] = {
        {0, 0, {223, 223}, ""},
        {250000, 250000, {223, 223}, "1:GameOverTickx2 2:GameOverTickx2"},
        {450000, 120000, {754, 933}, "1:GameOverTickx2 2:GameOverTickx1 3:GameOverTickx1 4:GameOverTickx1"},
        {50000, 150000, {933, 754}, "1:GameOverTickx2 2:GameOverTickx1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.first) + " " + std::to_string(row.second));
        SetScore(0, row.first);
        SetScore(1, row.second);
        End();
        for (int32_t p = 0; p < 2; ++p) {
            EXPECT_EQ(Words(page.GetResultText(p)), Word(row.verdicts[p])) << p;
            EXPECT_STREQ(page.GetAwardFile(p), row.verdicts[p] == 933 ? "loser_award.dds" : "gold_stars.dds") << p;
            EXPECT_EQ(Words(page.GetScoreText(p)), u"0") << p;
        }
        Run(page, 15, EIGHTH);                  // 1.875 s: nothing yet
        EXPECT_EQ(page.GetScoreShown(0), 0u);
        pageSounds.Clear();
        for (int frame = 0; frame < 8; ++frame) {
            Run(page, 1, EIGHTH);
            EXPECT_LE(page.GetScoreShown(0), row.first);
            EXPECT_LE(page.GetScoreShown(1), row.second);
        }
        EXPECT_EQ(pageSounds.Summary(), row.sounds);
        EXPECT_FALSE(page.IsCounting());
        EXPECT_EQ(page.GetScoreShown(0), row.first);
        EXPECT_EQ(page.GetScoreShown(1), row.second);
        for (int32_t p = 0; p < 2; ++p) {
            EXPECT_EQ(Words(page.GetResultText(p)), Word(row.verdicts[p])) << p;
        }
    }
    // The last case as shown: both scores grouped by thousands.
    EXPECT_EQ(Words(page.GetScoreText(0)), u"50,000");
    EXPECT_EQ(Words(page.GetScoreText(1)), u"150,000");
}

// A second game without a restart starts both figures from 0 again; without both players live the finals stay as
// the last game left them.
TEST_F(VersusPage, ASecondGameCountsFromZeroAgain) {
    SetScore(0, 300000);
    SetScore(1, 100000);
    End();
    Run(page, 40, EIGHTH);
    EXPECT_EQ(page.GetScoreShown(0), 300000u);
    roles.roster.players[1].live = false;
    roles.roster.players[0].score = 5;
    End();
    EXPECT_EQ(page.GetScoreShown(0), 0u);
    EXPECT_EQ(page.GetScoreShown(1), 0u);
    EXPECT_EQ(page.GetFinalScore(0), 300000u);
    EXPECT_TRUE(page.IsCounting());
    EXPECT_EQ(Words(page.GetScoreText(0)), u"0");
}

// The layout's texts: title 192, prompt 760 (its icons from the control type's atlas), labels 467 and 874; each
// portrait over its player's award.
TEST_F(VersusPage, TheLayoutNamesBothPlayers) {
    EXPECT_EQ(Words(page.GetTitle()), Word(192));
    EXPECT_EQ(Words(page.GetPrompt()), Word(760));
    EXPECT_EQ(Words(page.GetLabel(0)), Word(467));
    EXPECT_EQ(Words(page.GetLabel(1)), Word(874));
    for (int32_t p = 0; p < 2; ++p) {
        const cUIImage& award = page.GetAward(p);
        const cUIImage& head = page.GetHead(p);
        EXPECT_FLOAT_EQ(award.GetPositionPixels().x + award.GetWidth() * 0.5f,
                        head.GetPositionPixels().x + head.GetWidth() * 0.5f);
        EXPECT_FLOAT_EQ(award.GetHeight(), 128.0f);
        EXPECT_FLOAT_EQ(head.GetHeight(), 64.0f);
    }
}

TEST_F(VersusPage, TheSlideOutAsksForOneCapture) {
    page.SetPositionPixels(VRDX::PVector4(0.0f, 0.0f, 0.0f, 0.0f));
    page.BeginTransitionOut();
    int steps = 0;
    while (page.IsTransitioningOut() && steps < 100) {
        EXPECT_EQ(Captures(), 0);
        (void)page.TransitionOutStep(0.1f);
        ++steps;
    }
    EXPECT_GT(steps, 1);
    EXPECT_EQ(Captures(), 1);
}

// The tutorial result page over an online service in memory, whose store shows the "Tutorial" achievement once it
// is set.
class TutorialPage : public EndPageFixture {
protected:
    void SetUp() override {
        ::setenv("GRX_ONLINE", "memory", 1);
        ASSERT_TRUE(VRDX::POnline::init());
        settings.levelKind = LEVEL_KIND_TUTORIAL;
        page.SetLinks({nullptr, &achievements});
    }
    void TearDown() override {
        VRDX::POnline::shutdown();
        ::unsetenv("GRX_ONLINE");
    }
    bool TutorialAchieved() const {
        return VRDX::POnline::memory()->getStore()->hasAchievement(
            cSteamAchievements::IDENTIFIERS[cResultsMedalScreen::TUTORIAL_ACHIEVEMENT]);
    }

    cSteamAchievements achievements;
    cResultsMedalScreen page;
};

// Init makes no text; at game over the page makes them: title 417 and the label "<684> <index + 1>", the passed flag
// picking the other two, and only a pass of the eighth tutorial checks the achievement.
TEST_F(TutorialPage, TheTextsFollowThePassAndTheEighthChecksTheAchievement) {
    const struct {
        int32_t level;
        bool passed;
        const char16_t* label;
        uint32_t message, prompt;
        bool achieved;
    } rows[] = {
        {0, false, u"string 684 1", 287, 400, false},
        {3, true, u"string 684 4", 235, 961, false},
        {7, false, u"string 684 8", 287, 400, false},
        {7, true, u"string 684 8", 608, 888, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level * 2 + (row.passed ? 1 : 0));
        context.levelNumber = row.level;
        page.Reset();
        page.Init(&owner, 0);
        EXPECT_FALSE(page.IsPassed());
        EXPECT_FALSE(page.AreElementsMade());
        page.SetPassed(row.passed);
        page.SetupLevelLabel(); // before the texts exist: nothing, not even the achievement
        EXPECT_FALSE(page.AreElementsMade());
        EXPECT_FALSE(TutorialAchieved());
        page.PrepareAtGameOver(0, row.passed);
        EXPECT_TRUE(page.AreElementsMade());
        EXPECT_EQ(Words(page.GetTitle()), Word(417));
        EXPECT_EQ(Words(page.GetLabel()), row.label);
        EXPECT_EQ(Words(page.GetMessage()), Word(row.message));
        EXPECT_EQ(Words(page.GetPrompt()), Word(row.prompt));
        EXPECT_EQ(TutorialAchieved(), row.achieved);
    }
}

TEST_F(TutorialPage, TheSlideOutAsksForOneCapture) {
    page.Init(&owner, 0);
    page.SetPositionPixels(VRDX::PVector4(0.0f, 0.0f, 0.0f, 0.0f));
    page.BeginTransitionOut();
    for (int steps = 0; page.IsTransitioningOut() && steps < 100; ++steps) {
        (void)page.TransitionOutStep(0.1f);
    }
    EXPECT_EQ(Captures(), 1);
}

} // namespace
