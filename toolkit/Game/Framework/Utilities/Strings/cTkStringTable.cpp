/*
 * Checks a string table image once and then answers texts straight out of it, without copying.
 * Load reads a language file into a heap and LoadFromBuffer takes what the heap already holds;
 * both hand the bytes to Parse, which stores its pointers only after its checks have passed. A
 * lookup by identifier goes through HashId, FindKey and GetString. The image must stay in memory
 * and unchanged while the table or a string from it is in use.
 */
#include "toolkit/Game/Framework/Utilities/Strings/cTkStringTable.h"

#include <cstdio>
#include <cstring>

#include "engine/core/base/PPrint.h"
#include "heaps/cHeap.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"

static const char16_t EMPTY_STRING[] = u"";
static const size_t HEADER_SIZE = 8;

// The reflected CRC-32 table: T[i] is that CRC of the single byte i.
struct sHashTable {
    uint32_t entries[256];

    constexpr sHashTable() : entries{} {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t value = i;
            for (int bit = 0; bit < 8; bit++) {
                value = (value & 1) != 0 ? (value >> 1) ^ 0xEDB88320u : value >> 1;
            }
            entries[i] = value;
        }
    }
};

static constexpr sHashTable HASH_TABLE;
static_assert(HASH_TABLE.entries[1] == 0x77073096u);

// For a first character 'a' the index is 0xFF ^ 0x61 = 0x9E, and 0xFFFFFF00 ^ 0x17B7BE43,
// inverted, gives the key 0x17B7BEBC.
static uint32_t hashStep(uint32_t h, uint8_t c) {
    return (h << 8) ^ HASH_TABLE.entries[((h >> 24) ^ c) & 0xFF];
}

static uint32_t readWord(const uint8_t* at) {
    return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

uint32_t cTkStringTable::HashId(const char* identifier) {
    uint32_t h = 0xFFFFFFFFu;
    for (const uint8_t* at = (const uint8_t*)identifier; *at != 0; at++) {
        const uint8_t c = *at >= 'A' && *at <= 'Z' ? (uint8_t)(*at - 'A' + 'a') : *at;
        h = hashStep(h, c);
    }
    return ~h;
}

uint32_t cTkStringTable::HashBytes(const void* bytes, size_t count) {
    uint32_t h = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; i++) {
        h = hashStep(h, ((const uint8_t*)bytes)[i]);
    }
    return ~h;
}

cTkStringTable::cTkStringTable() {
}

// With mCount at 0 the lookups answer without touching the null pointers. mLoaded and mpBuffer are
// kept.
void cTkStringTable::Clear() {
    mpImage = nullptr;
    mpKeys = nullptr;
    mSecondWord = 0;
    mpOffsets = nullptr;
    mCount = 0;
}

bool cTkStringTable::Parse(const void* image, size_t size) {
    Clear();
    const uint8_t* bytes = (const uint8_t*)image;
    // An odd address is refused because GetString returns char16_t pointers into the image.
    if (bytes == nullptr || size < HEADER_SIZE || ((uintptr_t)bytes & 1) != 0) {
        VRDX::printf("cTkStringTable::Parse: %zu bytes are not a string table, left empty\n", size);
        return false;
    }
    // Held in 64 bits so that 8 * count can't wrap: 0xFFFFFFFF strings put the string area at
    // 34359738368, which the size check then refuses.
    const uint64_t count = readWord(bytes);
    const uint64_t stringArea = HEADER_SIZE + 8 * count;
    bool valid = stringArea <= size && (size - stringArea) % 2 == 0 && size - stringArea >= 2 &&
                 bytes[size - 2] == 0 && bytes[size - 1] == 0;
    for (uint64_t i = 0; valid && i < count; i++) {
        const uint64_t start = 4 * count + readWord(bytes + HEADER_SIZE + 4 * count + 4 * i);
        // start and size are both even once this passes, so the last possible start is size - 2,
        // the final 0 unit. That unit ends any string without one of its own.
        valid = start >= stringArea && start < size && start % 2 == 0;
    }
    if (!valid) {
        VRDX::printf("cTkStringTable::Parse: damaged string table (%zu bytes, %llu strings), left empty\n", size,
                     (unsigned long long)count);
        return false;
    }
    mpImage = bytes;
    mpKeys = bytes + HEADER_SIZE;
    mSecondWord = readWord(bytes + 4);
    mpOffsets = bytes + HEADER_SIZE + 4 * count;
    mCount = (uint32_t)count;
    return true;
}

bool cTkStringTable::Load(cTkFileDevice* device, cHeap* buffer, const char* language) {
    Clear();
    mpBuffer = buffer;
    // Set before anything can fail, so a failed load counts as loaded too.
    mLoaded = true;
    char path[PATH_SIZE];
    const int written = snprintf(path, sizeof(path), "Assets/GameData/Strings/%s.lng", language);
    // The folder and ".lng" take 28 characters, so a language of up to 227 fits; a longer one is
    // refused rather than read under a cut path.
    if (device == nullptr || buffer == nullptr || language == nullptr || written < 0 ||
        (size_t)written >= sizeof(path)) {
        VRDX::printf("cTkStringTable::Load: no string table for \"%.64s\"\n", language != nullptr ? language : "");
        return false;
    }
    void* image = nullptr;
    const int32_t size = device->Read(path, nullptr, buffer, buffer->Size() - buffer->Used(), &image);
    if (size < 0) {
        VRDX::printf("cTkStringTable::Load: %s could not be read into its %zu-byte heap\n", path, buffer->Size());
        return false;
    }
    return Parse(image, (size_t)size);
}

bool cTkStringTable::LoadFromBuffer(cHeap* buffer) {
    Clear();
    mpBuffer = buffer;
    if (buffer == nullptr) {
        return false;
    }
    // The heap must hold the image and nothing else, since all its used bytes are parsed as one
    // table.
    return Parse(buffer->GetBase(), buffer->Used());
}

const char16_t* cTkStringTable::GetString(uint32_t index) {
    if (index >= mCount) {
        return EMPTY_STRING;
    }
    return (const char16_t*)(mpImage + 4 * (size_t)mCount + readWord(mpOffsets + 4 * (size_t)index));
}

const char16_t* cTkStringTable::GetStringByIndex(uint32_t index) {
    return GetString(index);
}

uint32_t cTkStringTable::GetKey(uint32_t index) const {
    return index < mCount ? readWord(mpKeys + 4 * (size_t)index) : 0;
}

uint32_t cTkStringTable::FindKey(uint32_t key) const {
    if (mCount == 0) {
        return 0;
    }
    uint32_t low = 0;
    uint32_t high = mCount - 1;
    while (low <= high) {
        const uint32_t middle = low + (high - low) / 2;
        const uint32_t found = GetKey(middle);
        if (found == key) {
            return middle;
        }
        if (found < key) {
            low = middle + 1;
        } else if (middle == 0) {
            // high is unsigned: middle - 1 would wrap to 0xFFFFFFFF here and the search would run
            // on beyond the keys.
            break;
        } else {
            high = middle - 1;
        }
    }
    // Index 0 is also the answer for a key found there; comparing with GetKey(0) tells the two
    // apart.
    return 0;
}

const char16_t* cTkStringTable::GetStringById(const char* identifier) {
    return GetString(FindKey(HashId(identifier != nullptr ? identifier : "")));
}
