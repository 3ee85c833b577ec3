/*
 * Drives one camera system through its public calls and checks the view transforms, active bits,
 * logged role calls and screen messages that result. The fixture binds the system to recording
 * roles, a recording sink and a level with a generated grid, then resets it. A test places its
 * players, selects a mode, and calls StartModes to place the view at once, UpdateModes to move it
 * in time steps or FrameModes to set it for one view. Settings and tweakables are written before
 * SelectMode, since the expected values depend on them from then on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/core/camera/cCameraSystem.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "testing/PrintCapture.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using VRDX::PVector3;
using VRDX::Tools::GridWriter;

namespace {

// Keeps the messages in order of arrival, with the float behind each one's parameter at the same
// index.
class cRecordingSink final : public cCameraMessageSink {
public:
    void Notify(uint32_t message, uintptr_t parameter) override {
        messages.push_back(message);
        // The parameter is taken as the address of a float and read during the call, so the
        // sender's value need not outlive Notify. A message that carries a plain number or null
        // can't be sent to this sink.
        parameters.push_back(*(const float*)parameter);
    }
    std::vector<uint32_t> messages;
    std::vector<float> parameters;
};

// A 16 x 12 grid: x from 0 to 32, z from 0 to 24; the camera's centre is (17, 0).
class cCameraSystemTest : public ::testing::Test {
protected:
    // The tweakables are globals that outlive a test, so they go back to their defaults before the
    // camera system can read them.
    void SetUp() override {
        tweak::iCameraPlayerFollowAmmount.Reset();
        tweak::fCameraBoundaryLeft.Reset();
        tweak::fCameraBoundaryRight.Reset();
        tweak::fCameraBoundaryTop.Reset();
        tweak::fCameraBoundaryBottom.Reset();
        // The grid has to be in the level's file table before LoadAll asks for it by name. If
        // loading fails, the ASSERT ends SetUp and the test body does not run.
        level.files.files["G.grd"] = GridWriter(16, 12).bytes();
        ASSERT_TRUE(level.LoadAll("G.grd"));
        cCameraContext context;
        context.roster = &roster;
        context.props = &props;
        context.decals = &decals;
        context.level = &level.level;
        context.settings = &settings;
        context.screen = &sink;
        // Bind copies the context, so the local may go out of scope; the roles, level, settings
        // and sink it points to are fixture members and stay. Weather and worldCameras are left
        // null.
        cameras.Bind(context);
        cameras.Reset();
        // Calls logged during set-up are dropped, so that a test compares only the calls it
        // caused.
        log.Clear();
    }

    void TearDown() override { tweak::iCameraPlayerFollowAmmount.Reset(); }

    // Only players set here are live. Tests that call this for player 0 alone run with one player
    // in the roster.
    void SetPlayer(int i, const PVector3& position) {
        roster.players[i].live = true;
        roster.players[i].body.position = position;
    }

    // A reference to the live record: tests write a starting position through it and read the
    // result back.
    cCameraTransform& View(int i) { return cameras.GetView(i).transform; }

    VRDX::Testing::PrintCapture capture;
    // Declared before the recording roles, which take a reference to it when they are constructed;
    // members are built in declaration order.
    cCallLog log;
    cRecordingRoster roster{log};
    cRecordingProps props{log};
    cRecordingDecals decals{log};
    cRecordingSink sink;
    cGameSettings settings;
    cTestLevel level;
    // Last member, hence destroyed first, while everything its context points to still exists.
    cCameraSystem cameras;
};

TEST_F(cCameraSystemTest, ResetListsSevenModesTheMenuCameraIsTheFollowCamera) {
    EXPECT_EQ(cameras.GetModeCount(), cCameraSystem::MODE_COUNT);
    // One object serves both indices, so state such as shake or distance is shared between the
    // follow and the menu mode.
    EXPECT_EQ(cameras.GetMode(cCameraSystem::MODE_FOLLOW), cameras.GetMode(cCameraSystem::MODE_MENU));
    for (int32_t i = 0; i < cCameraSystem::MODE_COUNT; ++i) {
        EXPECT_FALSE(cameras.IsActive(i));
        EXPECT_FLOAT_EQ(cameras.GetMode(i)->GetDistance(), 20.0f);
    }
    EXPECT_FLOAT_EQ(cameras.GetFollow().GetFollowPercentage(), 80.0f);
    cameras.ActivateMode(cCameraSystem::MODE_FOLLOW);
    cameras.ActivateMode(cCameraSystem::MODE_ORBIT);         // the earlier mode goes
    EXPECT_FALSE(cameras.IsActive(cCameraSystem::MODE_FOLLOW));
    EXPECT_TRUE(cameras.IsActive(cCameraSystem::MODE_ORBIT));
}

// The follow view looks down at the arena from behind (+z of) the players; the menu view also clears the
// blood, scorch and pen decals.
TEST_F(cCameraSystemTest, SelectModeBuildsAViewThatLooksDownFromBehind) {
    for (int32_t mode : {cCameraSystem::MODE_FOLLOW, cCameraSystem::MODE_MENU, cCameraSystem::MODE_MIDPOINT}) {
        SCOPED_TRACE(mode);
        cCameraTransform base;
        // The base transform is also written to the local, which lets the axes be checked without
        // starting or updating the mode.
        cameras.SelectMode(&base, mode);
        EXPECT_TRUE(cameras.IsActive(mode));
        const PVector3& back = base.axis[2];
        EXPECT_GT(back.y, 0.5f);                            // the view looks down...
        EXPECT_GT(back.z, 0.3f);                            // ...towards -z, from behind
        // Right-handed and all but unit long (the plain follow view keeps its rows of 0.7 as they are).
        EXPECT_NEAR(back.length(), 1.0f, 0.011f);
        // The cross product of the first two axes must point along the third. Two components of
        // 0.7 give a length of 0.98995, and the product here falls to 0.98, which is why the
        // tolerances are 0.011 and 0.021.
        EXPECT_NEAR(VRDX::dot(VRDX::cross(base.axis[0], base.axis[1]), back), 1.0f, 0.021f);
        EXPECT_FLOAT_EQ(base.position.y, 10.0f);
        EXPECT_FLOAT_EQ(base.position.z, 7.0f);
    }
    // The log is read after all three modes have run, so exactly three entries also show that the
    // follow and midpoint modes clear no decals.
    EXPECT_EQ(log.Starting("ClearDecals"), (std::vector<std::string>{"ClearDecals 0 0", "ClearDecals 2 0",
                                                                      "ClearDecals 3 0"}));
}

// The percentage is 80 only when the players mode is 0 and either the follow amount is not above
// 80 or the game mode is 2; otherwise it is 100.
TEST_F(cCameraSystemTest, TheFollowPercentageIs80ForOnePlayerUnlessTheFollowAmountIsAbove80) {
    struct Case {
        int32_t playersMode;
        int32_t followAmount;
        int32_t gameMode;
        float percentage;
    };
    const Case cases[] = {
        {0, 80, 0, 80.0f}, {1, 80, 0, 100.0f}, {0, 100, 0, 100.0f}, {0, 100, 2, 80.0f}, {2, 100, 2, 100.0f},
    };
    SetPlayer(0, PVector3(10.0f, 0.0f, 6.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.playersMode << " " << c.followAmount << " " << c.gameMode);
        settings.playersMode = c.playersMode;
        settings.gameMode = c.gameMode;
        tweak::iCameraPlayerFollowAmmount.SetInt(c.followAmount, false);
        // A distance of 5 is put on every mode first, so that finding 20 afterwards proves it was
        // restored and not merely left alone.
        cameras.SetFloatOnAll(5.0f);
        cameras.SelectMode(nullptr, cCameraSystem::MODE_FOLLOW);
        cameras.UpdateModes(0.1f);
        EXPECT_FLOAT_EQ(cameras.GetFollow().GetFollowPercentage(), c.percentage);
        EXPECT_FLOAT_EQ(cameras.GetOrbit().GetDistance(), 20.0f);   // every mode back at 20
    }
}

TEST_F(cCameraSystemTest, TheFollowViewStartsAboveItsFocusAndApproachesAtRateThree) {
    SetPlayer(0, PVector3(10.0f, 0.0f, 6.0f));
    cameras.SelectMode(nullptr, cCameraSystem::MODE_FOLLOW);
    cameras.StartModes();
    // Focus x = 17 + 0.8 (10 - 17), z = 0.8 x 6, then 16 up and 23 behind.
    EXPECT_NEAR(View(0).position.x, 11.4f, 1e-5f);
    EXPECT_NEAR(View(0).position.y, 16.0f, 1e-5f);
    EXPECT_NEAR(View(0).position.z, 27.8f, 1e-5f);
    EXPECT_FLOAT_EQ(View(1).position.x, 0.0f);              // one player: the second view is not placed

    // Starting from the origin makes the gap equal to the target. One step of 0.1 closes 0.1 x 3 =
    // 0.3 of it, so x becomes 3.42 and z 8.34, while the height is taken over at once.
    View(0).position = PVector3(0.0f, 0.0f, 0.0f);
    cameras.UpdateModes(0.1f);
    EXPECT_NEAR(View(0).position.x, 0.1f * 11.4f * 3.0f, 1e-5f);
    EXPECT_NEAR(View(0).position.y, 16.0f, 1e-5f);          // distance 20 - 4
    EXPECT_NEAR(View(0).position.z, 0.1f * 27.8f * 3.0f, 1e-5f);
    // Each step of 0.05 closes 15 percent of the gap; after 200 steps the rest is far below the
    // tolerance of 0.001.
    for (int i = 0; i < 200; ++i) {
        cameras.UpdateModes(0.05f);
    }
    EXPECT_NEAR(View(0).position.x, 11.4f, 1e-3f);
    EXPECT_NEAR(View(0).position.z, 27.8f, 1e-3f);
    // Without shake, the view's rotation is the mode's base rotation.
    EXPECT_FLOAT_EQ(View(0).axis[2].z, cameras.GetFollow().GetTransform().axis[2].z);
}

// The grid's right bound with the right margin 11 is x = 32 + 1 - 11 = 22: a step past it keeps the old x,
// but only with two players and a follow percentage above 80; a margin of 0 switches that side off.
TEST_F(cCameraSystemTest, TheBoundaryClampHoldsOnlyTwoPlayersAbove80) {
    struct Case {
        int32_t playersMode;
        float rightMargin;
        bool held;
    };
    const Case cases[] = {{1, 11.0f, true}, {0, 11.0f, false}, {1, 0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.playersMode << " " << c.rightMargin);
        settings.playersMode = c.playersMode;
        tweak::fCameraBoundaryRight.SetFloat(c.rightMargin, false);
        // Both players stand on one spot, so the focus does not depend on how two positions are
        // combined.
        SetPlayer(0, PVector3(30.0f, 0.0f, 6.0f));
        SetPlayer(1, PVector3(30.0f, 0.0f, 6.0f));
        cameras.SelectMode(nullptr, cCameraSystem::MODE_FOLLOW);
        cameras.StartModes();
        EXPECT_FLOAT_EQ(cameras.GetFollow().GetMargins()[1], c.rightMargin);
        // Just inside the bound of 22, so that one step crosses it. With one player the focus is
        // 17 + 0.8 x 13 = 27.4 and the step ends at 21.9 + 0.3 x 5.5 = 23.55.
        View(0).position = PVector3(21.9f, 16.0f, 27.0f);
        cameras.UpdateModes(0.1f);
        if (c.held) {
            EXPECT_FLOAT_EQ(View(0).position.x, 21.9f);
        } else {
            EXPECT_GT(View(0).position.x, 22.0f);
        }
    }
}

TEST_F(cCameraSystemTest, TheViewRollsOnlyAboveAShakeOfTwo) {
    struct Case {
        float shake;
        bool rolls;
    };
    SetPlayer(0, PVector3(10.0f, 0.0f, 6.0f));
    // 2.0 is the limit itself and must not roll.
    for (const Case& c : {Case{3.0f, true}, Case{2.0f, false}}) {
        SCOPED_TRACE(c.shake);
        cameras.SelectMode(nullptr, cCameraSystem::MODE_FOLLOW);
        cameras.StartModes();
        cameras.AddShake(c.shake);
        // The decay is half the amount per second, so a shake added at rest lasts two seconds
        // whatever its size.
        EXPECT_FLOAT_EQ(cameras.GetFollow().GetShakeDecay(), c.shake * 0.5f);
        cameras.UpdateModes(0.05f);
        // For 3.0 the step leaves 3 - 1.5 x 0.05 = 2.925, still above 2, so this frame rolls.
        EXPECT_NEAR(cameras.GetFollow().GetShake(), c.shake - c.shake * 0.5f * 0.05f, 1e-5f);
        const PVector3& x = View(0).axis[0];
        const PVector3& base = cameras.GetFollow().GetTransform().axis[0];
        if (c.rolls) {
            EXPECT_GT(std::fabs(x.y - base.y), 1e-3f);
        } else {
            EXPECT_FLOAT_EQ(x.x, base.x);
            EXPECT_FLOAT_EQ(x.y, base.y);
            EXPECT_FLOAT_EQ(x.z, base.z);
        }
        // The shake runs out and the view settles.
        for (int i = 0; i < 100; ++i) {
            cameras.UpdateModes(0.05f);
        }
        EXPECT_FLOAT_EQ(cameras.GetFollow().GetShake(), 0.0f);
    }
}

TEST_F(cCameraSystemTest, TheOrbitEndsAtSixSecondsAndSendsItsMessageOnce) {
    SetPlayer(0, PVector3(5.0f, 0.0f, 5.0f));
    cameras.SelectMode(nullptr, cCameraSystem::MODE_ORBIT);
    // The step of 0.25 is exact in binary, so the summed time carries no rounding error.
    for (int i = 0; i < 22; ++i) {                          // 5.5 s
        cameras.UpdateModes(0.25f);
    }
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_GT(cameras.GetOrbit().GetFade(), 0.0f);
    // The sweep starts left of the player, two up, four behind, looking at the player's chest.
    EXPECT_FLOAT_EQ(View(0).position.x, 1.0f);
    EXPECT_FLOAT_EQ(View(0).position.y, 2.0f);
    EXPECT_FLOAT_EQ(View(0).position.z, 9.0f);
    cameras.UpdateModes(0.25f);                             // 5.75 s
    ASSERT_EQ(sink.messages, std::vector<uint32_t>{cScreenMessages::MSG_SCREEN_FLASH});
    EXPECT_FLOAT_EQ(sink.parameters[0], 0.8f);
    for (int i = 0; i < 8; ++i) {                           // to 7.75 s
        cameras.UpdateModes(0.25f);
    }
    EXPECT_EQ(sink.messages.size(), 1u);
    EXPECT_FLOAT_EQ(cameras.GetOrbit().GetFade(), 0.0f);
    // At the end the eye stands right of the player: the view's side axis points along +x... turned.
    const PVector3& back = View(0).axis[2];
    // The eye is now 4 to the right, 1.1 above the point it looks at and 4 behind, so back.x is 4
    // / 5.763, about 0.694.
    EXPECT_NEAR(back.x, 4.0f / std::sqrt(4.0f * 4.0f + 1.1f * 1.1f + 4.0f * 4.0f), 1e-5f);
    // A new orbit sends the message again.
    cameras.SelectMode(nullptr, cCameraSystem::MODE_ORBIT);
    // Six seconds, past the 5.75 s at which the first orbit had sent its message; selecting the
    // mode again must have restarted its time.
    for (int i = 0; i < 24; ++i) {
        cameras.UpdateModes(0.25f);
    }
    EXPECT_EQ(sink.messages.size(), 2u);
}

TEST_F(cCameraSystemTest, ThePropFrameSpawnsOneDefencePropAndKeepsItWhileItLives) {
    SetPlayer(0, PVector3(4.0f, 0.0f, 2.0f));
    SetPlayer(1, PVector3(8.0f, 0.0f, 6.0f));
    cameras.SelectMode(nullptr, cCameraSystem::MODE_MIDPOINT_PROP);
    cameras.FrameModes(0);
    cameras.FrameModes(0);
    // The prop stands midway between (4, 0, 2) and (8, 0, 6). The second frame adds no entry
    // because the first prop still lives.
    ASSERT_EQ(log.Starting("SpawnProp"), std::vector<std::string>{"SpawnProp 9 (6,0,4) (0,0,0) 0"});
    EXPECT_FLOAT_EQ(View(0).position.x, 6.0f);
    EXPECT_FLOAT_EQ(View(0).position.y, 16.0f);
    // The view is 16 above and 15 behind that midpoint, at z = 4 + 15.
    EXPECT_FLOAT_EQ(View(0).position.z, 19.0f);
    // Once the prop is marked destroyed, the next frame has to spawn another.
    props.props[0].destroyed = true;
    cameras.FrameModes(0);
    EXPECT_EQ(log.Starting("SpawnProp").size(), 2u);
}

// Menu worlds have no players: no mode reads a record that is not there, and the views stay as they were.
TEST_F(cCameraSystemTest, WithoutPlayersEveryModeLeavesTheViewsAlone) {
    for (int32_t mode = 0; mode < cCameraSystem::MODE_COUNT; ++mode) {
        SCOPED_TRACE(mode);
        // Set anew for each mode, so a mode that moves the view can't hide behind the one before
        // it.
        View(0).position = PVector3(1.0f, 2.0f, 3.0f);
        cameras.SelectMode(nullptr, mode);
        cameras.StartModes();
        cameras.UpdateModes(0.1f);
        cameras.FrameModes(0);
        // The orbit's position is left unchecked; for that mode the loop only shows that the calls
        // run without a player.
        if (mode != cCameraSystem::MODE_ORBIT) {
            EXPECT_FLOAT_EQ(View(0).position.x, 1.0f);
            EXPECT_FLOAT_EQ(View(0).position.z, 3.0f);
        }
    }
    EXPECT_TRUE(log.Starting("SpawnProp").empty());
    // With every context pointer null, the modes must run without roster, level, settings or sink.
    cCameraSystem unbound;                                  // no context at all
    unbound.Reset();
    for (int32_t mode = 0; mode < cCameraSystem::MODE_COUNT; ++mode) {
        unbound.SelectMode(nullptr, mode);
        unbound.StartModes();
        unbound.UpdateModes(0.1f);
        unbound.FrameModes(1);
    }
}

TEST_F(cCameraSystemTest, TheWeatherSwitchKeepsItsKindAndReleaseLetsGoOfTheModes) {
    // No weather role is bound, so these calls change only the state held by the camera system.
    cameras.SetRain(true, 1);
    EXPECT_TRUE(cameras.IsRainOn());
    EXPECT_EQ(cameras.GetRainKind(), 1);
    cameras.SetRain(false, 2);                              // 2 keeps the kind
    EXPECT_FALSE(cameras.IsRainOn());
    EXPECT_EQ(cameras.GetRainKind(), 1);
    EXPECT_TRUE(cameras.StartRain());
    cameras.SelectMode(nullptr, cCameraSystem::MODE_FOLLOW);
    // Called with the follow mode active, so the cleared bits below are the work of ReleaseRain.
    cameras.ReleaseRain();
    for (int32_t mode = 0; mode < cCameraSystem::MODE_COUNT; ++mode) {
        EXPECT_FALSE(cameras.IsActive(mode));
    }
}

} // namespace
