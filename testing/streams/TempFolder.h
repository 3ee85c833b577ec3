#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/streams/ReadWholeFile.h"

namespace VRDX::Testing {

/*
===============================================================================

    TempFolder

    A fresh folder under the system's temporary folder, removed with
    everything in it when the folder object goes.

===============================================================================
*/
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vrdx-streams-XXXXXX").string();
        path = mkdtemp(pattern.data()) != nullptr ? pattern : "";
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path, ignored);
    }

    // Writes the content to the relative path, making its folders.
    std::string write(const std::string& relative, const std::string& content) const {
        std::filesystem::path file = std::filesystem::path(path) / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }
    std::string read(const std::string& relative) const {
        return ReadWholeFile((std::filesystem::path(path) / relative).string());
    }

    std::string path;
};

} // namespace VRDX::Testing
