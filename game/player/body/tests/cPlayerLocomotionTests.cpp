// The body's locomotion inside a spawned player: a character of the player's asset row assembled from a clip list
// made here, the recording roles and a game link that keeps the sounds it was asked for.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/animation/PTimeController.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderParameterValue.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/player/tests/cExactVectors.h"
#include "game/player/tests/cSpawnedPlayerFixture.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

using namespace VRDX;

namespace {

constexpr float LOCOMOTION_TEST_PI = std::numbers::pi_v<float>;
constexpr int32_t LOCOMOTION_CLIP_COUNT = 112;
constexpr int32_t LOCOMOTION_CLIP_FRAMES = 45;      // 1.5 s
constexpr float CLIP_SECONDS = 1.5f;
// The defaults without a weapon: idle, walk, run.
constexpr int32_t LOCOMOTION_IDLE = 6;
constexpr int32_t WALK = 3;
constexpr int32_t RUN = 4;
// Natural speeds of the clips (the value over the length); every other clip has 1.
constexpr float WALK_NATURAL = 1.5f;
constexpr float RUN_NATURAL = 2.5f;
const int32_t SHOTGUN_RUN = cWeaponTypeInfo::ROWS[cWeaponTypeInfo::TYPE_SHOTGUN].holdAnims[cWeaponTypeInfo::HOLD_RUN];

float NaturalSpeedOf(int32_t id) {
    return id == WALK ? WALK_NATURAL : id == RUN ? RUN_NATURAL : id == SHOTGUN_RUN ? 0.0f : 1.0f;
}

// 112 clips of 1.5 s laid over the fixture's 10 s animation.
std::string LocomotionClipList() {
    std::string list;
    for (int32_t id = 0; id < LOCOMOTION_CLIP_COUNT; ++id) {
        const int32_t start = (id % 6) * LOCOMOTION_CLIP_FRAMES;
        char line[64];
        std::snprintf(line, sizeof(line), "%d %d clip%d %.4f\n", start, start + LOCOMOTION_CLIP_FRAMES, id,
                      (double)(NaturalSpeedOf(id) * CLIP_SECONDS));
        list += line;
    }
    return list;
}

// Turns compared modulo a whole turn.
float LocomotionWrapped(float angle) {
    const float a = std::fmod(angle, 2.0f * LOCOMOTION_TEST_PI);
    return a < 0.0f ? a + 2.0f * LOCOMOTION_TEST_PI : a;
}

} // namespace

// Player 0 spawned on a 10 x 10 grid at (9, 0, 9) with a character model of its own; its controls locked, so that
// only what a test sets moves it.
class cLocomotionTest : public cSpawnedPlayerFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cSpawnedPlayerFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(SpawnPlayer(LocomotionClipList(), PVector3(9.0f, 0.0f, 9.0f)));
        ASSERT_EQ(Model().GetNetworkCount(), 2);
        player->SetControlsLocked(true);
    }

    cModelInstance& Model() { return *Body().GetModel(); }

    // One frame of dt: the clock on, then the body's locomotion.
    void Step(float dt) {
        clock += dt;
        PTimeController::setGlobalTime(clock);
        Body().UpdateLocomotion(dt);
    }
    // Frames at rest until the spawn clip and the first weapon switch are over (state 0).
    void Settle() {
        for (int i = 0; i < 100 && Body().GetActionState() != cPlayerCharacter::STATE_NORMAL; ++i) {
            Step(0.1f);
        }
        ASSERT_EQ(Body().GetActionState(), cPlayerCharacter::STATE_NORMAL);
        Step(0.5f);                             // the spawn clip's weights gone
    }
    // The player holds one weapon of the type, unlimited.
    void Hold(int32_t type) {
        weapon.SetType(type);
        weapon.SetCharge(-1.0f);
        ASSERT_TRUE(player->GetInventory().Add(&weapon));
        player->GetInventory().SetPending(player->GetInventory().GetCount() - 1);
        player->GetInventory().SetEnabled(true);
    }
    // A material of the model with the parameter the tint writes.
    PShaderInstance* AddTintedMaterial() {
        PShaderGroup* group = scene->createObject<PShaderGroup>("tintGroup", nullptr);
        EXPECT_EQ(group->setParameterCount(1), PE_NO_ERROR);
        EXPECT_EQ(group->setParameterDefinition(0, "AmbiColor", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT4),
                  PE_NO_ERROR);
        PShaderInstance* material = cShaderGroup::CreateInstance(group, scene, "tint", nullptr);
        EXPECT_NE(material, nullptr);
        EXPECT_TRUE(Model().AddMaterial(material));
        return material;
    }
    static PVector3 Tint(PShaderInstance* material) {
        const int32_t index = material->getParameterIndex("AmbiColor", 0);
        const PShaderParameterValue* value = index >= 0 ? material->findParameterValue((uint32_t)index) : nullptr;
        return value != nullptr ? PVector3(value->data[0], value->data[1], value->data[2]) : PVector3(-1.0f);
    }

    cWeapon weapon;
};

