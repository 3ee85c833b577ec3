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
    capacity = 0;
    shift = 32;
    count = 0;
}

PObject* PObjectNameIndex::find(const char* id, uint32_t hash) const {
    if (count == 0) {
        return nullptr;
    }
    const uint32_t mask = capacity - 1;
    for (uint32_t i = home(hash);; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (slot.object == nullptr) {
            return nullptr;
        }
        if (slot.hash == hash && std::strcmp(slot.object->getID(), id) == 0) {
            return slot.object;
        }
    }
}

PObject* PObjectNameIndex::insertIfAbsent(PObject* object) {
    if ((uint64_t)(count + 1) * 2 > capacity && !grow()) {
        return nullptr;
    }
    const uint32_t hash = object->getNameHash();
    const char* id = object->getID();
    const uint32_t mask = capacity - 1;
    for (uint32_t i = home(hash);; i = (i + 1) & mask) {
        Slot& slot = slots[i];
        if (slot.object == nullptr) {
            slot.hash = hash;
            slot.object = object;
            count++;
            return object;
        }
        if (slot.hash == hash && (slot.object == object || std::strcmp(slot.object->getID(), id) == 0)) {
            return slot.object;
        }
    }
}

void PObjectNameIndex::remove(const PObject* object) {
    if (count == 0) {
        return;
    }
    const uint32_t mask = capacity - 1;
    uint32_t hole = home(object->getNameHash());
    while (slots[hole].object != object) {
        if (slots[hole].object == nullptr) {
            return;
        }
        hole = (hole + 1) & mask;
    }
    // Each following entry of the run moves into the hole unless its home lies cyclically after the hole
    // and at or before the entry's own place (it would then no longer be found from its home).
    for (uint32_t next = (hole + 1) & mask; slots[next].object != nullptr; next = (next + 1) & mask) {
        const uint32_t want = home(slots[next].hash);
        const bool stays = hole <= next ? (hole < want && want <= next) : (hole < want || want <= next);
        if (!stays) {
            slots[hole] = slots[next];
            hole = next;
        }
    }
    slots[hole].object = nullptr;
    count--;
}

bool PObjectNameIndex::grow() {
    const uint32_t wanted = capacity == 0 ? FIRST_CAPACITY : capacity * 2;
    if (wanted == 0) {
        return false;
    }
    Slot* grown = (Slot*)PMemory::allocate((size_t)wanted * sizeof(Slot));
    if (grown == nullptr) {
        return false;
    }
    std::memset((void*)grown, 0, (size_t)wanted * sizeof(Slot));
    Slot* old = slots;
    const uint32_t oldCapacity = capacity;
    slots = grown;
    capacity = wanted;
    shift = 32 - (uint32_t)__builtin_ctz(wanted);
    const uint32_t mask = capacity - 1;
    for (uint32_t j = 0; j < oldCapacity; j++) {
        if (old[j].object == nullptr) {
            continue;
        }
        uint32_t i = home(old[j].hash);
        while (slots[i].object != nullptr) {
            i = (i + 1) & mask;
        }
        slots[i] = old[j];
    }
    PMemory::free(old);
    return true;
}

} // namespace VRDX
