#include <gtest/gtest.h>

#include <string>

#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderParameterObject.h"
#include "engine/render/shading/PShaderParameterValue.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/core/flow/cGameSession.h"
#include "game/core/game/tests/RecordingScreens.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "game/core/resources/cGlobalResources.h"
#include "game/core/services/null/cNullRoles.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/tweak/cTweakableRegistry.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/core/world/cWorld.h"
#include "testing/PrintCapture.h"
#include "testing/game/cGlobalScene.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "testing/render/RecordingRenderInterface.h"
#include "tools/content/game/ScriptWriter/ScriptWriter.h"

using namespace VRDX;
using VRDX::Testing::RecordingRenderInterface;
using VRDX::Tools::ScriptWriter;

namespace {

const char* const SCRIPT = "play.bin";

const cHeapConfig RESOURCES_TEST_HEAPS[HEAP_WORLD_DATA + 1] = {
    {HEAP_KIND_LINEAR, "Static Heap", 4096}, {HEAP_KIND_LINEAR, "Graphics", 4096},
    {HEAP_KIND_LINEAR, "Characters", 4096},  {HEAP_KIND_LINEAR, "Entities", 4096},
    {HEAP_KIND_LINEAR, "World Data", WORLD_DATA_HEAP_BYTES},
};

// A render interface with a 64 x 48 target.
class SmallTargetRenderInterface final : public RecordingRenderInterface {
public:
    PResult getViewportSize(uint32_t* width, uint32_t* height, uint32_t* rowSize) override {
        (void)RecordingRenderInterface::getViewportSize(width, height, rowSize);
        *width = 64;
        *height = 48;
        return PE_NO_ERROR;
    }
};

// The engine, "GlobalDB" with a scene root and two cameras, a world over null managers (the post effects
// recorded) and the global resources bound to it and to a camera system.
class cGlobalResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (gTweakableRegistry.Find("sGridDataPath") == nullptr) {
            ASSERT_TRUE(RegisterCoreTweakables(gTweakableRegistry));
        }
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        ASSERT_NO_FATAL_FAILURE(CreateGlobalScene(&database, &root));
        PResult result = PE_NO_ERROR;
        PDatabase* db = PLinkResolver::findDatabase(database);
        for (int i = 0; i < 2; ++i) {
            camera[i] = db->createObject<PCameraNode>(i == 0 ? "Camera0" : "Camera1", &result);
            ASSERT_NE(camera[i], nullptr);
            ASSERT_EQ(root->addChild(camera[i]), PE_NO_ERROR);
        }
        db->markLoaded();

        ioThread.Init();
        ASSERT_TRUE(heaps.Setup(RESOURCES_TEST_HEAPS, HEAP_WORLD_DATA + 1));
        ScriptWriter script;
        script.setString(0, "sGridDataPath", "NONE");
        script.setString(0, "sGridAssetsPath", "NONE");
        files.files[SCRIPT] = script.bytes();
        cWorldBinding binding;
        binding.roles = WorldRoles();
        binding.ioThread = &ioThread;
        binding.files = &files;
        binding.heaps = &heaps;
        world.Bind(binding);
        world.Init();

