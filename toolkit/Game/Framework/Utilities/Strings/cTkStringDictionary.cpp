/*
 * Keeps names with 32-bit values in hashed chains whose entries are raw heap blocks read and
 * written at fixed offsets. Insert, Remove and FindEntry each hash the name to a bucket and walk
 * its chain with the same case-blind comparison; Hash folds case the same way, or equal names
 * could land in different buckets. Init must succeed before anything can be held, and Release
 * returns to the state before Init. First and Next walk the buckets through FirstFromBucket.
 */
#include "toolkit/Game/Framework/Utilities/Strings/cTkStringDictionary.h"

#include <cstring>

#include "heaps/cHeap.h"

namespace {

// Entry block layout.
const size_t kDictionaryNextAt = 0;
const size_t kDictionaryValueAt = sizeof(void*);
const size_t kDictionaryLengthAt = kDictionaryValueAt + sizeof(uint32_t);
const size_t kDictionaryNameAt = kDictionaryLengthAt + sizeof(uint32_t);

uint8_t DictionaryLower(uint8_t c) {
    return c >= 'A' && c <= 'Z' ? (uint8_t)(c - 'A' + 'a') : c;
}

// The comparison comes before the end test, so a name that is the start of the other fails at its
// 0, and neither is read past its end.
bool DictionaryNamesEqual(const char* a, const char* b) {
    for (;; a++, b++) {
        if (DictionaryLower((uint8_t)*a) != DictionaryLower((uint8_t)*b)) {
            return false;
        }
        if (*a == 0) {
            return true;
        }
    }
}

// Copied with memcpy because a block may be only 4-aligned, where reading an 8-byte pointer
// directly would be undefined.
template <typename T> T DictionaryLoad(const void* block, size_t at) {
    T value;
    memcpy(&value, (const uint8_t*)block + at, sizeof value);
    return value;
}

template <typename T> void DictionaryStore(void* block, size_t at, T value) {
    memcpy((uint8_t*)block + at, &value, sizeof value);
}

} // namespace

struct cTkStringDictionary::cEntry {};

static cTkStringDictionary::cEntry* DictionaryNextOf(const cTkStringDictionary::cEntry* entry) {
    return DictionaryLoad<cTkStringDictionary::cEntry*>(entry, kDictionaryNextAt);
}

static uint32_t DictionaryLengthOf(const cTkStringDictionary::cEntry* entry) {
    return DictionaryLoad<uint32_t>(entry, kDictionaryLengthAt);
}

const char* cTkStringDictionary::GetName(const cEntry* entry) {
    return (const char*)entry + kDictionaryNameAt;
}

uint32_t cTkStringDictionary::GetValue(const cEntry* entry) {
    return DictionaryLoad<uint32_t>(entry, kDictionaryValueAt);
}

// For "ab" h starts at 2; 'a' gives 0x20 ^ 0x61 = 0x41, then 'b' gives 0x410 ^ 0x62 = 0x472. The
// four bits shifted out at the top return at the bottom through h >> 28.
uint32_t cTkStringDictionary::Hash(const char* name) {
    uint32_t h = (uint32_t)strlen(name);
    for (const uint8_t* at = (const uint8_t*)name; *at != 0; at++) {
        h = (h << 4) ^ (DictionaryLower(*at) ^ (h >> 28));
    }
    return h;
}

cTkStringDictionary::cEntry* cTkStringDictionary::GetBucket(uint32_t bucket) const {
    return DictionaryLoad<cEntry*>(mpBuckets, (size_t)bucket * sizeof(cEntry*));
}

void cTkStringDictionary::SetBucket(uint32_t bucket, cEntry* entry) {
    DictionaryStore(mpBuckets, (size_t)bucket * sizeof(cEntry*), entry);
}

bool cTkStringDictionary::Init(cHeap* allocator, uint32_t buckets) {
    // Runs before the checks, so a failed Init also leaves the dictionary empty and without
    // buckets.
    Release();
    if (allocator == nullptr || buckets == 0) {
        return false;
    }
    const size_t bytes = (size_t)buckets * sizeof(cEntry*);
    void* block = allocator->Alloc(bytes);
    if (block == nullptr) {
        return false;
    }
    mpAllocator = allocator;
    mpBuckets = (uint8_t*)block;
    mBucketCount = buckets;
    for (uint32_t i = 0; i < buckets; i++) {
        SetBucket(i, nullptr);
    }
    mBytesUsed = bytes;
    return true;
}

