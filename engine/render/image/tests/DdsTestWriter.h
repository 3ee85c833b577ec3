#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace VRDX::Testing {

/*
===============================================================================

    DdsTestWriter

    The tests' own DDS files, written from the published layout: "DDS ",
    a 124-byte header (size, flags, height, width, pitch, depth, mip map
    count, 11 reserved words, the 32-byte pixel format {size, flags,
    FourCC, bit count, four masks}, caps, caps2, caps3, caps4, reserved),
    then the data, face after face, level after level. It shares nothing
    with the engine's writer.

===============================================================================
*/
struct DdsPixelFormat {
    uint32_t flags;
    const char* fourCC; // four characters or null
    uint32_t bitCount;
    uint32_t masks[4]; // red, green, blue, alpha
};

inline const DdsPixelFormat DDS_DXT1 = {0x4, "DXT1", 0, {0, 0, 0, 0}};
inline const DdsPixelFormat DDS_DXT3 = {0x4, "DXT3", 0, {0, 0, 0, 0}};
inline const DdsPixelFormat DDS_DXT5 = {0x4, "DXT5", 0, {0, 0, 0, 0}};
inline const DdsPixelFormat DDS_A8R8G8B8 = {0x41, nullptr, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}};
inline const DdsPixelFormat DDS_A8B8G8R8 = {0x41, nullptr, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000u}};
inline const DdsPixelFormat DDS_X8R8G8B8 = {0x40, nullptr, 32, {0xFF0000, 0xFF00, 0xFF, 0}};
inline const DdsPixelFormat DDS_R8G8B8 = {0x40, nullptr, 24, {0xFF0000, 0xFF00, 0xFF, 0}};
inline const DdsPixelFormat DDS_A1R5G5B5 = {0x41, nullptr, 16, {0x7C00, 0x3E0, 0x1F, 0x8000}};
inline const DdsPixelFormat DDS_A4R4G4B4 = {0x41, nullptr, 16, {0xF00, 0xF0, 0xF, 0xF000}};
inline const DdsPixelFormat DDS_R5G6B5 = {0x40, nullptr, 16, {0xF800, 0x7E0, 0x1F, 0}};
inline const DdsPixelFormat DDS_L8 = {0x20000, nullptr, 8, {0xFF, 0, 0, 0}};

struct DdsFile {
    uint32_t width;
    uint32_t height;
    uint32_t depth = 0;       // 0: a plain 2D image
    uint32_t mipMapCount = 0; // as written in the header
    bool cubeMap = false;
    DdsPixelFormat format;
};

inline void putLittle32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; i++) {
        out.push_back((uint8_t)(value >> (8 * i)));
    }
}

// Image data for a file: count bytes, the same for the same seed.
inline std::vector<uint8_t> randomData(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes) {
        byte = (uint8_t)random();
    }
    return bytes;
}

// The header of the file followed by the data as given.
inline std::vector<uint8_t> writeDds(const DdsFile& file, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
    putLittle32(out, 124);
    putLittle32(out, 0x1007 | (file.mipMapCount != 0 ? 0x20000 : 0) | (file.depth != 0 ? 0x800000 : 0));
    putLittle32(out, file.height);
    putLittle32(out, file.width);
    putLittle32(out, 0);
    putLittle32(out, file.depth);
    putLittle32(out, file.mipMapCount);
    for (int i = 0; i < 11; i++) {
        putLittle32(out, 0);
    }
    putLittle32(out, 32);
    putLittle32(out, file.format.flags);
    for (int i = 0; i < 4; i++) {
        out.push_back(file.format.fourCC != nullptr ? (uint8_t)file.format.fourCC[i] : 0);
    }
    putLittle32(out, file.format.bitCount);
    for (uint32_t mask : file.format.masks) {
        putLittle32(out, mask);
    }
    putLittle32(out, 0x1000 | (file.mipMapCount > 1 ? 0x400008 : 0));
    putLittle32(out, file.cubeMap ? 0xFE00 : 0);
    for (int i = 0; i < 3; i++) {
        putLittle32(out, 0);
    }
    const size_t header = out.size();
    out.resize(header + data.size());
    if (!data.empty()) {
        std::memcpy(out.data() + header, data.data(), data.size());
    }
    return out;
}

} // namespace VRDX::Testing
