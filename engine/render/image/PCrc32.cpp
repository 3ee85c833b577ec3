#include "engine/render/image/PCrc32.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define VRDX_CRC32_FOLDING 1
#else
#define VRDX_CRC32_FOLDING 0
#endif

namespace VRDX {

static const uint32_t POLYNOMIAL = 0xEDB88320u;
static const size_t SLICE = 8;
// The folding loop takes 64 bytes a step and needs at least one whole step.
static const size_t FOLD_STEP = 64;
static const size_t FOLD_BLOCK = 16;
static const size_t WIDE_STEP = 256;           // the wide folding loop's step

// The bytes are taken as little-endian words.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

namespace {

// tables[k][n]: the register after the byte n followed by k zero bytes.
struct SliceTables {
    uint32_t values[SLICE][256];

    constexpr SliceTables() : values() {
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int bit = 0; bit < 8; bit++) {
                c = (c & 1) != 0 ? (c >> 1) ^ POLYNOMIAL : c >> 1;
            }
            values[0][n] = c;
        }
        for (uint32_t n = 0; n < 256; n++) {
            for (size_t k = 1; k < SLICE; k++) {
                const uint32_t previous = values[k - 1][n];
                values[k][n] = (previous >> 8) ^ values[0][previous & 0xFF];
            }
        }
    }
};

constexpr SliceTables tables;

} // namespace

uint32_t crc32Portable(uint32_t crc, const void* data, size_t size) {
    const uint8_t* in = (const uint8_t*)data;
    const uint32_t(*t)[256] = tables.values;
    uint32_t c = ~crc;
    for (; size >= SLICE; size -= SLICE, in += SLICE) {
        uint64_t word;
        std::memcpy(&word, in, sizeof(word));
        word ^= c;
        c = t[7][word & 0xFF] ^ t[6][(word >> 8) & 0xFF] ^ t[5][(word >> 16) & 0xFF] ^
            t[4][(word >> 24) & 0xFF] ^ t[3][(word >> 32) & 0xFF] ^ t[2][(word >> 40) & 0xFF] ^
            t[1][(word >> 48) & 0xFF] ^ t[0][word >> 56];
    }
    for (; size > 0; size--, in++) {
        c = t[0][(c ^ *in) & 0xFF] ^ (c >> 8);
    }
    return ~c;
}

#if VRDX_CRC32_FOLDING

// The register over the whole blocks, FOLD_STEP bytes or more of them (size a multiple of FOLD_BLOCK), as the
// carry-less product folds them: four 128-bit lanes move 64 bytes on at each step (multiplied by x^(512+32)
// and x^(512-32) mod P, the pair foldBy4), then fold into one lane (by x^(128+32), x^(128-32)), then
// take 16 bytes at a step, and end with two reductions to 64 and 32 bits and a Barrett reduction by P. The
// constants are those powers of x mod P, bit-reflected, with P itself and floor(x^64 / P) for the last
// step. register is the inverted (working) form, in and out.
static const int64_t FOLD_BY_1_HIGH = 0x00CCAA009E;   // x^(128-32), x^(128+32)
static const int64_t FOLD_BY_1_LOW = 0x01751997D0;
static const int64_t FOLD_BY_4_HIGH = 0x01C6E41596;   // x^(512-32), x^(512+32)
static const int64_t FOLD_BY_4_LOW = 0x0154442BD4;
static const int64_t FOLD_BY_16_HIGH = 0x01322D1430; // x^(2048-32), x^(2048+32)
static const int64_t FOLD_BY_16_LOW = 0x011542778A;

// Four 128-bit lanes, 16 bytes apart, folded into one; then the remaining whole blocks (size bytes at in, a
// multiple of FOLD_BLOCK) one at a time; then the reductions to the 32-bit register.
__attribute__((target("pclmul,sse4.1"))) static uint32_t finishFold(__m128i x1, __m128i x2, __m128i x3,
                                                                      __m128i x4, const uint8_t* in,
                                                                      size_t size) {
    const __m128i foldBy1 = _mm_set_epi64x(FOLD_BY_1_HIGH, FOLD_BY_1_LOW);
    const __m128i fold64 = _mm_set_epi64x(0, 0x0163CD6124);
    const __m128i barrett = _mm_set_epi64x(0x01F7011641, 0x01DB710641);
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    const __m128i lanes[3] = {x2, x3, x4};
    for (const __m128i& next : lanes) {
        const __m128i low = _mm_clmulepi64_si128(x1, foldBy1, 0x00);
        x1 = _mm_clmulepi64_si128(x1, foldBy1, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, low), next);
    }
    for (; size >= FOLD_BLOCK; size -= FOLD_BLOCK, in += FOLD_BLOCK) {
        const __m128i low = _mm_clmulepi64_si128(x1, foldBy1, 0x00);
        x1 = _mm_clmulepi64_si128(x1, foldBy1, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, low), _mm_loadu_si128((const __m128i*)in));
    }

    // 128 bits to 64, 64 to 32 + 32, then the Barrett reduction.
    __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, foldBy1, 0x10));
    const __m128i high = _mm_srli_si128(x, 4);
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), fold64, 0x00), high);
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
    x = _mm_xor_si128(x, t);
    return (uint32_t)_mm_extract_epi32(x, 1);
}

