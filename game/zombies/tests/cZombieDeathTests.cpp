// The death and explode states over the recording roles, on a body that plays a fixture character's clips: the
// death animation by kill, the floor wait, dissolve and release at the end of the frame (the pool's live count),
// the fire death's ashes and two-step dissolve, the slide and the UFO rise, the lawnmower drag, the super
// zombie's roar, blast and pieces, and the exploder's single blast.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PTransform3.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/services/null/cNullRoles.h"
#include "game/core/vocabulary/cAIMessages.h"
#include "game/zombies/cZombieStates.h"
#include "game/zombies/tests/cZombieBodyFixture.h"
#include "game/zombies/tests/cZombieRecordFixture.h"

using VRDX::PMatrix4;
using VRDX::PTransform3;
using VRDX::PVector3;

namespace {

constexpr float DEATH_TEST_PI = 3.14159265358979323846f;

// Sixty clips of one second each, but the super zombie's death (6) lasts 1.6 s and the exploder's priming (36)
// 0.8 s.
std::string DeathTestClips() {
    std::string clips;
    for (int i = 0; i < 60; ++i) {
        const int end = i == cZombieStateDeath::SUPER_ANIM ? 48 : i == cZombieStateExplode::PRIME_ANIM ? 24 : 30;
        clips += "0 " + std::to_string(end) + " clip" + std::to_string(i) + " 1.0\n";
    }
    return clips;
}

// Props for the super zombie's carcass and pieces: as many as asked for, each with an entity of its own, or none
// past a limit (a full pool).
class cDeathTestProps final : public cNullProps {
public:
    struct Piece {
        cPropState state;
        PVector3 position = PVector3(0.0f);
        PVector3 start = PVector3(0.0f);
        cEntity entity;
        uint16_t GetSerial() const { return 1; }
    };
    static constexpr int32_t CAPACITY = 16;

    cPoolHandle<cProp> SpawnProp(int32_t type, const PVector3& position, const PVector3& start, int32_t) override {
        if (count >= limit || count >= CAPACITY) {
            return cPoolHandle<cProp>();
        }
        Piece& piece = pieces[count];
        piece.state.type = type;
        piece.state.entity = &piece.entity;
        piece.position = position;
        piece.start = start;
        (void)piece.entity.Init(&piece, 1, (uint16_t)count, position);
        const uint16_t index = (uint16_t)count++;
        return cPoolHandle<cProp>((cProp*)&piece, 1, index);
    }
    bool IsPropAlive(const cPoolHandle<cProp>& prop) override { return prop.record != nullptr; }
    cPropState* GetPropState(const cPoolHandle<cProp>& prop) override {
        return prop.record != nullptr ? &((Piece*)prop.record)->state : nullptr;
    }

    Piece pieces[CAPACITY];
    int32_t count = 0;
    int32_t limit = CAPACITY;
};

} // namespace

