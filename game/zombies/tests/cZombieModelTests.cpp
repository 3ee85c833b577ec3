// The zombie models: the locomotion choice and pace over a fixture clip list (no content), the super zombie's
// stomp, and, over the demo content's assets, the accessories, the skins, the looks and the teleporter beam.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/render/instances/PRenderInstance.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "game/core/engine/cGameTraversals.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderParameterValue.h"
#include "engine/scene/math/PRandom.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/player/character/cCharacterModels.h"
#include "game/player/character/cClipList.h"
#include "game/player/character/cModelInstance.h"
#include "game/zombies/cSuperZombieModel.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieBinding.h"
#include "game/zombies/cZombieModel.h"
#include "game/zombies/cZombieTweakables.h"
#include "game/zombies/tests/cZombieTestBinding.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/PrintCapture.h"
#include "testing/game/cGlobalScene.h"
#include "testing/game/cRecordingRoles.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using namespace VRDX;

namespace {

constexpr float FRAME = 1.0f / 30.0f;

// A clip list of 60 one-second clips: walks (4, 21, 23, 47, 51) at 0.45 a second, runs (1, 22, 24, 48, 54) at
// 2.5 but clip 22 at 1.0, the fixed modes 12 and 35 at 1.5, 14 at 0.5, the super zombie's walk (2) at 2.0.
struct cFixtureClips {
    cFixtureClips() {
        for (int32_t i = 0; i < COUNT; ++i) {
            float speed = 1.0f;
            switch (i) {
            case 4: case 21: case 23: case 47: case 51: speed = 0.45f; break;
            case 1: case 24: case 48: case 54: speed = 2.5f; break;
            case 22: speed = 1.0f; break;
            case 12: case 35: speed = 1.5f; break;
            case 14: speed = 0.5f; break;
            case 2: speed = 2.0f; break;
            default: break;
            }
            records[i] = cClipRecord{i * 30, i * 30 + 30, "", speed};
        }
    }
    static constexpr int32_t COUNT = 60;
    cClipRecord records[COUNT];
};

// A body with the fixture's clips and no network: it answers natural speeds and clip lengths.
void MakeFixtureBody(cModelInstance& body) {
    static const cFixtureClips clips;
    body.ResetAnimChannels(nullptr, nullptr, clips.records, cFixtureClips::COUNT);
}

// The game link's sounds as a list of names.
class cStompLink final : public cZombieSilentLink {
public:
    void PlaySfx(const char* name) override { sounds.emplace_back(name); }

    std::vector<std::string> sounds;
};

// A model set up for the kind (seeded until its walk variant is the one asked for, -1 any), given the fixture
// body, standing at the origin facing +z.
void SetupWithFixture(cZombieModel& model, cModelInstance& body, int32_t kind, int32_t walk) {
    for (uint32_t seed = 1; seed < 200; ++seed) {
        seedRandom(seed);
        ASSERT_TRUE(model.Setup(cZombieModel::ACCESSORY_NONE, false, false, ZOMBIE_GRADE_NORMAL, kind, nullptr));
        if (walk < 0 || model.GetWalkAnimation() == walk) {
            break;
        }
    }
    ASSERT_TRUE(walk < 0 || model.GetWalkAnimation() == walk);
    model.SetInstance(&body);
    model.SetPosition(PVector3(0.0f));
    model.SetHeading(0.0f);
}

// One frame as the zombie's update runs it: the steering's desired speed, the sweep that lets the body cover
// reached x dt along +z, then the model's update.
void Step(cZombieModel& model, float desired, float reached) {
    model.SetDesiredSpeed(desired);
    model.GetPosition() = model.GetPreviousPosition() + PVector3(0.0f, 0.0f, reached * FRAME);
    model.Update(FRAME);
}

} // namespace

