#include "engine/core/types/PHashName.h"

#include <cstring>

namespace VRDX {

// Four bytes a step: h * 33^4 + c0 * 33^3 + c1 * 33^2 + c2 * 33 + c3 is the same sum as four single
// steps in 32-bit arithmetic, but its products do not wait for one another.
static uint32_t hashBytes(const uint8_t* text, size_t length, uint32_t h) {
    size_t i = 0;
    for (; i + 4 <= length; i += 4) {
        h = h * (33u * 33 * 33 * 33) + (text[i] & 31u) * (33u * 33 * 33) + (text[i + 1] & 31u) * (33u * 33) +
            (text[i + 2] & 31u) * 33u + (text[i + 3] & 31u);
    }
    for (; i < length; i++) {
        h = h * 33 + (text[i] & 31u);
    }
    return h;
}

uint32_t hashName(const char* text, uint32_t seed, uint32_t length) {
    if (text == nullptr) {
        return seed;
    }
    return hashBytes((const uint8_t*)text, length != 0 ? length : std::strlen(text), seed);
}

} // namespace VRDX
