#pragma once

#include <string>

#include "tools/content/Picture.h"

namespace VRDX::Tools {

/*
===============================================================================

    TgaWriter

    Writes a picture as an uncompressed true-colour TGA file (image type
    2): the 18-byte header, no image ID, no colour map, then the pixels
    as B, G, R (24 bits, the alpha dropped) or B, G, R, A (32 bits, eight
    alpha bits named in the descriptor). Rows go bottom row first, as TGA
    keeps them, unless topDown asks for the top row first, which the
    descriptor's bit 5 then says.

===============================================================================
*/
class TgaWriter {
public:
    static void write(const Picture& picture, bool alpha, bool topDown, std::string* out);
};

} // namespace VRDX::Tools
