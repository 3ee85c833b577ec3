#include "engine/core/database/PObjectNameIndex.h"

#include <cstring>

#include "engine/core/database/PObject.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

static const uint32_t FIRST_CAPACITY = 64;

PObjectNameIndex::~PObjectNameIndex() {
    PMemory::free(objects);
}

void PObjectNameIndex::clear() {
    PMemory::free(objects);
    keys = nullptr;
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
        if (keys[i] == EMPTY) {
            return nullptr;
        }
        if (keys[i] == key && std::strcmp(objects[i]->getID(), id) == 0) {
            return objects[i];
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
        if (keys[i] == EMPTY) {
            keys[i] = key;
            objects[i] = object;
            count++;
            return object;
        }
        if (keys[i] == key && (objects[i] == object || std::strcmp(objects[i]->getID(), id) == 0)) {
            return objects[i];
        }
    }
}

void PObjectNameIndex::remove(const PObject* object) {
    if (count == 0) {
        return;
    }
    const uint32_t mask = capacity - 1;
    uint32_t hole = home(keyOf(object->getNameHash()));
    while (objects[hole] != object) {
        if (keys[hole] == EMPTY) {
            return;
        }
        hole = (hole + 1) & mask;
    }
    // Each following entry of the run moves into the hole unless its home lies cyclically after the hole
    // and at or before the entry's own place (it would then no longer be found from its home).
    for (uint32_t next = (hole + 1) & mask; keys[next] != EMPTY; next = (next + 1) & mask) {
        const uint32_t want = home(keys[next]);
        const bool stays = hole <= next ? (hole < want && want <= next) : (hole < want || want <= next);
        if (!stays) {
            keys[hole] = keys[next];
            objects[hole] = objects[next];
            hole = next;
        }
    }
    keys[hole] = EMPTY;
    objects[hole] = nullptr;
    count--;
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

// One block: the objects first (pointer aligned), the keys after them.
bool PObjectNameIndex::rehash(uint32_t wanted) {
    const size_t bytes = (size_t)wanted * (sizeof(PObject*) + sizeof(uint32_t));
    uint8_t* block = (uint8_t*)PMemory::allocate(bytes);
    if (block == nullptr) {
        return false;
    }
    std::memset(block, 0, bytes);
    PObject** oldObjects = objects;
    uint32_t* oldKeys = keys;
    const uint32_t oldCapacity = capacity;
    objects = (PObject**)block;
    keys = (uint32_t*)(block + (size_t)wanted * sizeof(PObject*));
    capacity = wanted;
    shift = 32 - (uint32_t)__builtin_ctz(wanted);
    const uint32_t mask = capacity - 1;
    for (uint32_t j = 0; j < oldCapacity; j++) {
        if (oldKeys[j] == EMPTY) {
            continue;
        }
        uint32_t i = home(oldKeys[j]);
        while (keys[i] != EMPTY) {
            i = (i + 1) & mask;
        }
        keys[i] = oldKeys[j];
        objects[i] = oldObjects[j];
    }
    PMemory::free(oldObjects);
    return true;
}

} // namespace VRDX
