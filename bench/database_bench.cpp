#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/core/base/PPrint.h"
#include "engine/core/database/PLinkResolver.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/PTestObject.h"

using namespace VRDX;
using namespace VRDX::Testing;

namespace {

// Swallows the shut-down report of the databases a benchmark leaves behind.
class Silence : public PPrintfCallback {
public:
    Silence() : previous(getCallback()) { setCallback(this); }
    ~Silence() override { setCallback(previous); }
    void print(const char*) override {}

private:
    PPrintfCallback* previous;
};

// The engine runtime for the whole program: the benchmarks share it.
DatabaseRuntime& runtime() {
    static DatabaseRuntime instance;
    return instance;
}

void clearRegistry() {
    Silence silence;
    PLinkResolver::terminate();
    (void)PLinkResolver::initialize();
}

void BM_FindObject(benchmark::State& state) {
    runtime();
    const int count = (int)state.range(0);
    PDatabase* database = createTestDatabase("find.vrdx");
    std::vector<std::string> ids;
    char id[32];
    for (int i = 0; i < count; i++) {
        std::snprintf(id, sizeof(id), "object%d", i);
        ids.emplace_back(id);
        database->createObject<PTestObject>(id, nullptr);
    }
    std::mt19937 random(1973);
    std::vector<const char*> order;
    for (int i = 0; i < 4096; i++) {
        order.push_back(ids[random() % count].c_str());
    }
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(database->findObject(order[next++ & 4095]));
    }
    state.SetItemsProcessed(state.iterations());
    clearRegistry();
}
BENCHMARK(BM_FindObject)->Arg(100000);

// links links spread over databases databases: every object links to an object of the next database, as
// a file load requests them; the timed part is the loading steps that resolve them all, completions
// (and their dependency-closure walks) included.
void BM_CrossFileLinkResolution(benchmark::State& state) {
    runtime();
    const int databaseCount = (int)state.range(0);
    const int links = (int)state.range(1);
    const int perDatabase = links / databaseCount;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<PDatabase*> databases;
        char text[64];
        for (int d = 0; d < databaseCount; d++) {
            std::snprintf(text, sizeof(text), "db%d.vrdx", d);
            databases.push_back(createTestDatabase(text));
        }
        for (int d = 0; d < databaseCount; d++) {
            for (int k = 0; k < perDatabase; k++) {
                std::snprintf(text, sizeof(text), "o%d", k);
                PTestObject* object = databases[d]->createObject<PTestObject>(text, nullptr);
                std::snprintf(text, sizeof(text), "db%d.vrdx#o%d", (d + 1) % databaseCount, k);
                (void)PLinkResolver::requestLink<PTestObject>(object, text, &object->link);
            }
            databases[d]->markLoaded();
        }
        state.ResumeTiming();
        while (PLinkRequestBase* request = PLinkResolver::takePendingRequest(true)) {
            (void)PLinkResolver::resolveTakenRequest(request);
        }
        state.PauseTiming();
        clearRegistry();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * links);
}
BENCHMARK(BM_CrossFileLinkResolution)->Args({50, 10000})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
