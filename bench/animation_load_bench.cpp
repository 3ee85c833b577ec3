// A large animation database (60 clips of 50 joints, each joint a rotation and a translation channel of
// 300 keys over the clip's one time block, in one set) saved as a gzip binary scene file: its load with the
// fix-ups (link resolution, key count checks, the set's slot table) against reading the file and
// inflating it, with the engine's gzip filter and with zlib; and the slot-table build of that set against
// sorting as many 32-bit keys. After the runs each figure is printed as a ratio to its best peer.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchGzip.h"
#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationChannel.h"
#include "engine/animation/PAnimationChannelDataBlock.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/startup/PAnimationKeyType.h"
#include "engine/core/streams/PFileStream.h"
#include "engine/core/streams/PStream.h"
#include "engine/render/image/PUtilityInflate.h"
#include "testing/animation/AnimationRecords.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/streams/TempFolder.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;
using namespace VRDX::Testing;

namespace {

const uint32_t CLIPS = 60;
const uint32_t JOINTS = 50;
const uint32_t KEYS = 300;
const char FILE_NAME[] = "animations.vrdx.gz";

class Silence : public PPrintfCallback {
public:
    void print(const char*) override {}
};

// A step of building the source scene: a benchmark over a scene that did not build would measure nothing.
void require(bool done) {
    if (!done) {
        std::fprintf(stderr, "the source scene was not built\n");
        std::abort();
    }
}

PAnimationChannelDataBlock* makeBlock(PDatabase* database, const std::string& id, PAnimationKeyTypeId type,
                                      uint32_t seed) {
    PAnimationChannelDataBlock* block =
        database->createObject<PAnimationChannelDataBlock>(id.c_str(), nullptr);
    PAnimationKeyType* keyType = PAnimationKeyType::getBuiltIn(type);
    if (block == nullptr || block->setKeyCount(keyType, KEYS) != PE_NO_ERROR) {
        std::abort();
    }
    const uint32_t components = keyType->getComponentCount();
    for (uint32_t k = 0; k < KEYS; k++) {
        float* key = block->getKey(k);
        for (uint32_t c = 0; c < components; c++) {
            key[c] = type == KEY_TYPE_TIME ? (float)k / 30.0f
                                           : (float)((k * 7 + c * 13 + seed * 31) % 997) / 997.0f;
        }
    }
    return block;
}

// The runtime, the file and its sizes, made once.
struct Fixture {
    Fixture() {
        PPrintfCallback::setCallback(&silence);
        registerAnimationRecords();
        runtime = new DatabaseRuntime();
        PStream::registerHandler(PStream::getFileHandler());

        PDatabase* database = createTestDatabase("bench-source.vrdx");
        PAnimationSet* set = database->createObject<PAnimationSet>("set", nullptr);
        require(set != nullptr);
        for (uint32_t clip = 0; clip < CLIPS; clip++) {
            const std::string name = join("clip", clip);
            PAnimation* animation = database->createObject<PAnimation>(name.c_str(), nullptr);
            require(animation != nullptr);
            PAnimationChannelDataBlock* times = makeBlock(database, name + ".times", KEY_TYPE_TIME, 0);
            for (uint32_t joint = 0; joint < JOINTS; joint++) {
                const std::string target = join("joint", joint);
                const PAnimationKeyTypeId types[2] = {KEY_TYPE_ROTATION, KEY_TYPE_TRANSLATION};
                for (uint32_t t = 0; t < 2; t++) {
                    const std::string id = name + "." + target + (t == 0 ? ".r" : ".t");
                    PAnimationChannel* channel =
                        database->createObject<PAnimationChannel>(id.c_str(), nullptr);
                    require(channel != nullptr);
                    PAnimationChannelDataBlock* values =
                        makeBlock(database, id + ".keys", types[t], clip * JOINTS + joint);
                    require(channel->setTimeBlock(times, PLinkHandler::getDefault()) == PE_NO_ERROR &&
                            channel->setValueBlock(values, PLinkHandler::getDefault()) == PE_NO_ERROR &&
                            animation->addChannel(channel, target.c_str()) == PE_NO_ERROR);
                }
            }
            require(set->addAnimation(animation) == PE_NO_ERROR);
        }
        std::string plain;
        require(saveToBytes(database, true, &plain) == PE_NO_ERROR);
        (void)PLinkResolver::deleteDatabase(database->getId()); // the bytes are all the benchmarks need
        plainBytes = plain.size();
        packed = Bench::gzip(plain);
        folder.write(FILE_NAME, packed);
        url = "file:" + folder.path;
    }

