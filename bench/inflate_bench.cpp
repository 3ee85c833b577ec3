// The engine's deflate decoder against zlib's and libdeflate's on the same gzip data: a scene-like text of
// several megabytes, a mesh-like binary and incompressible bytes (which zlib packs as stored blocks), decoded
// from memory (the decoder state driven directly, as the image loader does) and from a file through the gzip
// filter (as every reader of a .gz file sees it). The gzip trailer check's cost shows as the same deflate
// data decoded behind a zlib header, whose checksum the decoder does not read; the engine's CRC-32 runs
// against zlib's crc32 over the same bytes. Everything runs in interleaved rounds: the CRC-32s, then the three
// decoders side by side on each sample (beside a plain memcpy of the decoded bytes, the bound), then the file
// readers; each group prints its medians as ratios, the file readers' last.
// With arguments it runs one decoder alone on one sample instead, for a profiler (profileOne).

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchGzip.h"
#include "bench/BenchRounds.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/streams/PFileStream.h"
#include "engine/core/streams/PStreamHandle.h"
#include "engine/render/image/PCrc32.h"
#include "engine/render/image/PInflateState.h"
#include "engine/render/image/PUtilityInflate.h"
#include "testing/streams/TempFolder.h"

using namespace VRDX;

namespace {

const size_t SAMPLE_SIZE = 8u << 20;
const int SCENE = 0;
const int MESH = 1;
const int RANDOM = 2;
const int SAMPLE_COUNT = 3;
const char* const SAMPLE_NAMES[SAMPLE_COUNT] = {"scene", "mesh", "incompressible"};
const size_t ZLIB_HEADER_SIZE = 2;

// Scene nodes as the exporter writes them: tags, names with numbers, matrices of six-digit numbers.
std::string sceneText() {
    static const char* const kinds[] = {"PNodeTransform", "PNodeMesh", "PNodeLight", "PNodeCamera"};
    static const char* const parts[] = {"zombie_arm", "zombie_leg", "crate", "street_lamp", "car_door"};
    std::mt19937 random(1);
    std::string text = "<?xml version=\"1.0\"?>\n<SCENE name=\"zombies\">\n";
    char line[512];
    for (uint32_t node = 0; text.size() < SAMPLE_SIZE; node++) {
        snprintf(line, sizeof(line), "  <NODE type=\"%s\" id=\"node_%u\" name=\"%s_%02u\">\n    <MATRIX>",
                 kinds[random() % 4], node, parts[random() % 5], (unsigned)(random() % 40));
        text += line;
        for (int i = 0; i < 16; i++) {
            float value = i % 5 == 0 ? 1.0f : (float)((int)(random() % 20001) - 10000) / 10000.0f;
            snprintf(line, sizeof(line), i < 15 ? "%f " : "%f", value);
            text += line;
        }
        snprintf(line, sizeof(line), "</MATRIX>\n    <CHILD ref=\"#node_%u\"/>\n  </NODE>\n",
                 node + 1 + (unsigned)(random() % 8));
        text += line;
    }
    return text;
}

// Vertex records of a smooth surface with some noise (position, normal, texture coordinates) followed
// by triangle indices.
std::string meshBinary() {
    std::mt19937 random(2);
    std::string data;
    const size_t vertexBytes = SAMPLE_SIZE * 3 / 4;
    for (uint32_t vertex = 0; data.size() < vertexBytes; vertex++) {
        float u = (float)(vertex % 512) / 512.0f;
        float v = (float)(vertex / 512) / 512.0f;
        float noise = (float)(random() % 1000) / 100000.0f;
        float record[8] = {u * 10.0f, v * 10.0f, u * v + noise, 0.0f, 0.0f, 1.0f, u, v};
        data.append((const char*)record, sizeof(record));
    }
    for (uint32_t triangle = 0; data.size() < SAMPLE_SIZE; triangle++) {
        uint32_t corner = triangle / 2;
        uint16_t indices[3] = {(uint16_t)corner, (uint16_t)(corner + 1), (uint16_t)(corner + 512)};
        data.append((const char*)indices, sizeof(indices));
    }
    return data;
}

// Bytes no coder can shrink: zlib stores them as they are.
std::string randomBytes() {
    std::mt19937_64 random(3);
    std::string data(SAMPLE_SIZE, '\0');
    for (size_t i = 0; i + 8 <= data.size(); i += 8) {
        const uint64_t value = random();
        std::memcpy(data.data() + i, &value, 8);
    }
    return data;
}

struct Sample {
    std::string plain;
    std::string packed;
    std::string fileName;
    std::string zlibPacked;                     // the same deflate data behind a zlib header
};

// The samples and their .gz files, made once.
struct Samples {
    Samples() {
        PStringPool::get().initialize(10240);
        url = "file:" + folder.path;
        items[SCENE] = {sceneText(), "", "scene.vrdx.gz", ""};
        items[MESH] = {meshBinary(), "", "mesh.bin.gz", ""};
        items[RANDOM] = {randomBytes(), "", "random.bin.gz", ""};
        for (Sample& item : items) {
            item.packed = Bench::gzip(item.plain);
            item.zlibPacked = Bench::gzip(item.plain, true);
            folder.write(item.fileName, item.packed);
        }
    }