/*
    Zombies whose body plays the fixture character's clips, killed on an open level and run by the zombie's own
    update (brain, model, release) in frames of 1/32 s, which move the engine's time and the body's animation
    first, in the game's order. Player slot 0 is empty: the slide runs away from the front end's point.
*/
class cZombieDeathTest : public cZombieBodyFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cZombieBodyFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(AssembleBody(DeathTestClips()));
        ASSERT_TRUE(Assemble(&mower, &row, DeathTestClips(), 0, 0));
        ASSERT_NO_FATAL_FAILURE(LoadGrid(16));
        entities.frontEndFallback = &fallback;
        cZombieBinding binding = Binding();
        binding.roles.props = &props;
        binding.cameras = &cameras;
        zombies.Bind(binding);
        BindServices();
        models.collision = &collision;
        models.cameras = &cameras;
    }
    void TearDown() override {
        for (int32_t slot = 0; slot < cZombieManager::ZOMBIE_COUNT; ++slot) {
            if (zombies.GetPool().IsLive(slot)) {
                zombies.GetPool().Record(slot).GetModel().SetAccessoryInstance(nullptr);
            }
        }
        cZombieBodyFixture::TearDown();
    }

    // A live zombie of the kind at `at` with the body (and the hat as its second instance when asked), its brain
    // started; the death fields as the hit handling leaves them.
    cZombie* Make(int32_t kind, float floorTime, float dissolveRate, bool withHat = false) {
        const cZombieManager::cPool::Handle handle = zombies.GetPool().Alloc(&zombies.GetPool(), at, &services);
        EXPECT_TRUE(handle.IsValid());
        cZombie* zombie = handle.Get();
        zombie->state.kind = kind;
        zombie->mSpeed = 1.233f;
        zombie->mHealth = 10.0f;
        zombie->GetModel().Bind(&models);
        zombie->GetModel().SetInstance(&body);
        zombie->GetModel().SetAccessoryInstance(withHat ? &hat : nullptr);
        zombie->GetModel().SetHeading(0.0f);
        zombie->GetModel().SetPosition(at);
        zombie->GetModel().SetMoving(true);
        zombie->GetModel().Update(0.0f);        // placed: its world transform stands at `at`
        zombie->mEffects.owner = &body;
        log.Label(&zombie->mEffects, "effects");
        zombie->mFloorTime = floorTime;
        zombie->mDissolveRate = dissolveRate;
        zombie->mBrain.Start(zombie, zombie->GetSelf());
        return zombie;
    }

    // Message 0 as the hit handling sends it: with the animation id, or null for a negative one.
    void Kill(cZombie* zombie, int32_t anim) {
        zombie->mBrain.HandleMessage(cAIMessages::MSG_KILLED, anim >= 0 ? (uintptr_t)&anim : 0);
        ASSERT_TRUE(zombie->mBrain.IsIn(cZombieStateIds::DEATH));
    }

    cZombieStateDeath& Death(cZombie* zombie) { return zombie->mBrain.GetDeath(); }

    // One frame of the zombie's update; false once its record has gone back to the pool.
    bool Frame(cZombie* zombie) {
        now += FRAME;
        VRDX::PTimeController::setGlobalTime(now);
        body.UpdateAnimation();
        zombie->Update(FRAME);
        return zombies.GetPool().IsLive(slot);
    }

    const int32_t slot = 0;                     // the first record the pool hands out
    PVector3 fallback{8.0f, 0.0f, 8.0f};
    cModelInstance hat;
    cModelInstance mower;
    cDeathTestProps props;
    cCameraSystem cameras;
};

// The animation comes from the message's parameter, 16 without one; a SUPER always plays its own. The body
// plays it at once, the zombie is marked dead and stops walking.
TEST_F(cZombieDeathTest, TheDeathAnimationComesFromTheKillAndTheSuperPlaysItsOwn) {
    const struct {
        int32_t kind;
        int32_t param;                          // -1: a null parameter
        int32_t anim;
    } cases[] = {
        {ZOMBIE_NORMAL, -1, 16}, {ZOMBIE_NORMAL, 7, 7},   {ZOMBIE_RUSHER, 37, 37},
        {ZOMBIE_SUPER, -1, 6},   {ZOMBIE_SUPER, 7, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " param " + std::to_string(c.param));
        cZombie* zombie = Make(c.kind, 1.0f, 0.17f);
        zombie->GetModel().SetInstance(&body);
        Kill(zombie, c.param);
        EXPECT_EQ(Death(zombie).GetDeathAnim(), c.anim);
        EXPECT_TRUE(body.IsAnimPlaying(c.anim));
        EXPECT_EQ(zombie->state.dead, 1);
        EXPECT_FALSE(zombie->GetModel().IsMoving());
        zombies.GetPool().Clear();
        body.CreateAnimInstances();
        body.FadeOutAll(0.0f);
    }
}

