/*
 * Steps the pages that surround a game (loading, score upload, unlock notices) by hand, without a
 * window, and reads their state back after chosen amounts of time. A test fills in the fixture's
 * game record first, then calls Reset, SetGame and Init in that order, because Init already
 * decides from the record what the page shows and which state it starts in. Time then passes
 * through Update alone. The upload tests put a real leaderboard object over in-memory online
 * services, whose answers arrive when the test runs the callbacks, so a request can be held open
 * between two frames.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/core/vocabulary/cGameSettings.h"
#include "game/ui/cUIResources.h"
#include "game/ui/cUnlockNoticeQueue.h"
#include "game/ui/frontend/cPostGamePages.h"
#include "game/ui/frontend/tests/PagesFixture.h"
#include "platform/online/POnline.h"
#include "platform/online/POnlineMemory.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamLeaderboard.h"

using VRDX::POnline;

namespace {

// At this step the 1.5 s fades take 45 frames, so one frame moves a fade by 1/45, about 0.022.
constexpr float POST_GAME_FRAME = 1.0f / 30.0f;

// ---------------------------------------------------------------------------------------------------------
// The loading page

TEST_F(PagesFixture, LoadingPageShowsTextAndIconOnlyOnceTheCaptureHasFaded) {
    cLoadingPage page;
    page.Reset();
    page.SetGame(&game);
    page.Init(&owner, 0);
    EXPECT_EQ(Words(page.GetText()), Word(382));
    EXPECT_FALSE(page.GetText().IsVisible());
    EXPECT_FALSE(page.GetBusy().IsVisible());
    EXPECT_EQ(page.GetBusy().GetFrameCount(), 8);
    // The draw order after the (empty) title: busy icon, capture, text.
    EXPECT_EQ(page.GetFirstElement(), (const cUIElement*)&page.GetTitle());
    const cUIElement* busy = page.GetFirstElement()->GetNext();
    EXPECT_EQ(busy, (const cUIElement*)&page.GetBusy());
    EXPECT_EQ(busy->GetNext(), (const cUIElement*)&page.GetCapture());
    EXPECT_EQ(busy->GetNext()->GetNext(), (const cUIElement*)&page.GetText());
    for (int i = 0; i < 44; ++i) {
        page.Update(POST_GAME_FRAME);                     // 44 frames: 1.4667 s
    }
    EXPECT_FALSE(page.GetText().IsVisible());
    // The alpha is one minus elapsed time over 1.5 s: 1 - 1.4667 / 1.5 = 0.022. The tolerance is
    // far smaller than one frame's change, so being a frame off would fail.
    EXPECT_NEAR(page.GetCapture().GetCornerColour(0).v[3], 1.0f - 44.0f / 45.0f, 1e-3f);
    // Two frames rather than one: 45 float additions of 1/30 may land a hair short of 1.5, and the
    // 46th passes it for certain. The fade time is still expected to read 1.5 below, so the page's
    // clock has to stop at the end of the fade.
    page.Update(POST_GAME_FRAME);
    page.Update(POST_GAME_FRAME);
    EXPECT_TRUE(page.GetText().IsVisible());
    EXPECT_TRUE(page.GetBusy().IsVisible());
    EXPECT_FLOAT_EQ(page.GetCapture().GetCornerColour(0).v[3], 0.0f);
    EXPECT_FLOAT_EQ(page.GetFadeTime(), 1.5f);
    // One long frame shows both at once; casual says 561.
    game.difficulty = DIFFICULTY_CASUAL;
    // A second Init without a Reset must choose the text again from the current difficulty.
    page.Init(&owner, 0);
    EXPECT_EQ(Words(page.GetText()), Word(561));
    page.Update(1.6f);
    EXPECT_TRUE(page.GetText().IsVisible());
    EXPECT_TRUE(page.GetBusy().IsVisible());
}

TEST_F(PagesFixture, LoadingPagePutsTheCaptureIntoTheFirstWhiteSquareOnly) {
    cUIResources resources;
    resources.InitTextureHolders();
    int capture = 0;
    int square = 0;
    // The addresses of two local ints stand in for textures. Nothing is drawn here and the test
    // just compares the pointers, so they must never reach code that reads a texture.
    resources.PointReference(UIImage::BAR_WHITE_SQUARE, (VRDX::PTexture*)&square);
    game.capture = (VRDX::PTexture*)&capture;
    cLoadingPage page;
    page.Reset();
    page.SetGame(&game);
    page.SetResources(&resources);
    // The game and the resources have to be set before this call, since Init itself moves the
    // capture into the holder.
    page.Init(&owner, 0);
    EXPECT_EQ(resources.GetTexture(UIImage::WHITE_SQUARE), (VRDX::PTexture*)&capture);
    EXPECT_EQ(resources.GetTexture(UIImage::BAR_WHITE_SQUARE), (VRDX::PTexture*)&square);
    EXPECT_EQ(page.GetCapture().GetTexture(), (VRDX::PTexture*)&capture);
    resources.InitTextureHolders();             // the holders forget the fakes before the page goes
}

// ---------------------------------------------------------------------------------------------------------
// The score upload page over the memory services

class ScoreUploadTest : public PagesFixture {
protected:
    void SetUp() override {
        ::setenv("GRX_ONLINE", "memory", 1);
        // The environment variable has to be set before init, which is when the services are
        // chosen; the memory object is fetched after it.
        ASSERT_TRUE(POnline::init());
        memory = POnline::memory();
        memory->setUser("me");
        ASSERT_TRUE(memory->setUsers("me\tMe\t0\nana\tAna\t1\n"));
        // The board starts with ana's row alone, so a row for the user can come from nothing but
        // an upload.
        ASSERT_TRUE(memory->setBoard("graveyard_timed_normal", "ana\t900\t1\n"));
        game.leaderboard = &leaderboard;
        game.levelIndex = 5;                    // graveyard, timed
        // Differs from both stored bests below, so the number that reaches the board tells which
        // source was uploaded.
        game.pendingScore = 777;
        profile.SetLevelScore(5, 4321, DIFFICULTY_NORMAL);
        profile.SetLevelScore(5, 1234, DIFFICULTY_CASUAL);
    }
    void TearDown() override {
        POnline::shutdown();
        ::unsetenv("GRX_ONLINE");
    }
    // Fields of the game record must be set before this call. The same page object serves several
    // rows of a test, and Reset clears what the previous row left.
    void Open() {
        page.Reset();
        page.SetGame(&game);
        page.Init(&owner, 0);
    }
    // Frames (the services answering between them) until the page is finished; answers the frames.
    int RunUntilFinished(int limit = 20) {
        // Callbacks run after Update, so a request made in one frame is answered before the next.
        // The result counts the finishing frame, starting from 1, and -1 means the limit was
        // reached, which callers catch by expecting more than 0.
        for (int frame = 1; frame <= limit; ++frame) {
            page.Update(POST_GAME_FRAME);
            POnline::runCallbacks();
            if (page.GetState() == cScoreUploadPage::STATE_FINISHED) {
                return frame;
            }
        }
        return -1;
    }
    // The score the board holds for the user ("none" without a row).
    std::string BoardScore(const char* name) {
        // Finding the board and downloading its rows are separate requests, and the download needs
        // the found board, hence callbacks after each. This drives the same leaderboard object as
        // the page, so call it once the page has finished. It looks through at most ten rows, by
        // display name.
        leaderboard.Find(name);
        POnline::runCallbacks();
        leaderboard.DownloadGlobal(0, 10);
        POnline::runCallbacks();
        sLeaderboardView view{};
        leaderboard.GetGlobal(&view);
        for (int32_t i = 0; i < view.count; ++i) {
            if (std::string(view.rows[i].name) == "Me") {
                return std::to_string(view.rows[i].score);
            }
        }
        return "none";
    }

    // Belongs to the online services and is fetched anew in SetUp; it must not be used after
    // shutdown.
    VRDX::POnlineMemory* memory = nullptr;
    cSteamLeaderboard leaderboard;
    cScoreUploadPage page;
};

TEST_F(ScoreUploadTest, OnlyOnePlayerOrdinaryGamesAboveCasualUpload) {
    const struct {
        const char* name;
        int32_t playersMode, levelKind, difficulty;
        bool uploads;
    } cases[] = {
        {"normal", PLAYERS_MODE_ONE, LEVEL_KIND_NORMAL, DIFFICULTY_NORMAL, true},
        {"extreme", PLAYERS_MODE_ONE, LEVEL_KIND_NORMAL, DIFFICULTY_EXTREME, true},
        {"casual", PLAYERS_MODE_ONE, LEVEL_KIND_NORMAL, DIFFICULTY_CASUAL, false},
        {"co-op", PLAYERS_MODE_COOP, LEVEL_KIND_NORMAL, DIFFICULTY_NORMAL, false},
        {"versus", PLAYERS_MODE_VERSUS, LEVEL_KIND_NORMAL, DIFFICULTY_NORMAL, false},
        {"challenge", PLAYERS_MODE_ONE, LEVEL_KIND_CHALLENGE, DIFFICULTY_NORMAL, false},
        {"tutorial", PLAYERS_MODE_ONE, LEVEL_KIND_TUTORIAL, DIFFICULTY_NORMAL, false},
    };
    for (const auto& c : cases) {
        game.playersMode = c.playersMode;
        game.levelKind = c.levelKind;
        game.difficulty = c.difficulty;
        game.pendingScore = 777;
        // Fresh counters make the upload count below that of this row alone.
        memory->counters = VRDX::POnlineCounters();
        Open();
        // Difficulty is left out on purpose: a casual game starts like an ordinary one and
        // finishes without uploading, while the other refused rows are already finished by Init.
        const bool startsOrdinary = c.levelKind == LEVEL_KIND_NORMAL && c.playersMode == PLAYERS_MODE_ONE;
        EXPECT_EQ(page.GetState(), startsOrdinary ? cScoreUploadPage::STATE_START : cScoreUploadPage::STATE_FINISHED)
            << c.name;
        EXPECT_EQ(page.GetStatus().IsVisible(), startsOrdinary) << c.name;
        ASSERT_GT(RunUntilFinished(), 0) << c.name;
        EXPECT_EQ(page.GetPageState(), cScoreUploadPage::STATE_FINISHED) << c.name;
        EXPECT_EQ(memory->counters.uploads, c.uploads ? 1 : 0) << c.name;
        // An upload consumes the pending score; a refused row leaves it at 777.
        EXPECT_EQ(game.pendingScore, c.uploads ? 0u : 777u) << c.name;
        // Finishing and closing are separate steps: the page goes inactive in an update after it
        // has finished.
        page.Update(POST_GAME_FRAME);
        EXPECT_FALSE(page.IsActive()) << c.name;
    }
    EXPECT_EQ(BoardScore("graveyard_timed_normal"), "4321") << "the record's best of the level and difficulty";
}

TEST_F(ScoreUploadTest, ConfirmOrBackWhileWaitingAbandonsAndKeepsThePendingScore) {
    for (const bool confirm : {true, false}) {
        memory->counters = VRDX::POnlineCounters();
        game.pendingScore = 777;
        Open();
        page.OnConfirm();                       // state 1: nothing to abandon
        EXPECT_EQ(page.GetState(), cScoreUploadPage::STATE_START);
        // The first update starts the search for the board. No callbacks run before the key press,
        // so the request is still open when it is abandoned.
        page.Update(POST_GAME_FRAME);
        ASSERT_EQ(page.GetState(), cScoreUploadPage::STATE_WAIT);
        EXPECT_EQ(leaderboard.GetState(), cSteamLeaderboard::STATE_FINDING);
        confirm ? page.OnConfirm() : page.OnBack();
        EXPECT_EQ(page.GetState(), cScoreUploadPage::STATE_FINISHED);
        // Abandoning must also put the leaderboard back to idle, otherwise the answer delivered
        // below could carry on into an upload.
        EXPECT_EQ(leaderboard.GetState(), cSteamLeaderboard::STATE_IDLE);
        POnline::runCallbacks();                // the late answer is dropped
        page.Update(POST_GAME_FRAME);
        EXPECT_EQ(memory->counters.uploads, 0);
        EXPECT_EQ(game.pendingScore, 777u);
    }
}

TEST_F(ScoreUploadTest, BestsAboveThe32BitRangeUploadAsTheLargestScore) {
    EXPECT_EQ(cScoreUploadPage::UploadValue(0), 0);
    EXPECT_EQ(cScoreUploadPage::UploadValue(2147483647u), 2147483647);
    EXPECT_EQ(cScoreUploadPage::UploadValue(2147483648u), 2147483647);
    // The low 32 bits of this value are 5, so a plain cast would upload 5 instead of the largest
    // score.
    EXPECT_EQ(cScoreUploadPage::UploadValue(0x1'0000'0005ull), 2147483647);
    // Cut to 32 bits this would be 705032704; the board must show the limit instead, which proves
    // the whole path uses the clamped value.
    profile.SetLevelScore(5, 5000000000ull, DIFFICULTY_NORMAL);
    Open();
    ASSERT_GT(RunUntilFinished(), 0);
    EXPECT_EQ(BoardScore("graveyard_timed_normal"), "2147483647");
}

TEST_F(ScoreUploadTest, TheVeilClearsWithTheMusicOverOneAndAHalfSeconds) {
    // A challenge is finished from Init on, so no upload takes part and the veil is seen to run
    // regardless of the page's state.
    game.levelKind = LEVEL_KIND_CHALLENGE;
    Open();
    EXPECT_FLOAT_EQ(page.GetFade().GetCornerColour(0).v[3], 1.0f);
    // Half of 1.5 s: the music scale is 0.75 / 1.5 = 0.5 and the veil's alpha is one minus that.
    // The next step brings the total to 1.75 s, where both must stop at their ends.
    page.Update(0.75f);
    EXPECT_FLOAT_EQ(game.musicScale, 0.5f);
    EXPECT_FLOAT_EQ(page.GetFade().GetCornerColour(0).v[3], 0.5f);
    page.Update(1.0f);
    EXPECT_FLOAT_EQ(game.musicScale, 1.0f);
    EXPECT_FLOAT_EQ(page.GetFade().GetCornerColour(0).v[3], 0.0f);
    // A value the fade never produces, so any further write by the page would show.
    game.musicScale = -1.0f;
    page.Update(1.0f);
    EXPECT_FLOAT_EQ(game.musicScale, -1.0f) << "the scale is left alone once the veil has cleared";
}

// ---------------------------------------------------------------------------------------------------------
// The unlock notice page

class NoticePageTest : public PagesFixture {
protected:
    NoticePageTest() {
        notices.InitUnlockNotices(nullptr, nullptr);
        game.notices = &notices;
        page.Reset();
        page.SetGame(&game);
    }
    // Steps the page's own transitions as its group would, with its update, until it rests.
    void Settle() {
        // Leaving is followed by the next notice's arrival, so rest is tested after Update, when a
        // slide-in begun in this frame is already visible. The loop gives up silently after 200
        // frames, about 6.7 s, and leaves the failure to the caller's checks.
        for (int i = 0; i < 200; ++i) {
            if (page.IsTransitioningOut()) {
                (void)page.TransitionOutStep(POST_GAME_FRAME);
            } else if (page.IsTransitioningIn()) {
                (void)page.TransitionInStep(POST_GAME_FRAME);
            }
            page.Update(POST_GAME_FRAME);
            if (!page.IsTransitioningIn() && !page.IsTransitioningOut()) {
                return;
            }
        }
    }

    // Declared before the page so that the page, which reaches the queue through the game record,
    // is destroyed first.
    cUnlockNoticeQueue notices;
    cUnlockNoticePage page;
};

TEST_F(NoticePageTest, AnEmptyQueueIsDoneAtOnce) {
    // Init alone must finish the page; no update is run before the checks.
    page.Init(&owner, 0);
    EXPECT_TRUE(page.IsDone());
    EXPECT_EQ(page.GetPageState(), 1);
    EXPECT_EQ(page.GetNoticeText(), std::u16string());
}

TEST_F(NoticePageTest, EachConfirmSlidesToTheNextNoticeAndTheLastEndsThePage) {
    // Three notices with texts of their own (the table's texts are the strings', empty here).
    ASSERT_TRUE(notices.Push(0));
    ASSERT_TRUE(notices.Push(1));
    ASSERT_TRUE(notices.Push(2));
    page.Init(&owner, 0);
    EXPECT_FALSE(page.IsDone());
    // Init has already taken the first of the three notices off the queue to show it.
    EXPECT_EQ(notices.GetCount(), 2);
    for (int confirm = 1; confirm <= 2; ++confirm) {
        page.OnConfirm();
        EXPECT_TRUE(page.IsTransitioningOut()) << confirm;
        Settle();
        EXPECT_EQ(notices.GetCount(), 2 - confirm) << confirm;
        EXPECT_FALSE(page.IsDone());
    }
    // The third confirm finds the queue empty, so the page ends on the spot without sliding out.
    page.OnConfirm();
    EXPECT_TRUE(page.IsDone());
    EXPECT_FALSE(page.IsTransitioningOut());
    EXPECT_EQ(notices.GetCount(), 0);
}

TEST_F(NoticePageTest, NoticeTextsKeepSixtyThreeUnits) {
    ASSERT_TRUE(notices.Push(3));
    // The queue's texts come from the string table; a text longer than the buffer is cut.
    const std::u16string longText(100, u'x');
    // Written through the read-only getter after the push and before Init, which is when the page
    // takes the text over.
    const_cast<cUnlockNotice&>(notices.GetNotice(3)).text = longText.c_str();
    page.Init(&owner, 0);
    EXPECT_EQ(std::u16string(page.GetNoticeText()), std::u16string(63, u'x'));
}

TEST_F(NoticePageTest, TheVeilClearsAtOnceForOnePlayerAndOverOneAndAHalfSecondsForTwo) {
    ASSERT_TRUE(notices.Push(0));
    page.Init(&owner, 0);
    page.Update(POST_GAME_FRAME);
    EXPECT_FLOAT_EQ(page.GetFade().GetCornerColour(0).v[3], 0.0f);
    // Still the fixture's starting value: with one player the page does not touch the music scale.
    EXPECT_FLOAT_EQ(game.musicScale, -1.0f);
    game.playersMode = PLAYERS_MODE_COOP;
    // The first Init took the earlier notice, so another is needed or the page would be done at
    // once.
    ASSERT_TRUE(notices.Push(0));
    page.Init(&owner, 0);
    page.Update(0.75f);
    EXPECT_FLOAT_EQ(page.GetFade().GetCornerColour(0).v[3], 0.5f);
    EXPECT_FLOAT_EQ(game.musicScale, 0.5f);
    page.Update(0.75f);
    EXPECT_FLOAT_EQ(page.GetFade().GetCornerColour(0).v[3], 0.0f);
    EXPECT_FLOAT_EQ(game.musicScale, 1.0f);
}

} // namespace
