#include "engine/core/database/PXMLParserNumbers.h"

#include <bit>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/core/platform/PPlatform.h"
#include "engine/core/types/PDataTypeInfo.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace VRDX {

// printf's "%.9e" of the float widened to double, digit for digit.
size_t formatFloat(char* out, float value) {
    const char* end =
        std::to_chars(out, out + NUMBER_TEXT_SIZE, (double)value, std::chars_format::scientific, 9).ptr;
    return (size_t)(end - out);
}

size_t formatInteger(char* out, int32_t value) {
    const char* end = std::to_chars(out, out + NUMBER_TEXT_SIZE, value).ptr;
    return (size_t)(end - out);
}

size_t formatHex(char* out, uint32_t value) {
    const char* end = std::to_chars(out, out + NUMBER_TEXT_SIZE, value, 16).ptr;
    return (size_t)(end - out);
}

// The few steps every data value takes are built into the loops that read runs of them.
#if defined(__GNUC__)
#define VRDX_VALUE_STEP inline __attribute__((always_inline))
#else
#define VRDX_VALUE_STEP inline
#endif

static bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Eight ASCII digits at once: whether all eight bytes are digits, and their value (first byte most
// significant).
static VRDX_VALUE_STEP bool areEightDigits(uint64_t bytes) {
    return ((bytes & 0xF0F0F0F0F0F0F0F0ull) | (((bytes + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) ==
           0x3333333333333333ull;
}

// Eight digit values 0..9, one a byte, first byte most significant: their number.
static VRDX_VALUE_STEP uint32_t eightDigitValues(uint64_t bytes) {
    bytes = (bytes * 10) + (bytes >> 8);                              // pairs
    bytes = (((bytes & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
             (((bytes >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >> 32;
    return (uint32_t)bytes;
}

static VRDX_VALUE_STEP uint32_t eightDigitsValue(uint64_t bytes) {
    return eightDigitValues(bytes - 0x3030303030303030ull); // little-endian: first digit lowest
}

// Of eight bytes xor '0' each: the top bit of every byte that was not a digit (0..9 after the xor), clear in
// the others.
static VRDX_VALUE_STEP uint64_t nonDigitBytes(uint64_t offsets) {
    return ((offsets + 0x7676767676767676ull) | offsets) & 0x8080808080808080ull;
}

// Eight bytes read at once: how many digits lead them, 8 when all are digits; for fewer than eight, their
// value. The digits are the bytes below the lowest that is not one (the test's carry out of a byte only
// reaches the bytes above it), moved to the top so that the bytes below them count as leading zeros.
static VRDX_VALUE_STEP unsigned leadingDigits(uint64_t bytes, uint32_t* value) {
    const uint64_t offsets = bytes ^ 0x3030303030303030ull; // 0..9 for a digit
    const uint64_t others = nonDigitBytes(offsets);
    if (others == 0) {
        return 8;
    }
    const unsigned count = (unsigned)__builtin_ctzll(others) / 8;
    *value = count != 0 ? eightDigitValues(offsets << (64 - 8 * count)) : 0;
    return count;
}

// Digits from at on into digits (at most 19 of them counted, leading zeros included): the byte after
// them. False when there were more than 19.
static bool readDigits(const char*& at, const char* last, uint64_t* digits, int32_t* count) {
    while (last - at >= 8) {
        uint64_t bytes;
        std::memcpy(&bytes, at, sizeof(bytes));
        if (!areEightDigits(bytes)) {
            break;
        }
        if (*count + 8 > 19) {
            return false;
        }
        *digits = *digits * 100000000u + eightDigitsValue(bytes);
        *count += 8;
        at += 8;
    }
    for (; at < last && isDigit(*at); at++) {
        if (++*count > 19) {
            return false;
        }
        *digits = *digits * 10 + (uint64_t)(*at - '0');
    }
    return true;
}

// The plain decimal form with at most 19 digits (leading zeros counted) and a normal float result: its
// digits as an integer m and its power of ten e. When m < 2^53 and |e| <= 22, m and 10^e are exact doubles
// and 10^-e is the double nearest it, so one multiplication gives the value as a double within two units
// of its last place (two roundings of at most half a unit relative to the value each; a division would be
// exact to half a unit, and costs several times a multiplication). Rounding that double to a float gives
// the correctly rounded float unless a float halfway point (itself a double, whose 29 bits below a float's
// last place are 1 followed by zeros) lies between the value and the double, or on either: the double's
// 29 bits are then within two units of that pattern. Those, and any other text, are left to the full
// conversion.
static const double POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
static const double INVERSE_POWERS_OF_TEN[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                               1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                               1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};

// m times ten to the exponent, as a float, the sign given: false when it is not surely the correctly
// rounded float.
static VRDX_VALUE_STEP bool roundDecimal(uint64_t digits, int32_t exponent, bool negative, float* value) {
    if (digits == 0) {
        *value = negative ? -0.0f : 0.0f;
        return true;
    }
    if (digits >= (uint64_t)1 << 53 || exponent < -22 || exponent > 22) {
        return false;
    }
    const double wide = (double)(int64_t)digits *
                        (exponent >= 0 ? POWERS_OF_TEN[exponent] : INVERSE_POWERS_OF_TEN[-exponent]);
    if (wide < (double)FLT_MIN || wide > (double)FLT_MAX) {
        return false;
    }
    uint64_t bits;
    std::memcpy(&bits, &wide, sizeof(bits));
    const uint64_t dropped = bits & (((uint64_t)1 << 29) - 1); // the bits a float has no room for
    constexpr uint64_t HALFWAY = (uint64_t)1 << 28;
    constexpr uint64_t MARGIN = 4; // two units of error, and as many again to spare
    if (dropped + MARGIN - HALFWAY <= 2 * MARGIN) {
        return false;
    }
    *value = negative ? -(float)wide : (float)wide;
    return true;
}

// The form formatFloat writes, d.ddddddddde(+|-)dd after the sign, with no digit after it, read at fixed
// places: the same digits and power of ten as the general reading below finds in it. False, with nothing
// read, for any other text.
static VRDX_VALUE_STEP bool parseWrittenFloat(const char* at, const char* last, bool negative, float* value,
                                              const char** end) {
    constexpr ptrdiff_t LENGTH = 15; // and the byte after the number
    if (last - at <= LENGTH) {
        return false;
    }
    uint64_t middle;
    std::memcpy(&middle, at + 2, sizeof(middle));
    const unsigned lead = (unsigned)(uint8_t)at[0] - '0';
    const unsigned tail = (unsigned)(uint8_t)at[10] - '0';
    const unsigned tens = (unsigned)(uint8_t)at[13] - '0';
    const unsigned ones = (unsigned)(uint8_t)at[14] - '0';
    const bool shaped = lead <= 9 && tail <= 9 && tens <= 9 && ones <= 9 && at[1] == '.' &&
                        (at[11] | 0x20) == 'e' && (at[12] == '+' || at[12] == '-') && !isDigit(at[LENGTH]) &&
                        areEightDigits(middle);
    if (!shaped) {
        return false;
    }
    const uint64_t digits = (uint64_t)lead * 1000000000u + (uint64_t)eightDigitsValue(middle) * 10u + tail;
    const int32_t written = (int32_t)(tens * 10 + ones);
    if (!roundDecimal(digits, (at[12] == '-' ? -written : written) - 9, negative, value)) {
        return false;
    }
    *end = at + LENGTH;
    return true;
}

bool parsePlainFloat(const char* start, const char* last, float* value, const char** end) {
    const char* at = start;
    const bool negative = at < last && *at == '-';
    at += negative ? 1 : 0;
    if (parseWrittenFloat(at, last, negative, value, end)) {
        return true;
    }
    uint64_t digits = 0;
    int32_t count = 0;
    const char* integral = at;
    if (!readDigits(at, last, &digits, &count)) {
        return false;
    }
    bool any = at != integral;
    int32_t exponent = 0;
    if (at < last && *at == '.') {
        const char* fraction = ++at;
        if (!readDigits(at, last, &digits, &count)) {
            return false;
        }
        exponent = -(int32_t)(at - fraction);
        any = any || at != fraction;
    }
    if (!any) {
        return false;
    }
    if (at < last && (*at == 'e' || *at == 'E')) {
        const char* mark = at + 1;
        const bool minus = mark < last && *mark == '-';
        mark += mark < last && (*mark == '-' || *mark == '+') ? 1 : 0;
        if (mark < last && isDigit(*mark)) {
            int32_t written = 0;
            for (; mark < last && isDigit(*mark); mark++) {
                if (written > 9999) {
                    return false;
                }
                written = written * 10 + (*mark - '0');
            }
            exponent += minus ? -written : written;
            at = mark;
        }
    }
    if (!roundDecimal(digits, exponent, negative, value)) {
        return false;
    }
    *end = at;
    return true;
}

static bool isBlank(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// Where a run's next value starts: past at most one byte of white space and a minus sign (negative 1).
static VRDX_VALUE_STEP const char* runValueStart(const char* from, uint32_t* negative) {
    const char* number = from + (isBlank(*from) ? 1 : 0);
    *negative = *number == '-' ? 1 : 0;
    return number + *negative;
}

// Up to count values, each after its white space taken by take (the text from the value's first byte on:
// the byte after the value, null when it has none there), each followed by one byte of white space.
template <typename Value, typename Take>
static uint64_t parseRun(const char* text, const char* last, uint8_t* out, uint64_t count, const char** end,
                         Take take) {
    const char* at = text;
    uint64_t taken = 0;
    for (; taken < count; taken++) {
        const char* start = at;
        while (start < last && isBlank(*start)) {
            start++;
        }
        Value value;
        const char* stop = take(start, &value);
        if (stop == nullptr || stop == last || !isBlank(*stop)) {
            break;
        }
        std::memcpy(out + taken * sizeof(value), &value, sizeof(value));
        at = stop + 1;
    }
    *end = at;
    return taken;
}

// The writer's form, d.ddddddddde(+|-)dd, followed by a space, from at (16 bytes there at least): the bytes'
// shape checked sixteen at once, then read as parseWrittenFloat reads them. False, with nothing read, for
// any other text and for the values roundDecimal leaves to the full conversion.
static VRDX_VALUE_STEP bool parseWrittenFloatSpaced(const char* at, bool negative, float* value) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128((const __m128i*)at);
    const __m128i offsets = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const unsigned digits =
        (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offsets, _mm_set1_epi8(9)), offsets));
    // '.' at 1, 'e' or 'E' at 11, the space at 15.
    const __m128i marks =
        _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0)),
                       _mm_setr_epi8(0, '.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 'e', 0, 0, 0, ' '));
    constexpr unsigned DIGIT_PLACES = 0x67FD; // 0, 2 to 10, 13, 14
    constexpr unsigned MARK_PLACES = 0x8802;  // 1, 11, 15
    if (digits != DIGIT_PLACES || ((unsigned)_mm_movemask_epi8(marks) & MARK_PLACES) != MARK_PLACES ||
        (at[12] != '+' && at[12] != '-')) {
        return false;
    }
    uint64_t middle;
    std::memcpy(&middle, at + 2, sizeof(middle));
    const uint64_t mantissa = (uint64_t)(uint8_t)(at[0] - '0') * 1000000000u +
                              (uint64_t)eightDigitsValue(middle) * 10u + (uint8_t)(at[10] - '0');
    const int32_t written = (at[13] - '0') * 10 + (at[14] - '0');
    return roundDecimal(mantissa, (at[12] == '-' ? -written : written) - 9, negative, value);
#else
    const char* end = nullptr;
    return at[15] == ' ' && parseWrittenFloat(at, at + 16, negative, value, &end);
#endif
}

#if defined(__x86_64__) && defined(__GNUC__)
// The powers of ten roundDecimal multiplies by, from 10^-22 to 10^22, in one table.
static constexpr double SCALES[] = {
    1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8,
    1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,  1e7,
    1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21, 1e22};

// The same powers by a written exponent's two digits w and its sign: 10^(w - 9) at w, 10^(-w - 9) at 100 + w;
// zero where the power lies outside SCALES, so that the product is refused as below the float range.
struct WrittenScales {
    double of[200] = {};
    constexpr WrittenScales() {
        for (int w = 0; w < 100; w++) {
            of[w] = 13 + w <= 44 ? SCALES[13 + w] : 0.0;
            of[100 + w] = 13 - w >= 0 ? SCALES[13 - w] : 0.0;
        }
    }
};
static constexpr WrittenScales WRITTEN_SCALES;

// Whether the sixteen bytes are the writer's form d.ddddddddde(+|-)dd followed by a space.
static VRDX_VALUE_STEP bool isWrittenForm(__m128i bytes) {
    const __m128i offsets = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const unsigned digits =
        (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offsets, _mm_set1_epi8(9)), offsets));
    const __m128i folded =
        _mm_or_si128(bytes, _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0));
    const unsigned marks = (unsigned)_mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(folded, _mm_setr_epi8(0, '.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 'e', '+', 0, 0, ' ')),
        _mm_cmpeq_epi8(folded, _mm_setr_epi8(0, '.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 'e', '-', 0, 0, ' '))));
    constexpr unsigned DIGIT_PLACES = 0x67FD; // 0, 2 to 10, 13, 14
    constexpr unsigned MARK_PLACES = 0x9802;  // 1, 11, 12, 15
    return ((digits & DIGIT_PLACES) | (marks & MARK_PLACES)) == 0xFFFF;
}

// The float of the form's ten digits times 10^(written - 9) (the exponent's digits and its sign given),
// its sign bit set for negative, as roundDecimal makes it: false where roundDecimal would be false, for a
// zero too (its product is below the float range) and for a power of ten outside SCALES.
static VRDX_VALUE_STEP bool roundWritten(uint64_t mantissa, uint32_t written, bool minusExponent,
                                         uint32_t negative, uint32_t* result) {
    // The power of ten, 10^(written - 9) or 10^(-written - 9), as its place in SCALES.
    const uint32_t scale = minusExponent ? 13 - written : 13 + written;
    if (scale > 44) {
        return false;
    }
    const double wide = (double)(int64_t)mantissa * SCALES[scale];
    uint64_t bits;
    std::memcpy(&bits, &wide, sizeof(bits));
    // The bits of the doubles from the smallest normal float to the largest float: a positive double lies
    // between them when its bits do.
    constexpr uint64_t LOW_BITS = 0x3810000000000000ull;  // (double)FLT_MIN
    constexpr uint64_t HIGH_BITS = 0x47EFFFFFE0000000ull; // (double)FLT_MAX
    static_assert(std::bit_cast<uint64_t>((double)FLT_MIN) == LOW_BITS &&
                  std::bit_cast<uint64_t>((double)FLT_MAX) == HIGH_BITS);
    const uint64_t dropped = bits & (((uint64_t)1 << 29) - 1);
    if (bits - LOW_BITS > HIGH_BITS - LOW_BITS || dropped + 4 - ((uint64_t)1 << 28) <= 8) {
        return false;
    }
    const float narrow = (float)wide;
    std::memcpy(result, &narrow, sizeof(*result));
    *result |= negative << 31;
    return true;
}

// The writer's values one after another, each after at most one byte of white space, where the processor
// has SSSE3: every step as parseWrittenFloatSpaced and roundDecimal take it, without a branch for the
// signs, the digits gathered by the byte shuffle and summed by the multiply-adds (the exponent's two digits
// and the mantissa's ten, behind four zeros, in one row: summed in pairs, the mantissa's pairs in fours, the
// fours in eights). Stops, with the value it stopped at not taken, at the first value of any other form, at
// a value roundDecimal would leave to the full conversion and where fewer than 18 bytes are left (a blank,
// a sign and the form with its space). The number taken; at moves past them.
__attribute__((target("ssse3"))) static uint64_t parseWrittenRunShuffled(const char*& at, const char* last,
                                                                         uint8_t* out, uint64_t count) {
    const __m128i gather = _mm_setr_epi8(13, 14, -1, -1, -1, -1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10);
    const __m128i pairs = _mm_setr_epi8(10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1);
    const __m128i fours = _mm_setr_epi16(0, 1, 100, 1, 100, 1, 100, 1);
    const __m128i eights = _mm_setr_epi16(10000, 1, 10000, 1, 0, 0, 0, 0);
    uint64_t taken = 0;
    const char* from = at;
    for (; taken < count && last - from >= 18; taken++) {
        uint32_t negative;
        const char* number = runValueStart(from, &negative);
        const __m128i bytes = _mm_loadu_si128((const __m128i*)number);
        if (!isWrittenForm(bytes)) {
            break;
        }
        const __m128i digits = _mm_shuffle_epi8(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), gather);
        const __m128i summedPairs = _mm_maddubs_epi16(digits, pairs);   // the exponent, 0, 0, d0d2, ... d9d10
        const __m128i summedFours = _mm_madd_epi16(summedPairs, fours); // 0, d0d2, d3..d6, d7..d10
        const __m128i summedEights = _mm_madd_epi16(_mm_packs_epi32(summedFours, summedFours), eights);
        const uint64_t halves = (uint64_t)_mm_cvtsi128_si64(summedEights); // d0d2, d3..d10
        const uint64_t mantissa = (halves & 0xFFFFFFFFu) * 100000000u + (halves >> 32);
        const uint32_t written = (uint32_t)_mm_extract_epi16(summedPairs, 0);
        uint32_t result;
        if (!roundWritten(mantissa, written, number[12] == '-', negative, &result)) {
            break;
        }
        std::memcpy(out + taken * sizeof(result), &result, sizeof(result));
        from = number + 16;
    }
    at = from;
    return taken;
}

// The same four values a step where the processor has AVX2: two values to a 256-bit row, the first and
// third in one, the second and fourth in the other, so that packing the two rows' sums of fours leaves the
// four mantissas in order as 64-bit numbers (below 2^34, so each is made a double exactly by putting it in
// the mantissa of 2^52 and taking 2^52 away). The powers of ten, the multiplications, the checks of
// roundWritten and the narrowing to floats are done for the four at once, with the same roundings. A step
// takes all four or none: it stops before a group with any value of another form or one roundWritten would
// refuse, where fewer than four are wanted and where fewer than 72 bytes are left (four times a blank, a
// sign and the form with its space). The number taken; at moves past them.
__attribute__((target("avx2"))) static uint64_t parseWrittenRunWide(const char*& at, const char* last,
                                                                    uint8_t* out, uint64_t count) {
    const __m256i nine = _mm256_set1_epi8(9);
    const __m256i fold =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0));
    const __m256i plusMarks =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(0, '.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 'e', '+', 0, 0, ' '));
    const __m256i minusMarks =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(0, '.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 'e', '-', 0, 0, ' '));
    // The exponent's sign taken as 0 ('+') or 2 ('-'), the other bytes as digits.
    const __m256i zero = _mm256_broadcastsi128_si256(
        _mm_setr_epi8('0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '+', '0', '0', '0'));
    // The exponent's digits and sign, then the mantissa's digits as parseWrittenRunShuffled gathers them;
    // the first four summed into the exponent's place in WRITTEN_SCALES, the rest as there.
    const __m256i gather =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(13, 14, 12, -1, -1, -1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10));
    const __m256i pairs =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(10, 1, 50, 0, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1));
    const __m256i fours = _mm256_broadcastsi128_si256(_mm_setr_epi16(1, 1, 100, 1, 100, 1, 100, 1));
    const __m256i eights = _mm256_broadcastsi128_si256(_mm_setr_epi16(0, 1, 10000, 1, 0, 1, 10000, 1));
    const __m256i places = _mm256_broadcastsi128_si256(_mm_setr_epi16(1, 0, 0, 0, 1, 0, 0, 0));
    const __m256i exponentBits = _mm256_set1_epi64x(0x4330000000000000ll); // 2^52's
    const __m256d twoTo52 = _mm256_set1_pd(4503599627370496.0);
    const __m256i lowBits = _mm256_set1_epi64x(0x3810000000000000ll);  // (double)FLT_MIN's
    const __m256i highBits = _mm256_set1_epi64x(0x47EFFFFFE0000000ll); // (double)FLT_MAX's
    const __m256i droppedMask = _mm256_set1_epi64x(((int64_t)1 << 29) - 1);
    const __m256i nearHalfway = _mm256_set1_epi64x(((int64_t)1 << 28) - 4);
    const __m256i justPast = _mm256_set1_epi64x(9);
    const __m256i minusOne = _mm256_set1_epi64x(-1);
    constexpr uint32_t DIGIT_PLACES = 0x67FD67FDu; // as isWrittenForm's, in both halves
    constexpr uint32_t MARK_PLACES = 0x98029802u;
    uint64_t taken = 0;
    const char* from = at;
    for (; count - taken >= 4 && last - from >= 72; taken += 4) {
        uint32_t negative[4];
        const char* number[4];
        number[0] = runValueStart(from, &negative[0]);
        number[1] = runValueStart(number[0] + 16, &negative[1]);
        number[2] = runValueStart(number[1] + 16, &negative[2]);
        number[3] = runValueStart(number[2] + 16, &negative[3]);
        const __m256i rows[2] = {
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128((const __m128i*)number[0])),
                                    _mm_loadu_si128((const __m128i*)number[2]), 1),
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128((const __m128i*)number[1])),
                                    _mm_loadu_si128((const __m128i*)number[3]), 1)};
        __m256i summed[2];
        uint32_t shaped = 0xFFFFFFFFu;
        for (int i = 0; i < 2; i++) {
            const __m256i offsets = _mm256_sub_epi8(rows[i], zero);
            const uint32_t digits =
                (uint32_t)_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(offsets, nine), offsets));
            const __m256i folded = _mm256_or_si256(rows[i], fold);
            const uint32_t marks = (uint32_t)_mm256_movemask_epi8(
                _mm256_or_si256(_mm256_cmpeq_epi8(folded, plusMarks), _mm256_cmpeq_epi8(folded, minusMarks)));
            shaped &= (digits & DIGIT_PLACES) | (marks & MARK_PLACES);
            summed[i] =
                _mm256_madd_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(offsets, gather), pairs), fours);
        }
        if (shaped != 0xFFFFFFFFu) {
            break;
        }
        // Per 128-bit half, the first row's place in WRITTEN_SCALES, d0d2, d3..d6, d7..d10 and then the
        // second's, as 16-bit numbers; summed in eights, d0d2 and d3..d10 of each value, in order.
        const __m256i packed = _mm256_packs_epi32(summed[0], summed[1]);
        const __m256i halves = _mm256_madd_epi16(packed, eights);
        const __m256i mantissas = _mm256_add_epi64(_mm256_mul_epu32(halves, _mm256_set1_epi64x(100000000)),
                                                   _mm256_srli_epi64(halves, 32));
        const __m256d exact =
            _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(mantissas, exponentBits)), twoTo52);
        // Each value's place in WRITTEN_SCALES, as a 64-bit number in its lane.
        const __m256d wide = _mm256_mul_pd(
            exact, _mm256_i64gather_pd(WRITTEN_SCALES.of, _mm256_madd_epi16(packed, places), sizeof(double)));
        // The doubles are positive, so their bits compare as signed numbers.
        const __m256i bits = _mm256_castpd_si256(wide);
        const __m256i fromHalfway = _mm256_sub_epi64(_mm256_and_si256(bits, droppedMask), nearHalfway);
        const __m256i refused = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpgt_epi64(lowBits, bits), _mm256_cmpgt_epi64(bits, highBits)),
            _mm256_and_si256(_mm256_cmpgt_epi64(justPast, fromHalfway),
                             _mm256_cmpgt_epi64(fromHalfway, minusOne)));
        if (!_mm256_testz_si256(refused, refused)) {
            break;
        }
        const __m128i signs = _mm_slli_epi32(
            _mm_setr_epi32((int)negative[0], (int)negative[1], (int)negative[2], (int)negative[3]), 31);
        _mm_storeu_si128((__m128i*)(out + taken * sizeof(float)),
                         _mm_or_si128(_mm_castps_si128(_mm256_cvtpd_ps(wide)), signs));
        from = number[3] + 16;
    }
    at = from;
    return taken;
}

