// The player light in a global scene made in the test, with the shared "fallOffAmount" parameter registered
// as the global resources do: its rest, the fade to a carried flamethrower or plank and back, the fires'
// warmth and fall-off, co-operative play, a colour written through a handle, and the "DynamicLights" switch.

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderParameterObject.h"
#include "engine/scene/nodes/PLightNode.h"
#include "game/core/entity/cEntityBinding.h"
#include "game/world/effects/cFire.h"
#include "game/world/effects/cPlayerLights.h"
#include "game/world/effects/cWorldTweakables.h"
#include "game/world/effects/tests/cWorldSoundsFake.h"
#include "testing/game/cCallLog.h"
#include "testing/game/cGlobalScene.h"
#include "testing/game/cRecordingRoles.h"

using namespace VRDX;

namespace {

// Sixty frames a second: ten frames are a sixth of a second, the time the fade takes to reach one half.
constexpr float LIGHT_TEST_FRAME = 1.0f / 60.0f;
constexpr int32_t LIGHT_FLAMETHROWER = 9;
constexpr int32_t LIGHT_PLANK = 2;
constexpr int32_t LIGHT_SHOTGUN = 3;

// Two vectors equal in every component, shown when they are not.
::testing::AssertionResult SameVector(const PVector3& a, const PVector3& b) {
    if (a.x == b.x && a.y == b.y && a.z == b.z) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

class cPlayerLightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        ASSERT_NO_FATAL_FAILURE(CreateGlobalScene(&scene, &root));
        PResult result = PE_NO_ERROR;
        fallOff = PLinkResolver::findDatabase(scene)->createObject<PShaderParameterObject>("fallOffAmount",
                                                                                           &result);
        ASSERT_NE(fallOff, nullptr);
        ASSERT_EQ(PShaderGroup::registerSharedParameter(&fallOffRecord, "fallOffAmount", fallOff),
                  PE_NO_ERROR);
        fallOff->data[0] = -1.0f;

        cEntity::Bind(&entities);
        cFireManager::cBinding fireBinding;
        fireBinding.sounds = &sounds;
        fires.Bind(fireBinding);
        ASSERT_TRUE(fires.Clear());

        cPlayerLights::cBinding binding;
        binding.roster = &roles.roster;
        binding.weapons = &roles.weapons;
        binding.fires = &fires;
        binding.enabled = &dynamicLights;
        binding.playersMode = &playersMode;
        lights.Bind(binding);
        roles.roster.players[0].live = true;
        roles.roster.players[0].weaponBone = PVector3(5.0f, 1.7f, 6.0f);
    }

    void TearDown() override {
        lights.Release();
        fires.ReleaseAll();
        PShaderGroup::unregisterSharedParameter(&fallOffRecord);
        cEntity::Bind(nullptr);
        tweak::fLightR.Reset();
        engine.stop();
    }

    // Fires burning in the level: the manager counts them in its update.
    void Burn(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            ASSERT_NE(fires.GetPool().Alloc(&fires, PVector3(1.0f, 0.0f, 1.0f)).record, nullptr);
        }
        fires.Update(LIGHT_TEST_FRAME);
        ASSERT_EQ(fires.GetActiveFires(), count);
    }

    void Frames(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            lights.Update(LIGHT_TEST_FRAME);
        }
    }

    PVector3 Position() const {
        const PVector4& t = lights.GetLight()->getLocalMatrix().col[3];
        return PVector3(t.x, t.y, t.z);
    }
    PVector3 Colour() const {
        const PVector4& c = lights.GetLight()->getColor();
        return PVector3(c.x, c.y, c.z);
    }

    PEngineRuntime engine;
    PDatabaseKey scene = 0;
    PRootNode* root = nullptr;
    PShaderParameterObject* fallOff = nullptr;
    PShaderSharedParameter fallOffRecord;
    cEntityBinding entities;
    cFakeWorldSounds sounds;
    cFireManager fires;
    cCallLog log;
    cRecordingRoles roles{log};
    uint8_t dynamicLights = 1;
    int32_t playersMode = 0;
    cPlayerLights lights;
};

} // namespace

