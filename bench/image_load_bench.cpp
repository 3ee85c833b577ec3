// The engine's image loaders against their yardsticks: PNG decoding of large images from memory against
// libpng's on the same file (16-bit samples cut to 8 bits, rows bottom-up, as the engine holds them), and
// DDS and TGA loads from a file against a plain read of the same file through the same stream. The ratio
// of each pair's times is what to watch; deleting a loaded texture is outside every time. Then images of each
// colour type (16-bit ones, and 8-bit ones whose rows all take one filter family or the encoder's choice) are
// decoded by the engine and by libpng. Every pair runs in interleaved rounds and prints its medians as ratios.

#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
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

// Each kind decoded by the engine and by libpng in interleaved rounds; the texels must agree.
void compareKinds() {
    const uint32_t side = 1024;
    const struct {
        int colourType;
        const char* name;
    } types[] = {{PNG_COLOR_TYPE_GRAY, "grey"},
                 {PNG_COLOR_TYPE_GRAY_ALPHA, "grey+alpha"},
                 {PNG_COLOR_TYPE_RGB, "RGB"},
                 {PNG_COLOR_TYPE_RGBA, "RGBA"}};
    PDatabase* database = engine().database;
    // 16-bit files with the encoder's choice of filters; 8-bit ones of each filter family alone (each
    // family is its own unfilter loop) and of the encoder's choice.
    const struct {
        bool sixteen;
        int filters;
        const char* name;
    } families[] = {{true, PNG_ALL_FILTERS, " 16-bit"},          {false, PNG_FILTER_NONE, " 8-bit None"},
                    {false, PNG_FILTER_SUB, " 8-bit Sub"},       {false, PNG_FILTER_UP, " 8-bit Up"},
                    {false, PNG_FILTER_AVG, " 8-bit Average"},   {false, PNG_FILTER_PAETH, " 8-bit Paeth"},
                    {false, PNG_ALL_FILTERS, " 8-bit adaptive"}};
    std::printf("PNG %ux%u by kind, medians of interleaved rounds:\n", side, side);
    for (const auto& family : families) {
        for (const auto& type : types) {
            const bool sixteen = family.sixteen;
            const std::vector<uint8_t> file = encodeKind(side, type.colourType, sixteen, family.filters);
            const std::string bytes(file.begin(), file.end());
            const std::string name = std::string(type.name) + family.name;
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
                continue;
            }
            rounds.printRatio(name + " engine", name + " libpng");
        }
    }
}

} // namespace

int main() {
    compareLarge();
    compareFileLoads();
    compareKinds();
    return 0;
}