// The writer's values by the steps above: four at once where the processor has AVX2, one at a time for
// the group where the wide steps stop. Stops where the steps of one value stop.
__attribute__((target("ssse3"))) static uint64_t parseWrittenRun(const char*& at, const char* last,
                                                                 uint8_t* out, uint64_t count) {
    uint64_t taken = 0;
    if (PPlatform::hasWideIntegers()) {
        for (;;) {
            taken += parseWrittenRunWide(at, last, out + taken * sizeof(float), count - taken);
            const uint64_t group = count - taken < 4 ? count - taken : 4;
            const uint64_t single = parseWrittenRunShuffled(at, last, out + taken * sizeof(float), group);
            taken += single;
            if (single < 4) {
                return taken;
            }
        }
    }
    return parseWrittenRunShuffled(at, last, out, count);
}
#endif

uint64_t parsePlainFloats(const char* text, const char* last, uint8_t* out, uint64_t count,
                          const char** end) {
    const char* at = text;
    uint64_t taken = 0;
    for (; taken < count; taken++) {
#if defined(__x86_64__) && defined(__GNUC__)
        if (PPlatform::hasByteShuffles()) {
            taken += parseWrittenRun(at, last, out + taken * sizeof(float), count - taken);
        }
        if (taken == count) {
            break;
        }
#endif
        const char* start = at;
        while (start < last && isBlank(*start)) {
            start++;
        }
        const bool negative = start < last && *start == '-';
        const char* number = start + (negative ? 1 : 0);
        float value;
        if (last - number >= 16 && parseWrittenFloatSpaced(number, negative, &value)) {
            at = number + 16;
        } else {
            const char* stop = nullptr;
            if (!parsePlainFloat(start, last, &value, &stop) || stop == last || !isBlank(*stop)) {
                break;
            }
            at = stop + 1;
        }
        std::memcpy(out + taken * sizeof(value), &value, sizeof(value));
    }
    *end = at;
    return taken;
}