// The load hangs a light named after "Light" under the scene root, yellow at (30, 1, 30); with
// "DynamicLights" off it stays so, whatever is carried, and "fallOffAmount" is never written.
TEST_F(cPlayerLightsTest, OffTheLightKeepsWhatTheLoadGaveIt) {
    dynamicLights = 0;
    ASSERT_TRUE(lights.Load(scene));
    ASSERT_NE(lights.GetLight(), nullptr);
    EXPECT_EQ(lights.GetLight()->getParent(), root);
    roles.weapons.inventories[0].reading.held.type = LIGHT_FLAMETHROWER;
    ASSERT_NO_FATAL_FAILURE(Burn(2));
    const uint32_t stamp = fallOff->changeStamp;
    Frames(30);
    EXPECT_TRUE(SameVector(Colour(), PVector3(1.0f, 1.0f, 0.0f)));
    EXPECT_EQ(lights.GetLight()->getColor().w, 0.0f);
    EXPECT_TRUE(SameVector(Position(), PVector3(30.0f, 1.0f, 30.0f)));
    EXPECT_EQ(fallOff->changeStamp, stamp);
    EXPECT_EQ(fallOff->data[0], -1.0f);
    EXPECT_EQ(lights.GetFade(), 0.0f);

    // A second load replaces the light; the release takes it out of the scene.
    ASSERT_TRUE(lights.Load(scene));
    int32_t children = 0;
    for (PNode* child = root->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        ++children;
    }
    EXPECT_EQ(children, 1);
    lights.Release();
    EXPECT_EQ(lights.GetLight(), nullptr);
    EXPECT_EQ(root->getFirstChild(), nullptr);
}

// Taking a flamethrower at rest: a sixth of a second brings the fade to one half, where the light jumps onto
// the weapon bone's x and z at its own height; at a third of a second it is fully on (fires + 15). Dropped,
// it fades out in place and returns to the rest position once the fade is under one half.
TEST_F(cPlayerLightsTest, TheLightFadesOntoACarriedFlamethrowerAndBack) {
    ASSERT_TRUE(lights.Load(scene));
    ASSERT_NO_FATAL_FAILURE(Burn(3));
    Frames(1);
    EXPECT_FLOAT_EQ(fallOff->data[0], 53.0f);
    EXPECT_TRUE(SameVector(Position(), PVector3(30.0f, 1.0f, 30.0f)));

    roles.weapons.inventories[0].reading.held.type = LIGHT_FLAMETHROWER;
    Frames(9);
    EXPECT_LT(lights.GetFade(), 0.5f);
    EXPECT_TRUE(SameVector(Position(), PVector3(30.0f, 1.0f, 30.0f)));
    EXPECT_GT(fallOff->data[0], 0.0f);
    Frames(1); // ten frames: a sixth of a second
    EXPECT_NEAR(lights.GetFade(), 0.5f, 1e-5f);
    EXPECT_NEAR(fallOff->data[0], 0.0f, 1e-3f);
    Frames(1);
    EXPECT_GE(lights.GetFade(), 0.5f);
    EXPECT_TRUE(SameVector(Position(), PVector3(5.0f, 1.0f, 6.0f)));
    Frames(9); // twenty frames: a third of a second
    EXPECT_FLOAT_EQ(lights.GetFade(), 1.0f);
    EXPECT_FLOAT_EQ(fallOff->data[0], 3.0f + 15.0f);
    Frames(30);
    EXPECT_FLOAT_EQ(lights.GetFade(), 1.0f);

    // Dropped where it stood; the holder walks on.
    roles.weapons.inventories[0].reading.held.type = -1;
    roles.roster.players[0].weaponBone = PVector3(9.0f, 1.0f, 9.0f);
    Frames(9);
    EXPECT_GT(lights.GetFade(), 0.5f);
    EXPECT_TRUE(SameVector(Position(), PVector3(5.0f, 1.0f, 6.0f)));
    Frames(3);
    EXPECT_LT(lights.GetFade(), 0.5f);
    EXPECT_TRUE(SameVector(Position(), PVector3(30.0f, 1.0f, 30.0f)));
    Frames(20);
    EXPECT_EQ(lights.GetFade(), 0.0f);
    EXPECT_FLOAT_EQ(fallOff->data[0], 53.0f);
}

