// The hit reaction and the lawnmower facing over the recording roles, on a body that plays a fixture character's
// clips: the reaction clip by weapon type, the knock-back's linear fall-off away from player 0 (the front end's
// point here), a second hit replacing the first, the super zombie left in place, and the facing's contact timer.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/scene/math/PTransform3.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/vocabulary/cAIMessages.h"
#include "game/zombies/cZombieStates.h"
#include "game/zombies/cZombieTweakables.h"
#include "game/zombies/tests/cZombieBodyFixture.h"

using VRDX::PVector3;

namespace {

using Ids = cZombieStateIds;

// Sixty clips of one second each.
std::string ReactTestClips() {
    std::string clips;
    for (int i = 0; i < 60; ++i) {
        clips += "0 30 clip" + std::to_string(i) + " 1.0\n";
    }
    return clips;
}

} // namespace

/*
    Zombies whose body plays the fixture character's clips on an open level, run by the zombie's own update in
    frames of 1/32 s after the engine's time and the body's animation, in the game's order. Player slot 0 is
    empty: the knock-back runs away from the front end's point, 4.0 behind the zombie along -z.
*/
class cZombieReactTest : public cZombieBodyFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cZombieBodyFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(AssembleBody(ReactTestClips()));
        ASSERT_TRUE(Assemble(&secondBody, &row, ReactTestClips(), 0, 0));
        secondBody.CreateAnimInstances();
        ASSERT_NO_FATAL_FAILURE(LoadGrid(16));
        entities.frontEndFallback = &fallback;
        cZombieBinding binding = Binding();
        binding.cameras = &cameras;
        zombies.Bind(binding);
        BindServices();
        models.collision = &collision;
        models.cameras = &cameras;
    }

    // A fresh live zombie of the kind at `at` with the body, its brain started and roaming.
    cZombie* Make(int32_t kind) {
        zombies.GetPool().Clear();
        zombies.GetPool().ResetRecords();
        return Add(kind, at, &body);
    }
    // One more zombie on its own body.
    cZombie* Add(int32_t kind, const PVector3& position, cModelInstance* instance) {
        const cZombieManager::cPool::Handle handle =
            zombies.GetPool().Alloc(&zombies.GetPool(), position, &services);
        EXPECT_TRUE(handle.IsValid());
        cZombie* zombie = handle.Get();
        zombie->state.kind = kind;
        zombie->mSpeed = 9.0f;
        zombie->mHealth = 10.0f;
        zombie->GetModel().Bind(&models);
        zombie->GetModel().SetInstance(instance);
        zombie->GetModel().SetHeading(0.0f);
        zombie->GetModel().SetPosition(position);
        zombie->GetModel().SetMoving(true);
        zombie->GetModel().Update(0.0f);
        zombie->mBrain.Start(zombie, zombie->GetSelf());
        zombie->mBrain.ChangeState(Ids::ROAM, 0, false);
        return zombie;
    }
    // A hit as the hit handling leaves it: the knock-back fields, then message 1 with the type (or null).
    void Hit(cZombie* zombie, int32_t weaponType, float strength, float time) {
        zombie->mKnockBackStrength = strength;
        zombie->mKnockBackTime = time;
        zombie->mBrain.HandleMessage(cAIMessages::MSG_HIT, weaponType >= 0 ? (uintptr_t)&weaponType : 0);
    }
    void Frame(cZombie* zombie) {
        now += FRAME;
        VRDX::PTimeController::setGlobalTime(now);
        body.UpdateAnimation();
        zombie->Update(FRAME);
    }
    cZombieStateHurt& Hurt(cZombie* zombie) { return zombie->mBrain.GetHurt(); }
    // One frame of the dance floor: time, both bodies' animation, every zombie and the manager's dance clock.
    void FloorFrame() {
        now += FRAME;
        VRDX::PTimeController::setGlobalTime(now);
        body.UpdateAnimation();
        secondBody.UpdateAnimation();
        zombies.Update(FRAME);
    }
    void Dance(cZombie* zombie, float time) {
        zombie->state.danceTime = time;
        zombie->mBrain.HandleMessage(cAIMessages::MSG_DANCE, 0);
        ASSERT_TRUE(zombie->mBrain.IsIn(Ids::DANCE));
    }
    cZombieStateDance& DanceState(cZombie* zombie) { return zombie->mBrain.GetDance(); }

    PVector3 fallback{8.0f, 0.0f, 4.0f};
    cModelInstance secondBody;
    cCameraSystem cameras;
};

