#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {

class PCubeMapTexture;
class PDatabase;
class PTexture;
struct PVector3;

namespace Extra {

/*
===============================================================================

    Procedural textures and texture set-up

    Textures made in code, all "u8x4" without mip levels: each texel is
    the 32-bit word A << 24 | B << 16 | G << 8 | R, stored as the bytes
    R, G, B, A, with alpha 0xF0. Rows run from the first row of the image
    data (the engine keeps images bottom-up), width texels each.

        checker     0xF0FFFFFF (white) where the column's and the row's
                    checks agree, 0xF0000000 (black) elsewhere, starting
                    white at (0, 0)
        celshaded   three bands per row: below width / 2 a quarter of
                    the colour, below 3 width / 4 three quarters (R / 2 +
                    R / 4), the full colour after that

    createCubeMapTexture assembles a cube map from six image files of one
    size, loaded through the file parser registry (PNG, TGA, DDS ...) in
    the face order +X, -X, +Y, -Y, +Z, -Z; each face must load as "u8x4".
    A face of another size or format is reported ("Extra::
    createCubeMapTexture : Cubemap faces are not the same dimensions") and
    fails the whole cube: nothing is copied past a face's storage.

    initRenderTargetTexture prepares a texture that drawing renders into:
    render target, no local copy, no automatic mip levels, the 2D format,
    the filter both ways and clamped wrapping (2).

        PTexture* checks = Extra::createCheckerTexture(database, 64, 64, 8, 8, &result);

===============================================================================
*/

// Texture "checker" (made unique). PE_NULL_POINTER for no database or a zero check size; the failures of
// making the texture and its format.
PTexture* createCheckerTexture(PDatabase* database, uint32_t width, uint32_t height, uint32_t checkWidth,
                               uint32_t checkHeight, PResult* result);

// Texture "celshaded" (made unique) of the colour's bands; each component clamped to [0, 1] (NaN as 0),
// times 255, truncated.
PTexture* createCelShadedTexture(PDatabase* database, uint32_t width, uint32_t height, const PVector3& colour,
                                 PResult* result);

// A cube map under the name from the six face files. PE_NULL_POINTER for no database, name or face entry;
// the failures of making the cube, of loading a face (PE_WRONG_TYPE for a file that is no texture) or of
// the format; PE_INVALID_VALUE for a face that is not "u8x4" or not of face 0's size. Every face image
// loaded is deleted again; on failure the cube goes too.
PCubeMapTexture* createCubeMapTexture(PDatabase* database, const char* const faceFiles[6], const char* name,
                                      PResult* result);

// See above; the format's failure, else 0 (PE_NULL_POINTER for no texture).
PResult initRenderTargetTexture(PTexture* texture, uint32_t width, uint32_t height, uint32_t texelFormat,
                                uint32_t filter);

// Formats into a 16,384-byte buffer and prints through the engine's print channel (one definition, in
// engine/core/base/PPrint.cpp; declared here as well for the callers of this header).
void debugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace Extra

} // namespace VRDX
