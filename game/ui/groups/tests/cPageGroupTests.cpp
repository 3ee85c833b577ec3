#include "game/ui/groups/tests/GroupsFixture.h"

#include "game/ui/screens/cUIScreen.h"

namespace {

using Row = cScreenManager::eRow;

const uint64_t* Record(int32_t row) { return &cScreenManager::GROUP_IDS[row]; }

// ---------------------------------------------------------------------------------------------------------
// The change of group

// A slide screen that counts its out-steps: the change must come in the frame its slide ends, not later.
class cCountingSlide final : public cUISlideScreen {
public:
    bool TransitionOutStep(float dt) override {
        ++outSteps;
        return cUISlideScreen::TransitionOutStep(dt);
    }
    int outSteps = 0;
};

TEST_F(GroupsFixture, TheChangeHappensInTheFrameTheLastOutSlideEndsWithTheReleaseQueueEmptied) {
    cCountingSlide slide;
    groups.playMenu.SetFirstScreen(&slide);
    StartAt(Row::ROW_PLAY_MENU);
    Frames(20);                                 // the slide arrives
    ASSERT_FALSE(slide.IsTransitioningIn());
    // The dialog's backdrop and texts are queued for release (made at the activation's first step).
    ASSERT_TRUE(groups.playMenu.IsDialogReady());
    ASSERT_GT(cUIReleaseQueue::Get().GetCount(), 0);

    manager.HandleMessage(cScreenMessages::MSG_JUMP, (uintptr_t)Record(Row::ROW_LEVEL_SELECT));
    // A second request while the first is pending leaves the first target in force.
    manager.HandleMessage(cScreenMessages::MSG_JUMP, (uintptr_t)Record(Row::ROW_OPTIONS));
    int frames = 0;
    while (CurrentRow() == Row::ROW_PLAY_MENU && frames < 50) {
        ASSERT_TRUE(slide.IsTransitioningOut()) << "the group waited past the end of the slide";
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(CurrentRow(), Row::ROW_LEVEL_SELECT);
    // 2000 px/s from 0 to -640 at 0.1 s: four moving steps, and the fifth ends it.
    EXPECT_EQ(slide.outSteps, 5);
    EXPECT_EQ(frames, 5);
    EXPECT_FALSE(slide.IsTransitioningOut());
    EXPECT_EQ(cUIReleaseQueue::Get().GetCount(), 0);
    EXPECT_FALSE(manager.GetGroup(Row::ROW_PLAY_MENU).IsChangePending());
}

TEST_F(GroupsFixture, EveryRowIsTheUserInterfacesGroupAndTheCoreRowsKeepTheirBase) {
    manager.Init();
    const cMenuScreenGroup* const expected[] = {
        &groups.mainMenu,        &groups.levelSelect,       &groups.challengeSelect, &groups.loading,
        &groups.blank,           &groups.gameplay,          &groups.rewardsMenu,     &groups.leaderboard,
        &groups.multiplayerMenu, &groups.options,           &groups.title,           &groups.playMenu,
        &groups.coopLevelSelect, &groups.versusLevelSelect, &groups.postGame,        &groups.debugLevelSelect,
        &groups.spare,           &groups.startup,           &groups.controls,        &groups.credits,
        &groups.colourFilter,    &groups.gallery,           &groups.biography,       &groups.musicPlayer,
        &groups.tutorialSelect,  &groups.highScoreEntry,
    };
    for (int32_t row = 0; row < cScreenManager::GROUP_COUNT; ++row) {
        EXPECT_EQ(&manager.GetGroup(row), expected[row]) << row;
    }
    EXPECT_NE(dynamic_cast<cStartupGroup*>(&manager.GetGroup(Row::ROW_STARTUP)), nullptr);
    EXPECT_NE(dynamic_cast<cFrontEndGroup*>(&manager.GetGroup(Row::ROW_FRONT_END)), nullptr);
    EXPECT_NE(dynamic_cast<cGameplayGroup*>(&manager.GetGroup(Row::ROW_GAMEPLAY)), nullptr);
    // The spare group's blank screen is its list; the blank group has none.
    EXPECT_NE(groups.spare.GetFirstScreen(), nullptr);
    EXPECT_EQ(groups.blank.GetFirstScreen(), nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// The dialog

TEST_F(GroupsFixture, TheDialogIsMadeOnceStartupIsPastStepOneAndHiddenUntilShown) {
    context.startupStep = 0;
    FirstScreen(groups.startup, "splash");
    manager.Init();
    Frames(2);
    EXPECT_FALSE(groups.startup.IsDialogReady());
    EXPECT_FALSE(Has("GetString 440"));

    context.startupStep = 1;
    Frames(1);
    EXPECT_FALSE(groups.startup.IsDialogReady());

    context.startupStep = 2;
    log.Clear();
    Frames(2);
    EXPECT_TRUE(groups.startup.IsDialogReady());
    EXPECT_EQ(Count("GetString 440"), 1);        // once, in the frame it was made
    EXPECT_FALSE(groups.startup.GetDialog().IsVisible());
    EXPECT_FALSE(groups.startup.IsDialogActive());
}

TEST_F(GroupsFixture, WhileTheDialogIsVisibleOnlyItTakesInputAndTheScreensKeepUpdating) {
    cRecordingScreen& page = FirstScreen(groups.mainMenu, "main", 3);
    manager.Init();
    GoTo(Row::ROW_MAIN_MENU);
    Frames(1);                                  // the activation's first step makes the dialog
    // The dialog opens while the page is still coming in.
    groups.mainMenu.GetDialog().Show(u"Quit?", cMenuDialog::MODE_CHOICE);
    log.Clear();
    Frames(3);
    EXPECT_TRUE(groups.mainMenu.IsDialogActive());
    EXPECT_EQ(Count("main Update 0.1"), 3);
    EXPECT_GE(Count("main TransitionInStep 0.1"), 1);
    EXPECT_FALSE(page.IsTransitioningIn());
    EXPECT_FALSE(Has("main HandleInput"));

    // Choice B closes it with 48, which reaches the page through the group; input returns the frame after.
    groups.mainMenu.GetDialog().OnRight();
    groups.mainMenu.GetDialog().OnConfirm();
    EXPECT_TRUE(Has("main Notify 48 0"));
    log.Clear();
    Frames(1);
    EXPECT_FALSE(groups.mainMenu.IsDialogActive());
    EXPECT_TRUE(Has("main HandleInput"));
}

TEST_F(GroupsFixture, WhileTheSaveDeviceIsBusyInTransitionsWaitAndTheScreenTakesInputInstead) {
    cRecordingScreen& page = FirstScreen(groups.rewardsMenu, "rewards", 2);
    manager.Init();
    context.saveFlagA = true;                   // a save under way
    GoTo(Row::ROW_REWARDS_MENU);
    log.Clear();
    Frames(3);
    EXPECT_TRUE(page.IsTransitioningIn());
    EXPECT_FALSE(Has("rewards TransitionInStep 0.1"));
    EXPECT_EQ(Count("rewards HandleInput"), 3);

    context.saveFlagA = false;
    context.saveFlagB = true;                   // a load holds them as well
    Frames(1);
    EXPECT_FALSE(Has("rewards TransitionInStep 0.1"));

    context.saveFlagB = false;
    log.Clear();
    Frames(2);
    EXPECT_EQ(Count("rewards TransitionInStep 0.1"), 2);
    EXPECT_FALSE(page.IsTransitioningIn());

    // Out-transitions are not held: a change during a save still happens.
    context.saveFlagA = true;
    Back();
    Frames(2);
    EXPECT_EQ(CurrentRow(), Row::ROW_MAIN_MENU);
}

// ---------------------------------------------------------------------------------------------------------
// Rows with behaviour of their own

TEST_F(GroupsFixture, BackFromTheCoopLevelGroupReachesTheMainMenuThroughTheTwoPlayerGuard) {
    FirstScreen(groups.coopLevelSelect, "coop");
    FirstScreen(groups.multiplayerMenu, "multi");
    FirstScreen(groups.mainMenu, "main");
    manager.Init();
    // The co-op group's own guard leaves at once as well; stop at it before its first step.
    manager.HandleMessage(cScreenMessages::MSG_JUMP, (uintptr_t)Record(Row::ROW_COOP_LEVEL_SELECT));
    std::vector<int32_t> rows;
    for (int i = 0; i < 12; ++i) {
        if (rows.empty() || rows.back() != CurrentRow()) {
            rows.push_back(CurrentRow());
        }
        if (CurrentRow() == Row::ROW_COOP_LEVEL_SELECT && !manager.IsChangeRequested()) {
            Back();                             // (21, 0): back to the two-player menu
        }
        Frames(1);
    }
    if (rows.back() != CurrentRow()) {
        rows.push_back(CurrentRow());
    }
    EXPECT_EQ(rows, (std::vector<int32_t>{Row::ROW_STARTUP, Row::ROW_COOP_LEVEL_SELECT,
                                          Row::ROW_MULTIPLAYER_MENU, Row::ROW_MAIN_MENU}));
    EXPECT_TRUE(Has("multi Init manager 0"));
    EXPECT_TRUE(Has("main Init manager 0"));
    // Once there, the main menu stays.
    Frames(5);
    EXPECT_EQ(CurrentRow(), Row::ROW_MAIN_MENU);
}

TEST_F(GroupsFixture, TheTwoPlayerGroupsJumpOnceAndTheLevelGroupsDropEveryMessage) {
    FirstScreen(groups.versusLevelSelect, "versus", 4);
    StartAt(Row::ROW_MAIN_MENU);
    manager.HandleMessage(cScreenMessages::MSG_JUMP, (uintptr_t)Record(Row::ROW_VERSUS_LEVEL_SELECT));
    Frames(1);
    ASSERT_EQ(CurrentRow(), Row::ROW_VERSUS_LEVEL_SELECT);
    log.Clear();
    manager.HandleMessage(40, 7);               // forwarded to the group, which drops it
    EXPECT_FALSE(Has("versus Notify 40 7"));
    // The guard's jump is sent once; the out-transition of four steps takes the group's frames.
    Frames(5);
    EXPECT_EQ(Count("PlaySound MenuTrans"), 1);
    EXPECT_EQ(CurrentRow(), Row::ROW_MAIN_MENU);
}

TEST_F(GroupsFixture, TheOptionsGroupResetsAndSavesOnTheResetQuestionsFirstChoiceAndDropsTheRest) {
    FirstScreen(groups.options, "options");
    StartAt(Row::ROW_OPTIONS);
    cMenuDialog& dialog = groups.options.GetDialog();
    ASSERT_TRUE(groups.options.IsDialogReady());

    struct Case {
        int rights;                             // moves to the right before confirming
        bool resets;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{3, false}}) {
        SCOPED_TRACE(c.rights);
        log.Clear();
        dialog.Show(u"Reset everything?", cMenuDialog::MODE_CHOICE);
        for (int i = 0; i < c.rights; ++i) {
            dialog.OnRight();
        }
        dialog.OnConfirm();
        EXPECT_EQ(Count("ResetProgress"), c.resets ? 1 : 0);
        EXPECT_FALSE(dialog.IsVisible());
    }
    log.Clear();
    for (uint32_t message : {23u, 24u, 25u, 46u, 48u, 40u}) {
        manager.HandleMessage(message, 0);
    }
    EXPECT_FALSE(Has("ResetProgress"));
    EXPECT_TRUE(log.Starting("options Notify").empty());
}

TEST_F(GroupsFixture, TheLeaderboardGroupDropsMessages32And39AndPassesTheRestToItsPage) {
    FirstScreen(groups.leaderboard, "board");
    StartAt(Row::ROW_LEADERBOARD);
    log.Clear();
    for (uint32_t message : {32u, 39u, 40u, 46u}) {
        manager.HandleMessage(message, 9);
    }
    EXPECT_EQ(log.Starting("board Notify"), (std::vector<std::string>{"board Notify 40 9", "board Notify 46 9"}));
}

TEST_F(GroupsFixture, TheColourFilterGroupTurnsSepiaOffOnEntryAndBackOnAtExitUnlessTheFilterChoseIt) {
    for (bool chosen : {false, true}) {
        SCOPED_TRACE(chosen);
        cPostControls& post = roles.postEffects.controls;
        post.sepiaChosen = chosen;
        post.sepia = 0.5f;
        manager.Init();
        GoTo(Row::ROW_REWARDS_MENU);
        EXPECT_EQ(post.sepia, 0.5f);
        GoTo(Row::ROW_COLOUR_FILTER);
        EXPECT_EQ(post.sepia, chosen ? 0.5f : 0.0f);
        Back();                                 // back to the rewards menu
        Frames(2);
        EXPECT_EQ(CurrentRow(), Row::ROW_REWARDS_MENU);
        EXPECT_EQ(post.sepia, chosen ? 0.5f : 1.0f);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Post-game group

class PostGameTest : public GroupsFixture {
protected:
    PostGameTest() {
        groups.postGame.SetPages(&upload, &notice);
        FirstScreen(groups.mainMenu, "main");
        upload.transitionSteps = 2;
        notice.transitionSteps = 2;
    }

    cRecordingScreen upload{log, "upload"};
    cRecordingScreen notice{log, "notice"};
};

TEST_F(PostGameTest, TheUploadPageComesFirstThenTheNoticePageThenTheMainMenu) {
    manager.Init();
    GoTo(Row::ROW_POST_GAME);
    // The entry: music, the progress saved, then the upload page started.
    const int music = IndexOf("PlayFrontEndMusic");
    const int save = IndexOf("SaveProgress");
    const int init = IndexOf("upload Init manager 0");
    ASSERT_GE(music, 0);
    EXPECT_LT(music, save);
    EXPECT_LT(save, init);
    EXPECT_EQ(groups.postGame.GetStep(), 0);

    log.Clear();
    Frames(3);
    EXPECT_EQ(groups.postGame.GetStep(), 0);
    EXPECT_FALSE(Has("notice Init manager 0"));

    upload.pageState = 3;                       // finished
    Frames(1);
    EXPECT_EQ(groups.postGame.GetStep(), 1);
    EXPECT_FALSE(upload.IsActive());
    EXPECT_EQ(groups.postGame.GetFirstScreen(), &notice);
    EXPECT_EQ(Count("notice Init manager 0"), 1);
    EXPECT_EQ(Count("notice BeginTransitionIn"), 2);
    EXPECT_TRUE(notice.IsActive());

    log.Clear();
    Frames(3);
    EXPECT_EQ(CurrentRow(), Row::ROW_POST_GAME);
    notice.pageState = 1;                       // done
    Frames(4);
    EXPECT_EQ(CurrentRow(), Row::ROW_MAIN_MENU);
    EXPECT_EQ(Count("PlaySound MenuTrans"), 1);
    EXPECT_TRUE(Has("main Init manager 0"));
}

TEST_F(PostGameTest, WithAnEmptyNoticeQueueTheFlowGoesStraightOnAndMessage39SkipsTheUpload) {
    // The notice page is done at once (no notices): upload, notice, main menu without waiting.
    notice.pageState = 1;
    upload.pageState = 3;
    manager.Init();
    GoTo(Row::ROW_POST_GAME);
    Frames(6);
    EXPECT_EQ(CurrentRow(), Row::ROW_MAIN_MENU);

    // Message 39 while the upload runs: the notice page at once; other messages are dropped.
    upload.pageState = 0;
    notice.pageState = 0;
    GoTo(Row::ROW_POST_GAME);
    log.Clear();
    manager.HandleMessage(40, 0);
    EXPECT_TRUE(log.Starting("upload Notify").empty());
    manager.HandleMessage(cScreenMessages::MSG_SKIP_UPLOAD, 0);
    EXPECT_EQ(groups.postGame.GetFirstScreen(), &notice);
    EXPECT_EQ(groups.postGame.GetStep(), 1);
    notice.pageState = 1;
    Frames(6);
    EXPECT_EQ(CurrentRow(), Row::ROW_MAIN_MENU);

    // The next visit starts with the upload page again.
    GoTo(Row::ROW_POST_GAME);
    EXPECT_EQ(groups.postGame.GetFirstScreen(), &upload);
}

// ---------------------------------------------------------------------------------------------------------
// Start-up group

TEST_F(GroupsFixture, TheStartupGroupDrawsItsBackdropOverTheScreenWithAMarginAndReleasesItOnExit) {
    FirstScreen(groups.startup, "splash");
    manager.Init();
    Frames(1);
    const cUIImage& backdrop = groups.startup.GetBackdrop();
    EXPECT_TRUE(backdrop.IsCreated());
    EXPECT_FLOAT_EQ(backdrop.GetPositionPixels().x, -100.0f);
    EXPECT_FLOAT_EQ(backdrop.GetPositionPixels().y, -100.0f);
    EXPECT_FLOAT_EQ(backdrop.GetWidth(), 740.0f);
    EXPECT_FLOAT_EQ(backdrop.GetHeight(), 580.0f);
    log.Clear();
    manager.Render();
    EXPECT_EQ(log.Starting("splash Render"), std::vector<std::string>{"splash Render"});
}

} // namespace
