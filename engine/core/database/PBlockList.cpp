/*
 * Supplies the growth, removal and cleanup behind the list's inline push. Only the array of block
 * pointers is ever copied, so stored values keep their addresses.
 */
#include "engine/core/database/PBlockList.h"

#include <cstring>

#include "engine/core/platform/PMemory.h"

namespace VRDX {

PBlockList::~PBlockList() {
    for (uint64_t i = 0; i < blockCount; i++) {
        PMemory::free(blocks[i]);
    }
    PMemory::free(blocks);
}

bool PBlockList::addBlock() {
    if (blockCount == blockCapacity) {
        // Starts with room for 16 blocks, or 4096 values, and then doubles.
        const uint64_t capacity = blockCapacity != 0 ? blockCapacity * 2 : 16;
        uint64_t** grown = (uint64_t**)PMemory::allocate(capacity * sizeof(uint64_t*));
        if (grown == nullptr) {
            return false;
        }
        if (blockCount != 0) {
            std::memcpy(grown, blocks, blockCount * sizeof(uint64_t*));
        }
        PMemory::free(blocks);
        blocks = grown;
        blockCapacity = capacity;
    }
    uint64_t* block = (uint64_t*)PMemory::allocate(BLOCK_SIZE * sizeof(uint64_t));
    // Failing here leaves the count and the stored values as they were.
    if (block == nullptr) {
        return false;
    }
    blocks[blockCount++] = block;
    return true;
}

uint64_t PBlockList::pop() {
    count--;
    return at(count);
}

} // namespace VRDX
