#pragma once

#include <cstdint>

namespace VRDX {

class PObject;

/*
===============================================================================

    PObjectNameIndex

    A database's objects by id, for lookups that need no order: an
    open-addressed table with linear probing, at most half full, doubled
    when it would pass that. Each slot is eight bytes: a key (the object's
    name hash, hashName of its id kept in the object, with 0 standing for
    an empty slot and so a hash of 0 kept as 1) and the object's number,
    its place in a packed list of the listed objects kept after the table
    in the same block. Eight slots share a cache line, so the table the
    probes meet at random is half the size that slots holding pointers
    would make, while the list is written in order. A lookup or an insert
    meets one line of the table, and reads the object and its id only
    where the key matches. Keys are spread over the table by a
    multiplicative mix. Removal shifts the following entries back, so no
    marks of removed entries are left to probe past, and moves the list's
    last object into the freed number.

    The index holds no ids of its own: an object's id and name hash must
    not change while it is listed. The owner's lock covers it; find only
    reads, so any number of readers may look up at once.

        PObject* present = index.insertIfAbsent(object);  // object added
        if (present == nullptr) { ...out of memory... }
        if (present != object) { ...the id is taken by present... }
        PObject* found = index.find(id, hashName(id, NAME_HASH_SEED, 0));
        index.remove(object);

===============================================================================
*/
class PObjectNameIndex {
public:
    PObjectNameIndex() = default;
    ~PObjectNameIndex();
    PObjectNameIndex(const PObjectNameIndex&) = delete;
    PObjectNameIndex& operator=(const PObjectNameIndex&) = delete;

    PObject* find(const char* id, uint32_t hash) const; // null when no object has the id
    // The object listed under the object's id: the object itself once added, the one already there when the
    // id is taken, null without memory to grow.
    PObject* insertIfAbsent(PObject* object);
    void remove(const PObject* object);                 // an object that is not listed is left alone
    void clear();                                       // empties the table and gives its memory back
    // Room for count objects in all without growing; false without memory (the table stays as it was).
    bool reserve(uint32_t count);
    // Starts bringing the slot where a lookup of the hash begins into the cache, for the insert that may
    // follow the lookup, so that work done until then overlaps the memory's latency.
    void prefetch(uint32_t hash) const {
        if (count != 0) {
            __builtin_prefetch(&slots[home(keyOf(hash))], 1);
        }
    }

    uint32_t getCount() const { return count; }

private:
    static constexpr uint32_t EMPTY = 0;
    static uint32_t keyOf(uint32_t hash) { return hash != EMPTY ? hash : 1; }
    uint32_t home(uint32_t key) const { return (key * 0x9E3779B1u) >> shift; }
    bool grow();                                        // false without memory
    bool rehash(uint32_t wanted);                       // to wanted slots, a larger power of two

    struct Slot {
        uint32_t key;                                   // EMPTY for an empty slot
        uint32_t number;                                // the object's place in objects
    };

    Slot* slots = nullptr;                              // capacity slots, then objects in the same block
    PObject** objects = nullptr;                        // the listed objects, count of them, capacity / 2 room
    uint32_t capacity = 0;                              // a power of two, or 0 before the first insert
    uint32_t shift = 32;                                // 32 - log2(capacity)
    uint32_t count = 0;
};

} // namespace VRDX
