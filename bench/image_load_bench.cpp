// The engine's image loaders against their yardsticks: PNG decoding of large images from memory against
// libpng's on the same file (16-bit samples cut to 8 bits, rows bottom-up, as the engine holds them), and
// DDS and TGA loads from a file against a plain read of the same file through the same stream. The ratio
// of each pair's times is what to watch; deleting a loaded texture is outside every time. Then images of each
// colour type (16-bit and 8-bit ones whose rows all take one filter family or the encoder's choice) are
// decoded by the engine and by libpng, from files libpng wrote and from files ImageMagick's convert and
// Pillow wrote of the same kind of picture with their own filter choices (each row names the filter most of
// the file's rows take). Every pair runs in interleaved rounds and prints its medians as ratios.

#include <benchmark/benchmark.h>
#include <png.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "engine/core/streams/PFileStream.h"
#include "engine/core/streams/PStreamHandle.h"
#include "engine/render/data/PTexelFormat.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/image/PUtilityDDS.h"
#include "engine/render/image/PUtilityPNG.h"
#include "engine/render/image/PUtilityTGA.h"
#include "engine/render/image/tests/DdsTestWriter.h"
#include "engine/render/image/tests/PngTestFiles.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/process/ChildProcess.h"
#include "testing/render/RenderRecords.h"
#include "testing/streams/MemoryStream.h"
#include "testing/streams/TempFolder.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;

namespace {

const uint32_t SIDE = 2048;
const uint32_t LEVELS = 12; // the DDS files' mip chains, SIDE down to 1

// A picture rather than noise: smooth gradients with a little grain, which is what textures hold.
std::vector<uint8_t> picture(uint32_t width, uint32_t height, uint32_t channels, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> pixels((size_t)width * height * channels);
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            for (uint32_t c = 0; c < channels; c++) {
                const double wave = std::sin((x * (c + 1) + y * (3 - c % 3)) * 0.01) * 100.0 + 128.0;
                pixels[((size_t)y * width + x) * channels + c] =
                    (uint8_t)(wave + (double)(random() % 9) - 4.0);
            }
        }
    }
    return pixels;
}

std::vector<uint8_t> encodePicture(uint32_t side, int colourType, uint32_t channels) {
    std::vector<uint8_t> pixels = picture(side, side, channels, 1);
    std::vector<png_bytep> rows;
    for (uint32_t y = 0; y < side; y++) {
        rows.push_back(pixels.data() + (size_t)y * side * channels);
    }
    return Testing::encodePng({side, side, colourType, 8, false}, rows);
}

// The same picture with 16-bit samples (big-endian, as PNG stores them).
std::vector<uint8_t> picture16(uint32_t width, uint32_t height, uint32_t channels, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> pixels((size_t)width * height * channels * 2);
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            for (uint32_t c = 0; c < channels; c++) {
                const double wave = std::sin((x * (c + 1) + y * (3 - c % 3)) * 0.01) * 25000.0 + 32768.0;
                const uint32_t value = (uint32_t)(wave + (double)(random() % 257) - 128.0);
                uint8_t* at = &pixels[(((size_t)y * width + x) * channels + c) * 2];
                at[0] = (uint8_t)(value >> 8);
                at[1] = (uint8_t)value;
            }
        }
    }
    return pixels;
}

uint32_t channelsOf(int colourType) {
    return colourType == PNG_COLOR_TYPE_RGB          ? 3
           : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
           : colourType == PNG_COLOR_TYPE_RGBA       ? 4
                                                     : 1;
}

// A file of the given colour type and sample depth whose rows the encoder filters with the given filters
// (one of them for every row, or its choice among several).
std::vector<uint8_t> encodeKind(uint32_t side, int colourType, bool sixteen, int filters) {
    const uint32_t channels = channelsOf(colourType);
    std::vector<uint8_t> pixels =
        sixteen ? picture16(side, side, channels, 5) : picture(side, side, channels, 5);
    const size_t rowBytes = (size_t)side * channels * (sixteen ? 2 : 1);
    std::vector<png_bytep> rows;
    for (uint32_t y = 0; y < side; y++) {
        rows.push_back(pixels.data() + (size_t)y * rowBytes);
    }
    Testing::PngKind kind = {side, side, colourType, sixteen ? 16 : 8, false};
    kind.filters = filters;
    return Testing::encodePng(kind, rows);
}

