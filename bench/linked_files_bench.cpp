// Loading a chain of linked binary scene files (each file one object linked to the object of the next file)
// against loading the same number of files, one object each and no links, one by one: the chain costs the
// link resolution and completion on top of the file work, and should grow with the count as the files do.
// Loading and unloading are both inside the time, for both; both run in interleaved rounds (wall clock: the
// files come from the disk's cache through the kernel) and the last lines are the chain's times as ratios of the
// single files'.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "bench/SyntheticScene.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/streams/PStream.h"
#include "testing/database/DatabaseRuntime.h"

using namespace VRDX;
using namespace VRDX::Testing;

namespace {

const int ROUNDS = 5;

// "chain<i>.vrdx" links to "chain<i+1>.vrdx#o"; "single<i>.vrdx" links nowhere.
struct Files {
    std::string folder;
    uint32_t count = 0;

    ~Files() {
        if (!folder.empty()) {
            std::filesystem::remove_all(folder);
        }
    }

    static void write(const std::string& path, const std::string& bytes) {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            std::abort();
        }
        std::fclose(file);
    }

    void writeOne(const char* name, int32_t value, const char* link) {
        PDatabase* database = createTestDatabase("bench-linked-source.vrdx");
        PTestObject* object = database->createObject<PTestObject>("o", nullptr);
        object->value = value;
        if (link != nullptr &&
            PLinkResolver::requestLink<PTestObject>(object, link, &object->link) != PE_NO_ERROR) {
            std::abort();
        }
        std::string bytes;
        if (saveToBytes(database, true, &bytes) != PE_NO_ERROR) {
            std::abort();
        }
        (void)PLinkResolver::deleteDatabase(database->getId());
        write(folder + "/" + name, bytes);
    }

    void grow(uint32_t wanted) {
        char name[64];
        char link[64];
        for (uint32_t i = count; i < wanted; i++) {
            std::snprintf(name, sizeof(name), "single%u.vrdx", i);
            writeOne(name, (int32_t)i, nullptr);
        }
        // The chain's last file changes when the chain grows.
        for (uint32_t i = count > 0 ? count - 1 : 0; i < wanted; i++) {
            std::snprintf(name, sizeof(name), "chain%u.vrdx", i);
            std::snprintf(link, sizeof(link), "chain%u.vrdx#o", i + 1);
            writeOne(name, (int32_t)i, i + 1 < wanted ? link : nullptr);
        }
        count = wanted;
    }
};

Files& files(uint32_t count) {
    static Files instance;
    if (instance.folder.empty()) {
        Bench::startSceneRuntime();
        PStream::registerHandler(PStream::getFileHandler());
        char pattern[] = "/tmp/vrdx-linked-bench-XXXXXX";
        instance.folder = mkdtemp(pattern);
    }
    if (instance.count < count) {
        instance.grow(count);
    }
    return instance;
}

} // namespace

int main() {
    const uint32_t counts[3] = {1000, 5000, 10000};
    std::vector<Bench::Rounds> all(3, Bench::Rounds(Bench::Rounds::WALL));
    for (int c = 0; c < 3; c++) {
        const uint32_t count = counts[c];
        const Files& set = files(count);
        const std::string chain = "file:" + set.folder + "/chain0.vrdx";
        all[c].add("single files", [&set, count] {
            std::vector<PDatabaseKey> ids(count);
            char path[512];
            for (uint32_t i = 0; i < count; i++) {
                std::snprintf(path, sizeof(path), "file:%s/single%u.vrdx", set.folder.c_str(), i);
                Bench::mustSucceed(loadDatabase(path, &ids[i], false, true));
            }
            for (PDatabaseKey id : ids) {
                Bench::mustSucceed(PLinkResolver::deleteDatabase(id));
            }
        });
        all[c].add("linked chain", [chain, count] {
            PDatabaseKey id = 0;
            Bench::mustSucceed(loadDatabase(chain.c_str(), &id, false, true));
            Bench::mustSucceed(PLinkResolver::getRegisteredCount() >= count);
            Bench::mustSucceed(unloadDatabaseAndDependencies(id));
        });
        all[c].run(ROUNDS);
    }
    for (int c = 0; c < 3; c++) {
        std::printf("%u files loaded and unloaded:\n", counts[c]);
        all[c].printRatio("linked chain", "single files");
    }
    return 0;
}