    Silence silence;
    DatabaseRuntime* runtime = nullptr; // lives for the program: the engine's statics outlast main
    TempFolder folder;
    std::string url;
    std::string packed;
    size_t plainBytes = 0;
};

Fixture& fixture() {
    static Fixture made;
    return made;
}

// Seconds per iteration of each benchmark, for the ratios printed at the end.
std::map<std::string, double>& figures() {
    static std::map<std::string, double> made;
    return made;
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void record(benchmark::State& state, const char* name, double total) {
    if (state.iterations() != 0) {
        figures()[name] = total / (double)state.iterations();
    }
}

PDatabase* loadAnimations(uint32_t serial) {
    PStream* file = PFileStream::create(FILE_NAME, fixture().url.c_str(), true);
    PStream* stream = PUtilityInflate::openFilter(file);
    PDatabase* database = createTestDatabase((join("bench-load", serial, ".vrdx")).c_str());
    database->getLock().lockWrite();
    PResult result = database->loadFromStream(stream);
    database->unlock();
    stream->close();
    delete stream;
    if (result == PE_NO_ERROR) {
        result = PLinkResolver::resolveRequestsForDatabase(database);
    }
    const PAnimationSet* set = castTo<PAnimationSet>(database->findObject("set"));
    if (result != PE_NO_ERROR || set == nullptr || set->getSlotCount() != 2 * JOINTS) {
        std::fprintf(stderr, "the animations did not load\n");
        std::abort();
    }
    return database;
}

void BM_LoadAndFixup(benchmark::State& state) {
    double total = 0;
    uint32_t serial = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        PDatabase* database = loadAnimations(serial++);
        const double elapsed = seconds(start);
        total += elapsed;
        state.SetIterationTime(elapsed);
        (void)PLinkResolver::deleteDatabase(database->getId()); // outside the timing; each load has its name
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)fixture().plainBytes);
    record(state, "load", total);
}

// The bound with the engine's decoder: the file through the gzip filter, read whole.
void BM_ReadInflateEngine(benchmark::State& state) {
    std::string out(fixture().plainBytes + 1, '\0');
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        PStream* file = PFileStream::create(FILE_NAME, fixture().url.c_str(), true);
        PStream* stream = PUtilityInflate::openFilter(file);
        const size_t done = Bench::readStream(stream, &out);
        stream->close();
        delete stream;
        const double elapsed = seconds(start);
        total += elapsed;
        state.SetIterationTime(elapsed);
        if (done != fixture().plainBytes) {
            state.SkipWithError("short read");
        }
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)fixture().plainBytes);
    record(state, "read+inflate (engine)", total);
}

// The bound with zlib.
void BM_ReadInflateZlib(benchmark::State& state) {
    const std::string path = fixture().folder.path + "/" + FILE_NAME;
    std::string out(fixture().plainBytes, '\0');
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const size_t done = Bench::readWithZlib(path.c_str(), &out);
        const double elapsed = seconds(start);
        total += elapsed;
        state.SetIterationTime(elapsed);
        if (done != fixture().plainBytes) {
            state.SkipWithError("short read");
        }
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)fixture().plainBytes);
    record(state, "read+inflate (zlib)", total);
}

void BM_BuildSlotTable(benchmark::State& state) {
    PDatabase* database = loadAnimations(1000000);
    PAnimationSet* set = castTo<PAnimationSet>(database->findObject("set"));
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const PResult result = set->buildSlotTable();
        const double elapsed = seconds(start);
        total += elapsed;
        state.SetIterationTime(elapsed);
        if (result != PE_NO_ERROR) {
            state.SkipWithError("the table was not built");
        }
    }
    state.counters["slots"] = set->getSlotCount();
    state.counters["references"] = CLIPS * JOINTS * 2;
    record(state, "slot table", total);
    (void)PLinkResolver::deleteDatabase(database->getId());
}

// The peer: sorting one 32-bit key per channel reference, descending, as the build sorts its pairs.
void BM_SortKeysBound(benchmark::State& state) {
    std::vector<uint32_t> keys(CLIPS * JOINTS * 2);
    std::vector<uint32_t> work;
    for (uint32_t i = 0; i < keys.size(); i++) {
        keys[i] = ((1u + (i & 1)) << 24) | ((i / 2) % JOINTS);
    }
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        work = keys;
        std::sort(work.begin(), work.end(), [](uint32_t a, uint32_t b) { return a > b; });
        benchmark::DoNotOptimize(work.data());
        const double elapsed = seconds(start);
        total += elapsed;
        state.SetIterationTime(elapsed);
    }
    record(state, "sort of the keys", total);
}

void printRatio(const char* figure, const std::vector<const char*>& peers) {
    const auto& all = figures();
    if (all.count(figure) == 0) {
        return;
    }
    const char* best = nullptr;
    for (const char* peer : peers) {
        if (all.count(peer) != 0 && (best == nullptr || all.at(peer) < all.at(best))) {
            best = peer;
        }
    }
    if (best != nullptr) {
        std::printf("%s: %.3f ms, %.2f x %s (%.3f ms)\n", figure, all.at(figure) * 1e3,
                    all.at(figure) / all.at(best), best, all.at(best) * 1e3);
    }
}

} // namespace

BENCHMARK(BM_LoadAndFixup)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ReadInflateEngine)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ReadInflateZlib)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BuildSlotTable)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_SortKeysBound)->Unit(benchmark::kMicrosecond)->UseManualTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    printRatio("load", {"read+inflate (engine)", "read+inflate (zlib)"});
    printRatio("slot table", {"sort of the keys"});
    benchmark::Shutdown();
    return 0;
}
