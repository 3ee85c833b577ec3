// The game's CPU frame on ARENA1 in play, over the generated content: two stand-in players walking their rounds
// and alerting zombies, a hundred stand-in zombies flocking over the cell lists, each with a pooled copy of the
// zombies' model, a co-operative game drawn in two viewports. Each iteration is one frame: the update of 1/60 s
// and the render through a counting render interface (traversal, culling, the render queue and its batches run;
// no graphics library, no raster).
//
// Reported per frame, with 2 workers on 2 cores (the bar: 4 ms) and with one worker per processor:
//   ms_median, ms_p99         the whole frame
//   world_ms, rules_ms, render_ms   medians of its parts: the world update (zombies to giblets), the rest of
//                             the update (global resources, services, rules), the render
//   draws                     draw calls per frame, so that a frame that draws nothing cannot pass for fast
//   vs_render                 the mean frame as a ratio of the bare render of the same scene (Extra::renderDatabase
//                             from the first viewport's camera, whole area), measured just before it
// The GL variant draws the same frames with the OpenGL render interface on Mesa llvmpipe (a hidden window; SDL's
// offscreen driver without a display) and reports the wall clock of each frame, glFinish included.

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchCheck.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/platform/PMemory.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/traversal/PRenderScene.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "game/app/standin/cStandinCast.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/core/game/cGame.h"
#include "game/core/memory/cHeapManager.h"
#include "game/core/memory/cHeapTable.h"
#include "game/core/resources/cGlobalResources.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/tweak/cTweakableRegistry.h"
#include "game/core/world/cWorld.h"
#include "platform/gl/PSDLGLContext.h"
#include "testing/render/CountingRenderInterface.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using namespace VRDX;

namespace {

using Clock = std::chrono::steady_clock;

const char* const LEVEL = "Assets/GameData/Levels/Scripts/Level1_free.bin";
constexpr float DT = 1.0f / 60.0f;
constexpr uint32_t WIDTH = 1280;
constexpr uint32_t HEIGHT = 720;
constexpr int32_t WARM_FRAMES = 120;

const cHeapConfig HEAPS[HEAP_WORLD_DATA + 1] = {
    {HEAP_KIND_LINEAR, "Static Heap", 4096},
    {HEAP_KIND_LINEAR, "Graphics", 4096},
    {HEAP_KIND_LINEAR, "Characters", 1 << 20},
    {HEAP_KIND_LINEAR, "Entities", 4096},
    {HEAP_KIND_LINEAR, "World Data", WORLD_DATA_HEAP_BYTES},
};

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// The world update's first call into the cast (the zombie pool's pre-update) and its last (the giblets) mark its
// time inside the game's update.
class ProbeZombies final : public cStandinZombieServices {
public:
    cPoolControl& GetZombiePool() override {
        if (armed) {
            armed = false;
            start = Clock::now();
        }
        return cStandinZombieServices::GetZombiePool();
    }
    bool armed = false;
    Clock::time_point start;
};

class ProbeWorldObjects final : public cNullWorldObjectServices {
public:
    void GibUpdate(float) override { end = Clock::now(); }
    Clock::time_point end;
};

// Restricts this thread (and the threads it starts from now on) to the first count processors it may use; 0:
// to all of them again.
void UseProcessors(int count) {
    static cpu_set_t all;
    static bool saved = false;
    if (!saved) {
        Bench::mustSucceed(sched_getaffinity(0, sizeof(all), &all) == 0);
        saved = true;
    }
    cpu_set_t set = all;
    if (count > 0) {
        CPU_ZERO(&set);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &set);
                ++taken;
            }
        }
    }
    Bench::mustSucceed(sched_setaffinity(0, sizeof(set), &set) == 0);
}

