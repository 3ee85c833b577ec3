/*
 * Turns uncompressed TGA streams into 2D textures for the file parser registry. loadTexture checks
 * the 18-byte header, reads the colour map if the image uses one, then the whole pixel block, and
 * creates the texture only once those bytes are in memory. Pixels are converted in file order;
 * mirroring and flipping afterwards bring them to the engine's orientation. The stream is finished
 * last, so even a converted texture is dropped if the stream reports an error there.
 */
#include "engine/render/image/PUtilityTGA.h"

#include <algorithm>
#include <cstring>

#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/streams/PFileParser.h"
#include "engine/core/streams/PStream.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/image/PImageFile.h"

namespace VRDX {

static const uint32_t HEADER_SIZE = 18;
static const uint32_t MAP_ENTRIES = 256;
static const uint8_t TYPE_MAPPED = 1;
static const uint8_t TYPE_TRUE_COLOUR = 2;
static const uint8_t TYPE_GREY = 3;
static const uint8_t DESCRIPTOR_RIGHT_TO_LEFT = 0x10;
static const uint8_t DESCRIPTOR_TOP_TO_BOTTOM = 0x20;

// The registry is given this object's address, so it has static lifetime and initialise and
// terminate name the same instance.
static PFileParser loader("tga", PUtilityTGA::loadTexture, PUtilityTGA::LOADER_PRIORITY);

PUtilityTGA::PUtilityTGA() : PUtility("TGA", PRIORITY) {
}

PResult PUtilityTGA::initialise() {
    PFileParser::registerParser(&loader);
    return PE_NO_ERROR;
}

PResult PUtilityTGA::terminate() {
    PFileParser::unregisterParser(&loader);
    return PE_NO_ERROR;
}

void PUtilityTGA::mirrorRows(PTexture* texture) {
    uint8_t* image = texture->getImageData(0);
    const size_t texelBytes = texture->getBitsPerTexel() / 8;
    // Formats under 8 bits per texel give texelBytes 0 and are left alone, as their texels cannot
    // be swapped as whole bytes.
    if (image == nullptr || texelBytes == 0) {
        return;
    }
    const size_t width = texture->getWidth();
    const size_t rowBytes = width * texelBytes;
    for (size_t row = 0; row < texture->getHeight(); row++) {
        uint8_t* texels = image + row * rowBytes;
        // Stopping at width / 2 swaps each pair once; going on to width would swap them back. With
        // width 5, texels 0 and 4, then 1 and 3 change places and texel 2 stays.
        for (size_t i = 0; i < width / 2; i++) {
            std::swap_ranges(texels + i * texelBytes, texels + (i + 1) * texelBytes,
                             texels + (width - 1 - i) * texelBytes);
        }
    }
}

// Repeats the top bits below the five so that the full range is reached: 31 gives 248 | 7 = 255,
// 16 gives 128 | 4 = 132, and 0 stays 0.
static uint8_t expandFive(uint32_t value) {
    return (uint8_t)((value * 8) | (value / 4));
}

// One A1R5G5B5 texel, little-endian, as R, G, B and alpha 128; the file's alpha bit is not used.
static void expand16(uint8_t* texel, const uint8_t* bytes) {
    const uint32_t value = readLittle16(bytes);
    texel[0] = expandFive((value >> 10) & 31);
    texel[1] = expandFive((value >> 5) & 31);
    texel[2] = expandFive(value & 31);
    texel[3] = defaultImageAlpha;
}

// B, G, R (and A) as R, G, B, A.
static void expandBGR(uint8_t* texel, const uint8_t* bytes, uint32_t bytesPerPixel) {
    texel[0] = bytes[2];
    texel[1] = bytes[1];
    texel[2] = bytes[0];
    texel[3] = bytesPerPixel == 4 ? bytes[3] : defaultImageAlpha;
}

// Serves colour map entries and true-colour pixels alike. A size other than 2 must be 3 or 4,
// which supported() ensures before either use.
static void expandPixel(uint8_t* texel, const uint8_t* bytes, uint32_t bytesPerPixel) {
    if (bytesPerPixel == 2) {
        expand16(texel, bytes);
    } else {
        expandBGR(texel, bytes, bytesPerPixel);
    }
}

namespace {

struct PTGAHeader {
    uint8_t idLength;
    uint8_t mapType;
    uint8_t imageType;
    uint32_t mapLength;
    uint32_t mapEntryBits;
    uint32_t width;
    uint32_t height;
    uint32_t pixelBits;
    uint8_t descriptor;
};

// Looks at the type byte first, so other files are turned away before the full read, which starts
// again at byte 0. On success the ID field has been skipped too.
bool readTGAHeader(PStream* stream, PTGAHeader* header) {
    uint8_t peek[3];
    size_t peeked = 0;
    (void)stream->readBuffered(peek, sizeof(peek), &peeked);
    if (peeked < sizeof(peek) || peek[2] < TYPE_MAPPED || peek[2] > TYPE_GREY) {
        return false;
    }
    uint8_t bytes[HEADER_SIZE];
    if (stream->read(bytes, HEADER_SIZE) != HEADER_SIZE) {
        return false;
    }
    header->idLength = bytes[0];
    header->mapType = bytes[1];
    header->imageType = bytes[2];
    // Only colour-mapped images look at the map fields.
    header->mapLength = header->imageType == TYPE_MAPPED ? readLittle16(bytes + 5) : 0;
    header->mapEntryBits = header->imageType == TYPE_MAPPED ? bytes[7] : 0;
    header->width = readLittle16(bytes + 12);
    header->height = readLittle16(bytes + 14);
    header->pixelBits = bytes[16];
    header->descriptor = bytes[17];
    return stream->skip(header->idLength);
}

// The pixel sizes this loader converts.
bool supported(const PTGAHeader& header) {
    switch (header.imageType) {
    case TYPE_MAPPED:
        return header.pixelBits == 8 &&
               (header.mapEntryBits == 16 || header.mapEntryBits == 24 || header.mapEntryBits == 32);
    case TYPE_TRUE_COLOUR:
        return header.pixelBits == 16 || header.pixelBits == 24 || header.pixelBits == 32;
    // readTGAHeader lets only types 1 to 3 through, so what is left here is grey.
    default:
        return header.pixelBits == 8;
    }
}

} // namespace

PObject* PUtilityTGA::loadTexture(PStream* stream, PDatabase* database) {
    PTGAHeader header;
    if (!readTGAHeader(stream, &header) || !supported(header)) {
        return nullptr;
    }
    // Zero filled, so a pixel index at or above mapLength yields 0, 0, 0, 0 rather than unset
    // memory. Every value of an index byte has a slot.
    uint8_t map[MAP_ENTRIES * 4] = {};
    if (header.imageType == TYPE_MAPPED) {
        const uint32_t entryBytes = header.mapEntryBits / 8;
        if (header.mapType != 1 && header.mapLength != 0) {
            return nullptr;
        }
        // Keeps the read below inside entries: 256 entries of at most 4 bytes are exactly its 1024
        // bytes.
        if (header.mapLength > MAP_ENTRIES) {
            return nullptr;
        }
        uint8_t entries[MAP_ENTRIES * 4];
        if (stream->read(entries, (size_t)header.mapLength * entryBytes) !=
            (size_t)header.mapLength * entryBytes) {
            return nullptr;
        }
        for (uint32_t i = 0; i < header.mapLength; i++) {
            expandPixel(map + 4 * i, entries + i * entryBytes, entryBytes);
        }
    }
    const uint32_t bytesPerPixel = header.pixelBits / 8;
    // 64 bits wide because the byte count can pass 32 bits: 65535 x 65535 pixels of 4 bytes are
    // about 17.2 billion.
    const uint64_t pixelCount = (uint64_t)header.width * header.height;
    PArray<uint8_t> read;
    if (readImageBytes(stream, pixelCount * bytesPerPixel, &read) != PE_NO_ERROR) {
        return nullptr;
    }
    const uint8_t* pixels = read.data();
    POwner<PTexture> texture(createImageTexture<PTexture>(database));
    if (texture == nullptr) {
        return nullptr;
    }
    const bool grey = header.imageType == TYPE_GREY;
    uint8_t* image = nullptr;
    if (texture->setFormat2D(header.width, header.height, grey ? TEXEL_U8 : TEXEL_U8X4, 0) != PE_NO_ERROR ||
        (image = texture->getImageData(0)) == nullptr) {
        return nullptr;
    }
    if (grey) {
        std::memcpy(image, pixels, (size_t)pixelCount);
    } else if (header.imageType == TYPE_MAPPED) {
        for (uint64_t i = 0; i < pixelCount; i++) {
            std::memcpy(image + 4 * i, map + 4 * pixels[i], 4);
        }
    } else {
        for (uint64_t i = 0; i < pixelCount; i++) {
            expandPixel(image + 4 * i, pixels + i * bytesPerPixel, bytesPerPixel);
        }
    }
    // The two steps act on different axes, so their order does not matter.
    if ((header.descriptor & DESCRIPTOR_RIGHT_TO_LEFT) != 0) {
        mirrorRows(texture.get());
    }
    if ((header.descriptor & DESCRIPTOR_TOP_TO_BOTTOM) != 0) {
        (void)texture->flipVertically(); // an uncompressed 2D texture always flips
    }
    // Bytes that the stream finds damaged at its end (a gzip trailer) make no texture.
    return stream->finishReading() == PE_NO_ERROR ? texture.release() : nullptr;
}

} // namespace VRDX