// An optional sign and decimal digits from at up to last, kept modulo 2^32: the byte after the digits, null
// when there are none.
static VRDX_VALUE_STEP const char* readInteger(const char* at, const char* last, uint32_t* value) {
    const bool negative = at < last && *at == '-';
    at += at < last && (*at == '-' || *at == '+') ? 1 : 0;
    const char* digits = at;
    uint32_t number = 0;
    // Fewer than eight digits followed by another byte, eight bytes at once.
    if (last - at >= 8) {
        uint64_t bytes;
        std::memcpy(&bytes, at, sizeof(bytes));
        const unsigned count = leadingDigits(bytes, &number);
        if (count < 8) {
            if (count == 0) {
                return nullptr;
            }
            *value = negative ? 0u - number : number;
            return at + count;
        }
        number = eightDigitsValue(bytes); // eight digits, and the rest one at a time
        at += 8;
    }
    for (; at < last && isDigit(*at); at++) {
        number = number * 10 + (uint32_t)(*at - '0');
    }
    *value = negative ? 0u - number : number;
    return at == digits ? nullptr : at;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VRDX_INTEGER_RUNS __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi2")))
VRDX_WIDE_INTRINSICS_BEGIN

// Integers of fewer than eight digits from at, each after white space and an optional minus sign and
// followed by one byte of white space, as parseIntegers takes them one at a time, 64 bytes of text a step
// (while 80 bytes at least are left): a step's bytes are classed at once (digits, white space, minus
// signs, others), and it takes every value, up to count, whose digits and the white space after them lie
// before the step's first byte that would stop the one-at-a-time reading (any other byte, a sign not
// between white space and a digit, eight digits in a row). Each value's digits are then moved to the end of
// an eight-byte lane of their own by one byte permute, zeros before them, eight values a row, and summed
// by multiply-adds as leadingDigits sums them. The number taken; at moves past them. Stops at a step that
// takes none, for the one-at-a-time reading to take or refuse the value there.
VRDX_INTEGER_RUNS static uint64_t parseIntegerRunWide(const char*& at, const char* last, uint8_t* out,
                                                      uint64_t count) {
    alignas(64) static constexpr int8_t PLACES[64] = {
        0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
        22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
        44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
    const __m512i places = _mm512_load_si512(PLACES);
    const __m512i lane = _mm512_srli_epi16(_mm512_and_si512(places, _mm512_set1_epi8(0x38)), 3); // byte / 8
    const __m512i backwards =
        _mm512_sub_epi8(_mm512_and_si512(places, _mm512_set1_epi8(7)), _mm512_set1_epi8(7));
    uint64_t taken = 0;
    const char* from = at;
    while (taken < count && last - from >= 80) {
        const __m512i bytes = _mm512_loadu_si512(from);
        const __m512i offsets = _mm512_sub_epi8(bytes, _mm512_set1_epi8('0'));
        const uint64_t digits = _mm512_cmplt_epu8_mask(offsets, _mm512_set1_epi8(10));
        const uint64_t blanks = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(' ')) |
                                _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n')) |
                                _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\t')) |
                                _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\r'));
        const uint64_t minus = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('-'));
        const uint64_t twos = digits & (digits >> 1);
        const uint64_t fours = twos & (twos >> 2); // four digits from here on
        const uint64_t stops = ~(digits | blanks | minus) | (minus & ~(digits >> 1)) |
                               (minus & ~((blanks << 1) | 1)) | (fours & (fours >> 4));
        // The white space after each value that lies wholly below the first stop (bit 63 left out).
        uint64_t trails = blanks & (digits << 1) & ((stops ^ (stops - 1)) >> 1);
        uint64_t values = (uint64_t)__builtin_popcountll(trails);
        if (values > count - taken) {
            values = count - taken;
            trails = _pdep_u64(((uint64_t)1 << values) - 1, trails);
        }
        if (values == 0) {
            break;
        }
        const uint64_t starts = digits & ~(digits << 1);
        const uint64_t negatives = _pext_u64(starts & (minus << 1), starts);
        const __m512i firsts = _mm512_maskz_compress_epi8(starts, places);
        const __m512i lasts = _mm512_maskz_compress_epi8(trails >> 1, places);
        for (uint64_t group = 0; group < values; group += 8) {
            const __m512i which = _mm512_add_epi8(lane, _mm512_set1_epi8((char)group));
            const __m512i source = _mm512_add_epi8(_mm512_permutexvar_epi8(which, lasts), backwards);
            const __mmask64 inside = _mm512_cmpge_epi8_mask(source, _mm512_permutexvar_epi8(which, firsts));
            const __m512i lanes = _mm512_maskz_permutexvar_epi8(inside, source, offsets);
            const __m512i quads = _mm512_madd_epi16(_mm512_maddubs_epi16(lanes, _mm512_set1_epi16(0x010A)),
                                                    _mm512_set1_epi32(0x00010064));
            const __m512i wide = _mm512_add_epi64(_mm512_mul_epu32(quads, _mm512_set1_epi64(10000)),
                                                  _mm512_srli_epi64(quads, 32));
            const __m256i numbers = _mm512_cvtepi64_epi32(wide);
            const __m256i stored = _mm256_mask_sub_epi32(numbers, (__mmask8)(negatives >> group),
                                                         _mm256_setzero_si256(), numbers);
            const uint64_t left = values - group;
            _mm256_mask_storeu_epi32(out + (taken + group) * sizeof(uint32_t),
                                     (__mmask8)(left >= 8 ? 0xFF : ((1u << left) - 1)), stored);
        }
        taken += values;
        from += 64 - __builtin_clzll(trails); // past the last value's white space
    }
    at = from;
    return taken;
}
VRDX_WIDE_INTRINSICS_END
#endif