// The game on ARENA1 with the stand-in cast, its engine started with the given worker count, drawing through
// the counting interface or OpenGL.
struct Game {
    Game(int32_t workers, bool gl) {
        Bench::mustSucceed(getcwd(oldFolder, sizeof(oldFolder)) != nullptr && chdir(VRDX_CONTENT_DIR) == 0);
        if (gTweakableRegistry.Find("sGridDataPath") == nullptr) {
            Bench::mustSucceed(RegisterCoreTweakables(gTweakableRegistry));
        }
        if (gl) {
            PSDLGLSettings settings;
            settings.width = (int32_t)WIDTH;
            settings.height = (int32_t)HEIGHT;
            window.reset(PSDLGLContext::create(settings));
            Bench::mustSucceed(window != nullptr);
        }
        engine.setWorkerCount(workers);
        Bench::mustSucceed(engine.start());
        if (gl) {
            glInterface = PMemory::create<PCoreGLRenderInterface>();
            PRenderWindowRecord record = window->getWindowRecord();
            glInterface->initialiseContext(&record);
            renderInterface = glInterface;
        } else {
            counting.width = WIDTH;
            counting.height = HEIGHT;
            renderInterface = &counting;
        }

        // "GlobalDB": the scene root and the two views' cameras.
        PResult result = PE_NO_ERROR;
        scene = PDatabase::createDatabase("GlobalDB", nullptr, &result);
        Bench::mustSucceed(result);
        {
            PDatabaseWriteLock lock(scene, false);
            PRootNode* root = cDatabase::CreateRootNode(lock.get(), "SceneRoot", &result);
            Bench::mustSucceed(root != nullptr);
            for (int i = 0; i < 2; ++i) {
                cameras[i] = lock.get()->createObject<PCameraNode>(i == 0 ? "Camera0" : "Camera1", &result);
                Bench::mustSucceed(cameras[i] != nullptr && root->addChild(cameras[i]) == PE_NO_ERROR);
                cameras[i]->setFarPlane(200.0f);
            }
            lock.get()->markLoaded();
        }

        ioThread.Init();
        Bench::mustSucceed(heaps.Setup(HEAPS, HEAP_WORLD_DATA + 1));
        Bench::mustSucceed(files.SetRootPath(""));
        assets.Load();
        Bench::mustSucceed(assets.GetRow(cStandinZombieServices::ZOMBIE_ASSET)->HasNode());

        cModelPool::cContext models;
        models.assets = &assets;
        models.renderList = &resources.GetRenderList();
        models.ioThread = &ioThread;
        models.files = &files;
        models.heaps = &heaps;
        zombies.Bind(models);
        cGame& game = cGame::Get();
        game.BindServices(players, zombies, objects, ui);
        settings.playersMode = 1;               // co-operative: two views

        cWorldBinding binding;
        binding.players = &players;
        binding.zombies = &zombies;
        binding.worldObjects = &objects;
        binding.ui = &ui;
        binding.ioThread = &ioThread;
        binding.files = &files;
        binding.heaps = &heaps;
        binding.renderList = &resources.GetRenderList();
        binding.settings = &settings;
        world.Bind(binding);
        game.BindLevel(&world.GetLevel());
        world.Init();

        cGlobalResourcesBinding resourcesBinding;
        resourcesBinding.world = &world;
        resourcesBinding.cameras = &world.GetCameras();
        resourcesBinding.settings = &settings;
        resourcesBinding.worldObjects = &objects;
        resources.Bind(resourcesBinding);
        resources.Init(scene, ioThread.GetLock());
        resources.SetRenderInterface(renderInterface);
        resources.SetCamera(0, cameras[0]);
        resources.SetCamera(1, cameras[1]);
        resources.SetLoadState(cGlobalResources::LOADED);

        bool loaded = false;
        for (int call = 0; call < 1000 && !loaded; ++call) {
            loaded = world.Load(LEVEL, false);
            while (ioThread.RunNextJob()) {
            }
        }
        Bench::mustSucceed(loaded);
        players.SpawnAtLevelStart();
        world.GetCameras().SelectMode(nullptr, cCameraSystem::MODE_FOLLOW);
        Bench::mustSucceed(zombies.GetPool().Count() == cStandinZombieServices::ZOMBIE_COUNT);
        Bench::mustSucceed(Extra::bindAllShadersAndSources(renderInterface));
        for (int32_t i = 0; i < WARM_FRAMES; ++i) {
            Frame();
        }
    }

    ~Game() {
        (void)world.Unload();
        world.GetLevel().Release();
        cGame::Get().BindLevel(nullptr);
        if (glInterface != nullptr) {
            PMemory::destroy(glInterface);
        }
        engine.stop();
        window.reset();
        (void)chdir(oldFolder);
    }

    // The update as the game runs it in play: the global resources, then the world (the rules' part of the
    // update is not driven here).
    void Update() {
        zombies.armed = true;
        resources.Update(DT);
        world.Update(DT);
    }

    // The render as the game draws a co-operative game outside the menu camera: two viewports side by side.
    void Render() {
        resources.BeginSceneRender();
        const int32_t half = (int32_t)WIDTH / 2;
        for (int32_t view = 0; view < 2; ++view) {
            world.GetCameras().SetCurrentView(view);
            renderInterface->setViewport(view * half, 0, half, (int32_t)HEIGHT);
            renderInterface->setScissor(view * half, 0, half, (int32_t)HEIGHT);
            (void)renderInterface->clear(0x2);
            Bench::mustSucceed(resources.Render());
        }
        world.GetCameras().SetCurrentView(0);
        renderInterface->setViewport(0, 0, (int32_t)WIDTH, (int32_t)HEIGHT);
        resources.RenderPostEffects();
        (void)renderInterface->endScene();
    }

