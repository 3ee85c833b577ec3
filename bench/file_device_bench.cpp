// The file device against plain system calls: a 64 MB file read whole through cTkPCFileDevice::ReadFile
// and through open, fstat and read into the same buffer; and small files opened by the device through a
// name whose case differs from the disk's (the path resolver matches each component) against the same
// files stored in upper case, which the device finds as written; paths are relative to the working
// folder, as the game's are. The counter "vs_peer" is each figure's
// time as a ratio of its peer's (run just before it).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "testing/streams/TempFolder.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;

namespace {

const size_t BIG = 64u << 20;
const int SMALL_FILES = 64;

struct Files {
    Files() {
        std::string bytes(BIG, '\0');
        for (size_t i = 0; i < BIG; i++) {
            bytes[i] = (char)(i * 2654435761u >> 13);
        }
        folder.write("BIG.BIN", bytes);
        for (int i = 0; i < SMALL_FILES; i++) {
            const std::string name = join("File", i, ".bin");
            folder.write("Assets/GameData/Levels/" + name, std::string(4096, 'x'));
            folder.write(join("EXACT/GAMEDATA/LEVELS/FILE", i, ".BIN"), std::string(4096, 'x'));
        }
        // As the game runs: the content below the working folder, and an empty root path.
        if (chdir(folder.path.c_str()) != 0) {
            std::abort();
        }
        device.ResetRootPath();
    }
    Testing::TempFolder folder;
    cTkPCFileDevice device;
};

Files& files() {
    static Files instance;
    return instance;
}

void BM_SystemRead64MB(benchmark::State& state) {
    std::vector<char> buffer(BIG);
    files();
    const std::string path = "BIG.BIN";
    const double seconds = Bench::timed(state, [&] {
        const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status;
        fstat(file, &status);
        size_t done = 0;
        while (done < (size_t)status.st_size) {
            const ssize_t got = read(file, buffer.data() + done, (size_t)status.st_size - done);
            if (got <= 0) {
                break;
            }
            done += (size_t)got;
        }
        close(file);
        benchmark::DoNotOptimize(buffer.data());
    });
    state.SetBytesProcessed((int64_t)(state.iterations() * BIG));
    Bench::setRatio(state, seconds, true);
}

void BM_DeviceRead64MB(benchmark::State& state) {
    std::vector<char> buffer(BIG);
    const double seconds = Bench::timed(state, [&] {
        if (files().device.ReadFile("big.bin", buffer.data(), buffer.size()) != (int32_t)BIG) {
            state.SkipWithError("the device did not read the file");
        }
        benchmark::DoNotOptimize(buffer.data());
    });
    state.SetBytesProcessed((int64_t)(state.iterations() * BIG));
    Bench::setRatio(state, seconds, false);
}

void BM_DeviceExactCaseOpens(benchmark::State& state) {
    char buffer[4096];
    int i = 0;
    const double seconds = Bench::timed(state, [&] {
        const std::string path = join("Exact\\GameData\\Levels\\File", i++ % SMALL_FILES, ".bin");
        if (files().device.ReadFile(path.c_str(), buffer, sizeof(buffer)) != 4096) {
            state.SkipWithError("the device did not find the file");
        }
    });
    Bench::setRatio(state, seconds, true);
}

void BM_DeviceResolvedCaseOpens(benchmark::State& state) {
    char buffer[4096];
    int i = 0;
    const double seconds = Bench::timed(state, [&] {
        const std::string path = join("Assets\\GameData\\Levels\\File", i++ % SMALL_FILES, ".bin");
        if (files().device.ReadFile(path.c_str(), buffer, sizeof(buffer)) != 4096) {
            state.SkipWithError("the device did not find the file");
        }
    });
    Bench::setRatio(state, seconds, false);
}

} // namespace

BENCHMARK(BM_SystemRead64MB)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DeviceRead64MB)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DeviceExactCaseOpens)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeviceResolvedCaseOpens)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
