// Reading a synthetic XML scene of a few MB, written by the engine's XML writer (20,000 linked objects,
// some with user data, and float and integer data blocks), from memory: the engine's load into a
// database, the same text only walked by its XML reader, and TinyXML and pugixml parsing the same text
// into their document trees (the yardsticks, measured first; the engine never uses them). The engine's
// rows carry their time as ratios of each peer's: vs_tinyxml and vs_pugixml. BM_LoadVersusPeers runs the
// engine's load and both peers side by side, one of each per round in rotating order, and gives the
// ratios of the medians, in the CPU time of the thread that does the work: the machine is shared, so only
// figures taken together compare, and time spent waiting for a processor is left out.

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include <cstdint>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/SyntheticScene.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PXMLParser.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/PTestDataObject.h"
#include "testing/streams/MemoryStream.h"

using namespace VRDX;
using namespace VRDX::Testing;

namespace {

const uint32_t OBJECTS = 20000;
const uint32_t USER_DATA_EVERY = 10;
const uint32_t FLOAT_BLOCKS = 20;
const uint32_t FLOATS_PER_BLOCK = 8192;
const uint32_t INTEGER_BLOCKS = 10;
const uint32_t INTEGERS_PER_BLOCK = 8192;

struct Scene {
    std::string text;
    uint64_t elements = 0;
};

Scene makeScene() {
    Bench::startSceneRuntime();

    PDatabase* database = createTestDatabase("bench-source.vrdx");
    const uint64_t userData = Bench::addObjectChain(database, OBJECTS, USER_DATA_EVERY,
                                                    [](uint32_t i) { return (int32_t)(i * 2654435761u); });
    Bench::addBlocks<float>(database, "floats", FLOAT_BLOCKS, DATA_TYPE_FLOAT4, FLOATS_PER_BLOCK / 4,
                            [](uint32_t b, uint32_t i) { return (float)i * 0.37f - (float)b * 11.5f; });
    Bench::addBlocks<uint32_t>(database, "indices", INTEGER_BLOCKS, DATA_TYPE_UINT, INTEGERS_PER_BLOCK,
                               [](uint32_t, uint32_t i) { return i * 7919u % 65536u; });
    Scene scene;
    if (saveToBytes(database, false, &scene.text) != PE_NO_ERROR) {
        std::abort();
    }
    (void)PLinkResolver::deleteDatabase(database->getId());

    // The declaration, VRDXFILE, the database element, two TYPEINFO and two LIBRARY elements; the objects
    // with their user data; each block with its values element.
    scene.elements = 7 + OBJECTS + userData + 2ull * (FLOAT_BLOCKS + INTEGER_BLOCKS);
    return scene;
}

const Scene& scene() {
    static const Scene made = makeScene();
    return made;
}

// Seconds per iteration of each peer, set by the peers' runs.
double tinyXMLSeconds = 0;
double pugixmlSeconds = 0;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void report(benchmark::State& state, double seconds, double* peer = nullptr) {
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)scene().text.size());
    state.counters["MB"] = (double)scene().text.size() / 1e6;
    const double perIteration = seconds / (double)state.iterations();
    if (peer != nullptr) {
        *peer = perIteration;
        return;
    }
    if (tinyXMLSeconds > 0) {
        state.counters["vs_tinyxml"] = perIteration / tinyXMLSeconds;
    }
    if (pugixmlSeconds > 0) {
        state.counters["vs_pugixml"] = perIteration / pugixmlSeconds;
    }
}

void BM_EngineLoad(benchmark::State& state) {
    const Scene& file = scene();
    double seconds = 0;
    for (auto _ : state) {
        const double start = now();
        PDatabase* database = createTestDatabase("bench-load.vrdx");
        const PResult result = loadFromBytes(database, file.text, 65536);
        seconds += now() - start;
        state.PauseTiming();
        if (result != PE_NO_ERROR || database->findObject("object0") == nullptr) {
            state.SkipWithError("the scene did not load");
        }
        (void)PLinkResolver::deleteDatabase(database->getId());
        state.ResumeTiming();
    }
    report(state, seconds);
}

