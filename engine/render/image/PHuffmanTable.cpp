#include "engine/render/image/PHuffmanTable.h"

#include <cstring>

namespace VRDX {

void PHuffmanTable::clear() {
    memset(countOf, 0, sizeof(countOf));
    memset(firstCode, 0, sizeof(firstCode));
    memset(listStart, 0, sizeof(listStart));
    memset(symbols, 0, sizeof(symbols));
    memset(fast, 0, sizeof(fast));
}

void PHuffmanTable::build(const uint8_t* lengths, uint32_t count) {
    clear();
    for (uint32_t symbol = 0; symbol < count; symbol++) {
        countOf[lengths[symbol]]++;
    }
    // Unused symbols (length 0) take no code.
    countOf[0] = 0;
    uint32_t code = 0;
    uint32_t start = 0;
    for (uint32_t length = 1; length <= MAX_CODE_BITS; length++) {
        code = (code + countOf[length - 1]) << 1;
        firstCode[length] = code;
        listStart[length] = (uint16_t)start;
        start += countOf[length];
    }
    uint16_t next[MAX_CODE_BITS + 1];
    memcpy(next, listStart, sizeof(next));
    for (uint32_t symbol = 0; symbol < count; symbol++) {
        if (lengths[symbol] != 0) {
            symbols[next[lengths[symbol]]++] = (uint16_t)symbol;
        }
    }

    // Every code of length L fills the entries whose low L bits are its bits in arrival order. The codes
    // of each length start past every shorter code's prefix, so no two codes claim one entry, even in an
    // over-subscribed code.
    for (uint32_t length = 1; length <= FAST_BITS; length++) {
        const uint32_t step = 1u << length;
        for (uint32_t index = 0; index < countOf[length]; index++) {
            const uint32_t value = firstCode[length] + index;
            if (value >= step) {
                break;                          // past the codes this length can spell
            }
            uint32_t reversed = 0;
            for (uint32_t bit = 0; bit < length; bit++) {
                reversed |= ((value >> bit) & 1) << (length - 1 - bit);
            }
            const uint16_t entry = (uint16_t)(length << SYMBOL_BITS | symbols[listStart[length] + index]);
            for (uint32_t slot = reversed; slot < FAST_SIZE; slot += step) {
                fast[slot] = entry;
            }
        }
    }
}

int32_t PHuffmanTable::lookup(uint32_t code, uint32_t length) const {
    // Codes below the first code wrap to large values and fail the test like codes past the last one.
    uint32_t index = code - firstCode[length];
    return index < countOf[length] ? symbols[listStart[length] + index] : NO_MATCH;
}

int32_t PHuffmanTable::decodeLong(uint64_t bits, uint32_t available, uint32_t* length) const {
    // The look-up found no code within the first FAST_BITS bits, or only one longer than the bits known:
    // with no more bits known than that, a code may still end past them.
    if (available <= FAST_BITS) {
        return NEED_BITS;
    }
    // Codes arrive most significant bit first; the test goes on from the first length past the look-up.
    const uint32_t last = available < MAX_CODE_BITS ? available : MAX_CODE_BITS;
    uint32_t code = 0;
    for (uint32_t codeLength = 1; codeLength <= last; codeLength++) {
        code = (code << 1) | (uint32_t)((bits >> (codeLength - 1)) & 1);
        if (codeLength > FAST_BITS) {
            int32_t symbol = lookup(code, codeLength);
            if (symbol != NO_MATCH) {
                *length = codeLength;
                return symbol;
            }
        }
    }
    return available >= MAX_CODE_BITS ? NO_MATCH : NEED_BITS;
}

} // namespace VRDX