// The reaction clip by weapon type (none: 6; a SUPER always 5), played at once with the model idling; the speed
// becomes the pursuit speed, a scaredy-cat's its own.
TEST_F(cZombieReactTest, TheReactionClipComesFromTheWeaponType) {
    const struct {
        int32_t kind;
        int32_t type;                           // -1: a null parameter
        int32_t anim;
    } cases[] = {
        {ZOMBIE_NORMAL, 0, 15},  {ZOMBIE_NORMAL, 8, 15}, {ZOMBIE_NORMAL, 1, 38},     {ZOMBIE_NORMAL, 12, 38},
        {ZOMBIE_NORMAL, 3, 6},   {ZOMBIE_NORMAL, -1, 6}, {ZOMBIE_SCAREDYCAT, 0, 15}, {ZOMBIE_SUPER, 0, 5},
        {ZOMBIE_SUPER, -1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " type " + std::to_string(c.type));
        cZombie* zombie = Make(c.kind);
        // A SUPER reacts only while it pursues.
        zombie->mBrain.ChangeState(c.kind == ZOMBIE_SUPER ? Ids::PURSUE : Ids::ROAM, 0, false);
        Hit(zombie, c.type, 2.0f, 0.5f);
        ASSERT_TRUE(zombie->mBrain.IsIn(Ids::HURT));
        EXPECT_EQ(Hurt(zombie).GetReactionAnim(), c.anim);
        EXPECT_TRUE(body.IsAnimPlaying(c.anim));
        const float speed = c.kind == ZOMBIE_SCAREDYCAT ? tweak::fZombieScaredyCatSpeed.GetFloat()
                                                          : tweak::fZombiePursuitSpeed.GetFloat();
        EXPECT_FLOAT_EQ(zombie->mSpeed, speed);
        zombie->mBrain.ChangeState(Ids::ROAM, 0, false);
        EXPECT_FALSE(body.IsAnimPlaying(c.anim)) << "Exit stops the reaction";
    }
}

// The push runs away from player 0's place (the front end's point without a player), whoever hit, and falls off
// linearly over the knock-back time; a second hit replaces it from its own start; the reaction's end leaves no
// push and clears the zombie's knock-back.
TEST_F(cZombieReactTest, TheKnockBackFallsOffLinearlyAndASecondHitReplacesIt) {
    cZombie* zombie = Make(ZOMBIE_NORMAL);
    Hit(zombie, 0, 4.0f, 0.5f);
    ASSERT_TRUE(zombie->mBrain.IsIn(Ids::HURT));
    EXPECT_NEAR(Hurt(zombie).GetPushDirection().z, 1.0f, 1e-6f);
    const int frames = 4;
    for (int i = 0; i < frames; ++i) {
        zombie->mBrain.Update(FRAME);
    }
    const float left = (0.5f - frames * FRAME) / 0.5f;
    EXPECT_NEAR(zombie->GetModel().GetPushVelocity().z, 4.0f * left, 1e-5f);
    EXPECT_EQ(zombie->GetModel().GetPushVelocity().x, 0.0f);

    // The second hit: 1.0 for 1.0 s from now, nothing of the first one added.
    Hit(zombie, 1, 1.0f, 1.0f);
    ASSERT_TRUE(zombie->mBrain.IsIn(Ids::HURT));
    EXPECT_EQ(Hurt(zombie).GetReactionAnim(), cZombieStateHurt::BAT_ANIM);
    zombie->mBrain.Update(FRAME);
    EXPECT_NEAR(zombie->GetModel().GetPushVelocity().z, 1.0f * (1.0f - FRAME), 1e-5f);

    // A knock-back longer than the clip: the reaction's end roams on without any push.
    Hit(zombie, 0, 3.0f, 5.0f);
    int updates = 0;
    while (zombie->mBrain.IsIn(Ids::HURT) && updates < 100) {
        Frame(zombie);
        ++updates;
    }
    EXPECT_TRUE(zombie->mBrain.IsIn(Ids::ROAM));
    EXPECT_LT(updates, 60);
    EXPECT_EQ(zombie->GetModel().GetPushVelocity().lengthSquared(), 0.0f);
    EXPECT_EQ(zombie->mKnockBackStrength, 0.0f);
    EXPECT_EQ(zombie->mKnockBackTime, 0.0f);
}