// The codec alone: every element reported with its attributes, every data value converted, no objects
// made.
void BM_EngineReaderWalk(benchmark::State& state) {
    const Scene& file = scene();
    std::vector<uint8_t> values(FLOATS_PER_BLOCK * sizeof(float));
    const double start = now();
    for (auto _ : state) {
        MemoryStream stream(file.text, 65536);
        PXMLParser reader(&stream, nullptr);
        uint64_t elements = reader.readHeader() == PE_NO_ERROR ? 2 : 0;
        const PDataTypeInfo* dataType = nullptr;
        int32_t count = 0;
        while (reader.nextElement(false)) {
            elements++;
            const char* name = nullptr;
            if (reader.getCurrentElement() == &PTestDataObject::staticType &&
                reader.readStringAttribute(PTestDataObject::attributeDataType, &name) &&
                reader.getAttribute(PTestDataObject::attributeElementCount, &count)) {
                dataType = getDataTypeInfo(getDataTypeId(name));
            } else if (reader.getCurrentElement() == &PTestDataObject::valuesType && dataType != nullptr &&
                       reader.readValues(dataType, values.data(), (uint32_t)count) != PE_NO_ERROR) {
                state.SkipWithError("the values did not read");
            }
        }
        if (reader.getReadResult() != PE_NO_ERROR || elements != file.elements) {
            state.SkipWithError("the walk did not meet every element");
        }
        benchmark::DoNotOptimize(values.data());
    }
    report(state, now() - start);
}

void BM_TinyXMLParse(benchmark::State& state) {
    const Scene& file = scene();
    const double start = now();
    for (auto _ : state) {
        TiXmlDocument document;
        document.Parse(file.text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
        if (document.Error() || document.RootElement() == nullptr) {
            state.SkipWithError(document.ErrorDesc());
        }
        benchmark::DoNotOptimize(document.RootElement());
    }
    report(state, now() - start, &tinyXMLSeconds);
}

// pugixml's DOM parse of the same text from a buffer it owns, as its fastest documented road allows
// (parse_default; the copy of the text is inside the time, as the engine reads from its stream).
void BM_PugixmlParse(benchmark::State& state) {
    const Scene& file = scene();
    const double start = now();
    for (auto _ : state) {
        pugi::xml_document document;
        const pugi::xml_parse_result result = document.load_buffer(file.text.data(), file.text.size());
        if (!result || document.document_element().empty()) {
            state.SkipWithError(result.description());
        }
        benchmark::DoNotOptimize(document.document_element().name());
    }
    report(state, now() - start, &pugixmlSeconds);
}

double threadSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each contender times itself: the peers parse into a document and free it, as their own rows do; the
// engine's database is deleted outside its time, as in BM_EngineLoad. Seconds, or a negative number when
// the parse or load failed.
void BM_LoadVersusPeers(benchmark::State& state) {
    const Scene& file = scene();
    const int rounds = 21;
    std::vector<double> times[3];
    const std::function<double()> contenders[3] = {
        [&] {
            const double start = threadSeconds();
            TiXmlDocument document;
            document.Parse(file.text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
            const bool parsed = !document.Error() && document.RootElement() != nullptr;
            document.Clear();
            return parsed ? threadSeconds() - start : -1.0;
        },
        [&] {
            const double start = threadSeconds();
            bool parsed = false;
            {
                pugi::xml_document document;
                parsed = (bool)document.load_buffer(file.text.data(), file.text.size()) &&
                         !document.document_element().empty();
            }
            return parsed ? threadSeconds() - start : -1.0;
        },
        [&] {
            const double start = threadSeconds();
            PDatabase* database = createTestDatabase("bench-load.vrdx");
            const bool loaded = loadFromBytes(database, file.text, 65536) == PE_NO_ERROR;
            const double seconds = threadSeconds() - start;
            (void)PLinkResolver::deleteDatabase(database->getId());
            return loaded ? seconds : -1.0;
        },
    };
    for (auto _ : state) {
        for (int round = 0; round < rounds; round++) {
            for (int i = 0; i < 3; i++) {
                const int which = (round + i) % 3;
                const double seconds = contenders[which]();
                if (seconds < 0) {
                    state.SkipWithError("a parse or load failed");
                    return;
                }
                times[which].push_back(seconds);
            }
        }
    }
    const double engine = median(times[2]);
    state.counters["tinyxml_ms"] = median(times[0]) * 1e3;
    state.counters["pugixml_ms"] = median(times[1]) * 1e3;
    state.counters["engine_ms"] = engine * 1e3;
    state.counters["vs_tinyxml"] = engine / median(times[0]);
    state.counters["vs_pugixml"] = engine / median(times[1]);
}

} // namespace

BENCHMARK(BM_TinyXMLParse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineReaderWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadVersusPeers)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
