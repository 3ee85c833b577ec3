// The zombie manager's level load over the generated content, on 2 processors: every model pool it makes (the
// zombies, the super zombie and its carcass, the eight hats, the giblets, the teleporters and moles, and the
// input/output job's four pools), frame after frame until it answers true, with the input/output thread
// assembling and cloning, against loading each pooled asset's scene file once. Wall clock: the input/output
// thread does most of the work. The effect pools are made without a particle manager (empty instances).

#include <sched.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchGameScene.h"
#include "bench/BenchRounds.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/streams/PPathResolver.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/level/script/cScriptImage.h"
#include "game/player/character/cCharacterModels.h"
#include "game/zombies/cZombieManager.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using namespace VRDX;

namespace {

const int ROUNDS = 5;
const int MAX_FRAMES = 1000000;

// The asset rows the loader pools, each once.
const int32_t POOLED_ASSETS[] = {1,  71, 93, 2,  3,  4,  5,   6,  7,  8,  9,  79, 80, 81, 82,
                                 83, 85, 86, 87, 91, 104, 14, 15, 105, 10, 11, 92};

// Keeps this process on the first two processors it may use.
void PinToTwoProcessors() {
    cpu_set_t allowed;
    Bench::mustSucceed(sched_getaffinity(0, sizeof(allowed), &allowed) == 0);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    }
    Bench::mustSucceed(sched_setaffinity(0, sizeof(two), &two) == 0);
}

// A copy of the asset's file beside it (its own name is loaded already, by the asset table), so that it finds the
// same linked files; empty when the asset has no file.
std::string CopyBeside(const char* named) {
    // The asset table upper-cases its paths; the file on disk is found without regard to case.
    char path[1024];
    if (named == nullptr || PPathResolver::resolve(named, path, sizeof(path)) != PE_NO_ERROR) {
        return std::string();
    }
    std::string copy = path;
    std::string lower = copy;
    for (char& c : lower) {
        c = (char)std::tolower((unsigned char)c);
    }
    const size_t at = lower.rfind(".vrdx");
    if (at == std::string::npos || !std::filesystem::exists(path)) {
        return std::string();
    }
    copy.insert(at, "_bench_copy");
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

// Every item of the manager's pools out of the scene (untimed, between rounds).
void ReleaseClones(cZombieManager& manager, cRenderList& renderList) {
    auto release = [&renderList](cModelPool& pool) {
        for (int32_t i = 0; pool.GetItem(i) != nullptr; ++i) {
            pool.GetItem(i)->ReleaseClone(&renderList);
        }
    };
    release(manager.GetZombieModels());
    release(manager.GetSuperModels());
    release(manager.GetCarcassModels());
    for (int32_t i = 0; i < cZombieManager::HAT_COUNT; ++i) {
        release(manager.GetHatModels(i));
    }
    for (int32_t i = 0; i < cZombieManager::GIBLET_SLOTS; ++i) {
        release(manager.GetGibletModels(i));
    }
    release(manager.GetTeleporterModels());
    release(manager.GetMoleModels());
    release(manager.GetSuperMoleModels());
    for (int32_t i = 0; i < cZombieManager::PRELOAD_POOL_COUNT; ++i) {
        release(manager.GetPreloadModels(i));
    }
}

} // namespace

int main() {
    PinToTwoProcessors();
    Bench::GameScene game(VRDX_CONTENT_DIR);
    cRenderList& renderList = game.renderList;

    static cAssetTable assets;
    assets.Load();
    static cHeapManager heaps;
    Bench::mustSucceed(heaps.Setup(kGameHeaps, HEAP_COUNT));
    cTkIOThread io;
    io.Init();
    io.Start();
    cTkPCFileDevice files;
    Bench::mustSucceed(files.SetRootPath(""));
    static cCharacterModels characters;
    cScriptImage image;                         // the empty script: no spawn point to bind

    static cZombieManager manager;
    cZombieBinding binding;
    binding.models.assets = &assets;
    binding.models.renderList = &renderList;
    binding.models.ioThread = &io;
    binding.models.files = &files;
    binding.models.heaps = &heaps;
    binding.models.characterModels = &characters;
    binding.effects.heaps = &heaps;
    binding.effects.scene = &renderList;
    manager.Bind(binding);

    std::vector<std::string> copies;
    for (int32_t asset : POOLED_ASSETS) {
        const std::string copy = CopyBeside(assets.GetRow(asset)->path);
        if (!copy.empty()) {
            copies.push_back(copy);
        }
    }

    int frames = 0;
    Bench::Rounds rounds(Bench::Rounds::WALL);
    rounds.add(
        "zombie loader",
        [&] {
            frames = 0;
            while (!manager.LoadAssets(&image.GetRoot()) && frames < MAX_FRAMES) {
                ++frames;
                sched_yield();
            }
            Bench::mustSucceed(frames < MAX_FRAMES);
        },
        [&] {
            // A first load each round: the pools forgotten, their clones out of the scene, the heaps rewound.
            ReleaseClones(manager, renderList);
            manager.Reset();
            heaps.ResetAll();
        });
    rounds.add("load each scene once", [&] {
        for (const std::string& copy : copies) {
            PDatabaseKey id = 0;
            Bench::mustSucceed(loadDatabase(copy.c_str(), &id, false, true));
            Bench::mustSucceed(unloadDatabaseAndDependencies(id));
        }
    });
    rounds.run(ROUNDS);

    ReleaseClones(manager, renderList);
    io.Stop();
    while (!io.IsLoopFinished()) {
        sched_yield();
    }
    io.JoinIfFinished();
    for (const std::string& copy : copies) {
        std::filesystem::remove(copy);
    }
    game.finish();

    std::printf("the zombie loader over the demo content on 2 processors (%d pooled assets, %d scene files, %d "
                "frames in the last load), against loading each scene file once:\n",
                (int)(sizeof(POOLED_ASSETS) / sizeof(POOLED_ASSETS[0])), (int)copies.size(), frames);
    std::printf("  zombie loader: %.3f s (aim: under 3 s)\n", rounds.seconds("zombie loader"));
    rounds.printRatio("zombie loader", "load each scene once");
    return 0;
}
