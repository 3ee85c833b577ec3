#include "engine/core/types/PHashName.h"

#include <cstring>

#include "engine/core/platform/PPlatform.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <tmmintrin.h>
#endif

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

// Sixteen bytes a step with SSSE3's multiply-adds where the processor has it (every x86-64 one made
// since 2006, but not the baseline the build targets). The bytes' low five bits times 33 and 1 summed in
// pairs, those pairs times 33^2 and 1 summed in fours: four partial sums c0 * 33^3 + ... + c3, each at
// most 31 * (33^3 + 33^2 + 33 + 1), so neither the 16-bit nor the 32-bit sums ever overflow. The four are
// then weighed by 33^12, 33^8, 33^4 and 1 in 32-bit arithmetic like the byte steps, so the result is the
// same to the bit. A text of at least eight bytes ends with its last eight read at once, those already
// hashed shifted out as zeros: a zero adds nothing, and the r bytes left carry the weights 33^(r-1) .. 1.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("ssse3"))) static uint32_t hashSixteens(const uint8_t* text, size_t length, uint32_t h) {
    const uint32_t p4 = 33u * 33 * 33 * 33;
    const uint32_t p8 = p4 * p4;
    const uint32_t p12 = p8 * p4;
    const uint32_t p16 = p8 * p8;
    const uint32_t powers[8] = {1u, 33u, 33u * 33, 33u * 33 * 33, p4, p4 * 33, p4 * 33 * 33, p4 * 33 * 33 * 33};
    const __m128i lowFive = _mm_set1_epi8(31);
    const __m128i byPairs = _mm_set1_epi16(1 << 8 | 33);  // byte weights 33, 1 (little endian)
    const __m128i byFours = _mm_set1_epi32(1 << 16 | 33 * 33); // word weights 1089, 1
    size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        const __m128i bytes = _mm_and_si128(_mm_loadu_si128((const __m128i*)(text + i)), lowFive);
        const __m128i fours = _mm_madd_epi16(_mm_maddubs_epi16(bytes, byPairs), byFours);
        const uint32_t q0 = (uint32_t)_mm_cvtsi128_si32(fours);
        const uint32_t q1 = (uint32_t)_mm_cvtsi128_si32(_mm_shuffle_epi32(fours, 1));
        const uint32_t q2 = (uint32_t)_mm_cvtsi128_si32(_mm_shuffle_epi32(fours, 2));
        const uint32_t q3 = (uint32_t)_mm_cvtsi128_si32(_mm_shuffle_epi32(fours, 3));
        h = h * p16 + q0 * p12 + q1 * p8 + q2 * p4 + q3;
    }
    if (length - i >= 8) {
        const __m128i bytes = _mm_and_si128(_mm_loadl_epi64((const __m128i*)(text + i)), lowFive);
        const __m128i fours = _mm_madd_epi16(_mm_maddubs_epi16(bytes, byPairs), byFours);
        h = h * p8 + (uint32_t)_mm_cvtsi128_si32(fours) * p4 +
            (uint32_t)_mm_cvtsi128_si32(_mm_shuffle_epi32(fours, 1));
        i += 8;
    }
    const size_t left = length - i;
    if (left != 0) {
        uint64_t last;
        std::memcpy(&last, text + length - 8, sizeof(last));
        last &= ~(uint64_t)0 << (8 * (8 - left)); // the bytes already hashed, first in memory, cleared
        const __m128i bytes = _mm_and_si128(_mm_cvtsi64_si128((long long)last), lowFive);
        const __m128i fours = _mm_madd_epi16(_mm_maddubs_epi16(bytes, byPairs), byFours);
        h = h * powers[left] + (uint32_t)_mm_cvtsi128_si32(fours) * p4 +
            (uint32_t)_mm_cvtsi128_si32(_mm_shuffle_epi32(fours, 1));
    }
    return h;
}
#endif

uint32_t hashName(const char* text, uint32_t seed, uint32_t length) {
    if (text == nullptr) {
        return seed;
    }
    const size_t bytes = length != 0 ? length : std::strlen(text);
#if defined(__x86_64__) && defined(__GNUC__)
    if (bytes >= 8 && PPlatform::hasByteShuffles()) {
        return hashSixteens((const uint8_t*)text, bytes, seed);
    }
#endif
    return hashBytes((const uint8_t*)text, bytes, seed);
}

} // namespace VRDX