__attribute__((target("pclmul,sse4.1"))) static uint32_t foldBlocks(uint32_t reg, const uint8_t* in,
                                                                      size_t size) {
    const __m128i foldBy4 = _mm_set_epi64x(FOLD_BY_4_HIGH, FOLD_BY_4_LOW);

    __m128i x1 = _mm_loadu_si128((const __m128i*)(in + 0));
    __m128i x2 = _mm_loadu_si128((const __m128i*)(in + 16));
    __m128i x3 = _mm_loadu_si128((const __m128i*)(in + 32));
    __m128i x4 = _mm_loadu_si128((const __m128i*)(in + 48));
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128((int)reg));
    in += FOLD_STEP;
    size -= FOLD_STEP;

    for (; size >= FOLD_STEP; size -= FOLD_STEP, in += FOLD_STEP) {
        const __m128i l1 = _mm_clmulepi64_si128(x1, foldBy4, 0x00);
        const __m128i l2 = _mm_clmulepi64_si128(x2, foldBy4, 0x00);
        const __m128i l3 = _mm_clmulepi64_si128(x3, foldBy4, 0x00);
        const __m128i l4 = _mm_clmulepi64_si128(x4, foldBy4, 0x00);
        x1 = _mm_clmulepi64_si128(x1, foldBy4, 0x11);
        x2 = _mm_clmulepi64_si128(x2, foldBy4, 0x11);
        x3 = _mm_clmulepi64_si128(x3, foldBy4, 0x11);
        x4 = _mm_clmulepi64_si128(x4, foldBy4, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, l1), _mm_loadu_si128((const __m128i*)(in + 0)));
        x2 = _mm_xor_si128(_mm_xor_si128(x2, l2), _mm_loadu_si128((const __m128i*)(in + 16)));
        x3 = _mm_xor_si128(_mm_xor_si128(x3, l3), _mm_loadu_si128((const __m128i*)(in + 32)));
        x4 = _mm_xor_si128(_mm_xor_si128(x4, l4), _mm_loadu_si128((const __m128i*)(in + 48)));
    }

    return finishFold(x1, x2, x3, x4, in, size);
}

// The same folding four 512-bit registers wide, where the processor multiplies four lane pairs in one
// instruction: 256 bytes a step (by x^(2048+32), x^(2048-32)), the four registers then folded into one
// (by the 64-byte pair) and its four lanes handed to finishFold. Needs at least WIDE_STEP bytes.
#define VRDX_WIDE_FOLDING __attribute__((target("vpclmulqdq,avx512f,pclmul,sse4.1")))

VRDX_WIDE_FOLDING static inline __m512i foldWide(__m512i lanes, __m512i by, __m512i next) {
    const __m512i low = _mm512_clmulepi64_epi128(lanes, by, 0x00);
    const __m512i high = _mm512_clmulepi64_epi128(lanes, by, 0x11);
    return _mm512_ternarylogic_epi64(low, high, next, 0x96);     // the three xored
}

// The 64 bytes at, from in, stored at copy as well when copying.
template <bool COPY>
VRDX_WIDE_FOLDING static inline __m512i loadWide(const uint8_t* in, uint8_t* copy, size_t at) {
    const __m512i value = _mm512_loadu_si512(in + at);
    if constexpr (COPY) {
        _mm512_storeu_si512(copy + at, value);
    }
    return value;
}

