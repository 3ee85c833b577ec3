#pragma once

// The folder a fuzz target's files live in, for the targets that drive a reader from the disk as the game
// does: made once per process in memory-backed storage when the system has it (writes and flushes there cost
// no disk time), removed with what it holds when the process ends. Files are written plainly: how the target
// lays out its input is not what is under test.
//
//     static Fuzz::WorkFolder folder;
//     folder.write("remote/GRX.SAV", data, size);

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/FuzzCheck.h"

namespace VRDX::Fuzz {

class WorkFolder {
public:
    WorkFolder() {
        const std::filesystem::path shared("/dev/shm");
        const bool inMemory = std::filesystem::is_directory(shared) && access(shared.c_str(), W_OK) == 0;
        std::string pattern =
            ((inMemory ? shared : std::filesystem::temp_directory_path()) / "vrdx-fuzz-XXXXXX").string();
        check(mkdtemp(pattern.data()) != nullptr);
        path = pattern;
    }
    ~WorkFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // Writes the bytes as the file at the relative path (its folders made); answers the file's full path.
    std::string write(const std::string& relative, const uint8_t* data, size_t size) const {
        const std::filesystem::path file = std::filesystem::path(path) / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write((const char*)data, (std::streamsize)size);
        out.close();
        check(!out.fail());
        return file.string();
    }
    // The file's bytes; empty when it is missing.
    std::string read(const std::string& relative) const {
        std::ifstream in(std::filesystem::path(path) / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool exists(const std::string& relative) const {
        return std::filesystem::exists(std::filesystem::path(path) / relative);
    }
    void remove(const std::string& relative) const {
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(path) / relative, ignored);
    }

    std::string path;
};

} // namespace VRDX::Fuzz