// The locomotion animation follows the speed reached, and its rate the natural speed of the paced clips only.
TEST(cZombieModelTest, TheLocomotionFollowsTheReachedSpeedAndPacesOnlyTheLocomotionClips) {
    const struct {
        const char* what;
        int32_t kind;
        int32_t walk;                           // the variant's walk, -1 any
        int32_t mode;
        float desired;
        float reached;
        int32_t animation;
        float rate;
    } cases[] = {
        {"variant 1 runs 22 at its natural speed 1.0", ZOMBIE_NORMAL, 21, 0, 2.0f, 2.0f, 22, 2.0f},
        {"variant 1 walks 21", ZOMBIE_NORMAL, 21, 0, 0.3f, 0.3f, 21, 0.3f / 0.45f},
        {"variant 0 runs 1", ZOMBIE_NORMAL, 4, 0, 2.0f, 2.0f, 1, 2.0f / 2.5f},
        {"variant 2 walks 23", ZOMBIE_NORMAL, 23, 0, 0.4f, 0.36f, 23, 0.36f / 0.45f},
        {"held below 80 % while walking: 45", ZOMBIE_NORMAL, -1, 0, 0.4f, 0.2f, 45, 1.0f},
        {"pushing against a wall: 44", ZOMBIE_NORMAL, -1, 0, 2.0f, 0.0f, 44, 1.0f},
        {"riot walk 47 at rate 1", ZOMBIE_RIOT, -1, 0, 0.3f, 0.3f, 47, 1.0f},
        {"riot run 48 at rate 1", ZOMBIE_RIOT, -1, 0, 2.0f, 2.0f, 48, 1.0f},
        {"noxious walk 51 at rate 1", ZOMBIE_NOXIOUS, -1, 0, 0.3f, 0.3f, 51, 1.0f},
        {"scaredy-cat run 54 at rate 1", ZOMBIE_SCAREDYCAT, -1, 0, 2.0f, 2.0f, 54, 1.0f},
        {"mode 1: 12 paced by the desired speed", ZOMBIE_NORMAL, -1, 1, 0.75f, 0.0f, 12, 0.5f},
        {"mode 2: 14", ZOMBIE_NORMAL, -1, 2, 0.25f, 0.0f, 14, 0.5f},
        {"mode 3: 35", ZOMBIE_NORMAL, -1, 3, 3.0f, 0.0f, 35, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cModelInstance body;
        MakeFixtureBody(body);
        cZombieModel model;
        ASSERT_NO_FATAL_FAILURE(SetupWithFixture(model, body, c.kind, c.walk));
        model.SetLocomotionMode(c.mode);
        for (int frame = 0; frame < 5; ++frame) {
            Step(model, c.desired, c.reached);
        }
        EXPECT_EQ(model.GetCurrentAnimation(), c.animation);
        EXPECT_NEAR(model.GetRate(), c.rate, 1e-4f);
        // A clip that is not paced plays at rate 1 and the update takes the desired speed back.
        if (c.rate == 1.0f) {
            EXPECT_EQ(model.GetDesiredSpeed(), 0.0f);
        }
    }
}

// Behind the menus the zombies neither show 44 and 45 nor draw a fresh idle, and walk their first variant.
TEST(cZombieModelTest, TheFrontEndShowsNoBlockedNoSlowedAndNoFreshIdle) {
    cZombieModelContext context;
    const uint8_t frontEnd = 1;
    context.frontEnd = &frontEnd;
    for (uint32_t seed = 1; seed < 40; ++seed) {
        cModelInstance body;
        MakeFixtureBody(body);
        cZombieModel model;
        model.Bind(&context);
        seedRandom(seed);
        ASSERT_TRUE(model.Setup(0, false, false, ZOMBIE_GRADE_NORMAL, ZOMBIE_NORMAL, nullptr));
        EXPECT_EQ(model.GetWalkAnimation(), 4) << seed;
        model.SetInstance(&body);
        Step(model, 0.4f, 0.36f);
        ASSERT_EQ(model.GetCurrentAnimation(), 4);
        Step(model, 0.4f, 0.2f);                 // held back: stays on its walk
        EXPECT_EQ(model.GetCurrentAnimation(), 4);
        Step(model, 2.0f, 0.0f);                 // blocked: no 44
        Step(model, 0.0f, 0.0f);                 // standing: no fresh idle
        EXPECT_EQ(model.GetCurrentAnimation(), 4) << seed;
    }
}

// A TREK zombie idles with 56, also when it stops moving; any zombie stopped idles at rate 1 without speed.
TEST(cZombieModelTest, StoppingIdlesAndATrekZombieKeepsItsOwnIdle) {
    for (const int32_t kind : {ZOMBIE_TREK, ZOMBIE_NORMAL}) {
        SCOPED_TRACE(kind);
        cModelInstance body;
        MakeFixtureBody(body);
        cZombieModel model;
        ASSERT_NO_FATAL_FAILURE(SetupWithFixture(model, body, kind, -1));
        const int32_t idle = model.GetIdleAnimation();
        if (kind == ZOMBIE_TREK) {
            EXPECT_EQ(idle, 56);
        } else {
            EXPECT_TRUE(idle == 2 || idle == 3) << idle;
        }
        EXPECT_EQ(model.GetCurrentAnimation(), idle);
        Step(model, 2.0f, 2.0f);
        EXPECT_EQ(model.GetCurrentAnimation(), model.GetRunAnimation());
        model.SetMoving(false);
        EXPECT_EQ(model.GetCurrentAnimation(), idle);
        Step(model, 2.0f, 0.0f);
        EXPECT_EQ(model.GetCurrentAnimation(), idle);
        EXPECT_EQ(model.GetRate(), 1.0f);
        EXPECT_EQ(model.GetDesiredSpeed(), 0.0f);
        EXPECT_EQ(model.GetVelocity().lengthSquared(), 0.0f) << "not moving: no speed of its own";
    }
}

// The velocity runs along the heading (0 faces +z, pi/2 faces +x) plus the push, and the drawn body turns with it
// at the position.
TEST(cZombieModelTest, TheVelocityAndTheBodyFollowTheHeading) {
    cModelInstance body;
    MakeFixtureBody(body);
    cZombieModel model;
    ASSERT_NO_FATAL_FAILURE(SetupWithFixture(model, body, ZOMBIE_SLEEPER, -1));
    EXPECT_EQ(model.GetScale(), 1.0f);
    model.SetPosition(PVector3(4.0f, 0.0f, 6.0f));
    model.SetHeading(1.5707963f);
    model.SetPushVelocity(0.0f, 0.0f, 0.5f);
    model.SetDesiredSpeed(2.0f);
    model.Update(FRAME);
    EXPECT_NEAR(model.GetVelocity().x, 2.0f, 1e-5f);
    EXPECT_NEAR(model.GetVelocity().z, 0.5f, 1e-5f);
    model.Move(FRAME);                           // no level: the whole way
    EXPECT_NEAR(model.GetPosition().x, 4.0f + 2.0f * FRAME, 1e-5f);
    model.SetDesiredSpeed(2.0f);
    model.Update(FRAME);
    const PTransform3& world = model.GetWorldTransform();
    EXPECT_NEAR(world.getCol(2).x, 1.0f, 1e-5f) << "the body's forward axis faces +x";
    EXPECT_NEAR(world.getTranslation().x, model.GetPosition().x, 1e-6f);
}

// A super zombie walking at rate 1 stomps every 0.5333 s: each stomp shakes the cameras by 0.3 and plays its
// sound; standing still it stops and its timer starts again.
TEST(cZombieModelTest, ASuperZombieAtRateOneStompsEveryPointFiveThreeSeconds) {
    cCameraSystem cameras;
    cStompLink link;
    cZombieModelContext context;
    context.cameras = &cameras;
    context.game = &link;
    cModelInstance body;
    MakeFixtureBody(body);
    cSuperZombieModel model;
    model.Bind(&context);
    EXPECT_FALSE(model.TakeFromPool()) << "no pool: no body";
    model.SetInstance(&body);
    model.SetMoving(true);
    std::vector<int> stompFrames;
    const float shakeBefore = cameras.GetFollow().GetShake();
    for (int frame = 1; frame <= 300; ++frame) {
        const size_t before = link.sounds.size();
        model.SetDesiredSpeed(2.0f);            // the walk's natural speed: rate 1
        model.Update(FRAME);
        if (link.sounds.size() > before) {
            stompFrames.push_back(frame);
        }
    }
    EXPECT_EQ(model.GetSuperAnimation(), cSuperZombieModel::ANIM_SUPER_WALK);
    EXPECT_NEAR(model.GetRate(), 1.0f, 1e-6f);
    // 0.5333 s is 16 frames: 18 stomps in 10 s, 16 frames apart (the timer keeps the remainder).
    ASSERT_EQ(stompFrames.size(), 18u);
    for (size_t i = 1; i < stompFrames.size(); ++i) {
        EXPECT_EQ(stompFrames[i] - stompFrames[i - 1], 16) << i;
    }
    EXPECT_EQ(link.sounds[0], "SuperZombieStomp");
    EXPECT_NEAR(cameras.GetFollow().GetShake() - shakeBefore, 18 * 0.3f, 1e-4f);

    model.SetDesiredSpeed(0.0f);
    model.Update(FRAME);
    EXPECT_EQ(model.GetStompTimer(), 0.0f);
    EXPECT_EQ(model.GetSuperAnimation(), cSuperZombieModel::ANIM_SUPER_IDLE);
    model.SetDesiredSpeed(std::nanf(""));
    model.Update(FRAME);
    EXPECT_EQ(model.GetDesiredSpeed(), 0.0f) << "a speed that is not a number stops it";
}

// ---------------------------------------------------------------------------------------------------------
// Over the demo content

namespace {

const cHeapConfig MODEL_TEST_HEAPS[HEAP_WORLD_DATA + 1] = {
    {HEAP_KIND_LINEAR, "Static Heap", 4096},
    {HEAP_KIND_LINEAR, "Graphics", 4096},
    {HEAP_KIND_LINEAR, "Characters", 4 << 20},
    {HEAP_KIND_LINEAR, "Entities", 4096},
    {HEAP_KIND_LINEAR, "World Data", 4096},
};

// The texture a node's drawing has in the sampler (the first drawn instance's), null when none.
PTexture* SamplerTexture(PNode* node, const char* sampler) {
    cSceneTraversal drawing(&PVisibleRenderNode::staticType);
    (void)drawing.traverse(node);
    for (int32_t n = 0; n < drawing.count; ++n) {
        const PVisibleRenderNode* at = static_cast<PVisibleRenderNode*>(drawing.nodes[n]);
        for (PRenderInstance* instance = at->getRenderInstanceList(); instance != nullptr; instance = instance->next) {
            PShaderInstance* material = instance->getShaderInstance();
            const int32_t index = material != nullptr ? material->getParameterIndex(sampler, 0) : -1;
            const PShaderParameterValue* value =
                index >= 0 ? material->findParameterValue((uint32_t)index) : nullptr;
            if (value != nullptr) {
                return value->getTexture();
            }
        }
    }
    return nullptr;
}

float MaterialFloat(const cModelItem* item, const char* name) {
    for (int32_t i = 0; i < item->GetMaterialCount(); ++i) {
        PShaderInstance* material = item->GetMaterial(i);
        const int32_t index = material->getParameterIndex(name, 0);
        const PShaderParameterValue* value = index >= 0 ? material->findParameterValue((uint32_t)index) : nullptr;
        if (value != nullptr) {
            return value->data[0];
        }
    }
    return -1.0f;
}

} // namespace

// The engine as the game runs it, in the content folder, with small pools of the zombie character (asset 1),
// the football helmet (2), the beanie cap (3, animated), the welder mask (7), the bin lid (10) and the
// teleporter (104), made by jobs the test runs as the worker would.
class cZombieModelContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(oldFolder, sizeof(oldFolder)), nullptr);
        ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        ASSERT_NO_FATAL_FAILURE(CreateGlobalScene(&scene, &root));
        {
            PDatabaseWriteLock lock(scene, false);
            lock.get()->markLoaded();
        }
        renderList.SetDatabase(scene);
        assets.Load();
        ASSERT_TRUE(files.SetRootPath(""));
        ASSERT_TRUE(heaps.Setup(MODEL_TEST_HEAPS, HEAP_WORLD_DATA + 1));
        io.Init();
        cModelPool::cContext pools;
        pools.assets = &assets;
        pools.renderList = &renderList;
        pools.ioThread = &io;
        pools.files = &files;
        pools.heaps = &heaps;
        pools.characterModels = &characters;
        for (cModelPool* pool : {&zombies, &helmets, &beanies, &masks, &lids, &teleporters}) {
            pool->Bind(pools);
            pool->Reset();
        }
        const auto made = [this](const auto& create) {
            for (int frame = 0; frame < 10 && !create(); ++frame) {
                while (io.RunNextJob()) {
                }
            }
            return create();
        };
        ASSERT_TRUE(made([this] { return zombies.CreateCharactersAsync(6, 1, 3, 3); }));
        ASSERT_TRUE(made([this] { return helmets.CreateCharactersAsync(2, 2, 0, 0); }));
        ASSERT_TRUE(made([this] { return beanies.CreateCharactersAsync(2, 3, 0, 0); }));
        ASSERT_TRUE(made([this] { return masks.CreateCharactersAsync(2, 7, 0, 0); }));
        ASSERT_TRUE(lids.Create(2, 10));
        ASSERT_TRUE(made([this] { return teleporters.CreateAsync(2, 104); }));

        context.characters = &zombies;
        context.hats[cZombieModel::ACCESSORY_FOOTBALL_HELMET - 1] = &helmets;
        context.hats[cZombieModel::ACCESSORY_BEANIE - 1] = &beanies;
        context.hats[cZombieModel::ACCESSORY_WELDER_MASK - 1] = &masks;
        context.riotShields = &lids;
        context.teleporters = &teleporters;
        context.renderList = &renderList;
        context.characterModels = &characters;
    }

    void TearDown() override {
        while (io.RunNextJob()) {
        }
        engine.stop();
        ASSERT_EQ(chdir(oldFolder), 0);
    }

    Testing::PrintCapture capture;
    char oldFolder[4096] = {};
    PEngineRuntime engine;
    PDatabaseKey scene = 0;
    PRootNode* root = nullptr;
    cRenderList renderList;
    cAssetTable assets;
    cTkPCFileDevice files;
    cHeapManager heaps;
    cTkIOThread io;
    cCharacterModels characters;
    cModelPool zombies, helmets, beanies, masks, lids, teleporters;
    cZombieModelContext context;
};

