// Loading a synthetic binary scene of about 50 MB (100,000 linked objects with some user data, and float
// data blocks of 45 MB) from the page cache, against the bound of reading the same bytes, copying them
// once and byte-swapping every 4-byte word (into a block kept warm, or into a fresh block as a load's objects
// are). The load and both bounds run in interleaved rounds, in the CPU time of the thread that does the work
// (system time included): the machine is shared, so only figures taken together compare, and time spent waiting
// for a processor is left out. Freeing the results (the database, the fresh block) is outside every time. The
// last lines are the load's time as ratios of the bounds'.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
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

// The bound: read the whole file, copy it once and swap every 4-byte word of the copy. With fresh memory the copy
// goes to a block taken for the pass, as a load's objects and blocks are, so the first touch of its pages is
// paid too; the block is freed by the next pass's drop.
struct Bound {
    explicit Bound(size_t bytes) : bytes(bytes) {
        read = (uint8_t*)PMemory::allocateAligned(bytes, 4096);
        copy = (uint8_t*)PMemory::allocateAligned(bytes, 4096);
    }
    ~Bound() {
        drop();
        PMemory::free(read);
        PMemory::free(copy);
    }

    void run(const std::string& path, bool fresh) {
        uint8_t* target = fresh ? (uint8_t*)PMemory::allocateAligned(bytes, 4096) : copy;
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
        std::memcpy(target, read, done);
        uint32_t* words = (uint32_t*)target;
        for (size_t i = 0; i < done / 4; i++) {
            words[i] = __builtin_bswap32(words[i]);
        }
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
        if (fresh) {
            kept = target;
        }
    }
    void drop() {
        PMemory::free(kept);
        kept = nullptr;
    }

    size_t bytes;
    uint8_t* read;
    uint8_t* copy;
    uint8_t* kept = nullptr;
};

} // namespace

int main() {
    const Scene& file = scene();
    Bound bound(file.bytes);
    PDatabase* loaded = nullptr;
    auto dropLoaded = [&] {
        if (loaded != nullptr) {
            Bench::mustSucceed(PLinkResolver::deleteDatabase(loaded->getId()));
            loaded = nullptr;
        }
    };
    Bench::Rounds rounds;
    rounds.add("scene load", [&] { loaded = loadOnce(file); }, dropLoaded);
    rounds.add("read+copy+swap, warm", [&] { bound.run(file.path, false); });
    rounds.add("read+copy+swap, fresh", [&] { bound.run(file.path, true); }, [&] { bound.drop(); });
    rounds.run(15);
    dropLoaded();
    std::printf("a %.1f MB binary scene of %u objects and %u blocks (%.0f M attributes a second):\n",
                (double)file.bytes / 1e6, OBJECTS, BLOCKS,
                (double)file.attributes / rounds.seconds("scene load") * 1e-6);
    rounds.printRatio("scene load", "read+copy+swap, warm");
    rounds.printRatio("scene load", "read+copy+swap, fresh");
    return 0;
}
