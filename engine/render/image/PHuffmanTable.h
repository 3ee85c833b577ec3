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
    that difference is below countOf[L] (lookup).

    Decoding goes through packed entries, one look-up for a code of up to
    mainBits bits (10 for literal/length codes, 8 for distance codes, as
    many as the longest code up to 10 for plain symbols): a main table indexed by the next mainBits input bits (first bit lowest,
    as they arrive), whose entries for longer codes point at a sub-table
    indexed by the bits after those. An entry holds what the decoder
    needs without further tables:

        bits 0-7    bits to drop: the code and its extra bits (a sub-table
                    pointer: the sub-table's index bits; a literal pair:
                    both codes)
        bits 8-11   the code's own length (a pair's first code alone)
        bits 12-15  ENTRY_LITERAL, ENTRY_SUBTABLE, ENTRY_END (end of
                    block), ENTRY_BAD (a symbol deflate never sends:
                    literal/length 286 and 287, distance 30 and 31); on a
                    literal, bit 15 is ENTRY_PAIR instead: a literal whose
                    code leaves room in the main table's bits for the
                    whole code of a second literal, which follows it in
                    bits 24-31
        bits 16-31  the literal, the length or distance base, the symbol
                    (plain codes) or the sub-table's start

    With ENTRY_END and ENTRY_BAD both set (ENTRY_MATCH, made only by
    pairMatches) an entry is a whole short match: a length code, a
    distance code and their extra bits all within the main table's bits,
    bits 0-7 and 8-11 both their count, bits 16-23 the length less 3 and
    bits 24-31 the distance (below 256).

    A pair read as a single literal (its own code length dropped, the low
    byte of its value taken) is the first literal alone, so only a decoder
    that takes two bytes at once needs to know of pairs, and pairs are made
    only in the main table of literal/length codes. An entry of 0 means no
    code starts with those bits. Over-subscribed or
    incomplete codes are kept as they are: a code that falls outside every
    list simply matches nothing.

        table.build(lengths, 288, PHuffmanTable::LITERAL_LENGTHS);
        uint32_t entry;
        if (table.find(bits, bitCount, &entry) == PHuffmanTable::FOUND) { ... }

===============================================================================
*/
class PHuffmanTable {
public:
    static constexpr uint32_t MAX_SYMBOLS = 319;  // literal/length and distance lengths of one block at most
    static constexpr uint32_t MAX_CODE_BITS = 20; // a code that matches nothing within this many bits is bad
    static constexpr uint32_t LONGEST_CODE = 15;    // code lengths deflate can give
    static constexpr int32_t FOUND = 0;
    static constexpr int32_t NO_MATCH = -1;         // no symbol within MAX_CODE_BITS bits
    static constexpr int32_t NEED_BITS = -2;        // no symbol within the bits given; more bits may give one

    enum Kind : uint8_t {
        SYMBOLS,                                // entries hold the symbol (the code-length code)
        LITERAL_LENGTHS,                        // literals, the end of block and length bases
        DISTANCES                               // distance bases
    };

    static constexpr uint32_t ENTRY_DROP_MASK = 0xFF;
    static constexpr uint32_t ENTRY_LENGTH_SHIFT = 8;
    static constexpr uint32_t ENTRY_LITERAL = 1u << 12;
    static constexpr uint32_t ENTRY_SUBTABLE = 1u << 13;
    static constexpr uint32_t ENTRY_END = 1u << 14;
    static constexpr uint32_t ENTRY_BAD = 1u << 15;
    static constexpr uint32_t ENTRY_PAIR = ENTRY_BAD; // with ENTRY_LITERAL, never bad
    static constexpr uint32_t ENTRY_MATCH = ENTRY_END | ENTRY_BAD; // both: a whole match
    static constexpr uint32_t ENTRY_VALUE_SHIFT = 16;
    static constexpr uint32_t LITERAL_LENGTH_BITS = 10;
    static constexpr uint32_t DISTANCE_BITS = 8;

    static uint32_t codeLength(uint32_t entry) { return (entry >> ENTRY_LENGTH_SHIFT) & 0xF; }
    static uint32_t dropBits(uint32_t entry) { return entry & ENTRY_DROP_MASK; }
    static uint32_t value(uint32_t entry) { return entry >> ENTRY_VALUE_SHIFT; }
    // The extra bits' count of a length or distance entry.
    static uint32_t extraBits(uint32_t entry) { return dropBits(entry) - codeLength(entry); }
    static bool isMatch(uint32_t entry) { return (entry & ENTRY_MATCH) == ENTRY_MATCH; }
    static uint32_t matchLength(uint32_t entry) { return ((entry >> ENTRY_VALUE_SHIFT) & 0xFF) + 3; }
    static uint32_t matchDistance(uint32_t entry) { return entry >> (ENTRY_VALUE_SHIFT + 8); }