// A RIOT zombie walks 47 and runs 48 and, with accessory 6, wears the welder mask and carries the bin lid; its
// legs are hidden; the release gives every part back. A RUSHER's helmet and an animated beanie cap likewise.
TEST_F(cZombieModelContentTest, TheAccessoriesComeFromTheirPoolsAndGoBack) {
    const struct {
        int32_t kind;
        int32_t accessory;
        cModelPool* hats;
        int32_t asset;
        bool lid;
    } cases[] = {
        {ZOMBIE_RIOT, cZombieModel::ACCESSORY_WELDER_MASK, &masks, 7, true},
        {ZOMBIE_RUSHER, cZombieModel::ACCESSORY_FOOTBALL_HELMET, &helmets, 2, false},
        {ZOMBIE_CRAZY, cZombieModel::ACCESSORY_BEANIE, &beanies, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asset);
        cZombieModel model;
        model.Bind(&context);
        ASSERT_TRUE(model.Setup(c.accessory, false, false, ZOMBIE_GRADE_NORMAL, c.kind, nullptr));
        cModelInstance* body = model.GetInstance();
        ASSERT_NE(body, nullptr);
        ASSERT_NE(model.GetAccessory(), nullptr);
        EXPECT_EQ(model.GetAccessory()->GetAsset(), assets.GetRow(c.asset));
        EXPECT_EQ(c.hats->GetFreeCount(), 1);
        EXPECT_EQ(model.GetRiotShield() != nullptr, c.lid);
        if (c.lid) {
            EXPECT_EQ(model.GetRiotShield()->GetAsset(), assets.GetRow(10));
            EXPECT_EQ(model.GetWalkAnimation(), 47);
            EXPECT_EQ(model.GetRunAnimation(), 48);
        }
        // The beanie cap loops its clip 0; the helmet and the mask hold still.
        EXPECT_EQ(model.GetAccessory()->IsAnimPlaying(0), c.accessory == cZombieModel::ACCESSORY_BEANIE);
        ASSERT_NE(body->GetLegs(), nullptr);
        EXPECT_FALSE(body->GetLegs()->isEnabled());
        EXPECT_TRUE(body->GetBody()->isEnabled());
        EXPECT_TRUE(body->IsAnimPlaying(model.GetIdleAnimation()));

        // Hidden and shown again: the accessory goes back to its pool and comes out again.
        model.SetPartsVisible(false, true, true, false, false, false);
        EXPECT_EQ(model.GetAccessory(), nullptr);
        EXPECT_EQ(c.hats->GetFreeCount(), 2);
        model.SetPartsVisible(true, true, true, false, false, false);
        EXPECT_NE(model.GetAccessory(), nullptr);

        model.ReleaseModels();
        EXPECT_EQ(model.GetInstance(), nullptr);
        EXPECT_EQ(model.GetAccessory(), nullptr);
        EXPECT_EQ(model.GetRiotShield(), nullptr);
        EXPECT_EQ(zombies.GetFreeCount(), 6);
        EXPECT_EQ(c.hats->GetFreeCount(), 2);
        EXPECT_EQ(lids.GetFreeCount(), 2);
    }
}

