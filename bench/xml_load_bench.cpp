// Reading a synthetic XML scene of a few MB, written by the engine's XML writer (20,000 linked objects,
// some with user data, and float and integer data blocks), from memory: the engine's load into a
// database, the same text only walked by its XML reader, and TinyXML and pugixml parsing the same text
// into their document trees (the yardsticks; the engine never uses them), and pugixml's parse followed by
// the conversion of every data value with std::from_chars (the peer of the reader walk, which converts
// them: the standard library's fastest locale-free conversion, as a good engineer would call it; both
// must yield the same values, bit for bit, or the program fails). Every contender's time runs from
// the text to the freed result: the database is deleted inside the engine's time as the peers' documents
// are freed inside theirs. All run in interleaved rounds, in the CPU time of the thread that does the work;
// the last lines are the engine's times as ratios of each peer's. The engine reads the text through a stream
// over the scene's bytes in place, as it reads a file through the system's read: one copy of the text
// into the stream's buffer, as pugixml's load_buffer copies it once into its own.

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "bench/SyntheticScene.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PXMLParser.h"
#include "engine/core/streams/PStream.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/PTestDataObject.h"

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

// A read-only stream over bytes held elsewhere, which it neither copies nor records: what a file stream
// does with the system's read, with the page cache in memory.
class TextStream : public PStream {
public:
    explicit TextStream(const std::string& text) : PStream("memory", "mem:", 65536, 0), text(text) {
        setStatus(PE_NO_ERROR);
    }

    size_t rawRead(void* destination, size_t n) override {
        const size_t count = std::min(n, text.size() - position);
        std::memcpy(destination, text.data() + position, count);
        position += count;
        return count;
    }
    bool rawSeek(int64_t n) override {
        if (n < 0 || (uint64_t)n > text.size() - position) {
            return false;
        }
        position += (size_t)n;
        return true;
    }
    bool rawWrite(const void*, size_t) override { return false; }
    bool rawClose() override { return true; }
    bool isOpen() const override { return true; }
    bool rawOpen(const char*, const char*, bool) override { return false; }
    int64_t rawBytesLeft() const override { return (int64_t)(text.size() - position); }

private:
    const std::string& text;
    size_t position = 0;
};

// The engine's load into a database, then its delete. Aborts when the scene did not load.
void engineLoad(const Scene& file) {
    PDatabase* database = createTestDatabase("bench-load.vrdx");
    TextStream stream(file.text);
    database->getLock().lockWrite();
    const PResult result = database->loadFromStream(&stream);
    database->unlock();
    Bench::mustSucceed(result == PE_NO_ERROR && database->findObject("object0") != nullptr);
    Bench::mustSucceed(PLinkResolver::deleteDatabase(database->getId()));
}

// The codec alone: every element reported with its attributes, every data value converted, no objects
// made. collected, when given, receives every block's values (outside the timed rounds).
void engineReaderWalk(const Scene& file, std::vector<uint8_t>& values, std::string* collected = nullptr) {
    TextStream stream(file.text);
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
        } else if (reader.getCurrentElement() == &PTestDataObject::valuesType && dataType != nullptr) {
            Bench::mustSucceed(reader.readValues(dataType, values.data(), (uint32_t)count));
            if (collected != nullptr) {
                collected->append((const char*)values.data(), (size_t)count * dataType->totalBytes);
            }
        }
    }
    Bench::mustSucceed(reader.getReadResult() == PE_NO_ERROR && elements == file.elements);
    benchmark::DoNotOptimize(values.data());
}

