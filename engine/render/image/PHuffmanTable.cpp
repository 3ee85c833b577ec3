#include "engine/render/image/PHuffmanTable.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VRDX {

static const uint16_t lengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
static const uint8_t lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
static const uint16_t distanceBase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                        33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
static const uint8_t distanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
static const uint32_t END_OF_BLOCK = 256;
static const uint32_t FIRST_LENGTH = 257;
static const uint32_t LENGTH_SYMBOLS = 29;
static const uint32_t DISTANCE_SYMBOLS = 30;

// Each byte's bits in reverse order.
struct PByteReversal {
    uint8_t of[256];
    constexpr PByteReversal() : of() {
        for (uint32_t value = 0; value < 256; value++) {
            uint32_t reversed = 0;
            for (uint32_t bit = 0; bit < 8; bit++) {
                reversed |= ((value >> bit) & 1) << (7 - bit);
            }
            of[value] = (uint8_t)reversed;
        }
    }
};
static constexpr PByteReversal byteReversal;

// The first length (at most 16) bits of value, most significant first, in arrival order (first bit lowest).
static inline uint32_t reverseBits(uint32_t value, uint32_t length) {
    const uint32_t reversed =
        (uint32_t)byteReversal.of[value & 0xFF] << 8 | byteReversal.of[(value >> 8) & 0xFF];
    return reversed >> (16 - length);
}

// The codes a length can spell: those past 2^length of an over-subscribed code match nothing.
uint32_t PHuffmanTable::spelled(uint32_t length) const {
    const uint32_t room = firstCode[length] < (1u << length) ? (1u << length) - firstCode[length] : 0;
    return countOf[length] < room ? (uint32_t)countOf[length] : room;
}

uint32_t PHuffmanTable::meaning(uint32_t symbol, uint32_t length, Kind kind) const {
    const uint32_t code = length << ENTRY_LENGTH_SHIFT | length;
    if (kind == SYMBOLS) {
        return symbol << ENTRY_VALUE_SHIFT | code;
    }
    if (kind == DISTANCES) {
        if (symbol >= DISTANCE_SYMBOLS) {
            return ENTRY_BAD | code;
        }
        return (uint32_t)distanceBase[symbol] << ENTRY_VALUE_SHIFT | (code + distanceExtra[symbol]);
    }
    if (symbol < END_OF_BLOCK) {
        return symbol << ENTRY_VALUE_SHIFT | ENTRY_LITERAL | code;
    }
    if (symbol == END_OF_BLOCK) {
        return ENTRY_END | code;
    }
    if (symbol - FIRST_LENGTH >= LENGTH_SYMBOLS) {
        return ENTRY_BAD | code;
    }
    return (uint32_t)lengthBase[symbol - FIRST_LENGTH] << ENTRY_VALUE_SHIFT |
           (code + lengthExtra[symbol - FIRST_LENGTH]);
}

// Appends to list, from at, the symbols whose length is length, in ascending order; answers the new end.
// padded holds the lengths of chunks * 16 symbols.
static inline uint32_t listLength(const uint8_t* padded, uint32_t chunks, uint32_t length, uint16_t* list,
                                  uint32_t at) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8((char)length);
    for (uint32_t chunk = 0; chunk < chunks; chunk++) {
        const __m128i lengths = _mm_loadu_si128((const __m128i*)(padded + 16 * chunk));
        uint32_t mask = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(lengths, wanted));
        while (mask != 0) {
            list[at++] = (uint16_t)(16 * chunk + (uint32_t)__builtin_ctz(mask));
            mask &= mask - 1;
        }
    }
#else
    for (uint32_t symbol = 0; symbol < 16 * chunks; symbol++) {
        if (padded[symbol] == length) {
            list[at++] = (uint16_t)symbol;
        }
    }
#endif
    return at;
}