// libpng decoding into the engine's texels: 16-bit samples cut to their high byte, RGB given alpha 128,
// rows bottom-up.
bool decodeWithLibpng(const std::vector<uint8_t>& file, std::vector<uint8_t>* image) {
    Testing::PngDetail::Reader reader = {&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, Testing::PngDetail::readBytes);
    png_read_info(png, info);
    if (png_get_bit_depth(png, info) == 16) {
        png_set_strip_16(png);
    }
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB) {
        png_set_filler(png, 128, PNG_FILLER_AFTER);
    }
    png_read_update_info(png, info);
    const uint32_t height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    image->resize(rowBytes * height);
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; y++) {
        rows[y] = image->data() + (size_t)(height - 1 - y) * rowBytes;
    }
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// What the engine's tests and loaders need: the render data records, a database and its runtime.
struct Engine {
    Engine() {
        Testing::registerRenderRecords();
        runtime = new Testing::DatabaseRuntime();
        database = Testing::createTestDatabase("bench");
    }
    Testing::DatabaseRuntime* runtime;
    PDatabase* database;
};

Engine& engine() {
    static Engine instance;
    return instance;
}

const std::vector<uint8_t>& pngFile(int colourType) {
    static const std::vector<uint8_t> rgba = encodePicture(SIDE, PNG_COLOR_TYPE_RGBA, 4);
    static const std::vector<uint8_t> rgb = encodePicture(SIDE, PNG_COLOR_TYPE_RGB, 3);
    return colourType == PNG_COLOR_TYPE_RGBA ? rgba : rgb;
}

// The large pictures, engine against libpng (the RGB rows filled to RGBA as the engine holds them).
void compareLarge() {
    PDatabase* database = engine().database;
    std::vector<uint8_t> image((size_t)SIDE * SIDE * 4);
    POwner<PObject> texture;
    std::unique_ptr<Testing::MemoryStream> stream;
    Bench::Rounds rounds;
    for (const int colourType : {PNG_COLOR_TYPE_RGBA, PNG_COLOR_TYPE_RGB}) {
        const std::vector<uint8_t>& file = pngFile(colourType);
        const std::string name = colourType == PNG_COLOR_TYPE_RGBA ? "RGBA" : "RGB";
        auto bytes = std::make_shared<std::string>(file.begin(), file.end());
        rounds.add(
            name + " engine",
            [&, database] {
                texture.reset(PUtilityPNG::loadTexture(stream.get(), database));
                Bench::mustSucceed(texture != nullptr);
            },
            [&, bytes] {
                texture.reset(nullptr);
                stream = std::make_unique<Testing::MemoryStream>(*bytes);
            });
        rounds.add(name + " libpng", [pngBytes = &file, &image] {
            Testing::PngDetail::Reader reader = {pngBytes, 0};
            png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
            png_infop info = png_create_info_struct(png);
            if (setjmp(png_jmpbuf(png))) {
                png_destroy_read_struct(&png, &info, nullptr);
                Bench::mustSucceed(false);
            }
            png_set_read_fn(png, &reader, Testing::PngDetail::readBytes);
            png_read_info(png, info);
            if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB) {
                png_set_filler(png, 128, PNG_FILLER_AFTER);
            }
            png_read_update_info(png, info);
            std::vector<png_bytep> rows(SIDE);
            for (uint32_t y = 0; y < SIDE; y++) {
                rows[y] = image.data() + (size_t)(SIDE - 1 - y) * SIDE * 4;
            }
            png_read_image(png, rows.data());
            png_destroy_read_struct(&png, &info, nullptr);
            benchmark::DoNotOptimize(image.data());
        });
    }
    rounds.run(11);
    texture.reset(nullptr);
    std::printf("PNG %ux%u, medians of interleaved rounds:\n", SIDE, SIDE);
    rounds.printRatio("RGBA engine", "RGBA libpng");
    rounds.printRatio("RGB engine", "RGB libpng");
}

