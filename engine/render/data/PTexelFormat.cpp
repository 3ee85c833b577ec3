/*
 * Answers a format's name and bits per texel from one table indexed by the format's value.
 */
#include "engine/render/data/PTexelFormat.h"

namespace VRDX {

struct PTexelFormatEntry {
    const char* name;
    uint32_t bits;
};

// The order must match PTexelFormat, because the enum value is the index. The block formats give
// an average: 8 bytes for 16 texels make the 4 bits of dxt1.
static const PTexelFormatEntry formats[TEXEL_FORMAT_COUNT] = {
    {"u8", 8},       {"s8", 8},       {"u8x2", 16},    {"s8x2", 16},    {"u16", 16},    {"s16", 16},
    {"u16x2", 32},   {"u5551", 16},   {"u4444", 16},   {"u565", 16},    {"u8x3", 24},   {"s8x3", 24},
    {"u8x4", 32},    {"s8x4", 32},    {"ui8x3", 24},   {"si8x3", 24},   {"ui8x4", 32},  {"si8x4", 32},
    {"u10x3u2", 32}, {"s10x3s2", 32}, {"u16x4", 64},   {"s16x4", 64},   {"dxt1", 4},    {"dxt3", 8},
    {"dxt5", 8},     {"f16x4", 64},   {"f32x4", 128},  {"f16", 16},     {"f32", 32},    {"f16x2", 32},
    {"f32x2", 64},   {"depth16", 16}, {"depth24", 24}, {"depth32", 32}, {"unknown", 0},
};

const char* getTexelFormatName(uint32_t format) {
    return format < TEXEL_FORMAT_COUNT ? formats[format].name : nullptr;
}

uint32_t getTexelFormatBits(uint32_t format) {
    // TEXEL_UNREPRESENTABLE equals the count, so it falls outside the table and gets 0.
    return format < TEXEL_FORMAT_COUNT ? formats[format].bits : 0;
}

} // namespace VRDX