// One integer of fewer than eight digits after at most one byte of white space and an optional minus sign
// and followed by one byte of white space, as readInteger reads it, from from (10 bytes there at least: a
// blank, a sign and eight bytes read at once): the byte after its white space, null for any other form.
static VRDX_VALUE_STEP const char* readShortInteger(const char* from, uint32_t* stored) {
    uint32_t negative;
    const char* number = runValueStart(from, &negative);
    uint64_t bytes;
    std::memcpy(&bytes, number, sizeof(bytes));
    uint32_t value = 0;
    const unsigned digits = leadingDigits(bytes, &value);
    if (digits == 0 || digits == 8 || !isBlank(number[digits])) {
        return nullptr;
    }
    *stored = negative != 0 ? 0u - value : value;
    return number + digits + 1;
}

// Integers as readShortInteger reads them one after another, by the wide steps above while they take some
// where wide is set. Stops, with the value it stopped at not taken, at any other form and where fewer than
// 10 bytes are left. The number taken; at moves past them.
static uint64_t parseShortIntegerRun(const char*& at, const char* last, uint8_t* out, uint64_t count,
                                     bool wide) {
    uint64_t taken = 0;
    const char* from = at;
#if defined(__x86_64__) && defined(__GNUC__)
    // Where a wide step takes none, one value at a time, then the wide steps again.
    while (wide && taken < count) {
        taken += parseIntegerRunWide(from, last, out + taken * sizeof(uint32_t), count - taken);
        uint32_t value;
        const char* next = taken < count && last - from >= 10 ? readShortInteger(from, &value) : nullptr;
        if (next == nullptr) {
            at = from;
            return taken;
        }
        std::memcpy(out + taken * sizeof(value), &value, sizeof(value));
        from = next;
        taken++;
    }
#else
    (void)wide;
#endif
    for (; taken < count && last - from >= 10; taken++) {
        uint32_t value;
        const char* next = readShortInteger(from, &value);
        if (next == nullptr) {
            break;
        }
        std::memcpy(out + taken * sizeof(value), &value, sizeof(value));
        from = next;
    }
    at = from;
    return taken;
}

