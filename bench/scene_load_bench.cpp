// Loading a synthetic binary scene of about 50 MB (100,000 linked objects with some user data, and float
// data blocks of 45 MB) from the page cache, against the bound of reading the same bytes, copying them
// once and byte-swapping every 4-byte word into a block kept warm (its pages touched before the rounds, so
// the bound is the read, the copy and the swap, not the kernel's first touch of fresh pages; a bound that
// took fresh pages each time spent most of its time in page faults and flattered the load). The load and the
// bound run in interleaved rounds, in the CPU time of the thread that does the work (system time included):
// the machine is shared, so only figures taken together compare, and time spent waiting for a processor is
// left out. Freeing the database is outside the time. After the rounds the loaded objects and blocks must
// hold what the scene was written with, and the bound must have read the whole file. The last line is the
// load's time as a ratio of the bound's. "scene_load_bench faults" counts the page faults of a warm load and
// of the bound (both take none), "scene_load_bench loads N" times N loads alone, for a profiler.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>
#include <string>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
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

float sceneValue(uint32_t block, uint32_t i) {
    return (float)(i * 0.5 + block);
}

Scene makeScene() {
    Bench::startSceneRuntime();
    PStream::registerHandler(PStream::getFileHandler());

    PDatabase* database = createTestDatabase("bench-source.vrdx");
    const uint64_t userData =
        Bench::addObjectChain(database, OBJECTS, USER_DATA_EVERY, [](uint32_t i) { return (int32_t)i; });
    Bench::addBlocks<float>(database, "block", BLOCKS, DATA_TYPE_FLOAT4, FLOATS_PER_BLOCK / 4,
                            sceneValue);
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

// One load of the file into a fresh database.
PDatabase* loadOnce(const Scene& file) {
    const std::string base = "file:" + file.folder;
    PStreamHandle stream(PStream::open(FILE_NAME, base.c_str(), true));
    PDatabase* database = createTestDatabase("bench-load.vrdx");
    database->getLock().lockWrite();
    const PResult result = database->loadFromStream(stream.get());
    database->unlock();
    stream.reset(nullptr);
    Bench::mustSucceed(result == PE_NO_ERROR && database->findObject("object0") != nullptr);
    return database;
}

// The bound: read the whole file, copy it once and swap every 4-byte word of the copy, into buffers whose
// pages were touched before.
struct Bound {
    explicit Bound(size_t bytes) : bytes(bytes) {
        read = (uint8_t*)PMemory::allocateAligned(bytes, 4096);
        copy = (uint8_t*)PMemory::allocateAligned(bytes, 4096);
        std::memset(read, 0, bytes);
        std::memset(copy, 0, bytes);
    }
    ~Bound() {
        PMemory::free(read);
        PMemory::free(copy);
    }

    void run(const std::string& path) {
        const int descriptor = open(path.c_str(), O_RDONLY);
        Bench::mustSucceed(descriptor >= 0);
        size_t done = 0;
        while (done < bytes) {
            const ssize_t got = ::read(descriptor, read + done, bytes - done);
            if (got <= 0) {
                break;
            }
            done += (size_t)got;
        }
        close(descriptor);
        std::memcpy(copy, read, done);
        uint32_t* words = (uint32_t*)copy;
        for (size_t i = 0; i < done / 4; i++) {
            words[i] = __builtin_bswap32(words[i]);
        }
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
        lastRead = done;
    }

    size_t bytes;
    uint8_t* read;
    uint8_t* copy;
    size_t lastRead = 0;
};

// Whether the loaded database holds the scene's objects (values and links) and blocks as written.
bool holdsScene(PDatabase* database) {
    char id[32];
    const Testing::PTestObject* next = nullptr;
    for (uint32_t i = OBJECTS; i-- > 0;) {
        std::snprintf(id, sizeof(id), "object%u", i);
        const Testing::PTestObject* object = castTo<Testing::PTestObject>(database->findObject(id));
        if (object == nullptr || object->value != (int32_t)i || object->link != next) {
            return false;
        }
        next = object;
    }
    for (uint32_t b = 0; b < BLOCKS; b++) {
        std::snprintf(id, sizeof(id), "block%u", b);
        const Testing::PTestDataObject* block = castTo<Testing::PTestDataObject>(database->findObject(id));
        if (block == nullptr || block->getByteSize() != FLOATS_PER_BLOCK * sizeof(float)) {
            return false;
        }
        const float* values = (const float*)block->values;
        for (uint32_t i = 0; i < FLOATS_PER_BLOCK; i++) {
            if (values[i] != sceneValue(b, i)) {
                return false;
            }
        }
    }
    return true;
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

} // namespace

int main(int argc, char** argv) {
    const Scene& file = scene();
    Bound bound(file.bytes);
    PDatabase* loaded = nullptr;
    auto dropLoaded = [&] {
        if (loaded != nullptr) {
            Bench::mustSucceed(PLinkResolver::deleteDatabase(loaded->getId()));
            loaded = nullptr;
        }
    };
    // "faults": the page faults that one load and one bound take, after a warming round of each; "loads N":
    // N loads alone, for a profiler.
    if (argc > 1 && std::strcmp(argv[1], "faults") == 0) {
        for (int i = 0; i < 3; i++) {
            const long before = minorFaults();
            loaded = loadOnce(file);
            const long loading = minorFaults();
            dropLoaded();
            const long dropping = minorFaults();
            bound.run(file.path);
            std::printf("load %ld faults, its freeing %ld, the bound %ld\n", loading - before, dropping - loading,
                        minorFaults() - dropping);
        }
        return 0;
    }
    if (argc > 2 && std::strcmp(argv[1], "loads") == 0) {
        std::vector<double> times;
        for (int i = std::atoi(argv[2]); i > 0; i--) {
            timespec start{};
            timespec end{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
            loaded = loadOnce(file);
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
            times.push_back((double)(end.tv_sec - start.tv_sec) * 1e3 + (double)(end.tv_nsec - start.tv_nsec) * 1e-6);
            dropLoaded();
        }
        std::sort(times.begin(), times.end());
        if (!times.empty()) {
            std::printf("loads: fastest %.3f ms, median %.3f ms\n", times.front(), times[times.size() / 2]);
        }
        return 0;
    }
    Bench::Rounds rounds;
    rounds.add("scene load", [&] { loaded = loadOnce(file); }, dropLoaded);
    rounds.add("read+copy+swap, warm", [&] { bound.run(file.path); });
    rounds.run(15);
    Bench::mustSucceed(loaded != nullptr && holdsScene(loaded) && bound.lastRead == file.bytes);
    dropLoaded();
    std::printf("a %.1f MB binary scene of %u objects and %u blocks (%.0f M attributes a second):\n",
                (double)file.bytes / 1e6, OBJECTS, BLOCKS,
                (double)file.attributes / rounds.seconds("scene load") * 1e-6);
    rounds.printRatio("scene load", "read+copy+swap, warm");
    return 0;
}
