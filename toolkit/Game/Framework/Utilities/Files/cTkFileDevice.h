#pragma once

#include <cstddef>
#include <cstdint>

class cHeap;
class cHeapManager;

/*
===============================================================================

    cTkFileDevice

    The game's one way to read a data file whole into memory (and to write
    one back). Every path is normalised the same way: '\' becomes '/',
    ASCII letters are upper-cased, and the root path (kept as it was given,
    empty by default) goes in front. The file layer then finds the file
    whatever the case of its name on the disk, so "Assets\GameData\x.bin"
    and "ASSETS/GAMEDATA/X.BIN" read the same file.

    Read (path, buffer, allocator, capacity) answers the file's size, or -1.
    It reads into buffer or, when buffer is null, into a block of exactly
    the file's size from the allocator (the block is handed back through
    block when that is not null). It never writes past capacity: a larger
    file answers -1 and nothing is read. -1 also for a missing file, one
    the file road refuses (no regular file, or longer than the kind its
    name's ending gives may be: PReadableFile, which prints why), no
    buffer and no allocator, an allocator that has no room, a path or full
    name longer than 1,023 characters, and a path that is absolute or
    climbs with ".." (paths come from content such as level scripts, and
    stay below the root).

    Operations in slot order: Read, IsReady, SetRootPath, IsRootPathValid;
    cTkPCFileDevice adds Write.

        int bytes = device.ReadFile("Assets\\GameData\\data.bin", buffer, sizeof(buffer));
        if (bytes < 0) { ...missing or too large... }

===============================================================================
*/
class cTkFileDevice {
public:
    static const int PATH_SIZE = 1024;

    cTkFileDevice();

    virtual int32_t Read(const char* path, void* buffer, cHeap* allocator, size_t capacity,
                         void** block = nullptr) = 0;
    virtual bool IsReady(void* handle) = 0;
    virtual bool SetRootPath(const char* path);     // copies at most 1,023 characters
    virtual bool IsRootPathValid(const char* path); // every path is

    void ResetRootPath();
    const char* GetRootPath() const { return mRootPath; }
    int32_t ReadFile(const char* path, void* buffer, size_t capacity);   // Read without an allocator
    // Reads the file whole into a new block of the game heap with that index, taken at the given
    // alignment (the heap's default alignment is put back afterwards). Answers the block, or null; the
    // size read goes to size when that is not null. The first form reads into gHeapManager's heaps.
    void* ReadFileIntoHeap(const char* path, int heap, uint32_t alignment, int32_t* size = nullptr);
    void* ReadFileIntoHeap(cHeapManager& heaps, const char* path, int heap, uint32_t alignment,
                           int32_t* size = nullptr);
    bool PrepareShutdown() { return true; }
    void Shutdown() {}

    // The full name of path: root path and normalised path; false (and nothing usable) when the path is
    // refused. fullName has PATH_SIZE characters.
    bool MakeFullName(const char* path, char* fullName) const;

protected:
    char mRootPath[PATH_SIZE];
};

/*
===============================================================================

    cTkPCFileDevice

    The file device over the local file system (platform/files). Write
    replaces the file whole and atomically: a failed write prints why and
    leaves the old file as it was.

===============================================================================
*/
class cTkPCFileDevice : public cTkFileDevice {
public:
    int32_t Read(const char* path, void* buffer, cHeap* allocator, size_t capacity,
                 void** block = nullptr) override;
    bool IsReady(void* handle) override;
    virtual void Write(const char* path, const void* data, size_t size);
};
