#include <string>

#include "game/core/save/cProfile.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/groups/cFrontEndPages.h"
#include "game/ui/groups/cFrontEndViewers.h"
#include "game/ui/groups/tests/GroupsFixture.h"

namespace {

using ViewerRow = cScreenManager::eRow;

// The viewers' and the menus' real pages in their groups over the recording seams and a progress record.
class ViewerFlow : public GroupsFixture {
protected:
    ViewerFlow() {
        record.ResetProgress();
        cScreenBinding binding = manager.GetBinding();
        binding.profile = &record;
        manager.Bind(binding);
        pages.Install(groups, nullptr);
        viewers.Install(groups, nullptr, pages.playMenu);
        InitSharedTextStyles();
    }

    // Frames until the manager has settled on a row, then the new page's slide.
    void SettleViewers() {
        for (int i = 0; i < 40 && manager.IsChangeRequested(); ++i) {
            Frames(1);
        }
        Frames(12);
    }

    cProfile record;
    cFrontEndMenuPages pages;
    cFrontEndViewerPages viewers;
};

// The rewards menu's gallery and biography rows open their viewers, which turn and leave by their own Back (with
// its sound) to the rewards menu; the credits page's Back returns to the options.
TEST_F(ViewerFlow, ViewersOpenFromTheirMenusAndBackLeavesThem) {
    const struct {
        const char* name;
        int32_t from;
        int32_t to;
        cUIPage& page;
        cUIScreen& held;
        cRewardViewerPanel* panel;
    } cases[] = {
        {"gallery", ViewerRow::ROW_REWARDS_MENU, ViewerRow::ROW_GALLERY, viewers.gallery, viewers.gallery.GetPanel(),
         &viewers.gallery.GetPanel()},
        {"biography", ViewerRow::ROW_REWARDS_MENU, ViewerRow::ROW_BIOGRAPHY, viewers.biography,
         viewers.biography.GetPanel(), &viewers.biography.GetPanel()},
        {"credits", ViewerRow::ROW_OPTIONS, ViewerRow::ROW_CREDITS, viewers.credits, viewers.credits.GetScreen(),
         nullptr},
    };
    manager.Init();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoTo(c.from);
        SettleViewers();
        manager.HandleMessage(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&cScreenManager::GROUP_IDS[c.to]);
        SettleViewers();
        ASSERT_EQ(CurrentRow(), c.to);
        EXPECT_TRUE(c.page.IsActive());
        EXPECT_TRUE(c.held.IsActive());
        EXPECT_EQ(c.page.GetFirstChild(), &c.held);
        EXPECT_FALSE(c.held.IsTransitioningIn());
        log.calls.clear();
        if (c.panel != nullptr) {
            c.panel->OnRight();
            EXPECT_EQ(c.panel->GetIndex(), 1);
            c.panel->OnBack();
            EXPECT_TRUE(Has("UISound MenuBack"));
        } else {
            c.page.OnBack();
        }
        SettleViewers();
        EXPECT_EQ(CurrentRow(), c.from);
    }
}

// The play menu shows the medal totals of its highlighted row at every input step.
TEST_F(ViewerFlow, ThePlayMenuShowsTheTotalsOfItsHighlightedRow) {
    record.SetChallengeMedal(3, 4);
    StartAt(ViewerRow::ROW_PLAY_MENU);
    SettleViewers();
    const cMedalTotalsScreen& totals = viewers.medalTotals;
    ASSERT_EQ(pages.playMenu.GetTotalsPanel(), &viewers.medalTotals);
    EXPECT_EQ(std::u16string(totals.GetCount(0).GetText()), u"0 / 24");
    EXPECT_FALSE(totals.GetMedal(cMedalTotalsScreen::DEV).IsVisible());
    pages.playMenu.GetList().SelectNext();
    Frames(1);
    EXPECT_EQ(std::u16string(totals.GetCount(cMedalTotalsScreen::DEV).GetText()), u"1 / 10");
    EXPECT_TRUE(totals.GetMedal(cMedalTotalsScreen::DEV).IsVisible());
    pages.playMenu.GetList().SelectNext();
    Frames(1);
    EXPECT_FALSE(totals.GetMedal(0).IsVisible());
    EXPECT_FALSE(totals.GetCount(0).IsVisible());
}

} // namespace
