#include "engine/core/database/PObjectNameIndex.h"

#include <cstring>

#include "engine/core/database/PObject.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

static const uint32_t FIRST_CAPACITY = 64;

PObjectNameIndex::~PObjectNameIndex() {
    PMemory::free(slots);
}

void PObjectNameIndex::clear() {
    PMemory::free(slots);
    slots = nullptr;
    objects = nullptr;
    capacity = 0;
    shift = 32;
    count = 0;
}

PObject* PObjectNameIndex::find(const char* id, uint32_t hash) const {
    if (count == 0) {
        return nullptr;
    }
    const uint32_t key = keyOf(hash);
    const uint32_t mask = capacity - 1;
    for (uint32_t i = home(key);; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (slot.key == EMPTY) {
            return nullptr;
        }
        if (slot.key == key) {
            PObject* object = objects[slot.number];
            if (std::strcmp(object->getID(), id) == 0) {
                return object;
            }
        }
    }
}

PObject* PObjectNameIndex::insertIfAbsent(PObject* object) {
    if ((uint64_t)(count + 1) * 2 > capacity && !grow()) {
        return nullptr;
    }
    const uint32_t key = keyOf(object->getNameHash());
    const char* id = object->getID();
    const uint32_t mask = capacity - 1;
    for (uint32_t i = home(key);; i = (i + 1) & mask) {
        Slot& slot = slots[i];
        if (slot.key == EMPTY) {
            slot.key = key;
            slot.number = count;
            objects[count] = object;
            count++;
            return object;
        }
        if (slot.key == key) {
            PObject* present = objects[slot.number];
            if (present == object || std::strcmp(present->getID(), id) == 0) {
                return present;
            }
        }
    }
}

void PObjectNameIndex::remove(const PObject* object) {
    if (count == 0) {
        return;
    }
    const uint32_t mask = capacity - 1;
    const uint32_t key = keyOf(object->getNameHash());
    uint32_t hole = home(key);
    while (slots[hole].key != key || objects[slots[hole].number] != object) {
        if (slots[hole].key == EMPTY) {
            return;
        }
        hole = (hole + 1) & mask;
    }
    const uint32_t number = slots[hole].number;
    // Each following entry of the run moves into the hole unless its home lies cyclically after the hole
    // and at or before the entry's own place (it would then no longer be found from its home).
    for (uint32_t next = (hole + 1) & mask; slots[next].key != EMPTY; next = (next + 1) & mask) {
        const uint32_t want = home(slots[next].key);
        const bool stays = hole <= next ? (hole < want && want <= next) : (hole < want || want <= next);
        if (!stays) {
            slots[hole] = slots[next];
            hole = next;
        }
    }
    slots[hole] = Slot{EMPTY, 0};
    count--;
    // The list's last object takes the freed number; its slot is found by its number from its home.
    if (number != count) {
        PObject* moved = objects[count];
        objects[number] = moved;
        uint32_t i = home(keyOf(moved->getNameHash()));
        while (slots[i].number != count || slots[i].key == EMPTY) {
            i = (i + 1) & mask;
        }
        slots[i].number = number;
    }
}

bool PObjectNameIndex::grow() {
    const uint32_t wanted = capacity == 0 ? FIRST_CAPACITY : capacity * 2;
    return wanted != 0 && rehash(wanted);
}

bool PObjectNameIndex::reserve(uint32_t wantedCount) {
    uint64_t wanted = capacity == 0 ? FIRST_CAPACITY : capacity;
    while (wanted < (uint64_t)wantedCount * 2) {
        wanted *= 2;
    }
    if (wanted > ((uint64_t)1 << 31)) {
        return false;
    }
    return wanted == capacity || rehash((uint32_t)wanted);
}

// Slots are 8 bytes on a 64-byte boundary, so none straddles two cache lines; the list of objects follows
// the table in the same block and keeps the objects' numbers when the table is rebuilt.
bool PObjectNameIndex::rehash(uint32_t wanted) {
    const size_t slotBytes = (size_t)wanted * sizeof(Slot);
    const size_t bytes = slotBytes + (size_t)(wanted / 2) * sizeof(PObject*);
    Slot* table = (Slot*)PMemory::allocateAligned(bytes, 64);
    if (table == nullptr) {
        return false;
    }
    std::memset((void*)table, 0, slotBytes);
    PObject** list = (PObject**)((char*)table + slotBytes);
    if (count != 0) {
        std::memcpy((void*)list, (const void*)objects, (size_t)count * sizeof(PObject*));
    }
    Slot* oldSlots = slots;
    const uint32_t oldCapacity = capacity;
    slots = table;
    objects = list;
    capacity = wanted;
    shift = 32 - (uint32_t)__builtin_ctz(wanted);
    const uint32_t mask = capacity - 1;
    for (uint32_t j = 0; j < oldCapacity; j++) {
        if (oldSlots[j].key == EMPTY) {
            continue;
        }
        uint32_t i = home(oldSlots[j].key);
        while (slots[i].key != EMPTY) {
            i = (i + 1) & mask;
        }
        slots[i] = oldSlots[j];
    }
    PMemory::free(oldSlots);
    return true;
}

} // namespace VRDX