// ---------------------------------------------------------------------------------------------------------
// The loop and its pace

TEST_F(cLocomotionTest, TheSpeedPicksItsLoopStrictlyAboveEachThreshold) {
    ASSERT_NO_FATAL_FAILURE(Settle());
    const struct Case {
        const char* name;
        float speed;
        bool allowed;
        int32_t kind;
        int32_t loop;
    } cases[] = {
        {"standing", 0.0f, true, cPlayerCharacter::KIND_IDLE, LOCOMOTION_IDLE},
        {"just above the walk threshold", 0.2001f, true, cPlayerCharacter::KIND_WALK, WALK},
        {"the walk threshold itself idles", 0.2f, true, cPlayerCharacter::KIND_IDLE, LOCOMOTION_IDLE},
        {"the run threshold itself walks", 2.004f, true, cPlayerCharacter::KIND_WALK, WALK},
        {"just above the run threshold", 2.0041f, true, cPlayerCharacter::KIND_RUN, RUN},
        {"full speed", 5.0f, true, cPlayerCharacter::KIND_RUN, RUN},
        {"slowing to a walk", 1.0f, true, cPlayerCharacter::KIND_WALK, WALK},
        {"movement not allowed keeps the loop", 5.0f, false, cPlayerCharacter::KIND_WALK, WALK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Body().SetMovementAllowed(c.allowed);
        Body().SetMoveSpeed(c.speed);
        Step(0.05f);
        EXPECT_EQ(Body().GetLocomotionKind(), c.kind);
        EXPECT_EQ(Body().GetLowerBodyLoop(), c.loop);
        EXPECT_TRUE(Model().IsAnimPlaying(c.loop));
        if (!c.allowed) {
            EXPECT_EQ(Body().GetLowerBodyRate(), 1.0f);
        }
    }
}

TEST_F(cLocomotionTest, TheLoopPlaysAtTheSpeedOverItsNaturalSpeed) {
    const struct Case {
        const char* name;
        int32_t weaponType;                 // TYPE_NONE: none held
        float speed;
        float rate;
    } cases[] = {
        {"run", cWeaponTypeInfo::TYPE_NONE, 5.0f, 5.0f / RUN_NATURAL},
        {"walk", cWeaponTypeInfo::TYPE_NONE, 0.75f, 0.75f / WALK_NATURAL},
        {"idle plays at 1", cWeaponTypeInfo::TYPE_NONE, 0.1f, 1.0f},
        {"a run clip of natural speed 0 plays at 1", cWeaponTypeInfo::TYPE_SHOTGUN, 5.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.weaponType != cWeaponTypeInfo::TYPE_NONE) {
            Hold(c.weaponType);
        }
        ASSERT_NO_FATAL_FAILURE(Settle());
        Body().SetMoveSpeed(c.speed);
        Step(0.05f);
        EXPECT_FLOAT_EQ(Body().GetLowerBodyRate(), c.rate);
        EXPECT_FLOAT_EQ(Model().GetNetwork(0)->scaleOffset->getScale(), c.rate);
        // No one-shot on the torso: it keeps the legs' pace.
        EXPECT_FLOAT_EQ(Body().GetUpperBodyRate(), c.rate);
        EXPECT_FLOAT_EQ(Model().GetNetwork(1)->scaleOffset->getScale(), c.rate);
    }
}

TEST_F(cLocomotionTest, TheTorsoKeepsRateOneWhileAOneShotPlaysOnIt) {
    // Right after the spawn the spawn clip plays once on both networks.
    Body().SetMoveSpeed(5.0f);
    Step(0.05f);
    ASSERT_GT(Model().GetOneShotWeight(1), 0.0f);
    EXPECT_FLOAT_EQ(Body().GetLowerBodyRate(), 5.0f / RUN_NATURAL);
    EXPECT_EQ(Body().GetUpperBodyRate(), 1.0f);
    EXPECT_EQ(Model().GetNetwork(1)->scaleOffset->getScale(), 1.0f);
}

// ---------------------------------------------------------------------------------------------------------
// Footfalls

// Each frame of a walk or run cycle plays one footfall for every time of its row the clip passed since the last
// frame (across the clip's wrap too), none on the first frame of a clip, none without a usable weapon.
TEST_F(cLocomotionTest, FootfallsPlayAsTheClipPassesTheTimesOfItsRow) {
    const struct Case {
        const char* name;
        int32_t weaponType;
        float speed;
        float times[2];                     // none expected: empty
    } cases[] = {
        {"walk", cWeaponTypeInfo::TYPE_SHOTGUN, 1.5f, {0.33f, 0.73f}},
        {"run", cWeaponTypeInfo::TYPE_SHOTGUN, 2.5f, {0.40f, 0.76f}},
        {"walk with the gatling gun", cWeaponTypeInfo::TYPE_GATLINGUN, 1.5f, {0.43f, 0.96f}},
        {"run with the gatling gun", cWeaponTypeInfo::TYPE_GATLINGUN, 2.5f, {0.40f, 0.80f}},
        {"walk with the lawnmower", cWeaponTypeInfo::TYPE_LAWNMOWER, 1.5f, {0.46f, 1.00f}},
        {"run with the lawnmower", cWeaponTypeInfo::TYPE_LAWNMOWER, 2.5f, {0.40f, 0.80f}},
        {"no weapon", cWeaponTypeInfo::TYPE_NONE, 1.5f, {}},
    };
    int wrapsHeard = 0;                     // frames across a wrap that played a footfall, over all cases
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->GetInventory().Reset();
        if (c.weaponType != cWeaponTypeInfo::TYPE_NONE) {
            Hold(c.weaponType);
        }
        ASSERT_NO_FATAL_FAILURE(Settle());
        game.sounds.clear();
        Body().SetMoveSpeed(c.speed);
        const int32_t slot = c.speed > 2.004f ? cPlayerCharacter::KIND_RUN : cPlayerCharacter::KIND_WALK;
        const int32_t clip = Body().GetLocomotionAnim(slot, nullptr);
        float last = -1.0f;                 // the clip's time the frame before; -1: not read yet
        size_t heard = 0;
        for (int frame = 0; frame < 40; ++frame) {
            SCOPED_TRACE(frame);
            Step(0.55f);
            const float t = Model().GetAnimTime(clip, 0);
            ASSERT_EQ(Body().GetLocomotionKind(), slot);
            size_t expected = 0;
            if (last >= 0.0f && t >= 0.0f && c.times[0] > 0.0f) {
                for (const float f : c.times) {
                    expected += (last < f && f < t) || (t < last && (f < t || f > last)) ? 1 : 0;
                }
            }
            EXPECT_EQ(game.sounds.size() - heard, expected) << "from " << last << " to " << t;
            wrapsHeard += t < last && expected > 0 ? 1 : 0;
            heard = game.sounds.size();
            last = t >= 0.0f ? t : last;
        }
        if (c.times[0] > 0.0f) {
            EXPECT_GE(heard, 6u);
            for (const std::string& sound : game.sounds) {
                EXPECT_EQ(sound, "PlayerFootfall");
            }
        } else {
            EXPECT_EQ(heard, 0u);
        }
    }
    EXPECT_GT(wrapsHeard, 0);
}

