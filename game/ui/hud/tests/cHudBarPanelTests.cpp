#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ui/cUITweakables.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/hud/cHudBarPanel.h"
#include "game/ui/hud/tests/HudScoreFixture.h"

namespace {

class HudBarPanelTest : public ::testing::Test, protected HudScoreFixture {
protected:
    void SetUp() override {
        for (int32_t i = 0; i < 2; ++i) {
            panels[i] = std::make_unique<cHudBarPanel>();
            panels[i]->Bind(&binding);
            panels[i]->Setup(i);
        }
    }
    // The portrait after a health level has been shown for `seconds`.
    int32_t ShowHealth(cHudBarPanel& panel, int32_t health, float seconds = FRAME) {
        panel.SetHealth(health);
        for (float t = 0.0f; t < seconds; t += FRAME) {
            panel.Update(FRAME);
        }
        return panel.GetPortrait();
    }

    std::unique_ptr<cHudBarPanel> panels[2];
};

// Green from 7, orange 4 to 6, red below 4; the fourth component is the bar's own alpha.
TEST_F(HudBarPanelTest, TheHealthBarIsGreenFromSevenOrangeFromFourAndRedBelow) {
    struct Case {
        int32_t health;
        const cHudBarPanel::cBarColours* colours;
    };
    const Case cases[] = {
        {10, &cHudBarPanel::GREEN}, {7, &cHudBarPanel::GREEN}, {6, &cHudBarPanel::ORANGE},
        {4, &cHudBarPanel::ORANGE}, {3, &cHudBarPanel::RED},   {0, &cHudBarPanel::RED},
    };
    cUIBar& bar = panels[0]->GetHealthBar();
    bar.SetAlpha(0.5f);
    for (const Case& c : cases) {
        ShowHealth(*panels[0], c.health);
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(bar.GetColour(cUIBar::FILL_START).v[k], c.colours->start[k]) << c.health;
            EXPECT_FLOAT_EQ(bar.GetColour(cUIBar::FILL_END).v[k], c.colours->end[k]) << c.health;
        }
        EXPECT_FLOAT_EQ(bar.GetColour(cUIBar::FILL_START).v[3], 0.5f);
        EXPECT_FLOAT_EQ(bar.GetFill(), c.health / 10.0f);
    }
    EXPECT_FLOAT_EQ(cHudBarPanel::GREEN.end[1], 1.0f);
    EXPECT_FLOAT_EQ(cHudBarPanel::RED.end[0], 180.0f / 255.0f);
}

// 10 -> 7 flashes image 3 for a second, then 2; 7 -> 6 flashes 3 again; 6 -> 9 shows 0 without a flash, 9 ->
// 8 does not flash (8 is not below 6); after full health a drop to 9 flashes image 1.
TEST_F(HudBarPanelTest, ThePortraitFlashesOnlyBelowTheLowestHealthSinceFullHealth) {
    cHudBarPanel& panel = *panels[0];
    EXPECT_EQ(ShowHealth(panel, 10), 0);
    EXPECT_EQ(ShowHealth(panel, 7), 3);
    EXPECT_TRUE(panel.IsFlashing());
    EXPECT_EQ(ShowHealth(panel, 7, 0.9f), 3);
    EXPECT_EQ(ShowHealth(panel, 7, 0.2f), 2);
    EXPECT_EQ(ShowHealth(panel, 6), 3);
    EXPECT_EQ(ShowHealth(panel, 6, 1.1f), 2);
    EXPECT_EQ(ShowHealth(panel, 9), 0);
    EXPECT_FALSE(panel.IsFlashing());
    EXPECT_EQ(ShowHealth(panel, 8), 0);
    EXPECT_FALSE(panel.IsFlashing());
    EXPECT_EQ(ShowHealth(panel, 10), 0);
    EXPECT_EQ(lastHealthLevel, 10);
    EXPECT_EQ(ShowHealth(panel, 9), 1);
    EXPECT_TRUE(panel.IsFlashing());

    // The bands' plain faces, after the flashes are over.
    const int32_t plain[11] = {6, 6, 6, 6, 4, 4, 2, 2, 0, 0, 0};
    for (int32_t health = 10; health >= 0; --health) {
        EXPECT_EQ(ShowHealth(panel, health, 1.1f), plain[health]) << health;
    }
    EXPECT_EQ(ShowHealth(panel, 12), plain[0]); // above full health the face stays
}

