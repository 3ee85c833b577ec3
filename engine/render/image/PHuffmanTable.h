#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    PHuffmanTable

    One canonical Huffman code of the deflate decoder, built from the code
    length of each symbol. For every code length it keeps the number of
    symbols of that length, the first code of that length and the list of
    those symbols in ascending order, so that a code of length L read most
    significant bit first is symbol (code - firstCode[L]) of L's list when
    that difference is below countOf[L]. A symbol is the one of the first
    length whose test passes.

    decode answers the same symbol from pending input bits in one look-up
    for codes of up to FAST_BITS bits: a table indexed by the next FAST_BITS
    bits (first bit lowest, as they arrive) holds the symbol and the length
    of the code they start with. Longer codes take the length-by-length
    test from there.

    Over-subscribed or incomplete codes are kept as they are: a code that
    falls outside every list simply matches nothing.

        table.build(lengths, 288);
        uint32_t length;
        int32_t symbol = table.decode(bits, bitCount, &length);

===============================================================================
*/
class PHuffmanTable {
public:
    static const uint32_t MAX_SYMBOLS = 319;    // literal/length and distance lengths of one block at most
    static const uint32_t MAX_CODE_BITS = 20;   // a code that matches nothing within this many bits is bad
    static const uint32_t FAST_BITS = 10;       // codes up to this long decode with one look-up
    static const int32_t NO_MATCH = -1;         // no symbol within MAX_CODE_BITS bits
    static const int32_t NEED_BITS = -2;        // no symbol within the bits given; more bits may give one

    // lengths[i] is symbol i's code length, 0 for an unused symbol; count is at most MAX_SYMBOLS and no
    // length above MAX_CODE_BITS.
    void build(const uint8_t* lengths, uint32_t count);
    // The symbol whose code of the given length (1..MAX_CODE_BITS) is code, or NO_MATCH.
    int32_t lookup(uint32_t code, uint32_t length) const;
    // The symbol that the first of the available bits (first bit lowest) start; length gets its code length.
    // Bits past the available ones are never trusted. NO_MATCH or NEED_BITS when there is none.
    int32_t decode(uint64_t bits, uint32_t available, uint32_t* length) const {
        uint32_t entry = fast[bits & (FAST_SIZE - 1)];
        uint32_t fastLength = entry >> SYMBOL_BITS;
        if (fastLength != 0 && fastLength <= available) {
            *length = fastLength;
            return (int32_t)(entry & SYMBOL_MASK);
        }
        return decodeLong(bits, available, length);
    }

private:
    static const uint32_t FAST_SIZE = 1u << FAST_BITS;
    static const uint32_t SYMBOL_BITS = 9;      // a fast entry is length << SYMBOL_BITS | symbol; 0: none
    static const uint32_t SYMBOL_MASK = (1u << SYMBOL_BITS) - 1;
    static_assert(MAX_SYMBOLS <= SYMBOL_MASK + 1 && (FAST_BITS << SYMBOL_BITS) <= 0xFFFF);

    void clear();
    int32_t decodeLong(uint64_t bits, uint32_t available, uint32_t* length) const;

    uint16_t countOf[MAX_CODE_BITS + 1];        // symbols of each length
    uint32_t firstCode[MAX_CODE_BITS + 1];      // canonical first code of each length
    uint16_t listStart[MAX_CODE_BITS + 1];      // where each length's symbols start in symbols
    uint16_t symbols[MAX_SYMBOLS];              // the symbols ordered by length, then by value
    uint16_t fast[FAST_SIZE];                   // by the next FAST_BITS input bits
};

} // namespace VRDX