TEST_F(cLocomotionTest, AnEmptyFootfallSoundSilencesThem) {
    Hold(cWeaponTypeInfo::TYPE_SHOTGUN);
    ASSERT_NO_FATAL_FAILURE(Settle());
    tweak::acPlayerFootfalls.SetString("", false);
    Body().SetMoveSpeed(1.5f);
    for (int frame = 0; frame < 20; ++frame) {
        Step(0.35f);
    }
    EXPECT_EQ(Body().GetLocomotionKind(), cPlayerCharacter::KIND_WALK);
    EXPECT_TRUE(game.sounds.empty());
}

// ---------------------------------------------------------------------------------------------------------
// The tint

TEST_F(cLocomotionTest, AHitFlashesRedByTwoAndFadesWithinASecond) {
    PShaderInstance* material = AddTintedMaterial();
    // The test level has no light map: its light is black.
    Step(0.1f);
    EXPECT_EQ(Tint(material), PVector3(0.3f, 0.3f, 0.3f));
    Body().SetHitFlash(1.0f);
    Step(0.0f);
    EXPECT_FLOAT_EQ(Tint(material).x, 2.3f);
    EXPECT_FLOAT_EQ(Tint(material).y, 0.3f);
    const float reds[] = {1.8f, 1.3f, 0.8f, 0.3f, 0.3f};       // 0.25 s a frame
    for (const float red : reds) {
        Step(0.25f);
        EXPECT_NEAR(Tint(material).x, red, 1e-5f);
        EXPECT_FLOAT_EQ(Tint(material).z, 0.3f);
    }
}

