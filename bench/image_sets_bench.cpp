#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/streams/PFileParser.h"
#include "engine/registration/PEngineRuntime.h"
#include "game/ui/cUIResources.h"

// The user interface's image jobs (every listed load, about 215 DDS files into the four image-set databases,
// then the sets released) against the engine's own loader doing the same: each database loaded, each file
// parsed into it, the databases unloaded. Both run on the calling thread (the jobs' bodies, not the input/output
// thread), in interleaved rounds over the content folder; the last line is the jobs' time as a ratio of the
// plain loads'.

namespace {

using namespace VRDX;

// The jobs as the game runs them, the fonts aside.
void ImageJobs(cUIResources& resources) {
    resources.InitTextureHolders();
    resources.LoadStartupImages();
    resources.LoadFrontEndImages();
    resources.LoadCommonImages();
    resources.LoadHudImages();
    int32_t loaded = 0;
    for (int32_t row = 0; row < UI_IMAGE_COUNT; ++row) {
        loaded += resources.GetTexture(row) != nullptr ? 1 : 0;
    }
    Bench::mustSucceed(loaded == UI_IMAGE_COUNT);
    for (int32_t slot : {6, 3, 2, 1}) {
        resources.UnloadImageSet(slot);
    }
}

// The same files through the engine alone: the rows in order, each slot's database loaded at its first row.
void EngineLoads() {
    PDatabaseKey databases[cUIResources::SLOT_COUNT] = {};
    int32_t loaded = 0;
    for (const cUIImageRow& row : UI_IMAGES) {
        PDatabaseKey& id = databases[row.slot];
        if (id == 0) {
            Bench::mustSucceed(loadDatabase(cUIResources::SLOT_FILES[row.slot], &id, false, true) == PE_NO_ERROR);
        }
        PDatabase* database = PLinkResolver::lockDatabase(id, false);
        PResult result = PE_NO_ERROR;
        loaded += PFileParser::loadFile(row.file, database, &result) != nullptr ? 1 : 0;
        database->unlock();
    }
    Bench::mustSucceed(loaded == UI_IMAGE_COUNT);
    for (int32_t slot : {6, 3, 2, 1}) {
        (void)unloadDatabaseAndDependencies(databases[slot]);
    }
}

} // namespace

int main() {
    Bench::mustSucceed(chdir(VRDX_CONTENT_DIR) == 0);
    PEngineRuntime engine;
    Bench::mustSucceed(engine.start() == PE_NO_ERROR);
    {
        cUIResources resources;
        Bench::Rounds rounds;
        rounds.add("image jobs", [&] { ImageJobs(resources); });
        rounds.add("engine loader", [&] { EngineLoads(); });
        rounds.run(9);
        std::printf("the UI image lists: %d loads into 4 databases a round:\n", (int)UI_IMAGE_COUNT);
        rounds.printRatio("image jobs", "engine loader");
    }
    engine.stop();
    return 0;
}
