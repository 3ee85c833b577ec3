#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "tools/content/ContentFile.h"

namespace VRDX::Tools {

/*
===============================================================================

    GameFile

    The bytes of one of the game's own data files (level scripts, grids)
    while a writer lays them out: a block of a fixed size, zero where
    nothing is put, with little-endian words and fixed-size text fields
    put at given places. save writes finished bytes to a path, making its
    folder first.

        GameFile file(64);
        file.u32(0, FORMAT);
        file.text(16, name, 48);
        ok = GameFile::save(path, file.data());

===============================================================================
*/
class GameFile {
public:
    explicit GameFile(size_t size) : mData(size, '\0') {}
    explicit GameFile(std::string bytes) : mData(std::move(bytes)) {}

    void u8(size_t at, uint8_t value) { mData[at] = (char)value; }
    void u32(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            mData[at + (size_t)i] = (char)(value >> (8 * i));
        }
    }
    void i32(size_t at, int32_t value) { u32(at, (uint32_t)value); }
    void f32(size_t at, float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        u32(at, bits);
    }
    // At most size - 1 bytes of text; the rest of the field stays as it is (zero in a fresh block).
    void text(size_t at, const std::string& value, size_t size) {
        std::memcpy(&mData[at], value.data(), std::min(value.size(), size - 1));
    }
    std::string& data() { return mData; }

    // Writes bytes to path, making its folder; false, with the failure printed, when it could not.
    static bool save(const std::string& path, const std::string& bytes) {
        return writeContentFile(path, bytes);
    }

private:
    std::string mData;
};

} // namespace VRDX::Tools