static uint64_t parseIntegers(const char* text, const char* last, uint8_t* out, uint64_t count,
                              const char** end, bool wide) {
    const char* at = text;
    uint64_t taken = 0;
    while (taken < count) {
        taken += parseShortIntegerRun(at, last, out + taken * sizeof(uint32_t), count - taken, wide);
        // The value the run stopped at, whatever its form, as the general reading takes it.
        const char* stop = at;
        if (taken == count || parseRun<uint32_t>(at, last, out + taken * sizeof(uint32_t), 1, &stop,
                                                 [last](const char* start, uint32_t* value) {
                                                     return readInteger(start, last, value);
                                                 }) == 0) {
            break;
        }
        at = stop;
        taken++;
    }
    *end = at;
    return taken;
}

uint64_t parsePlainIntegers(const char* text, const char* last, uint8_t* out, uint64_t count,
                            const char** end) {
#if defined(__x86_64__) && defined(__GNUC__)
    return parseIntegers(text, last, out, count, end, PPlatform::hasBytePermutes());
#else
    return parseIntegers(text, last, out, count, end, false);
#endif
}

bool parsePlainIntegersWith(KernelInstructions set, const char* text, const char* last, uint8_t* out,
                            uint64_t count, const char** end, uint64_t* taken) {
    if (set > widestKernelInstructions()) {
        return false;
    }
#if defined(__x86_64__) && defined(__GNUC__)
    const bool wide = set == KernelInstructions::AVX512;
    if (wide && !PPlatform::hasBytePermutes()) {
        return false;
    }
#else
    const bool wide = false;
#endif
    *taken = parseIntegers(text, last, out, count, end, wide);
    return true;
}