// The live-model count follows the models actually taken: a set-up that finds the pool empty counts none, and
// its release gives none back.
TEST_F(cZombieModelContentTest, TheLiveModelCountCountsOnlyModelsTaken) {
    cZombieModel models[7];
    for (int32_t i = 0; i < 7; ++i) {
        models[i].Bind(&context);
        (void)models[i].Setup(0, false, false, ZOMBIE_GRADE_NORMAL, ZOMBIE_NORMAL, nullptr);
        EXPECT_EQ(models[i].GetInstance() != nullptr, i < 6) << i;
        EXPECT_EQ(context.liveModels, i < 6 ? i + 1 : 6) << i;
    }
    models[6].ReleaseModels();
    EXPECT_EQ(context.liveModels, 6) << "the model that had none";
    for (int32_t i = 0; i < 6; ++i) {
        models[i].ReleaseModels();
    }
    EXPECT_EQ(context.liveModels, 0);
    EXPECT_EQ(zombies.GetFreeCount(), 6);
}

// SetMoving(false) while walking fades the walk out and the idle in over 0.1 s.
TEST_F(cZombieModelContentTest, StoppingFadesToTheIdleInATenthOfASecond) {
    cZombieModel model;
    model.Bind(&context);
    ASSERT_TRUE(model.Setup(0, false, false, ZOMBIE_GRADE_NORMAL, ZOMBIE_NORMAL, nullptr));
    cModelInstance* body = model.GetInstance();
    ASSERT_NE(body, nullptr);
    model.SetPosition(PVector3(2.0f, 0.0f, 2.0f));
    for (int frame = 0; frame < 3; ++frame) {
        Step(model, 0.3f, 0.3f);
    }
    const int32_t walk = model.GetWalkAnimation();
    ASSERT_EQ(model.GetCurrentAnimation(), walk);
    model.SetMoving(false);
    const cModelInstance::cNetwork* network = body->GetNetwork(0);
    ASSERT_NE(network, nullptr);
    bool idleIn = false;
    bool walkOut = false;
    for (const cAnimChannel& channel : network->channels) {
        if (channel.IsFree()) {
            continue;
        }
        if ((int32_t)channel.mAnimationId == model.GetIdleAnimation() && channel.mState == cAnimChannel::STATE_FADE_IN) {
            idleIn = channel.mBlendIn == 0.1f;
        }
        if ((int32_t)channel.mAnimationId == walk && channel.mState == cAnimChannel::STATE_FADE_OUT) {
            walkOut = channel.mBlendOut == 0.1f || channel.mFadeEnd > 0.0f;
        }
    }
    EXPECT_TRUE(idleIn);
    EXPECT_TRUE(walkOut);
    model.ReleaseModels();
}

