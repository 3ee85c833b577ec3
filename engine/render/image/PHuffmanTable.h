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
    that difference is below countOf[L].

    Over-subscribed or incomplete codes are kept as they are: a code that
    falls outside every list simply matches nothing (lookup answers NO_MATCH).

        table.build(lengths, 288);
        int32_t symbol = table.lookup(code, length);

===============================================================================
*/
class PHuffmanTable {
public:
    static const uint32_t MAX_SYMBOLS = 319;    // literal/length and distance lengths of one block at most
    static const uint32_t MAX_CODE_BITS = 20;   // the decoder gives up on a code after this many bits
    static const int32_t NO_MATCH = -1;

    // lengths[i] is symbol i's code length, 0 for an unused symbol; count is at most MAX_SYMBOLS and no
    // length above MAX_CODE_BITS.
    void build(const uint8_t* lengths, uint32_t count);
    // The symbol whose code of the given length (1..MAX_CODE_BITS) is code, or NO_MATCH.
    int32_t lookup(uint32_t code, uint32_t length) const;

private:
    void clear();

    uint16_t countOf[MAX_CODE_BITS + 1];        // symbols of each length
    uint32_t firstCode[MAX_CODE_BITS + 1];      // canonical first code of each length
    uint16_t listStart[MAX_CODE_BITS + 1];      // where each length's symbols start in symbols
    uint16_t symbols[MAX_SYMBOLS];              // the symbols ordered by length, then by value
};

} // namespace VRDX
