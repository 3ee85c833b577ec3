#pragma once

#include <fstream>
#include <map>
#include <string>

namespace VRDX::Testing {

// Writes the seeds of a fuzz target into its corpus folder, each as a file named after its key.
inline void writeSeeds(const std::string& folder, const std::map<std::string, std::string>& seeds) {
    for (const auto& [name, bytes] : seeds) {
        std::ofstream(folder + "/" + name, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
    }
}

} // namespace VRDX::Testing
