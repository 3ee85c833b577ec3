// The file device against plain system calls: a 64 MB file read whole through cTkPCFileDevice::ReadFile
// and through open, fstat and read into the same buffer; and small files opened by the device through a
// name whose case differs from the disk's (the path resolver matches each component) against the same
// files stored in upper case, which the device finds as written; paths are relative to the working
// folder, as the game's are. Each pair runs in interleaved rounds; the last lines are the device's times as
// ratios of its peers'.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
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

void systemRead(const char* path, std::vector<char>& buffer) {
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    Bench::mustSucceed(file >= 0);
    struct stat status;
    Bench::mustSucceed(fstat(file, &status) == 0);
    size_t done = 0;
    while (done < (size_t)status.st_size) {
        const ssize_t got = read(file, buffer.data() + done, (size_t)status.st_size - done);
        if (got <= 0) {
            break;
        }
        done += (size_t)got;
    }
    close(file);
    Bench::mustSucceed(done == BIG);
    benchmark::DoNotOptimize(buffer.data());
}

// Each small read goes through every file once.
void smallReads(const char* folder) {
    char buffer[4096];
    for (int i = 0; i < SMALL_FILES; i++) {
        const std::string path = join(folder, "\\GameData\\Levels\\File", i, ".bin");
        Bench::mustSucceed(files().device.ReadFile(path.c_str(), buffer, sizeof(buffer)) == 4096);
    }
    benchmark::DoNotOptimize(buffer);
}

} // namespace

int main() {
    files();
    std::vector<char> buffer(BIG);
    Bench::Rounds big;
    big.add("device ReadFile", [&] {
        Bench::mustSucceed(files().device.ReadFile("big.bin", buffer.data(), buffer.size()) == (int32_t)BIG);
        benchmark::DoNotOptimize(buffer.data());
    });
    big.add("open, fstat, read", [&] { systemRead("BIG.BIN", buffer); });
    big.run(15);
    Bench::Rounds small;
    small.add("resolved-case opens", [] {
        for (int r = 0; r < 20; r++) {
            smallReads("Assets");
        }
    });
    small.add("exact-case opens", [] {
        for (int r = 0; r < 20; r++) {
            smallReads("Exact");
        }
    });
    small.run(21);
    std::printf("a 64 MB file read whole:\n");
    big.printRatio("device ReadFile", "open, fstat, read");
    std::printf("%d reads of 4 KB files through a name of another case, against names as stored:\n",
                SMALL_FILES * 20);
    small.printRatio("resolved-case opens", "exact-case opens");
    return 0;
}