// The corpse lies for its floor time, dissolves at its rate, and the record goes back to the pool at the end of
// the frame after the main instance is gone: the pool's live count drops exactly then. A floor time of 0
// dissolves in the first update; a lawnmower victim (rate 100) vanishes on its first dissolve frame.
TEST_F(cZombieDeathTest, TheCorpseLiesDissolvesAndIsReleasedAtTheEndOfTheFrame) {
    const struct {
        const char* name;
        int32_t anim;
        float floorTime;
        float rate;
        int firstDissolveFrame;                 // the first frame that ends with a dissolve amount above 0
        int releaseFrame;                       // the frame whose end finds the record back in the pool
    } cases[] = {
        // 32 frames of lying (the wait runs out in frame 32), 32 / 0.17 = 188.2: 189 dissolve frames.
        {"pistol", 16, 1.0f, 0.17f, 32, 32 + 189},
        {"gatling gun", 7, 0.0f, 1.5f, 1, 1 + 22},
        {"lawnmower", 37, 0.43f, 100.0f, 14, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cZombie* zombie = Make(ZOMBIE_NORMAL, c.floorTime, c.rate);
        Kill(zombie, c.anim);
        ASSERT_EQ(zombies.GetPool().Count(), 1);
        int firstDissolve = 0;
        int released = 0;
        for (int frame = 1; frame <= 400 && released == 0; ++frame) {
            if (!Frame(zombie)) {
                released = frame;
                break;
            }
            if (firstDissolve == 0 && Death(zombie).GetMainDissolve() > 0.0f) {
                firstDissolve = frame;
            }
            EXPECT_EQ(zombie->state.dead, 1) << "dead until the release";
        }
        EXPECT_EQ(firstDissolve, c.firstDissolveFrame);
        EXPECT_NEAR(released, c.releaseFrame, 1);
        EXPECT_EQ(zombies.GetPool().Count(), 0);
        EXPECT_EQ(zombie->state.dead, 0) << "cleared just before the release";
        zombies.GetPool().Clear();
        body.CreateAnimInstances();
        body.FadeOutAll(0.0f);
    }
}

// A fire death: five ashes effects (10) on bones 13, 14, 15, 16 and 6 in the frame the floor wait runs out and
// never before; then the second instance burns away at 6.0 a second while the main one waits, then the main one
// at 1.2. Without a second instance the main one dissolves at 1.2 from the start.
TEST_F(cZombieDeathTest, AFireDeathLeavesAshesThenBurnsTheSecondInstanceAwayFirst) {
    for (const bool withHat : {true, false}) {
        SCOPED_TRACE(withHat ? "with a second instance" : "without");
        cZombie* zombie = Make(ZOMBIE_NORMAL, 1.0f, 1.5f, withHat);
        zombie->mFireDeath = 1;
        Kill(zombie, cZombieStateDeath::FIRE_ANIM);
        log.Clear();
        for (int frame = 1; frame <= 31; ++frame) {
            ASSERT_TRUE(Frame(zombie));
        }
        EXPECT_TRUE(log.Starting("Start effects").empty()) << "no ashes while the wait lasts";
        ASSERT_TRUE(Frame(zombie));
        const std::vector<std::string> ashes = log.Starting("Start effects");
        ASSERT_EQ(ashes.size(), 5u);
        const char* const bones[] = {" 13 ", " 14 ", " 15 ", " 16 ", " 6 "};
        for (size_t i = 0; i < ashes.size(); ++i) {
            EXPECT_EQ(ashes[i].rfind("Start effects 10 (3,0.7,100)", 0), 0u) << ashes[i];
            EXPECT_NE(ashes[i].find(bones[i]), std::string::npos) << ashes[i];
            EXPECT_NE(ashes[i].find("(1,0,0) 0 0"), std::string::npos) << "along x, no spread: " << ashes[i];
        }
        // Frame 32 was the first dissolve frame.
        if (withHat) {
            EXPECT_FLOAT_EQ(Death(zombie).GetSecondDissolve(), 6.0f * FRAME);
            EXPECT_EQ(Death(zombie).GetMainDissolve(), 0.0f);
            for (int frame = 0; frame < 5; ++frame) {
                ASSERT_TRUE(Frame(zombie));
            }
            EXPECT_EQ(Death(zombie).GetSecondDissolve(), 1.0f) << "six frames at 6.0 a second";
            EXPECT_EQ(Death(zombie).GetMainDissolve(), 0.0f);
            ASSERT_TRUE(Frame(zombie));
            EXPECT_FLOAT_EQ(Death(zombie).GetMainDissolve(), 1.2f * FRAME);
        } else {
            EXPECT_FLOAT_EQ(Death(zombie).GetMainDissolve(), 1.2f * FRAME);
            EXPECT_EQ(Death(zombie).GetSecondDissolve(), Death(zombie).GetMainDissolve());
        }
        log.Clear();
        while (Frame(zombie)) {
        }
        EXPECT_TRUE(log.Starting("Start effects").empty()) << "the ashes once";
        zombies.GetPool().Clear();
        body.CreateAnimInstances();
        body.FadeOutAll(0.0f);
    }
}

// Once the wait is over the corpse slides away from player 0's point along the ground, its speed falling
// linearly from the knock-back strength to 0 over the knock-back time; no slide with a time of 0. A UFO kill
// (59) rises at 1.5 a second for its second instead, walking again.
TEST_F(cZombieDeathTest, TheSlideFallsLinearlyAndTheUfoVictimRises) {
    const struct {
        const char* name;
        int32_t anim;
        float strength;
        float time;
        int frame;                              // after this many frames the push is checked
        PVector3 push;
    } cases[] = {
        {"start of the slide", 16, 4.0f, 1.0f, 1, PVector3(4.0f * 31.0f / 32.0f, 0.0f, 0.0f)},
        {"half way", 16, 4.0f, 1.0f, 16, PVector3(2.0f, 0.0f, 0.0f)},
        {"over", 16, 4.0f, 1.0f, 32, PVector3(0.0f)},
        {"no slide time", 16, 4.0f, 0.0f, 1, PVector3(0.0f)},
        {"ufo rising", cZombieStateDeath::UFO_ANIM, 0.0f, 1.0f, 20, PVector3(0.0f, 1.5f, 0.0f)},
        {"ufo done", cZombieStateDeath::UFO_ANIM, 0.0f, 1.0f, 32, PVector3(0.0f)},
    };
    fallback = at - PVector3(3.0f, 0.0f, 0.0f);                 // the slide runs along +x
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cZombie* zombie = Make(ZOMBIE_NORMAL, 0.0f, 0.01f);
        zombie->mKnockBackStrength = c.strength;
        zombie->mKnockBackTime = c.time;
        Kill(zombie, c.anim);
        const PVector3 away = Death(zombie).GetSlideDirection();
        EXPECT_NEAR(away.x, 1.0f, 1e-6f);
        EXPECT_EQ(away.y, 0.0f);
        for (int frame = 0; frame < c.frame; ++frame) {
            ASSERT_TRUE(Frame(zombie));
        }
        const PVector3 push = zombie->GetModel().GetPushVelocity();
        EXPECT_NEAR(push.x, c.push.x, 1e-5f);
        EXPECT_NEAR(push.y, c.push.y, 1e-5f);
        EXPECT_NEAR(push.z, c.push.z, 1e-5f);
        if (c.anim == cZombieStateDeath::UFO_ANIM && c.frame < 32) {
            EXPECT_TRUE(zombie->GetModel().IsMoving());
        }
        zombies.GetPool().Clear();
        body.CreateAnimInstances();
        body.FadeOutAll(0.0f);
    }
}