// DDS and TGA files on disk; the loads and the plain reads open them through the engine's file stream.
struct ImageFiles {
    ImageFiles() {
        const uint64_t dxtBytes = PTexture::computeImageOffset(TEXEL_DXT5, SIDE, SIDE, 1, LEVELS);
        const std::vector<uint8_t> blocks = picture((uint32_t)dxtBytes, 1, 1, 2);
        write("dxt5.dds", Testing::writeDds({SIDE, SIDE, 0, LEVELS, false, Testing::DDS_DXT5}, blocks));
        const uint64_t rgbaBytes = PTexture::computeImageOffset(TEXEL_U8X4, SIDE, SIDE, 1, LEVELS);
        const std::vector<uint8_t> texels = picture((uint32_t)(rgbaBytes / 4), 1, 4, 3);
        write("rgba.dds", Testing::writeDds({SIDE, SIDE, 0, LEVELS, false, Testing::DDS_A8B8G8R8}, texels));
        for (uint32_t depth : {24u, 32u}) {
            std::vector<uint8_t> tga = {0,
                                        0,
                                        2,
                                        0,
                                        0,
                                        0,
                                        0,
                                        0,
                                        0,
                                        0,
                                        0,
                                        0,
                                        (uint8_t)SIDE,
                                        (uint8_t)(SIDE >> 8),
                                        (uint8_t)SIDE,
                                        (uint8_t)(SIDE >> 8),
                                        (uint8_t)depth,
                                        0};
            const std::vector<uint8_t> pixels = picture(SIDE, SIDE, depth / 8, 4);
            tga.insert(tga.end(), pixels.begin(), pixels.end());
            write(join("true", depth, ".tga"), tga);
        }
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        folder.write(name, std::string(bytes.begin(), bytes.end()));
    }
    std::string url() const { return "file:" + folder.path; }

    Testing::TempFolder folder;
};

const ImageFiles& imageFiles() {
    static ImageFiles files;
    return files;
}

const char* const FILE_NAMES[] = {"dxt5.dds", "rgba.dds", "true24.tga", "true32.tga"};

// Each file loaded by its loader against a plain read of it through the same stream.
void compareFileLoads() {
    PDatabase* database = engine().database;
    const std::string url = imageFiles().url();
    std::vector<uint8_t> buffer(64u << 20);
    POwner<PObject> texture;
    Bench::Rounds rounds;
    for (int i = 0; i < 4; i++) {
        const char* name = FILE_NAMES[i];
        const bool dds = i < 2;
        rounds.add(
            std::string(name) + " load",
            [&, name, dds] {
                PStreamHandle stream(PFileStream::create(name, url.c_str(), true));
                texture.reset(dds ? PUtilityDDS::loadTexture(stream.get(), database)
                                  : PUtilityTGA::loadTexture(stream.get(), database));
                Bench::mustSucceed(texture != nullptr);
            },
            [&] { texture.reset(nullptr); });
        rounds.add(std::string(name) + " read", [&, name] {
            PStreamHandle stream(PFileStream::create(name, url.c_str(), true));
            Bench::mustSucceed(stream->read(buffer.data(), buffer.size()) > 0);
            stream.reset(nullptr);
            benchmark::DoNotOptimize(buffer.data());
        });
    }
    rounds.run(15);
    texture.reset(nullptr);
    std::printf("DDS and TGA files, medians of interleaved rounds:\n");
    for (const char* name : FILE_NAMES) {
        rounds.printRatio(std::string(name) + " load", std::string(name) + " read");
    }
}

// One file decoded by the engine and by libpng in interleaved rounds; the texels must agree.
void compareDecodes(const std::string& name, const std::vector<uint8_t>& file) {
    PDatabase* database = engine().database;
    const std::string bytes(file.begin(), file.end());
    std::vector<uint8_t> expected;
    std::vector<uint8_t> image;
    bool same = decodeWithLibpng(file, &expected);
    Testing::MemoryStream* stream = nullptr;
    PTexture* loaded = nullptr;
    // Each texture is compared and freed before the next load, outside the timed part.
    auto check = [&] {
        same = same && loaded != nullptr &&
               std::memcmp(loaded->getImageData(0), expected.data(), expected.size()) == 0;
        delete loaded;
        loaded = nullptr;
        delete stream;
        stream = nullptr;
    };
    bool first = true;
    Bench::Rounds rounds;
    rounds.add(
        name + " engine",
        [&] { loaded = static_cast<PTexture*>(PUtilityPNG::loadTexture(stream, database)); },
        [&] {
            if (!first) {
                check();
            }
            first = false;
            stream = new Testing::MemoryStream(bytes);
        });
    rounds.add(name + " libpng", [&] { same = decodeWithLibpng(file, &image) && same; });
    rounds.run(11);
    check();
    if (!same || image != expected) {
        std::printf("  %s: the engine's texels differ from libpng's\n", name.c_str());
        return;
    }
    rounds.printRatio(name + " engine", name + " libpng");
}

