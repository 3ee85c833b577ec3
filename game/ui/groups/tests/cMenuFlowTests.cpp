#include <string>

#include "game/core/save/cProfile.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/groups/cFrontEndPages.h"
#include "game/ui/groups/tests/GroupsFixture.h"

namespace {

using Row = cScreenManager::eRow;

// The real menu pages in their groups over the recording seams, a progress record and the developer switches.
class MenuFlow : public GroupsFixture {
protected:
    MenuFlow() {
        record.ResetProgress();
        record.BindDebugFlags(developer);
        cScreenBinding binding = manager.GetBinding();
        binding.profile = &record;
        binding.debugFlags = developer;
        manager.Bind(binding);
        pages.Install(groups, nullptr);
        InitSharedTextStyles();
    }

    // Highlights a row of a page's list and confirms it, as the player does.
    static void Choose(cMenuPage& page, int32_t row) {
        cUIListScreen& list = page.GetList();
        while (list.GetCurrentIndex() != row) {
            list.SelectNext();
        }
        list.OnConfirm();
    }

    // Frames until the manager has settled on a row (no change under way), at most 40.
    void Settle() {
        for (int i = 0; i < 40 && manager.IsChangeRequested(); ++i) {
            Frames(1);
        }
        Frames(12);                             // the new page slides in
    }