        cameras.Reset();
        resources.Bind(ResourcesBinding());
        resources.Init(database, ioThread.GetLock());
        resources.SetRenderInterface(&renderInterface);
        resources.SetCamera(0, camera[0]);
        resources.SetCamera(1, camera[1]);
        resources.SetTimeParameter(&time);
    }

    void TearDown() override { engine.stop(); }

    // The world's roles: the recording world objects, the null players, zombies and user interface.
    cRoles WorldRoles() {
        cRoles bound = nulls.Roles();
        bound.props = &roles.props;
        bound.pickups = &roles.pickups;
        bound.fires = &roles.fires;
        bound.gibs = &roles.gibs;
        bound.decals = &roles.decals;
        bound.effects = &roles.effects;
        bound.postEffects = &roles.postEffects;
        bound.weather = &roles.weather;
        return bound;
    }

    // What every test binds the resources to: the world, the cameras, the settings and the world objects.
    cGlobalResourcesBinding ResourcesBinding() {
        cGlobalResourcesBinding binding;
        binding.world = &world;
        binding.cameras = &cameras;
        binding.settings = &settings;
        binding.postEffects = &roles.postEffects;
        binding.decals = &roles.systems.decals;
        binding.postChain = &roles.systems.postChain;
        return binding;
    }

    void LoadWorld() {
        for (int call = 0; call < 50 && !world.Load(SCRIPT, false); ++call) {
            while (ioThread.RunNextJob()) {
            }
        }
        ASSERT_FALSE(world.IsNotReady());
    }

    PNode* Detached(const char* name) {
        PResult result = PE_NO_ERROR;
        PNode* node = cNode::CreateChildRenderNode(root, name, &result);
        EXPECT_NE(node, nullptr);
        root->removeChild(node);
        return node;
    }

    Testing::PrintCapture capture;
    PEngineRuntime engine;
    PDatabaseKey database = 0;
    PRootNode* root = nullptr;
    PCameraNode* camera[2] = {};
    cCallLog log;
    cRecordingRoles roles{log};
    cNullRoles nulls;
    cTkIOThread ioThread;
    cMemoryFileDevice files;
    cHeapManager heaps;
    cGameSettings settings;
    cWorld world;
    cCameraSystem cameras;
    SmallTargetRenderInterface renderInterface;
    PShaderParameterValue time;
    cGlobalResources resources;
};

TEST_F(cGlobalResourcesTest, NothingMovesBeforeTheWorldsFirstLoad) {
    PNode* node = Detached("early");
    resources.GetRenderList().Add(node);
    PTimeController::setGlobalTime(1.0f);
    resources.Update(0.5f);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_FLOAT_EQ(resources.GetShaderClock(), 0.0f);
    EXPECT_FLOAT_EQ(PTimeController::getGlobalTime(), 1.0f);
    renderInterface.log.clear();
    EXPECT_EQ(resources.Render(), PE_NO_ERROR);
    EXPECT_EQ(renderInterface.log.find("draw"), std::string::npos);
}

TEST_F(cGlobalResourcesTest, AQueuedNodeJoinsTheSceneAtTheNextUpdateTheLastQueuedFirst) {
    LoadWorld();
    PNode* first = Detached("first");
    PNode* second = Detached("second");
    PNode* parent = Detached("parent");
    PNode* child = Detached("child");
    ASSERT_EQ(root->addChild(parent), PE_NO_ERROR);
    cRenderList& list = resources.GetRenderList();
    list.Add(first);
    list.Add(second);
    list.AddPair(parent, child);
    EXPECT_EQ(first->getParent(), nullptr);             // not before the update
    resources.Update(0.1f);
    EXPECT_EQ(first->getParent(), root);
    EXPECT_EQ(second->getParent(), root);
    EXPECT_EQ(child->getParent(), parent);
    // Each goes to the head of the root's children: the last queued went first, so the first queued leads.
    EXPECT_EQ(root->getFirstChild(), first);
    EXPECT_EQ(first->getNextSibling(), second);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetPairCount(), 0);
}

TEST_F(cGlobalResourcesTest, TheClocksRunOnlyWithTheUpdate) {
    LoadWorld();
    PTimeController::setGlobalTime(0.0f);
    const uint32_t stamp = time.changeStamp;
    resources.Update(0.25f);
    resources.Update(0.25f);
    EXPECT_FLOAT_EQ(resources.GetShaderClock(), 0.5f);
    EXPECT_FLOAT_EQ(PTimeController::getGlobalTime(), 0.5f);
    EXPECT_FLOAT_EQ(time.data[0], 0.5f);
    EXPECT_NE(time.changeStamp, stamp);
    // Paused, the game does not call the update: nothing moves while frames are drawn.
    for (int i = 0; i < 3; ++i) {
        resources.BeginSceneRender();
        (void)resources.Render();
    }
    EXPECT_FLOAT_EQ(resources.GetShaderClock(), 0.5f);
    EXPECT_FLOAT_EQ(time.data[0], 0.5f);
}

