// The database optimiser's merge step on a level of 2,000 data blocks and 500 textures, a quarter of each a
// copy of another, every one used by a node. "ms_per_merge" is the time of mergeDuplicateObjects;
// "full_comparisons" the content comparisons it made (objects whose hashes collide: the name hash keeps 5
// bits of each byte, so float data collides often); "vs_hash_only" the ratio of the merge to a pass that only
// hashes the same bytes, measured just before it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "bench/BenchCheck.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/data/PTextureImageBlockType.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/tools/PDatabaseOptimiser.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;

namespace {

constexpr uint32_t BLOCKS = 2000;
constexpr uint32_t TEXTURES = 500;
constexpr uint32_t FLOATS = 96;

double hashOnlySeconds = 0.0;

void use(PDatabase* database, PObject* object, const std::string& id) {
    PNode* user = database->createObject<PNode>(("user" + id).c_str(), nullptr);
    Bench::mustSucceed(user != nullptr);
    Bench::mustSucceed(user->addUserData(object, PLinkHandler::getDefault()));
}

// Every fourth object is a copy of the one before it.
PDatabase* buildLevel(int serial) {
    PResult result = PE_NO_ERROR;
    PDatabase* database = PLinkResolver::findDatabase(
        PDatabase::createDatabase((join("level", serial, ".vrdx")).c_str(), "file:bench", &result));
    Bench::mustSucceed(result);
    float values[FLOATS];
    for (uint32_t i = 0; i < BLOCKS; i++) {
        const std::string id = join("block", i);
        PDataBlock* block = database->createObject<PDataBlock>(id.c_str(), &result);
        Bench::mustSucceed(result);
        Bench::mustSucceed(block->initialiseSingleStream(FLOATS / 3, getDataTypeInfo(DATA_TYPE_FLOAT3),
                                                         &PRenderDataType::vertex));
        const uint32_t pattern = i % 4 == 3 ? i - 1 : i;
        for (uint32_t k = 0; k < FLOATS; k++) {
            values[k] = (float)(k % 7) * 0.5f + (float)pattern;
        }
        std::memcpy(block->getData(), values, sizeof values);
        use(database, block, id);
    }
    for (uint32_t i = 0; i < TEXTURES; i++) {
        const std::string id = join("texture", i);
        PTexture* texture = database->createObject<PTexture>(id.c_str(), &result);
        Bench::mustSucceed(result);
        Bench::mustSucceed(texture->setFormat2D(16, 16, TEXEL_U8X4, 0));
        const uint32_t pattern = i % 4 == 3 ? i - 1 : i;
        uint8_t* pixels = texture->getImageData(0);
        for (uint32_t k = 0; k < 16 * 16 * 4; k++) {
            pixels[k] = (uint8_t)(k * 3 + pattern * 11);
        }
        use(database, texture, id);
    }
    return database;
}

uint32_t hashBytes(uint32_t hash, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; i++) {
        hash = hash * 33 + (bytes[i] & 31);
    }
    return hash;
}

class Engine {
public:
    Engine() {
        Bench::mustSucceed(engine.start());
        PLinkResolver::setLinkTracking(true);
    }
    ~Engine() { engine.stop(); }
    PEngineRuntime engine;
};

void BM_HashOnly(benchmark::State& state) {
    Engine engine;
    PDatabase* level = buildLevel(0);
    double seconds = 0.0;
    uint32_t sink = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (PDatabase::TypeIterator it(level, &PDataBlock::staticType); it.get() != nullptr; it.next()) {
            const PDataBlock* block = static_cast<const PDataBlock*>(it.get());
            sink += hashBytes(1973, block->getData(), block->getSize());
        }
        for (PDatabase::TypeIterator it(level, &PTexture::staticType); it.get() != nullptr; it.next()) {
            const PTextureImageBlock* raw =
                static_cast<const PTexture*>(it.get())->findImageBlock(&PTextureImageBlockType::raw);
            sink += hashBytes(1973, raw->data, raw->size);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(sink);
    hashOnlySeconds = seconds / (double)state.iterations();
    state.counters["ms_per_pass"] = hashOnlySeconds * 1e3;
    (void)PLinkResolver::deleteDatabase(level->getId());
}

void BM_MergeDuplicates(benchmark::State& state) {
    Engine engine;
    double seconds = 0.0;
    Extra::PMergeStatistics statistics;
    int serial = 1;
    for (auto _ : state) {
        state.PauseTiming();
        PDatabase* level = buildLevel(serial++);
        statistics = Extra::PMergeStatistics();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        Bench::mustSucceed(Extra::mergeDuplicateObjects(level, &statistics));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        Bench::mustSucceed(Extra::removeUnusedObjects(level));
        Bench::mustSucceed(PLinkResolver::deleteDatabase(level->getId()));
        state.ResumeTiming();
    }
    seconds /= (double)state.iterations();
    state.counters["ms_per_merge"] = seconds * 1e3;
    state.counters["full_comparisons"] = statistics.fullComparisons;
    state.counters["merged"] = statistics.merged;
    if (hashOnlySeconds > 0.0) {
        state.counters["vs_hash_only"] = seconds / hashOnlySeconds;
    }
}

} // namespace

BENCHMARK(BM_HashOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeDuplicates)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
