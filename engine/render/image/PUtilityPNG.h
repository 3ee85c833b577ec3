#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/startup/PUtility.h"

namespace VRDX {

class PDatabase;
class PObject;
class PStream;

// The IHDR chunk's payload.
struct PPNGHeader {
    uint32_t width;
    uint32_t height;
    uint8_t bitDepth;
    uint8_t colourType;
    uint8_t compressionMethod;
    uint8_t filterMethod;
    uint8_t interlaceMethod; // not 0: Adam7
};

/*
===============================================================================

    PUtilityPNG

    The plug-in "PNG" (priority 255): the engine's own reader of Portable
    Network Graphics files. Its initialise registers the file loader "png"
    (priority 128) with the file parser registry, its terminate removes it.

    The loader walks the chunks itself (CRCs are not checked), feeds the
    IDAT payloads to the engine's deflate decoder through a fixed buffer as
    it asks for them, decodes the rows in batches of about 64 KiB, undoes
    each row's filter and converts it straight into a new 2D texture named
    "texture" made unique:

        grey        "u8"    grey (sub-byte samples scaled to 0..255)
        RGB         "u8x4"  R, G, B, defaultImageAlpha (128)
        palette     "u8x4"  the entry's R, G, B and its tRNS alpha (255 when
                            tRNS does not cover it)
        grey+alpha  "u8x2"  grey, alpha
        RGBA        "u8x4"  R, G, B, A

    16-bit samples keep their most significant byte. Rows are written
    bottom-up, pass by pass for Adam7 images. Files are declined (null)
    when they are not PNG, break the format's rules on sizes, colour types
    and bit depths, are larger than PTexture::MAX_DIMENSION either way, or
    end or fail to decode before the last row; a declined file leaves
    nothing in the database.

===============================================================================
*/
class PUtilityPNG : public PUtility {
public:
    static constexpr uint32_t PRIORITY = 255;
    static constexpr uint32_t LOADER_PRIORITY = 128;

    PUtilityPNG();
    PResult initialise() override; // registers the loader
    PResult terminate() override;  // removes it

    // The file parser's load function: the new texture, or null.
    static PObject* loadTexture(PStream* stream, PDatabase* database);

    static void readHeader(const uint8_t payload[13], PPNGHeader* header);
    // True for a colour type and bit depth pair the PNG format allows.
    static bool isValidDepth(uint32_t colourType, uint32_t bitDepth);
    // Reverses filterType's filter over [row, rowEnd) in place; types 0 and above 4 leave the row as it is.
    // Average and Paeth over pixels of 3, 4, 6 and 8 bytes go through SSE2 where the processor has it.
    static void unfilterRow(uint8_t* row, uint8_t* rowEnd, const uint8_t* previous, uint32_t filterType,
                            uint32_t bytesPerPixel);
    // The same, a byte at a time on every processor: what unfilterRow must give.
    static void unfilterRowPortable(uint8_t* row, uint8_t* rowEnd, const uint8_t* previous,
                                    uint32_t filterType, uint32_t bytesPerPixel);
    // pixelCount pixels of an unfiltered row into texels destinationStep bytes apart.
    static void convertRow(uint8_t* destination, const uint8_t* row, const uint8_t (*palette)[3],
                           const uint8_t* transparency, uint32_t colourType, uint32_t bitDepth,
                           uint32_t pixelCount, size_t destinationStep);
};

} // namespace VRDX
