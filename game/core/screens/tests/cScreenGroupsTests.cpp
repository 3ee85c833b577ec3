/*
 * Steps the screen manager a few frames at a time and compares the calls recorded in log with the
 * order expected of the start-up and front-end groups. The start-up tests follow the splash states
 * while the menu level loads, then the hand-over to the title. The front-end tests begin at the
 * title, send a level record or the request to leave play, and follow unloading, loading and the
 * change of group. Fields of context such as startupStep and loadsPending steer the groups, and
 * log.Clear between stages keeps counts and indices to one stage.
 */
#include "game/core/screens/tests/ScreensFixture.h"

namespace {

using Row = cScreenManager::eRow;

// The cast is unchecked, so it holds only while the start-up row has a cStartupGroup in it. A test
// that binds some other group to that row must not use this helper.
cStartupGroup& Startup(cScreenManager& manager) {
    return static_cast<cStartupGroup&>(manager.GetGroup(Row::ROW_STARTUP));
}

cFrontEndGroup& FrontEnd(cScreenManager& manager) {
    return static_cast<cFrontEndGroup&>(manager.GetGroup(Row::ROW_FRONT_END));
}

// ---------------------------------------------------------------------------------------------------------
// Start-up group

TEST_F(ScreensFixture, TheStartupGroupLoadsTheMenuLevelFromStepEightThenHandsOverToTheTitle) {
    context.startupStep = 5;
    // loadsPending is how many LoadWorld calls report that they are not finished. With 2, the two
    // frames after step 8 is reached each make a call without result, and the third call completes
    // the load.
    context.loadsPending = 2;
    manager.Init();
    EXPECT_STREQ(Startup(manager).GetMenuLevelPath(), "Assets/GameData/Levels/Scripts/ui_level9.bin");

    // Before step 8 the splash sequence runs to state 3 and waits there for the level.
    Frames(5);
    EXPECT_EQ(Startup(manager).GetSplashState(), 3);
    EXPECT_TRUE(log.Starting("LoadWorld").empty());
    EXPECT_EQ(CurrentRow(), Row::ROW_STARTUP);

    context.startupStep = 8;
    log.Clear();
    Frames(2);
    EXPECT_EQ(log.Starting("LoadWorld"),
              std::vector<std::string>(2, "LoadWorld Assets/GameData/Levels/Scripts/ui_level9.bin 1"));
    // The load is polled with the same arguments once a frame. The I/O thread has to stay up until
    // the load is complete, so its stop must not show yet.
    EXPECT_FALSE(Startup(manager).IsMenuLevelLoaded());
    EXPECT_FALSE(Has("StopIOThread"));

    log.Clear();
    Frames(1);                                  // the call that loads it
    EXPECT_TRUE(Startup(manager).IsMenuLevelLoaded());
    // The centre of cell (3, 4) of a level at (10, 0.5, 20), ten below it.
    const std::vector<std::string> loaded = {"LoadWorld Assets/GameData/Levels/Scripts/ui_level9.bin 1",
                                             "SetMenuCamera (17,-10,29)", "StopIOThread"};
    // Taking three entries from the first LoadWorld on proves that the calls follow each other
    // directly, whatever was logged earlier in the frame. The camera's x and z fit cells two units
    // wide: 10 + 3.5 * 2 = 17 and 20 + 4.5 * 2 = 29.
    const int first = IndexOf(loaded[0]);
    ASSERT_GE(first, 0);
    EXPECT_EQ(std::vector<std::string>(log.calls.begin() + first, log.calls.begin() + first + 3), loaded);
    // The level decides the camera's position but not its orientation: the axes must equal those
    // of a default-constructed transform.
    const cCameraTransform identity;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(context.menuCamera.axis[i].x, identity.axis[i].x);
        EXPECT_EQ(context.menuCamera.axis[i].y, identity.axis[i].y);
        EXPECT_EQ(context.menuCamera.axis[i].z, identity.axis[i].z);
    }
    EXPECT_EQ(Startup(manager).GetSplashState(), 4);

    log.Clear();
    Frames(2);                                  // state 4 jumps; the group has no screens to wait for
    EXPECT_EQ(CurrentRow(), Row::ROW_TITLE);
    EXPECT_EQ(Count("PlaySound MenuTrans"), 1);
    EXPECT_TRUE(log.Starting("LoadWorld").empty());
}

