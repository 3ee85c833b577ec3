#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/startup/PUtility.h"

namespace VRDX {

class PDatabase;
class PObject;
class PStream;
class PTexture;

/*
===============================================================================

    PUtilityTGA

    The plug-in "TGA" (priority 255): uncompressed Truevision TGA files to
    2D textures. Its initialise registers the file loader "tga" (priority
    128) with the file parser registry, its terminate removes it.

        type 1 colour-mapped, 8-bit indices   "u8x4"  the map entry (16-bit
                                                      A1R5G5B5 and 24-bit
                                                      entries get alpha 128)
        type 2 true colour, 16 bits A1R5G5B5   "u8x4"  R, G, B, alpha 128
                            24 bits B, G, R    "u8x4"  R, G, B, 128
                            32 bits B, G, R, A "u8x4"  R, G, B, A
        type 3 grey, 8 bits                    "u8"    the byte

    5-bit channels v become (v x 8) | (v / 4). TGA rows run bottom-up
    like the engine's; descriptor bit 4 (right to left) mirrors every row,
    bit 5 (top to bottom) flips the texture. Run-length encoded files and
    every other type, depth or map entry size are declined (null); so are
    files that end inside their colour map or pixels, which are read in
    full before the texture is made.

===============================================================================
*/
class PUtilityTGA : public PUtility {
public:
    static constexpr uint32_t PRIORITY = 255;
    static constexpr uint32_t LOADER_PRIORITY = 128;

    PUtilityTGA();
    PResult initialise() override; // registers the loader
    PResult terminate() override;  // removes it

    // The file parser's load function: the new texture, or null.
    static PObject* loadTexture(PStream* stream, PDatabase* database);
    // Exchanges texel i with texel width - 1 - i in every row of the first image ("u8x4" or "u8").
    static void mirrorRows(PTexture* texture);
};

} // namespace VRDX
