#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace VRDX::Tools {

/*
===============================================================================

    writeContentFile

    Writes bytes to path whole, making its folder first; every file the
    content tool writes itself (texts, images, tables, game data) goes
    through it, so a failure reads the same everywhere. False, with the
    failure printed, when the folder could not be made or the file not
    written and closed.

        if (!writeContentFile(root + "/settings.xml", text)) {
            return false;
        }

===============================================================================
*/
inline bool writeContentFile(const std::string& path, const void* bytes, size_t size) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::error_code failure;
        std::filesystem::create_directories(folder, failure);
        if (failure) {
            std::fprintf(stderr, "vrdx_content: cannot make the folder of %s: %s\n", path.c_str(),
                         failure.message().c_str());
            return false;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char*)bytes, (std::streamsize)size);
    out.close();
    if (out.fail()) {
        std::fprintf(stderr, "vrdx_content: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

inline bool writeContentFile(const std::string& path, const std::string& bytes) {
    return writeContentFile(path, bytes.data(), bytes.size());
}

} // namespace VRDX::Tools
