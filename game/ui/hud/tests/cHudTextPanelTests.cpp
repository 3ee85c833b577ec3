#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ui/cUITweakables.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/hud/cHudTextPanel.h"
#include "game/ui/hud/tests/HudScoreFixture.h"

namespace {

class HudTextPanelTest : public ::testing::Test, protected HudScoreFixture {
protected:
    void SetUp() override {
        panel = std::make_unique<cHudTextPanel>();
        panel->Bind(&binding);
        panel->Setup(0);
    }
    void TearDown() override {
        tweak::bCanGainLives.SetBool(true, false);
        tweak::iScoreFireStart.SetInt(20000, false);
    }
    // Frames until the panel shows its total (at most `limit`).
    int CountUp(int limit = 600) {
        int frames = 0;
        do {
            panel->Update(FRAME);
        } while (panel->IsCounting() && ++frames < limit);
        return frames;
    }
    std::u16string Shown(cUIText& text) { return text.GetText() != nullptr ? text.GetText() : u""; }

    std::unique_ptr<cHudTextPanel> panel;
};

// 30,000 from 0: one life the tick the number on screen reaches 30,000 (not before), the next at 60,000. The
// count-up starts with message 38 to the session, steps by 750 and ticks with a sound.
TEST_F(HudTextPanelTest, ThirtyThousandGivesOneLifeWhenTheCountPassesItAndTheNextAtSixtyThousand) {
    panel->AddScore(30000, 0);
    EXPECT_EQ(roles.roster.players[0].lives, 3); // nothing before the count-up
    uint64_t shownWhenGained = 0;
    uint64_t shownBefore = 0;
    while (roles.roster.players[0].lives == 3) {
        shownBefore = panel->GetShownScore();
        panel->Update(FRAME);
        ASSERT_LT(panel->GetShownScore(), 40000u);
        shownWhenGained = panel->GetShownScore();
    }
    EXPECT_LT(shownBefore, 30000u);
    EXPECT_GE(shownWhenGained, 30000u);
    EXPECT_EQ(panel->GetStep(), 750u);
    EXPECT_EQ(panel->GetNextLifeScore(), 60000u);
    CountUp();
    EXPECT_EQ(panel->GetShownScore(), 30000u);
    EXPECT_EQ(roles.roster.players[0].lives, 4);
    EXPECT_EQ(log.Starting("SendSessionMessage"), std::vector<std::string>{"SendSessionMessage 38 0"});
    EXPECT_EQ(log.Starting("PlaySound HUDScoreCount").size(), 40u);

    // 59,999: the last step would overshoot 60,000 but stops at the total, so no life.
    panel->AddScore(29999, 0);
    CountUp();
    EXPECT_EQ(roles.roster.players[0].lives, 4);
    panel->AddScore(1, 0);
    CountUp();
    EXPECT_EQ(roles.roster.players[0].lives, 5);
    EXPECT_EQ(panel->GetNextLifeScore(), 90000u);
    EXPECT_EQ(log.Starting("SendSessionMessage").size(), 3u);
}

// Lives stop at iMaxPlayerLives, go to nobody when the player is missing or bCanGainLives is off, and in
// co-op play player 1 gains one too.
TEST_F(HudTextPanelTest, LivesAreCappedNeedAPlayerAndGoToBothPlayersInCoop) {
    roles.roster.players[0].lives = 10;
    panel->AddScore(30000, 0);
    CountUp();
    EXPECT_EQ(roles.roster.players[0].lives, 10);

    tweak::bCanGainLives.SetBool(false, false);
    roles.roster.players[0].lives = 2;
    panel->AddScore(30000, 0);
    CountUp();
    EXPECT_EQ(roles.roster.players[0].lives, 2);
    tweak::bCanGainLives.SetBool(true, false);

    settings.playersMode = PLAYERS_MODE_COOP;
    cHudTextPanel coop;
    coop.Bind(&binding);
    coop.Setup(0);
    roles.roster.players[1].live = true;
    roles.roster.players[1].lives = 1;
    coop.AddScore(30000, 0);
    for (int frame = 0; frame < 300; ++frame) {
        coop.Update(FRAME);
    }
    EXPECT_EQ(roles.roster.players[0].lives, 3);
    EXPECT_EQ(roles.roster.players[1].lives, 2);

    roles.roster.players[0].live = false; // a missing player gains nothing
    coop.AddScore(30000, 0);
    for (int frame = 0; frame < 300; ++frame) {
        coop.Update(FRAME);
    }
    EXPECT_EQ(roles.roster.players[1].lives, 3);
}

// What one arrival adds: the plain amount for multiplier 0, amount x multiplier otherwise, x 10,000 with the
// developer "SCORE" marker; the total is written back as the player's score.
TEST_F(HudTextPanelTest, AnArrivalAddsAmountTimesMultiplierAndTenThousandTimesWithTheScoreMarker) {
    struct Case {
        uint64_t amount;
        int32_t multiplier;
        bool marker;
        uint64_t added;
    };
    const Case cases[] = {
        {100, 0, false, 100}, {100, 1, false, 100}, {100, 3, false, 300},
        {7, 0, true, 70000},  {7, 3, true, 210000},
    };
    for (const Case& c : cases) {
        context.scoreMarker = c.marker;
        const uint64_t before = panel->GetTotal();
        panel->AddScore(c.amount, c.multiplier);
        EXPECT_EQ(panel->GetTotal() - before, c.added)
            << c.amount << " x " << c.multiplier << " marker " << c.marker;
        EXPECT_EQ(roles.roster.players[0].score, panel->GetTotal());
    }
}

// After game over an arrival changes nothing.
TEST_F(HudTextPanelTest, AnArrivalAfterGameOverChangesNothing) {
    panel->AddScore(500, 2);
    context.gameOver = true;
    panel->AddScore(500, 2);
    EXPECT_EQ(panel->GetTotal(), 1000u);
    EXPECT_EQ(roles.roster.players[0].score, 1000u);
}

// A difference under 40 counts in steps of 1; the text shows the number with a "," every three digits.
TEST_F(HudTextPanelTest, SmallDifferencesCountInOnesAndTheScoreHasSeparators) {
    panel->AddScore(25, 0);
    panel->Update(FRAME);
    EXPECT_EQ(panel->GetStep(), 1u);
    CountUp();
    EXPECT_EQ(log.Starting("PlaySound HUDScoreCount").size(), 25u);
    EXPECT_EQ(Shown(panel->GetScoreText()), u"25");

    panel->AddScore(1234542, 0);
    CountUp();
    EXPECT_EQ(Shown(panel->GetScoreText()), u"1,234,567");
}

// The next medal is the first threshold the number on screen is below: a score on a threshold has reached it.
TEST_F(HudTextPanelTest, AShownScoreOnAThresholdShowsTheNextTier) {
    const uint32_t medals[cHudTextPanel::TIER_COUNT] = {1000, 2000, 3000, 4000};
    panel->SetMedalScores(medals);
    context.levelRecord = 12345;
    struct Case {
        uint64_t shown;
        int32_t tier;
        const char16_t* value;
    };
    const Case cases[] = {
        {0, cHudTextPanel::TIER_BRONZE, u"BRONZE\n1,000"},
        {999, cHudTextPanel::TIER_BRONZE, u"BRONZE\n1,000"},
        {1000, cHudTextPanel::TIER_SILVER, u"SILVER\n2,000"},
        {2000, cHudTextPanel::TIER_GOLD, u"GOLD\n3,000"},
        {3000, cHudTextPanel::TIER_DEVELOPER, u"DEV\n4,000"},
        {9000, cHudTextPanel::TIER_DEVELOPER, u"DEV\n4,000"},
    };
    for (const Case& c : cases) {
        panel->ClearLevel();
        panel->AddScore(c.shown, 0);
        CountUp();
        ASSERT_EQ(panel->GetShownScore(), c.shown);
        EXPECT_EQ(panel->GetNextTier(), c.tier) << c.shown;
        EXPECT_EQ(Shown(panel->GetMedalValue()), c.value) << c.shown;
        EXPECT_EQ(panel->GetMedalValue().GetStyle(), (cTextStyleBase*)cHudTextPanel::TierStyle(c.tier));
        const float* colour = cHudTextPanel::TIERS[c.tier].colour;
        EXPECT_FLOAT_EQ(panel->GetMedalImage().GetCornerColour(0).v[0], colour[0]);
        EXPECT_FLOAT_EQ(panel->GetMedalImage().GetCornerColour(0).v[2], colour[2]);
    }
    EXPECT_EQ(Shown(panel->GetBestValue()), u"BEST\n12,345");
}

// The fire flag follows the total against iScoreFireStart; ClearLevel puts it out and empties the count.
TEST_F(HudTextPanelTest, TheScoreCatchesFireAtTheFireStartAndClearLevelPutsItOut) {
    panel->AddScore(19999, 0);
    EXPECT_EQ(panel->GetScoreText().GetDisabled(), 0);
    panel->AddScore(1, 0);
    EXPECT_EQ(panel->GetScoreText().GetDisabled(), 1);
    EXPECT_EQ(panel->GetMultiplierText().GetDisabled(), 1);
    EXPECT_EQ(panel->GetBurnIcon().GetDisabled(), 1);
    panel->ClearLevel();
    EXPECT_EQ(panel->GetScoreText().GetDisabled(), 0);
    EXPECT_EQ(panel->GetBurnIcon().GetDisabled(), 0);
    EXPECT_EQ(panel->GetTotal(), 0u);
    EXPECT_EQ(panel->GetShownScore(), 0u);
}

// Player 1's pop-ups fly to (590, 40); the others to the right end of the score text, 5 pixels inside.
TEST_F(HudTextPanelTest, PopupsFlyToTheRightEndOfTheScoreText) {
    const VRDX::PVector2 left = panel->GetScoreTarget();
    EXPECT_FLOAT_EQ(left.x, 50.0f + panel->GetScoreText().GetWidth() * 640.0f - 5.0f);
    EXPECT_FLOAT_EQ(left.y, 40.0f);

    settings.playersMode = PLAYERS_MODE_VERSUS;
    cHudTextPanel right;
    right.Bind(&binding);
    right.Setup(1);
    EXPECT_FLOAT_EQ(right.GetScoreTarget().x, 590.0f);
    EXPECT_FLOAT_EQ(right.GetScoreTarget().y, 40.0f);
    right.SetMultiplier(4);
    EXPECT_EQ(Shown(right.GetMultiplierText()), u"4x");
    panel->SetMultiplier(4);
    EXPECT_EQ(Shown(panel->GetMultiplierText()), u"x4");
}

// The set-up names the difficulty and registers the four record texts in the layout editor.
TEST_F(HudTextPanelTest, SetupNamesTheDifficultyAndRegistersTheRecordTexts) {
    EXPECT_EQ(Shown(panel->GetDifficultyText()), u"NORMAL");
    EXPECT_EQ(editor->GetCount(), 4);
    context.difficulty = DIFFICULTY_EXTREME;
    panel->Setup(0);
    EXPECT_EQ(Shown(panel->GetDifficultyText()), u"EXTREME");
}

} // namespace