// The knock-back (along +x here, across the heading) enters the model's velocity; a super zombie's model moves by
// its second push velocity only, which the hurt state leaves alone.
TEST_F(cZombieReactTest, TheKnockBackMovesTheZombieButNotASuper) {
    fallback = PVector3(4.0f, 0.0f, 8.0f);
    for (const int32_t kind : {ZOMBIE_NORMAL, ZOMBIE_SUPER}) {
        SCOPED_TRACE(kind);
        cZombie* zombie = Make(kind);
        zombie->mBrain.ChangeState(Ids::PURSUE, 0, false);
        Hit(zombie, 0, 4.0f, 1.0f);
        ASSERT_TRUE(zombie->mBrain.IsIn(Ids::HURT));
        for (int i = 0; i < 8; ++i) {
            Frame(zombie);
        }
        ASSERT_TRUE(zombie->mBrain.IsIn(Ids::HURT));
        const float expected = kind == ZOMBIE_SUPER ? 0.0f : 4.0f * (1.0f - 8.0f * FRAME);
        EXPECT_NEAR(zombie->GetModel().GetVelocity().x, expected, 1e-4f);
    }
}

// The facing lasts while the mower's messages come and CONTACT_TIME longer, its clip looping meanwhile.
TEST_F(cZombieReactTest, FacingTheMowerEndsShortlyAfterTheLastContact) {
    cZombie* zombie = Make(ZOMBIE_NORMAL);
    zombie->mBrain.HandleMessage(cAIMessages::MSG_LAWNMOWER, 0);
    ASSERT_TRUE(zombie->mBrain.IsIn(Ids::FACE_ATTACKER));
    EXPECT_TRUE(body.IsAnimPlaying(cZombieStateFaceAttacker::FACE_ANIM));
    for (int i = 0; i < 48; ++i) {
        zombie->mBrain.HandleMessage(cAIMessages::MSG_LAWNMOWER, 0);
        Frame(zombie);
        ASSERT_TRUE(zombie->mBrain.IsIn(Ids::FACE_ATTACKER)) << "frame " << i;
    }
    EXPECT_TRUE(body.IsAnimPlaying(cZombieStateFaceAttacker::FACE_ANIM)) << "replayed past its 1.0 s";
    EXPECT_NEAR(zombie->mBrain.GetFaceAttacker().GetContactTimer(), 0.05f - FRAME, 1e-6f);
    Frame(zombie);                              // no contact in this one
    EXPECT_TRUE(zombie->mBrain.IsIn(Ids::ROAM));
    EXPECT_EQ(zombie->mBrain.GetFaceAttacker().GetContactTimer(), 0.0f);
}