// The last health level is one for both panels: a drop on either is compared with it, full health on either
// resets it.
TEST_F(HudBarPanelTest, BothPanelsShareTheLastHealthLevel) {
    roles.roster.players[1].live = true;
    ShowHealth(*panels[0], 6);
    EXPECT_TRUE(panels[0]->IsFlashing());
    EXPECT_EQ(ShowHealth(*panels[1], 7), 2);
    EXPECT_FALSE(panels[1]->IsFlashing());
    EXPECT_EQ(ShowHealth(*panels[0], 6, 1.1f), 2); // the flash of 6 is over
    ShowHealth(*panels[1], 10);
    EXPECT_EQ(lastHealthLevel, 10);
    EXPECT_EQ(ShowHealth(*panels[0], 9), 1);
    EXPECT_TRUE(panels[0]->IsFlashing());
}

// The rampage face while the power-up runs, over any band.
TEST_F(HudBarPanelTest, TheRampageShowsImageEight) {
    roles.roster.players[0].powerUp = true;
    EXPECT_EQ(ShowHealth(*panels[0], 5), cHudBarPanel::RAMPAGE_PORTRAIT);
    roles.roster.players[0].powerUp = false;
    EXPECT_EQ(ShowHealth(*panels[0], 5, 1.1f), 4);
}

// Health 4 starts "HUDLowLife" (the default iHealthLowStart), 5 stops it; so do the game-over mark and a menu
// level. A warning that stopped on its own while the health stays low is started again.
TEST_F(HudBarPanelTest, LowHealthRunsTheWarningUntilHealthGameOverOrAMenuLevelStopsIt) {
    cHudBarPanel& panel = *panels[0];
    ShowHealth(panel, 5);
    EXPECT_TRUE(log.Starting("StartSound").empty());
    ShowHealth(panel, 4, 0.5f);
    EXPECT_EQ(log.Starting("StartSound"), std::vector<std::string>{"StartSound HUDLowLife"});
    EXPECT_TRUE(panel.IsWarningPlaying());
    ShowHealth(panel, 5);
    EXPECT_EQ(log.Starting("StopSound").size(), 1u);
    EXPECT_FALSE(panel.IsWarningPlaying());

    struct Case {
        bool gameOver;
        bool menuLevel;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        log.Clear();
        context.gameOver = false;
        context.menuLevel = false;
        ShowHealth(panel, 2);
        ASSERT_TRUE(panel.IsWarningPlaying());
        context.gameOver = c.gameOver;
        context.menuLevel = c.menuLevel;
        ShowHealth(panel, 2, 0.5f);
        EXPECT_FALSE(panel.IsWarningPlaying()) << c.gameOver << c.menuLevel;
        EXPECT_EQ(log.Starting("StopSound").size(), 1u);
        EXPECT_EQ(log.Starting("StartSound").size(), 1u);
    }

    log.Clear();
    context.gameOver = context.menuLevel = false;
    ShowHealth(panel, 3);
    context.playing = false; // the event ended by itself
    ShowHealth(panel, 3);
    EXPECT_EQ(log.Starting("StartSound").size(), 2u);
}

// The protection bar shows the remaining share of a timed protection; one without a time shows empty.
TEST_F(HudBarPanelTest, TheProtectionBarShowsTheRemainingShare) {
    cRecordingRoster::Player& player = roles.roster.players[0];
    player.invulnerable = true;
    player.powerUp = true;
    player.powerUpTimeLeft = 3.0f;
    player.powerUpDuration = 12.0f;
    ShowHealth(*panels[0], 10);
    EXPECT_FLOAT_EQ(panels[0]->GetProtectionBar().GetFill(), 0.25f);
    player.powerUp = false;
    ShowHealth(*panels[0], 10);
    EXPECT_FLOAT_EQ(panels[0]->GetProtectionBar().GetFill(), 0.0f);
}

// Lives read "x3" on the left and "3x" on the right; at full health with more than 8 lives the lives text and
// the head are dimmed. The set-up registers its three widgets.
TEST_F(HudBarPanelTest, LivesTextsAndTheirDimmingAtFullHealth) {
    panels[0]->SetLives(3);
    panels[1]->SetLives(3);
    EXPECT_EQ(std::u16string(panels[0]->GetLivesText().GetText()), u"x3");
    EXPECT_EQ(std::u16string(panels[1]->GetLivesText().GetText()), u"3x");
    panels[0]->SetLives(9);
    ShowHealth(*panels[0], 10);
    EXPECT_EQ(panels[0]->GetLivesText().GetDisabled(), 1);
    EXPECT_EQ(panels[0]->GetHeadImage().GetDisabled(), 1);
    ShowHealth(*panels[0], 9);
    EXPECT_EQ(panels[0]->GetLivesText().GetDisabled(), 0);
    EXPECT_EQ(editor->GetCount(), 6);
    panels[0]->Reset();
    EXPECT_EQ(std::u16string(panels[0]->GetLivesText().GetText()), u"x0");
    EXPECT_FALSE(panels[0]->IsFlashing());
}

} // namespace
