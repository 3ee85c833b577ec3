#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace VRDX::Testing {

// A file's bytes, read through the stream's buffer a block at a time (a character at a time took longer under
// the sanitizers than a play itself for megabytes of screenshots). Empty when the file cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (file) {
        text << file.rdbuf();
    }
    return text.str();
}

} // namespace VRDX::Testing
