#pragma once

#include <cstdint>

namespace VRDX {

// One image handed to a texel converter: its pixels, bytes from one row to the next, size and format.
struct PTexelImageDescription {
    void* pixels;
    uint32_t rowPitch;
    uint32_t width;
    uint32_t height;
    uint32_t depth;
    uint32_t texelFormat;
};

// The same in the compact form of the list conversions.
struct PTexelImageListEntry {
    void* pixels;
    uint32_t reserved; // 0
    uint32_t rowPitch;
    uint16_t width;
    uint16_t height;
    uint16_t depth;
    uint16_t texelFormat;
};

// Converts one source image into one destination image.
typedef void (*PTexelConvertFunction)(const PTexelImageDescription* source, PTexelImageDescription* destination,
                                      uintptr_t word1, uintptr_t word2);
// The list form: arguments are {word 1, word 2, pass count, pass index}.
typedef void (*PTexelConvertListFunction)(const PTexelImageListEntry* sources, uint32_t sourceCount,
                                          PTexelImageListEntry* destinations, uint32_t destinationCount,
                                          const uintptr_t* arguments);

/*
===============================================================================

    PTexelConverter

    A caller's conversion of texels from one format into another, for the
    render interface's convertTargetToTexture (which calls convert once)
    and convertTargetsToTextures (which calls convertList once per pass).
    The render interface reads only the function it calls and passCount;
    the converter's answer is not checked.

===============================================================================
*/
struct PTexelConverter {
    const char* name = nullptr;
    PTexelConverter* next = nullptr;
    union {
        PTexelConvertFunction convert;
        PTexelConvertListFunction convertList;
    };
    uintptr_t userData = 0;
    uint32_t passCount = 1;

    PTexelConverter() : convert(nullptr) {}
};

} // namespace VRDX
