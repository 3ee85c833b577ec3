#pragma once

#include <cstdint>
#include <string>

namespace VRDX::Tools {

/*
===============================================================================

    GzipWriter

    Compresses bytes into one gzip member with zlib. The header carries a
    fixed modification time and operating system, and the original file
    name (FNAME) only when one is given, so the same bytes always give the
    same file.

        std::string packed;
        if (GzipWriter::compress(bytes, nullptr, &packed)) { ... }

===============================================================================
*/
class GzipWriter {
public:
    static constexpr uint32_t FIXED_TIME = 1577836800; // 2020-01-01 00:00:00 UTC
    static constexpr int UNIX_SYSTEM = 3;

    // level 1..9; storedName null: no FNAME field. False when zlib fails.
    static bool compress(const std::string& bytes, const char* storedName, std::string* out, int level = 9);
};

} // namespace VRDX::Tools
