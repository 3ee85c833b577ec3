#include "engine/core/memory/PStringPool.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

#include "engine/core/base/PPrint.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

/*
===============================================================================

    Layout

    A chunk is one engine-heap block: a 16-byte header {data bytes, offset
    of the chunk's first free block, size of its largest free block}
    followed by the data. The chunks sit in one array in ascending address
    order, so the chunk of a block is found by binary search.

    Free blocks live in the data of their chunk and are linked by 32-bit
    offsets from the data start, one list per chunk in ascending address
    order: {offset of the next free block, size in bytes}; the chunk also
    keeps the free block where its last free ended, on the list, so a free
    above it starts its walk there (texts freed in the order they were made
    walk a step each instead of every free block below). Blocks are whole
    4-byte units of at least 12 bytes. First fit over the pool is the first
    fitting block of the lowest chunk whose largest free block is big
    enough: a max-tree over the chunks' largest blocks finds that chunk in
    log steps, and the chunk's own list is walked from there.

    A handed-out block starts with one size byte (its size in 4-byte units)
    and the caller's bytes follow it. A block from the engine heap has a size
    byte of 0. A split leaves the front of a free block free and hands out its
    tail, so the free block keeps its place and offset.

===============================================================================
*/

struct PStringPool::Chunk {
    uint32_t size;                              // data bytes
    uint32_t firstFree;                         // offset of the lowest free block, or NO_BLOCK
    uint32_t largest;                           // bytes of the largest free block, 0 when none
    uint32_t lastFreed;                         // a free block where the last free ended, or NO_BLOCK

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

// A chunk's largest free block as the search tree keeps it. Every pooled request fits a block of MIN_CHUNK
// bytes (handed out whole or split), so sizes above that answer every search alike and the tree holds them
// as MIN_CHUNK: taking small blocks off a large one, the common case, leaves the tree alone.
static uint32_t treeValue(uint32_t largest) {
    return umin(largest, MIN_CHUNK);
}

static FreeBlock* blockAt(uint8_t* data, uint32_t offset) {
    return (FreeBlock*)(data + offset);
}

// The pooled block that holds a request of the given bytes: its size byte and the bytes, in 4-byte units, and
// at least a free block's size so that it can be listed again when freed.
static uint32_t blockNeed(size_t bytes) {
    return umax(((uint32_t)bytes + 1 + 3) & ~3u, MIN_BLOCK);
}

// A block serves a request when it is big enough and, being handed out whole, its size still fits the size
// byte; a bigger block must leave a remainder of a whole free block when split.
static bool fits(uint32_t size, uint32_t need) {
    return size >= need && (size <= MAX_POOLED || size - need >= MIN_BLOCK);
}

// The largest of the free blocks listed from offset on.
static uint32_t largestFreeBlock(uint8_t* data, uint32_t offset) {
    uint32_t largest = 0;
    for (; offset != NO_BLOCK; offset = blockAt(data, offset)->next) {
        largest = umax(largest, blockAt(data, offset)->size);
    }
    return largest;
}

// Never destroyed: a text freed by a static destructor late in the program's exit still meets a pool.
PStringPool& PStringPool::get() {
    alignas(PStringPool) static unsigned char storage[sizeof(PStringPool)];
    static PStringPool* pool = new (storage) PStringPool();
    return *pool;
}

void PStringPool::initialize(uint32_t bytes) {
    PSpinLockScope scope(lock);
    chunkSize = umax(bytes & ~3u, MIN_CHUNK);
    enabled = true;
}

void PStringPool::freeAllChunks() {
    for (Chunk* chunk : chunks) {
        PMemory::free(chunk);
    }
    chunks.clear();
    searchTree.clear();
    leafBase = 0;
    dropHint();
}

void PStringPool::terminate() {
    PSpinLockScope scope(lock);
    freeAllChunks();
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
    uint32_t need = blockNeed(bytes);

    PSpinLockScope scope(lock);
    if (hintChunk != NO_CHUNK && need >= hintNeed && chunks[hintChunk]->largest >= need) {
        if (void* taken = takeFrom(hintChunk, need)) {
            return taken;
        }
    }
    const uint32_t first = firstChunkWith(need);
    if (first != NO_CHUNK) {
        // The first candidate serves unless its only big-enough blocks are just over 1020 bytes (neither
        // handed out whole nor split): then the later chunks are tried in order.
        for (uint32_t index = first; index < chunks.size(); index++) {
            if (chunks[index]->largest >= need) {
                if (void* taken = takeFrom(index, need)) {
                    hintChunk = index;
                    hintNeed = need;
                    return taken;
                }
            }
        }
    }
    const uint32_t index = addChunk();
    void* taken = index != NO_CHUNK ? takeFrom(index, need) : nullptr;
    if (taken != nullptr) {
        hintChunk = index;                      // every chunk before the new one failed the request
        hintNeed = need;
    }
    return taken;
}

uint32_t PStringPool::firstChunkWith(uint32_t need) const {
    if (searchTree.size() < 2 || searchTree[1] < need) {
        return NO_CHUNK;
    }
    uint32_t node = 1;
    while (node < leafBase) {
        node = searchTree[2 * node] >= need ? 2 * node : 2 * node + 1;
    }
    return node - leafBase;
}

void PStringPool::setLargest(uint32_t index, uint32_t largest) {
    chunks[index]->largest = largest;
    uint32_t node = leafBase + index;
    if (searchTree[node] == treeValue(largest)) {
        return;
    }
    searchTree[node] = treeValue(largest);
    for (node /= 2; node >= 1; node /= 2) {
        const uint32_t value = umax(searchTree[2 * node], searchTree[2 * node + 1]);
        if (searchTree[node] == value) {
            break;
        }
        searchTree[node] = value;
    }
}

// Room is taken before anything changes, so a failure leaves the old tree standing.
bool PStringPool::rebuildSearchTree() {
    uint32_t leaves = 1;
    while (leaves < chunks.size()) {
        leaves *= 2;
    }
    if (!searchTree.reserve(2 * (size_t)leaves)) {
        return false;
    }
    leafBase = leaves;
    searchTree.truncate(0);
    uint32_t* tree = searchTree.extend(2 * (size_t)leaves);
    tree[0] = 0;
    for (uint32_t i = 0; i < leaves; i++) {
        tree[leaves + i] = i < chunks.size() ? treeValue(chunks[i]->largest) : 0;
    }
    for (uint32_t node = leaves - 1; node >= 1; node--) {
        tree[node] = umax(tree[2 * node], tree[2 * node + 1]);
    }
    return true;
}

uint32_t PStringPool::addChunk() {
    static_assert(sizeof(Chunk) == 16);
    Chunk* chunk = (Chunk*)PMemory::allocate(sizeof(Chunk) + chunkSize);
    if (chunk == nullptr) {
        return NO_CHUNK;
    }
    chunk->size = chunkSize;
    chunk->firstFree = 0;
    chunk->largest = chunkSize;
    chunk->lastFreed = NO_BLOCK;
    FreeBlock* whole = blockAt(chunk->data(), 0);
    whole->next = NO_BLOCK;
    whole->size = chunkSize;

    uint32_t index = (uint32_t)chunks.size();
    while (index > 0 && chunks[index - 1] > chunk) {
        index--;
    }
    if (chunks.extend(1) == nullptr) {
        PMemory::free(chunk);
        return NO_CHUNK;
    }
    Chunk** slots = chunks.data();
    std::memmove(slots + index + 1, slots + index, (chunks.size() - 1 - index) * sizeof(Chunk*));
    slots[index] = chunk;
    dropHint();                                 // the chunks after the new one moved up one place
    if (!rebuildSearchTree()) {
        std::memmove(slots + index, slots + index + 1, (chunks.size() - 1 - index) * sizeof(Chunk*));
        chunks.truncate(chunks.size() - 1);
        PMemory::free(chunk);
        return NO_CHUNK;
    }
    return index;
}

void* PStringPool::takeFrom(uint32_t index, uint32_t need) {
    uint8_t* data = chunks[index]->data();
    uint32_t previous = NO_BLOCK;
    uint32_t largestBefore = 0;
    for (uint32_t offset = chunks[index]->firstFree; offset != NO_BLOCK;) {
        FreeBlock* block = blockAt(data, offset);
        if (fits(block->size, need)) {
            return take(index, previous, offset, need, largestBefore);
        }
        largestBefore = umax(largestBefore, block->size);
        previous = offset;
        offset = block->next;
    }
    return nullptr;
}

void* PStringPool::take(uint32_t index, uint32_t previous, uint32_t offset, uint32_t need,
                        uint32_t largestBefore) {
    Chunk* chunk = chunks[index];
    FreeBlock* block = blockAt(chunk->data(), offset);
    const uint32_t sizeBefore = block->size;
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
        if (chunk->lastFreed == offset) {
            chunk->lastFreed = previous;
        }
        takenOffset = offset;
        takenSize = block->size;
    }
    if (sizeBefore == chunk->largest) {
        // The blocks before this one were walked already; only the rest of the list is read again.
        const uint32_t kept = takenOffset == offset ? 0 : block->size;
        setLargest(index, umax(umax(largestBefore, kept), largestFreeBlock(chunk->data(), block->next)));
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

// Texts longer than this take a block of the pool each, so that a run's block serves many.
static const uint32_t RUN_MOST = 64;

char* PStringPool::TextRun::copyText(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    if (!pool.isEnabled()) {
        next = nullptr;                         // a terminated pool freed the block being carved
        end = nullptr;
        return nullptr;
    }
    const size_t bytes = std::strlen(text) + 1;
    if (bytes > RUN_MOST) {
        return pool.copyText(text);
    }
    uint32_t need = blockNeed(bytes);
    if ((size_t)(end - next) < need) {
        finish();
        uint8_t* block = (uint8_t*)pool.allocate(MAX_POOLED - 1); // one whole block of 1020 bytes
        if (block == nullptr) {
            return nullptr;
        }
        next = block - 1;
        end = next + next[0] * 4u;
    }
    // A rest too small to be a block of its own goes with this text.
    if ((uint32_t)(end - next) - need < MIN_BLOCK) {
        need = (uint32_t)(end - next);
    }
    uint8_t* start = next;
    start[0] = (uint8_t)(need / 4);
    next += need;
    std::memcpy(start + 1, text, bytes);
    return (char*)start + 1;
}

// The rest is a whole block (the carving leaves none smaller), freed as any block.
void PStringPool::TextRun::finish() {
    if (next != end && pool.isEnabled()) {
        next[0] = (uint8_t)((end - next) / 4);
        pool.free(next + 1);
    }
    next = nullptr;
    end = nullptr;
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
    release(start, findChunk(start));
}

void PStringPool::freeArray(void** blocks, uint32_t count) {
    if (!enabled) {
        return;
    }
    std::sort(blocks, blocks + count, std::less<void*>());
    PSpinLockScope scope(lock);
    // In address order the next block mostly lies in the chunk of the one before: the search is skipped then.
    uint32_t index = NO_CHUNK;
    for (uint32_t i = 0; i < count; i++) {
        if (blocks[i] == nullptr) {
            continue;
        }
        uint8_t* start = (uint8_t*)blocks[i] - 1;
        if (start[0] == 0) {
            PMemory::free(start);
            continue;
        }
        if (index == NO_CHUNK || !holds(index, start)) {
            index = findChunk(start);
        }
        release(start, index);
    }
}

bool PStringPool::holds(uint32_t index, const uint8_t* block) const {
    Chunk* chunk = chunks[index];
    return block >= chunk->data() && block < chunk->data() + chunk->size;
}

uint32_t PStringPool::findChunk(const uint8_t* block) const {
    // The last chunk that starts at or below the block.
    size_t low = 0;
    size_t high = chunks.size();
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if ((const uint8_t*)chunks[middle] <= block) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low == 0) {
        return NO_CHUNK;
    }
    return holds((uint32_t)(low - 1), block) ? (uint32_t)(low - 1) : NO_CHUNK;
}

void PStringPool::release(uint8_t* start, uint32_t index) {
    VRDX_ASSERT(index != NO_CHUNK);
    if (index == NO_CHUNK) {
        return;
    }
    Chunk* chunk = chunks[index];
    uint8_t* data = chunk->data();
    uint32_t offset = (uint32_t)(start - data);
    uint32_t size = start[0] * 4u;

    // The list is in address order: from a listed block below the freed one the walk finds the same place.
    const bool fromLast = chunk->lastFreed != NO_BLOCK && chunk->lastFreed < offset;
    uint32_t previous = fromLast ? chunk->lastFreed : NO_BLOCK;
    uint32_t next = fromLast ? blockAt(data, previous)->next : chunk->firstFree;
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
    chunk->lastFreed = offset;
    if (index < hintChunk) {
        dropHint();
    }
    if (freed->size > chunk->largest) {
        setLargest(index, freed->size);
    }
}

void PStringPool::trim() {
    PSpinLockScope scope(lock);
    size_t kept = 0;
    for (Chunk* chunk : chunks) {
        if (chunk->firstFree == 0 && blockAt(chunk->data(), 0)->size == chunk->size) {
            PMemory::free(chunk);
        } else {
            chunks[kept++] = chunk;
        }
    }
    if (kept == chunks.size()) {
        return;
    }
    chunks.truncate(kept);
    dropHint();
    // Fewer leaves than before: the tree's block has room already.
    const bool rebuilt = rebuildSearchTree();
    VRDX_ASSERT(rebuilt);
    (void)rebuilt;
}

uint32_t PStringPool::getChunkCount() const {
    PSpinLockScope scope(lock);
    return (uint32_t)chunks.size();
}

uint32_t PStringPool::getFreeBlockCount() const {
    PSpinLockScope scope(lock);
    uint32_t count = 0;
    for (Chunk* chunk : chunks) {
        for (uint32_t offset = chunk->firstFree; offset != NO_BLOCK;
             offset = blockAt(chunk->data(), offset)->next) {
            count++;
        }
    }
    return count;
}

bool PStringPool::isConsistent() const {
    PSpinLockScope scope(lock);
    if (!chunks.isEmpty() && (leafBase < chunks.size() || searchTree.size() != 2 * (size_t)leafBase)) {
        return false;
    }
    for (size_t i = 0; i < chunks.size(); i++) {
        Chunk* chunk = chunks[i];
        if ((i > 0 && chunks[i - 1] >= chunk) || chunk->size % 4 != 0) {
            return false;
        }
        uint64_t end = 0;
        bool first = true;
        uint32_t largest = 0;
        bool lastFreedListed = chunk->lastFreed == NO_BLOCK;
        for (uint32_t offset = chunk->firstFree; offset != NO_BLOCK;) {
            const FreeBlock* block = blockAt(chunk->data(), offset);
            lastFreedListed |= offset == chunk->lastFreed;
            // Neighbouring free blocks must have been merged, so a gap separates each from the last.
            bool ordered = first || offset > end;
            if (!ordered || offset % 4 != 0 || block->size < MIN_BLOCK || block->size % 4 != 0 ||
                (uint64_t)offset + block->size > chunk->size) {
                return false;
            }
            end = (uint64_t)offset + block->size;
            first = false;
            largest = umax(largest, block->size);
            offset = block->next;
        }
        if (chunk->largest != largest || searchTree[leafBase + i] != treeValue(largest) || !lastFreedListed) {
            return false;
        }
    }
    for (size_t leaf = leafBase + chunks.size(); leaf < searchTree.size(); leaf++) {
        if (searchTree[leaf] != 0) {
            return false;
        }
    }
    for (uint32_t node = 1; node < leafBase; node++) {
        if (searchTree[node] != umax(searchTree[2 * node], searchTree[2 * node + 1])) {
            return false;
        }
    }
    return true;
}

} // namespace VRDX
