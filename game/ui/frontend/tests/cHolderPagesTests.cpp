#include <string>

#include "game/ui/elements/cUIReleaseQueue.h"
#include "game/ui/frontend/cHolderPages.h"
#include "game/ui/frontend/tests/SelectionFixture.h"

namespace {

// The pages' elements leave the release queue before the pages go.
class HolderPages : public SelectionFixture {
protected:
    ~HolderPages() override { cUIReleaseQueue::Get().Reset(); }
};

// Each chooser page frames its chooser: title, footer, the chooser started as its active child.
TEST_F(HolderPages, ChooserPagesFrameTheirChooserWithTitleAndFooter) {
    cLevelSelectPage level;
    cChallengeSelectPage challenge;
    cCoopLevelSelectPage coop;
    cVersusLevelSelectPage versus;
    struct Case {
        const char* name;
        cHolderPage& page;
        cUIScreen& held;
        uint32_t title, footer;
    };
    const Case cases[] = {
        {"level", level, level.GetScreen(), 792, 50},
        {"challenge", challenge, challenge.GetScreen(), 613, 553},
        {"co-op", coop, coop.GetScreen(), 596, 112},
        {"versus", versus, versus.GetScreen(), 797, 574},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.page.Reset();
        c.page.Init(&owner, 0);
        EXPECT_EQ(Words(c.page.GetTitle()), Word(c.title));
        EXPECT_EQ(std::u16string(c.page.GetPromptBuffer()), Word(c.footer));
        EXPECT_EQ(c.page.GetFirstChild(), &c.held);
        EXPECT_TRUE(c.held.IsActive());
        EXPECT_EQ(c.held.GetOwner(), &owner);
        EXPECT_FALSE(c.page.IsCaptureMarked());
    }
}

// Leaving a level chooser page takes one frame more than its bars need, and the frame after the bars have left
// is captured once; a second leaving captures once again.
TEST_F(HolderPages, LeavingCapturesTheFrameAfterTheBarsLeaveOnce) {
    // The oracle: how many steps the plain page step (bars and chooser) of an identical page moves.
    cLevelSelectPage plain;
    plain.Reset();
    plain.Init(&owner, 0);
    plain.BeginTransitionIn();
    for (int i = 0; i < 200 && plain.cUIPage::TransitionInStep(0.05f); ++i) {
    }
    plain.BeginTransitionOut();
    int barFrames = 0;
    while (barFrames < 200 && plain.cUIPage::TransitionOutStep(0.05f)) {
        ++barFrames;
    }
    ASSERT_GT(barFrames, 2);
    cUIReleaseQueue::Get().Reset();             // the oracle's elements stay out of the flushes below

    cLevelSelectPage page;
    page.Reset();
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        cUIReleaseQueue::Get().Flush();         // as a change of group does between openings
        page.Init(&owner, 0);
        page.BeginTransitionIn();
        for (int i = 0; i < 200 && page.TransitionInStep(0.05f); ++i) {
        }
        log.calls.clear();
        page.BeginTransitionOut();
        bool& requested = roles.postEffects.controls.captureRequested;
        requested = false;
        int captureFrame = -1;
        int captures = 0;
        int frame = 0;
        for (; frame < 200; ++frame) {
            const bool moving = page.TransitionOutStep(0.05f);
            captures += requested ? 1 : 0;
            if (captureFrame < 0 && requested) {
                captureFrame = frame;
                EXPECT_TRUE(moving);
                EXPECT_TRUE(page.IsCaptureMarked());
                EXPECT_TRUE(page.IsTransitioningOut());
            }
            requested = false;                  // the chain draws the capture with the frame
            if (!moving) {
                break;
            }
        }
        EXPECT_EQ(captureFrame, barFrames);     // the first step that found everything gone
        EXPECT_EQ(frame, barFrames + 1);        // and one frame more
        EXPECT_EQ(captures, 1);
        EXPECT_EQ(Calls(), "");
        EXPECT_FALSE(page.IsCaptureMarked());
        EXPECT_FALSE(page.IsTransitioningOut());
    }
}

// The controls tabs: left and right count from the tab shown and wrap both ways; presses during a switch set
// the target again from the tab still shown; the slide direction is left 0, right 1.
TEST_F(HolderPages, ControlsTabsWrapAndCountFromTheTabShown) {
    struct Case {
        const char* name;
        const char* presses;                    // L, R; '.' lets the page settle
        int32_t tab;
        bool forward;                           // the slide direction after the last press
    };
    const Case cases[] = {
        {"right", "R.", 1, true},
        {"right from pick-ups wraps to weapons", "R.R.R.", 0, true},
        {"left from weapons wraps to pick-ups", "L.", 2, false},
        {"two quick rights move one tab", "RR.", 1, true},
        {"a left during a right ends left of the shown tab", "RL.", 2, false},
        {"a left late in a right switch", "R,,L.", 2, false},
    };
    const uint32_t titles[] = {420, 636, 578};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cControlsPage page;
        page.Reset();
        page.Init(&owner, 0);
        ASSERT_EQ(page.GetCurrentTab(), 0);
        EXPECT_EQ(Words(page.GetTitle()), Word(420));
        EXPECT_EQ(std::u16string(page.GetPromptBuffer()), Word(960));
        log.calls.clear();
        int presses = 0;
        for (const char* key = c.presses; *key != 0; ++key) {
            switch (*key) {
            case 'L': page.OnLeft(), ++presses; break;
            case 'R': page.OnRight(), ++presses; break;
            case ',': page.Update(0.05f); break;
            default:
                for (int i = 0; i < 60; ++i) {
                    page.Update(0.05f);
                }
                break;
            }
        }
        EXPECT_FALSE(page.IsSwitching());
        EXPECT_EQ(page.GetCurrentTab(), c.tab);
        EXPECT_EQ(Words(page.GetTitle()), Word(titles[c.tab]));
        EXPECT_EQ(owner.IsMessagePassed(), c.forward);
        // One child, the tab shown, active and arrived.
        EXPECT_EQ(page.GetFirstChild(), &page.GetTab(c.tab));
        EXPECT_EQ(page.GetTab(c.tab).NextScreen(), nullptr);
        EXPECT_TRUE(page.GetTab(c.tab).IsActive());
        EXPECT_FALSE(page.GetTab(c.tab).IsTransitioningIn());
        std::string moves;
        for (int i = 0; i < presses; ++i) {
            moves += moves.empty() ? "MenuMove" : " | MenuMove";
        }
        EXPECT_EQ(Calls(), moves);
        cUIReleaseQueue::Get().Reset();         // the page goes with the case
    }
}

// Back from the controls page sends 21.
TEST_F(HolderPages, ControlsBackSendsBack) {
    cControlsPage page;
    page.Reset();
    page.Init(&owner, 0);
    log.calls.clear();
    page.OnBack();
    EXPECT_EQ(Calls(), "Message 21 0");
}

} // namespace
