// The game's CPU frame on ARENA1 in co-operative play, over the generated content: the game object started up,
// the level loaded and play begun, with the cast (two players at the level start, a hundred stand-in zombies
// flocking over the cell lists, each with a pooled copy of the zombies' model) and a
// screen manager whose gameplay group is current. Each iteration is one frame, cGame::Update(1/60) and
// cGame::Render (two viewports) through a counting render interface: traversal, culling, the render queue and
// its batches run; no graphics library, no raster.
//
// Reported per frame, with 2 workers on 2 processors (the bar: 4 ms) and with one worker per processor:
//   ms_median, ms_p99         the whole frame
//   world_ms                  median of the world update (the zombies' pre-update to the giblets)
//   rules_ms                  median of the rest of the update (global resources, services, the rules)
//   render_ms                 median of the render
//   draws                     draw calls per frame, so that a frame that draws nothing cannot pass for fast
//   vs_render                 the mean frame as a ratio of the bare render of the same scene (Extra::renderDatabase
//                             from the first view's camera over the whole area), measured just before it
// The GL variant runs the same frames with the OpenGL render interface on Mesa llvmpipe (a hidden window; SDL's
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
#include "game/app/standin/cStandinCast.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/game/cGame.h"
#include "heaps/cHeapTable.h"
#include "game/core/resources/cGlobalResources.h"
#include "game/core/world/cWorld.h"
#include "platform/audio/PAudioOutput.h"
#include "platform/gl/PSDLGLContext.h"
#include "testing/render/CountingRenderInterface.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using namespace VRDX;

namespace {

using Clock = std::chrono::steady_clock;

const char* const LEVEL = "Assets/GameData/Levels/Scripts/coop1_free.bin";
constexpr float DT = 1.0f / 60.0f;
constexpr uint32_t WIDTH = 1280;
constexpr uint32_t HEIGHT = 720;
constexpr int32_t WARM_FRAMES = 120;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// The world update's first call into the cast (the zombie pool's pre-update) and its last (the giblets) mark its
// time inside the game's update.
class ProbeZombies final : public cStandinZombies {
public:
    cPoolControl& GetZombiePool() override {
        if (armed) {
            armed = false;
            start = Clock::now();
        }
        return cStandinZombies::GetZombiePool();
    }
    bool armed = false;
    Clock::time_point start;
};

class ProbeGibs final : public cNullGibs {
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

PNullAudioOutput& SilentOutput();

// The screen manager as it stands in play: the gameplay group is current, so the scene is drawn once per view,
// by the rules; no screens.
class PlayScreens final : public cScreenManagerLink {
public:
    cStateMachine& GetMachine() override { return machine; }
    void Init() override {}
    void AttachSession(cGameSession*) override {}
    void UpdateInput(float, cTkInputDevice*) override {}
    void Render() override {}
    bool IsPlayOrLevelLoadCurrent() override { return true; }
    bool PrepareShutdown() override { return true; }
    void Shutdown() override {}

    cStateMachine machine;
};

// The game object on ARENA1 in co-operative play with the stand-in cast, its engine started with the given
// worker count, drawing through the counting interface or OpenGL: started up, the level loaded, play begun and
// the intro over, as the application and the screens bring it there.
struct Game {
    Game(int32_t workers, bool gl) : game(cGame::Get()) {
        Bench::mustSucceed(getcwd(oldFolder, sizeof(oldFolder)) != nullptr && chdir(VRDX_CONTENT_DIR) == 0);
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
            // The render area is the viewport the window sets, as the application's resize does.
            glInterface->setViewport(0, 0, (int32_t)WIDTH, (int32_t)HEIGHT);
            renderInterface = glInterface;
        } else {
            counting.width = WIDTH;
            counting.height = HEIGHT;
            renderInterface = &counting;
        }
        PResult result = PE_NO_ERROR;
        const PDatabaseKey globalDb = PDatabase::createDatabase("GlobalDB", nullptr, &result);
        Bench::mustSucceed(result);

        zombies.Bind(game.GetModelPoolContext());
        game.mSound.SetOutput(&SilentOutput());
        game.SetGlobalDatabase(globalDb);
        cRoles roles = nulls.Roles();
        roles.roster = &players;
        roles.zombies = &zombies;
        roles.gibs = &gibs;
        game.BindRoles(roles);
        cPlayerBinding playerBinding;
        playerBinding.roles = roles;
        playerBinding.models = game.GetModelPoolContext();
        players.Bind(playerBinding);
        game.BindScreenManager(screens);
        Bench::mustSucceed(game.Init());
        game.SetRenderInterface(renderInterface);

