#include <string>
#include <vector>

#include "game/ui/elements/cUIReleaseQueue.h"
#include "game/ui/frontend/cMenuPages.h"
#include "game/ui/frontend/tests/SelectionFixture.h"

namespace {

using Row = cScreenManager::eRow;
// The pages' elements leave the release queue before the pages go.
class MenuPages : public SelectionFixture {
protected:
    ~MenuPages() override { cUIReleaseQueue::Get().Reset(); }
};

// The table row a jump's parameter names, -1 for none.
int32_t TargetRow(const cUIMenuItem& item) {
    const uint64_t* record = (const uint64_t*)item.GetMessageParam();
    return record != nullptr ? cScreenManager::FindRow(*record) : -1;
}

// Steps a page's in- or out-transition to its end (at most 200 frames of 0.05 s); the steps that moved.
template <class tPage>
int StepToEnd(tPage& page, bool in) {
    int moving = 0;
    while (moving < 200 && (in ? page.TransitionInStep(0.05f) : page.TransitionOutStep(0.05f))) {
        ++moving;
    }
    return moving;
}

// Every page's title, footer and rows: the words, the message and the group it jumps to, unlocked; every
// opening rebuilds them with the highlight on the first row.
TEST_F(MenuPages, EachPageBuildsItsTitleFooterAndRowsOnEveryOpening) {
    cMainMenuPage mainMenu;
    cPlayMenuPage playMenu;
    cRewardsMenuPage rewardsMenu;
    cMultiplayerMenuPage multiplayerMenu;
    struct Expected {
        uint32_t text;
        uint32_t message;
        int32_t target;                         // -1: no record
    };
    struct Case {
        const char* name;
        cMenuPage& page;
        uint32_t title, footer;
        std::vector<Expected> rows;
    };
    const uint32_t J = cScreenMessages::MSG_JUMP;
    const Case cases[] = {
        {"main", mainMenu, 548, 762,
         {{500, J, Row::ROW_PLAY_MENU}, {387, J, Row::ROW_REWARDS_MENU}, {234, J, Row::ROW_LEADERBOARD},
          {452, J, Row::ROW_OPTIONS}, {210, J, Row::ROW_CONTROLS}, {528, 50, -1}}},
        {"play", playMenu, 571, 845,
         {{465, J, Row::ROW_LEVEL_SELECT}, {334, J, Row::ROW_CHALLENGE_SELECT}, {211, J, Row::ROW_TUTORIAL_SELECT}}},
        {"rewards", rewardsMenu, 198, 428,
         {{91, J, Row::ROW_COLOUR_FILTER}, {38, J, Row::ROW_GALLERY}, {376, J, Row::ROW_BIOGRAPHY},
          {74, J, Row::ROW_MUSIC_PLAYER}}},
        {"two-player", multiplayerMenu, 350, 641,
         {{36, J, Row::ROW_COOP_LEVEL_SELECT}, {927, J, Row::ROW_VERSUS_LEVEL_SELECT}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.page.Reset();
        for (int opening = 0; opening < 2; ++opening) {
            cUIReleaseQueue::Get().Flush();     // as a change of group does between openings
            c.page.Init(&owner, 0);
            EXPECT_EQ(Words(c.page.GetTitle()), Word(c.title));
            EXPECT_EQ(std::u16string(c.page.GetPromptBuffer()), Word(c.footer));
            cUIListScreen& list = c.page.GetList();
            ASSERT_EQ(list.GetItemCount(), (int32_t)c.rows.size());
            EXPECT_EQ(list.GetCurrentIndex(), 0);
            EXPECT_TRUE(list.IsActive());
            EXPECT_EQ(list.GetOwner(), &owner);
            for (int32_t i = 0; i < (int32_t)c.rows.size(); ++i) {
                const cUIMenuItem& item = *list.GetItem(i);
                EXPECT_EQ(Words(item), Word(c.rows[i].text)) << i;
                EXPECT_EQ(item.GetMessageId(), c.rows[i].message) << i;
                EXPECT_EQ(TargetRow(item), c.rows[i].target) << i;
                EXPECT_FALSE(item.IsLocked()) << i;
                EXPECT_STREQ(StyleName(item.GetStyle()), i == 0 ? "highlight" : "menu") << i;
            }
            list.SelectNext();                  // the next opening starts on the first row again
        }
    }
}

// Text 487 is hidden while the rewards page slides in, shown once it has arrived, and hidden at the first
// step of its leaving.
TEST_F(MenuPages, RewardsPromptShowsWhenTheSlideInEndsAndHidesWhenLeavingStarts) {
    cRewardsMenuPage page;
    page.Reset();
    page.Init(&owner, 0);
    const cUIText& arrived = page.GetArrivedText();
    EXPECT_EQ(Words(arrived), Word(487));
    EXPECT_FLOAT_EQ(arrived.GetX(), 320.0f);
    EXPECT_FLOAT_EQ(arrived.GetY(), 320.0f);
    EXPECT_STREQ(StyleName(arrived.GetStyle()), "prompt");
    EXPECT_FALSE(arrived.IsVisible());

    page.BeginTransitionIn();
    int frames = 0;
    while (page.TransitionInStep(0.05f) && frames < 200) {
        ++frames;
        ASSERT_FALSE(arrived.IsVisible()) << "frame " << frames;
    }
    ASSERT_GT(frames, 2);
    EXPECT_TRUE(arrived.IsVisible());

    page.BeginTransitionOut();
    ASSERT_TRUE(page.TransitionOutStep(0.05f));
    EXPECT_FALSE(arrived.IsVisible());
    EXPECT_GT(StepToEnd(page, false), 0);
    EXPECT_FALSE(arrived.IsVisible());
}

// Colour filters: rows 0 to 4 open by their unlock byte (record offset 548 + row) or the developer rewards
// switch; row 5 always. A locked row plays "MenuLock" and changes nothing; an open one applies its filter.
TEST_F(MenuPages, ColourFilterRowsLockUnlessEarnedAndALockedRowOnlyPlaysTheLockSound) {
    struct Case {
        const char* name;
        int32_t earnedRow;                      // -1: none
        bool rewardsSwitch;
        const char* locked;                     // rows 0..5
    };
    const Case cases[] = {
        {"new record", -1, false, "111110"},
        {"row 2 earned", 2, false, "110110"},
        {"rewards switch", -1, true, "000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        profile.ResetProgress();
        if (c.earnedRow >= 0) {
            profile.GetBytes()[cProfile::OFFSET_REWARDS_B + c.earnedRow] = 1;
        }
        debugFlags[cProfile::DEBUG_FLAG_REWARDS_UNLOCKED] = c.rewardsSwitch ? 1 : 0;
        cColourFilterPage page;
        page.Reset();
        page.Init(&owner, 0);
        cUIReleaseQueue::Get().Reset();         // the page goes with the case
        std::string locked;
        for (int32_t i = 0; i < cColourFilterPage::ROW_COUNT; ++i) {
            locked += page.GetList().GetItem(i)->IsLocked() ? '1' : '0';
            EXPECT_EQ(page.GetList().GetItem(i)->GetMessageId(), (uint32_t)i);
        }
        EXPECT_EQ(locked, c.locked);
    }

    // A locked row: the lock sound, no filter, no message.
    profile.ResetProgress();
    debugFlags[cProfile::DEBUG_FLAG_REWARDS_UNLOCKED] = 0;
    cColourFilterPage page;
    page.Reset();
    page.Init(&owner, 0);
    cPostControls& post = roles.postEffects.controls;
    post = cPostControls();
    post.variant = 3;                           // a look chosen before
    post.sepia = 0.5f;
    log.calls.clear();
    page.GetList().OnConfirm();
    EXPECT_EQ(Calls(), "MenuLock");
    EXPECT_EQ(post.variant, 3);
    EXPECT_EQ(post.sepia, 0.5f);
    EXPECT_STREQ(StyleName(page.GetList().GetItem(0)->GetStyle()), "locked highlight");
    // Row 5 can always be chosen: the filter is applied and the page stays.
    for (int i = 0; i < 5; ++i) {
        page.GetList().SelectNext();
    }
    log.calls.clear();
    page.GetList().OnConfirm();
    EXPECT_EQ(Calls(), "MenuConfirm");
    EXPECT_EQ(post.variant, 0);
    EXPECT_EQ(post.sepia, 0.0f);
    EXPECT_FALSE(post.sepiaChosen);
}

// The play menu starts its medal panel after the footer and shows the totals of the highlighted row after
// every input step.
class cShownTotals final : public cMedalTotalsPanel {
public:
    void Show(int32_t item) override { shown.push_back(item); }
    std::vector<int32_t> shown;
};

TEST_F(MenuPages, PlayMenuShowsTheTotalsOfTheHighlightedRow) {
    cShownTotals totals;
    cPlayMenuPage page;
    page.SetTotalsPanel(&totals);
    page.Reset();
    page.Init(&owner, 0);
    EXPECT_EQ(totals.GetOwner(), &owner);
    EXPECT_TRUE(page.IsActive());
    // The children: the list, then the panel.
    ASSERT_EQ(page.GetFirstChild(), &page.GetList());
    EXPECT_EQ(page.GetList().NextScreen(), &totals);

    page.HandleInput(nullptr);
    page.GetList().SelectNext();
    page.GetList().SelectNext();
    page.HandleInput(nullptr);
    EXPECT_EQ(totals.shown, (std::vector<int32_t>{0, 2}));
}

} // namespace
