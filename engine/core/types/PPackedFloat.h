#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    Packed floats

    The compact forms in which vertex data is stored, one value at a time:
    16-bit half floats, 11:11:10 packed normals and normalised 8- and
    16-bit integers. The array conversions of the render data tools and
    the scene-file reader call these, so every path gives the same bits.

    Every conversion towards a compact form truncates toward zero, never
    rounds, and none uses the hardware half conversions. Half floats keep
    the sign of zeros and infinities; a float NaN becomes 0x7C01 (with the
    sign), a half NaN becomes the float with mantissa 1 (payload dropped).
    Values too small for a half denormal give a signed zero, values of
    65536 and more give infinity. Float denormals give a signed zero.

    11:11:10 words hold x in bits 0-10, y in bits 11-21 and z in bits
    22-31, each a two's complement integer: x and y scaled by 1023, z by
    511, after clamping to [-1, 1]. Unpacking does not clamp, so the
    most negative fields give slightly less than -1.

===============================================================================
*/

uint16_t floatToHalf(float value);
float halfToFloat(uint16_t half);

void packFloat3To11_11_10(uint32_t* out, float x, float y, float z); // a NaN packs as 0
void unpack11_11_10(uint32_t packed, float* x, float* y, float* z);

// x * scale in single precision, truncated toward zero and clamped to the target range; NaN gives 0 for
// the unsigned forms and -32768 for the signed one.
uint8_t floatToUByte(float x);   // scale 255
uint16_t floatToUShort(float x); // scale 65535
int16_t floatToShort(float x);   // scale 32768, so 1.0 clamps to 32767

// The way back: no clamping, -32768 gives exactly -1.0.
float ubyteToFloat(uint8_t u);   // u / 255
float ushortToFloat(uint16_t u); // u / 65535
float shortToFloat(int16_t s);   // s / 32768

} // namespace VRDX