void tinyXMLParse(const Scene& file) {
    TiXmlDocument document;
    document.Parse(file.text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    Bench::mustSucceed(!document.Error() && document.RootElement() != nullptr);
    benchmark::DoNotOptimize(document.RootElement());
}

// pugixml's DOM parse of the same text from a buffer it owns, as its fastest documented road allows
// (parse_default; the copy of the text is inside the time, as the engine reads from its stream).
void pugixmlParse(const Scene& file) {
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(file.text.data(), file.text.size());
    Bench::mustSucceed((bool)result && !document.document_element().empty());
    benchmark::DoNotOptimize(document.document_element().name());
}

// Converts the whitespace-separated numbers of text into values of the block's type with std::from_chars;
// the bytes written, or 0 when a value does not convert or does not fit.
size_t convertValues(const char* text, const PDataTypeInfo* type, std::vector<uint8_t>& values) {
    const char* at = text;
    const char* last = text + std::strlen(text);
    const bool floats = type->baseTypeId == DATA_TYPE_FLOAT;
    size_t bytes = 0;
    for (;;) {
        while (at < last && (*at == ' ' || *at == '\n' || *at == '\t' || *at == '\r')) {
            at++;
        }
        if (at == last) {
            return bytes;
        }
        if (bytes + 4 > values.size()) {
            return 0;
        }
        std::from_chars_result parsed;
        if (floats) {
            float value = 0.0f;
            parsed = std::from_chars(at, last, value);
            std::memcpy(&values[bytes], &value, 4);
        } else {
            uint32_t value = 0;
            parsed = std::from_chars(at, last, value);
            std::memcpy(&values[bytes], &value, 4);
        }
        if (parsed.ec != std::errc()) {
            return 0;
        }
        at = parsed.ptr;
        bytes += 4;
    }
}

// pugixml's parse, then every data block's values converted. collected as for the reader walk.
void pugixmlValues(const Scene& file, std::vector<uint8_t>& values, std::string* collected = nullptr) {
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(file.text.data(), file.text.size());
    Bench::mustSucceed((bool)result);
    std::vector<pugi::xml_node> pending = {document.document_element()};
    uint32_t blocks = 0;
    while (!pending.empty()) {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        if (std::strcmp(node.name(), "TESTDATA") == 0) {
            const PDataTypeInfo* type = getDataTypeInfo(getDataTypeId(node.attribute("dataType").value()));
            Bench::mustSucceed(type != nullptr && type->componentSize == 4);
            const size_t bytes = convertValues(node.child("TESTDATAVALUES").child_value(), type, values);
            Bench::mustSucceed(bytes == (size_t)node.attribute("elementCount").as_uint() * type->totalBytes);
            if (collected != nullptr) {
                collected->append((const char*)values.data(), bytes);
            }
            blocks++;
            continue;
        }
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling()) {
            if (child.type() == pugi::node_element) {
                pending.push_back(child);
            }
        }
    }
    Bench::mustSucceed(blocks == FLOAT_BLOCKS + INTEGER_BLOCKS);
    benchmark::DoNotOptimize(values.data());
}

} // namespace

int main(int argc, char** argv) {
    const Scene& file = scene();
    std::vector<uint8_t> values(FLOATS_PER_BLOCK * sizeof(float));
    // "xml_load_bench load|walk [times]": only that contender, for a profiler; "xml_load_bench text": the
    // scene's text on the standard output.
    if (argc >= 2) {
        const std::string only = argv[1];
        const int times = argc >= 3 ? std::atoi(argv[2]) : 200;
        for (int i = 0; i < times; i++) {
            if (only == "load") {
                engineLoad(file);
            } else if (only == "walk") {
                engineReaderWalk(file, values);
            }
        }
        if (only == "text") {
            std::fwrite(file.text.data(), 1, file.text.size(), stdout);
        }
        return 0;
    }
    Bench::Rounds rounds;
    rounds.add("engine load + delete", [&] { engineLoad(file); });
    rounds.add("engine reader walk", [&] { engineReaderWalk(file, values); });
    rounds.add("TinyXML parse + free", [&] { tinyXMLParse(file); });
    rounds.add("pugixml parse + free", [&] { pugixmlParse(file); });
    rounds.add("pugixml + from_chars values", [&] { pugixmlValues(file, values); });
    rounds.run(21);
    std::string engineValues;
    std::string peerValues;
    engineReaderWalk(file, values, &engineValues);
    pugixmlValues(file, values, &peerValues);
    if (engineValues.empty() || engineValues != peerValues) {
        std::printf("  the reader and from_chars converted different values\n");
        return 1;
    }
    std::printf("a %.2f MB XML scene of %llu elements:\n", (double)file.text.size() / 1e6,
                (unsigned long long)file.elements);
    rounds.printRatio("engine reader walk", "pugixml + from_chars values");
    rounds.printRatio("engine reader walk", "pugixml parse + free");
    rounds.printRatio("engine load + delete", "TinyXML parse + free");
    rounds.printRatio("engine load + delete", "pugixml parse + free");
    return 0;
}
