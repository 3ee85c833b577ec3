#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    PBlockList

    A sequence of 64-bit values kept in blocks of 256 entries, grown one
    block at a time without moving what is stored: the binary codec's scope
    stack (push and pop), its recorded sizes (push, then read back by
    position) and its schema while the header is read. Popped blocks stay
    allocated for the next push; the destructor frees them.

===============================================================================
*/
class PBlockList {
public:
    static constexpr uint32_t BLOCK_SIZE = 256;

    PBlockList() = default;
    ~PBlockList();
    PBlockList(const PBlockList&) = delete;
    PBlockList& operator=(const PBlockList&) = delete;

    // False when no block can be had. Built into its callers: the codec pushes a scope for every element.
    [[gnu::always_inline]] bool push(uint64_t value) {
        if (count == blockCount * BLOCK_SIZE && !addBlock()) {
            return false;
        }
        at(count++) = value;
        return true;
    }
    uint64_t pop();            // the last value; the list must not be empty
    uint64_t& at(uint64_t position) { return blocks[position / BLOCK_SIZE][position % BLOCK_SIZE]; }
    uint64_t getCount() const { return count; }
    void clear() { count = 0; }

private:
    bool addBlock(); // one more block after the last; false without memory

    uint64_t** blocks = nullptr;
    uint64_t blockCount = 0;
    uint64_t blockCapacity = 0; // entries of the blocks array
    uint64_t count = 0;
};

} // namespace VRDX