// A missing player start skips the camera step and nothing else. The level still counts as loaded
// and the I/O thread is still stopped, so the start-up sequence cannot hang on such a level.
TEST_F(ScreensFixture, AMenuLevelWithoutAPlayerStartKeepsTheCamera) {
    context.hasPlayerStart = false;
    manager.Init();
    Frames(1);
    EXPECT_TRUE(Startup(manager).IsMenuLevelLoaded());
    EXPECT_TRUE(log.Starting("SetMenuCamera").empty());
    EXPECT_TRUE(Has("StopIOThread"));
}

TEST_F(ScreensFixture, TheSplashSequenceWaitsForBothPagesAndTheMenuLevel) {
    // Step 0 keeps the menu level from loading, so until the step is raised to 8 below, the state
    // changes come from the two pages alone.
    context.startupStep = 0;
    cRecordingScreen& splash = AddScreen(Row::ROW_STARTUP, "splash");
    // This page is not added to the group; SetSplashPages alone makes it known. It must stay
    // without Init until the first page has ended.
    cRecordingScreen other(log, "other");
    Startup(manager).SetSplashPages(&splash, &other);
    manager.Init();
    Frames(3);
    EXPECT_EQ(Startup(manager).GetSplashState(), 0);
    EXPECT_FALSE(Has("other Init manager 0"));

    // Page state 3 ends the first page. A single frame then takes the sequence from 0 to 2: splash
    // goes inactive, the second page becomes the group's first screen, and its Init is followed
    // directly by BeginTransitionIn.
    splash.pageState = 3;
    log.Clear();
    Frames(1);
    EXPECT_EQ(Startup(manager).GetSplashState(), 2);
    EXPECT_FALSE(splash.IsActive());
    EXPECT_TRUE(other.IsActive());
    EXPECT_EQ(manager.GetGroup(Row::ROW_STARTUP).GetFirstScreen(), &other);
    const int init = IndexOf("other Init manager 0");
    ASSERT_GE(init, 0);
    EXPECT_EQ(log.calls[init + 1], "other BeginTransitionIn");

    Frames(3);
    EXPECT_EQ(Startup(manager).GetSplashState(), 2);
    EXPECT_FALSE(Has("UnloadImageSet 3"));
    // The other page's states past 4 (a save device that stopped it, steps on the way) are not its end.
    for (int32_t state : {5, 6, 8}) {
        other.pageState = state;
        Frames(1);
        EXPECT_EQ(Startup(manager).GetSplashState(), 2) << state;
    }
    // The second page ends at the value 4 itself, not at 4 or more. Leaving state 2 unloads the
    // image set and optimises the database once; the log still reaches back to the end of the
    // first page, so a repeat in any frame since would show in the counts.
    other.pageState = 4;
    Frames(1);
    EXPECT_EQ(Startup(manager).GetSplashState(), 3);
    EXPECT_FALSE(other.IsActive());
    EXPECT_EQ(Count("UnloadImageSet 3"), 1);
    EXPECT_EQ(Count("OptimiseGlobalDatabase"), 1);

    // State 3 holds until the menu level has loaded, whatever the pages do.
    Frames(3);
    EXPECT_EQ(Startup(manager).GetSplashState(), 3);
    context.startupStep = 8;
    Frames(2);
    EXPECT_EQ(Startup(manager).GetSplashState(), 4);
    Frames(3);
    EXPECT_EQ(CurrentRow(), Row::ROW_TITLE);
}

TEST_F(ScreensFixture, SplashStateOneWaitsForTheFlagAndHoldsTheMenuLevelBack) {
    manager.Init();
    // The context would allow the load here: with the same default step, one frame loads the level
    // in AMenuLevelWithoutAPlayerStartKeepsTheCamera. So it is state 1 that holds LoadWorld back.
    Startup(manager).SetSplashState(1);
    Frames(3);
    EXPECT_EQ(Startup(manager).GetSplashState(), 1);
    EXPECT_TRUE(log.Starting("LoadWorld").empty());
    Startup(manager).SetSplashFlag(true);
    Frames(1);
    EXPECT_EQ(Startup(manager).GetSplashState(), 2);
}