// With a copy, every 64 bytes loaded are stored at copy as well, so a stored block is copied and checked in one
// pass over its bytes; the bytes the wide loops leave, up to copySize (which may run past size), are then copied
// in one piece.
template <bool COPY>
VRDX_WIDE_FOLDING static uint32_t foldBlocksWideCopying(uint32_t reg, const uint8_t* in, size_t size,
                                                         uint8_t* copy, size_t copySize) {
    const __m512i foldBy16 = _mm512_set_epi64(FOLD_BY_16_HIGH, FOLD_BY_16_LOW, FOLD_BY_16_HIGH, FOLD_BY_16_LOW,
                                              FOLD_BY_16_HIGH, FOLD_BY_16_LOW, FOLD_BY_16_HIGH, FOLD_BY_16_LOW);
    const __m512i foldBy4 = _mm512_set_epi64(FOLD_BY_4_HIGH, FOLD_BY_4_LOW, FOLD_BY_4_HIGH, FOLD_BY_4_LOW,
                                             FOLD_BY_4_HIGH, FOLD_BY_4_LOW, FOLD_BY_4_HIGH, FOLD_BY_4_LOW);
    __m512i x[4];
    for (int i = 0; i < 4; i++) {
        x[i] = loadWide<COPY>(in, copy, 64 * i);
    }
    x[0] = _mm512_xor_si512(x[0], _mm512_zextsi128_si512(_mm_cvtsi32_si128((int)reg)));
    size_t done = WIDE_STEP;
    for (; size - done >= WIDE_STEP; done += WIDE_STEP) {
        for (int i = 0; i < 4; i++) {
            x[i] = foldWide(x[i], foldBy16, loadWide<COPY>(in, copy, done + 64 * i));
        }
    }
    __m512i folded = x[0];
    for (int i = 1; i < 4; i++) {
        folded = foldWide(folded, foldBy4, x[i]);
    }
    for (; size - done >= FOLD_STEP; done += FOLD_STEP) {
        folded = foldWide(folded, foldBy4, loadWide<COPY>(in, copy, done));
    }
    if constexpr (COPY) {
        std::memcpy(copy + done, in + done, copySize - done);
    }
    __m128i lanes[4];
    _mm512_storeu_si512(lanes, folded);
    return finishFold(lanes[0], lanes[1], lanes[2], lanes[3], in + done, size - done);
}

VRDX_WIDE_FOLDING static uint32_t foldBlocksWide(uint32_t reg, const uint8_t* in, size_t size) {
    return foldBlocksWideCopying<false>(reg, in, size, nullptr, 0);
}

bool hasCrc32WideFolding() {
    static const bool supported = hasCrc32Folding() && __builtin_cpu_supports("vpclmulqdq") &&
                                  __builtin_cpu_supports("avx512f");
    return supported;
}

// The whole blocks through a folding loop (any callable taking the register, the bytes and their count), the
// last bytes through the tables.
template <typename Fold>
static uint32_t foldWholeBlocks(uint32_t crc, const void* data, size_t size, Fold fold) {
    const uint8_t* in = (const uint8_t*)data;
    const size_t whole = size - size % FOLD_BLOCK;
    crc = ~fold(~crc, in, whole);
    return crc32Portable(crc, in + whole, size - whole);
}

uint32_t crc32FoldedWide(uint32_t crc, const void* data, size_t size) {
    if (size < WIDE_STEP) {
        return crc32Folded(crc, data, size);
    }
    return foldWholeBlocks(crc, data, size, foldBlocksWide);
}

bool hasCrc32Folding() {
    static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return supported;
}

uint32_t crc32Folded(uint32_t crc, const void* data, size_t size) {
    if (size < FOLD_STEP) {
        return crc32Portable(crc, data, size);
    }
    return foldWholeBlocks(crc, data, size, foldBlocks);
}

#else

bool hasCrc32Folding() {
    return false;
}

uint32_t crc32Folded(uint32_t crc, const void* data, size_t size) {
    return crc32Portable(crc, data, size);
}

bool hasCrc32WideFolding() {
    return false;
}

uint32_t crc32FoldedWide(uint32_t crc, const void* data, size_t size) {
    return crc32Portable(crc, data, size);
}

#endif

uint32_t crc32Copy(uint32_t crc, void* destination, const void* source, size_t size) {
#if VRDX_CRC32_FOLDING
    if (size >= WIDE_STEP && hasCrc32WideFolding()) {
        uint8_t* out = (uint8_t*)destination;
        return foldWholeBlocks(crc, source, size, [out, size](uint32_t reg, const uint8_t* in, size_t whole) {
            return foldBlocksWideCopying<true>(reg, in, whole, out, size);
        });
    }
#endif
    std::memcpy(destination, source, size);
    return crc32Update(crc, destination, size);
}

uint32_t crc32Update(uint32_t crc, const void* data, size_t size) {
    if (size >= WIDE_STEP && hasCrc32WideFolding()) {
        return crc32FoldedWide(crc, data, size);
    }
    if (size >= FOLD_STEP && hasCrc32Folding()) {
        return crc32Folded(crc, data, size);
    }
    return crc32Portable(crc, data, size);
}

} // namespace VRDX
