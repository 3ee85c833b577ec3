// Loading a synthetic binary scene of about 50 MB (100,000 linked objects with some user data, and float
// data blocks of 45 MB) from the page cache, against the bound of reading the same bytes, copying them
// once and byte-swapping every 4-byte word. BM_LoadVersusBound runs the load and both bounds side by side,
// one of each per round in rotating order, and gives the load's time as ratios of the bounds' medians
// (vs_warm, vs_fresh), in the CPU time of the thread that does the work (system time included): the
// machine is shared, so only figures taken together compare, and time spent waiting for a processor is
// left out.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>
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

// One load of the file into a fresh database, deleted afterwards outside the time; false when it failed.
double threadSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// clock: wallSeconds or threadSeconds.
bool loadOnce(const Scene& file, double* seconds, double (*clock)() = wallSeconds) {
    const std::string base = "file:" + file.folder;
    const double start = clock();
    PStreamHandle stream(PStream::open(FILE_NAME, base.c_str(), true));
    PDatabase* database = createTestDatabase("bench-load.vrdx");
    database->getLock().lockWrite();
    const PResult result = database->loadFromStream(stream.get());
    database->unlock();
    stream.reset(nullptr);
    *seconds = clock() - start;
    const bool loaded = result == PE_NO_ERROR && database->findObject("object0") != nullptr;
    (void)PLinkResolver::deleteDatabase(database->getId());
    return loaded;
}

void BM_LoadScene(benchmark::State& state) {
    const Scene& file = scene();
    for (auto _ : state) {
        double seconds = 0;
        const bool loaded = loadOnce(file, &seconds);
        state.SetIterationTime(seconds);
        if (!loaded) {
            state.SkipWithError("the scene did not load");
        }
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)file.bytes);
    state.counters["attributes/s"] =
        benchmark::Counter((double)file.attributes * (double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["objects"] = OBJECTS + BLOCKS;
}

// The bound: read the whole file, copy it once and swap every 4-byte word of the copy. With fresh memory
// (range 1) the copy goes to a block taken for the iteration, as a load's objects and blocks are, so the
// first touch of its pages is paid too.
struct Bound {
    explicit Bound(size_t bytes) : bytes(bytes) {
        read = (uint8_t*)PMemory::allocateAligned(bytes, 4096);
        copy = (uint8_t*)PMemory::allocateAligned(bytes, 4096);
    }
    ~Bound() {
        PMemory::free(read);
        PMemory::free(copy);
    }

    // One pass; fresh: the copy goes to a block taken for it. The seconds it took.
    double run(const std::string& path, bool fresh, double (*clock)() = wallSeconds) {
        const double start = clock();
        uint8_t* target = fresh ? (uint8_t*)PMemory::allocateAligned(bytes, 4096) : copy;
        const int descriptor = open(path.c_str(), O_RDONLY);
        size_t done = 0;
        while (done < bytes) {
            const ssize_t got = ::read(descriptor, read + done, bytes - done);
            if (got <= 0) {
                break;
            }
            done += (size_t)got;
        }
        close(descriptor);
        std::memcpy(target, read, done);
        uint32_t* words = (uint32_t*)target;
        for (size_t i = 0; i < done / 4; i++) {
            words[i] = __builtin_bswap32(words[i]);
        }
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
        if (fresh) {
            PMemory::free(target);
        }
        return clock() - start;
    }

    size_t bytes;
    uint8_t* read;
    uint8_t* copy;
};

void BM_ReadCopySwapBound(benchmark::State& state) {
    const Scene& file = scene();
    Bound bound(file.bytes);
    for (auto _ : state) {
        state.SetIterationTime(bound.run(file.path, state.range(0) != 0));
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)file.bytes);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_LoadVersusBound(benchmark::State& state) {
    const Scene& file = scene();
    Bound bound(file.bytes);
    const int rounds = 15;
    std::vector<double> times[3];
    const std::function<bool(double*)> contenders[3] = {
        [&](double* seconds) { return loadOnce(file, seconds, threadSeconds); },
        [&](double* seconds) { return *seconds = bound.run(file.path, false, threadSeconds), true; },
        [&](double* seconds) { return *seconds = bound.run(file.path, true, threadSeconds), true; },
    };
    for (auto _ : state) {
        for (int round = 0; round < rounds; round++) {
            for (int i = 0; i < 3; i++) {
                const int which = (round + i) % 3;
                double seconds = 0;
                if (!contenders[which](&seconds)) {
                    state.SkipWithError("the scene did not load");
                    return;
                }
                times[which].push_back(seconds);
            }
        }
    }
    const double load = median(times[0]);
    state.counters["load_ms"] = load * 1e3;
    state.counters["warm_ms"] = median(times[1]) * 1e3;
    state.counters["fresh_ms"] = median(times[2]) * 1e3;
    state.counters["vs_warm"] = load / median(times[1]);
    state.counters["vs_fresh"] = load / median(times[2]);
}

} // namespace

BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ReadCopySwapBound)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_LoadVersusBound)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