// Over many draws a third of the spawns keep the default skin and a third each get the body variant's skin A
// and skin B, on the body and the third part; the head keeps its own.
TEST_F(cZombieModelContentTest, TheRandomSkinIsAThirdEachOfSkinASkinBAndTheDefault) {
    std::vector<cModelInstance*> bodies;
    for (cModelItem* item = zombies.Pop(); item != nullptr; item = zombies.Pop()) {
        bodies.push_back(static_cast<cModelInstance*>(item));
    }
    ASSERT_FALSE(bodies.empty());
    seedRandom(7);
    for (cModelInstance* body : bodies) {
        const cModelInstance::cLooks& looks = body->GetLooks();
        ASSERT_NE(looks.skinA, nullptr);
        ASSERT_NE(looks.skinB, nullptr);
        EXPECT_EQ(std::string(looks.skinA->getID()), "TEX_Body" + std::to_string(body->GetBodyVariant()) + "_skinA");
        EXPECT_EQ(std::string(looks.skinB->getID()), "TEX_Body" + std::to_string(body->GetBodyVariant()) + "_skinB");
        cZombieModel model;
        model.SetInstance(body);
        int counts[3] = {};
        const int draws = 600;
        for (int i = 0; i < draws; ++i) {
            body->ApplyColourSamplers();        // the default skin, as a set-up leaves it
            model.SetRandomSkin();
            PTexture* skin = SamplerTexture(body->GetBody(), "ColorSampler");
            EXPECT_EQ(SamplerTexture(body->GetLegs(), "ColorSampler"), skin);
            counts[skin == looks.skinA ? 0 : skin == looks.skinB ? 1 : 2]++;
            EXPECT_TRUE(skin == looks.skinA || skin == looks.skinB || skin == body->GetBodyColourTexture());
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(counts[k], draws / 3, draws / 12) << "body variant " << body->GetBodyVariant() << ", " << k;
        }
        EXPECT_EQ(SamplerTexture(body->GetHead(), "ColorSampler"), body->GetHeadColourTexture());
        model.SetInstance(nullptr);
    }
}