    Testing::TempFolder folder;
    std::string url;
    Sample items[SAMPLE_COUNT];
};

Samples& samples() {
    static Samples made;
    return made;
}

// CRC-32 of the decoded scene text: the engine's (folded where the processor allows, else slicing-by-8, and
// slicing-by-8 alone) against zlib's, in interleaved rounds, beside the engine's unchecked decode of the same
// bytes: the trailer check's own share of a decode.
void compareCrc() {
    const Sample& sample = samples().items[SCENE];
    const std::string& plain = sample.plain;
    const uint32_t expected = (uint32_t)crc32(0, (const Bytef*)plain.data(), (uInt)plain.size());
    bool same = true;
    std::string out(plain.size(), '\0');
    auto decoder = std::make_unique<PInflateState>();
    Bench::Rounds rounds;
    rounds.add("crc32 engine", [&] { same = same && crc32Update(0, plain.data(), plain.size()) == expected; });
    rounds.add("crc32 slicing-by-8",
               [&] { same = same && crc32Portable(0, plain.data(), plain.size()) == expected; });
    rounds.add("crc32 zlib", [&] {
        same = same && (uint32_t)crc32(0, (const Bytef*)plain.data(), (uInt)plain.size()) == expected;
    });
    rounds.add("scene decode, unchecked", [&] {
        const uint8_t* packed = (const uint8_t*)sample.zlibPacked.data();
        decoder->setInput(packed, packed + sample.zlibPacked.size());
        (void)decoder->begin(nullptr, [](PInflateState*) {});
        size_t delivered = 0;
        same = same && decoder->read(out.data(), out.size(), &delivered) && delivered == out.size() &&
               decoder->isFinished();
    });
    rounds.run(15);
    std::printf("CRC-32 of %zu bytes of scene text (folded: %s), medians of interleaved rounds:\n", plain.size(),
                hasCrc32Folding() ? "yes" : "no");
    if (!same || out != plain) {
        std::printf("  a CRC-32 or the decoded bytes differ from zlib's\n");
        return;
    }
    rounds.printRatio("crc32 engine", "crc32 zlib");
    rounds.printRatio("crc32 slicing-by-8", "crc32 zlib");
    rounds.printRatio("crc32 engine", "scene decode, unchecked");
}

enum FileRead { PIECES, WHOLE };

// A file stream wrapped by the gzip filter as the engine's readers read it: in READ_PIECE pieces into out, as
// a scene reader does, or whole into one new block, as the database loader does (readEntireStream: growing
// pieces, joined), which whole then holds. Answers how many bytes came.
size_t readEngineFile(const Sample& sample, FileRead how, std::string* out, PMemoryHolder* whole) {
    PStream* file = PFileStream::create(sample.fileName.c_str(), samples().url.c_str(), true);
    PStreamHandle stream(PUtilityInflate::openFilter(file));
    if (how == PIECES) {
        return Bench::readStream(stream.get(), out);
    }
    size_t size = 0;
    whole->reset(stream->readEntireStream(&size, false));
    return whole->get() != nullptr ? size : 0;
}

bool sameBytes(const Sample& sample, FileRead how, const std::string& out, const PMemoryHolder& whole) {
    if (how == PIECES) {
        return out.compare(0, sample.plain.size(), sample.plain) == 0;
    }
    return whole.get() != nullptr && std::memcmp(whole.get(), sample.plain.data(), sample.plain.size()) == 0;
}

enum Decoder { ENGINE, ZLIB, LIBDEFLATE, DECODER_COUNT };
const char* const DECODER_NAMES[DECODER_COUNT] = {"engine", "zlib", "libdeflate"};

// The three decoders on one sample, each decoding the whole of it into out and answering whether it decoded
// as it should. Checked: gzip data, each decoder checking the CRC-32 of what it decodes. Unchecked, the
// decoding alone: zlib and libdeflate on the raw deflate data, the engine on the same data behind a zlib
// header, whose Adler-32 it leaves unread. Every decoder reads the same buffer.
struct Decoders {
    Decoders(const Sample& sample, bool checked)
        : engineInput(checked ? sample.packed : sample.zlibPacked), checked(checked),
          peerInput((const uint8_t*)engineInput.data() + (checked ? 0 : ZLIB_HEADER_SIZE)),
          peerSize(engineInput.size() - (checked ? 0 : ZLIB_HEADER_SIZE)) {}
    ~Decoders() { libdeflate_free_decompressor(decompressor); }
    Decoders(const Decoders&) = delete;
    Decoders& operator=(const Decoders&) = delete;