const uint32_t KIND_SIDE = 1024;

const struct {
    int colourType;
    const char* name;
} COLOUR_TYPES[] = {{PNG_COLOR_TYPE_GRAY, "grey"},
                    {PNG_COLOR_TYPE_GRAY_ALPHA, "grey+alpha"},
                    {PNG_COLOR_TYPE_RGB, "RGB"},
                    {PNG_COLOR_TYPE_RGBA, "RGBA"}};

// Files libpng wrote, of each colour type: 16-bit and 8-bit ones of each filter family alone (each family
// is its own unfilter loop, and 16-bit samples make pixels of 2, 4, 6 and 8 bytes) and of the encoder's choice.
void compareKinds() {
    const struct {
        bool sixteen;
        int filters;
        const char* name;
    } families[] = {{true, PNG_FILTER_SUB, " 16-bit Sub"},       {true, PNG_FILTER_UP, " 16-bit Up"},
                    {true, PNG_FILTER_AVG, " 16-bit Average"},   {true, PNG_FILTER_PAETH, " 16-bit Paeth"},
                    {true, PNG_ALL_FILTERS, " 16-bit adaptive"}, {false, PNG_FILTER_NONE, " 8-bit None"},
                    {false, PNG_FILTER_SUB, " 8-bit Sub"},       {false, PNG_FILTER_UP, " 8-bit Up"},
                    {false, PNG_FILTER_AVG, " 8-bit Average"},   {false, PNG_FILTER_PAETH, " 8-bit Paeth"},
                    {false, PNG_ALL_FILTERS, " 8-bit adaptive"}};
    std::printf("PNG %ux%u written by libpng, by kind, medians of interleaved rounds:\n", KIND_SIDE, KIND_SIDE);
    for (const auto& family : families) {
        for (const auto& type : COLOUR_TYPES) {
            compareDecodes(std::string(type.name) + family.name,
                           encodeKind(KIND_SIDE, type.colourType, family.sixteen, family.filters));
        }
    }
}

// The filter family most rows of a file use, for the rows' names: the image data inflated with zlib (a file
// without interlacing, as the corpora are).
std::string mainFilter(const std::vector<uint8_t>& file) {
    std::vector<uint8_t> compressed;
    size_t at = 8;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pixelBits = 0;
    while (at + 12 <= file.size()) {
        const uint32_t length = (uint32_t)file[at] << 24 | (uint32_t)file[at + 1] << 16 |
                                (uint32_t)file[at + 2] << 8 | file[at + 3];
        if (length > file.size() - at - 12) {
            break;
        }
        const uint8_t* data = file.data() + at + 8;
        if (std::memcmp(file.data() + at + 4, "IHDR", 4) == 0 && length >= 13) {
            width = (uint32_t)data[0] << 24 | (uint32_t)data[1] << 16 | (uint32_t)data[2] << 8 | data[3];
            height = (uint32_t)data[4] << 24 | (uint32_t)data[5] << 16 | (uint32_t)data[6] << 8 | data[7];
            pixelBits = data[8] * channelsOf(data[9]);
        } else if (std::memcmp(file.data() + at + 4, "IDAT", 4) == 0) {
            compressed.insert(compressed.end(), data, data + length);
        }
        at += 12 + (size_t)length;
    }
    const size_t rowBytes = 1 + ((size_t)width * pixelBits + 7) / 8;
    std::vector<uint8_t> raw(rowBytes * height);
    uLongf rawSize = (uLongf)raw.size();
    if (raw.empty() || uncompress(raw.data(), &rawSize, compressed.data(), (uLong)compressed.size()) != Z_OK ||
        rawSize != raw.size()) {
        return "unknown filters";
    }
    size_t counts[5] = {};
    for (uint32_t y = 0; y < height; y++) {
        counts[raw[(size_t)y * rowBytes] % 5]++;
    }
    const char* const names[5] = {"None", "Sub", "Up", "Average", "Paeth"};
    const size_t most = (size_t)(std::max_element(counts, counts + 5) - counts);
    return join(names[most], " ", counts[most] * 100 / height, "%");
}