// A lawnmower victim stays one unit in front of the mower's model and turns towards it; standing on the mower's
// origin it is not moved.
TEST_F(cZombieDeathTest, ALawnmowerVictimFollowsTheMower) {
    cZombie* zombie = Make(ZOMBIE_NORMAL, 0.43f, 100.0f);
    zombie->mpKillerModel = &mower;
    PTransform3 killer = PTransform3::identity();
    killer.col[0] = PVector3(0.0f, 0.0f, -1.0f);
    killer.col[2] = PVector3(1.0f, 0.0f, 0.0f);                 // facing +x
    killer.col[3] = PVector3(4.0f, 0.0f, 8.0f);
    mower.SetTransform(killer);
    Kill(zombie, cZombieStateDeath::LAWNMOWER_ANIM);
    ASSERT_TRUE(Frame(zombie));
    EXPECT_NEAR(zombie->GetPosition().x, 5.0f, 1e-5f);
    EXPECT_NEAR(zombie->GetPosition().z, 8.0f, 1e-5f);
    EXPECT_NEAR(zombie->GetModel().GetHeading(), -DEATH_TEST_PI / 2.0f, 1e-4f) << "turned towards the mower (-x)";

    // The mower catches up with the body: it stays where it is.
    killer.col[3] = zombie->GetModel().GetWorldTransform().getTranslation();
    mower.SetTransform(killer);
    const PVector3 before = zombie->GetPosition();
    Death(zombie).FollowKiller();
    EXPECT_EQ(zombie->GetPosition().x, before.x);
    EXPECT_EQ(zombie->GetPosition().z, before.z);
}