// A decimal number's text from number to stop (a sign, digits, a point, an exponent) out of the float
// range, as atof has it: the double nearest it made a float, infinity past the largest float. from_chars
// gives the same correctly rounded double strtod does. Past the double range too, infinity or zero by the
// power of ten of its first nonzero digit, which lies then hundreds of places away from the units.
static float readOutOfRange(const char* number, const char* stop) {
    const bool negative = *number == '-';
    double wide = 0.0;
    if (std::from_chars(number, stop, wide).ec != std::errc()) {
        int64_t integral = 0; // digits before the point
        int64_t leading = -1; // place of the first nonzero digit among all digits
        int64_t place = 0;
        bool point = false;
        const char* at = number + (negative ? 1 : 0);
        for (; at < stop && *at != 'e' && *at != 'E'; at++) {
            if (*at == '.') {
                point = true;
                continue;
            }
            integral += point ? 0 : 1;
            leading = leading < 0 && *at != '0' ? place : leading;
            place++;
        }
        int64_t exponent = 0;
        if (at < stop) {
            const bool minus = at[1] == '-';
            for (at += at[1] == '-' || at[1] == '+' ? 2 : 1; at < stop; at++) {
                exponent = exponent < 1000000 ? exponent * 10 + (*at - '0') : exponent;
            }
            exponent = minus ? -exponent : exponent;
        }
        wide = leading >= 0 && integral - 1 - leading + exponent >= 0 ? INFINITY : 0.0;
        wide = negative ? -wide : wide;
    }
    return std::fabs(wide) > FLT_MAX ? (wide < 0 ? -INFINITY : INFINITY) : (float)wide;
}