// ---------------------------------------------------------------------------------------------------------
// Front-end group

class FrontEndTest : public ScreensFixture {
protected:
    FrontEndTest() {
        // One live player gives exactly one ClearCharges entry in the teardown order checked
        // below.
        roles.roster.players[0].live = true;
        context.startupStep = 8;
        manager.Init();
        manager.AttachSession(&session);
        Frames(6);                              // the start-up group hands over to the title
    }

    // The messages carry this record's address and the front-end group keeps that same pointer, so
    // the record must outlive the frames stepped after the message. As a member it lasts for the
    // whole test body.
    cLevelRecord record{cScreenManager::GROUP_IDS[Row::ROW_FRONT_END], "Assets/GameData/Levels/Scripts/L1.bin", 0};
};

TEST_F(FrontEndTest, AChosenLevelClearsTheOldLevelLoadsTheRecordsScriptAndStartsPlay) {
    ASSERT_EQ(CurrentRow(), Row::ROW_TITLE);
    context.loadsPending = 1;
    log.Clear();
    manager.HandleMessage(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&record);
    Frames(1);
    ASSERT_EQ(CurrentRow(), Row::ROW_FRONT_END);
    EXPECT_EQ(FrontEnd(manager).GetLevelRecord(), &record);
    EXPECT_FALSE(FrontEnd(manager).IsReturnFromPlay());
    EXPECT_EQ(manager.GetGroup(Row::ROW_FRONT_END).GetNextGroupId(), cScreenManager::GROUP_IDS[Row::ROW_MAIN_MENU]);

    // The whole teardown runs in the frame that enters the group, before any LoadWorld. Props,
    // sounds, explosions and the level are let go before the world is unloaded, and the I/O thread
    // starts after that, ready for the load.
    const std::vector<std::string> entry = {
        "ClearCharges inventory0", "KillAll",
        "PropPool ReleaseAll", "StopAll", "FinishExplosions", "ReleaseLevel", "UnloadWorld", "StartIOThread",
        "ReleaseGiblets",
    };
    const int start = IndexOf("ClearCharges inventory0");
    ASSERT_GE(start, 0);
    EXPECT_EQ(std::vector<std::string>(log.calls.begin() + start, log.calls.begin() + start + entry.size()),
              entry);
    EXPECT_TRUE(log.Starting("LaunchBursts").empty());  // giblets are off
    EXPECT_TRUE(roles.roster.players[0].frozen);
    EXPECT_TRUE(roles.roster.players[0].invulnerable);

    log.Clear();
    Frames(1);
    // The last argument is 0 for a level to be played, where the menu levels are loaded with 1.
    // With one load pending, this frame's call is unfinished and the next frame's call completes
    // it.
    EXPECT_EQ(log.Starting("LoadWorld"),
              std::vector<std::string>{"LoadWorld Assets/GameData/Levels/Scripts/L1.bin 0"});
    EXPECT_FALSE(Has("StopIOThread"));
    log.Clear();
    Frames(1);
    const std::vector<std::string> loaded = {"LoadWorld Assets/GameData/Levels/Scripts/L1.bin 0", "ResetFade",
                                             "StopIOThread", "PlaySound MenuTrans"};
    const int first = IndexOf(loaded[0]);
    ASSERT_GE(first, 0);
    EXPECT_EQ(std::vector<std::string>(log.calls.begin() + first, log.calls.begin() + first + 4), loaded);
    EXPECT_TRUE(FrontEnd(manager).IsLevelLoaded());

    log.Clear();
    Frames(2);
    EXPECT_EQ(CurrentRow(), Row::ROW_GAMEPLAY);
    // The hand-over takes further frames after the load, and none of them may ask for the level
    // again.
    EXPECT_TRUE(log.Starting("LoadWorld").empty());
}