// A dying super zombie roars once a second in (shake 2), and when its death animation is over it blows up like
// dynamite owned by nobody (shake 1 more), leaves a carcass facing its way and ten pieces thrown 36 degrees apart
// around its forward axis (at most 0.2 rad off), shrunk to 0.04, and is handed back at the end of that frame. A
// full prop pool drops pieces; the others still fly.
TEST_F(cZombieDeathTest, TheSuperZombieRoarsBlowsUpAndBurstsIntoPieces) {
    for (const int32_t limit : {cDeathTestProps::CAPACITY, 4}) {
        SCOPED_TRACE("props " + std::to_string(limit));
        props = cDeathTestProps();
        props.limit = limit;
        cameras.GetFollow().AddShake(-cameras.GetFollow().GetShake());
        cZombie* zombie = Make(ZOMBIE_SUPER, 0.0f, 0.17f);
        zombie->state.goal = PVector3(1.0f, 0.0f, 0.0f);                // it turns to face +x as it dies
        zombie->state.goalFlag = 1;
        Kill(zombie, 7);
        log.Clear();
        int roarFrame = 0;
        int frame = 0;
        while (Frame(zombie)) {
            ++frame;
            if (roarFrame == 0 && !log.Starting("PlaySfx SuperZombieDeath").empty()) {
                roarFrame = frame;
                EXPECT_FLOAT_EQ(cameras.GetFollow().GetShake(), 2.0f);
                EXPECT_TRUE(log.Starting("SpawnExplosion").empty()) << "the roar comes first";
            }
            ASSERT_LT(frame, 200);
        }
        ++frame;
        EXPECT_EQ(roarFrame, 33) << "the first frame past 1.0 s";
        EXPECT_GE(frame, 52) << "not before the 1.6 s death animation ends";
        EXPECT_EQ(log.Starting("PlaySfx SuperZombieDeath").size(), 1u);
        EXPECT_EQ(log.Starting("SpawnExplosion"),
                  std::vector<std::string>{"SpawnExplosion (8,0,8) 100 0.5 6 6 1 0 2"});
        EXPECT_EQ(log.Starting("PlaySfx DynamiteExplosion").size(), 1u);
        EXPECT_EQ(zombies.GetPool().Count(), 0);

        ASSERT_GE(props.count, 1);
        EXPECT_EQ(props.pieces[0].state.type, cZombieStateDeath::CARCASS_PROP);
        EXPECT_NEAR(props.pieces[0].start.x, 1.0f, 1e-5f) << "the carcass faces the zombie's way";
        EXPECT_EQ(props.count, std::min(limit, 11));
        for (int32_t i = 1; i < props.count; ++i) {
            const cDeathTestProps::Piece& piece = props.pieces[i];
            SCOPED_TRACE("piece " + std::to_string(i - 1));
            EXPECT_EQ(piece.state.type, cZombieStateDeath::SUPER_PIECE_PROP);
            EXPECT_FLOAT_EQ(piece.state.velocity.y, 4.9f);
            const float speed = std::hypot(piece.state.velocity.x, piece.state.velocity.z);
            EXPECT_GE(speed, 5.0f);
            EXPECT_LE(speed, 8.0f);
            // Turned from +x about the vertical axis by 36 degrees a piece, within the jitter.
            const float turned = std::atan2(-piece.state.velocity.z, piece.state.velocity.x);
            const float expected = 2.0f * DEATH_TEST_PI / 10.0f * (float)(i - 1);
            const float off = std::remainder(turned - expected, 2.0f * DEATH_TEST_PI);
            EXPECT_LE(std::fabs(off), 0.2f + 1e-4f);
            const VRDX::PVector4& axis = piece.entity.GetWorldMatrix().col[0];
            EXPECT_NEAR(std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z), 0.04f, 1e-5f);
        }
        zombies.GetPool().Clear();
        body.CreateAnimInstances();
        body.FadeOutAll(0.0f);
    }
}

// The exploder primes (36, "ExploderPrime", standing), does nothing while the animation plays, then sets off one
// dynamite-sized explosion owned by nobody and is killed by its own hit: one explosion however long it is left.
TEST_F(cZombieDeathTest, TheExploderPrimesAndBlowsUpOnce) {
    cZombie* zombie = Make(ZOMBIE_EXPLODER, 0.0f, 1.5f);
    zombie->mBrain.ChangeState(cZombieStateIds::EXPLODE, 0, false);
    EXPECT_EQ(log.Starting("PlaySfx ExploderPrime").size(), 1u);
    EXPECT_TRUE(body.IsAnimPlaying(cZombieStateExplode::PRIME_ANIM));
    EXPECT_FALSE(zombie->GetModel().IsMoving());
    int frame = 0;
    bool live = true;
    while (log.Starting("SpawnExplosion").empty() && frame < 100) {
        ++frame;
        live = Frame(zombie);
    }
    EXPECT_GE(frame, 25) << "not while the 0.8 s priming plays";
    EXPECT_LE(frame, 27);
    EXPECT_EQ(log.Starting("SpawnExplosion"), std::vector<std::string>{"SpawnExplosion (8,0,8) 100 0.5 6 6 1 0 2"});
    EXPECT_EQ(log.Starting("PlaySfx DynamiteExplosion").size(), 1u);
    EXPECT_FLOAT_EQ(cameras.GetFollow().GetShake(), 1.0f);
    EXPECT_TRUE(!live || zombie->mBrain.IsIn(cZombieStateIds::DEATH)) << "its own hit killed it";
    for (int more = 0; more < 64 && live; ++more) {
        live = Frame(zombie);
    }
    EXPECT_FALSE(live) << "handed back";
    EXPECT_EQ(log.Starting("SpawnExplosion").size(), 1u);
    EXPECT_EQ(log.Starting("PlaySfx DynamiteExplosion").size(), 1u);
}
