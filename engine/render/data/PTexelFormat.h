#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    Texel formats

    A texture's format is an index into one table of names and bits per
    texel; every size computation takes its bits from there. The three DXT
    formats store 4x4 texel blocks of 8, 16 and 16 bytes, so their image
    sizes round width and height up to multiples of 4. TEXEL_UNKNOWN is
    the format of a new texture; the image loaders answer
    TEXEL_UNREPRESENTABLE for a file whose pixels have no format here.

===============================================================================
*/
enum PTexelFormat : uint32_t {
    TEXEL_U8,
    TEXEL_S8,
    TEXEL_U8X2,
    TEXEL_S8X2,
    TEXEL_U16,
    TEXEL_S16,
    TEXEL_U16X2,
    TEXEL_U5551,
    TEXEL_U4444,
    TEXEL_U565,
    TEXEL_U8X3,
    TEXEL_S8X3,
    TEXEL_U8X4,
    TEXEL_S8X4,
    TEXEL_UI8X3,
    TEXEL_SI8X3,
    TEXEL_UI8X4,
    TEXEL_SI8X4,
    TEXEL_U10X3U2,
    TEXEL_S10X3S2,
    TEXEL_U16X4,
    TEXEL_S16X4,
    TEXEL_DXT1,
    TEXEL_DXT3,
    TEXEL_DXT5,
    TEXEL_F16X4,
    TEXEL_F32X4,
    TEXEL_F16,
    TEXEL_F32,
    TEXEL_F16X2,
    TEXEL_F32X2,
    TEXEL_DEPTH16,
    TEXEL_DEPTH24,
    TEXEL_DEPTH32,
    TEXEL_UNKNOWN,
    TEXEL_UNREPRESENTABLE,

    TEXEL_FORMAT_COUNT = TEXEL_UNKNOWN + 1 // the named formats, "unknown" included
};

const char* getTexelFormatName(uint32_t format); // null beyond "unknown"
uint32_t getTexelFormatBits(uint32_t format);    // 0 from TEXEL_UNKNOWN on
// One mip level's dimension from the level above: halved, never below 1.
inline uint32_t halveDimension(uint32_t dimension) {
    return dimension > 1 ? dimension / 2 : 1;
}
inline bool isCompressedTexelFormat(uint32_t format) {
    return format == TEXEL_DXT1 || format == TEXEL_DXT3 || format == TEXEL_DXT5;
}

} // namespace VRDX