// The burnt and diseased looks dress head, body and third part in the variants' textures; a zombie becomes
// diseased once (its disease time is not reset) and takes its diseased health.
TEST_F(cZombieModelContentTest, TheBurntAndDiseasedLooksUseTheVariantsTextures) {
    cZombie zombie;
    zombie.state.kind = ZOMBIE_NORMAL;
    zombie.mModel.Bind(&context);
    ASSERT_TRUE(zombie.mModel.Setup(0, false, false, ZOMBIE_GRADE_NORMAL, ZOMBIE_NORMAL, &zombie));
    cModelInstance* body = zombie.mModel.GetInstance();
    ASSERT_NE(body, nullptr);
    const cModelInstance::cLooks& looks = body->GetLooks();
    ASSERT_NE(looks.diseasedHead, nullptr);
    ASSERT_NE(looks.burntBody, nullptr);
    EXPECT_EQ(std::string(looks.burntHead->getID()), "TEX_Head" + std::to_string(body->GetHeadVariant()) + "_burnt");

    zombie.mHealth = 5.0f;
    zombie.mDiseasedHealth = 12.0f;
    zombie.SetDiseased(true);
    EXPECT_EQ(zombie.state.diseased, 1);
    EXPECT_EQ(zombie.mHealth, 12.0f);
    EXPECT_EQ(SamplerTexture(body->GetHead(), "ColorSampler"), looks.diseasedHead);
    EXPECT_EQ(SamplerTexture(body->GetBody(), "ColorSampler"), looks.diseasedBody);
    EXPECT_EQ(SamplerTexture(body->GetLegs(), "ColorSampler"), looks.diseasedBody);
    zombie.mDiseaseTime = 3.0f;
    zombie.mHealth = 4.0f;
    zombie.SetDiseased(true);
    EXPECT_EQ(zombie.mDiseaseTime, 3.0f) << "a second time changes nothing";
    EXPECT_EQ(zombie.mHealth, 4.0f);

    zombie.SetBurnt(true);
    EXPECT_EQ(SamplerTexture(body->GetHead(), "ColorSampler"), looks.burntHead);
    EXPECT_EQ(SamplerTexture(body->GetBody(), "ColorSampler"), looks.burntBody);
    EXPECT_EQ(SamplerTexture(body->GetLegs(), "ColorSampler"), looks.burntBody);
    zombie.mModel.ReleaseModels();
}