void PHuffmanTable::build(const uint8_t* lengths, uint32_t count, Kind kind) {
    // The symbols are listed one length after the other, each length's found by comparing 16 lengths at a
    // time: no count or list position goes through memory from one symbol to the next.
    const uint32_t chunks = (count + 15) / 16;
    uint8_t padded[(MAX_SYMBOLS + 15) / 16 * 16];
    memcpy(padded, lengths, count);
    memset(padded + count, 0, 16 * chunks - count);   // unused symbols (length 0) take no code
    uint32_t used = 0;
    for (uint32_t symbol = 0; symbol < count; symbol++) {
        used += padded[symbol] != 0;
    }
    uint32_t code = 0;
    uint32_t start = 0;
    countOf[0] = 0;
    firstCode[0] = 0;
    listStart[0] = 0;
    for (uint32_t length = 1; length <= MAX_CODE_BITS; length++) {
        code = (code + countOf[length - 1]) << 1;
        firstCode[length] = code;
        listStart[length] = (uint16_t)start;
        const uint32_t end = start < used ? listLength(padded, chunks, length, symbols, start) : start;
        countOf[length] = (uint16_t)(end - start);
        start = end;
    }

    mainBits = kind == DISTANCES ? DISTANCE_BITS : LITERAL_LENGTH_BITS;
    if (kind == SYMBOLS) {
        // As wide as the longest code within that: the code-length code (7 bits at most) needs no more.
        uint32_t longest = 1;
        for (uint32_t length = 2; length <= LITERAL_LENGTH_BITS; length++) {
            longest = countOf[length] != 0 ? length : longest;
        }
        for (uint32_t length = LITERAL_LENGTH_BITS + 1; length <= MAX_CODE_BITS; length++) {
            longest = countOf[length] != 0 ? LITERAL_LENGTH_BITS : longest;
        }
        mainBits = longest;
    }
    mainMask = (1u << mainBits) - 1;
    const uint32_t mainSize = 1u << mainBits;

    // Every code of length L up to mainBits fills the entries whose low L bits are its bits in arrival
    // order: the table grows from one empty entry, doubled before each length's codes go in (the copy
    // repeats the shorter codes with bit L-1 clear and set), each code then taking its one entry among the
    // first 2^L. The codes of each length start past every shorter code's prefix, so no two codes claim
    // one entry, even in an over-subscribed code.
    entries[0] = 0;
    for (uint32_t length = 1; length <= mainBits; length++) {
        const uint32_t half = 1u << (length - 1);
        memcpy(entries + half, entries, half * sizeof(entries[0]));
        const uint32_t usable = spelled(length);
        for (uint32_t index = 0; index < usable; index++) {
            entries[reverseBits(firstCode[length] + index, length)] =
                meaning(symbols[listStart[length] + index], length, kind);
        }
    }

    // Longer codes share their first mainBits bits in runs (canonical codes ascend): each run gets a
    // sub-table as wide as its longest code needs, indexed by the bits after those.
    uint32_t free = mainSize;
    uint32_t runPrefix = UINT32_MAX;
    uint32_t runStart = 0;
    uint32_t runBits = 0;
    for (uint32_t length = mainBits + 1; length <= LONGEST_CODE; length++) {
        const uint32_t usable = spelled(length);
        for (uint32_t index = 0; index < usable; index++) {
            const uint32_t value = firstCode[length] + index;
            const uint32_t prefix = value >> (length - mainBits);
            if (prefix != runPrefix) {
                // The run's longest code: the longest length whose codes' prefixes cover this one.
                uint32_t longest = length;
                for (uint32_t other = LONGEST_CODE; other > length; other--) {
                    const uint32_t others = spelled(other);
                    if (others != 0 && (firstCode[other] >> (other - mainBits)) <= prefix &&
                        ((firstCode[other] + others - 1) >> (other - mainBits)) >= prefix) {
                        longest = other;
                        break;
                    }
                }
                runPrefix = prefix;
                runBits = longest - mainBits;
                runStart = free;
                if (runStart + (1u << runBits) > CAPACITY) {
                    return;                     // cannot happen within the limits above
                }
                free += 1u << runBits;
                memset(entries + runStart, 0, (1u << runBits) * sizeof(entries[0]));
                entries[reverseBits(prefix, mainBits)] =
                    runStart << ENTRY_VALUE_SHIFT | ENTRY_SUBTABLE | runBits;
            }
            const uint32_t restBits = length - mainBits;
            const uint32_t entry = meaning(symbols[listStart[length] + index], length, kind);
            const uint32_t rest = reverseBits(value & ((1u << restBits) - 1), restBits);
            for (uint32_t slot = rest; slot < (1u << runBits); slot += 1u << restBits) {
                entries[runStart + slot] = entry;
            }
        }
    }
    if (kind == LITERAL_LENGTHS) {
        pairLiterals(lengths, count);
    }
}