TEST_F(cLocomotionTest, ProtectionPulsesEveryChannelAndHalvesAwayAfterwards) {
    PShaderInstance* material = AddTintedMaterial();
    player->SetProtected(true);
    float clockOfPulse = 0.0f;
    float pulse = 0.0f;
    for (int frame = 0; frame < 3; ++frame) {
        Step(0.05f);
        clockOfPulse += 0.05f;
        pulse = 4.0f * std::sin(16.0f * clockOfPulse) + 4.0f;
        EXPECT_NEAR(Tint(material).x, 0.3f + pulse, 1e-5f);
        EXPECT_NEAR(Tint(material).y, 0.3f + pulse, 1e-5f);
        EXPECT_NEAR(Tint(material).z, 0.3f + pulse, 1e-5f);
    }
    player->SetProtected(false);
    for (int frame = 0; frame < 3; ++frame) {
        Step(0.05f);
        pulse *= 0.5f;
        EXPECT_NEAR(Tint(material).y, 0.3f + pulse, 1e-5f);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Facing and motion

TEST_F(cLocomotionTest, TheAimLockTurnsTowardsTheNearestLiveZombie) {
    cEntity records[4];
    for (int i = 0; i < 4; ++i) {
        roles.zombies.MakeZombie(i, &records[i]);
    }
    const PVector3 at = PVector3(9.0f, 0.0f, 9.0f);
    auto place = [&](int i, const PVector3& aimOffset, const PVector3& offset, bool dead, bool spawning) {
        roles.zombies.zombies[i].aimPoint = at + aimOffset;
        roles.zombies.zombies[i].position = at + offset;
        roles.zombies.zombies[i].dead = dead;
        roles.zombies.zombies[i].spawning = spawning;
    };
    const struct Case {
        const char* name;
        float heading;                      // the locked heading before
        PVector3 towards;                   // the chosen zombie's position from the body; zero: none chosen
        float after;                        // the locked heading after 0.1 s
    } cases[] = {
        // Towards +x (a = pi/2): t1 = pi/2 - 0, t2 = 3pi/2: the turn is t1, a twentieth... x 5 x 0.1 = half of it.
        {"a quarter turn left of ahead", 0.0f, PVector3(3.0f, 0.0f, 0.0f), LOCOMOTION_TEST_PI / 4.0f},
        // Towards -x (a = 3pi/2): t1 = 3pi/2, t2 = pi/2: the turn is -t2.
        {"a quarter turn the other way", 0.0f, PVector3(-3.0f, 0.0f, 0.0f), -LOCOMOTION_TEST_PI / 4.0f},
        // From pi/2 towards +z (a = 0): t1 = -pi/2 is below t2 = 5pi/2.
        {"back to ahead", LOCOMOTION_TEST_PI / 2.0f, PVector3(0.0f, 0.0f, 2.0f), LOCOMOTION_TEST_PI / 4.0f},
        {"none alive keeps the heading", 1.0f, PVector3(0.0f), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool none = c.towards.lengthSquared() == 0.0f;
        // The chosen one's aim point lies 2 away; a farther live one, and nearer ones dead or spawning.
        place(0, PVector3(0.0f, 0.0f, -3.0f), PVector3(0.0f, 0.0f, -3.0f), none, false);
        place(1, PVector3(2.0f, 0.0f, 0.0f), c.towards, none, false);
        place(2, PVector3(1.0f, 0.0f, 0.0f), PVector3(0.0f, 0.0f, -1.0f), true, false);
        place(3, PVector3(0.5f, 0.0f, 0.0f), PVector3(0.0f, 0.0f, -1.0f), false, true);
        Body().ClearAimLock();
        Body().SetMoveHeading(c.heading);
        Body().SetAimLock(true);
        Step(0.1f);
        EXPECT_NEAR(Body().GetLockedHeading(), c.after, 1e-5f);
        EXPECT_NEAR(Body().GetMoveHeading(), c.after, 1e-5f);
        // The model faces the heading: its forward axis is (sin h, 0, cos h).
        const PVector3 forward = Model().GetTransform().col[2];
        EXPECT_NEAR(forward.x, std::sin(c.after), 1e-5f);
        EXPECT_NEAR(forward.z, std::cos(c.after), 1e-5f);
    }
}

TEST_F(cLocomotionTest, StrafingFacesTheLockedHeadingAndOtherwiseTheMoveHeading) {
    Body().SetMoveHeading(0.5f);
    Body().SetStrafeLock(true);                 // locked at 0.5
    Body().SetMoveHeading(2.0f);
    Step(0.1f);
    EXPECT_NEAR(LocomotionWrapped(std::atan2(Model().GetTransform().col[2].x, Model().GetTransform().col[2].z)), 0.5f, 1e-5f);
    Body().ClearStrafeLock();
    Step(0.1f);
    EXPECT_NEAR(LocomotionWrapped(std::atan2(Model().GetTransform().col[2].x, Model().GetTransform().col[2].z)), 2.0f, 1e-5f);
    // The model stands where the body does.
    EXPECT_EQ(Model().GetTransform().col[3].x, Body().GetPosition().x);
    EXPECT_EQ(Model().GetTransform().col[3].z, Body().GetPosition().z);
}

// While a one-shot covers the lower body, the waist's travel in x and z (turned by the heading) moves the body;
// the waist is put back over the body's origin every frame, its height kept.
TEST_F(cLocomotionTest, RootMotionMovesTheBodyOnlyUnderAFullOneShot) {
    PNode* waist = Model().GetNamedNode(cModelInstance::NODE_LOWER_BODY);
    ASSERT_NE(waist, nullptr);
    auto pose = [waist](float x, float y, float z) {
        PMatrix4 local = waist->getLocalMatrix();
        local.setCol(3, PVector4(x, y, z, 1.0f));
        waist->setLocalMatrix(local);
    };
    Body().SetMoveHeading(LOCOMOTION_TEST_PI / 2.0f);           // turns +x of the clip into -z of the world
    const struct Frame {
        float waistX;                       // the animation's pose of the waist this frame
        float waistZ;
        PVector3 moved;                     // the body's move this frame
    } spawnFrames[] = {
        {0.3f, 0.0f, PVector3(0.0f, 0.0f, -0.3f)},
        {0.5f, 0.0f, PVector3(0.0f, 0.0f, -0.2f)},
        {0.5f, 0.4f, PVector3(0.4f, 0.0f, 0.0f)},
    };
    for (const Frame& f : spawnFrames) {
        pose(f.waistX, 1.25f, f.waistZ);
        const PVector3 before = Body().GetPosition();
        Step(0.1f);
        ASSERT_TRUE(Model().IsOneShotDominant());
        const PVector3 moved = Body().GetPosition() - before;
        EXPECT_NEAR(moved.x, f.moved.x, 1e-5f);
        EXPECT_NEAR(moved.z, f.moved.z, 1e-5f);
        const PVector4 kept = waist->getLocalMatrix().getCol(3);
        EXPECT_EQ(kept.x, 0.0f);
        EXPECT_EQ(kept.y, 1.25f);
        EXPECT_EQ(kept.z, 0.0f);
    }
    // Once the spawn clip is over, the waist's travel moves nothing and is still put back.
    ASSERT_NO_FATAL_FAILURE(Settle());
    ASSERT_FALSE(Model().IsOneShotDominant());
    pose(0.7f, 1.0f, 0.2f);
    const PVector3 before = Body().GetPosition();
    Step(0.1f);
    EXPECT_EQ(Body().GetPosition(), before);
    EXPECT_EQ(waist->getLocalMatrix().getCol(3).x, 0.0f);
    EXPECT_EQ(waist->getLocalMatrix().getCol(3).z, 0.0f);
}

TEST_F(cLocomotionTest, TheMoveGoesThroughThePlayerSweepAndTheEntityFollows) {
    ASSERT_NO_FATAL_FAILURE(Settle());
    player->SetControlsLocked(false);
    Body().SetMoveHeading(LOCOMOTION_TEST_PI / 2.0f);           // +x
    Body().SetMoveSpeed(2.0f);
    log.Clear();
    Step(0.5f);
    EXPECT_EQ(log.Starting("SweepMovePlayer"), std::vector<std::string>{"SweepMovePlayer (9,0,9) (10,0,9)"});
    EXPECT_NEAR(player->GetPosition().x, 10.0f, 1e-5f);
    EXPECT_NEAR(player->cEntity::GetPosition().x, 10.0f, 1e-5f);
    // A sweep that stops leaves the body where it was.
    roles.collision.stop = true;
    Step(0.5f);
    EXPECT_NEAR(player->GetPosition().x, 10.0f, 1e-5f);
}
