// Loading a chain of linked binary scene files (each file one object linked to the object of the next file)
// against loading the same number of files, one object each and no links, one by one: the chain costs the
// link resolution and completion on top of the file work, and should grow with the count as the files do.
// vs_peer is the chain's time as a ratio of the single files' (medians of interleaved rounds).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/SyntheticScene.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/streams/PStream.h"
#include "testing/database/DatabaseRuntime.h"

using namespace VRDX;
using namespace VRDX::Testing;

namespace {

const int ROUNDS = 3;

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

double secondsOf(const std::function<void()>& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Rounds of the single files then the chain, interleaved; the medians. Loading and unloading are both inside
// the time, for both.
void BM_LinkedChain(benchmark::State& state) {
    const uint32_t count = (uint32_t)state.range(0);
    const Files& set = files(count);
    const std::string chain = "file:" + set.folder + "/chain0.vrdx";
    std::vector<PDatabaseKey> ids(count);
    std::vector<double> separate;
    std::vector<double> linked;
    bool failed = false;
    for (auto _ : state) {
        for (int round = 0; round < ROUNDS; round++) {
            separate.push_back(secondsOf([&] {
                char path[512];
                for (uint32_t i = 0; i < count; i++) {
                    std::snprintf(path, sizeof(path), "file:%s/single%u.vrdx", set.folder.c_str(), i);
                    failed |= loadDatabase(path, &ids[i], false, true) != PE_NO_ERROR;
                }
                for (PDatabaseKey id : ids) {
                    (void)PLinkResolver::deleteDatabase(id);
                }
            }));
            linked.push_back(secondsOf([&] {
                PDatabaseKey id = 0;
                failed |= loadDatabase(chain.c_str(), &id, false, true) != PE_NO_ERROR;
                failed |= PLinkResolver::getRegisteredCount() < count;
                (void)unloadDatabaseAndDependencies(id);
            }));
        }
    }
    if (failed) {
        state.SkipWithError("a file did not load");
    }
    state.counters["files"] = count;
    state.counters["chain_ms"] = median(linked) * 1000;
    state.counters["single_files_ms"] = median(separate) * 1000;
    state.counters["vs_peer"] = median(linked) / median(separate);
}

BENCHMARK(BM_LinkedChain)->Arg(1000)->Arg(5000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
