// The roam, spawn and teleport states over the recording roles and a player manager of real players: what a
// roaming zombie does by kind, sight, cone, idle time and game over; the spawn's clip and sound by kind, ceiling
// and draw; the ceiling landing's shake; the shadow decal; the trek's wait, departure and release.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PRandom.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/vocabulary/cAIMessages.h"
#include "game/player/cPlayer.h"
#include "game/player/cPlayerManager.h"
#include "game/zombies/cZombieStates.h"
#include "game/zombies/cZombieTweakables.h"
#include "game/zombies/tests/cZombieRecordFixture.h"

using VRDX::PMatrix4;
using VRDX::PVector3;
using VRDX::Tools::GridWriter;

namespace {

using Ids = cZombieStateIds;

const char* RoamStateName(uint64_t id) {
    const struct {
        uint64_t id;
        const char* name;
    } names[] = {
        {Ids::PURSUE, "Pursue"},           {Ids::ATTACK, "Attack"},          {Ids::ROAM, "Roam"},
        {Ids::FLEE, "Flee"},               {Ids::LURCH, "Lurch"},            {Ids::SLOW_PURSUE, "SlowPursue"},
        {Ids::RUSHER_DASH, "RusherDash"},  {Ids::SUPER_ATTACK, "SuperAttack"}, {Ids::SUPER_THUMP, "SuperThump"},
        {Ids::SPAWN, "Spawn"},             {Ids::TELEPORT, "Teleport"},      {Ids::DEATH, "Death"},
    };
    for (const auto& n : names) {
        if (n.id == id) {
            return n.name;
        }
    }
    return "other";
}

/*
    An open 24 x 24 level (x and z from 0 to 48), a player manager with real players and a camera system; a
    zombie at the centre, its brain started and moved to the state asked for.
*/
class cZombieRoamTest : public cZombieRecordTest {
protected:
    static constexpr float DT = 0.05f;

    void SetUp() override {
        Load(GridWriter(24, 24));
        cPlayerBinding playerBinding;
        playerBinding.roles = roles.Roles();
        playerManager.Bind(playerBinding);
        playerManager.Reset();
        cZombieBinding binding;
        binding.roles = roles.Roles();
        binding.roles.collision = &collision;
        binding.game = &game;
        binding.players = &playerManager;
        binding.cameras = &cameras;
        binding.frontEnd = &frontEnd;
        zombies.Bind(binding);
        entities.gameOverShown = &gameOver;
    }
    void TearDown() override {
        playerManager.GetPool().Clear();
        tweak::bIsCeilingSpawn.SetBool(false, false);
        cZombieRecordTest::TearDown();
    }

    const PVector3 centre{24.0f, 0.0f, 24.0f};

    cZombie* InState(int32_t kind, uint64_t state) {
        cZombie* zombie = Make(kind, centre, "Z");
        zombie->mBrain.Start(zombie, zombie->GetSelf());
        zombie->mBrain.ChangeState(state, 0, false);
        EXPECT_STREQ(RoamStateName(zombie->mBrain.GetCurrentStateId()), RoamStateName(state));
        return zombie;
    }
    // A player at the offset from the centre, facing along the heading (0: +z, pi: -z).
    cPlayer* Player(const PVector3& offset, float heading = 0.0f, int32_t index = 0) {
        const cPoolHandle<cPlayer> handle = playerManager.CreatePlayer(centre + offset, index);
        EXPECT_TRUE(handle.IsValid());
        cPlayer* player = handle.Get();
        player->SetMatrix(PMatrix4::fromAxesAndTranslation(
            PVector3(std::cos(heading), 0.0f, -std::sin(heading)), PVector3(0.0f, 1.0f, 0.0f),
            PVector3(std::sin(heading), 0.0f, std::cos(heading)), centre + offset));
        return player;
    }
    void Run(cZombie* zombie, int frames, float dt = DT) {
        for (int i = 0; i < frames && zombie->mBrain.IsIn(Ids::ROAM); ++i) {
            zombie->mBrain.Update(dt);
        }
    }

