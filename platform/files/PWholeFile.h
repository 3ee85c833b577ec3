#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/streams/PReadableFile.h"

namespace VRDX {

/*
===============================================================================

    PWholeFile

    Files read and written whole, for the game's data files and saves.

    Paths go through PPathResolver: '\' separates folders, and a name that
    does not exist as written is matched without regard to ASCII case.

    Reading: open (through PReadableFile, the one road of every reader:
    a folder, FIFO or device, or a file longer than its kind of file may
    be, is refused with a printed line before a byte is read), then
    getSize, then readAll into a buffer of the caller's
    (the size is known before the buffer is found, so a caller can take
    exactly that much from its heap). readAll never writes past the
    capacity it is given: a file larger than that is refused before a byte
    is read. read does the three steps at once.

        PWholeFile file;
        if (file.open("Assets\\GameData\\data.bin", PFileKind::GAME_DATA) == PE_NO_ERROR) {
            void* buffer = heap.Alloc(file.getSize());
            result = file.readAll(buffer, file.getSize());
        }

    Writing: write replaces the file atomically. The bytes go to a new
    file beside it, which is flushed to the disk and then renamed over the
    old one, so a reader (or a crash, or a full disk) sees either the old
    file whole or the new one whole. A failed write leaves the old file as
    it was and removes what it made.

    A write that never ended (the process was killed in it) leaves its new
    file behind, named as the target plus the suffix every atomic write of
    this system gives its new file (PTemporaryName: ".vrdx-new-" and six
    letters or digits; the engine's PFileStream::createReplacement makes
    the same). removeStaleTemporaries removes the files of a folder with
    exactly that name shape that are older than the running program; a
    program calls it at start-up for the folders it writes into (the online
    store does for its own).

    Codes: 1 null path or buffer, 10 the file or its folder is missing,
    11 access refused or not a regular file, 12 a read-only file system,
    3 the file is larger than its kind's limit or the capacity, 17 the file shrank while it was
    read, 14 the disk or quota is full, 9 any other failure of the system.

===============================================================================
*/
class PWholeFile {
public:
    static constexpr uint32_t DEFAULT_MODE = 0644;

    PWholeFile() = default;
    ~PWholeFile();                              // closes
    PWholeFile(const PWholeFile&) = delete;
    PWholeFile& operator=(const PWholeFile&) = delete;

    PResult open(const char* path, PFileKind kind);
    uint64_t getSize() const { return size; }   // 0 when not open
    PResult readAll(void* buffer, size_t capacity);     // the whole file, from its start
    void close();
    bool isOpen() const { return file >= 0; }

    // open and readAll: *bytesRead takes the file's size when it fits (may be null).
    static PResult read(const char* path, PFileKind kind, void* buffer, size_t capacity, size_t* bytesRead);
    // Replaces the file's content with size bytes of data; the file gets the permission bits mode.
    static PResult write(const char* path, const void* data, size_t size, uint32_t mode = DEFAULT_MODE);

    // Removes the regular files of the folder named as a write's new file ("<name>.vrdx-new-" and six letters
    // or digits) that were last changed before this program started; each removal is printed. Answers how many
    // were removed.
    static uint32_t removeStaleTemporaries(const char* folder);
    // True for exactly the file names an atomic write gives its new file.
    static bool isTemporaryName(const char* name);

    // The code of a failed call from its error number.
    static PResult resultOf(int error);

private:
    int file = -1;
    uint64_t size = 0;
};

} // namespace VRDX