    bool decode(Decoder which, std::string& out) {
        if (which == ENGINE) {
            const uint8_t* packed = (const uint8_t*)engineInput.data();
            decoder->setInput(packed, packed + engineInput.size());
            (void)decoder->begin(nullptr, [](PInflateState*) {});
            size_t delivered = 0;
            return decoder->read(out.data(), out.size(), &delivered) && delivered == out.size() &&
                   decoder->isFinished();
        }
        if (which == ZLIB) {
            z_stream stream = {};
            inflateInit2(&stream, checked ? 15 + 16 : -15);
            stream.next_in = (Bytef*)peerInput;
            stream.avail_in = (uInt)peerSize;
            stream.next_out = (Bytef*)out.data();
            stream.avail_out = (uInt)out.size();
            const bool ended = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.total_out == out.size();
            inflateEnd(&stream);
            return ended;
        }
        size_t done = 0;
        size_t used = 0;
        const libdeflate_result result =
            checked
                ? libdeflate_gzip_decompress(decompressor, peerInput, peerSize, out.data(), out.size(), &done)
                : libdeflate_deflate_decompress_ex(decompressor, peerInput, peerSize, out.data(), out.size(),
                                                   &used, &done);
        return result == LIBDEFLATE_SUCCESS && done == out.size();
    }