    cPlayerManager playerManager;
    cCameraSystem cameras;
    uint8_t gameOver = 0;
    uint8_t frontEnd = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Roam

// What one roaming zombie does after a number of 0.05 s updates with one player placed round it: sight within
// 10.0 for the rusher and exploder and 6.0 for the others (strict for the exploder), inside the 0.3 pi cone of
// its motion, once fZombieMinIdleTime2 has passed; a burning zombie chases at once; a scaredy-cat never chases by
// sight but flees a player facing it within its fear range; noxious zombies only steer; the game over stops all.
TEST_F(cZombieRoamTest, RoamChoosesItsNextStateByKindSightConeAndIdleTime) {
    const float PI = 3.14159265358979f;
    struct Case {
        const char* name;
        int32_t kind;
        PVector3 offset;
        float playerHeading;
        bool moving;                            // the zombie moves along +z (its cone looks that way)
        bool burning;
        bool over;
        int frames;                             // 1: one update of 0.05 s (within the idle time); else one of 0.2 s
        uint64_t expected;
    };
    const Case cases[] = {
        {"NORMAL within 6.0 after the idle time", ZOMBIE_NORMAL, {0, 0, 5.9f}, 0, true, false, false, 3, Ids::PURSUE},
        {"NORMAL within 6.0 before the idle time", ZOMBIE_NORMAL, {0, 0, 5.9f}, 0, true, false, false, 1, Ids::ROAM},
        {"NORMAL beyond 6.0", ZOMBIE_NORMAL, {0, 0, 6.1f}, 0, true, false, false, 5, Ids::ROAM},
        {"NORMAL behind it", ZOMBIE_NORMAL, {0, 0, -3.0f}, 0, true, false, false, 5, Ids::ROAM},
        {"NORMAL at 30 degrees off its motion", ZOMBIE_NORMAL, {2.5f, 0, 4.33f}, 0, true, false, false, 5, Ids::ROAM},
        {"NORMAL at 25 degrees off its motion", ZOMBIE_NORMAL, {2.1f, 0, 4.5f}, 0, true, false, false, 5, Ids::PURSUE},
        {"NORMAL standing still sees all round", ZOMBIE_NORMAL, {0, 0, -3.0f}, 0, false, false, false, 3, Ids::PURSUE},
        {"NORMAL burning, far, at its first update", ZOMBIE_NORMAL, {0, 0, 20.0f}, 0, true, true, false, 1, Ids::PURSUE},
        {"SLEEPER lurches", ZOMBIE_SLEEPER, {0, 0, 5.0f}, 0, true, false, false, 3, Ids::LURCH},
        {"RIOT within 6.0", ZOMBIE_RIOT, {0, 0, 5.0f}, 0, true, false, false, 3, Ids::PURSUE},
        {"RUSHER within 10.0", ZOMBIE_RUSHER, {0, 0, 9.9f}, 0, true, false, false, 3, Ids::RUSHER_DASH},
        {"RUSHER beyond 10.0", ZOMBIE_RUSHER, {0, 0, 10.1f}, 0, true, false, false, 3, Ids::ROAM},
        {"EXPLODER within 10.0", ZOMBIE_EXPLODER, {0, 0, 9.9f}, 0, true, false, false, 3, Ids::SLOW_PURSUE},
        {"EXPLODER before the idle time", ZOMBIE_EXPLODER, {0, 0, 9.9f}, 0, true, false, false, 1, Ids::ROAM},
        {"NOXIOUS next to it", ZOMBIE_NOXIOUS, {0, 0, 1.5f}, 0, true, false, false, 5, Ids::ROAM},
        {"SCAREDYCAT not faced", ZOMBIE_SCAREDYCAT, {0, 0, 5.0f}, 0, true, false, false, 5, Ids::ROAM},
        {"SCAREDYCAT faced within 8.0", ZOMBIE_SCAREDYCAT, {0, 0, 7.5f}, PI, true, false, false, 1, Ids::FLEE},
        {"SCAREDYCAT faced beyond 8.0", ZOMBIE_SCAREDYCAT, {0, 0, 8.5f}, PI, true, false, false, 3, Ids::ROAM},
        {"SCAREDYCAT faced but burning", ZOMBIE_SCAREDYCAT, {0, 0, 5.0f}, PI, true, true, false, 3, Ids::ROAM},
        {"SCAREDYCAT in attack range", ZOMBIE_SCAREDYCAT, {0, 0, 1.0f}, PI, true, false, false, 1, Ids::ATTACK},
        {"CRAZY in attack range", ZOMBIE_CRAZY, {0, 0, 1.0f}, 0, true, false, false, 1, Ids::ATTACK},
        {"CRAZY never by sight", ZOMBIE_CRAZY, {0, 0, 4.0f}, 0, true, false, false, 5, Ids::ROAM},
        {"game over: NORMAL", ZOMBIE_NORMAL, {0, 0, 3.0f}, 0, true, false, true, 5, Ids::ROAM},
        {"game over: burning RUSHER", ZOMBIE_RUSHER, {0, 0, 3.0f}, 0, true, true, true, 5, Ids::ROAM},
        {"game over: SUPER on its target", ZOMBIE_SUPER, {0, 0, 0}, 0, true, false, true, 5, Ids::ROAM},
        {"game over: SCAREDYCAT in range", ZOMBIE_SCAREDYCAT, {0, 0, 1.0f}, PI, true, false, true, 5, Ids::ROAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        playerManager.GetPool().Clear();
        Player(c.offset, c.playerHeading);
        gameOver = c.over ? 1 : 0;
        cZombie* zombie = InState(c.kind, Ids::ROAM);
        EXPECT_TRUE(zombie->state.target.IsValid()) << "Enter chose the nearest live player";
        zombie->SetMotion(c.moving ? PVector3(0.0f, 0.0f, 0.01f) : PVector3(0.0f));
        zombie->state.burning = c.burning ? 1 : 0;
        // One decision, taken before the update's own steering moves the zombie.
        const float dt = c.frames == 1 ? DT : 0.2f;
        zombie->mBrain.Update(dt);
        if (c.over) {
            for (int i = 1; i < c.frames; ++i) {
                zombie->mBrain.Update(dt);
            }
        }
        EXPECT_STREQ(RoamStateName(zombie->mBrain.GetCurrentStateId()), RoamStateName(c.expected));
        EXPECT_EQ(zombie->mWander, c.over ? 1 : 0);
    }
    gameOver = 0;
}

// The detection range and speed Enter sets by kind.
TEST_F(cZombieRoamTest, EnterSetsTheKindsSpeedAndDetectionRange) {
    const struct {
        int32_t kind;
        float speed;
        float range;
    } cases[] = {
        {ZOMBIE_NORMAL, 1.233f, 6.0f},      {ZOMBIE_RUSHER, 1.233f, 10.0f}, {ZOMBIE_EXPLODER, 1.233f, 10.0f},
        {ZOMBIE_SCAREDYCAT, 2.0961f, 8.0f}, {ZOMBIE_SUPER, 1.233f, 6.0f},   {ZOMBIE_TREK, 1.233f, 6.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Fresh();
        cZombie* zombie = InState(c.kind, Ids::ROAM);
        EXPECT_FLOAT_EQ(zombie->mSpeed, c.speed);
        EXPECT_FLOAT_EQ(zombie->mBrain.GetRoam().GetDetectionRange(), c.range);
    }
}

// A dead player (out of play) is passed over for the nearest live one, whose position the update works with
// while the target handle stays; with no live player at all the zombie keeps choosing and stands still.
TEST_F(cZombieRoamTest, ADeadTargetIsReplacedForTheUpdateAndNoPlayerMeansNoMove) {
    cPlayer* dead = Player(PVector3(0.0f, 0.0f, 20.0f), 0.0f, 0);
    cZombie* zombie = InState(ZOMBIE_NORMAL, Ids::ROAM);
    const cPoolHandle<cEntity> deadTarget = zombie->state.target;
    ASSERT_EQ(deadTarget.Get(), dead);
    dead->SetOutOfPlay(true);
    Player(PVector3(0.0f, 0.0f, 4.0f), 0.0f, 1);
    Run(zombie, 3);
    EXPECT_TRUE(zombie->mBrain.IsIn(Ids::PURSUE)) << RoamStateName(zombie->mBrain.GetCurrentStateId());
    EXPECT_EQ(zombie->state.target.Get(), dead) << "the handle is not changed";

    Fresh();
    playerManager.GetPool().Clear();
    zombie = InState(ZOMBIE_NORMAL, Ids::ROAM);
    EXPECT_FALSE(zombie->state.target.IsValid());
    Run(zombie, 10);
    EXPECT_TRUE(zombie->mBrain.IsIn(Ids::ROAM));
    EXPECT_FLOAT_EQ((zombie->GetPosition() - centre).lengthSquared(), 0.0f);
    // A player who comes into play is found by the next update's choice.
    cPlayer* late = Player(PVector3(0.0f, 0.0f, 30.0f));
    ASSERT_EQ(playerManager.FindNearestPlayer(centre).Get(), late);
    Run(zombie, 1);
    EXPECT_TRUE(zombie->state.target.IsValid());
}

// An exploder takes the nearest live player over its current target.
TEST_F(cZombieRoamTest, AnExploderTakesTheNearestLivePlayer) {
    cPlayer* far = Player(PVector3(0.0f, 0.0f, 9.5f), 0.0f, 0);
    cZombie* zombie = InState(ZOMBIE_EXPLODER, Ids::ROAM);
    ASSERT_EQ(zombie->state.target.Get(), far);
    cPlayer* near = Player(PVector3(0.0f, 0.0f, 3.0f), 0.0f, 1);
    Run(zombie, 3);
    EXPECT_TRUE(zombie->mBrain.IsIn(Ids::SLOW_PURSUE));
    EXPECT_EQ(zombie->state.target.Get(), near);
}

// A super zombie thumps a target it stands on or faces within 45 degrees at 8.0 or less; otherwise its flame
// attack comes every fFlameAttackInterval seconds of roaming.
TEST_F(cZombieRoamTest, ASuperZombieThumpsWhatItFacesAndOtherwiseAttacksOnItsInterval) {
    const struct {
        const char* name;
        PVector3 offset;
        uint64_t expected;
    } cases[] = {
        {"on its target", {0, 0, 0}, Ids::SUPER_THUMP},
        {"ahead at 8.0", {0, 0, 8.0f}, Ids::SUPER_THUMP},
        {"40 degrees off at 7", {4.5f, 0, 5.36f}, Ids::SUPER_THUMP},
        {"ahead beyond 8.0", {0, 0, 8.1f}, Ids::ROAM},
        {"50 degrees off at 7", {5.36f, 0, 4.5f}, Ids::ROAM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        playerManager.GetPool().Clear();
        Player(c.offset);
        cZombie* zombie = InState(ZOMBIE_SUPER, Ids::ROAM);
        zombie->GetModel().SetInstance(&bodies[0]);   // a body without a node faces +z
        zombie->mBrain.Update(DT);
        EXPECT_STREQ(RoamStateName(zombie->mBrain.GetCurrentStateId()), RoamStateName(c.expected));
    }

    Fresh();
    playerManager.GetPool().Clear();
    Player(PVector3(20.0f, 0.0f, 0.0f));
    cZombie* zombie = InState(ZOMBIE_SUPER, Ids::ROAM);
    zombie->GetModel().SetInstance(&bodies[0]);
    int updates = 0;
    while (zombie->mBrain.IsIn(Ids::ROAM) && updates < 200) {
        zombie->mBrain.Update(0.25f);
        ++updates;
    }
    EXPECT_EQ(updates, 20) << "5.0 s of roaming";
    EXPECT_TRUE(zombie->mBrain.IsIn(Ids::SUPER_ATTACK));
}

// Message 10 keeps a faced scaredy-cat from fleeing for exactly one update.
TEST_F(cZombieRoamTest, TheProvokedFlagLivesOneUpdate) {
    Player(PVector3(0.0f, 0.0f, 5.0f), 3.14159265f);
    cZombie* zombie = InState(ZOMBIE_SCAREDYCAT, Ids::ROAM);
    zombie->mBrain.HandleMessage(cAIMessages::MSG_PROVOKED, 0);
    zombie->mBrain.Update(DT);
    EXPECT_TRUE(zombie->mBrain.IsIn(Ids::ROAM));
    EXPECT_FALSE(zombie->mBrain.GetRoam().IsProvoked());
    zombie->mBrain.Update(DT);
    EXPECT_TRUE(zombie->mBrain.IsIn(Ids::FLEE));
}

// ---------------------------------------------------------------------------------------------------------
// Flee

// A fleeing zombie at the centre with the player 5.0 (or as placed) in front of it along -z, the player turned by
// the heading from looking straight at the zombie: within 45 degrees (90 when closer than 7.0) it dodges towards
// a point far ahead of the player turned by pi / 3.9 (by -pi / 3.9 when the zombie lies against the player's first axis),
// up to 135 degrees it runs to a point far behind the player,
// beyond that, past the fear distance, while burning or without a player it roams again.
TEST_F(cZombieRoamTest, FleeDodgesOrRunsBehindThePlayerByItsFacing) {
    const float PI = 3.14159265358979f;
    const float DODGE = PI / 3.9f;
    struct Case {
        const char* name;
        float distance;                         // < 0: no player
        float heading;                          // 0: the player looks at the zombie (+z)
        bool burning;
        uint64_t expected;
        float goalAngle;                        // the heading of the goal seen from the zombie (0: +z)
    };
    const Case cases[] = {
        {"facing it: dodge", 5.0f, 0.0f, false, Ids::FLEE, DODGE},
        {"40 degrees: dodge to the other side", 8.0f, 0.7f, false, Ids::FLEE, 0.7f - DODGE},
        {"69 degrees and close: dodge", 5.0f, 1.2f, false, Ids::FLEE, 1.2f - DODGE},
        {"69 degrees beyond 7.0: behind", 8.0f, 1.2f, false, Ids::FLEE, 1.2f + PI},
        {"115 degrees: behind", 5.0f, 2.0f, false, Ids::FLEE, 2.0f + PI},
        {"143 degrees: looks away", 5.0f, 2.5f, false, Ids::ROAM, 0.0f},
        {"past the fear distance", 10.5f, 0.0f, false, Ids::ROAM, 0.0f},
        {"burning", 5.0f, 0.0f, true, Ids::ROAM, 0.0f},
        {"no player", -1.0f, 0.0f, false, Ids::ROAM, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playerManager.GetPool().Clear();
        zombies.GetPool().Clear();
        zombies.GetPool().ResetRecords();
        if (c.distance >= 0.0f) {
            Player(PVector3(0.0f, 0.0f, -c.distance), c.heading);
        }
        cZombie* zombie = InState(ZOMBIE_NORMAL, Ids::FLEE);
        zombie->state.burning = c.burning ? 1 : 0;
        for (int i = 0; i < 80 && zombie->mBrain.IsIn(Ids::FLEE); ++i) {
            zombie->mBrain.Update(DT);
        }
        ASSERT_STREQ(RoamStateName(zombie->mBrain.GetCurrentStateId()), RoamStateName(c.expected));
        if (c.expected == Ids::FLEE) {
            const float heading = zombie->GetModel().GetHeading();
            const PVector3 facing(std::sin(heading), 0.0f, std::cos(heading));
            const PVector3 goal(std::sin(c.goalAngle), 0.0f, std::cos(c.goalAngle));
            EXPECT_GT(dot(facing, goal), 0.99f) << "heading " << heading;
        }
    }
}

// A scaredy-cat runs with its flight clip while fleeing and gets its own run clip back when it stops.
TEST_F(cZombieRoamTest, AScaredyCatSwapsItsRunClipWhileFleeing) {
    Player(PVector3(0.0f, 0.0f, -5.0f), 0.0f);
    cZombie* zombie = InState(ZOMBIE_SCAREDYCAT, Ids::FLEE);
    EXPECT_EQ(zombie->GetModel().GetRunAnimation(), cZombieStateFlee::SCAREDY_FLEE_RUN);
    zombie->state.burning = 1;
    zombie->mBrain.Update(DT);
    EXPECT_TRUE(zombie->mBrain.IsIn(Ids::ROAM));
    EXPECT_EQ(zombie->GetModel().GetRunAnimation(), cZombieStateFlee::SCAREDY_RUN);
}

// ---------------------------------------------------------------------------------------------------------
// Trek and teleport

// A trek zombie idles kfTrekWaitTime in Roam whatever is near, teleports with its sound and beam, and its record
// is released without a kill.
TEST_F(cZombieRoamTest, ATrekWaitsThenTeleportsAndIsReleased) {
    Player(PVector3(0.0f, 0.0f, 2.0f));
    cZombie* zombie = InState(ZOMBIE_TREK, Ids::ROAM);
    zombie->GetModel().SetInstance(&bodies[0]);   // a body that plays nothing (the update needs one)
    const int32_t before = zombies.GetPool().Count();
    for (int i = 0; i < 9; ++i) {
        zombie->mBrain.Update(1.0f);
        ASSERT_TRUE(zombie->mBrain.IsIn(Ids::ROAM)) << i;
    }
    log.Clear();
    zombie->mBrain.Update(1.0f);
    EXPECT_TRUE(zombie->mBrain.IsIn(Ids::TELEPORT));
    EXPECT_EQ(log.Starting("PlaySfx"), std::vector<std::string>{"PlaySfx Teleport"});
    EXPECT_EQ(zombie->mBrain.GetTeleport().GetTeleportAnim(), 58);
    // Teleport ignores every message.
    zombie->mBrain.HandleMessage(cAIMessages::MSG_KILLED, 0);
    EXPECT_TRUE(zombie->mBrain.IsIn(Ids::TELEPORT));
    zombie->mBrain.Update(DT);
    EXPECT_EQ(zombie->state.dead, 1);
    EXPECT_EQ(zombie->mReleaseRequest, 1);
    zombie->Update(DT);
    EXPECT_EQ(zombies.GetPool().Count(), before - 1);
    EXPECT_TRUE(log.Starting("OfferAchievement").empty());
}

// ---------------------------------------------------------------------------------------------------------
// Spawn

// The spawn's clip and sound by kind, ceiling and the one draw u = random15() x 1000 / 32767 (split at 500); silent
// behind the front end. Without a body the clip counts as ended, so the first update roams.
TEST_F(cZombieRoamTest, SpawnPlaysTheClipAndSoundOfItsKindCeilingAndDraw) {
    struct Case {
        int32_t kind;
        bool ceiling;
        bool high;                              // u at least 500
        int32_t anim;
        const char* sound;
    };
    const Case cases[] = {
        {ZOMBIE_NORMAL, false, false, 32, "ZombieSpawningGround1"},
        {ZOMBIE_NORMAL, false, true, 33, "ZombieSpawningGround2"},
        {ZOMBIE_NORMAL, true, false, 30, "ZombieSpawningCeiling1"},
        {ZOMBIE_RIOT, true, true, 31, "ZombieSpawningCeiling2"},
        {ZOMBIE_SUPER, false, false, 7, "SuperZombieSpawning"},
        {ZOMBIE_SUPER, true, true, 8, "SuperZombieSpawningCeiling"},
        {ZOMBIE_TREK, false, false, 55, "Teleport"},
        {ZOMBIE_TREK, true, true, 55, "Teleport"},
        {ZOMBIE_SCAREDYCAT, false, true, 53, nullptr},
        {ZOMBIE_SCAREDYCAT, true, false, 60, nullptr},
    };
    // Seeds whose first draw lies below and at or above 16384 (u = 500.0153 there).
    uint32_t lowSeed = 0;
    uint32_t highSeed = 0;
    for (uint32_t seed = 1; seed < 1000 && (lowSeed == 0 || highSeed == 0); ++seed) {
        VRDX::seedRandom(seed);
        const double u = VRDX::random15() * 0.030518509447574615;
        (u < 500.0 ? lowSeed : highSeed) = seed;
    }
    ASSERT_NE(lowSeed, 0u);
    ASSERT_NE(highSeed, 0u);
    for (bool inFrontEnd : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.kind) + (c.ceiling ? " ceiling" : " ground") + (c.high ? " high" : " low") +
                         (inFrontEnd ? " front end" : ""));
            Fresh();
            frontEnd = inFrontEnd ? 1 : 0;
            tweak::bIsCeilingSpawn.SetBool(c.ceiling, false);
            cZombie* zombie = Make(c.kind, centre, "Z");
            VRDX::seedRandom(c.high ? highSeed : lowSeed);
            log.Clear();
            zombie->mBrain.Start(zombie, zombie->GetSelf());
            ASSERT_TRUE(zombie->mBrain.IsIn(Ids::SPAWN));
            EXPECT_EQ(zombie->mBrain.GetSpawn().GetSpawnAnim(), c.anim);
            const std::vector<std::string> sounds = log.Starting("PlaySfx");
            if (c.sound == nullptr || inFrontEnd) {
                EXPECT_TRUE(sounds.empty()) << log.Joined();
            } else {
                EXPECT_EQ(sounds, std::vector<std::string>{std::string("PlaySfx ") + c.sound});
            }
            // Any message but 0 is ignored while spawning.
            zombie->mBrain.HandleMessage(cAIMessages::MSG_TARGET_FOUND, 0);
            EXPECT_TRUE(zombie->mBrain.IsIn(Ids::SPAWN));
            if (c.kind == ZOMBIE_TREK) {
                // The beam stays 1.75 s after the clip.
                for (int i = 0; i < 6; ++i) {
                    zombie->mBrain.Update(0.25f);
                }
                EXPECT_TRUE(zombie->mBrain.IsIn(Ids::SPAWN));
            }
            zombie->mBrain.Update(0.25f);
            EXPECT_TRUE(zombie->mBrain.IsIn(Ids::ROAM));
        }
    }
    frontEnd = 0;
}

// A super zombie that drops from the ceiling shakes the camera by 3.0 once, when its landing clip has ended; a
// ground spawn does not.
TEST_F(cZombieRoamTest, ACeilingSuperZombieShakesTheCameraOnce) {
    for (bool ceiling : {false, true}) {
        SCOPED_TRACE(ceiling);
        Fresh();
        cameras.GetFollow().AddShake(-cameras.GetFollow().GetShake());
        const float start = cameras.GetFollow().GetShake();
        tweak::bIsCeilingSpawn.SetBool(ceiling, false);
        cZombie* zombie = Make(ZOMBIE_SUPER, centre, "Z");
        zombie->mBrain.Start(zombie, zombie->GetSelf());
        zombie->mBrain.Update(DT);
        EXPECT_TRUE(zombie->mBrain.IsIn(Ids::ROAM));
        zombie->mBrain.Update(DT);
        EXPECT_FLOAT_EQ(cameras.GetFollow().GetShake() - start, ceiling ? 3.0f : 0.0f);
    }
}

// The shadow decal is switched on 0.3 s into the spawn; a zombie made while decals were off has none, and the
// spawn leaves it so instead of switching on a null decal.
TEST_F(cZombieRoamTest, SpawnSwitchesOnTheShadowDecalOnlyWhenThereIsOne) {
    for (bool decalsOn : {true, false}) {
        SCOPED_TRACE(decalsOn);
        Fresh();
        entities.decals = decalsOn ? &roles.decals : nullptr;
        cZombie* zombie = Make(ZOMBIE_NORMAL, centre, "Z");
        entities.decals = &roles.decals;
        EXPECT_EQ(zombie->GetShadowDecal() != nullptr, decalsOn);
        zombie->GetModel().SetInstance(&bodies[0]);   // a body that plays nothing: the clip counts as ended
        zombie->mBrain.Start(zombie, zombie->GetSelf());
        log.Clear();
        zombie->mBrain.GetSpawn().Update(0.31f);
        const std::vector<std::string> enabled = log.Starting("SetDecalNodeEnabled");
        if (decalsOn) {
            EXPECT_EQ(enabled, std::vector<std::string>{"SetDecalNodeEnabled decal 1"});
        } else {
            EXPECT_TRUE(enabled.empty()) << log.Joined();
        }
    }
}