TEST_F(cGlobalResourcesTest, TheSecondCameraFollowsOnlyInTwoPlayerPlay) {
    LoadWorld();
    cCameraTransform view;
    view.position = PVector3(3.0f, 16.0f, 27.0f);
    cameras.GetView(0).transform = view;
    view.position = PVector3(9.0f, 16.0f, 27.0f);
    cameras.GetView(1).transform = view;
    for (int32_t playersMode : {0, 1}) {
        SCOPED_TRACE(playersMode);
        settings.playersMode = playersMode;
        camera[1]->setLocalMatrix(PMatrix4::identity());
        resources.Update(0.1f);
        EXPECT_FLOAT_EQ(camera[0]->getLocalMatrix().getCol(3).x, 3.0f);
        EXPECT_FLOAT_EQ(camera[0]->getLocalMatrix().getCol(3).w, 1.0f);
        EXPECT_FLOAT_EQ(camera[1]->getLocalMatrix().getCol(3).x, playersMode != 0 ? 9.0f : 0.0f);
    }
}

TEST_F(cGlobalResourcesTest, BeginSceneRenderClearsAndThePostEffectsRunOnceLoaded) {
    renderInterface.log.clear();
    resources.BeginSceneRender();
    EXPECT_NE(renderInterface.log.find("setClearColour 0 0 0 0"), std::string::npos) << renderInterface.log;
    EXPECT_NE(renderInterface.log.find("clear 3"), std::string::npos) << renderInterface.log;
    resources.RenderPostEffects();
    EXPECT_TRUE(log.Starting("PostEffectsRender").empty());
    resources.SetLoadState(cGlobalResources::LOADED);
    resources.RenderPostEffects();
    EXPECT_EQ(log.Starting("PostEffectsRender").size(), 1u);
}

// The frame's steps of the chain and the decals: nothing before the world's first load; then the chain's update
// opens the frame and the decal fades close it, once a frame each. The scene render starts in the chain's target
// only once the global resources are loaded.
TEST_F(cGlobalResourcesTest, TheFrameStepsTheChainFirstAndTheDecalsLast) {
    log.Clear();
    resources.Update(0.25f);
    resources.BeginSceneRender();
    EXPECT_TRUE(log.Starting("PostEffects").empty()) << log.Joined();
    EXPECT_TRUE(log.Starting("PostChain").empty()) << log.Joined();
    EXPECT_TRUE(log.Starting("Decals").empty()) << log.Joined();
    LoadWorld();
    log.Clear();
    resources.Update(0.25f);
    resources.Update(0.25f);
    std::vector<std::string> steps;
    for (const std::string& call : log.calls) {
        if (call.rfind("PostChain", 0) == 0 || call.rfind("Decals", 0) == 0) {
            steps.push_back(call);
        }
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"PostChain Update 0.25", "Decals Update 0.25", "PostChain Update 0.25",
                                               "Decals Update 0.25"}));
    resources.BeginSceneRender();
    EXPECT_TRUE(log.Starting("PostEffectsBeginScene").empty());
    resources.SetLoadState(cGlobalResources::LOADED);
    resources.BeginSceneRender();
    EXPECT_EQ(log.Starting("PostEffectsBeginScene").size(), 1u);
}

TEST_F(cGlobalResourcesTest, RenderDrawsFromTheCameraOfTheCurrentView) {
    LoadWorld();
    // The drawn camera takes the target's aspect, 64 / 48; the other keeps its own.
    cameras.SetCurrentView(1);
    EXPECT_EQ(resources.Render(), PE_NO_ERROR);
    EXPECT_FLOAT_EQ(camera[1]->getAspect(), 64.0f / 48.0f);
    EXPECT_FLOAT_EQ(camera[0]->getAspect(), 1.0f);
    cameras.SetCurrentView(0);
    EXPECT_EQ(resources.Render(), PE_NO_ERROR);
    EXPECT_FLOAT_EQ(camera[0]->getAspect(), 64.0f / 48.0f);
    cGlobalResources none;
    EXPECT_EQ(none.Render(), PE_NO_ERROR);                  // no database, no render interface: nothing drawn
}

} // namespace