// The byte after the white space from text on, last at most.
static const char* skipBlanks(const char* text, const char* last) {
    while (text < last && isBlank(*text)) {
        text++;
    }
    return text;
}

bool parseFloat(const char* text, const char* last, float* value, const char** end) {
    const char* start = skipBlanks(text, last);
    // from_chars takes a minus sign but not a plus sign: the number is read after the plus sign.
    const char* number = start + (start < last && *start == '+' ? 1 : 0);
    const char* digits = number + (number == start && start < last && *start == '-' ? 1 : 0);
    if (digits == last) {
        return false;
    }
    const char* stop = nullptr;
    float read = 0.0f;
    if (!isDigit(*digits) && *digits != '.') {
        // Only the writer's texts of the values without digits; from_chars gives the same bits atof did.
        if (last - digits < 3 || (std::memcmp(digits, "inf", 3) != 0 && std::memcmp(digits, "nan", 3) != 0)) {
            return false;
        }
        stop = digits + 3;
        (void)std::from_chars(number, stop, read);
    } else if (!parsePlainFloat(number, last, &read, &stop)) {
        const std::from_chars_result parsed = std::from_chars(number, last, read);
        if (parsed.ec == std::errc::result_out_of_range) {
            read = readOutOfRange(number, parsed.ptr);
        } else if (parsed.ec != std::errc()) {
            return false;
        }
        stop = parsed.ptr;
    }
    if (stop != last && !isBlank(*stop)) {
        return false; // "1.5x", "1.5.2", "1e", "1e+": a number with damage after it
    }
    *value = read;
    *end = stop;
    return true;
}

