// One frame of the level behind the menus with null managers: the world update (its managers, the menu
// counter, the camera modes), the global resources' update (render list flush, animation time, cameras,
// shader clock) and their render of the scene through a recording render interface, against the render of
// the same scene alone, in interleaved rounds of wall-clock time; the last line is the frame's time as a ratio
// of the bare render's.
// The scene is "GlobalDB" with a camera and 256 render nodes; each frame also queues and flushes 8 nodes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/BenchRounds.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/traversal/PRenderScene.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "game/core/engine/cEngineObjects.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "game/core/resources/cGlobalResources.h"
#include "game/core/services/null/cNullRoles.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/tweak/cTweakableRegistry.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/core/world/cWorld.h"
#include "testing/game/cTestLevel.h"
#include "testing/render/RecordingRenderInterface.h"
#include "tools/content/game/ScriptWriter/ScriptWriter.h"

using namespace VRDX;

namespace {

constexpr int NODES = 256;
constexpr int QUEUED = 8;
constexpr float DT = 1.0f / 60.0f;

const cHeapConfig HEAPS[HEAP_WORLD_DATA + 1] = {
    {HEAP_KIND_LINEAR, "Static Heap", 4096}, {HEAP_KIND_LINEAR, "Graphics", 4096},
    {HEAP_KIND_LINEAR, "Characters", 4096},  {HEAP_KIND_LINEAR, "Entities", 4096},
    {HEAP_KIND_LINEAR, "World Data", WORLD_DATA_HEAP_BYTES},
};

// Counts what it is asked to do; the log stays empty so that it does not grow over the run.
class CountingRenderInterface final : public Testing::RecordingRenderInterface {
public:
    PResult getViewportSize(uint32_t* width, uint32_t* height, uint32_t* rowSize) override {
        *width = 640;
        *height = 480;
        *rowSize = 0;
        return PE_NO_ERROR;
    }
};

struct Fixture {
    Fixture() {
        if (gTweakableRegistry.Find("sGridDataPath") == nullptr) {
            RegisterCoreTweakables(gTweakableRegistry);
        }
        (void)engine.start();
        PResult result = PE_NO_ERROR;
        database = PDatabase::createDatabase("GlobalDB", nullptr, &result);
        PDatabase* db = PLinkResolver::findDatabase(database);
        root = cDatabase::CreateRootNode(db, "SceneRoot", &result);
        camera = db->createObject<PCameraNode>("Camera0", &result);
        (void)root->addChild(camera);
        char name[32];
        for (int i = 0; i < NODES; ++i) {
            std::snprintf(name, sizeof(name), "node%d", i);
            PRenderNode* node = cNode::CreateChildRenderNode(root, name, &result);
            node->setBounds(PVector3((float)(i % 16), 0.0f, (float)(i / 16)),
                            PVector3((float)(i % 16) + 1.0f, 1.0f, (float)(i / 16) + 1.0f));
        }
        for (int i = 0; i < QUEUED; ++i) {
            std::snprintf(name, sizeof(name), "queued%d", i);
            queued[i] = cNode::CreateChildRenderNode(root, name, &result);
        }
        db->markLoaded();

        ioThread.Init();
        heaps.Setup(HEAPS, HEAP_WORLD_DATA + 1);
        Tools::ScriptWriter script;
        script.setString(0, "sGridDataPath", "NONE");
        script.setString(0, "sGridAssetsPath", "NONE");
        files.files["ui.bin"] = script.bytes();
        cWorldBinding binding;
        binding.roles = roles.Roles();
        binding.ioThread = &ioThread;
        binding.files = &files;
        binding.heaps = &heaps;
        binding.settings = &settings;
        world.Bind(binding);
        world.Init();
        for (int call = 0; call < 50 && !world.Load("ui.bin", true); ++call) {
            while (ioThread.RunNextJob()) {
            }
        }
        world.GetCameras().SelectMode(nullptr, cCameraSystem::MODE_MENU);

        cGlobalResourcesBinding resourcesBinding;
        resourcesBinding.world = &world;
        resourcesBinding.cameras = &world.GetCameras();
        resourcesBinding.settings = &settings;
        resourcesBinding.postEffects = &roles.postEffects;
        resources.Bind(resourcesBinding);
        resources.Init(database, ioThread.GetLock());
        resources.SetRenderInterface(&renderInterface);
        resources.SetCamera(0, camera);
        resources.SetLoadState(cGlobalResources::LOADED);
    }
    ~Fixture() { engine.stop(); }

    PEngineRuntime engine;
    PDatabaseKey database = 0;
    PRootNode* root = nullptr;
    PCameraNode* camera = nullptr;
    PRenderNode* queued[QUEUED] = {};
    cNullRoles roles;
    cTkIOThread ioThread;
    cMemoryFileDevice files;
    cHeapManager heaps;
    cGameSettings settings;
    cWorld world;
    CountingRenderInterface renderInterface;
    cGlobalResources resources;
};

Fixture& fixture() {
    static std::unique_ptr<Fixture> made = std::make_unique<Fixture>();
    return *made;
}

const int FRAMES = 100;                         // frames a round

} // namespace

int main() {
    Fixture& f = fixture();
    Bench::Rounds rounds(Bench::Rounds::WALL);
    rounds.add("world frame", [&] {
        for (int i = 0; i < FRAMES; ++i) {
            f.renderInterface.log.clear();
            for (PRenderNode* node : f.queued) {
                f.resources.GetRenderList().Add(node);
            }
            f.world.Update(DT);
            f.resources.Update(DT);
            f.resources.BeginSceneRender();
            benchmark::DoNotOptimize(f.resources.Render());
            f.resources.RenderPostEffects();
        }
    });
    rounds.add("bare render", [&] {
        for (int i = 0; i < FRAMES; ++i) {
            f.renderInterface.log.clear();
            benchmark::DoNotOptimize(
                Extra::renderDatabase(f.database, &f.renderInterface, 640, 480, 0xFFFFFFFFu, f.camera, nullptr));
        }
    });
    rounds.run(21);
    std::printf("a frame of the level behind the menus, 256 render nodes (%d frames a round):\n", FRAMES);
    rounds.printRatio("world frame", "bare render");
    return 0;
}