// A dancer that joins in the middle of a dance waits on the filler clip; at the next sync window it and the first
// dancer start the manager's dance in the same frame. The first leaving keeps the dance going; the last one
// (here by a hit) stops it for everybody.
TEST_F(cZombieReactTest, LateDancersWaitAndEveryoneStartsInOneFrame) {
    cZombie* first = Make(ZOMBIE_NORMAL);
    cZombie* late = Add(ZOMBIE_NORMAL, PVector3(12.0f, 0.0f, 8.0f), &secondBody);
    Dance(first, 20.0f);
    EXPECT_EQ(zombies.GetDancers(), 1);
    EXPECT_EQ(DanceState(first).GetSubState(), cZombieStateDance::WAITING);
    int frames = 0;
    while (DanceState(first).GetSubState() != cZombieStateDance::SYNCHRONISED && frames < 200) {
        FloorFrame();
        ++frames;
    }
    ASSERT_EQ(DanceState(first).GetSubState(), cZombieStateDance::SYNCHRONISED);
    EXPECT_EQ(DanceState(first).GetDanceAnim(), zombies.GetDanceAnimation());
    EXPECT_TRUE(body.IsAnimPlaying(zombies.GetDanceAnimation()));
    for (int i = 0; i < 10; ++i) {
        FloorFrame();                           // past the sync window
    }
    Dance(late, 20.0f);
    EXPECT_EQ(zombies.GetDancers(), 2);
    FloorFrame();
    EXPECT_EQ(DanceState(late).GetSubState(), cZombieStateDance::WAITING);
    EXPECT_TRUE(secondBody.IsAnimPlaying(cZombieStateDance::FILLER_ANIM));
    // The first dancer ends its dance, fills between, and starts the next one in the frame the late one starts.
    frames = 0;
    int firstRestart = -1;
    while (DanceState(late).GetSubState() != cZombieStateDance::SYNCHRONISED && frames < 200) {
        const int32_t before = DanceState(first).GetSubState();
        FloorFrame();
        ++frames;
        if (before != cZombieStateDance::SYNCHRONISED &&
            DanceState(first).GetSubState() == cZombieStateDance::SYNCHRONISED) {
            firstRestart = frames;
        }
    }
    ASSERT_EQ(DanceState(late).GetSubState(), cZombieStateDance::SYNCHRONISED);
    EXPECT_EQ(firstRestart, frames) << "the same frame";
    EXPECT_EQ(DanceState(first).GetDanceAnim(), DanceState(late).GetDanceAnim());
    EXPECT_TRUE(secondBody.IsAnimPlaying(DanceState(late).GetDanceAnim()));

    first->mBrain.HandleMessage(cAIMessages::MSG_DANCE_OVER, 0);
    FloorFrame();
    EXPECT_TRUE(first->mBrain.IsIn(Ids::ROAM));
    EXPECT_EQ(zombies.GetDancers(), 1);
    EXPECT_GT(late->state.danceTime, 0.0f) << "the first leaving ends nobody else's dance";
    ASSERT_TRUE(late->mBrain.IsIn(Ids::DANCE));
    int32_t type = 0;
    late->mBrain.HandleMessage(cAIMessages::MSG_HIT, (uintptr_t)&type);
    EXPECT_TRUE(late->mBrain.IsIn(Ids::HURT));
    EXPECT_EQ(zombies.GetDancers(), 0);
    EXPECT_EQ(zombies.GetDanceLength(), 0.0f) << "StopAll";
}

// Only a negative dance time ends the wait; dance-button dancers turn to (35, 0, 0), the others to +z.
TEST_F(cZombieReactTest, TheWaitEndsOnANegativeTimeAndDancersFaceByTheirCause) {
    cZombie* zombie = Make(ZOMBIE_NORMAL);
    zombie->GetModel().SetHeading(1.0f);
    Dance(zombie, 2.0f * FRAME);
    EXPECT_NEAR(zombie->GetModel().GetHeading(), 0.0f, 1e-6f) << "towards +z";
    FloorFrame();
    FloorFrame();
    EXPECT_EQ(zombie->state.danceTime, 0.0f);
    EXPECT_TRUE(zombie->mBrain.IsIn(Ids::DANCE)) << "exactly 0 keeps waiting";
    FloorFrame();
    EXPECT_TRUE(zombie->mBrain.IsIn(Ids::ROAM));

    zombie = Make(ZOMBIE_NORMAL);
    zombies.DanceAllForButton();
    ASSERT_TRUE(zombie->mBrain.IsIn(Ids::DANCE));
    const PVector3 towards = normalize(PVector3(35.0f, 0.0f, 0.0f) - at);
    const float heading = zombie->GetModel().GetHeading();
    EXPECT_NEAR(std::sin(heading), towards.x, 1e-5f);
    EXPECT_NEAR(std::cos(heading), towards.z, 1e-5f);
}
