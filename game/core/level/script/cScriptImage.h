#pragma once

#include <cstddef>
#include <cstdint>

#include "game/core/level/script/cScriptRecords.h"

/*
===============================================================================

    cScriptImage

    A level script file as read, checked once per read and then walked as
    it lies: the bytes are never changed (no offset becomes a pointer in
    place), and the accessors of the records resolve offsets on each
    call. Read takes the bytes only when they hold a sound tree:

      - 4-aligned bytes, 32 to 409,600 of them;
      - every node and every list of records inside the bytes, 4-aligned,
        and a list that has records has an offset;
      - every node reached once only (no cycle, no node shared by two
        branches), at most 64 nodes deep;
      - all records together no more bytes than the file (no two lists
        lie over each other).

    Anything else (a missing, short or damaged file) makes the image the
    empty script, a root node without records, and prints one line that
    says why. Negative counts are empty lists, as the walks read them.
    The bytes are not copied: they stay with the caller (the world's
    script buffer) while the image is in use.

        cScriptImage image;
        image.Read(buffer, bytesRead, path);
        levelScript.SetRoot(image.GetRoot());

===============================================================================
*/
class cScriptImage {
public:
    static constexpr size_t MAX_SIZE = 409600;
    static constexpr int MAX_DEPTH = 64;        // nodes from the root down, the root included

    // Why a file is refused: a text and the byte offset where it was seen. what is null for a sound file.
    struct cProblem {
        const char* what = nullptr;
        uint64_t at = 0;
    };

    // Checks the bytes without taking them.
    static cProblem Check(const void* bytes, size_t size);

    // True, and the bytes taken, when Check finds them sound; otherwise the empty script and one printed
    // line naming name (null prints no name).
    bool Read(const void* bytes, size_t size, const char* name);
    void Clear();                               // the empty script

    const cScriptNode& GetRoot() const { return *mpRoot; }
    bool IsEmpty() const { return mpBytes == nullptr; }
    const void* GetBytes() const { return mpBytes; }
    size_t GetSize() const { return mSize; }

    static const cScriptNode& EmptyRoot();

private:
    const cScriptNode* mpRoot = &EmptyRoot();
    const uint8_t* mpBytes = nullptr;
    size_t mSize = 0;
};
