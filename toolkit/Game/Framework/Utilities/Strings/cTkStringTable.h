#pragma once

#include <cstddef>
#include <cstdint>

class cHeap;
class cTkFileDevice;

/*
===============================================================================

    cTkStringTable

    The localised texts of one language, from its ".lng" file
    "Assets/GameData/Strings/<language>.lng", read whole into the buffer
    heap. Little-endian:

        0           N, the number of strings
        4           a second header word, kept
        8           N keys, ascending (unsigned)
        8 + 4N      N offsets: string i starts at file offset 4N + offset
        8 + 8N      the strings, UTF-16 code units, each ended by a 0 unit

    Strings are asked for by number (GetString, GetStringByIndex) or by an
    identifier whose key is HashId(identifier) (GetStringById, a binary
    search of the keys; an identifier not in the table gives string 0).

    A file is taken only when its arrays fit, every string starts at an
    even offset inside the string area and the file ends with a 0 unit, so
    every string ends inside the image; anything else leaves the table
    empty, with one message. An empty table, and any number at or above N,
    answer the empty string. Offsets stay offsets: the string pointers are
    made on each call.

    HashId: each character lower-cased (ASCII letters only, as unsigned
    bytes) and run through h = (h << 8) ^ T[(h >> 24) ^ c] from h =
    0xFFFFFFFF, with T the table of the reflected CRC-32 (0xEDB88320); the
    key is ~h. Note the top-byte index and the left shift: this is not
    CRC-32. HashBytes is the same over raw bytes without folding. The
    content tool keys its tables with these same functions.

===============================================================================
*/
class cTkStringTable {
public:
    static const size_t PATH_SIZE = 256;

    cTkStringTable();

    virtual const char16_t* GetString(uint32_t index);
    const char16_t* GetStringByIndex(uint32_t index);   // through the virtual table, as the screens call it

    // Reads the language's table into a block of buffer and parses it. loaded is set in any case; a missing
    // or damaged file leaves the table empty. False when the table is empty for that reason.
    bool Load(cTkFileDevice* device, cHeap* buffer, const char* language);
    // Parses the image that fills the buffer heap from its base to its cursor.
    bool LoadFromBuffer(cHeap* buffer);
    // Takes the image of size bytes (2-aligned); false, and an empty table, when it is not a valid table.
    bool Parse(const void* image, size_t size);

    uint32_t FindKey(uint32_t key) const;       // the index of the key; 0 when absent
    const char16_t* GetStringById(const char* identifier);
    static uint32_t HashId(const char* identifier);
    static uint32_t HashBytes(const void* bytes, size_t count);

    uint32_t GetCount() const { return mCount; }
    uint32_t GetSecondWord() const { return mSecondWord; }
    uint32_t GetKey(uint32_t index) const;      // 0 at or above N

    void SetLoaded() { mLoaded = true; }
    void ClearLoaded() { mLoaded = false; }
    bool IsLoaded() const { return mLoaded; }
    bool PrepareShutdown() { return true; }
    void Shutdown() {}

private:
    void Clear();

    const uint8_t* mpImage = nullptr;
    const uint8_t* mpKeys = nullptr;
    uint32_t mSecondWord = 0;
    const uint8_t* mpOffsets = nullptr;
    cHeap* mpBuffer = nullptr;
    bool mLoaded = false;
    uint32_t mCount = 0;
};