        for (int frame = 0; frame < 10000 && game.mStartupStep < cGame::LAST_STARTUP_STEP; ++frame) {
            (void)game.StartupStep();
            game.Update(DT);
            usleep(100);
        }
        Bench::mustSucceed(game.mStartupStep == cGame::LAST_STARTUP_STEP && game.mQuitRequest == 0);
        bool loaded = false;
        for (int frame = 0; frame < 10000 && !loaded; ++frame) {
            loaded = game.mWorld.Load(LEVEL, false);
            game.Update(DT);
            usleep(100);
        }
        Bench::mustSucceed(loaded);
        game.mSession.HandleMessage(1, 0);      // play begins: the level start, then the intro
        for (int frame = 0; frame < 1000 && game.GetRulesPhase() != cGameRulesBase::PHASE_PLAYING; ++frame) {
            Frame();
        }
        Bench::mustSucceed(game.GetRulesPhase() == cGameRulesBase::PHASE_PLAYING);
        Bench::mustSucceed(zombies.GetPool().Count() == cStandinZombies::ZOMBIE_COUNT);
        Bench::mustSucceed(Extra::bindAllShadersAndSources(renderInterface));
        for (int32_t i = 0; i < WARM_FRAMES; ++i) {
            Frame();
        }
    }

    ~Game() {
        game.mSession.HandleMessage(2, 0);      // back to the front end: the world unloads
        for (int i = 0; i < 100000 && !game.IsReadyForShutdown(); ++i) {
            usleep(100);
        }
        game.Shutdown();
        game.mWorld.GetLevel().Release();
        game.SetRenderInterface(nullptr);
        if (glInterface != nullptr) {
            PMemory::destroy(glInterface);
        }
        engine.stop();
        window.reset();
        (void)chdir(oldFolder);
    }

    void Update() {
        zombies.armed = true;
        game.Update(DT);
    }

    void Render() { game.Render(); }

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

    // The scene of the first view, drawn alone from its camera over the whole area.
    void BareRender() {
        Bench::mustSucceed(Extra::renderDatabase(game.mGlobalResources.GetDatabase(), &counting, WIDTH, HEIGHT,
                                                 0xFFFFFFFFu, game.mGlobalResources.GetCamera(0), nullptr));
    }

    cGame& game;
    char oldFolder[4096] = {};
    std::unique_ptr<PSDLGLContext> window;
    PEngineRuntime engine;
    PCoreGLRenderInterface* glInterface = nullptr;
    Testing::CountingRenderInterface counting;
    PRenderInterface* renderInterface = nullptr;
    cPlayerManager players;
    ProbeZombies zombies;
    ProbeGibs gibs;
    cNullRoles nulls;
    PlayScreens screens;
};

// The game's sound output, silent; one for the program, as the sound manager keeps it across its Init calls.
PNullAudioOutput& SilentOutput() {
    static PNullAudioOutput audio;
    return audio;
}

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
        game.BareRender();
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
        const double world = Milliseconds(game.gibs.end - game.zombies.start);
        worlds.push_back(world);
        rules.push_back(Milliseconds(updated - start) - world);
        renders.push_back(Milliseconds(rendered - updated));
    }
    if (game.game.GetRulesPhase() != cGameRulesBase::PHASE_PLAYING) {
        state.SkipWithError("the game left play");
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
    // The share of the last frame's pixels that are not the clear colour: a frame that draws nothing shows.
    (void)game.glInterface->beginScene(3);
    game.Update();
    game.Render();
    std::vector<uint8_t> rgb((size_t)WIDTH * HEIGHT * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, (GLsizei)WIDTH, (GLsizei)HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    size_t lit = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        lit += rgb[i] + rgb[i + 1] + rgb[i + 2] != 0 ? 1 : 0;
    }
    state.counters["drawn"] = (double)lit / (double)(WIDTH * HEIGHT);
    if (lit == 0) {
        state.SkipWithError("the frames drew nothing");
    }
    if (game.game.GetRulesPhase() != cGameRulesBase::PHASE_PLAYING) {
        state.SkipWithError("the game left play");
    }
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
