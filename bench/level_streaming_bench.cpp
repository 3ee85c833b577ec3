// The level's scenes and the models copied from the asset table, over the generated content (the build
// folder's content/, which the build generates), each against a peer doing the same work, in interleaved
// rounds (wall clock):
//   ARENA1 and a generated 32 x 32 arena of ARENA1's cell scenes loaded through the level's loader (its steps
//   called back to back, every job run as it is queued) and released again; the peer makes the same loads
//   and copies without the loader: each scene file the level loaded read into an asset entry, one clone of
//   its node per cell placed as the level places it, then the clones released and the scenes unloaded.
//   The asset table load and unload, against the same files read into entries and unloaded.
//   64 pooled copies of a prop made and released, against as many copies of its node by the same cloner
//   without the pool, released again.
// The last lines are each subject's time as a ratio of its peer's.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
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

    // What a load of the level reads and copies, for its peer: the files it loaded and, per cell, the file
    // it copied and where it placed the copy.
    struct Plan {
        std::vector<std::string> files;
        std::vector<int32_t> cellFiles;
        std::vector<PMatrix4> cellTransforms;
        int32_t assetsFile = -1;
        int frames = 0;
    };
    Plan PlanOf(const char* grid, const char* assets) {
        Plan plan;
        plan.frames = Load(grid, assets);
        const cAssetEntry* first = level->GetLoadedFile(0);
        for (int32_t i = 0; i < level->GetLoadedFileCount(); ++i) {
            plan.files.push_back(level->GetLoadedFile(i)->path);
        }
        for (int32_t cell = 0; cell < level->GetCellCount(); ++cell) {
            const cPooledModel* model = level->GetCellModel(cell);
            const cAssetEntry* asset = model != nullptr && model->GetNode() != nullptr ? model->GetAsset() : nullptr;
            plan.cellFiles.push_back(asset != nullptr ? (int32_t)(asset - first) : -1);
            plan.cellTransforms.push_back(level->GetCellTransform(cell));
        }
        const cAssetEntry* assetsAsset = level->GetAssetsModel().GetAsset();
        plan.assetsFile = assetsAsset != nullptr ? (int32_t)(assetsAsset - first) : -1;
        Unload();
        return plan;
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

// Reads the files into asset entries; false when one that the level loaded did not load here.
void LoadEntries(const std::vector<std::string>& names, std::vector<cAssetEntry>& entries) {
    entries.assign(names.size(), cAssetEntry());
    for (size_t i = 0; i < names.size(); ++i) {
        entries[i].Clear();
        (void)entries[i].Load(names[i].c_str(), true);
    }
}

void UnloadEntries(std::vector<cAssetEntry>& entries) {
    std::set<PDatabaseKey> unloaded;
    for (cAssetEntry& entry : entries) {
        if (entry.database != 0 && unloaded.insert(entry.database).second) {
            Bench::mustSucceed(unloadDatabaseAndDependencies(entry.database));
        }
        entry.Clear();
    }
}

// The level's loads and copies without its loader.
void PeerLoad(Game& game, const Game::Plan& plan) {
    std::vector<cAssetEntry> entries;
    LoadEntries(plan.files, entries);
    std::vector<cPooledModel> models(plan.cellFiles.size() + 1);
    for (size_t cell = 0; cell < plan.cellFiles.size(); ++cell) {
        const int32_t file = plan.cellFiles[cell];
        if (file < 0 || !cModelItem::CloneFromEntry(game.renderList, &entries[(size_t)file], &models[cell], nullptr)) {
            continue;
        }
        PNode* node = models[cell].GetNode();
        PDatabaseWriteLock lock(node->getDatabase()->getId(), false);
        node->setLocalMatrix(PMatrix4::multiply(plan.cellTransforms[cell], node->getLocalMatrix()));
        node->updateWorldMatrix();
    }
    if (plan.assetsFile >= 0) {
        (void)cModelItem::CloneFromEntry(game.renderList, &entries[(size_t)plan.assetsFile], &models.back(), nullptr);
    }
    for (cPooledModel& model : models) {
        model.ReleaseClone(&game.renderList);
    }
    UnloadEntries(entries);
    game.heaps.ResetAll();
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

} // namespace

int main() {
    Game& game = TheGame();
    const Game::Plan arena1 = game.PlanOf(ARENA1, ARENA1_ASSETS);
    const Game::Plan arena32 = game.PlanOf(BIG, ARENA1_ASSETS);
    Bench::Rounds levels(Bench::Rounds::WALL);
    levels.add("ARENA1 load + release", [&] {
        (void)game.Load(ARENA1, ARENA1_ASSETS);
        game.Unload();
    });
    levels.add("ARENA1 reads and copies", [&] { PeerLoad(game, arena1); });
    levels.add("32 x 32 load + release", [&] {
        (void)game.Load(BIG, ARENA1_ASSETS);
        game.Unload();
    });
    levels.add("32 x 32 reads and copies", [&] { PeerLoad(game, arena32); });
    levels.run(11);

    const std::vector<std::string> assetFiles = AssetFiles();
    Bench::Rounds table(Bench::Rounds::WALL);
    table.add("asset table load + unload", [] {
        auto assets = std::make_unique<cAssetTable>();
        assets->Load();
        std::set<PDatabaseKey> loaded;
        for (int32_t row = 0; row < cAssetTable::ROW_COUNT; ++row) {
            if (assets->GetRow(row)->database != 0 && loaded.insert(assets->GetRow(row)->database).second) {
                Bench::mustSucceed(unloadDatabaseAndDependencies(assets->GetRow(row)->database));
            }
        }
    });
    table.add("asset files read + unload", [&] {
        std::vector<cAssetEntry> entries;
        LoadEntries(assetFiles, entries);
        UnloadEntries(entries);
    });
    table.run(11);

    Prop prop;
    const cAssetEntry* row = prop.table->GetRow(41);
    cNullCharacterModels models;
    cModelPool::cContext context;
    context.assets = prop.table.get();
    context.renderList = &game.renderList;
    context.ioThread = &game.ioThread;
    context.files = &game.files;
    context.heaps = &game.heaps;
    context.characterModels = &models;
    Bench::Rounds items(Bench::Rounds::WALL);
    items.add("64 pooled copies", [&] {
        cModelPool pool;
        pool.Bind(context);
        pool.Reset();
        Bench::mustSucceed(pool.Create(ITEMS, 41));
        for (int32_t i = 0; i < ITEMS; ++i) {
            pool.GetItem(i)->ReleaseClone(nullptr);
        }
        game.heaps.ResetAll();
    });
    std::vector<cPooledModel> copies(ITEMS);
    items.add("64 copies without the pool", [&] {
        for (cPooledModel& copy : copies) {
            Bench::mustSucceed(cModelItem::CloneFromEntry(game.renderList, row, &copy, nullptr));
        }
        for (cPooledModel& copy : copies) {
            copy.ReleaseClone(&game.renderList);
        }
    });
    items.run(21);

    std::printf("ARENA1 (%zu files, %zu cells, %d loader calls) and a 32 x 32 arena (%d loader calls):\n",
                arena1.files.size(), arena1.cellFiles.size(), arena1.frames, arena32.frames);
    levels.printRatio("ARENA1 load + release", "ARENA1 reads and copies");
    levels.printRatio("32 x 32 load + release", "32 x 32 reads and copies");
    std::printf("the asset table's %zu files:\n", assetFiles.size());
    table.printRatio("asset table load + unload", "asset files read + unload");
    std::printf("%d copies of a prop:\n", ITEMS);
    items.printRatio("64 pooled copies", "64 copies without the pool");
    return 0;
}
