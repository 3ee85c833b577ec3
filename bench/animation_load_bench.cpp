// A large animation database (60 clips of 50 joints, each joint a rotation and a translation channel of
// 300 keys over the clip's one time block, in one set) saved as a gzip binary scene file: its load with the
// fix-ups (link resolution, key count checks, the set's slot table) against reading the file and
// inflating it, with the engine's gzip filter and with zlib; and the slot-table build of that set against
// sorting as many 32-bit keys. Each group runs in interleaved rounds; the last lines are the engine's times as
// ratios of its peers'. Deleting the loaded database is outside the load's time, as freeing the peers' output
// (a buffer kept across rounds) is outside theirs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchGzip.h"
#include "bench/BenchRounds.h"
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

} // namespace

int main() {
    fixture();
    PDatabase* loaded = nullptr;
    uint32_t serial = 0;
    std::string engineOut(fixture().plainBytes + 1, '\0');
    std::string zlibOut(fixture().plainBytes, '\0');
    const std::string path = fixture().folder.path + "/" + FILE_NAME;
    Bench::Rounds loads;
    loads.add(
        "load and fix-ups", [&] { loaded = loadAnimations(serial++); },
        [&] {
            if (loaded != nullptr) {
                Bench::mustSucceed(PLinkResolver::deleteDatabase(loaded->getId()));
                loaded = nullptr;
            }
        });
    // The bound with the engine's decoder: the file through the gzip filter, read whole.
    loads.add("read+inflate (engine)", [&] {
        PStream* file = PFileStream::create(FILE_NAME, fixture().url.c_str(), true);
        PStream* stream = PUtilityInflate::openFilter(file);
        const size_t done = Bench::readStream(stream, &engineOut);
        stream->close();
        delete stream;
        Bench::mustSucceed(done == fixture().plainBytes);
    });
    loads.add("read+inflate (zlib)",
              [&] { Bench::mustSucceed(Bench::readWithZlib(path.c_str(), &zlibOut) == fixture().plainBytes); });
    loads.run(15);

    PDatabase* database = loadAnimations(1000000);
    PAnimationSet* set = castTo<PAnimationSet>(database->findObject("set"));
    // The peer: sorting one 32-bit key per channel reference, descending, as the build sorts its pairs.
    std::vector<uint32_t> keys(CLIPS * JOINTS * 2);
    std::vector<uint32_t> work;
    for (uint32_t i = 0; i < keys.size(); i++) {
        keys[i] = ((1u + (i & 1)) << 24) | ((i / 2) % JOINTS);
    }
    const int BUILDS = 50;
    Bench::Rounds tables;
    tables.add("slot table", [&] {
        for (int b = 0; b < BUILDS; b++) {
            Bench::mustSucceed(set->buildSlotTable());
        }
    });
    tables.add("sort of the keys", [&] {
        for (int b = 0; b < BUILDS; b++) {
            work = keys;
            std::sort(work.begin(), work.end(), [](uint32_t a, uint32_t b) { return a > b; });
            benchmark::DoNotOptimize(work.data());
        }
    });
    tables.run(21);
    const uint32_t slots = set->getSlotCount();
    Bench::mustSucceed(PLinkResolver::deleteDatabase(database->getId()));
    if (loaded != nullptr) {
        Bench::mustSucceed(PLinkResolver::deleteDatabase(loaded->getId()));
    }
    std::printf("%u clips of %u joints, %zu bytes inflated:\n", CLIPS, JOINTS, fixture().plainBytes);
    loads.printRatio("load and fix-ups", "read+inflate (engine)");
    loads.printRatio("load and fix-ups", "read+inflate (zlib)");
    std::printf("a slot table of %u slots from %u references (%d builds a round):\n", slots, CLIPS * JOINTS * 2,
                BUILDS);
    tables.printRatio("slot table", "sort of the keys");
    return 0;
}
