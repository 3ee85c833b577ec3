#include "engine/core/types/PHashName.h"

namespace VRDX {

uint32_t hashName(const char* text, uint32_t seed, uint32_t length) {
    uint32_t h = seed;
    if (text == nullptr) {
        return h;
    }
    if (length == 0) {
        for (; *text != '\0'; text++) {
            h = h * 33 + ((uint8_t)*text & 31);
        }
    } else {
        for (uint32_t i = 0; i < length; i++) {
            h = h * 33 + ((uint8_t)text[i] & 31);
        }
    }
    return h;
}

} // namespace VRDX
