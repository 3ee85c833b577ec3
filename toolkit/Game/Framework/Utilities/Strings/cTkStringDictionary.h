#pragma once

#include <cstddef>
#include <cstdint>

class cHeap;

/*
===============================================================================

    cTkStringDictionary

    Names mapped to 32-bit values, found regardless of ASCII case: a
    chained hash table whose bucket count is fixed at Init. A name's bucket
    is Hash(name) mod buckets, with h = the name's length, then for each
    character h = (h << 4) ^ (lower(c) ^ (h >> 28)). Every entry is one
    block of the allocator given at Init holding the entry and its own copy
    of the name; the bucket array is a block of the same allocator.

    Insert adds a name only when it is absent (the first value stays);
    Find answers the value and whether the name was there; Remove gives
    the entry's block back. The dictionary counts its entries, the lookups
    asked of it (Find and Contains) and the bytes it holds in the
    allocator. Iteration runs bucket by bucket, each bucket newest first:

        cTkStringDictionary dictionary;
        if (!dictionary.Init(&heap, 64)) { ... }
        dictionary.Insert("Level1", 1);
        bool found = false;
        uint32_t value = dictionary.Find("LEVEL1", &found);    // 1, found
        for (const cTkStringDictionary::cEntry* e = dictionary.First(); e != nullptr; e = dictionary.Next(e)) {
            use(cTkStringDictionary::GetName(e), cTkStringDictionary::GetValue(e));
        }

    A failed allocation leaves the dictionary as it was and answers false.
    Release (and the destructor) gives every block back.

===============================================================================
*/
class cTkStringDictionary {
public:
    // An entry: one allocator block of the link to the next entry of its bucket, the value, the name's
    // length and the name with its terminating 0. Heaps hand out blocks 4-aligned at least, so the fields are
    // read and written byte-wise; GetName and GetValue read them.
    struct cEntry;

    cTkStringDictionary() = default;
    cTkStringDictionary(const cTkStringDictionary&) = delete;
    cTkStringDictionary& operator=(const cTkStringDictionary&) = delete;
    ~cTkStringDictionary() { Release(); }

    // An empty dictionary of the given bucket count (at least 1) over the allocator; false without memory for
    // the buckets. A dictionary already in use is released first.
    bool Init(cHeap* allocator, uint32_t buckets);
    void Release();

    // Adds the name with the value when no name equal to it (ignoring ASCII case) is held. False when it
    // is held already (its value unchanged), for a null name, before Init, or when the allocator is full.
    bool Insert(const char* name, uint32_t value);
    // The name's value; 0 when it is not held. found, when given, tells which.
    uint32_t Find(const char* name, bool* found = nullptr);
    bool Contains(const char* name) { return FindEntry(name) != nullptr; }
    // False when the name is not held.
    bool Remove(const char* name);

    const cEntry* First() const;
    const cEntry* Next(const cEntry* entry) const;
    static const char* GetName(const cEntry* entry);
    static uint32_t GetValue(const cEntry* entry);

    uint32_t GetEntryCount() const { return mEntryCount; }
    uint32_t GetLookupCount() const { return mLookupCount; }
    size_t GetBytesUsed() const { return mBytesUsed; }
    uint32_t GetBucketCount() const { return mBucketCount; }

    static uint32_t Hash(const char* name);

private:
    cEntry* FindEntry(const char* name);
    const cEntry* FirstFromBucket(uint32_t bucket) const;
    cEntry* GetBucket(uint32_t bucket) const;
    void SetBucket(uint32_t bucket, cEntry* entry);

    cHeap* mpAllocator = nullptr;
    uint8_t* mpBuckets = nullptr;               // mBucketCount entry pointers, stored byte-wise
    uint32_t mBucketCount = 0;
    uint32_t mEntryCount = 0;
    uint32_t mLookupCount = 0;
    size_t mBytesUsed = 0;
};
