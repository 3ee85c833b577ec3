/*
 * Builds a whole TGA file in a string: a fixed 18-byte header, then the texels row by row with red
 * and blue swapped. The alpha and topDown flags each steer both the header and the pixel loop,
 * which must agree.
 */
#include "tools/content/TgaWriter.h"

#include <cstdint>

namespace VRDX::Tools {

static const uint8_t TRUE_COLOUR = 2;
static const uint8_t ALPHA_BITS = 8;
static const uint8_t TOP_DOWN = 0x20;

// Low byte first: 300 (0x012C) becomes 2C 01. Bits above the sixteenth are dropped.
static void appendLittleEndian16(std::string* out, uint32_t value) {
    out->push_back((char)(uint8_t)value);
    out->push_back((char)(uint8_t)(value >> 8));
}

void TgaWriter::write(const Picture& picture, bool alpha, bool topDown, std::string* out) {
    const uint32_t width = picture.getWidth();
    const uint32_t height = picture.getHeight();
    out->clear();
    out->push_back(0); // no image ID
    out->push_back(0); // no colour map
    out->push_back((char)TRUE_COLOUR);
    out->append(5, '\0'); // colour map: first entry, length, entry size
    out->append(4, '\0'); // origin x and y
    appendLittleEndian16(out, width);
    appendLittleEndian16(out, height);
    out->push_back((char)(alpha ? 32 : 24));
    // With both flags set this is 0x28, with neither 0.
    out->push_back((char)((alpha ? ALPHA_BITS : 0) | (topDown ? TOP_DOWN : 0)));
    for (uint32_t i = 0; i < height; i++) {
        // Bottom-up, a picture 8 rows high is read from y = 7 down to 0.
        const uint32_t y = topDown ? i : height - 1 - i;
        for (uint32_t x = 0; x < width; x++) {
            const uint8_t* texel = picture.texel(x, y);
            out->push_back((char)texel[2]);
            out->push_back((char)texel[1]);
            out->push_back((char)texel[0]);
            if (alpha) {
                out->push_back((char)texel[3]);
            }
        }
    }
}

} // namespace VRDX::Tools