    cProfile record;
    uint8_t developer[cScreenBinding::DEVELOPER_FLAG_COUNT] = {};
    cFrontEndMenuPages pages;
};

// Every list row of the menus reaches its group through the real pages and groups, and Back from there leads
// to the group's back row.
TEST_F(MenuFlow, EveryMenuRowReachesItsGroupAndBackLeadsToItsBackRow) {
    struct Case {
        int32_t from;
        cMenuPage& page;
        int32_t row;
        int32_t to;
        int32_t back;
    };
    const Case cases[] = {
        {Row::ROW_MAIN_MENU, pages.mainMenu, 0, Row::ROW_PLAY_MENU, Row::ROW_MAIN_MENU},
        {Row::ROW_MAIN_MENU, pages.mainMenu, 1, Row::ROW_REWARDS_MENU, Row::ROW_MAIN_MENU},
        {Row::ROW_MAIN_MENU, pages.mainMenu, 2, Row::ROW_LEADERBOARD, Row::ROW_MAIN_MENU},
        {Row::ROW_MAIN_MENU, pages.mainMenu, 3, Row::ROW_OPTIONS, Row::ROW_MAIN_MENU},
        {Row::ROW_MAIN_MENU, pages.mainMenu, 4, Row::ROW_CONTROLS, Row::ROW_MAIN_MENU},
        {Row::ROW_PLAY_MENU, pages.playMenu, 0, Row::ROW_LEVEL_SELECT, Row::ROW_PLAY_MENU},
        {Row::ROW_PLAY_MENU, pages.playMenu, 1, Row::ROW_CHALLENGE_SELECT, Row::ROW_PLAY_MENU},
        {Row::ROW_PLAY_MENU, pages.playMenu, 2, Row::ROW_TUTORIAL_SELECT, Row::ROW_PLAY_MENU},
        {Row::ROW_REWARDS_MENU, pages.rewardsMenu, 0, Row::ROW_COLOUR_FILTER, Row::ROW_REWARDS_MENU},
        {Row::ROW_REWARDS_MENU, pages.rewardsMenu, 1, Row::ROW_GALLERY, Row::ROW_REWARDS_MENU},
        {Row::ROW_REWARDS_MENU, pages.rewardsMenu, 2, Row::ROW_BIOGRAPHY, Row::ROW_REWARDS_MENU},
        {Row::ROW_REWARDS_MENU, pages.rewardsMenu, 3, Row::ROW_MUSIC_PLAYER, Row::ROW_REWARDS_MENU},
    };
    manager.Init();
    for (const Case& c : cases) {
        SCOPED_TRACE("from row " + std::to_string(c.from) + ", list row " + std::to_string(c.row));
        GoTo(c.from);
        Settle();
        ASSERT_TRUE(c.page.GetList().IsActive());
        Choose(c.page, c.row);
        Settle();
        EXPECT_EQ(CurrentRow(), c.to);
        Back();
        Settle();
        EXPECT_EQ(CurrentRow(), c.back);
    }
}

// The quit row opens the quit question: its second answer leaves the menu as it was, its first sets the quit
// request.
TEST_F(MenuFlow, QuitQuestionSecondAnswerKeepsTheMenuFirstSetsTheQuitRequest) {
    StartAt(Row::ROW_MAIN_MENU);
    Settle();
    cMenuDialog& dialog = groups.mainMenu.GetDialog();
    ASSERT_TRUE(groups.mainMenu.IsDialogReady());

    Choose(pages.mainMenu, 5);
    ASSERT_TRUE(dialog.IsVisible());
    EXPECT_EQ(std::u16string(dialog.GetMessage().GetText()), u"string 545");
    dialog.OnRight();
    dialog.OnConfirm();                         // the second answer
    Frames(3);
    EXPECT_FALSE(dialog.IsVisible());
    EXPECT_FALSE(Has("RequestQuit"));
    EXPECT_EQ(CurrentRow(), Row::ROW_MAIN_MENU);
    EXPECT_EQ(pages.mainMenu.GetList().GetCurrentIndex(), 5);
    EXPECT_TRUE(pages.mainMenu.GetList().IsActive());

    Choose(pages.mainMenu, 5);
    ASSERT_TRUE(dialog.IsVisible());
    dialog.OnConfirm();                         // the first answer
    EXPECT_EQ(Count("RequestQuit"), 1);
}

// Left on the main menu jumps to the developer level list only with the level-select switch on.
TEST_F(MenuFlow, LeftOnTheMainMenuNeedsTheLevelSelectSwitch) {
    StartAt(Row::ROW_MAIN_MENU);
    Settle();
    pages.mainMenu.OnLeft();
    Settle();
    EXPECT_EQ(CurrentRow(), Row::ROW_MAIN_MENU);

    developer[cScreenBinding::DEVELOPER_LEVEL_SELECT] = 1;
    pages.mainMenu.OnLeft();
    Settle();
    EXPECT_EQ(CurrentRow(), Row::ROW_DEBUG_LEVEL_SELECT);
}

// Every opening of the main menu sets the difficulty to normal and starts the highlight on the first row.
TEST_F(MenuFlow, MainMenuOpeningResetsDifficultyAndHighlight) {
    StartAt(Row::ROW_MAIN_MENU);
    Settle();
    EXPECT_EQ(Count("SetDifficulty 1"), 1);
    Choose(pages.mainMenu, 0);
    Settle();
    Back();
    Settle();
    ASSERT_EQ(CurrentRow(), Row::ROW_MAIN_MENU);
    EXPECT_EQ(Count("SetDifficulty 1"), 2);
    EXPECT_EQ(pages.mainMenu.GetList().GetCurrentIndex(), 0);
    EXPECT_EQ(pages.mainMenu.GetList().GetItemCount(), cMainMenuPage::ROW_COUNT);
}

// A tutorial chosen reaches the loading group with its record; the tutorial page's leaving captures once.
TEST_F(MenuFlow, AnOpenTutorialReachesTheLoadingGroupWithItsRecord) {
    developer[cScreenBinding::DEVELOPER_LEVELS_UNLOCKED] = 1;
    StartAt(Row::ROW_TUTORIAL_SELECT);
    Settle();
    pages.tutorialSelect.GetScreen().OnConfirm();
    Settle();
    // The loading group loads the tutorial's script (and, with the recording world, goes on to play).
    int loads = 0;
    for (const std::string& line : log.calls) {
        loads += line.rfind("LoadWorld", 0) == 0 && line.find("Tutorial_1.bin") != std::string::npos ? 1 : 0;
    }
    EXPECT_GE(loads, 1);
    EXPECT_TRUE(roles.postEffects.controls.captureRequested);
    EXPECT_TRUE(Has("SetLevelNumber 0"));
}

} // namespace
