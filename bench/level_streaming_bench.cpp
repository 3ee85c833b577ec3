// The level's scenes and the models copied from the asset table, over the generated content (the build
// folder's content/, which the build generates), each against its raw peer measured just before it:
//   ARENA1 and a generated 32 x 32 arena of ARENA1's cell scenes (a clone job for every cell) loaded through
//   the level's loader and released again, "frames" the loader calls it took, "ms" the time of one load;
//   the peer reads (inflates and parses) each distinct scene of the level once with the engine's loader.
//   The asset table load, against the raw load of its files.
//   One pooled copy of a prop ("us_per_item"), against the node's own clone without the game's cloner.
// "vs_peer" is the ratio to the peer.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/platform/POwner.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/scene/nodes/PNode.h"
#include "game/core/assets/cAssetPath.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/level/cLevel.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "game/core/services/null/cNullRoles.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"
#include "tools/content/game/GridWriter/Arenas.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using namespace VRDX;

namespace {

const char* const ARENA1 = "Assets/GameData/Levels/ARENA1/ARENA1.grd";
const char* const ARENA1_ASSETS = "Assets/GameData/Levels/ARENA1/ARENA1";
const char* const BIG = "BENCH32.grd";

// The disk, and the generated grid from memory.
class BenchFiles final : public cTkPCFileDevice {
public:
    int32_t Read(const char* path, void* buffer, cHeap* allocator, size_t capacity, void** block) override {
        if (std::string(path) == BIG && buffer != nullptr && big.size() <= capacity) {
            std::memcpy(buffer, big.data(), big.size());
            return (int32_t)big.size();
        }
        return cTkPCFileDevice::Read(path, buffer, allocator, capacity, block);
    }
    std::string big;
};

const cHeapConfig HEAPS[HEAP_WORLD_DATA + 1] = {
    {HEAP_KIND_LINEAR, "Static Heap", 0},
    {HEAP_KIND_LINEAR, "Graphics", 0},
    {HEAP_KIND_LINEAR, "Characters", 4 << 20},
    {HEAP_KIND_LINEAR, "Entities", 0},
    {HEAP_KIND_LINEAR, "World Data", WORLD_DATA_HEAP_BYTES},
};

struct Game {
    Game() {
        Bench::mustSucceed(getcwd(oldFolder, sizeof(oldFolder)) != nullptr && chdir(VRDX_CONTENT_DIR) == 0);
        Bench::mustSucceed(engine.start());
        PLinkResolver::setLinkTracking(true);
        PResult result = PE_NO_ERROR;
        scene = PDatabase::createDatabase("GlobalDB", nullptr, &result);
        Bench::mustSucceed(result);
        {
            PDatabaseWriteLock lock(scene, false);
            Bench::mustSucceed(cDatabase::CreateRootNode(lock.get(), "SceneRoot", &result) != nullptr);
        }
        renderList.SetDatabase(scene);
        ioThread.Init();
        Bench::mustSucceed(heaps.Setup(HEAPS, HEAP_WORLD_DATA + 1));
        level = std::make_unique<cLevel>();
        level->Bind(ioThread, files, heaps, &renderList);
        level->Reset();
        // 32 x 32 cells, each one of ARENA1's cell scenes turned a quarter more than the last.
        const auto grids = Tools::Arenas::all();
        const Tools::GridWriter& arena = grids[0].second;
        std::vector<std::string> scenes;
        for (int32_t row = 0; row < arena.rows(); ++row) {
            for (int32_t column = 0; column < arena.columns(); ++column) {
                if (!arena.cell(column, row).scene.empty()) {
                    scenes.push_back(arena.cell(column, row).scene);
                }
            }
        }
        Tools::GridWriter big(32, 32);
        for (int32_t i = 0; i < 32 * 32; ++i) {
            big.cell(i % 32, i / 32).scene = scenes[(size_t)(i * 7) % scenes.size()];
            big.cell(i % 32, i / 32).rotation = 1.5707964f * (float)(i % 4);
        }
        files.big = big.bytes();
    }
    ~Game() {
        level.reset();
        engine.stop();
        (void)chdir(oldFolder);
    }

    // Loads the level whole, running each job as it is queued; the loader calls it took.
    int Load(const char* grid, const char* assets) {
        int calls = 0;
        while (true) {
            ++calls;
            const bool done = level->Load(grid, assets);
            while (ioThread.RunNextJob()) {
            }
            if (done) {
                return calls;
            }
        }
    }

    void Unload() {
        level->Release();
        heaps.ResetAll();
        level->Reset();
    }

    // The files the level loaded, for the raw peer.
    std::vector<std::string> LoadedFiles() {
        (void)Load(ARENA1, ARENA1_ASSETS);
        std::vector<std::string> names;
        for (int32_t i = 0; i < level->GetLoadedFileCount(); ++i) {
            if (level->GetLoadedFile(i)->database != 0) {
                names.push_back(level->GetLoadedFile(i)->path);
            }
        }
        Unload();
        return names;
    }

