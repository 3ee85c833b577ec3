/*
 * Fills a folder with starting inputs for three fuzz targets, one subfolder each, and runs only
 * when VRDX_SEED_CORPUS names that folder. PNG and DDS files come from the test writers with
 * generated content, while the TGA files are spelled out byte by byte. A single counter supplies
 * the content seeds for the PNG list and then the DDS list, so adding or moving an entry changes
 * the content of those after it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/image/tests/DdsTestWriter.h"
#include "engine/render/image/tests/PngTestFiles.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// Creates missing folders and replaces a file of the same name, so names must be unique within a
// target.
void writeSeed(const std::string& folder, const std::string& target, const std::string& name,
               const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(folder + "/" + target);
    // The stream is a temporary: it is flushed and closed when this statement ends.
    std::ofstream(folder + "/" + target + "/" + name, std::ios::binary)
        .write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

// Drops the last bytes of a file; drop must not exceed the file's size, or the end iterator would
// fall before the beginning.
std::vector<uint8_t> cut(const std::vector<uint8_t>& file, size_t drop) {
    return std::vector<uint8_t>(file.begin(), file.end() - (std::ptrdiff_t)drop);
}

} // namespace

// The seeds of the image fuzz targets: small valid files of each kind and a few broken ones.
TEST(ImageSeeds, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    const PngKind pngs[] = {
        {5, 3, PNG_COLOR_TYPE_GRAY, 1, false},       {4, 4, PNG_COLOR_TYPE_GRAY, 16, true},
        {3, 3, PNG_COLOR_TYPE_RGB, 8, true},         {2, 5, PNG_COLOR_TYPE_RGB, 16, false},
        {7, 2, PNG_COLOR_TYPE_PALETTE, 2, false, 2}, {9, 9, PNG_COLOR_TYPE_PALETTE, 8, true, 5},
        {3, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false}, {6, 6, PNG_COLOR_TYPE_RGBA, 8, true, -1, 40},
        {2, 2, PNG_COLOR_TYPE_RGBA, 16, false}};
    uint32_t seed = 1;
    for (const PngKind& kind : pngs) {
        const std::vector<uint8_t> file = writePng(kind, seed);
        const std::string name = join("type", kind.colourType, "-depth", kind.bitDepth) + (kind.interlaced ? "-adam7" : "");
        writeSeed(folder, "png_fuzzer", name + ".png", file);
        // Seeds 3, 6 and 9 also get a cut copy. A PNG ends in a 12-byte IEND chunk, so losing 20
        // bytes also damages the chunk before it. The increment happens either way, leaving 10 for
        // the first DDS file.
        if (seed++ % 3 == 0) {
            writeSeed(folder, "png_fuzzer", name + "-cut.png", cut(file, 20));
        }
    }

    struct Dds {
        const char* name;
        DdsFile file;
        // Payload size over all mip levels, slices and faces. An 8x8 DXT1 image with four levels
        // takes 4 blocks of 8 bytes, then one block for each smaller level: 32 + 8 + 8 + 8 = 56.
        size_t bytes;
    };
    const Dds dds[] = {{"dxt1-mips", {8, 8, 0, 4, false, DDS_DXT1}, 32 + 8 + 8 + 8},
                       {"dxt3", {4, 4, 0, 0, false, DDS_DXT3}, 16},
                       {"dxt5-npot", {6, 2, 0, 2, false, DDS_DXT5}, 32 + 16},
                       {"a8r8g8b8", {2, 2, 0, 2, false, DDS_A8R8G8B8}, 20},
                       {"a1r5g5b5", {3, 1, 0, 0, false, DDS_A1R5G5B5}, 6},
                       {"a4r4g4b4", {2, 2, 0, 0, false, DDS_A4R4G4B4}, 8},
                       {"r5g6b5", {1, 2, 0, 0, false, DDS_R5G6B5}, 4},
                       {"r8g8b8", {2, 1, 0, 0, false, DDS_R8G8B8}, 6},
                       {"l8-volume", {2, 2, 2, 2, false, DDS_L8}, 9},
                       {"cube", {2, 2, 0, 2, true, DDS_A8B8G8R8}, 6 * 20},
                       {"cube-dxt1", {4, 4, 0, 0, true, DDS_DXT1}, 6 * 8}};
    for (const Dds& d : dds) {
        const std::vector<uint8_t> file = writeDds(d.file, randomData(d.bytes, seed++));
        writeSeed(folder, "dds_fuzzer", std::string(d.name) + ".dds", file);
    }
    // Three bytes short, the file ends inside the 8-byte block of its smallest level.
    writeSeed(folder, "dds_fuzzer", "dxt1-mips-cut.dds",
              cut(writeDds(dds[0].file, randomData(dds[0].bytes, 1)), 3));

    // TGA: header, image ID, colour map, pixels.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> tgas = {
        {"true24.tga", {0, 0,  2, 0,   0, 0, 0, 0,   0, 0, 0, 0,   2,   0,   2,
                        0, 24, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}},
        {"true32-flags.tga", {3,    0,   2,   0,   0, 0, 0, 0, 0, 0, 0, 0, 3, 0,  1,  0, 32,
                              0x30, 'a', 'b', 'c', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"true16.tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 16, 0x10, 0x1F, 0x80, 0x21, 0x04}},
        {"mapped16.tga", {0, 1, 1, 0, 0, 2, 0, 16, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0, 0, 0, 0xFF, 0x7F, 1, 0}},
        {"mapped32.tga", {0, 1, 1, 0, 0, 1, 0, 32, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0x20, 1, 2, 3, 4, 0}},
        {"grey.tga", {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 8, 0x20, 1, 2, 3, 4, 5, 6}},
        {"rle.tga", {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 0x80, 1, 2, 3}},
        {"short.tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 0, 1, 2, 3}},
    };
    // The last entry is broken on purpose: its header declares 4x4 pixels of 32 bits, 64 bytes,
    // but only 3 follow.
    for (const auto& [name, bytes] : tgas) {
        writeSeed(folder, "tga_fuzzer", name, bytes);
    }
}

} // namespace VRDX::Testing