TEST_F(FrontEndTest, GibletBurstsAreMadeWhenGibletsAreOn) {
    context.giblets = true;
    log.Clear();
    manager.HandleMessage(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&record);
    Frames(1);
    ASSERT_EQ(CurrentRow(), Row::ROW_FRONT_END);
    EXPECT_EQ(log.Starting("LaunchBursts"), (std::vector<std::string>{"LaunchBursts 512 (0,0,-100)"}));
    EXPECT_GT(IndexOf("LaunchBursts 512 (0,0,-100)"), IndexOf("ReleaseGiblets"));

    // MSG_JUMP takes the address of an id, not of a record. Going to the title and back enters the
    // group a second time, and the log is cleared just before that entry, so the one burst call
    // counted belongs to it.
    manager.HandleMessage(cScreenMessages::MSG_JUMP, (uintptr_t)&cScreenManager::GROUP_IDS[Row::ROW_TITLE]);
    Frames(3);
    manager.HandleMessage(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&record);
    log.Clear();
    Frames(1);
    EXPECT_EQ(log.Starting("LaunchBursts").size(), 1u) << "again on each entry";
}

TEST_F(FrontEndTest, ARecordWithoutAPathLoadsNothing) {
    // The id alone is enough for the change of group. With a null path the group then waits: five
    // frames bring no load, no stop of the I/O thread and no hand-over to gameplay.
    const cLevelRecord empty{cScreenManager::GROUP_IDS[Row::ROW_FRONT_END], nullptr, 0};
    manager.HandleMessage(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&empty);
    log.Clear();
    Frames(5);
    EXPECT_EQ(CurrentRow(), Row::ROW_FRONT_END);
    EXPECT_TRUE(log.Starting("LoadWorld").empty());
    EXPECT_FALSE(Has("StopIOThread"));
}

TEST_F(FrontEndTest, BackFromPlayLoadsTheImagesThenTheMenuLevelAndGoesToThePostGameGroup) {
    manager.HandleMessage(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&record);
    Frames(4);
    ASSERT_EQ(CurrentRow(), Row::ROW_GAMEPLAY);

    roles.hud.layoutEditorEditing = false;
    // The first image task call reports unfinished, and so does the first LoadWorld, so each of
    // the two waits needs two calls. Those four calls fit into the three frames stepped below, so
    // at least one frame makes two of them.
    log.notYet["LoadFrontEndImagesTask"] = 1;
    context.loadsPending = 1;
    log.Clear();
    manager.HandleMessage(cScreenMessages::MSG_LEAVE_PLAY, 0);
    Frames(2);                                  // the leave request, then the change
    ASSERT_EQ(CurrentRow(), Row::ROW_FRONT_END);
    EXPECT_TRUE(FrontEnd(manager).IsReturnFromPlay());
    // Nothing of the level is killed again: the gameplay group's exit has unloaded the world already.
    EXPECT_EQ(Count("KillAll"), 0);
    const std::vector<std::string> tail = {"UnloadImageSet 6", "OptimiseGlobalDatabase", "StartIOThread",
                                           "ReleaseGiblets"};
    const int start = IndexOf("UnloadImageSet 6");
    ASSERT_GE(start, 0);
    EXPECT_EQ(std::vector<std::string>(log.calls.begin() + start, log.calls.begin() + start + 4), tail);

    log.Clear();
    Frames(3);                                  // image task not yet, done; level not yet, loaded
    const std::vector<std::string> steps = {
        "LoadFrontEndImagesTask",
        "LoadFrontEndImagesTask",
        "LoadWorld Assets/GameData/Levels/Scripts/ui_level1.bin 1",
        "LoadWorld Assets/GameData/Levels/Scripts/ui_level1.bin 1",
        "SetMenuCamera (17,-10,29)",
        "StopIOThread",
        "PlaySound MenuTrans",
        "SetFaderLevel 1",
    };
    // Keeps the listed calls in the order they were logged, repeats included. Unrelated calls may
    // come in between, but a listed call that is missing, out of order or made once too often
    // fails the comparison.
    std::vector<std::string> seen;
    for (const std::string& call : log.calls) {
        if (std::find(steps.begin(), steps.end(), call) != steps.end()) {
            seen.push_back(call);
        }
    }
    EXPECT_EQ(seen, steps);

    Frames(2);
    EXPECT_EQ(CurrentRow(), Row::ROW_POST_GAME);
    // The log has not been cleared since before the loading frames, so this shows that the fader
    // is not set again while the group hands over.
    EXPECT_EQ(Count("SetFaderLevel 1"), 1);
}

} // namespace