// The main table's literals whose code leaves room for a whole second literal code become pairs: only codes
// no longer than the main table's bits less the shortest literal code can. A slot's bits after the first
// code index the entry of the second, whose own code length and literal (its value's low byte) a pair made
// there first leaves as they were.
void PHuffmanTable::pairLiterals(const uint8_t* lengths, uint32_t count) {
    uint32_t shortest = LONGEST_CODE + 1;
    for (uint32_t symbol = 0; symbol < count && symbol < END_OF_BLOCK; symbol++) {
        if (lengths[symbol] != 0 && lengths[symbol] < shortest) {
            shortest = lengths[symbol];
        }
    }
    const uint32_t mainSize = 1u << mainBits;
    for (uint32_t length = 1; length + shortest <= mainBits; length++) {
        const uint32_t usable = spelled(length);
        for (uint32_t index = 0; index < usable; index++) {
            if (symbols[listStart[length] + index] >= END_OF_BLOCK) {
                continue;
            }
            for (uint32_t slot = reverseBits(firstCode[length] + index, length); slot < mainSize;
                 slot += 1u << length) {
                const uint32_t first = entries[slot];
                const uint32_t second = entries[slot >> length];
                if ((second & ENTRY_LITERAL) == 0 || length + codeLength(second) > mainBits) {
                    continue;
                }
                entries[slot] = (first & ~ENTRY_DROP_MASK) | ENTRY_PAIR |
                                (length + codeLength(second)) | (value(second) & 0xFF) << (ENTRY_VALUE_SHIFT + 8);
            }
        }
    }
}

void PHuffmanTable::pairMatches(const PHuffmanTable& distances) {
    // Only the slots of length codes short enough to leave room for the shortest distance code are looked at:
    // in each code length's list the lengths come last, so a list is read from its end.
    uint32_t shortest = 1;
    while (shortest <= LONGEST_CODE && distances.spelled(shortest) == 0) {
        shortest++;
    }
    const uint32_t flags = ENTRY_LITERAL | ENTRY_SUBTABLE | ENTRY_END | ENTRY_BAD;
    const uint32_t mainSize = 1u << mainBits;
    for (uint32_t length = 1; length + shortest <= mainBits; length++) {
        for (uint32_t index = spelled(length); index-- > 0 && symbols[listStart[length] + index] >= FIRST_LENGTH;) {
            const uint32_t first = reverseBits(firstCode[length] + index, length);
            const uint32_t lengthEntry = entries[first];
            if ((lengthEntry & flags) != 0 || dropBits(lengthEntry) + shortest > mainBits) {
                continue;
            }
            const uint32_t drop = dropBits(lengthEntry);
            for (uint32_t slot = first; slot < mainSize; slot += 1u << length) {
                if (entries[slot] != lengthEntry) {
                    continue;                   // taken by another code of an over-subscribed one
                }
                const uint32_t rest = slot >> drop;
                const uint32_t distance = distances.entries[rest & distances.mainMask];
                const uint32_t both = drop + dropBits(distance);
                if (distance == 0 || (distance & flags) != 0 || both > mainBits) {
                    continue;
                }
                const uint32_t lengthValue = value(lengthEntry) + ((slot & ((1u << drop) - 1)) >> length);
                const uint32_t distanceValue =
                    value(distance) + ((rest & ((1u << dropBits(distance)) - 1)) >> codeLength(distance));
                if (distanceValue > 0xFF) {
                    continue;
                }
                entries[slot] = distanceValue << (ENTRY_VALUE_SHIFT + 8) | (lengthValue - 3) << ENTRY_VALUE_SHIFT |
                                ENTRY_MATCH | both << ENTRY_LENGTH_SHIFT | both;
            }
        }
    }
}

int32_t PHuffmanTable::lookup(uint32_t code, uint32_t length) const {
    // Codes below the first code wrap to large values and fail the test like codes past the last one.
    uint32_t index = code - firstCode[length];
    return index < countOf[length] ? symbols[listStart[length] + index] : NO_MATCH;
}

} // namespace VRDX
