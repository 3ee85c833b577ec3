#include "engine/render/image/PHuffmanTable.h"

#include <cstring>

namespace VRDX {

void PHuffmanTable::clear() {
    memset(countOf, 0, sizeof(countOf));
    memset(firstCode, 0, sizeof(firstCode));
    memset(listStart, 0, sizeof(listStart));
    memset(symbols, 0, sizeof(symbols));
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
}

int32_t PHuffmanTable::lookup(uint32_t code, uint32_t length) const {
    // Codes below the first code wrap to large values and fail the test like codes past the last one.
    uint32_t index = code - firstCode[length];
    return index < countOf[length] ? symbols[listStart[length] + index] : NO_MATCH;
}

} // namespace VRDX
