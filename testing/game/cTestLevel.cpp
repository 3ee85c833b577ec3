#include "testing/game/cTestLevel.h"

#include <cstring>

#include "heaps/cHeapTable.h"

int32_t cMemoryFileDevice::Read(const char* path, void* buffer, cHeap*, size_t capacity, void** block) {
    ++reads;
    if (path == nullptr || buffer == nullptr) {
        return -1;
    }
    const auto file = files.find(path);
    if (file == files.end() || file->second.size() > capacity) {
        return -1;
    }
    std::memcpy(buffer, file->second.data(), file->second.size());
    if (block != nullptr) {
        *block = buffer;
    }
    return (int32_t)file->second.size();
}

namespace {

// The game's heap rows up to "World Data", the only one the level takes from.
const cHeapConfig LEVEL_HEAPS[HEAP_WORLD_DATA + 1] = {
    {HEAP_KIND_LINEAR, "Static Heap", 0},
    {HEAP_KIND_LINEAR, "Graphics", 0},
    {HEAP_KIND_LINEAR, "Characters", 0},
    {HEAP_KIND_LINEAR, "Entities", 0},
    {HEAP_KIND_LINEAR, "World Data", WORLD_DATA_HEAP_BYTES},
};

} // namespace

cTestLevel::cTestLevel() {
    ioThread.Init();
    heaps.Setup(LEVEL_HEAPS, HEAP_WORLD_DATA + 1);
    level.Bind(ioThread, files, heaps, nullptr);
    level.Reset();
}

bool cTestLevel::LoadAll(const char* gridPath, const char* assetsPath, int* calls) {
    // The grid read and the states around it, and at most two calls for each cell's scene.
    for (int call = 1; call <= 100 + 2 * cLevel::MAX_CELLS; ++call) {
        const bool done = level.Load(gridPath, assetsPath);
        while (ioThread.RunNextJob()) {
        }
        if (done) {
            if (calls != nullptr) {
                *calls = call;
            }
            return true;
        }
    }
    return false;
}

void cTestLevel::Unload() {
    heaps.ResetAll();
    level.Reset();
}
