#include "engine/core/memory/PStringPool.h"

#include <cstring>

#include "engine/core/base/PPrint.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

/*
===============================================================================

    Layout

    A chunk is one engine-heap block: a 16-byte header {next chunk, data
    bytes, offset of the chunk's first free block} followed by the data.
    Chunks form one list in ascending address order.

    Free blocks live in the data of their chunk and are linked by 32-bit
    offsets from the data start, one list per chunk in ascending address
    order: {offset of the next free block, size in bytes}. Blocks are whole
    4-byte units of at least 12 bytes. Walking the chunks in address order and
    each chunk's list in turn visits the free blocks in global address order,
    so first fit over the pool is first fit over every free block by address.

    A handed-out block starts with one size byte (its size in 4-byte units)
    and the caller's bytes follow it. A block from the engine heap has a size
    byte of 0. A split leaves the front of a free block free and hands out its
    tail, so the free block keeps its place and offset.

===============================================================================
*/

struct PStringPool::Chunk {
    Chunk* next;
    uint32_t size;                              // data bytes
    uint32_t firstFree;                         // offset of the lowest free block, or NO_BLOCK

    uint8_t* data() { return (uint8_t*)(this + 1); }
};

namespace {
struct FreeBlock {
    uint32_t next;                              // offset of the next free block in the chunk, or NO_BLOCK
    uint32_t size;
};
} // namespace

static const uint32_t NO_BLOCK = 0xffffffff;
static const uint32_t MIN_BLOCK = 12;
static const uint32_t MAX_POOLED = 255 * 4;     // the most a size byte can count
static const uint32_t MIN_CHUNK = MAX_POOLED + MIN_BLOCK;

static FreeBlock* blockAt(uint8_t* data, uint32_t offset) {
    return (FreeBlock*)(data + offset);
}

// A block serves a request when it is big enough and, being handed out whole, its size still fits the size
// byte; a bigger block must leave a remainder of a whole free block when split.
static bool fits(uint32_t size, uint32_t need) {
    return size >= need && (size <= MAX_POOLED || size - need >= MIN_BLOCK);
}

PStringPool& PStringPool::get() {
    static PStringPool pool;
    return pool;
}

void PStringPool::initialize(uint32_t bytes) {
    PSpinLockScope scope(lock);
    chunkSize = umax(bytes & ~3u, MIN_CHUNK);
    enabled = true;
}

void PStringPool::terminate() {
    PSpinLockScope scope(lock);
    while (firstChunk != nullptr) {
        Chunk* chunk = firstChunk;
        firstChunk = chunk->next;
        PMemory::free(chunk);
    }
    enabled = false;
}

void* PStringPool::allocate(size_t bytes) {
    if (!enabled) {
        return nullptr;
    }
    if (bytes >= MAX_POOLED) {
        if (bytes == SIZE_MAX) {
            return nullptr;
        }
        uint8_t* block = (uint8_t*)PMemory::allocate(bytes + 1);
        if (block == nullptr) {
            return nullptr;
        }
        block[0] = 0;
        return block + 1;
    }
    uint32_t need = umax(((uint32_t)bytes + 1 + 3) & ~3u, MIN_BLOCK);

    PSpinLockScope scope(lock);
    for (Chunk* chunk = firstChunk; chunk != nullptr; chunk = chunk->next) {
        uint32_t previous = NO_BLOCK;
        for (uint32_t offset = chunk->firstFree; offset != NO_BLOCK;) {
            FreeBlock* block = blockAt(chunk->data(), offset);
            if (fits(block->size, need)) {
                return take(chunk, previous, offset, need);
            }
            previous = offset;
            offset = block->next;
        }
    }
    Chunk* chunk = addChunk();
    if (chunk == nullptr) {
        return nullptr;
    }
    return take(chunk, NO_BLOCK, chunk->firstFree, need);
}

PStringPool::Chunk* PStringPool::addChunk() {
    static_assert(sizeof(Chunk) == 16);
    Chunk* chunk = (Chunk*)PMemory::allocate(sizeof(Chunk) + chunkSize);
    if (chunk == nullptr) {
        return nullptr;
    }
    chunk->size = chunkSize;
    chunk->firstFree = 0;
    FreeBlock* whole = blockAt(chunk->data(), 0);
    whole->next = NO_BLOCK;
    whole->size = chunkSize;

    Chunk** link = &firstChunk;
    while (*link != nullptr && *link < chunk) {
        link = &(*link)->next;
    }
    chunk->next = *link;
    *link = chunk;
    return chunk;
}

