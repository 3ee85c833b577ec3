/*
 * Turns a picture into the bytes of a PNG image held in a string. write first gathers all filtered
 * rows in one buffer, then packs that buffer with a single zlib call. It assigns to the caller's
 * string only after that, so a failed compression leaves the string untouched.
 */
#include "tools/content/PngWriter.h"

#include <zlib.h>

#include <cstdint>

namespace VRDX::Tools {

static const uint8_t SIGNATURE[8] = {137, 80, 78, 71, 13, 10, 26, 10};
static const uint8_t BIT_DEPTH = 8;
static const uint8_t COLOUR_RGBA = 6;
static const uint8_t FILTER_UP = 2;

static void appendBigEndian(std::string* out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out->push_back((char)(uint8_t)(value >> shift));
    }
}

// Length, type, data and the CRC of type and data.
static void appendChunk(std::string* out, const char type[4], const std::string& data) {
    appendBigEndian(out, (uint32_t)data.size());
    // Taken after the length is written, because a PNG chunk's CRC leaves the length out.
    const size_t typeAt = out->size();
    out->append(type, 4);
    out->append(data);
    const uLong crc = crc32(0, (const Bytef*)out->data() + typeAt, (uInt)(4 + data.size()));
    appendBigEndian(out, (uint32_t)crc);
}

bool PngWriter::write(const Picture& picture, std::string* out) {
    const uint32_t width = picture.getWidth();
    const uint32_t height = picture.getHeight();
    const size_t rowBytes = (size_t)width * Picture::CHANNELS;

    std::string rows;
    rows.reserve((rowBytes + 1) * height);
    for (uint32_t y = 0; y < height; y++) {
        rows.push_back((char)FILTER_UP);
        const uint8_t* row = picture.row(y);
        for (size_t i = 0; i < rowBytes; i++) {
            const uint8_t above = y > 0 ? picture.row(y - 1)[i] : 0;
            // The difference wraps modulo 256: 10 under 20 is stored as 246, and a reader adding
            // 20 gets 10 again.
            rows.push_back((char)(uint8_t)(row[i] - above));
        }
    }
    uLongf packedSize = compressBound((uLong)rows.size());
    std::string packed(packedSize, '\0');
    if (compress2((Bytef*)packed.data(), &packedSize, (const Bytef*)rows.data(), (uLong)rows.size(),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return false;
    }
    // compress2 has lowered packedSize from the upper bound to the real size; without the cut,
    // unused zeros would end up in IDAT.
    packed.resize(packedSize);

    std::string header;
    appendBigEndian(&header, width);
    appendBigEndian(&header, height);
    header.push_back((char)BIT_DEPTH);
    header.push_back((char)COLOUR_RGBA);
    header.append(3, '\0'); // deflate, adaptive filtering, not interlaced

    out->assign((const char*)SIGNATURE, sizeof(SIGNATURE));
    appendChunk(out, "IHDR", header);
    appendChunk(out, "IDAT", packed);
    appendChunk(out, "IEND", std::string());
    return true;
}

} // namespace VRDX::Tools