// The teleporter beam stands at the position, fades out over 2 s of the model's teleporter time, and goes back
// to its pool when stopped.
TEST_F(cZombieModelContentTest, TheTeleporterBeamFadesOutOverTwoSeconds) {
    cZombieModel model;
    model.Bind(&context);
    ASSERT_TRUE(model.Setup(0, false, false, ZOMBIE_GRADE_NORMAL, ZOMBIE_NORMAL, nullptr));
    model.StartTeleporter(PVector3(3.0f, 0.0f, 4.0f));
    cStreamedModel* beam = model.GetTeleporter();
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(teleporters.GetFreeCount(), 1);
    EXPECT_EQ(beam->GetTransform().getTranslation().x, 3.0f);
    EXPECT_EQ(beam->GetTransform().getTranslation().z, 4.0f);
    EXPECT_EQ(MaterialFloat(beam, "fadeOutStartTime"), 0.0f);
    EXPECT_EQ(MaterialFloat(beam, "fadeOutEndTime"), 2.0f);
    for (int frame = 1; frame <= 75; ++frame) {
        model.SetDesiredSpeed(0.0f);
        model.Update(FRAME);
        if (frame == 30 || frame == 60) {
            EXPECT_NEAR(MaterialFloat(beam, "fadeOutAmount"), frame * FRAME, 1e-4f) << frame;
        }
    }
    EXPECT_GT(MaterialFloat(beam, "fadeOutAmount"), 2.0f) << "faded out after 2 s";
    model.StopTeleporter();
    EXPECT_EQ(model.GetTeleporter(), nullptr);
    EXPECT_EQ(teleporters.GetFreeCount(), 2);
    model.ReleaseModels();
}