void* PStringPool::take(Chunk* chunk, uint32_t previous, uint32_t offset, uint32_t need) {
    FreeBlock* block = blockAt(chunk->data(), offset);
    uint32_t takenOffset;
    uint32_t takenSize;
    if (block->size - need > MIN_BLOCK || block->size > MAX_POOLED) {
        block->size -= need;
        takenOffset = offset + block->size;
        takenSize = need;
    } else {
        if (previous == NO_BLOCK) {
            chunk->firstFree = block->next;
        } else {
            blockAt(chunk->data(), previous)->next = block->next;
        }
        takenOffset = offset;
        takenSize = block->size;
    }
    uint8_t* taken = chunk->data() + takenOffset;
    taken[0] = (uint8_t)(takenSize / 4);
    return taken + 1;
}

char* PStringPool::copyText(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const size_t bytes = std::strlen(text) + 1;
    char* copy = (char*)allocate(bytes);
    if (copy != nullptr) {
        std::memcpy(copy, text, bytes);
    }
    return copy;
}

void PStringPool::free(void* block) {
    if (block == nullptr || !enabled) {
        return;
    }
    uint8_t* start = (uint8_t*)block - 1;
    if (start[0] == 0) {
        PMemory::free(start);
        return;
    }
    PSpinLockScope scope(lock);
    release(start);
}

void PStringPool::freeArray(void* const* blocks, uint32_t count) {
    if (!enabled) {
        return;
    }
    PSpinLockScope scope(lock);
    for (uint32_t i = 0; i < count; i++) {
        if (blocks[i] == nullptr) {
            continue;
        }
        uint8_t* start = (uint8_t*)blocks[i] - 1;
        if (start[0] == 0) {
            PMemory::free(start);
        } else {
            release(start);
        }
    }
}

void PStringPool::release(uint8_t* start) {
    Chunk* chunk = firstChunk;
    while (chunk != nullptr && !(start >= chunk->data() && start < chunk->data() + chunk->size)) {
        chunk = chunk->next;
    }
    VRDX_ASSERT(chunk != nullptr);
    if (chunk == nullptr) {
        return;
    }
    uint8_t* data = chunk->data();
    uint32_t offset = (uint32_t)(start - data);
    uint32_t size = start[0] * 4u;

    uint32_t previous = NO_BLOCK;
    uint32_t next = chunk->firstFree;
    while (next != NO_BLOCK && next < offset) {
        previous = next;
        next = blockAt(data, next)->next;
    }

    FreeBlock* freed;
    if (previous != NO_BLOCK && previous + blockAt(data, previous)->size == offset) {
        freed = blockAt(data, previous);
        freed->size += size;
        offset = previous;
    } else {
        freed = blockAt(data, offset);
        freed->size = size;
        freed->next = next;
        if (previous == NO_BLOCK) {
            chunk->firstFree = offset;
        } else {
            blockAt(data, previous)->next = offset;
        }
    }
    if (next != NO_BLOCK && offset + freed->size == next) {
        FreeBlock* following = blockAt(data, next);
        freed->size += following->size;
        freed->next = following->next;
    }
}

void PStringPool::trim() {
    PSpinLockScope scope(lock);
    Chunk** link = &firstChunk;
    while (*link != nullptr) {
        Chunk* chunk = *link;
        if (chunk->firstFree == 0 && blockAt(chunk->data(), 0)->size == chunk->size) {
            *link = chunk->next;
            PMemory::free(chunk);
        } else {
            link = &chunk->next;
        }
    }
}

uint32_t PStringPool::getChunkCount() const {
    PSpinLockScope scope(lock);
    uint32_t count = 0;
    for (Chunk* chunk = firstChunk; chunk != nullptr; chunk = chunk->next) {
        count++;
    }
    return count;
}

uint32_t PStringPool::getFreeBlockCount() const {
    PSpinLockScope scope(lock);
    uint32_t count = 0;
    for (Chunk* chunk = firstChunk; chunk != nullptr; chunk = chunk->next) {
        for (uint32_t offset = chunk->firstFree; offset != NO_BLOCK;
             offset = blockAt(chunk->data(), offset)->next) {
            count++;
        }
    }
    return count;
}

bool PStringPool::isConsistent() const {
    PSpinLockScope scope(lock);
    for (Chunk* chunk = firstChunk; chunk != nullptr; chunk = chunk->next) {
        if ((chunk->next != nullptr && chunk->next <= chunk) || chunk->size % 4 != 0) {
            return false;
        }
        uint64_t end = 0;
        bool first = true;
        for (uint32_t offset = chunk->firstFree; offset != NO_BLOCK;) {
            const FreeBlock* block = blockAt(chunk->data(), offset);
            // Neighbouring free blocks must have been merged, so a gap separates each from the last.
            bool ordered = first || offset > end;
            if (!ordered || offset % 4 != 0 || block->size < MIN_BLOCK || block->size % 4 != 0 ||
                (uint64_t)offset + block->size > chunk->size) {
                return false;
            }
            end = (uint64_t)offset + block->size;
            first = false;
            offset = block->next;
        }
    }
    return true;
}

} // namespace VRDX
