#include "engine/core/memory/PFreelist.h"

#include <algorithm>
#include <cstring>

#include "engine/core/base/PPrint.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

// Elements need not be pointer-aligned (a 12-byte element size gives 12-byte steps), so the links are
// copied rather than dereferenced.
static void* loadLink(const void* element) {
    void* next;
    std::memcpy(&next, element, sizeof(next));
    return next;
}

static void storeLink(void* element, void* next) {
    std::memcpy(element, &next, sizeof(next));
}

PFreelist::PFreelist(uint32_t elementSize, uint32_t growCount, const char* name)
    : elementSize(umax(elementSize, (uint32_t)sizeof(void*))), growCount(growCount), name(name) {}

PFreelist::~PFreelist() {
    for (uint32_t i = 0; i < chunkCount; i++) {
        PMemory::free(chunks[i].block);
    }
    PMemory::free(chunks);
}

uint32_t PFreelist::getCapacity() const {
    uint32_t capacity = 0;
    for (uint32_t i = 0; i < chunkCount; i++) {
        capacity += chunks[i].elementCount;
    }
    return capacity;
}

void* PFreelist::allocate() {
    if (freeHead == nullptr && carveNext == carveEnd && !grow(growCount)) {
        return nullptr;
    }
    inUse++;
    if (freeHead != nullptr) {
        void* element = freeHead;
        freeHead = loadLink(element);
        return element;
    }
    void* element = carveNext;
    carveNext += elementSize;
    if (carveNext == carveEnd) {
        freeHead = carveTail;                   // the chain before the carved part is empty here
        carveTail = nullptr;
    }
    return element;
}

// The free elements become one chain in the order allocate takes them.
void PFreelist::linkUncarved() {
    if (carveNext == carveEnd) {
        return;
    }
    for (uint8_t* element = carveNext; element + elementSize < carveEnd; element += elementSize) {
        storeLink(element, element + elementSize);
    }
    storeLink(carveEnd - elementSize, carveTail);
    if (freeHead == nullptr) {
        freeHead = carveNext;
    } else {
        void* last = freeHead;
        for (void* next = loadLink(last); next != nullptr; next = loadLink(last)) {
            last = next;
        }
        storeLink(last, carveNext);
    }
    carveNext = nullptr;
    carveEnd = nullptr;
    carveTail = nullptr;
}

void PFreelist::free(void* element) {
    inUse--;
    storeLink(element, freeHead);
    freeHead = element;
}

bool PFreelist::grow(uint32_t count) {
    if (count == 0) {
        return false;
    }
    uint8_t* block = (uint8_t*)PMemory::allocate((size_t)elementSize * count);
    if (block == nullptr) {
        return false;
    }
    if (chunkCount == chunkCapacity) {
        // The chunk array doubles, so a list grown many times does not copy it on every growth.
        uint32_t capacity = chunkCapacity == 0 ? 4 : chunkCapacity * 2;
        Chunk* grown = (Chunk*)PMemory::allocate(sizeof(Chunk) * capacity);
        if (grown == nullptr) {
            PMemory::free(block);
            return false;
        }
        if (chunkCount != 0) {
            std::memcpy(grown, chunks, sizeof(Chunk) * chunkCount);
        }
        PMemory::free(chunks);
        chunks = grown;
        chunkCapacity = capacity;
    }
    chunks[chunkCount].block = block;
    chunks[chunkCount].elementCount = count;
    chunkCount++;

    // The new chunk's elements come first, then every element that was free before: carved when nothing
    // else is left to carve, else linked in front of the freeHead chain.
    if (carveNext == carveEnd) {
        carveNext = block;
        carveEnd = block + (size_t)count * elementSize;
        carveTail = freeHead;
        freeHead = nullptr;
        return true;
    }
    for (uint32_t i = 0; i + 1 < count; i++) {
        storeLink(block + (size_t)i * elementSize, block + (size_t)(i + 1) * elementSize);
    }
    storeLink(block + (size_t)(count - 1) * elementSize, freeHead);
    freeHead = block;
    return true;
}

void PFreelist::trim() {
    if (chunkCount == 0) {
        return;
    }
    if (inUse == 0) {
        // Nothing in use (a pool emptied after each batch of work): every chunk goes, newest first as the
        // walk below would free them, without sorting the free elements.
        while (chunkCount != 0) {
            PMemory::free(chunks[--chunkCount].block);
        }
        freeHead = nullptr;
        carveNext = nullptr;
        carveEnd = nullptr;
        carveTail = nullptr;
        return;
    }
    linkUncarved();
    // Free elements are sorted into one sub-list per chunk; a chunk whose sub-list holds all its elements
    // has none in use.
    struct Tally {
        void* head;
        void* tail;
        uint32_t freeCount;
        uint32_t elementCount;
        uintptr_t start;
        uintptr_t end;
    };
    PMemoryHolder scratch(PMemory::allocate((sizeof(Tally) + sizeof(uint32_t)) * chunkCount));
    if (scratch.get() == nullptr) {
        return;
    }
    Tally* tallies = (Tally*)scratch.get();
    uint32_t* byAddress = (uint32_t*)(tallies + chunkCount);
    for (uint32_t i = 0; i < chunkCount; i++) {
        uintptr_t start = (uintptr_t)chunks[i].block;
        tallies[i] = {nullptr, nullptr, 0, chunks[i].elementCount, start,
                      start + (uintptr_t)chunks[i].elementCount * elementSize};
        byAddress[i] = i;
    }
    std::sort(byAddress, byAddress + chunkCount,
              [tallies](uint32_t a, uint32_t b) { return tallies[a].start < tallies[b].start; });

    while (freeHead != nullptr) {
        void* element = freeHead;
        freeHead = loadLink(element);
        uint32_t* after = std::upper_bound(byAddress, byAddress + chunkCount, (uintptr_t)element,
                                           [tallies](uintptr_t address, uint32_t index) {
                                               return address < tallies[index].start;
                                           });
        bool owned = after != byAddress && (uintptr_t)element < tallies[after[-1]].end;
        VRDX_ASSERT(owned);
        if (!owned) {
            continue;
        }
        Tally& tally = tallies[after[-1]];
        storeLink(element, tally.head);
        if (tally.head == nullptr) {
            tally.tail = element;
        }
        tally.head = element;
        tally.freeCount++;
    }

    for (uint32_t i = chunkCount; i-- > 0;) {
        Tally& tally = tallies[i];
        if (tally.freeCount == tally.elementCount) {
            PMemory::free(chunks[i].block);
            chunks[i] = chunks[--chunkCount];
        } else if (tally.head != nullptr) {
            storeLink(tally.tail, freeHead);
            freeHead = tally.head;
        }
    }
}

} // namespace VRDX
