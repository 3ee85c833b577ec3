#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/core/level/cLevel.h"
#include "heaps/cHeapManager.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

/*
===============================================================================

    cMemoryFileDevice

    A file device over files held in memory, found by their exact path:
    Read copies a file into the buffer when it fits the capacity and
    answers -1 otherwise, as the device over the disk does.

===============================================================================
*/
class cMemoryFileDevice final : public cTkFileDevice {
public:
    int32_t Read(const char* path, void* buffer, cHeap* allocator, size_t capacity,
                 void** block = nullptr) override;
    bool IsReady(void*) override { return true; }

    std::map<std::string, std::string> files;
    int32_t reads = 0;
};

/*
===============================================================================

    cTestLevel

    A level with what it works with: an input/output thread that is not
    started (its jobs run when a test says so, on the test's thread),
    files in memory, and heaps whose "World Data" is the game's size.

        cTestLevel test;
        test.files.files["grid.grd"] = writer.bytes();
        ASSERT_TRUE(test.LoadAll("grid.grd"));
        test.level.WorldToCell(...);

    LoadAll polls Load, running each job as soon as it is queued, until
    Load answers true (and says how many calls that took), or gives up
    after 100 calls and two for each cell. Unload rewinds the heaps and resets the level, as
    the world does between levels.

===============================================================================
*/
class cTestLevel {
public:
    cTestLevel();

    bool LoadAll(const char* gridPath, const char* assetsPath = nullptr, int* calls = nullptr);
    void Unload();

    cTkIOThread ioThread;
    cMemoryFileDevice files;
    cHeapManager heaps;
    cLevel level;
};