// Who the light follows: only the one player of one-player play, and only with a plank or a flamethrower. In
// co-operative play the fade stays 0 and "fallOffAmount" is 50 plus the fires.
TEST_F(cPlayerLightsTest, OnlyTheOnePlayersPlankOrFlamethrowerIsFollowed) {
    ASSERT_TRUE(lights.Load(scene));
    ASSERT_NO_FATAL_FAILURE(Burn(2));
    struct Case {
        const char* what;
        bool second;
        int32_t mode;
        int32_t weapon;
        bool follows;
    };
    const Case cases[] = {
        {"flamethrower", false, 0, LIGHT_FLAMETHROWER, true},
        {"plank", false, 0, LIGHT_PLANK, true},
        {"shotgun", false, 0, LIGHT_SHOTGUN, false},
        {"no weapon", false, 0, -1, false},
        {"two players", true, 0, LIGHT_FLAMETHROWER, false},
        {"co-operative mode", false, 1, LIGHT_FLAMETHROWER, false},
        {"versus mode", false, 2, LIGHT_PLANK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        roles.roster.players[1].live = c.second;
        playersMode = c.mode;
        roles.weapons.inventories[0].reading.held.type = c.weapon;
        Frames(60);
        EXPECT_EQ(lights.GetFade(), c.follows ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(fallOff->data[0], c.follows ? 2.0f + 15.0f : 2.0f + 50.0f);
        Frames(60); // back at rest for the next case
    }
    // Slot 0 empty: the second player alone is not followed.
    roles.roster.players[0].live = false;
    roles.roster.players[1].live = true;
    roles.weapons.inventories[1].reading.held.type = LIGHT_FLAMETHROWER;
    playersMode = 0;
    Frames(60);
    EXPECT_EQ(lights.GetFade(), 0.0f);
}

// Fires warm the colour by half in red and a quarter in green, capped at one fire's worth, while each fire
// adds one to "fallOffAmount"; a colour written through a handle adds to the next update's colour only.
TEST_F(cPlayerLightsTest, FiresWarmTheColourAndAHandlesColourLastsOneFrame) {
    ASSERT_TRUE(lights.Load(scene));
    struct Case {
        int32_t fires;
        PVector3 colour;
        float fallOff;
    };
    const Case cases[] = {
        {0, PVector3(0.2f, 0.2f, 0.2f), 50.0f},
        {1, PVector3(0.7f, 0.45f, 0.2f), 51.0f},
        {2, PVector3(0.7f, 0.45f, 0.2f), 52.0f},
        {5, PVector3(0.7f, 0.45f, 0.2f), 55.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fires);
        fires.ReleaseAll();
        ASSERT_TRUE(fires.Clear());
        ASSERT_NO_FATAL_FAILURE(Burn(c.fires));
        Frames(1);
        EXPECT_NEAR(Colour().x, c.colour.x, 1e-6f);
        EXPECT_NEAR(Colour().y, c.colour.y, 1e-6f);
        EXPECT_NEAR(Colour().z, c.colour.z, 1e-6f);
        EXPECT_FLOAT_EQ(fallOff->data[0], c.fallOff);
    }

    // The tweakables are read each frame.
    tweak::fLightR.SetFloat(0.4f, false);
    Frames(1);
    EXPECT_NEAR(Colour().x, 0.9f, 1e-6f);
    tweak::fLightR.Reset();

    fires.ReleaseAll();
    ASSERT_TRUE(fires.Clear());
    ASSERT_NO_FATAL_FAILURE(Burn(0));
    cLightHandle flash;
    flash.Bind(&lights.GetTarget());
    ASSERT_TRUE(flash.IsBound());
    flash.SetColour(0.25f, 0.25f, 0.125f);
    Frames(1);
    EXPECT_NEAR(Colour().x, 0.45f, 1e-6f);
    EXPECT_NEAR(Colour().y, 0.45f, 1e-6f);
    EXPECT_NEAR(Colour().z, 0.325f, 1e-6f);
    Frames(1);
    EXPECT_NEAR(Colour().x, 0.2f, 1e-6f);
    EXPECT_NEAR(Colour().z, 0.2f, 1e-6f);

    // A handle's position stands until the update puts the light back at rest.
    flash.SetPosition(PVector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(SameVector(Position(), PVector3(1.0f, 2.0f, 3.0f)));
    Frames(1);
    EXPECT_TRUE(SameVector(Position(), PVector3(30.0f, 1.0f, 30.0f)));
}

// Without a scene to hang it in there is no light: the update does nothing, and handles write nothing.
TEST_F(cPlayerLightsTest, WithoutASceneThereIsNoLight) {
    ASSERT_TRUE(lights.Load(0));
    EXPECT_EQ(lights.GetLight(), nullptr);
    cLightHandle handle;
    handle.Bind(&lights.GetTarget());
    handle.SetColour(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(lights.GetTarget().changed, 0);
    const uint32_t stamp = fallOff->changeStamp;
    Frames(5);
    EXPECT_EQ(fallOff->changeStamp, stamp);
}
