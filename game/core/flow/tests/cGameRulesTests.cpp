/*
 * Plays the rules through a whole session, frame by frame, and checks phases, HUD record, profile,
 * log lines and screen messages. Most tests are tables of cases: SetUp gives each row a fresh
 * world, the tweakables are set next because the level reads them when it starts, and then
 * EnterPlay stops in the intro or StartPlaying goes on into play. What is changed after that, such
 * as lives or pressed actions, takes effect on the next Update. Log lines are compared as text, so
 * names, argument order and number format are part of what is expected.
 */
#include <cstdio>
#include <cstring>

#include "game/core/flow/tests/RulesFixture.h"

namespace {

using RulesTest = RulesFixture;

// Positions are compared as text; %g drops trailing zeros, so (7, 0, 9) reads "7 0 9", and keeps
// six significant digits.
std::string Position(const VRDX::PVector3& v) {
    char text[64];
    snprintf(text, sizeof(text), "%g %g %g", v.x, v.y, v.z);
    return text;
}

// A missing text gives "(null)", which keeps it apart from an empty one, the normal state outside
// the messages.
std::u16string Status(const cGameRules& rules) {
    return rules.GetHud().statusText != nullptr ? std::u16string(rules.GetHud().statusText) : u"(null)";
}

// "Go!" in the last second of the intro, except in the zombie pen; then play begins once.
TEST_F(RulesTest, IntroCountsInAndStartsPlay) {
    struct Case {
        int32_t penX;                           // a pen makes game mode 4 when there is play time
        float maxPlayTime;
    } cases[] = {{-1, 0.0f}, {2, 30.0f}};
    for (const Case& c : cases) {
        // The framework has already called SetUp once for the test; calling it for each row
        // discards the session and settings of the row before.
        SetUp();
        tweak::iZombiePenGridPosX.SetInt(c.penX, true);
        tweak::iZombiePenGridPosY.SetInt(c.penX, true);
        tweak::fMaxPlayTime.SetFloat(c.maxPlayTime, true);
        EnterPlay();
        const bool pen = settings.gameMode == 4;
        EXPECT_EQ(pen, c.penX >= 0);
        struct Frame {
            float to;
            // Times are absolute seconds of the intro and the loop passes the differences: 4, 1,
            // 0.5 and 0.5. Both borders are tested: at exactly 5 s the text is still empty, and at
            // exactly 6 s the intro is still running.
            const char16_t* status;
        } frames[] = {{4.0f, u""}, {5.0f, u""}, {5.5f, pen ? u"" : u"Go!"}, {6.0f, pen ? u"" : u"Go!"}};
        float t = 0.0f;
        for (const Frame& frame : frames) {
            session->Update(frame.to - t);
            t = frame.to;
            EXPECT_EQ(Status(Rules()), frame.status) << frame.to;
            EXPECT_EQ(Rules().GetPhase(), cGameRulesBase::PHASE_INTRO);
        }
        // Clearing here leaves just the one frame that starts play to be checked, so each expected
        // call must come from that frame.
        log.Clear();
        screen.messages.clear();
        session->Update(0.25f);
        EXPECT_EQ(Rules().GetPhase(), cGameRulesBase::PHASE_PLAYING);
        EXPECT_EQ(Status(Rules()), u"");
        EXPECT_EQ(log.Starting("SetCameraMode"), std::vector<std::string>{"SetCameraMode 2 player0"});
        EXPECT_EQ(log.Starting("LevelScript Notify"), std::vector<std::string>{"LevelScript Notify iLevelCounter"});
        // Starting play notifies the level script but leaves the spawn queues alone; a later tick
        // of the level counter resets them.
        EXPECT_TRUE(log.Starting("ZombieManager ResetSpawnQueue").empty());
        EXPECT_FALSE(roles.roster.players[0].frozen);
        EXPECT_EQ(screen.Count(2), 1);                      // the HUD record, every frame
    }
}

// The level counter goes up by one for each 10 s of play, and each step resets the spawn queues
// and tells the managers and the level script. The intro does not count: the clock starts with
// play.
TEST_F(RulesTest, LevelCounterClock) {
    tweak::iLevelCounterStart.SetInt(3, true);
    StartPlaying();
    EXPECT_EQ(tweak::iLevelCounter.GetInt(), 3);
    // 19 frames of 0.5 s end just short of the tick. StartPlaying has cleared the notification
    // sent when play began, so the log must be empty of script lines.
    Run(9.5f, 0.5f);
    EXPECT_TRUE(log.Starting("LevelScript").empty());
    session->Update(0.5f);                                  // 10 s
    EXPECT_EQ(tweak::iLevelCounter.GetInt(), 4);
    const std::vector<std::string> tick = {"ZombieManager ResetSpawnQueue", "WeaponManager ResetSpawnQueue",
                                           "PropManager ResetSpawnQueue",   "PickupManager ResetSpawnQueue",
                                           "ZombieManager SetLevelScript iLevelCounter", "WeaponManager SetLevelScript iLevelCounter",
                                           "PropManager SetLevelScript iLevelCounter",   "LevelScript Notify iLevelCounter",
                                           "PickupManager SetLevelScript iLevelCounter"};
    // The log also holds the calls of each frame, such as the world update. Picking out manager
    // and script lines leaves the tick's calls, whose order is compared exactly.
    std::vector<std::string> seen;
    for (const std::string& line : log.calls) {
        if (line.find("Manager") != std::string::npos || line.find("LevelScript") != std::string::npos) {
            seen.push_back(line);
        }
    }
    EXPECT_EQ(seen, tick);
    Run(10.0f, 0.5f);                                       // 20 s
    EXPECT_EQ(tweak::iLevelCounter.GetInt(), 5);
    // Starting matches the beginning of a line, so "ZombieManager SetLevelScript" is not counted:
    // two lines for the ticks at 10 s and 20 s.
    EXPECT_EQ(log.Starting("LevelScript").size(), 2u);

    // The remainder is dropped: a 15 s frame ticks once.
    session->Update(15.0f);
    EXPECT_EQ(tweak::iLevelCounter.GetInt(), 6);

    // 10000 is the ceiling. The 15 s frame left the clock at 0, so the next 10 s would be due for
    // a tick, yet the counter stays and nobody is notified.
    tweak::iLevelCounter.SetInt(10000, false);
    log.Clear();
    session->Update(10.0f);
    EXPECT_EQ(tweak::iLevelCounter.GetInt(), 10000);
    EXPECT_TRUE(log.Starting("LevelScript").empty());
}

// Which reason ends the game, and its sound.
TEST_F(RulesTest, GameOverTable) {
    // Where two reasons hold in one frame, lack of lives wins: the row with both a spent clock and
    // 0 lives expects 1, not 3. Versus ends when both players are out or the second is missing;
    // co-op ends as soon as one of them is out.
    struct Case {
        const char* what;
        int32_t gameMode;                       // through the tweakables
        int32_t playersMode;
        float maxPlayTime;
        bool defenceLost;
        bool kickable;
        int32_t lives0, lives1;
        bool second;                            // the second player's record exists
        int32_t reason;
        const char* sound;
    } cases[] = {
        {"time out", 1, 0, 1.0f, false, true, 3, 0, false, 3, "GameOverTimed"},
        {"free mode never times out", 0, 0, 0.0f, false, true, 3, 0, false, 0, nullptr},
        {"teddy lost", 2, 0, 0.0f, true, true, 3, 0, false, 2, "GameOverTeddy"},
        {"defence lost", 2, 0, 0.0f, true, false, 3, 0, false, 2, "GameOverDefence"},
        {"no lives", 0, 0, 0.0f, false, true, 0, 0, false, 1, "GameOverFree"},
        {"time out, then no lives", 1, 0, 1.0f, false, true, 0, 0, false, 1, "GameOverFree"},
        {"versus, second missing", 0, 2, 0.0f, false, true, 3, 0, false, 1, "GameOverFree"},
        {"versus, one at 0 lives", 0, 2, 0.0f, false, true, 0, 2, true, 0, nullptr},
        {"versus, both at 0 lives", 0, 2, 0.0f, false, true, 0, 0, true, 1, "GameOverFree"},
        {"co-op, second at 0 lives", 0, 1, 0.0f, false, true, 2, 0, true, 1, "GameOverFree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Has to follow SetUp, which clears the players, and precede the start of the level.
        roles.roster.players[1].live = c.second;
        tweak::iNumOfPlayers.SetInt(c.playersMode == 0 ? 1 : 2, true);
        tweak::iGameplayMode.SetInt(c.playersMode, true);
        tweak::fMaxPlayTime.SetFloat(c.maxPlayTime, true);
        tweak::bIsDefenceObjectGoingToSpawn.SetBool(c.gameMode == 2, true);
        tweak::bIsDefenseObjectKickable.SetBool(c.kickable, true);
        StartPlaying();
        // Guards the row itself: if the tweakables did not give the intended mode, the reasons
        // below would be tested under the wrong rules.
        ASSERT_EQ(settings.playersMode, c.playersMode);
        if (c.gameMode == 2) {
            cRecordingProps& props = roles.props;
            // The handle takes the serial of prop 0 itself, so that it names that very prop. The
            // object is made present first and its destroyed flag set per row, which is what
            // decides reason 2.
            props.state.defended = cPoolHandle<cProp>{(cProp*)&props.props[0], props.props[0].serial, 0};
            props.state.defendedPresent = 1;
            props.props[0].destroyed = c.defenceLost;
        }
        // Set after the start of play, so that the single frame below is the first to see these
        // lives.
        roles.roster.players[0].lives = c.lives0;
        roles.roster.players[1].lives = c.lives1;
        // One frame of 1.5 s overruns the 1 s budget of the timed rows; the rows with a budget of
        // 0 have no clock to run out.
        session->Update(1.5f);
        EXPECT_EQ(Rules().GetGameOverReason(), c.reason);
        EXPECT_EQ(Rules().GetPhase(), c.reason == 0 ? cGameRulesBase::PHASE_PLAYING : cGameRulesBase::PHASE_ENDED);
        const std::vector<std::string> sounds = log.Starting("PlaySound");
        if (c.sound != nullptr) {
            // Earlier sounds are allowed, but the game-over sound must be the last. A row without
            // a reason expects no sound at all.
            ASSERT_FALSE(sounds.empty());
            EXPECT_EQ(sounds.back(), std::string("PlaySound ") + c.sound);
        } else {
            EXPECT_TRUE(sounds.empty());
        }
    }
}

// Each mode's clock over 4 s of play, in the rules and in the HUD record: timed and zombie-pen play count their
// budget down to the time-out, survival counts the time survived up from 0, free and defence play keep 0.
TEST_F(RulesTest, EachModesClockRunsItsWay) {
    struct Case {
        const char* what;
        int32_t gameMode;
        float maxPlayTime;
        int32_t pen;                            // both pen coordinates
        bool defence;
        int32_t survival;
        float after;                            // the clock after 4 s
        int32_t reason;                         // after 12 s more
    } cases[] = {
        {"free", 0, 0.0f, -1, false, 0, 0.0f, 0},
        {"timed", 1, 10.0f, -1, false, 0, 6.0f, 3},
        {"defence", 2, 0.0f, -1, true, 0, 0.0f, 0},
        {"survival", 3, 0.0f, -1, false, 1, 4.0f, 0},
        {"zombie pen", 4, 10.0f, 2, false, 0, 6.0f, 3},
    };
    // Each row sets all the mode's tweakables, so one left at its default cannot pick another
    // mode; the assertion on gameMode confirms the choice before the clock is looked at.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        tweak::fMaxPlayTime.SetFloat(c.maxPlayTime, true);
        tweak::iZombiePenGridPosX.SetInt(c.pen, true);
        tweak::iZombiePenGridPosY.SetInt(c.pen, true);
        tweak::bIsDefenceObjectGoingToSpawn.SetBool(c.defence, true);
        tweak::Survival.SetInt(c.survival, true);
        StartPlaying();
        ASSERT_EQ(settings.gameMode, c.gameMode);
        // Keeps lack of lives out of the result: over 16 s of play the clock alone can end these
        // games.
        roles.roster.players[0].lives = 3;
        // The intro uses up nothing: a budget of 10 is still 10 when play begins, and 0 for the
        // modes without one.
        EXPECT_FLOAT_EQ(Rules().GetTimeBudget(), c.maxPlayTime);
        Run(4.0f, 0.5f);
        // Eight frames of 0.5 s: 10 - 4 = 6 where the clock counts down, 0 + 4 = 4 in survival.
        // The HUD must show the same value as the rules.
        EXPECT_NEAR(Rules().GetTimeBudget(), c.after, 1e-4f);
        EXPECT_NEAR(Rules().GetHud().time, c.after, 1e-4f);
        // 16 s in all, past the 10 s budget, so the timed and pen rows end with reason 3 while the
        // others play on.
        Run(12.0f, 0.5f);
        EXPECT_EQ(Rules().GetGameOverReason(), c.reason);
    }
}

// The display waits for the reason's delay; back and confirm only a second later.
TEST_F(RulesTest, EndedDisplayRetryAndQuit) {
    struct Case {
        // Delay is the time from the end of the game to the display: 3.5 s when the lives are
        // gone, 1.5 s when the time is up.
        int32_t reason;
        float delay;
    } cases[] = {{1, 3.5f}, {3, 1.5f}};
    for (const Case& c : cases) {
        SetUp();
        tweak::fMaxPlayTime.SetFloat(c.reason == 3 ? 1.0f : 0.0f, true);
        StartPlaying();
        roles.roster.players[0].lives = c.reason == 1 ? 0 : 3;
        session->Update(1.5f);
        ASSERT_EQ(Rules().GetGameOverReason(), c.reason);
        EXPECT_EQ(save->saves, 1);
        context.pressed = 1;                                // back held all along
        // The three frames stop at a quarter second before the delay, a quarter after it, and 1.25
        // s after it. For reason 1 that is 3.25, 3.75 and 4.75 s. Back is held throughout, so an
        // early reaction to it would show as a change of phase in the first two.
        session->Update(c.delay - 0.25f);
        EXPECT_EQ(Rules().GetHud().gameOver, 0);
        session->Update(0.5f);
        EXPECT_EQ(Rules().GetHud().gameOver, 1);
        EXPECT_EQ(Rules().GetHud().gameOverReason, c.reason);
        EXPECT_EQ(Status(Rules()), u"Game Over");
        EXPECT_EQ(Rules().GetPhase(), cGameRulesBase::PHASE_ENDED);
        session->Update(1.0f);                              // back retries
        EXPECT_EQ(Rules().GetPhase(), cGameRulesBase::PHASE_INTRO);
        EXPECT_EQ(Rules().GetHud().gameOver, 0);
        EXPECT_EQ(Rules().GetGameOverReason(), 0);
        // The log was last cleared when play began, so this is the one burst between then and the
        // retried level.
        EXPECT_EQ(log.Starting("LaunchGibletBursts"), std::vector<std::string>{"LaunchGibletBursts 512 (0,0,-100)"});
    }

    // Confirm leaves play: fader, front-end music, 35.
    SetUp();
    StartPlaying();
    // Back is not touched in this half: the game ends for lack of lives and waits for confirm.
    roles.roster.players[0].lives = 0;
    session->Update(0.1f);
    Run(4.5f, 0.5f);                                        // past the delay and the second after it
    EXPECT_EQ(screen.Count(35), 0);
    // Action 0 is confirm, as 1 is back. The wait is already over, so the next frame must act on
    // it.
    context.pressed = 0;
    session->Update(0.1f);
    EXPECT_EQ(log.Starting("SetFaderColour"),
              (std::vector<std::string>{"SetFaderColour 0 1 1 1 1", "SetFaderColour 1 0.5 0.5 0.5 0.5"}));
    EXPECT_EQ(log.Starting("PlayFrontEndMusic").size(), 1u);
    EXPECT_EQ(screen.Count(35), 1);
}

// Entering play empties the pools in a fixed order, places the players and freezes them for the
// intro. The second player is made live so that both placements can be seen.
TEST_F(RulesTest, StartLevelOrderAndPlacement) {
    roles.roster.players[1].live = true;
    EnterPlay();
    const std::vector<std::string> pools = {"PlayerPool Clear", "WeaponPool Clear", "PickupPool Clear",
                                            "FirePool Clear",   "ZombiePool Clear", "PropPool Clear"};
    std::vector<std::string> seen;
    for (const std::string& line : log.calls) {
        if (line.find("Pool Clear") != std::string::npos) {
            seen.push_back(line);
        }
    }
    EXPECT_EQ(seen, pools);
    // The start cell (3, 4) has its centre at (7, 0, 9); the second player stands 2 units, one
    // cell, further along x.
    EXPECT_EQ(Position(roles.roster.players[0].body.position), "7 0 9");
    EXPECT_EQ(Position(roles.roster.players[1].body.position), "9 0 9");
    EXPECT_TRUE(roles.roster.players[0].frozen);
    // Message 11 must reach the screen manager before any other message of the new level.
    EXPECT_EQ(screen.Ids().front(), 11u);
    EXPECT_EQ(log.Starting("PlayMusicTrack"), std::vector<std::string>{"PlayMusicTrack Track1"});
    EXPECT_EQ(log.Starting("SetCameraMode"), std::vector<std::string>{"SetCameraMode 6 null"});

    SetUp();
    // Without a start the fixed place (8, 0, 8) is expected. It is neither the centre of the cell
    // that FindPlayerStart still writes, (7, 0, 9), nor shifted by the origin, which is set far
    // away to make a mix-up visible.
    context.hasStart = false;
    context.origin = VRDX::PVector3(100.0f, 5.0f, 100.0f);
    EnterPlay();
    EXPECT_EQ(Position(roles.roster.players[0].body.position), "8 0 8");
}

// How the tweakables choose the modes. One player gives players mode 0 whatever the gameplay
// value; with two, 1 and 2 are taken over and 3 falls back to 0. For the game mode the order is
// defence, pen with play time, play time, survival, free: pen 4 with 30 s gives 4, but with 0 s
// and survival on it gives 3.
TEST_F(RulesTest, ReadLevelSettingsTable) {
    struct Case {
        int32_t players, gameplay;
        bool defence;
        int32_t pen;
        float maxPlayTime;
        int32_t survival;
        int32_t playersMode, gameMode;
    } cases[] = {
        {1, 2, false, -1, 0.0f, 0, 0, 0},  {2, 1, false, -1, 0.0f, 0, 1, 0}, {2, 2, false, -1, 0.0f, 0, 2, 0},
        {2, 3, false, -1, 0.0f, 0, 0, 0},  {1, 0, true, 4, 30.0f, 1, 0, 2},  {1, 0, false, 4, 30.0f, 0, 0, 4},
        {1, 0, false, 4, 0.0f, 1, 0, 3},   {1, 0, false, 4, 0.0f, 0, 0, 0},  {1, 0, false, -1, 30.0f, 1, 0, 1},
        {1, 0, false, -1, 0.0f, 1, 0, 3},
    };
    for (const Case& c : cases) {
        SetUp();
        tweak::iNumOfPlayers.SetInt(c.players, true);
        tweak::iGameplayMode.SetInt(c.gameplay, true);
        tweak::bIsDefenceObjectGoingToSpawn.SetBool(c.defence, true);
        tweak::iZombiePenGridPosX.SetInt(c.pen, true);
        tweak::iZombiePenGridPosY.SetInt(c.pen, true);
        tweak::fMaxPlayTime.SetFloat(c.maxPlayTime, true);
        tweak::Survival.SetInt(c.survival, true);
        EnterPlay();
        SCOPED_TRACE(testing::Message() << c.players << " " << c.gameplay << " " << c.pen << " " << c.maxPlayTime);
        EXPECT_EQ(settings.playersMode, c.playersMode);
        EXPECT_EQ(settings.gameMode, c.gameMode);
        // The pen stands at the centre of its cell: 2 * 4 + 1 = 9 on both axes. In the other modes
        // no pen may be added, even when coordinates are set.
        EXPECT_EQ(log.Starting("AddZombiePen"),
                  c.gameMode == 4 ? std::vector<std::string>{"AddZombiePen (9,0,9) 0"} : std::vector<std::string>{});
        // Message 3 carries {players mode, play time} by address.
        const cRecordingMachine::Message* three = nullptr;
        // Keeps the last message 3 of the run; the param is read while the session that sent it is
        // still alive.
        for (const auto& m : screen.messages) {
            three = m.id == 3 ? &m : three;
        }
        ASSERT_NE(three, nullptr);
        const cLevelSettingsMessage* pair = (const cLevelSettingsMessage*)three->param;
        EXPECT_EQ(pair->playersMode, c.playersMode);
        EXPECT_EQ(pair->maxPlayTime, c.maxPlayTime);
    }
}

TEST_F(RulesTest, DefendedObjectAndSwitches) {
    // Kickable decides both the prop type and the rotation. The kickable object ignores the 90
    // degrees set below; the other turns by 90 / 180 * 3.1415 = 1.57075 radians.
    struct Case {
        bool kickable;
        const char* spawn;
    } cases[] = {{true, "SpawnProp 9 (38,0,15) (0,0,0) 0"}, {false, "SpawnProp 4 (38,0,15) (0,1.57075,0) 0"}};
    for (const Case& c : cases) {
        SetUp();
        tweak::bIsDefenceObjectGoingToSpawn.SetBool(true, true);
        tweak::bIsDefenseObjectKickable.SetBool(c.kickable, true);
        tweak::fDefenseObjectRotation.SetFloat(90.0f, true);
        EnterPlay();
        EXPECT_EQ(log.Starting("SpawnProp"), std::vector<std::string>{c.spawn});
    }

    SetUp();
    // All switches at once, to fix the order in which their props appear at the one shared place.
    // Rain without end adds no prop and shows up as a single SetRainOn.
    tweak::kbEnabledSakuraBlossomSwitch.SetBool(true, true);
    tweak::bEnabledDanceSwitch.SetBool(true, true);
    tweak::kbEnabledReactorLasersSwitch.SetBool(true, true);
    tweak::kbEnabledTeleporterSwitch.SetBool(true, true);
    tweak::kbRainForever.SetBool(true, true);
    EnterPlay();
    EXPECT_EQ(log.Starting("SpawnProp"),
              (std::vector<std::string>{"SpawnProp 13 (34,0,22) (0,0,0) 0", "SpawnProp 20 (34,0,22) (0,0,0) 0",
                                        "SpawnProp 19 (34,0,22) (0,0,0) 0", "SpawnProp 22 (34,0,22) (0,0,0) 0"}));
    EXPECT_EQ(log.Starting("SetRainOn").size(), 1u);
}

// The HUD record is rebuilt on each frame and sent as message 2 by address, so every changed input
// needs an Update before the record shows it.
TEST_F(RulesTest, HudRecord) {
    StartPlaying();
    struct Case {
        float charge;
        int32_t shown;
    } cases[] = {{-1.0f, -1}, {0.0f, 0}, {0.01f, 1}, {2.0f, 2}, {2.5f, 3}, {-0.5f, -1}};
    roles.roster.players[0].score = 4242;
    for (const Case& c : cases) {
        roles.weapons.inventories[0].reading.held = {.type = 2, .charge = c.charge};
        session->Update(0.01f);
        EXPECT_EQ(Rules().GetHud().weaponCharge, c.shown) << c.charge;
    }
    // The record must be the last message of the frame. The reference stays valid because nothing
    // more is sent before the test ends.
    const cRecordingMachine::Message& last = screen.messages.back();
    ASSERT_EQ(last.id, 2u);
    const cHudRecord* hud = (const cHudRecord*)last.param;
    EXPECT_EQ(hud->score, 4242u);
    EXPECT_NE(hud->statusText, nullptr);
    EXPECT_EQ(hud->medalThresholds[3], 25000);
}

// Each chain unlocks its first reached reward that is still locked, and only that one.
TEST_F(RulesTest, RewardsByMedals) {
    StartPlaying();
    cProfile& profile = save->mProfile;
    for (int level = 0; level < 12; level++) {
        profile.SetLevelMedal(level, 3);                    // 12 gold (and silver)
    }
    // Setting this byte beforehand makes the chain pass over its first reward and give the next
    // reached one.
    profile.GetBytes()[556] = 1;                            // chain 1's first reward is had
    // Message 38 runs the awards without a game having to end. Each notice has to go with a byte
    // set in the profile, and the bytes still at 0 show that a chain stops after one reward.
    session->HandleMessage(38, 0);
    EXPECT_EQ(log.Starting("PushUnlockNotice"),
              (std::vector<std::string>{"PushUnlockNotice 32", "PushUnlockNotice 36", "PushUnlockNotice 40"}));
    EXPECT_EQ(profile.GetBytes()[549], 1);
    EXPECT_EQ(profile.GetBytes()[552], 1);
    EXPECT_EQ(profile.GetBytes()[560], 0);
    EXPECT_EQ(profile.GetBytes()[561], 1);
    EXPECT_EQ(profile.GetBytes()[553], 0);
    EXPECT_EQ(log.Starting("AwardLevelMedal").size(), 1u);
    EXPECT_EQ(log.Starting("AwardCompletionRewards"), std::vector<std::string>{"AwardCompletionRewards 0"});

    log.Clear();
    // The profile remembers what was given, so the same medals now lead one step further, and
    // chains with nothing left to give stay silent.
    session->HandleMessage(38, 0);                          // the next ones in each chain
    EXPECT_EQ(log.Starting("PushUnlockNotice"),
              (std::vector<std::string>{"PushUnlockNotice 39", "PushUnlockNotice 42"}));
    // With bytes of 0 or 1 the sum of 3 means that all of them are set.
    EXPECT_EQ(profile.GetBytes()[553] + profile.GetBytes()[554] + profile.GetBytes()[555], 3);

    // The developer switch records nothing.
    log.Clear();
    // The rules were bound to the address of these flags, so the change counts at once, without a
    // new session.
    debugFlags[cProfile::DEBUG_FLAG_REWARDS_UNLOCKED] = 1;
    // A copy of the whole block, so that a write anywhere in the profile is noticed, not just one
    // to the reward bytes.
    const std::vector<uint8_t> before(profile.GetBytes(), profile.GetBytes() + cProfile::BLOCK_SIZE);
    session->HandleMessage(38, 0);
    EXPECT_TRUE(log.Starting("PushUnlockNotice").empty());
    EXPECT_EQ(std::vector<uint8_t>(profile.GetBytes(), profile.GetBytes() + cProfile::BLOCK_SIZE), before);
}

// Each of these messages counts one event towards its target while its flag is on. Reaching the
// target turns the flag off and asks for the next tutorial.
TEST_F(RulesTest, TutorialCountersReachTheirTargets) {
    struct Case {
        uint32_t message;
        cTweakable* flag;
        cTweakable* target;
        // Whether the count appears in the HUD: the kill and bat-kill counters show count and
        // target, the combo and remote ones leave both at 0.
        bool progress;
    } cases[] = {{42, &tweak::bTutorialKillCount, &tweak::iKillCountTarget, true},
                 {43, &tweak::bTutorialComboCount, &tweak::iComboCountTarget, false},
                 {44, &tweak::bTutorialRemoteExp, &tweak::iRemoteExpTarget, false},
                 {45, &tweak::bTutorialBatKills, &tweak::iBatKillTarget, true}};
    for (const Case& c : cases) {
        SetUp();
        StartPlaying();
        // Flag and target are set once play is running, so each count starts from 0 under them.
        c.flag->SetBool(true, true);
        c.target->SetInt(3, true);
        // Two of three events: the flag must still be on, and a counter with progress shows 2 of
        // 3.
        session->HandleMessage(c.message, 0);
        session->HandleMessage(c.message, 0);
        EXPECT_TRUE(c.flag->GetBool());
        EXPECT_FALSE(tweak::bNextTutorial.GetBool());
        EXPECT_EQ(Rules().GetHud().tutorialProgress[0], c.progress ? 2 : 0) << c.message;
        EXPECT_EQ(Rules().GetHud().tutorialProgress[1], c.progress ? 3 : 0) << c.message;
        // The third event completes the count. The flag goes off although it was set locked, its
        // lock is lifted too, and the shown progress returns to 0.
        session->HandleMessage(c.message, 0);
        EXPECT_FALSE(c.flag->GetBool());
        EXPECT_FALSE(c.flag->IsLocked());
        EXPECT_TRUE(tweak::bNextTutorial.GetBool());
        EXPECT_EQ(Rules().GetHud().tutorialProgress[0], 0);
    }
}

// Loading the next tutorial takes several frames: the finished one is recorded first, then the
// script is polled once a frame while play goes on.
TEST_F(RulesTest, NextTutorialLoadsItsScript) {
    tweak::bIsTutorial.SetBool(true, true);
    // Tutorial numbers start at 1 and level numbers at 0, so tutorial 2 is level number 1, which
    // also picks the profile byte checked below.
    tweak::kiTutorialNumber.SetInt(2, true);
    StartPlaying();
    EXPECT_EQ(settings.levelKind, 2);
    EXPECT_EQ(context.levelNumber, 1);
    tweak::acNextTutorialScript.SetString("Tutorial_2.bin", true);
    // Makes the first poll answer "not yet", so the load spans two frames and the state between
    // them can be checked.
    log.notYet["ScriptLoaded"] = 1;
    session->HandleMessage(41, 0);
    session->Update(0.1f);
    EXPECT_EQ(save->mProfile.GetBytes()[501 + 1], 1);       // the tutorial of level number 1 is passed
    EXPECT_FALSE(tweak::bNextTutorial.GetBool());
    EXPECT_EQ(Rules().GetHud().tutorialEnded, 1);
    EXPECT_EQ(Rules().GetPhase(), cGameRulesBase::PHASE_PLAYING);
    // The second poll succeeds, and the rest of the change, up to the end of this level, happens
    // within this frame.
    session->Update(0.1f);
    EXPECT_EQ(log.Starting("LoadScriptAsync"),
              (std::vector<std::string>{"LoadScriptAsync Tutorial_2.bin", "LoadScriptAsync Tutorial_2.bin"}));
    const std::string calls = log.Joined();
    // Offsets in the joined log stand for order: the IO thread runs before the loaded mark is
    // cleared, and has stopped before the walk that starts the level.
    EXPECT_LT(calls.find("StartIOThread"), calls.find("ClearLevelLoaded"));
    EXPECT_LT(calls.find("StopIOThread"), calls.find("RunLevelStartWalk"));
    EXPECT_EQ(Rules().GetPhase(), cGameRulesBase::PHASE_ENDED);   // 37 after the walk
    EXPECT_EQ(levelInProgress, 0);
}

// The end of the tutorials: handled once, one save; confirm then leaves play instead of a dead end.
TEST_F(RulesTest, TutorialEndActsOnceAndConfirmLeaves) {
    tweak::bIsTutorial.SetBool(true, true);
    tweak::kiTutorialNumber.SetInt(8, true);               // level number 7, the last
    StartPlaying();
    // Earlier saves are not of interest here, so the test compares with the count from before the
    // end.
    const int saves = save->saves;
    // The rules clear this switch when they act on it; were it left on, each of the frames below
    // would handle the end again and save again.
    tweak::bTutorialEnd.SetBool(true, true);
    session->Update(0.1f);
    EXPECT_FALSE(tweak::bTutorialEnd.GetBool());
    EXPECT_EQ(Rules().GetPhase(), cGameRulesBase::PHASE_ENDED);
    // 15 frames in the ended phase, past the second during which back and confirm are ignored.
    Run(1.5f, 0.1f);
    EXPECT_EQ(save->saves, saves + 1);
    EXPECT_EQ(Rules().GetHud().gameOver, 1);               // reason 0: shown on the first ended frame
    context.pressed = 1;                                    // back: nothing after the last tutorial
    session->Update(0.1f);
    EXPECT_EQ(screen.Count(35), 0);
    EXPECT_TRUE(log.Starting("LaunchGibletBursts").empty());
    // The same frame length with confirm instead of back: now play is left, with message 35 and
    // the front-end music once.
    context.pressed = 0;
    session->Update(0.1f);
    EXPECT_EQ(screen.Count(35), 1);
    EXPECT_EQ(log.Starting("PlayFrontEndMusic").size(), 1u);
}

// Extra time arrives as the address of a float and is added to the running budget: 10 + 5 = 15.
// The budget is still whole at that point, as no frame of play has passed since StartPlaying.
TEST_F(RulesTest, MessagesAndTimeBudget) {
    tweak::fMaxPlayTime.SetFloat(10.0f, true);
    StartPlaying();
    const float extra = 5.0f;
    session->HandleMessage(7, (uintptr_t)&extra);           // the machine passes 7 on as 4
    EXPECT_FLOAT_EQ(Rules().GetTimeBudget(), 15.0f);
    // These go out with the same valid address, so a message wrongly taken for extra time would
    // show as a budget of 20 or more.
    for (uint32_t ignored : {8u, 9u, 11u, 99u}) {
        session->HandleMessage(ignored, (uintptr_t)&extra);
    }
    EXPECT_FLOAT_EQ(Rules().GetTimeBudget(), 15.0f);
    EXPECT_EQ(Rules().GetPhase(), cGameRulesBase::PHASE_PLAYING);

    // Restart: the session is told "not paused" and the level starts again.
    const uint8_t pause = 0;
    // A byte of 0 pauses. The session is thus paused before the restart, and the check that it no
    // longer is proves that message 36 undid it.
    session->HandleMessage(10, (uintptr_t)&pause);
    session->HandleMessage(36, 0);
    EXPECT_FALSE(session->IsPaused());
    EXPECT_EQ(Rules().GetPhase(), cGameRulesBase::PHASE_INTRO);
}

} // namespace
