#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/startup/PUtility.h"

namespace VRDX {

class PDatabase;
class PObject;
class PStream;
class PTexture;

// What a DDS pixel format becomes: a texel format (TEXEL_UNREPRESENTABLE when none) and the fix-ups the
// texels need after reading. Only the two rotations change data.
struct PDDSPixelFormat {
    uint32_t texelFormat;
    bool rotateLeft1; // 16-bit texels rotated left by one bit: A1R5G5B5 becomes R5G5B5A1
    bool rotateLeft4; // by four bits: A4R4G4B4 becomes R4G4B4A4
    bool halfFloat;
    bool singleFloat;
};

// The fields of the 124-byte header that the loader uses.
struct PDDSHeader {
    uint32_t height;
    uint32_t width;
    uint32_t depth;
    uint32_t mipMapCount;
    uint32_t pixelFlags;
    uint32_t fourCC; // the four bytes as a big-endian number: "DXT1" is D, X, T, 1
    uint32_t bitCount;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
    uint32_t caps2;
};

/*
===============================================================================

    PUtilityDDS

    The plug-in "DDS" (priority 255): DirectDraw Surface files to textures
    and back. Its initialise registers the file loader "dds" (priority 128)
    with the file parser registry, its terminate removes it. The loader
    makes a PTexture, or a PCubeMapTexture for a cube map file, in the
    database, named "texture" made unique, and turns the file's top-down
    rows into the engine's bottom-up ones: plain and volume images are
    flipped vertically (DXT block rows exchanged and their rows reversed;
    a height that is not a multiple of 4 cannot be flipped and stays as
    it is, with a warning), cube faces are mirrored left to right with +X
    and -X exchanged.

    A file is declined (null, so the registry tries the next loader) when
    it is not DDS, its pixel format has no texel format, its chain is one
    PTexture::setFormat declines, or it ends inside its image data; a
    declined file leaves nothing behind. Image data of ordinary size (up
    to 64 MiB) is read straight into the texture's storage; a larger claim
    is read first, into blocks that grow as the bytes arrive and then
    become the texture's image blocks, so a header cannot make the loader
    allocate what the file does not hold.

    saveTexture writes "u8x4", "ui8x3", "ui8x4", "dxt1" and "dxt5"
    textures as they are held, rows unflipped.

===============================================================================
*/
class PUtilityDDS : public PUtility {
public:
    static constexpr uint32_t PRIORITY = 255;
    static constexpr uint32_t LOADER_PRIORITY = 128;
    enum : uint32_t {
        FLAG_FLIP = 0x1,       // readImageData: turn the file's rows into the engine's
        FLAG_KEEP_FORMAT = 0x2 // reloadTexture: keep the texture's format when the file's matches it
    };

    PUtilityDDS();
    PResult initialise() override; // registers the loader
    PResult terminate() override;  // removes it

    // The file parser's load function: the new texture, or null.
    static PObject* loadTexture(PStream* stream, PDatabase* database);
    // The whole image data of a file whose header was read, into the texture's storage; then the fix-ups
    // and, with FLAG_FLIP, the flip. PE_CORRUPT_DATA when the data ends early or the texture lacks storage.
    static PResult readImageData(const PDDSPixelFormat& format, PTexture* texture, PStream* stream,
                                 uint32_t flags);
    // A whole DDS stream into an existing texture: PE_INVALID_VALUE not DDS, PE_CORRUPT_DATA pixel format
    // without texel format, the code of setFormat, that of readImageData, else the stream's status at its
    // end (PStream::finishReading).
    static PResult reloadTexture(PTexture* texture, PStream* stream, uint32_t flags);
    // PE_INVALID_VALUE stream not open, PE_UNSUPPORTED a texel format DDS files here do not carry,
    // PE_UNKNOWN_ERROR a write failed.
    static PResult saveTexture(const PTexture* texture, PStream* stream);

    // PE_INVALID_VALUE not DDS, PE_INSUFFICIENT_DATA short
    static PResult readHeader(PStream* stream, PDDSHeader* header);
    static PDDSPixelFormat decodePixelFormat(const PDDSHeader& header);
};

} // namespace VRDX
