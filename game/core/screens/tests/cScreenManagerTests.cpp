/*
 * Checks how the screen manager moves between its groups: a message asks for a change, the current
 * group's screens transition out over the following frames, then they are released and the new
 * group is started through ShowFirstScreen. Around that core the tests cover the table and its
 * back rows, messages passed to the session or the current group, the save notice, leaving play,
 * the world behind the menus and input to the screens. Most of them call Init first, step frames
 * and then read the recorded calls, so what a test clears from the log, and when, is part of its
 * meaning.
 */
#include <set>

#include "game/core/screens/tests/ScreensFixture.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"

namespace {

using Row = cScreenManager::eRow;

// Writes an address as the decimal number the log prints for a parameter, so that an expected
// entry can name a particular record.
std::string Param(const void* pointer) {
    return std::to_string((uint64_t)(uintptr_t)pointer);
}

// The manager tests keep the start-up group waiting for the start-up sequence, so it does nothing by itself.
class ScreenManagerTest : public ScreensFixture {
protected:
    ScreenManagerTest() { context.startupStep = 0; }
};

TEST_F(ScreenManagerTest, TheTableHoldsTwentySixGroupsWithDistinctIdsAndTheStartupGroupComesFirst) {
    std::set<uint64_t> ids;
    const cStateTableRow* table = nullptr;
    AddScreen(Row::ROW_STARTUP, "splash");
    log.Clear();
    manager.Init();
    table = manager.GetTable();
    for (int32_t row = 0; row < cScreenManager::GROUP_COUNT; ++row) {
        const uint64_t id = cScreenManager::GROUP_IDS[row];
        EXPECT_NE(id, 0u);
        EXPECT_NE(id, cStateMachine::NONE_ID);
        EXPECT_EQ(table[row].id, id);
        EXPECT_EQ(table[row].state, &manager.GetGroup(row));
        EXPECT_EQ(manager.GetGroup(row).GetOwner(), &manager);
        EXPECT_EQ(cScreenManager::FindRow(id), row);
        // The set drops duplicates, so its size can reach GROUP_COUNT only if all the ids differ.
        ids.insert(id);
    }
    // The table has one row more than there are groups, with id 0. That is why a group may not use
    // 0, just as it may not use NONE_ID, which is the current id when there is no group.
    EXPECT_EQ(table[cScreenManager::GROUP_COUNT].id, 0u);
    EXPECT_EQ(ids.size(), (size_t)cScreenManager::GROUP_COUNT);
    EXPECT_EQ(cScreenManager::FindRow(12345), cScreenManager::NO_ROW);

    EXPECT_EQ(CurrentRow(), Row::ROW_STARTUP);
    // The activation, not Enter: the first screen is started with the manager as its owner.
    const std::vector<std::string> expected = {"ResetHudMessages", "ClearImageRegistry", "splash Init manager 0",
                                               "splash BeginTransitionIn"};
    EXPECT_EQ(log.calls, expected);
    EXPECT_TRUE(screens[0]->IsActive());
    EXPECT_EQ(manager.GetGroup(Row::ROW_STARTUP).GetManager(), &manager);
}

// A group of the user interface in a row: how it derives from the game-core groups and adds its screens.
class cUserGroup final : public cMenuScreenGroup {
public:
    // The log is held by reference and must outlive the group.
    explicit cUserGroup(cCallLog& log) : mLog(log) {}
    // Init and Enter do not call the base class: their log entry is all they leave behind, which
    // lets a test count the one and prove the absence of the other.
    void Init() override { mLog.Add("user Init"); }
    void Enter(cState*, uintptr_t) override { mLog.Add("user Enter"); }
    void ShowFirstScreen(cScreenManager* manager, cScreenGroup* previous, uintptr_t param) override {
        // Logged before the base class runs, so this entry comes ahead of whatever starting the
        // first screen logs.
        mLog.Add("user ShowFirstScreen", (const void*)previous, (uint64_t)param);
        cMenuScreenGroup::ShowFirstScreen(manager, previous, param);
    }
    void Render() override {
        mLog.Add("user Render");
        cMenuScreenGroup::Render();
    }

private:
    cCallLog& mLog;
};

TEST_F(ScreenManagerTest, AGroupBoundInARowIsActivatedByShowFirstScreenAndNeverEntered) {
    cUserGroup user(log);
    // Bound before Init, so that the manager's Init reaches this group, once, in place of the one
    // the row held.
    manager.BindGroup(Row::ROW_TITLE, user);
    // With the label, the log prints this pointer as "startup", so the entry checked below can
    // name the previous group without its address.
    log.Label(&manager.GetGroup(Row::ROW_STARTUP), "startup");
    manager.Init();
    EXPECT_EQ(&manager.GetGroup(Row::ROW_TITLE), &user);
    EXPECT_EQ(Count("user Init"), 1);

    cLevelRecord record{cScreenManager::GROUP_IDS[Row::ROW_TITLE], nullptr, 0};
    manager.HandleMessage(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&record);
    Frames(1);
    EXPECT_EQ(CurrentRow(), Row::ROW_TITLE);
    EXPECT_TRUE(Has("user ShowFirstScreen startup " + Param(&record)));
    EXPECT_FALSE(Has("user Enter"));
    EXPECT_EQ(user.GetManager(), &manager);
    EXPECT_EQ(user.GetNextGroupId(), 0u);     // the title has no back row
    manager.Render();
    EXPECT_EQ(Count("user Render"), 1);
}

TEST_F(ScreenManagerTest, ASecondRequestBeforeTheChangeIsIgnored) {
    // Two transition steps keep the change open over several frames, which leaves room to send
    // further requests while the first one is pending.
    cRecordingScreen& splash = AddScreen(Row::ROW_STARTUP, "splash", 2);
    AddScreen(Row::ROW_TITLE, "title");
    AddScreen(Row::ROW_MAIN_MENU, "main");
    manager.Init();
    Frames(2);                                  // the in-transition
    log.Clear();

    manager.HandleMessage(cScreenMessages::MSG_JUMP, (uintptr_t)&cScreenManager::GROUP_IDS[Row::ROW_TITLE]);
    EXPECT_TRUE(manager.IsChangeRequested());
    // Each kind of request is tried while the first is pending: a jump, a change with a record and
    // a back. None may restart the out-transition or replace the title as the target.
    manager.HandleMessage(cScreenMessages::MSG_JUMP,
                          (uintptr_t)&cScreenManager::GROUP_IDS[Row::ROW_MAIN_MENU]);
    cLevelRecord record{cScreenManager::GROUP_IDS[Row::ROW_MAIN_MENU], "x.bin", 0};
    manager.HandleMessage(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&record);
    manager.HandleMessage(cScreenMessages::MSG_MENU_BACK, 0);
    EXPECT_EQ(Count("splash BeginTransitionOut"), 1);
    EXPECT_EQ(manager.GetCurrentGroup()->GetTargetId(), cScreenManager::GROUP_IDS[Row::ROW_TITLE]);

    // The two out steps are enough for the change. The frame after it shows that the ignored
    // requests were dropped and not queued, since the main menu is still not started.
    Frames(3);
    EXPECT_EQ(CurrentRow(), Row::ROW_TITLE);
    EXPECT_TRUE(Has("title Init manager 0"));
    EXPECT_FALSE(Has("main Init manager 0"));
    EXPECT_FALSE(splash.IsTransitioningOut());
    EXPECT_FALSE(manager.IsChangeRequested());

    // Once the change has happened, requests are heard again.
    GoTo(Row::ROW_MAIN_MENU);
}

TEST_F(ScreenManagerTest, TheChangeWaitsForTheLastOutTransitionThenReleasesAndStartsTheNewGroup) {
    // Unequal lengths show that the slowest screen decides: "fast" is out after one step, but the
    // group stays current until "slow" has made its third.
    AddScreen(Row::ROW_STARTUP, "fast", 1);
    AddScreen(Row::ROW_STARTUP, "slow", 3);
    AddScreen(Row::ROW_LEVEL_SELECT, "levels");
    manager.Init();
    Frames(1);
    log.Clear();

    // Message 5: no sound, and the record goes on as the new group's parameter.
    cLevelRecord record{cScreenManager::GROUP_IDS[Row::ROW_LEVEL_SELECT], "x.bin", 0};
    manager.HandleMessage(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&record);
    EXPECT_FALSE(Has("PlaySound MenuTrans"));

    Frames(2);
    EXPECT_EQ(CurrentRow(), Row::ROW_STARTUP);
    EXPECT_EQ(Count("slow TransitionOutStep 0.1"), 2);
    EXPECT_FALSE(Has("FlushReleaseQueue"));

    Frames(1);                                  // the last step of the slow screen
    EXPECT_EQ(CurrentRow(), Row::ROW_LEVEL_SELECT);
    const int flush = IndexOf("FlushReleaseQueue");
    // Turns the distance from the end into an index from the start. In a log of 10 calls whose
    // last match is at index 6, the reverse search stops at distance 3, and 10 - 1 - 3 = 6.
    const int lastStep = (int)log.calls.size() - 1 - (int)(std::find(log.calls.rbegin(), log.calls.rend(),
                                                                       "slow TransitionOutStep 0.1") -
                                                             log.calls.rbegin());
    const int releaseFast = IndexOf("fast ReleaseResources");
    const int releaseSlow = IndexOf("slow ReleaseResources");
    const int init = IndexOf("levels Init manager " + Param(&record));
    // Once flush is known to be present, the rising chain below also proves that the later entries
    // exist, because a negative index could not be greater than it.
    ASSERT_GE(flush, 0);
    EXPECT_LT(lastStep, flush);
    EXPECT_LT(flush, releaseFast);
    EXPECT_LT(releaseFast, releaseSlow);
    EXPECT_LT(releaseSlow, init);
    EXPECT_EQ(IndexOf("levels BeginTransitionIn"), init + 1);
    EXPECT_EQ(manager.GetGroup(Row::ROW_LEVEL_SELECT).GetNextGroupId(),
              cScreenManager::GROUP_IDS[Row::ROW_PLAY_MENU]);
}

TEST_F(ScreenManagerTest, AnUnknownIdLeavesNoGroupAndNothingIsUpdatedOrDrawn) {
    AddScreen(Row::ROW_STARTUP, "splash");
    manager.Init();
    Frames(1);
    log.Clear();

    // The message carries the address of the id, so the id is a named variable and not a literal.
    // The value belongs to no row, as the FindRow check in the table test shows.
    const uint64_t unknown = 12345;
    manager.HandleMessage(cScreenMessages::MSG_JUMP, (uintptr_t)&unknown);
    Frames(1);
    EXPECT_EQ(manager.GetCurrentStateId(), cStateMachine::NONE_ID);
    EXPECT_EQ(manager.GetCurrentGroup(), nullptr);
    EXPECT_TRUE(Has("splash ReleaseResources"));

    log.Clear();
    manager.Render();
    manager.HandleMessage(40, 7);
    // Without a current group even a jump to a valid row is not taken up: there is still no group
    // after two more frames.
    manager.HandleMessage(cScreenMessages::MSG_JUMP, (uintptr_t)&cScreenManager::GROUP_IDS[Row::ROW_TITLE]);
    Frames(2);
    EXPECT_TRUE(log.Starting("splash").empty());
    EXPECT_EQ(manager.GetCurrentGroup(), nullptr);
}

// Before Init, and again after Shutdown (a game's run over: the next run's frames before its Init must not
// reach the groups of the run that ended); Init after Shutdown starts the table afresh.
TEST_F(ScreenManagerTest, BeforeInitAndAfterShutdownTheManagerHearsNothing) {
    AddScreen(Row::ROW_STARTUP, "splash");
    log.Clear();
    // The first pass runs on a manager that was never started, the second on one that was started
    // and shut down, and both must be equally silent.
    for (const bool ran : {false, true}) {
        if (ran) {
            manager.Init();
            Frames(1);
            ASSERT_EQ(CurrentRow(), Row::ROW_STARTUP);
            manager.Shutdown();
            EXPECT_FALSE(manager.IsStarted());
            log.Clear();
        }
        for (uint32_t message : {1u, 5u, 21u, 35u, 40u, 32768u}) {
            // The parameter is a real address, not null. Null requests are ignored anyway, as
            // ARequestWithoutARecordIsNoRequest shows, and would prove nothing here.
            manager.HandleMessage(message, (uintptr_t)&cScreenManager::GROUP_IDS[Row::ROW_TITLE]);
        }
        // These values would bring up the save notice on a started manager, so an empty log after
        // Render shows that the manager itself is holding back.
        context.loadState = 15;
        context.saveFlagA = true;
        manager.UpdateInput(0.1f, nullptr);
        manager.Render();
        EXPECT_TRUE(log.calls.empty()) << (ran ? "after Shutdown" : "before Init");
        EXPECT_FALSE(manager.IsChangeRequested());
        EXPECT_EQ(manager.GetCurrentStateId(), cStateMachine::NONE_ID);
        context.loadState = 0;
        context.saveFlagA = false;
    }
    // The screen was added once, before the loop, and is started again here without being added
    // again. The log was empty at the end of the second pass, so any splash entry comes from this
    // new run.
    manager.Init();
    Frames(1);
    EXPECT_EQ(CurrentRow(), Row::ROW_STARTUP);
    EXPECT_FALSE(log.Starting("splash").empty());
}

TEST_F(ScreenManagerTest, ARequestWithoutARecordIsNoRequest) {
    manager.Init();
    // The parameter of both messages is a pointer. Null has to be caught before it is read and
    // leaves the current group alone.
    manager.HandleMessage(cScreenMessages::MSG_CHANGE_GROUP, 0);
    manager.HandleMessage(cScreenMessages::MSG_JUMP, 0);
    EXPECT_FALSE(manager.IsChangeRequested());
    Frames(2);
    EXPECT_EQ(CurrentRow(), Row::ROW_STARTUP);
}

// Back (21) from every row of the table: "MenuTrans" and the flag cleared always, a change only where the
// row has a back row.
TEST_F(ScreenManagerTest, BackLeadsToTheRowsBackRowOrOnlyPlaysTheSound) {
    struct Case {
        int32_t row;
        int32_t back;
    };
    constexpr int32_t NO = cScreenManager::NO_ROW;
    // Each pair is a row and the row that back leads to. For {12, 8} the test goes to row 12,
    // sends back, expects the id of row 8 as target and finds row 8 current one frame later. For
    // {4, NO} just the sound is played and row 4 stays.
    const Case cases[] = {
        {0, 10}, {1, 11}, {2, 11},  {3, 0},   {4, NO},  {5, 0},  {6, 0},   {7, 0},  {8, 0},
        {9, 0},  {10, NO}, {11, 0}, {12, 8},  {13, 8},  {14, 0}, {15, 10}, {16, 10}, {17, NO},
        {18, 0}, {19, 9},  {20, 6}, {21, 6},  {22, 6},  {23, 6}, {24, 11}, {25, 10},
    };
    manager.Init();
    manager.AttachSession(&session);
    for (const Case& c : cases) {
        SCOPED_TRACE(cScreenManager::ROWS[c.row].name);
        GoTo(c.row);
        // The flag must be set beforehand, otherwise finding it cleared after the back message
        // would prove nothing.
        ASSERT_TRUE(manager.IsMessagePassed());
        log.Clear();
        manager.HandleMessage(cScreenMessages::MSG_MENU_BACK, 0);
        EXPECT_EQ(log.Starting("PlaySound"), std::vector<std::string>{"PlaySound MenuTrans"});
        EXPECT_FALSE(manager.IsMessagePassed());
        if (c.back == NO) {
            EXPECT_FALSE(manager.IsChangeRequested());
            EXPECT_EQ(manager.GetCurrentGroup()->GetNextGroupId(), 0u);
        } else {
            EXPECT_TRUE(manager.IsChangeRequested());
            EXPECT_EQ(manager.GetCurrentGroup()->GetTargetId(), cScreenManager::GROUP_IDS[c.back]);
            // No screens were added to any row, so there is no out-transition to wait for and one
            // frame completes the change.
            Frames(1);
            EXPECT_EQ(CurrentRow(), c.back);
        }
        manager.HandleMessage(cScreenMessages::MSG_JUMP,
                              (uintptr_t)&cScreenManager::GROUP_IDS[Row::ROW_BLANK]);   // set the flag again
        Frames(1);
    }
}

TEST_F(ScreenManagerTest, AJumpPlaysTheSoundOncePerMessageAndPassesTheMessageTwice) {
    manager.Init();
    log.Clear();
    manager.HandleMessage(cScreenMessages::MSG_JUMP, (uintptr_t)&cScreenManager::GROUP_IDS[Row::ROW_TITLE]);
    EXPECT_EQ(Count("PlaySound MenuTrans"), 1);
    EXPECT_TRUE(manager.IsMessagePassed());
    EXPECT_EQ(manager.GetCurrentGroup()->GetTargetId(), cScreenManager::GROUP_IDS[Row::ROW_TITLE]);
    // A jump hands no parameter to the new group, whereas MSG_CHANGE_GROUP passes the record's
    // address on.
    EXPECT_EQ(manager.GetCurrentGroup()->GetChangeParam(), 0u);
}

TEST_F(ScreenManagerTest, MessagesReachTheSessionOrTheCurrentGroup) {
    cRecordingScreen& splash = AddScreen(Row::ROW_STARTUP, "splash");
    manager.Init();
    EXPECT_FALSE(manager.IsMessagePassed());
    log.Clear();

    // These messages are swallowed: they neither log anything nor set the passed flag, although a
    // group with an active screen is current.
    for (uint32_t ignored : {0u, 33u, 34u}) {
        manager.HandleMessage(ignored, 5);
    }
    EXPECT_TRUE(log.calls.empty());
    EXPECT_FALSE(manager.IsMessagePassed());

    manager.HandleMessage(cScreenMessages::MSG_START_GAME, 9);   // nothing without a session
    manager.AttachSession(&session);
    manager.HandleMessage(cScreenMessages::MSG_START_GAME, 9);
    manager.HandleMessage(40, 7);
    // The list is the whole log, so the first start message, sent without a session, left no
    // trace. The session's entry carries 0 and not the 9 that was sent, while message 40 reaches
    // the screen with its 7 intact.
    const std::vector<std::string> expected = {"Background CreateDefault", "Session 1 0", "splash Notify 40 7"};
    EXPECT_EQ(log.calls, expected);
    EXPECT_TRUE(manager.IsMessagePassed());
    EXPECT_TRUE(splash.IsActive());
}

TEST_F(ScreenManagerTest, AttachSessionListsAtMostTheBackgroundsCapacityOfDatabases) {
    // The list is longer than the background can take: of 200 entries 160 are listed and the rest
    // are left out. The elements hold a bare pointer into this vector, so it has to stay alive and
    // unresized until the session is attached.
    std::vector<VRDX::PDatabase*> databases(200, nullptr);
    cScreenElements elements;
    elements.background = &background;
    elements.databases = databases.data();
    elements.databaseCount = (int32_t)databases.size();
    manager.BindElements(elements);
    manager.Init();
    manager.AttachSession(&session);
    EXPECT_EQ(background.count, 160);
    EXPECT_EQ(manager.GetSession(), &session);
    EXPECT_TRUE(manager.IsMessagePassed());
}

TEST_F(ScreenManagerTest, TheSaveNoticeShowsString294WhenBothFlagsAreSet) {
    struct Case {
        bool a;
        bool b;
        const char16_t* text;                   // null: hidden
    };
    // The first flag wins: with it set the text is string 294 whatever the second flag says, and
    // string 753 appears for the second flag alone. The hidden case comes last, so it also shows
    // that a visible notice is taken down again.
    const Case cases[] = {
        {true, true, u"string 294"},
        {true, false, u"string 294"},
        {false, true, u"string 753"},
        {false, false, nullptr},
    };
    manager.Init();

    // Nothing before the global load is past state 6: the notice does not exist yet.
    context.loadState = 6;
    context.saveFlagA = true;
    Frames(1);
    manager.Render();
    EXPECT_FALSE(manager.IsNoticeCreated());
    EXPECT_FALSE(Has("NoticeImage CreateDefault"));
    EXPECT_EQ(noticeText.renders, 0);

    context.loadState = 7;
    Frames(2);
    EXPECT_TRUE(manager.IsNoticeCreated());
    EXPECT_EQ(Count("NoticeImage CreateDefault"), 1);
    // The flag has been set through both frames and the text is still untouched: creating the
    // notice does not fill it in, Render does.
    EXPECT_EQ(noticeText.text, u"NOT SET");

    for (const Case& c : cases) {
        context.saveFlagA = c.a;
        context.saveFlagB = c.b;
        // Put back for each case, so that a text left over from the previous case cannot pass for
        // a new one, and the hidden case can show that nothing was written.
        noticeText.text = u"NOT SET";
        const int renders = noticeText.renders;
        log.Clear();
        manager.Render();
        if (c.text != nullptr) {
            EXPECT_EQ(noticeText.text, c.text);
            EXPECT_TRUE(noticeText.IsVisible());
            EXPECT_TRUE(noticeImage.IsVisible());
            EXPECT_EQ(noticeText.renders, renders + 1);
            EXPECT_TRUE(Has("NoticeImage Render"));
        } else {
            EXPECT_EQ(noticeText.text, u"NOT SET");
            EXPECT_FALSE(noticeText.IsVisible());
            EXPECT_FALSE(noticeImage.IsVisible());
            EXPECT_EQ(noticeText.renders, renders);
            EXPECT_FALSE(Has("NoticeImage Render"));
        }
    }
}

TEST_F(ScreenManagerTest, LeavingPlayOutsideTheGameplayGroupOnlySwitchesTheWeatherOff) {
    roles.roster.players[0].live = true;
    manager.Init();
    manager.AttachSession(&session);
    GoTo(Row::ROW_TITLE);
    log.Clear();
    // A session and a live player are both present, so it is the current group alone that keeps
    // the level, the session and the row as they are. The request is still used up and does not
    // linger until gameplay is next entered.
    manager.HandleMessage(cScreenMessages::MSG_LEAVE_PLAY, 0);
    Frames(2);
    EXPECT_EQ(log.Starting("SetRain"), std::vector<std::string>{"SetRain worldCameras 0 2"});
    EXPECT_FALSE(manager.IsLeavePlayRequested());
    EXPECT_FALSE(Has("ReleaseLevel"));
    EXPECT_TRUE(log.Starting("Session").empty());
    EXPECT_EQ(CurrentRow(), Row::ROW_TITLE);
}

TEST_F(ScreenManagerTest, LeavingPlayReleasesTheLevelAndReturnsThroughTheFrontEndGroup) {
    roles.roster.players[0].live = true;
    roles.roster.players[1].live = true;
    // Starts at a value other than 0, so that the check for 0 further down shows that leaving play
    // resets it.
    settings.gameMode = 1;
    AddScreen(Row::ROW_GAMEPLAY, "hud", 2);
    manager.Init();
    manager.AttachSession(&session);
    GoTo(Row::ROW_GAMEPLAY);
    Frames(2);
    log.Clear();

    // The message itself marks the request and switches the weather off. The rest waits for the
    // next frame, as the log with its single entry shows.
    manager.HandleMessage(cScreenMessages::MSG_LEAVE_PLAY, 0);
    EXPECT_TRUE(manager.IsLeavePlayRequested());
    EXPECT_EQ(log.calls, std::vector<std::string>{"SetRain worldCameras 0 2"});
    log.Clear();

    Frames(1);
    const std::vector<std::string> leave = {
        "ReleaseLevel",
        "ClearCharges inventory0",
        "ClearCharges inventory1",
        "Session 2 0",
        "Session 10 byte 1",
        "hud BeginTransitionOut",
        "StopAll",
        "SetRain worldCameras 0 2",
    };
    const int start = IndexOf("ReleaseLevel");
    ASSERT_GE(start, 0);
    // The comparison runs to the end of the log, so nothing may follow the second SetRain in this
    // frame. There is one ClearCharges for each of the two live players, and the HUD begins its
    // out-transition after the session has been told.
    EXPECT_EQ(std::vector<std::string>(log.calls.begin() + start, log.calls.end()), leave);
    for (const cRecordingRoster::Player& player : roles.roster.players) {
        EXPECT_TRUE(player.frozen);
        EXPECT_TRUE(player.invulnerable);
    }
    EXPECT_EQ(settings.gameMode, 0);
    EXPECT_FALSE(manager.IsLeavePlayRequested());

    // The HUD transitions out; leaving the gameplay group unloads the world and rewinds the heaps, and the
    // front-end group starts bringing the menus back.
    log.Clear();
    // These frames are the two out steps of the HUD. Its resources go first, then the world, then
    // the heaps are prepared, with no other call in between.
    Frames(2);
    EXPECT_EQ(CurrentRow(), Row::ROW_FRONT_END);
    const int unload = IndexOf("UnloadWorld");
    ASSERT_GE(unload, 0);
    EXPECT_EQ(log.calls[unload - 1], "hud ReleaseResources");
    EXPECT_EQ(log.calls[unload + 1], "PrepareHeaps");
    EXPECT_TRUE(static_cast<cFrontEndGroup&>(manager.GetGroup(Row::ROW_FRONT_END)).IsReturnFromPlay());
}

TEST_F(ScreenManagerTest, TheMenuLevelRunsBehindEveryGroupButTheFrontEndAndGameplayGroups) {
    struct Case {
        int32_t row;
        int32_t step;
        bool runs;
    };
    // The title appears with step 8 and with step 7, so that pair differs in the step alone and
    // pins the threshold. The last two rows fail because of their group, although the step would
    // allow the world to run.
    const Case cases[] = {
        {Row::ROW_TITLE, 8, true},
        {Row::ROW_POST_GAME, 8, true},
        {Row::ROW_TITLE, 7, false},
        {Row::ROW_FRONT_END, 8, false},
        {Row::ROW_GAMEPLAY, 8, false},
    };
    manager.Init();
    for (const Case& c : cases) {
        SCOPED_TRACE(cScreenManager::ROWS[c.row].name);
        GoTo(c.row);
        context.startupStep = c.step;
        log.Clear();
        // Called directly with 0.25, so that the entries for this update cannot be confused with
        // those of ordinary frames, which step by 0.1.
        manager.UpdateInput(0.25f, nullptr);
        EXPECT_EQ(Has("UpdateWorld 0.25"), c.runs);
        EXPECT_FALSE(Has("UpdateRain worldCameras 0.25"));   // the world's update runs the weather, once
        EXPECT_TRUE(Has("Background Update 0.25"));
        // Put back before the next GoTo, which would otherwise step its own frames with the step
        // left by this case.
        context.startupStep = 0;
    }
}

TEST_F(ScreenManagerTest, ScreensGetNoInputWhileTheLayoutEditorEdits) {
    cRecordingScreen& splash = AddScreen(Row::ROW_STARTUP, "splash");
    manager.Init();
    Frames(1);                                  // in-transition done
    ASSERT_FALSE(splash.IsTransitioningIn());
    log.Clear();
    Frames(1);
    EXPECT_EQ(Count("splash HandleInput"), 1);
    // The log is not cleared from here on, so the counts add up: the input count staying at 1
    // means no new input, while Update going to 2 shows that the screen still runs during editing.
    roles.hud.layoutEditorEditing = true;
    Frames(1);
    EXPECT_EQ(Count("splash HandleInput"), 1);
    EXPECT_EQ(Count("splash Update 0.1"), 2);
    // With the screen inactive and the editor closed again, the input count still does not move:
    // an inactive screen gets no input either.
    splash.SetActive(false);
    roles.hud.layoutEditorEditing = false;
    Frames(1);
    EXPECT_EQ(Count("splash HandleInput"), 1);
}

// A keyboard player in the menus, for the device the groups step their screens with.
class MenuFacts final : public cTkInputFacts {
public:
    // The answers are constants, so nothing here changes between steps and any change in the held
    // presses comes from how the manager drives the device.
    int32_t GetControlType() const override { return CONTROL_KEYBOARD_MOUSE; }
    bool IsMenuCameraActive() const override { return true; }
    bool IsSessionPaused() const override { return false; }
    int32_t GetRulesPhase() const override { return 0; }
    uint32_t GetPadMode() const override { return PAD_NONE; }
    uint32_t GetXInputId() const override { return 0; }
    const char* GetDInputGuid() const override { return ""; }
    uint32_t GetBinding(int32_t) const override { return 0; }
    bool IsRumbleSwitchOn() const override { return false; }
};

// While a screen slides, nothing reads the keys, so the group has the device keep presses that go up unread,
// through the step in which the slide ends; the first step that hands the screen its input lets go.
TEST_F(ScreenManagerTest, PressesAreKeptWhileAScreenSlidesUntilItTakesInput) {
    MenuFacts facts;
    cTkInputDevice input(facts);
    input.Reset();
    AddScreen(Row::ROW_STARTUP, "splash", 3);
    manager.Init();
    // One entry per step: whether the device is holding presses after that step, and how many
    // times the screen has been given input so far.
    std::vector<bool> held;
    std::vector<int> inputs;
    for (int i = 0; i < 5; ++i) {
        manager.UpdateInput(0.1f, &input);
        held.push_back(input.AreUnreadPressesHeld());
        inputs.push_back(Count("splash HandleInput"));
    }
    // The slide takes three steps. The third ends it but still holds the presses and gives no
    // input; the fourth hands over input and lets go in the same step. The outer parentheses keep
    // the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(held, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(inputs, (std::vector<int>{0, 0, 0, 1, 2}));
}

} // namespace