    const std::string& engineInput;
    const bool checked;
    const uint8_t* const peerInput;             // the peers: the raw deflate data behind the zlib header
    const size_t peerSize;
    std::unique_ptr<PInflateState> decoder = std::make_unique<PInflateState>();
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
};

// Interleaved rounds per sample: more for the incompressible bytes, whose rounds take a millisecond or so and
// so feel other programs' use of the memory most. Whole cycles of the decoders' balanced order (four
// contenders).
const int SAMPLE_ROUNDS[SAMPLE_COUNT] = {16, 16, 76};

// The three decoders on each sample in interleaved rounds, the engine's reading the whole output in one call,
// as a loader of a known size does. Checked: gzip data, each decoder checking the CRC-32 of what it decodes.
// Unchecked, the decoding alone: zlib and libdeflate on the raw deflate data, the engine on the same data
// behind a zlib header, whose Adler-32 it leaves unread. A plain memcpy of the decoded bytes into the same
// buffer runs beside them: the bound no decoder can pass, which stored blocks come close to.
void compareDecoders(bool checked) {
    std::printf("%s, medians of interleaved rounds:\n",
                checked ? "gzip in memory, CRC-32 checked" : "deflate in memory, unchecked");
    for (int which = 0; which < SAMPLE_COUNT; which++) {
        const Sample& sample = samples().items[which];
        Decoders run(sample, checked);
        const std::string& engineInput = run.engineInput;
        std::string out(sample.plain.size(), '\0');
        bool same = true;
        Bench::Rounds rounds;
        const std::string name = SAMPLE_NAMES[which];
        const std::function<void()> decoders[] = {[&] { same = run.decode(ENGINE, out) && same; },
                                                  [&] { same = run.decode(ZLIB, out) && same; },
                                                  [&] { same = run.decode(LIBDEFLATE, out) && same; }};
        // Each round starts with the contender's input read through once, as a loader that has just read
        // the file would have it, and the output buffer too: no decoder gains from another having used its
        // buffers last, nor loses by following the memcpy, whose large copy bypasses the caches and so
        // leaves the output buffer out of them.
        const auto warmPacked = [&] {
            Bench::touch(engineInput.data(), engineInput.size());
            Bench::touch(out.data(), out.size());
        };
        for (int i = 0; i < DECODER_COUNT; i++) {
            rounds.add(name + " " + DECODER_NAMES[i], decoders[i], warmPacked);
        }
        rounds.add(
            name + " memcpy", [&] { std::memcpy(out.data(), sample.plain.data(), out.size()); },
            [&] { Bench::touch(sample.plain.data(), sample.plain.size()); });
        // Each decoder follows each other contender equally often: on the incompressible bytes, whose decoding
        // is a copy as fast as the memory allows, whatever came just before (the memcpy above all) moves a
        // round's time by a tenth, which a plain rotation hands to one decoder more than to the others.
        rounds.runBalanced(SAMPLE_ROUNDS[which]);
        // The bytes of each decoder, once more after the rounds (the memcpy may have written them last).
        for (const std::function<void()>& decode : decoders) {
            std::memset(out.data(), 0, out.size());
            decode();
            same = same && out == sample.plain;
        }
        if (!same) {
            std::printf("  %s: a decoder's bytes differ from the original\n", name.c_str());
            continue;
        }
        rounds.printRatio(name + " engine", name + " zlib");
        rounds.printRatio(name + " engine", name + " libdeflate");
        rounds.printRatio(name + " engine", name + " memcpy");
        rounds.printRatio(name + " zlib", name + " memcpy");
    }
}

// The .gz files read through the file layer against zlib's file reader, in interleaved rounds: in READ_PIECE
// pieces, and whole (the engine's readEntireStream against zlib reading the same growing pieces into one
// buffer).
void compareFiles() {
    std::printf(".gz files, medians of interleaved rounds:\n");
    for (int which = 0; which < SAMPLE_COUNT; which++) {
        const Sample& sample = samples().items[which];
        const std::string path = samples().folder.path + "/" + sample.fileName;
        std::string out(sample.plain.size() + 1, '\0');
        PMemoryHolder whole;
        bool same = true;
        Bench::Rounds rounds;
        const std::string name = SAMPLE_NAMES[which];
        rounds.add(name + " engine pieces", [&] {
            same = same && readEngineFile(sample, PIECES, &out, &whole) == sample.plain.size();
        });
        rounds.add(name + " zlib pieces", [&] {
            same = same && Bench::readWithZlib(path.c_str(), &out) == sample.plain.size();
        });
        rounds.add(name + " engine whole", [&] {
            same = same && readEngineFile(sample, WHOLE, &out, &whole) == sample.plain.size();
        });
        rounds.add(name + " zlib whole", [&] {
            same = same && Bench::readWithZlib(path.c_str(), &out, true) == sample.plain.size();
        });
        rounds.run(SAMPLE_ROUNDS[which]);
        if (!same || !sameBytes(sample, PIECES, out, whole) || !sameBytes(sample, WHOLE, out, whole)) {
            std::printf("  %s: a reader's bytes differ from the original\n", name.c_str());
            continue;
        }
        rounds.printRatio(name + " engine pieces", name + " zlib pieces");
        rounds.printRatio(name + " engine whole", name + " zlib whole");
    }
}

// One decoder alone on one sample, for a profiler: inflate_bench <scene|mesh|incompressible> <gzip|raw>
// <engine|zlib|libdeflate> <times>.
int profileOne(char** arguments) {
    int sample = 0;
    int decoder = 0;
    while (sample < SAMPLE_COUNT && std::strcmp(arguments[0], SAMPLE_NAMES[sample]) != 0) {
        sample++;
    }
    while (decoder < DECODER_COUNT && std::strcmp(arguments[2], DECODER_NAMES[decoder]) != 0) {
        decoder++;
    }
    const int times = std::atoi(arguments[3]);
    if (sample == SAMPLE_COUNT || decoder == DECODER_COUNT || times <= 0) {
        std::printf("usage: inflate_bench [<sample> <gzip|raw> <engine|zlib|libdeflate> <times>]\n");
        return 1;
    }
    const Sample& item = samples().items[sample];
    Decoders run(item, std::strcmp(arguments[1], "gzip") == 0);
    std::string out(item.plain.size(), '\0');
    bool same = true;
    for (int i = 0; i < times; i++) {
        same = run.decode((Decoder)decoder, out) && same;
    }
    std::printf("%s %s %s: %d times, %s\n", arguments[0], arguments[1], arguments[2], times,
                same && out == item.plain ? "same bytes" : "the bytes differ");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5) {
        return profileOne(argv + 1);
    }
    samples();
    compareCrc();
    compareDecoders(true);
    compareDecoders(false);
    compareFiles();
    return 0;
}
