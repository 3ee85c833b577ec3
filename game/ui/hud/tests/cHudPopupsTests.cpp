#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/ui/cUITweakables.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/hud/cHudPopups.h"
#include "game/ui/hud/cHudTextPanel.h"
#include "game/ui/hud/tests/HudScoreFixture.h"

namespace {

class HudPopupsTest : public ::testing::Test, protected HudScoreFixture {
protected:
    void SetUp() override {
        popups = std::make_unique<cHudPopups>();
        popups->Bind(&binding);
        popups->Init();
    }
    int ActiveCount() {
        uint32_t indices[cPopupList::COUNT];
        return popups->GetList().GetActive(indices, cPopupList::COUNT);
    }
    std::u16string TextOf(cPopup* entry) { return entry->GetTextBuffer(); }

    std::unique_ptr<cHudPopups> popups;
};

// A multi-kill of 1 shows nothing; 2 and more show "x<count>" rising over the point.
TEST_F(HudPopupsTest, AMultiKillOfOneShowsNothing) {
    EXPECT_EQ(popups->AddMultiKillPopup(VRDX::PVector3(1.0f, 0.0f, 2.0f), 1), nullptr);
    EXPECT_EQ(ActiveCount(), 0);
    cPopup* entry = popups->AddMultiKillPopup(VRDX::PVector3(1.0f, 0.0f, 2.0f), 3);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(TextOf(entry), u"x3");
    EXPECT_EQ(popups->GetText(entry).GetText(), entry->GetTextBuffer());
    EXPECT_EQ(popups->GetText(entry).GetAlignment(), cUIText::ALIGN_CENTRE);
    EXPECT_EQ(ActiveCount(), 1);
}

// In versus play each player's pop-up credits its own panel, once, and not before it has faded in (0.6 s) and
// flown nine tenths of its 0.5 s flight.
TEST_F(HudPopupsTest, InVersusEachPlayersPopupCreditsItsOwnPanelOnceAfterItsFlight) {
    settings.playersMode = PLAYERS_MODE_VERSUS;
    roles.roster.players[1].live = true;
    cHudTextPanel panels[2];
    for (int32_t i = 0; i < 2; ++i) {
        panels[i].Bind(&binding);
        panels[i].Setup(i);
    }
    popups->AddKillScorePopup(VRDX::PVector3(100.0f, 0.0f, 200.0f), 40, 0, &panels[0]);
    popups->AddScorePopup(300.0f, 300.0f, 25, 2, &panels[1]);
    // Steps of 1/64 s, exact in floats. The list counts the whole frame in which the fade-in ends as flight,
    // so a credit may come up to one frame before 0.6 + 0.45 s.
    const float step = 1.0f / 64.0f;
    float clock = 0.0f;
    float credited[2] = {-1.0f, -1.0f};
    for (int frame = 0; frame < 192; ++frame) {
        popups->Update(step);
        clock += step;
        for (int32_t i = 0; i < 2; ++i) {
            if (credited[i] < 0.0f && panels[i].GetTotal() != 0) {
                credited[i] = clock;
            }
        }
    }
    EXPECT_EQ(panels[0].GetTotal(), 40u);
    EXPECT_EQ(panels[1].GetTotal(), 50u);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_GT(credited[i], 0.6f + 0.45f - step) << i;
        EXPECT_LT(credited[i], 0.6f + 0.45f + 2.0f * step) << i;
    }
    EXPECT_EQ(roles.roster.players[0].score, 40u);
    EXPECT_EQ(roles.roster.players[1].score, 50u);
    EXPECT_EQ(ActiveCount(), 0); // every entry expires after 2 s
}

// The score texts, where the kill score is looked at from and flies to, and when the two scoring kinds are
// drawn.
TEST_F(HudPopupsTest, ScorePopupsShowAmountAndMultiplierAndAreHiddenInCoop) {
    cHudTextPanel panel;
    panel.Bind(&binding);
    panel.Setup(0);
    cPopup* plain = popups->AddKillScorePopup(VRDX::PVector3(0.0f), 100, 0, &panel);
    cPopup* times = popups->AddScorePopup(10.0f, 20.0f, 100, 3, &panel);
    EXPECT_EQ(TextOf(plain), u"100");
    EXPECT_EQ(TextOf(times), u"100 x 3");
    EXPECT_EQ(plain->GetOwner(), panel.GetScoreOwner());
    EXPECT_EQ(popups->GetText(times).GetAlignment(), cUIText::ALIGN_LEFT);
    EXPECT_EQ(popups->GetText(times).GetStyle(), (cTextStyleBase*)&gTextStyleHudMedium);
    EXPECT_EQ(popups->GetText(plain).GetStyle(), (cTextStyleBase*)&gTextStylePopup);

    struct Case {
        int32_t playersMode;
        bool disableScore;
        bool disableCombos;
        bool killShown;
        bool scoreShown;
    };
    const Case cases[] = {
        {PLAYERS_MODE_ONE, false, false, true, true},
        {PLAYERS_MODE_COOP, false, false, false, false},
        {PLAYERS_MODE_ONE, true, false, false, true},
        {PLAYERS_MODE_ONE, false, true, true, false},
    };
    for (const Case& c : cases) {
        settings.playersMode = c.playersMode;
        tweak::bDisableHUDScore.SetBool(c.disableScore, false);
        tweak::bDisableHUDCombos.SetBool(c.disableCombos, false);
        popups->Init();
        popups->AddKillScorePopup(VRDX::PVector3(0.0f), 5, 0, &panel);
        popups->AddScorePopup(0.0f, 0.0f, 5, 0, &panel);
        cPopup& kill = popups->GetList().GetEntry(0);
        cPopup& score = popups->GetList().GetEntry(1);
        EXPECT_EQ(kill.IsVisible(), c.killShown) << c.playersMode << c.disableScore << c.disableCombos;
        EXPECT_EQ(score.IsVisible(), c.scoreShown) << c.playersMode << c.disableScore << c.disableCombos;
    }
    tweak::bDisableHUDScore.SetBool(false, false);
    tweak::bDisableHUDCombos.SetBool(false, false);

    // Player 1's score pop-ups are right-aligned.
    settings.playersMode = PLAYERS_MODE_VERSUS;
    cHudTextPanel right;
    right.Bind(&binding);
    right.Setup(1);
    EXPECT_EQ(popups->GetText(popups->AddScorePopup(0.0f, 0.0f, 1, 0, &right)).GetAlignment(),
              cUIText::ALIGN_RIGHT);
}

// A text pop-up takes its text as it stands, cut to 79 units, over the given player's view.
TEST_F(HudPopupsTest, ATextPopupKeepsItsTextAsWrittenWithinEightyUnits) {
    cPopup* entry = popups->AddTextPopup(VRDX::PVector3(5.0f, 0.0f, 6.0f), u"50% MORE %d", 1);
    EXPECT_EQ(TextOf(entry), u"50% MORE %d");
    popups->Update(FRAME);
    EXPECT_EQ(log.Starting("WorldToScreen"), std::vector<std::string>{"WorldToScreen 5 0 6 1"});

    const std::u16string longText(100, u'A');
    EXPECT_EQ(TextOf(popups->AddTextPopup(VRDX::PVector3(0.0f), longText.c_str(), 0)).size(), 79u);
}

} // namespace