    void Frame() {
        if (glInterface != nullptr) {
            (void)glInterface->beginScene(3);
        }
        Update();
        Render();
        if (glInterface != nullptr) {
            glFinish();
        }
    }

    char oldFolder[4096] = {};
    std::unique_ptr<PSDLGLContext> window;
    PEngineRuntime engine;
    PCoreGLRenderInterface* glInterface = nullptr;
    Testing::CountingRenderInterface counting;
    PRenderInterface* renderInterface = nullptr;
    PDatabaseKey scene = 0;
    PCameraNode* cameras[2] = {};
    cTkIOThread ioThread;
    cHeapManager heaps;
    cTkPCFileDevice files;
    cAssetTable assets;
    cStandinPlayerServices players;
    ProbeZombies zombies;
    ProbeWorldObjects objects;
    cNullUIServices ui;
    cGameSettings settings;
    cWorld world;
    cGlobalResources resources;
};

std::unique_ptr<Game> theGame;
int32_t theWorkers = -2;
bool theGl = false;

Game& GameWith(int32_t workers, bool gl) {
    if (theGame == nullptr || theWorkers != workers || theGl != gl) {
        theGame.reset();
        // Two workers run on two processors: the bar is for a two-core machine.
        UseProcessors(workers == 2 ? 2 : 0);
        theGame = std::make_unique<Game>(workers, gl);
        theWorkers = workers;
        theGl = gl;
    }
    return *theGame;
}

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) {
        return 0.0;
    }
    const size_t at = std::min(values.size() - 1, (size_t)(q * (double)(values.size() - 1) + 0.5));
    std::nth_element(values.begin(), values.begin() + (long)at, values.end());
    return values[at];
}

double peerMilliseconds = 0;

int32_t WorkersOf(const benchmark::State& state) {
    return state.range(0) > 0 ? (int32_t)state.range(0) : (int32_t)std::thread::hardware_concurrency();
}

void BM_BareRender(benchmark::State& state) {
    Game& game = GameWith(WorkersOf(state), false);
    double seconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        Bench::mustSucceed(Extra::renderDatabase(game.scene, &game.counting, WIDTH, HEIGHT, 0xFFFFFFFFu,
                                                 game.cameras[0], nullptr));
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        game.counting.reset();
    }
    peerMilliseconds = seconds * 1e3 / (double)state.iterations();
    state.counters["ms"] = peerMilliseconds;
}

void BM_GameFrame(benchmark::State& state) {
    Game& game = GameWith(WorkersOf(state), false);
    std::vector<double> frames;
    std::vector<double> worlds;
    std::vector<double> rules;
    std::vector<double> renders;
    uint64_t draws = 0;
    for (auto _ : state) {
        game.counting.reset();
        const Clock::time_point start = Clock::now();
        game.Update();
        const Clock::time_point updated = Clock::now();
        game.Render();
        const Clock::time_point rendered = Clock::now();
        draws += game.counting.counts.draws;
        frames.push_back(Milliseconds(rendered - start));
        const double world = Milliseconds(game.objects.end - game.zombies.start);
        worlds.push_back(world);
        rules.push_back(Milliseconds(updated - start) - world);
        renders.push_back(Milliseconds(rendered - updated));
    }
    double sum = 0;
    for (double frame : frames) {
        sum += frame;
    }
    state.counters["workers"] = WorkersOf(state);
    state.counters["ms_median"] = Quantile(frames, 0.5);
    state.counters["ms_p99"] = Quantile(frames, 0.99);
    state.counters["world_ms"] = Quantile(worlds, 0.5);
    state.counters["rules_ms"] = Quantile(rules, 0.5);
    state.counters["render_ms"] = Quantile(renders, 0.5);
    state.counters["draws"] = (double)draws / (double)state.iterations();
    if (peerMilliseconds > 0) {
        state.counters["vs_render"] = sum / (double)frames.size() / peerMilliseconds;
    }
    if (draws == 0) {
        state.SkipWithError("the frames drew nothing");
    }
}

void BM_GameFrameGL(benchmark::State& state) {
    Game& game = GameWith(WorkersOf(state), true);
    std::vector<double> frames;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        game.Frame();
        frames.push_back(Milliseconds(Clock::now() - start));
    }
    state.counters["workers"] = WorkersOf(state);
    state.counters["ms_median"] = Quantile(frames, 0.5);
    state.counters["ms_p99"] = Quantile(frames, 0.99);
}

} // namespace

// range(0): the worker count; 0 for one per processor.
BENCHMARK(BM_BareRender)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GameFrame)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareRender)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GameFrame)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GameFrameGL)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // Without a display the GL variant draws through SDL's offscreen driver.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    theGame.reset();
    benchmark::Shutdown();
    return 0;
}
