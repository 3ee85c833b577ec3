/*
 * Puts the folder listings shared by all resolver calls under load from several threads. Each
 * thread asks for known files in the wrong letter case and compares the answer with the real
 * spelling; mismatches are counted per thread and judged after all have been joined.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/streams/PPathResolver.h"
#include "testing/streams/TempFolder.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;
using VRDX::Testing::TempFolder;

// Four threads resolve names in other letter cases across more folders than the cache keeps, while one of
// them keeps forgetting folders: listings are read, replaced, evicted and freed under each other's feet.
TEST(PPathResolverStress, FourThreadsShareTheListingCache) {
    TempFolder folder;
    const int folders = 80;
    for (int i = 0; i < folders; i++) {
        folder.write(join("Dir", i, "/File", i, ".bin"), "x");
    }
    const int threadCount = 4;
    // Each thread writes its own element and the vector keeps its size, so the counters need no
    // lock.
    std::vector<int> failures(threadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; t++) {
        threads.emplace_back([&folder, &failures, t] {
            for (int step = 0; step < 600; step++) {
                // 7 and 80 share no factor, so a thread visits all 80 folders in 80 steps; the 13
                // makes the threads start at folders 0, 13, 26 and 39.
                int i = (step * 7 + t * 13) % folders;
                std::string index = std::to_string(i);
                std::string asked = folder.path + "/DIR" + index + "/file" + index + ".BIN";
                std::vector<char> out(asked.size() + 1);
                PResult result = PPathResolver::resolve(asked.c_str(), out.data(), out.size());
                if (result != PE_NO_ERROR ||
                    std::string(out.data()) != folder.path + "/Dir" + index + "/File" + index + ".bin") {
                    failures[t]++;
                }
                if (t == 0 && step % 5 == 0) {
                    PPathResolver::forgetFolderOf(out.data());
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    PPathResolver::clearCache();
    for (int t = 0; t < threadCount; t++) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    }
}