// Files other encoders write from the same pictures, made in a temporary folder by running them; a corpus
// whose program is missing or fails is named as not made.
struct Encoder {
    const char* name;
    std::string program;
    // The arguments that turn raw samples of the kind into the PNG file.
    std::function<std::vector<std::string>(const char* raw, const char* png, int colourType, bool sixteen)>
        arguments;
    bool sixteenToo;
};

const char* const PILLOW_SCRIPT = "import sys\n"
                                  "from PIL import Image\n"
                                  "side = int(sys.argv[4])\n"
                                  "data = open(sys.argv[1], 'rb').read()\n"
                                  "Image.frombytes(sys.argv[3], (side, side), data).save(sys.argv[2])\n";

// ImageMagick's names of raw samples, by PNG colour type.
const char* const MAGICK_RAW[] = {"gray", "", "rgb", "", "graya", "", "rgba"};

void compareCorpora() {
    const Encoder encoders[] = {
        {"ImageMagick", "convert",
         [](const char* raw, const char* png, int colourType, bool sixteen) {
             const std::string side = join(KIND_SIDE, "x", KIND_SIDE);
             return std::vector<std::string>{"-size", side, "-depth", sixteen ? "16" : "8", "-endian", "MSB",
                                             join(MAGICK_RAW[colourType], ":", raw),
                                             "-define", join("png:color-type=", colourType),
                                             "-define", sixteen ? "png:bit-depth=16" : "png:bit-depth=8",
                                             join("png:", png)};
         },
         true},
        // Debian's interpreter, which the python3-pil package serves.
        {"Pillow", "/usr/bin/python3",
         [](const char* raw, const char* png, int colourType, bool) {
             const char* mode = colourType == PNG_COLOR_TYPE_GRAY         ? "L"
                                : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? "LA"
                                : colourType == PNG_COLOR_TYPE_RGB        ? "RGB"
                                                                          : "RGBA";
             return std::vector<std::string>{"-c", PILLOW_SCRIPT, raw, png, mode, join(KIND_SIDE)};
         },
         false},
    };
    Testing::TempFolder folder;
    for (const Encoder& encoder : encoders) {
        std::printf("PNG %ux%u written by %s with its own filter choice, medians of interleaved rounds:\n",
                    KIND_SIDE, KIND_SIDE, encoder.name);
        for (const bool sixteen : {false, true}) {
            if (sixteen && !encoder.sixteenToo) {
                continue;
            }
            for (const auto& type : COLOUR_TYPES) {
                const uint32_t channels = channelsOf(type.colourType);
                const std::vector<uint8_t> samples = sixteen ? picture16(KIND_SIDE, KIND_SIDE, channels, 7)
                                                             : picture(KIND_SIDE, KIND_SIDE, channels, 7);
                const std::string raw = folder.write("samples.raw", std::string(samples.begin(), samples.end()));
                const std::string png = folder.path + "/picture.png";
                std::remove(png.c_str());
                Testing::ChildProcess child;
                const bool made =
                    child.start(encoder.program, encoder.arguments(raw.c_str(), png.c_str(), type.colourType, sixteen),
                                folder.path, folder.path + "/home", folder.path + "/encoder.log") &&
                    child.waitAtMost(6000) && child.exitCode == 0;
                const std::string bytes = folder.read("picture.png");
                if (!made || bytes.empty()) {
                    std::printf("  %s corpus not made: %s did not write a file (%s)\n", encoder.name,
                                encoder.program.c_str(), child.firstLine().c_str());
                    break;
                }
                const std::vector<uint8_t> file(bytes.begin(), bytes.end());
                compareDecodes(join(encoder.name, " ", type.name, sixteen ? " 16-bit " : " 8-bit ", mainFilter(file)),
                               file);
            }
        }
    }
}

} // namespace

int main() {
    compareLarge();
    compareFileLoads();
    compareKinds();
    compareCorpora();
    return 0;
}
