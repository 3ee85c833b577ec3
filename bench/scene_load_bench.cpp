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
#include <vector>

#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/streams/PStream.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/PTestDataObject.h"
#include "testing/database/PTestObject.h"

using namespace VRDX;
using namespace VRDX::Testing;

namespace {

const uint32_t OBJECTS = 100000;
const uint32_t USER_DATA_EVERY = 10;
const uint32_t BLOCKS = 90;
const uint32_t FLOATS_PER_BLOCK = 131072; // 512 KiB each
const char FILE_NAME[] = "scene-load-bench.vrdx";

// Swallows the shut-down report of the databases the program leaves behind.
class Silence : public PPrintfCallback {
public:
    void print(const char*) override {}
};

struct Scene {
    std::string folder;
    std::string path;
    size_t bytes = 0;
    uint64_t attributes = 0; // attribute records in the file
};

// Objects link to the one made after them, which the file holds earlier (newest first), so every link
// resolves as it is read.
Scene makeScene() {
    static Silence silence;
    PPrintfCallback::setCallback(&silence);
    registerTestDataTypes();
    static DatabaseRuntime runtime;
    PStream::registerHandler(PStream::getFileHandler());

    PDatabase* database = createTestDatabase("bench-source.vrdx");
    std::vector<PTestObject*> objects(OBJECTS);
    char id[32];
    for (uint32_t i = 0; i < OBJECTS; i++) {
        std::snprintf(id, sizeof(id), "object%u", i);
        objects[i] = database->createObject<PTestObject>(id, nullptr);
        objects[i]->value = (int32_t)i;
    }
    uint64_t userData = 0;
    for (uint32_t i = 0; i + 1 < OBJECTS; i++) {
        objects[i]->setLinkTo(objects[i + 1]);
        if (i % USER_DATA_EVERY == 0) {
            objects[i]->addUserData(objects[i + 1], PLinkHandler::getDefault());
            userData++;
        }
    }
    for (uint32_t b = 0; b < BLOCKS; b++) {
        std::snprintf(id, sizeof(id), "block%u", b);
        PTestDataObject* block = database->createObject<PTestDataObject>(id, nullptr);
        block->setBlock(DATA_TYPE_FLOAT4, FLOATS_PER_BLOCK / 4);
        float* values = (float*)block->values;
        for (uint32_t i = 0; i < FLOATS_PER_BLOCK; i++) {
            values[i] = (float)(i * 0.5 + b);
        }
    }
    std::string bytes;
    if (saveToBytes(database, true, &bytes) != PE_NO_ERROR) {
        std::abort();
    }
    PLinkResolver::deleteDatabase(database->getId());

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
        PStream* stream = PStream::open(FILE_NAME, base.c_str(), true);
        PDatabase* database = createTestDatabase("bench-load.vrdx");
        database->getLock().lockWrite();
        const PResult result = database->loadFromStream(stream);
        database->unlock();
        stream->close();
        delete stream;
        state.PauseTiming();
        if (result != PE_NO_ERROR || database->findObject("object0") == nullptr) {
            state.SkipWithError("the scene did not load");
        }
        PLinkResolver::deleteDatabase(database->getId());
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