namespace {

// The loader over the same fixture: its jobs run on the test's thread between two calls.
class cGlobalResourcesLoadTest : public cGlobalResourcesTest {
protected:
    void SetUp() override {
        cGlobalResourcesTest::SetUp();
        cGlobalResourcesBinding binding = ResourcesBinding();
        binding.ioThread = &ioThread;
        binding.textStyles = &roles.textStyles;
        binding.screens = &screens;
        binding.session = &session;
        resources.Bind(binding);
        resources.Init(database, ioThread.GetLock());
        resources.SetRenderInterface(&renderInterface);
        log.Clear();
    }

    int32_t Call() {
        const int32_t result = resources.Load();
        states.push_back(resources.GetLoadState());
        while (ioThread.RunNextJob()) {
        }
        return result;
    }

    RecordingScreens screens{log};
    cGameSession session;
    std::vector<int32_t> states;
};

TEST_F(cGlobalResourcesLoadTest, TheEighthCallAnswersLoadedWhenEveryJobEndsBetweenCalls) {
    int calls = 0;
    int32_t result = cGlobalResources::LOAD_PENDING;
    while (result == cGlobalResources::LOAD_PENDING && calls < 20) {
        result = Call();
        ++calls;
    }
    EXPECT_EQ(result, cGlobalResources::LOAD_DONE);
    EXPECT_EQ(calls, 8);
    // The state each call left behind (before its job ran): the font job's call stays at 6.
    EXPECT_EQ(states, (std::vector<int32_t>{5, 6, 9, 10, 12, 13, 14, 15}));
    EXPECT_EQ(resources.Load(), cGlobalResources::LOAD_DONE);

    // The scene root, then the two cameras below the first root.
    PDatabase* db = PLinkResolver::findDatabase(database);
    EXPECT_NE(db->findObject("/root"), nullptr);
    for (int view = 0; view < 2; ++view) {
        const PCameraNode* camera = resources.GetCamera(view);
        ASSERT_NE(camera, nullptr) << view;
        EXPECT_FLOAT_EQ(camera->getAspect(), 1.0704225f);
        EXPECT_FLOAT_EQ(camera->getFOV(), 38.2309f);
        EXPECT_FLOAT_EQ(camera->getNearPlane(), 1.0f);
        EXPECT_FLOAT_EQ(camera->getFarPlane(), view == 0 ? 1000.0f : 100.0f);
        const PVector4 eye = camera->getLocalMatrix().getCol(3);
        EXPECT_NEAR(eye.y, 25.0f, 1e-4f);
        EXPECT_NEAR(eye.z, 25.0f, 1e-4f);
    }
    // The shared parameters, "time" under two names.
    ASSERT_NE(PShaderGroup::findSharedParameter("time"), nullptr);
    EXPECT_EQ(PShaderGroup::findSharedParameter("t")->object, PShaderGroup::findSharedParameter("time")->object);
    EXPECT_NE(PShaderGroup::findSharedParameter("fallOffAmount"), nullptr);
    EXPECT_EQ(PAnimationNetworkInstance::getSlotBufferCapacity(), cGlobalResources::SLOT_BUFFER_ENTRIES);

    // The text styles once the font job has run, the screen manager after the cameras, the post chain reset
    // and loaded, and the decals on the input/output thread.
    const std::string calls7 = log.Joined();
    const size_t fonts = calls7.find("LoadUIFontsAndAtlases");
    const size_t copy = calls7.find("DefineTextStyle 4");
    const size_t init = calls7.find("ScreensInit");
    const size_t attach = calls7.find("ScreensAttachSession");
    const size_t post = calls7.find("PostChain Load");
    ASSERT_NE(fonts, std::string::npos);
    EXPECT_LT(fonts, copy);
    EXPECT_LT(copy, init);
    EXPECT_LT(init, attach);
    EXPECT_NE(calls7.find("EnsureTransformStack"), std::string::npos);
    EXPECT_NE(calls7.find("PostChain Reset\nPostChain Load"), std::string::npos);
    EXPECT_LT(attach, post);
    EXPECT_NE(calls7.find("Decals Load"), std::string::npos);
}

// The style table as the user interface receives it: style 1 takes only its font and size, 4 is 3 at size 20,
// and each colour reaches its edge.
TEST_F(cGlobalResourcesLoadTest, InGameTextStylesAreSetOnTheCallThatSeesTheFonts) {
    EXPECT_FALSE(resources.DefineInGameTextStyles());
    EXPECT_EQ(resources.GetFontState(), cGlobalResources::FONTS_LOADING);
    EXPECT_FALSE(resources.DefineInGameTextStyles());      // the job has not run
    EXPECT_TRUE(log.Starting("DefineTextStyle").empty());
    ASSERT_TRUE(ioThread.RunNextJob());
    EXPECT_EQ(resources.GetFontState(), cGlobalResources::FONTS_LOADED);
    EXPECT_TRUE(resources.DefineInGameTextStyles());
    EXPECT_EQ(resources.GetFontState(), cGlobalResources::FONTS_NOT_ASKED);
    // 4 is defined once 3 is, as its copy.
    EXPECT_EQ(log.Starting("DefineTextStyle"),
              (std::vector<std::string>{"DefineTextStyle 1", "DefineTextStyle 2", "DefineTextStyle 3",
                                        "DefineTextStyle 4", "DefineTextStyle 5", "DefineTextStyle 6",
                                        "DefineTextStyle 7"}));
    const cTextStyleState* styles = roles.textStyles.styles;
    const int32_t fonts[] = {1, 1, 0, 0, 0, 1, 1};
    const float sizes[] = {16, 40, 16, 20, 9, 32, 24};
    const float widths[] = {0, 5, 7, 0, 7, 5, 8};
    for (int32_t style = 1; style <= 7; style++) {
        const cTextStyleState& state = styles[style];
        EXPECT_EQ(state.copyOf, style == 4 ? 3 : 0) << style;
        EXPECT_EQ(state.outlined, style != 1) << style;
        if (style != 4) {
            EXPECT_EQ(state.font, fonts[style - 1]) << style;
            EXPECT_EQ(state.outlineWidth, widths[style - 1]) << style;
        }
        EXPECT_EQ(state.size, sizes[style - 1]) << style;
    }
    // Style 2's gradient: red at the lower edge, gold at the upper.
    EXPECT_NEAR(styles[2].colour[0][1], 0.0f, 1e-6f);
    EXPECT_NEAR(styles[2].colour[1][1], 206 / 255.0f, 1e-6f);
    EXPECT_EQ(styles[6].outline[0], 0.55f);
}

// A parameter that cannot be registered fails the call with the state kept; the next call makes only what
// is still missing.
TEST_F(cGlobalResourcesLoadTest, AStateNineFailureKeepsItsStateAndARepeatCreatesNothingAgain) {
    PDatabase* db = PLinkResolver::findDatabase(database);
    PResult result = PE_NO_ERROR;
    PShaderParameterObject* other = db->createObject<PShaderParameterObject>("otherFallOff", &result);
    ASSERT_NE(other, nullptr);
    PShaderSharedParameter blocker;
    ASSERT_EQ(PShaderGroup::registerSharedParameter(&blocker, "fallOffAmount", other), PE_NO_ERROR);

    while (resources.GetLoadState() != 9) {
        ASSERT_EQ(Call(), cGlobalResources::LOAD_PENDING);
    }
    EXPECT_EQ(resources.Load(), cGlobalResources::LOAD_FAILED);
    EXPECT_EQ(resources.GetFailure(), PE_DUPLICATE_NAME);
    EXPECT_EQ(resources.GetLoadState(), 9);
    PObject* time = db->findObject("time");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(db->findObject("fallOffAmount"), nullptr);   // the refused object is not left behind

    PShaderGroup::unregisterSharedParameter(&blocker);
    EXPECT_EQ(Call(), cGlobalResources::LOAD_PENDING);
    EXPECT_EQ(db->findObject("time"), time);
    EXPECT_EQ(PShaderGroup::findSharedParameter("time")->object, time);
    EXPECT_NE(db->findObject("fallOffAmount"), nullptr);
    EXPECT_EQ(resources.GetLoadState(), 11);
}

} // namespace
