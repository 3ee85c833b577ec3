#include <string>

#include "game/core/vocabulary/cGameSettings.h"
#include "game/ui/cUnlockNoticeQueue.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/frontend/tests/PagesFixture.h"
#include "game/ui/groups/cFrontEndPlayPages.h"
#include "game/ui/groups/tests/GroupsFixture.h"

namespace {

// The pages around play in their groups over the recording seams and a recording game link.
class PlayPagesFlow : public GroupsFixture {
protected:
    PlayPagesFlow() {
        record.ResetProgress();
        cScreenBinding binding = manager.GetBinding();
        binding.profile = &record;
        manager.Bind(binding);
        notices.InitUnlockNotices(nullptr, nullptr);
        game.notices = &notices;
        pages.Install(groups, &game, nullptr);
        InitSharedTextStyles();
    }

    cProfile record;
    cCallLog gameLog;
    cRecordingGameLink game{gameLog};
    cUnlockNoticeQueue notices;
    cFrontEndPlayPages pages;
};

// After a game the post-game group shows the real upload page until it has finished, then the notice page
// until the last notice is confirmed, then the main menu.
TEST_F(PlayPagesFlow, PostGameRunsTheUploadThenTheNoticesThenTheMainMenu) {
    game.levelKind = LEVEL_KIND_CHALLENGE;      // nothing to upload: the page finishes at once
    ASSERT_TRUE(notices.Push(0));
    ASSERT_TRUE(notices.Push(1));
    StartAt(cScreenManager::ROW_POST_GAME);
    EXPECT_EQ(pages.upload.GetPageState(), cScoreUploadPage::STATE_FINISHED);
    EXPECT_EQ(groups.postGame.GetStep(), 1) << "the notice page is shown";
    EXPECT_FALSE(pages.notices.IsDone());
    Frames(60);
    EXPECT_EQ(CurrentRow(), cScreenManager::ROW_POST_GAME) << "the notices wait for the player";
    pages.notices.OnConfirm();
    Frames(60);
    EXPECT_EQ(notices.GetCount(), 0);
    EXPECT_EQ(CurrentRow(), cScreenManager::ROW_POST_GAME);
    pages.notices.OnConfirm();
    EXPECT_TRUE(pages.notices.IsDone());
    for (int i = 0; i < 60 && CurrentRow() != cScreenManager::ROW_MAIN_MENU; ++i) {
        Frames(1);
    }
    EXPECT_EQ(CurrentRow(), cScreenManager::ROW_MAIN_MENU);
}

// Every group of the pages around play shows its page first.
TEST_F(PlayPagesFlow, EachPageIsItsGroupsFirstScreen) {
    EXPECT_EQ(groups.loading.GetFirstPage(), &pages.loading);
    EXPECT_EQ(groups.postGame.GetFirstPage(), &pages.upload);
    EXPECT_EQ(groups.leaderboard.GetFirstPage(), &pages.leaderboard);
    EXPECT_EQ(groups.highScoreEntry.GetFirstPage(), &pages.highScore);
    EXPECT_EQ(groups.musicPlayer.GetFirstPage(), &pages.music);
    EXPECT_EQ(groups.debugLevelSelect.GetFirstPage(), &pages.developerList);
}

// The leaderboard group drops 32 and 39 and hands the rest to its page.
TEST_F(PlayPagesFlow, TheLeaderboardGroupHandsThePanelsConfirmToThePage) {
    StartAt(cScreenManager::ROW_LEADERBOARD);
    ASSERT_EQ(pages.leaderboard.GetFirstChild(), &pages.leaderboard.GetPanel());
    groups.leaderboard.HandleMessage(32, 0);
    groups.leaderboard.HandleMessage(39, 0);
    EXPECT_FALSE(pages.leaderboard.IsSwitching());
    pages.leaderboard.GetPanel().OnConfirm();
    Frames(5);
    EXPECT_EQ(pages.leaderboard.GetShown(), cLeaderboardPage::SCREEN_BOARD);
    EXPECT_EQ(CurrentRow(), cScreenManager::ROW_LEADERBOARD);
}

} // namespace
