#include <gtest/gtest.h>

#include <string>

#include "engine/animation/PTimeController.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/shading/PShaderParameterValue.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/core/game/cGame.h"
#include "game/core/memory/cHeapManager.h"
#include "game/core/memory/cHeapTable.h"
#include "game/core/resources/cGlobalResources.h"
#include "game/core/services/null/cNullServices.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/tweak/cTweakableRegistry.h"
#include "game/core/world/cWorld.h"
#include "testing/PrintCapture.h"
#include "testing/game/cRecordingServices.h"
#include "testing/game/cTestLevel.h"
#include "testing/render/RecordingRenderInterface.h"
#include "tools/content/game/ScriptWriter/ScriptWriter.h"

using namespace VRDX;
using VRDX::Testing::RecordingRenderInterface;
using VRDX::Tools::ScriptWriter;

namespace {

const char* const SCRIPT = "play.bin";

const cHeapConfig HEAPS[HEAP_WORLD_DATA + 1] = {
    {HEAP_KIND_LINEAR, "Static Heap", 4096}, {HEAP_KIND_LINEAR, "Graphics", 4096},
    {HEAP_KIND_LINEAR, "Characters", 4096},  {HEAP_KIND_LINEAR, "Entities", 4096},
    {HEAP_KIND_LINEAR, "World Data", WORLD_DATA_HEAP_BYTES},
};

// A render interface with a 64 x 48 target.
class SizedRenderInterface final : public RecordingRenderInterface {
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
        PResult result = PE_NO_ERROR;
        database = PDatabase::createDatabase("GlobalDB", nullptr, &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        PDatabase* db = PLinkResolver::findDatabase(database);
        root = cDatabase::CreateRootNode(db, "SceneRoot", &result);
        ASSERT_NE(root, nullptr);
        for (int i = 0; i < 2; ++i) {
            camera[i] = db->createObject<PCameraNode>(i == 0 ? "Camera0" : "Camera1", &result);
            ASSERT_NE(camera[i], nullptr);
            ASSERT_EQ(root->addChild(camera[i]), PE_NO_ERROR);
        }
        db->markLoaded();

        ioThread.Init();
        ASSERT_TRUE(heaps.Setup(HEAPS, HEAP_WORLD_DATA + 1));
        ScriptWriter script;
        script.setString(0, "sGridDataPath", "NONE");
        script.setString(0, "sGridAssetsPath", "NONE");
        files.files[SCRIPT] = script.bytes();
        cWorldBinding binding;
        binding.players = &players;
        binding.zombies = &zombies;
        binding.worldObjects = &objects;
        binding.ui = &ui;
        binding.ioThread = &ioThread;
        binding.files = &files;
        binding.heaps = &heaps;
        world.Bind(binding);
        world.Init();

        cameras.Reset();
        cGlobalResourcesBinding resourcesBinding;
        resourcesBinding.world = &world;
        resourcesBinding.cameras = &cameras;
        resourcesBinding.settings = &settings;
        resourcesBinding.worldObjects = &objects;
        resources.Bind(resourcesBinding);
        resources.Init(database, ioThread.GetLock());
        resources.SetRenderInterface(&renderInterface);
        resources.SetCamera(0, camera[0]);
        resources.SetCamera(1, camera[1]);
        resources.SetTimeParameter(&time);
    }

    void TearDown() override { engine.stop(); }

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
    cNullPlayerServices players;
    cNullZombieServices zombies;
    cRecordingWorldObjectServices objects{log};
    cNullUIServices ui;
    cTkIOThread ioThread;
    cMemoryFileDevice files;
    cHeapManager heaps;
    cGameSettings settings;
    cWorld world;
    cCameraSystem cameras;
    SizedRenderInterface renderInterface;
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