bool parseWholeFloat(const char* text, const char* last, float* value) {
    const char* end = text;
    return parseFloat(text, last, value, &end) && skipBlanks(end, last) == last;
}

bool parseFloats(const char* text, const char* last, float* values, uint32_t count) {
    const char* at = text;
    for (uint32_t i = 0; i < count; i++) {
        values[i] = 0.0f;
        if ((i != 0 && skipBlanks(at, last) == last) || parseFloat(at, last, &values[i], &at)) {
            continue;
        }
        return false;
    }
    return skipBlanks(at, last) == last;
}

bool parseInteger(const char* text, const char* last, uint32_t* value) {
    while (text < last && isBlank(*text)) {
        text++;
    }
    // Nine to sixteen digits up to last, as attribute values of 32-bit integers mostly are: the first eight
    // bytes and the last eight read at once (the bytes both hold counted once, as leadingDigits counts its
    // leading digits), without a branch per digit.
    const char* digits = text + (text < last && (*text == '-' || *text == '+') ? 1 : 0);
    const ptrdiff_t length = last - digits;
    if (length > 8 && length <= 16) {
        uint64_t head;
        uint64_t tail;
        std::memcpy(&head, digits, sizeof(head));
        std::memcpy(&tail, last - 8, sizeof(tail));
        const uint64_t headOffsets = (head ^ 0x3030303030303030ull) << (8 * (16 - length));
        const uint64_t tailOffsets = tail ^ 0x3030303030303030ull;
        if ((nonDigitBytes(headOffsets) | nonDigitBytes(tailOffsets)) == 0) {
            const uint32_t number = eightDigitValues(headOffsets) * 100000000u + eightDigitValues(tailOffsets);
            *value = *text == '-' ? 0u - number : number;
            return true;
        }
    }
    const char* at = readInteger(text, last, value);
    if (at == nullptr) {
        return false;
    }
    while (at < last && isBlank(*at)) {
        at++;
    }
    return at == last;
}

bool parseHex(const char* text, const char* last, uint32_t* value) {
    const char* at = skipBlanks(text, last);
    if (last - at >= 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X')) {
        at += 2;
    }
    const char* digits = at;
    uint32_t number = 0;
    for (; at < last; at++) {
        const char c = *at;
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = (uint32_t)(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = (uint32_t)(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = (uint32_t)(c - 'A' + 10);
        } else {
            break;
        }
        number = number << 4 | digit;
    }
    *value = number;
    return at != digits && skipBlanks(at, last) == last;
}

PXMLValueForm getXMLValueForm(const PDataTypeInfo* type) {
    PXMLValueForm form;
    uint32_t width;
    switch (type->baseTypeId) {
    case DATA_TYPE_FLOAT:
        form = XML_VALUE_FLOAT;
        width = 4;
        break;
    case DATA_TYPE_HALF:
        form = XML_VALUE_HALF;
        width = 2;
        break;
    case DATA_TYPE_UINT:
    case DATA_TYPE_INT:
        form = XML_VALUE_INTEGER;
        width = 4;
        break;
    case DATA_TYPE_SHORT:
    case DATA_TYPE_SHORTUN:
        form = XML_VALUE_SHORT;
        width = 2;
        break;
    case DATA_TYPE_USHORT:
        form = XML_VALUE_USHORT;
        width = 2;
        break;
    case DATA_TYPE_UCHAR:
        form = XML_VALUE_BYTE;
        width = 1;
        break;
    case DATA_TYPE_CHAR:
        form = XML_VALUE_CHAR;
        width = 1;
        break;
    default:
        return XML_VALUE_NONE;
    }
    // Each value fills one component: sizes of another kind would read or write past the elements.
    if (type->componentSize != width || (uint64_t)width * type->componentCount != type->totalBytes) {
        return XML_VALUE_NONE;
    }
    return form;
}

uint32_t getXMLValuesPerLine(PXMLValueForm form) {
    switch (form) {
    case XML_VALUE_FLOAT:
    case XML_VALUE_HALF:
        return 8;
    case XML_VALUE_BYTE:
        return 32;
    default:
        return 16;
    }
}

} // namespace VRDX