    char oldFolder[4096] = {};
    PEngineRuntime engine;
    PDatabaseKey scene = 0;
    cRenderList renderList;
    cTkIOThread ioThread;
    BenchFiles files;
    cHeapManager heaps;
    std::unique_ptr<cLevel> level;
};

Game& TheGame() {
    static Game game;
    return game;
}

double peerSeconds = 0;

void report(benchmark::State& state, double seconds, bool peer, const char* unit, double scale) {
    const double each = seconds / (double)state.iterations();
    state.counters[unit] = each * scale;
    if (peer) {
        peerSeconds = each;
    } else if (peerSeconds > 0) {
        state.counters["vs_peer"] = each / peerSeconds;
    }
}

// Reads each file into a new database and deletes it again.
void LoadRaw(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        PDatabaseKey id = 0;
        Bench::mustSucceed(loadDatabase(name.c_str(), &id, false, true));
        Bench::mustSucceed(unloadDatabaseAndDependencies(id));
    }
}

void BM_RawArenaScenes(benchmark::State& state) {
    Game& game = TheGame();
    const std::vector<std::string> names = game.LoadedFiles();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        LoadRaw(names);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, seconds, true, "ms", 1e3);
}

void LevelLoad(benchmark::State& state, const char* grid, const char* assets) {
    Game& game = TheGame();
    double seconds = 0;
    int frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frames = game.Load(grid, assets);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        game.Unload();
    }
    state.counters["frames"] = frames;
    report(state, seconds, false, "ms", 1e3);
}

void BM_Arena1Load(benchmark::State& state) {
    LevelLoad(state, ARENA1, ARENA1_ASSETS);
}

void BM_Arena32x32Load(benchmark::State& state) {
    LevelLoad(state, BIG, ARENA1_ASSETS);
}

std::vector<std::string> AssetFiles() {
    std::set<std::string> seen;
    std::vector<std::string> names;
    for (int32_t row = 1; row < cAssetTable::ROW_COUNT; ++row) {
        std::string path = cAssetTable::ROWS[row].path;
        for (char& c : path) {
            c = (char)std::toupper((unsigned char)c);
        }
        if (seen.insert(path).second) {
            names.push_back(path);
        }
    }
    return names;
}

void BM_RawAssetFiles(benchmark::State& state) {
    (void)TheGame();
    const std::vector<std::string> names = AssetFiles();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        LoadRaw(names);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, seconds, true, "ms", 1e3);
}

void BM_AssetTableLoad(benchmark::State& state) {
    (void)TheGame();
    double seconds = 0;
    for (auto _ : state) {
        auto table = std::make_unique<cAssetTable>();
        const auto start = std::chrono::steady_clock::now();
        table->Load();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::set<PDatabaseKey> loaded;
        for (int32_t row = 0; row < cAssetTable::ROW_COUNT; ++row) {
            if (table->GetRow(row)->database != 0 && loaded.insert(table->GetRow(row)->database).second) {
                Bench::mustSucceed(unloadDatabaseAndDependencies(table->GetRow(row)->database));
            }
        }
    }
    report(state, seconds, false, "ms", 1e3);
}

const int ITEMS = 64;

struct Prop {
    Prop() {
        table = std::make_unique<cAssetTable>();
        cAssetEntry* row = table->GetRow(41);
        cAssetPath::Normalise(row->path);
        Bench::mustSucceed(row->Load(row->path, false));
    }
    std::unique_ptr<cAssetTable> table;
};

void BM_NodeCloneItem(benchmark::State& state) {
    Game& game = TheGame();
    static Prop prop;
    const cAssetEntry* row = prop.table->GetRow(41);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PDatabaseWriteLock sceneLock(game.scene, false);
        PDatabaseWriteLock assetLock(row->database, false);
        for (int i = 0; i < ITEMS; ++i) {
            POwner<PObject> copy(row->node->clone(sceneLock.get(), nullptr));
            Bench::mustSucceed(copy != nullptr);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, seconds / ITEMS, true, "us_per_item", 1e6);
}

void BM_PooledItem(benchmark::State& state) {
    Game& game = TheGame();
    static Prop prop;
    cNullCharacterModels models;
    cModelPool::cContext context;
    context.assets = prop.table.get();
    context.renderList = &game.renderList;
    context.ioThread = &game.ioThread;
    context.files = &game.files;
    context.heaps = &game.heaps;
    context.characterModels = &models;
    double seconds = 0;
    for (auto _ : state) {
        cModelPool pool;
        pool.Bind(context);
        pool.Reset();
        const auto start = std::chrono::steady_clock::now();
        Bench::mustSucceed(pool.Create(ITEMS, 41));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (int32_t i = 0; i < ITEMS; ++i) {
            pool.GetItem(i)->ReleaseClone(nullptr);
        }
        game.heaps.ResetAll();
    }
    report(state, seconds / ITEMS, false, "us_per_item", 1e6);
}

} // namespace

BENCHMARK(BM_RawArenaScenes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Arena1Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Arena32x32Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawAssetFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssetTableLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeCloneItem)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PooledItem)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
