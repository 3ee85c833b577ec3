#pragma once

#include <string>

#include "tools/content/Picture.h"

namespace VRDX::Tools {

/*
===============================================================================

    PngWriter

    Writes a picture as a PNG file: the signature, IHDR (8-bit RGBA, not
    interlaced), one IDAT chunk of zlib-compressed rows and IEND, each
    chunk with its CRC. Every row carries the "Up" filter (the difference
    to the row above; the first row's above is zero), which leaves little
    but zeros for the compressor in images made of bands.

        std::string png;
        if (PngWriter::write(Picture::checker(16, 4), &png)) { ... }

===============================================================================
*/
class PngWriter {
public:
    static bool write(const Picture& picture, std::string* out); // false when zlib fails
};

} // namespace VRDX::Tools