void cTkStringDictionary::Release() {
    if (mpBuckets != nullptr) {
        for (uint32_t i = 0; i < mBucketCount; i++) {
            for (cEntry* entry = GetBucket(i); entry != nullptr;) {
                // Read before the Free, which gives up the block that holds the link.
                cEntry* next = DictionaryNextOf(entry);
                mpAllocator->Free(entry);
                entry = next;
            }
        }
        mpAllocator->Free(mpBuckets);
    }
    mpAllocator = nullptr;
    mpBuckets = nullptr;
    mBucketCount = 0;
    mEntryCount = 0;
    mLookupCount = 0;
    mBytesUsed = 0;
}

cTkStringDictionary::cEntry* cTkStringDictionary::FindEntry(const char* name) {
    mLookupCount++;
    // No buckets also means mBucketCount is 0, so this check keeps the modulo below from dividing
    // by zero.
    if (name == nullptr || mpBuckets == nullptr) {
        return nullptr;
    }
    for (cEntry* entry = GetBucket(Hash(name) % mBucketCount); entry != nullptr; entry = DictionaryNextOf(entry)) {
        if (DictionaryNamesEqual(GetName(entry), name)) {
            return entry;
        }
    }
    return nullptr;
}

bool cTkStringDictionary::Insert(const char* name, uint32_t value) {
    if (name == nullptr || mpBuckets == nullptr) {
        return false;
    }
    const uint32_t bucket = Hash(name) % mBucketCount;
    for (cEntry* entry = GetBucket(bucket); entry != nullptr; entry = DictionaryNextOf(entry)) {
        if (DictionaryNamesEqual(GetName(entry), name)) {
            return false;
        }
    }
    const size_t length = strlen(name);
    if (length >= UINT32_MAX) {
        return false;
    }
    // Counts the terminating 0: "menu" takes 16 + 4 + 1 = 21 bytes with 8-byte pointers. Remove
    // subtracts the same sum.
    const size_t bytes = kDictionaryNameAt + length + 1;
    void* block = mpAllocator->Alloc(bytes);
    if (block == nullptr) {
        return false;
    }
    // The new entry links to the old head before SetBucket replaces it; the other way round the
    // rest of the chain would be lost.
    DictionaryStore(block, kDictionaryNextAt, GetBucket(bucket));
    DictionaryStore(block, kDictionaryValueAt, value);
    DictionaryStore(block, kDictionaryLengthAt, (uint32_t)length);
    memcpy((uint8_t*)block + kDictionaryNameAt, name, length + 1);
    SetBucket(bucket, (cEntry*)block);
    mEntryCount++;
    mBytesUsed += bytes;
    return true;
}

uint32_t cTkStringDictionary::Find(const char* name, bool* found) {
    const cEntry* entry = FindEntry(name);
    if (found != nullptr) {
        *found = entry != nullptr;
    }
    return entry != nullptr ? GetValue(entry) : 0;
}

bool cTkStringDictionary::Remove(const char* name) {
    if (name == nullptr || mpBuckets == nullptr) {
        return false;
    }
    const uint32_t bucket = Hash(name) % mBucketCount;
    cEntry* previous = nullptr;
    // previous moves on with each step, the continue included, so at a match it is the entry whose
    // link must skip the removed one, or null at the head.
    for (cEntry* entry = GetBucket(bucket); entry != nullptr; previous = entry, entry = DictionaryNextOf(entry)) {
        if (!DictionaryNamesEqual(GetName(entry), name)) {
            continue;
        }
        cEntry* next = DictionaryNextOf(entry);
        if (previous == nullptr) {
            SetBucket(bucket, next);
        } else {
            DictionaryStore(previous, kDictionaryNextAt, next);
        }
        // The length is read from the entry, so this must come before Free.
        mBytesUsed -= kDictionaryNameAt + DictionaryLengthOf(entry) + 1;
        mEntryCount--;
        mpAllocator->Free(entry);
        return true;
    }
    return false;
}

const cTkStringDictionary::cEntry* cTkStringDictionary::FirstFromBucket(uint32_t bucket) const {
    for (; bucket < mBucketCount; bucket++) {
        if (cEntry* entry = GetBucket(bucket)) {
            return entry;
        }
    }
    return nullptr;
}

const cTkStringDictionary::cEntry* cTkStringDictionary::First() const {
    return FirstFromBucket(0);
}

const cTkStringDictionary::cEntry* cTkStringDictionary::Next(const cEntry* entry) const {
    if (entry == nullptr) {
        return nullptr;
    }
    if (cEntry* next = DictionaryNextOf(entry)) {
        return next;
    }
    // An entry doesn't store its bucket, so it is worked out again from the name. From the last
    // bucket the + 1 gives mBucketCount, which ends the iteration. The entry must still be held:
    // to remove while iterating, take Next first.
    return FirstFromBucket(Hash(GetName(entry)) % mBucketCount + 1);
}
