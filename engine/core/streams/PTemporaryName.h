#pragma once

#include <cstddef>
#include <cstdint>

namespace VRDX {

/*
===============================================================================

    PTemporaryName

    The one name every atomic write gives the new file it makes beside its
    target, and the test that recognises it. Both atomic writers use it
    (PFileStream::createReplacement for the engine, PWholeFile::write for
    the game), so the clean-up of writes that never ended
    (PWholeFile::removeStaleTemporaries) removes what they leave and
    nothing else.

    The name is the target's file name, the marker ".vrdx-new-" and six
    letters or digits, e.g. "GRX.SAV.vrdx-new-Ab12C9". A word a user would
    give a file ("GRX.SAV.backup") never has that shape.

        char path[PATH_MAX + PTemporaryName::SUFFIX_LENGTH + 1];
        ... the target's path in path, length bytes ...
        const int file = PTemporaryName::create(path, length, 0600);
        if (file < 0) { errno says why; }

===============================================================================
*/
struct PTemporaryName {
    static constexpr char MARKER[] = ".vrdx-new-";
    static constexpr size_t MARKER_LENGTH = sizeof(MARKER) - 1;
    static constexpr size_t RANDOM_LENGTH = 6;
    static constexpr size_t SUFFIX_LENGTH = MARKER_LENGTH + RANDOM_LENGTH;

    // Creates a new file (exclusively, close-on-exec, write only) named as the target plus a fresh suffix:
    // path holds the target's path in its first targetLength bytes and has room for SUFFIX_LENGTH more
    // and the terminator; it holds the new file's path afterwards. Names already taken are skipped.
    // Answers the file descriptor, or -1 with errno set.
    static int create(char* path, size_t targetLength, uint32_t mode);

    // True when the file name (no folder) is a target's name followed by the suffix create gives.
    static bool matches(const char* name);
};

} // namespace VRDX
