/*
 * Scans index arrays for their lowest and highest value, or for values outside a given range. Two
 * templates hold the loops, and the public overloads only choose the index width and whether a
 * restart value is skipped. The overloads without a restart value pass restartOn as false with a
 * placeholder 0, so index 0 still counts as an ordinary index.
 */
#include "engine/render/data/PIndexRange.h"

#include "engine/core/base/PPrint.h"

namespace VRDX {

// Seeds both bounds from the first index that counts, then widens them. With restart value 9, the
// indices 9, 4, 2, 9, 7 skip entry 0, start low and high at 4, and end with 2 and 7.
template <typename T>
static bool scanRange(const T* indices, uint32_t count, bool restartOn, T restart, uint32_t* minimum,
                      uint32_t* maximum) {
    uint32_t i = 0;
    // The bound is tested first, so an array made up of restart values is not read past its end.
    while (i < count && restartOn && indices[i] == restart) {
        i++;
    }
    // Also taken for a count of 0, before anything is read through indices.
    if (i == count) {
        return false;
    }
    uint32_t low = indices[i];
    uint32_t high = low;
    for (i++; i < count; i++) {
        const uint32_t index = indices[i];
        if (restartOn && indices[i] == restart) {
            continue;
        }
        // One index cannot move both bounds, because low never exceeds high; hence the else.
        if (index < low) {
            low = index;
        } else if (index > high) {
            high = index;
        }
    }
    *minimum = low;
    *maximum = high;
    return true;
}

// Both ends of the range are allowed: with 2 to 5, the indices 1, 2, 5, 6 print entries 0 and 3
// and return 2.
template <typename T>
static uint32_t scanOutside(const T* indices, uint32_t count, bool restartOn, T restart, uint32_t minimum,
                            uint32_t maximum) {
    uint32_t outside = 0;
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t index = indices[i];
        if ((restartOn && indices[i] == restart) || (index >= minimum && index <= maximum)) {
            continue;
        }
        printf("Index #%d (value=%d) falls outside of permissable range %d->%d\n", (int)i, (int)index,
               (int)minimum, (int)maximum);
        outside++;
    }
    return outside;
}

bool findIndexRange(const uint8_t* indices, uint32_t count, uint32_t* minimum, uint32_t* maximum) {
    return scanRange<uint8_t>(indices, count, false, 0, minimum, maximum);
}

bool findIndexRange(const uint16_t* indices, uint32_t count, uint32_t* minimum, uint32_t* maximum) {
    return scanRange<uint16_t>(indices, count, false, 0, minimum, maximum);
}

bool findIndexRange(const uint32_t* indices, uint32_t count, uint32_t* minimum, uint32_t* maximum) {
    return scanRange<uint32_t>(indices, count, false, 0, minimum, maximum);
}

bool findIndexRange(const uint8_t* indices, uint32_t count, uint8_t restart, uint32_t* minimum,
                    uint32_t* maximum) {
    // T is deduced from the array and the restart value together, so both have the same width when
    // compared.
    return scanRange(indices, count, true, restart, minimum, maximum);
}

bool findIndexRange(const uint16_t* indices, uint32_t count, uint16_t restart, uint32_t* minimum,
                    uint32_t* maximum) {
    return scanRange(indices, count, true, restart, minimum, maximum);
}

bool findIndexRange(const uint32_t* indices, uint32_t count, uint32_t restart, uint32_t* minimum,
                    uint32_t* maximum) {
    return scanRange(indices, count, true, restart, minimum, maximum);
}

uint32_t checkIndices(const uint8_t* indices, uint32_t count, uint32_t minimum, uint32_t maximum) {
    return scanOutside<uint8_t>(indices, count, false, 0, minimum, maximum);
}

uint32_t checkIndices(const uint16_t* indices, uint32_t count, uint32_t minimum, uint32_t maximum) {
    return scanOutside<uint16_t>(indices, count, false, 0, minimum, maximum);
}

uint32_t checkIndices(const uint32_t* indices, uint32_t count, uint32_t minimum, uint32_t maximum) {
    return scanOutside<uint32_t>(indices, count, false, 0, minimum, maximum);
}

uint32_t checkIndices(const uint8_t* indices, uint32_t count, uint8_t restart, uint32_t minimum,
                      uint32_t maximum) {
    return scanOutside(indices, count, true, restart, minimum, maximum);
}

uint32_t checkIndices(const uint16_t* indices, uint32_t count, uint16_t restart, uint32_t minimum,
                      uint32_t maximum) {
    return scanOutside(indices, count, true, restart, minimum, maximum);
}

uint32_t checkIndices(const uint32_t* indices, uint32_t count, uint32_t restart, uint32_t minimum,
                      uint32_t maximum) {
    return scanOutside(indices, count, true, restart, minimum, maximum);
}

} // namespace VRDX
