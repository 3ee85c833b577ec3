#pragma once

#include <cstdint>

#include "engine/core/database/PParser.h"

namespace VRDX {

// Reading helpers of the render data scene classes.

// A count or byte size of the current element: false when it is absent or negative (no count a file can
// mean), so that a file cannot turn a negative number into an allocation of gigabytes.
inline bool readFileCount(PParser* parser, int32_t index, uint32_t* count) {
    int32_t value = 0;
    if (!parser->getAttribute(index, &value) || value < 0) {
        return false;
    }
    *count = (uint32_t)value;
    return true;
}

// From a child record the reader stands on: past the end of its child list, onto the element after it.
inline void skipChildElement(PParser* parser) {
    parser->nextElement(true);
    parser->nextElement(true);
}

} // namespace VRDX