    // lengths[i] is symbol i's code length, 0 for an unused symbol; count is at most MAX_SYMBOLS and no
    // length above LONGEST_CODE. Literal/length tables take at most 288 symbols, distance tables 32.
    void build(const uint8_t* lengths, uint32_t count, Kind kind = SYMBOLS);
    // For a literal/length table built before: the main table's length entries whose code, extra bits and
    // the distance code and extra bits after them (looked up in distances) all fit in the main table's bits,
    // for a distance below 256, become whole matches (ENTRY_MATCH).
    void pairMatches(const PHuffmanTable& distances);
    // The symbol whose code of the given length (1..MAX_CODE_BITS) is code, or NO_MATCH.
    int32_t lookup(uint32_t code, uint32_t length) const;

    // The entry of the code that the input bits start (first bit lowest), bits past the table's reach
    // ignored; 0 when no code starts so. No check of how many bits are known.
    uint32_t entryOf(uint64_t bits) const {
        const uint32_t entry = entries[bits & mainMask];
        return entry & ENTRY_SUBTABLE ? subEntry(entry, bits) : entry;
    }
    // The main table's entry alone, for a table of mainBits bits: a code of up to mainBits bits, or a
    // sub-table pointer (ENTRY_SUBTABLE) for longer ones.
    template <uint32_t mainBits> uint32_t mainEntry(uint64_t bits) const {
        return entries[bits & ((1u << mainBits) - 1)];
    }
    // The entry a sub-table pointer leads to for the same input bits.
    uint32_t subEntry(uint32_t pointer, uint64_t bits) const {
        return entries[value(pointer) + ((uint32_t)(bits >> mainBits) & ((1u << dropBits(pointer)) - 1))];
    }
    // The entry of the code that the first of the available bits start, into entry. Bits past the available
    // ones are never trusted: FOUND only for a code within them, NO_MATCH only when MAX_CODE_BITS bits are
    // known, else NEED_BITS.
    int32_t find(uint64_t bits, uint32_t available, uint32_t* entry) const {
        const uint32_t found = entryOf(bits);
        if (found != 0 && codeLength(found) <= available) {
            *entry = found;
            return FOUND;
        }
        // A code longer than the bits known, or none at all for bits that may not be the input's.
        return found == 0 && available >= MAX_CODE_BITS ? NO_MATCH : NEED_BITS;
    }
    // The symbol of a SYMBOLS table that the first of the available bits start, length its code length; or
    // NO_MATCH or NEED_BITS as find answers.
    int32_t decode(uint64_t bits, uint32_t available, uint32_t* length) const {
        uint32_t entry = 0;
        const int32_t result = find(bits, available, &entry);
        if (result != FOUND) {
            return result;
        }
        *length = codeLength(entry);
        return (int32_t)value(entry);
    }

private:
    // Each sub-table holds 2^(its longest code - mainBits) entries, at most 2^(LONGEST_CODE -
    // LITERAL_LENGTH_BITS) for the literal/length tables and 2^(LONGEST_CODE - 8) for the 8-bit distance table
    // of at most 32 symbols.
    static constexpr uint32_t CAPACITY =
        (1u << LITERAL_LENGTH_BITS) + MAX_SYMBOLS * (1u << (LONGEST_CODE - LITERAL_LENGTH_BITS));
    static_assert((1u << DISTANCE_BITS) + 32 * (1u << (LONGEST_CODE - DISTANCE_BITS)) <= CAPACITY);

    uint32_t meaning(uint32_t symbol, uint32_t length, Kind kind) const;
    uint32_t spelled(uint32_t length) const;
    void pairLiterals(const uint8_t* lengths, uint32_t count);

    uint16_t countOf[MAX_CODE_BITS + 1];        // symbols of each length
    uint32_t firstCode[MAX_CODE_BITS + 1];      // canonical first code of each length
    uint16_t listStart[MAX_CODE_BITS + 1];      // where each length's symbols start in symbols
    uint16_t symbols[MAX_SYMBOLS];              // the symbols ordered by length, then by value
    uint32_t mainBits = LITERAL_LENGTH_BITS;
    uint32_t mainMask = (1u << LITERAL_LENGTH_BITS) - 1;
    uint32_t entries[CAPACITY];                 // the main table, then the sub-tables
};

} // namespace VRDX
