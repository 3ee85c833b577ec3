// Loading a synthetic binary scene of about 50 MB (100,000 linked objects with some user data, and float
// data blocks of 45 MB) from the page cache, against the bound of reading the same bytes, copying them
// once and byte-swapping every 4-byte word.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/SyntheticScene.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/streams/PStreamHandle.h"
#include "testing/database/DatabaseRuntime.h"

using namespace VRDX;
using namespace VRDX::Testing;

namespace {

const uint32_t OBJECTS = 100000;
const uint32_t USER_DATA_EVERY = 10;
const uint32_t BLOCKS = 90;
const uint32_t FLOATS_PER_BLOCK = 131072; // 512 KiB each
const char FILE_NAME[] = "scene-load-bench.vrdx";

struct Scene {
    std::string folder;
    std::string path;
    size_t bytes = 0;
    uint64_t attributes = 0; // attribute records in the file
};

Scene makeScene() {
    Bench::startSceneRuntime();
    PStream::registerHandler(PStream::getFileHandler());

    PDatabase* database = createTestDatabase("bench-source.vrdx");
    const uint64_t userData =
        Bench::addObjectChain(database, OBJECTS, USER_DATA_EVERY, [](uint32_t i) { return (int32_t)i; });
    Bench::addBlocks<float>(database, "block", BLOCKS, DATA_TYPE_FLOAT4, FLOATS_PER_BLOCK / 4,
                            [](uint32_t b, uint32_t i) { return (float)(i * 0.5 + b); });
    std::string bytes;
    if (saveToBytes(database, true, &bytes) != PE_NO_ERROR) {
        std::abort();
    }
    (void)PLinkResolver::deleteDatabase(database->getId());

    Scene result;
    char pattern[] = "/tmp/vrdx-scene-bench-XXXXXX";
    result.folder = mkdtemp(pattern);
    result.path = result.folder + "/" + FILE_NAME;
    FILE* file = std::fopen(result.path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fflush(file);
    fsync(fileno(file)); // written back before any measurement, so reads only meet the page cache
    std::fclose(file);
    result.bytes = bytes.size();
    // Database element 5, two TYPEINFO records of 2, two LIBRARY records of 1; id, value and link per
    // object, one per user datum; id, dataType and elementCount per block.
    result.attributes = 5 + 4 + 2 + 3ull * OBJECTS + userData + 3ull * BLOCKS;
    return result;
}

// The file goes when the program ends.
struct SceneFile {
    Scene scene = makeScene();
    ~SceneFile() {
        std::remove(scene.path.c_str());
        rmdir(scene.folder.c_str());
    }
};

Scene& scene() {
    static SceneFile file;
    return file.scene;
}

void BM_LoadScene(benchmark::State& state) {
    const Scene& file = scene();
    const std::string base = "file:" + file.folder;
    for (auto _ : state) {
        PStreamHandle stream(PStream::open(FILE_NAME, base.c_str(), true));
        PDatabase* database = createTestDatabase("bench-load.vrdx");
        database->getLock().lockWrite();
        const PResult result = database->loadFromStream(stream.get());
        database->unlock();
        stream.reset(nullptr);
        state.PauseTiming();
        if (result != PE_NO_ERROR || database->findObject("object0") == nullptr) {
            state.SkipWithError("the scene did not load");
        }
        (void)PLinkResolver::deleteDatabase(database->getId());
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)file.bytes);
    state.counters["attributes/s"] =
        benchmark::Counter((double)file.attributes * (double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["objects"] = OBJECTS + BLOCKS;
}

// The bound: read the whole file, copy it once and swap every 4-byte word of the copy. With fresh memory
// (range 1) the copy goes to a block taken for the iteration, as a load's objects and blocks are, so the
// first touch of its pages is paid too.
void BM_ReadCopySwapBound(benchmark::State& state) {
    const Scene& file = scene();
    const bool fresh = state.range(0) != 0;
    uint8_t* read = (uint8_t*)PMemory::allocateAligned(file.bytes, 4096);
    uint8_t* copy = fresh ? nullptr : (uint8_t*)PMemory::allocateAligned(file.bytes, 4096);
    for (auto _ : state) {
        if (fresh) {
            copy = (uint8_t*)PMemory::allocateAligned(file.bytes, 4096);
        }
        const int descriptor = open(file.path.c_str(), O_RDONLY);
        size_t done = 0;
        for (ssize_t got = 1; got > 0 && done < file.bytes; done += (size_t)got) {
            got = ::read(descriptor, read + done, file.bytes - done);
            if (got <= 0) {
                break;
            }
        }
        close(descriptor);
        std::memcpy(copy, read, done);
        uint32_t* words = (uint32_t*)copy;
        for (size_t i = 0; i < done / 4; i++) {
            words[i] = __builtin_bswap32(words[i]);
        }
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
        if (fresh) {
            PMemory::free(copy);
            copy = nullptr;
        }
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)file.bytes);
    PMemory::free(read);
    PMemory::free(copy);
}

} // namespace

BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadCopySwapBound)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
