#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace VRDX {

// Scene files store multi-byte values most significant byte first; the engine runs little-endian.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "scene files are swapped on load and save");

inline uint32_t swapBigEndian(uint32_t value) {
    return __builtin_bswap32(value);
}

inline uint32_t loadBigEndian(const uint8_t* bytes) {
    uint32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return __builtin_bswap32(value);
}

inline void storeBigEndian(uint8_t* bytes, uint32_t value) {
    value = __builtin_bswap32(value);
    std::memcpy(bytes, &value, sizeof(value));
}

// Copies bytes from source to destination (the same memory or apart), reversing the bytes of every whole
// component when componentSize is 2 or 4; other sizes, and a tail shorter than a component, are copied as
// they are.
inline void swapComponents(void* destination, const void* source, size_t bytes, uint32_t componentSize) {
    uint8_t* out = (uint8_t*)destination;
    const uint8_t* in = (const uint8_t*)source;
    size_t done = 0;
    if (componentSize == 4) {
        for (; done + 4 <= bytes; done += 4) {
            uint32_t word;
            std::memcpy(&word, in + done, 4);
            word = __builtin_bswap32(word);
            std::memcpy(out + done, &word, 4);
        }
    } else if (componentSize == 2) {
        for (; done + 2 <= bytes; done += 2) {
            uint16_t half;
            std::memcpy(&half, in + done, 2);
            half = __builtin_bswap16(half);
            std::memcpy(out + done, &half, 2);
        }
    }
    if (out != in && done < bytes) {
        std::memmove(out + done, in + done, bytes - done);
    }
}

} // namespace VRDX
