/*
 * Converts floats to half floats, packed signed vectors and normalised integers, and back. Packing
 * drops the extra bits toward zero instead of rounding, so a round trip may lose up to one step.
 * Values beyond a format's range are clamped, except that halves go to infinity. Range and NaN
 * tests come before the integer casts, since casting a float that does not fit is undefined.
 */
#include "engine/core/types/PPackedFloat.h"

#include <bit>
#include <cmath>

namespace VRDX {

namespace {

constexpr uint16_t HALF_INFINITY = 0x7C00;
constexpr uint16_t HALF_NAN = 0x7C01;
constexpr uint32_t FLOAT_INFINITY = 0x7F800000;

// Clamps to [-1, 1] and truncates x * scale toward zero. A NaN would make the integer conversion
// undefined; it packs as 0.
int32_t packedField(float x, float scale) {
    if (std::isnan(x)) {
        return 0;
    }
    if (x <= -1.0f) {
        x = -1.0f;
    } else if (x >= 1.0f) {
        x = 1.0f;
    }
    // Truncation is symmetric about zero: with scale 1023, 0.5 gives 511 and -0.5 gives -511.
    return static_cast<int32_t>(x * scale);
}

// Sign-extends the low `bits` bits of field.
int32_t signExtend(uint32_t field, int bits) {
    const uint32_t signBit = 1u << (bits - 1);
    // For 11 bits, 0x401 ^ 0x400 is 1, and 1 - 0x400 is -1023.
    return static_cast<int32_t>((field ^ signBit) - signBit);
}

} // namespace

uint16_t floatToHalf(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
    const uint32_t exponent = (bits >> 23) & 0xFF;
    const uint32_t mantissa = bits & 0x7FFFFF;
    if (exponent == 255) {
        return sign | (mantissa == 0 ? HALF_INFINITY : HALF_NAN);
    }
    // Zeros and float denormals, far below the smallest half, keep just their sign.
    if (exponent == 0) {
        return sign;
    }
    const int32_t unbiased = static_cast<int32_t>(exponent) - 127;
    if (unbiased > 15) {
        return sign | HALF_INFINITY;
    }
    if (unbiased >= -14) {
        // Rebiases the exponent from 127 to 15 and cuts the mantissa to ten bits: 1.0 becomes
        // 0x3C00, and 65535 becomes 0x7BFF, which is 65504.
        return static_cast<uint16_t>(sign | ((unbiased + 15) << 10) | (mantissa >> 13));
    }
    // At 2^-15 the shift is 14 and leaves 0x200; at 2^-24 it is 23 and leaves 1, the smallest
    // denormal.
    if (unbiased >= -24) {
        // floor(|value| * 2^24): the mantissa with its hidden bit, moved into the denormal's place.
        return static_cast<uint16_t>(sign | ((mantissa | 0x800000) >> (-unbiased - 1)));
    }
    return sign;
}

float halfToFloat(uint16_t half) {
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000) << 16;
    const uint32_t exponent = (half >> 10) & 0x1F;
    const uint32_t mantissa = half & 0x3FF;
    if (exponent == 31) {
        return std::bit_cast<float>(sign | FLOAT_INFINITY | (mantissa != 0 ? 1u : 0u));
    }
    if (exponent == 0) {
        // A denormal half counts steps of 2^-24, which a float holds exactly. Negating the result
        // keeps the sign of -0.
        const float magnitude = static_cast<float>(mantissa) * 0x1p-24f;
        return sign != 0 ? -magnitude : magnitude;
    }
    // 112 is the difference of the two exponent biases, 127 - 15.
    return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
}

void packFloat3To11_11_10(uint32_t* out, float x, float y, float z) {
    // The mask keeps the low bits of the two's complement value, so -1.0 becomes -1023 and is
    // stored as 0x401.
    const uint32_t packedX = static_cast<uint32_t>(packedField(x, 1023.0f)) & 0x7FF;
    const uint32_t packedY = static_cast<uint32_t>(packedField(y, 1023.0f)) & 0x7FF;
    const uint32_t packedZ = static_cast<uint32_t>(packedField(z, 511.0f)) & 0x3FF;
    *out = packedX | (packedY << 11) | (packedZ << 22);
}

void unpack11_11_10(uint32_t packed, float* x, float* y, float* z) {
    *x = static_cast<float>(signExtend(packed & 0x7FF, 11)) / 1023.0f;
    *y = static_cast<float>(signExtend((packed >> 11) & 0x7FF, 11)) / 1023.0f;
    *z = static_cast<float>(signExtend(packed >> 22, 10)) / 511.0f;
}

uint8_t floatToUByte(float x) {
    const float v = x * 255.0f;
    if (!(v > 0.0f)) { // NaN too
        return 0;
    }
    return v >= 255.0f ? 255 : static_cast<uint8_t>(v);
}

uint16_t floatToUShort(float x) {
    const float v = x * 65535.0f;
    if (!(v > 0.0f)) { // NaN too
        return 0;
    }
    return v >= 65535.0f ? 65535 : static_cast<uint16_t>(v);
}

// 1.0 would scale to 32768, one too many, and is held at 32767, while -1.0 reaches -32768 exactly.
// NaN gives -32768 here, not 0.
int16_t floatToShort(float x) {
    const float v = x * 32768.0f;
    if (!(v > -32768.0f)) { // NaN too
        return -32768;
    }
    return v >= 32767.0f ? 32767 : static_cast<int16_t>(v);
}

float ubyteToFloat(uint8_t u) {
    return static_cast<float>(u) / 255.0f;
}
float ushortToFloat(uint16_t u) {
    return static_cast<float>(u) / 65535.0f;
}
float shortToFloat(int16_t s) {
    // The factor is 2^-15, so the result is exact: -32768 gives -1.0, and 32767 stays just below
    // 1.0.
    return static_cast<float>(s) * 3.0517578125e-5f;
}

} // namespace VRDX
