#include "engine/render/image/PUtilityPNG.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/streams/PFileParser.h"
#include "engine/core/streams/PStream.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/image/PImageFile.h"
#include "engine/render/image/PInflateState.h"

namespace VRDX {

static const uint8_t SIGNATURE[8] = {137, 80, 78, 71, 13, 10, 26, 10};
static const uint32_t HEADER_BYTES = 13;
static const uint32_t CRC_BYTES = 4;
static const uint32_t MAX_CHUNK_LENGTH = 0x7FFFFFFF;
static const uint32_t PALETTE_ENTRIES = 256;
static const uint32_t IDAT_PIECE = 1u << 20;

static const uint32_t CHUNK_IHDR = makeFourCC('I', 'H', 'D', 'R');
static const uint32_t CHUNK_PLTE = makeFourCC('P', 'L', 'T', 'E');
static const uint32_t CHUNK_TRNS = makeFourCC('t', 'R', 'N', 'S');
static const uint32_t CHUNK_IDAT = makeFourCC('I', 'D', 'A', 'T');

enum : uint32_t {
    COLOUR_GREY = 0,
    COLOUR_RGB = 2,
    COLOUR_PALETTE = 3,
    COLOUR_GREY_ALPHA = 4,
    COLOUR_RGBA = 6
};

// Adam7: the first row and column of each pass and the steps between them; one pass covers a plain image.
struct PPass {
    uint32_t rowStart;
    uint32_t rowStep;
    uint32_t columnStart;
    uint32_t columnStep;
};
static const PPass ADAM7[7] = {{0, 8, 0, 8}, {0, 8, 4, 8}, {4, 8, 0, 4}, {0, 4, 2, 4},
                               {2, 4, 0, 2}, {0, 2, 1, 2}, {1, 2, 0, 1}};
static const PPass WHOLE = {0, 1, 0, 1};

static PFileParser loader("png", PUtilityPNG::loadTexture, PUtilityPNG::LOADER_PRIORITY);

PUtilityPNG::PUtilityPNG() : PUtility("PNG", PRIORITY) {
}

PResult PUtilityPNG::initialise() {
    PFileParser::registerParser(&loader);
    return PE_NO_ERROR;
}

PResult PUtilityPNG::terminate() {
    PFileParser::unregisterParser(&loader);
    return PE_NO_ERROR;
}

void PUtilityPNG::readHeader(const uint8_t payload[13], PPNGHeader* header) {
    header->width = readBig32(payload);
    header->height = readBig32(payload + 4);
    header->bitDepth = payload[8];
    header->colourType = payload[9];
    header->compressionMethod = payload[10];
    header->filterMethod = payload[11];
    header->interlaceMethod = payload[12];
}

bool PUtilityPNG::isValidDepth(uint32_t colourType, uint32_t bitDepth) {
    switch (colourType) {
    case COLOUR_GREY:
        return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    case COLOUR_PALETTE:
        return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    case COLOUR_RGB:
    case COLOUR_GREY_ALPHA:
    case COLOUR_RGBA:
        return bitDepth == 8 || bitDepth == 16;
    default:
        return false;
    }
}

static uint32_t samplesPerPixel(uint32_t colourType) {
    switch (colourType) {
    case COLOUR_RGB:
        return 3;
    case COLOUR_GREY_ALPHA:
        return 2;
    case COLOUR_RGBA:
        return 4;
    default:
        return 1;
    }
}

static uint32_t textureFormat(uint32_t colourType) {
    switch (colourType) {
    case COLOUR_GREY:
        return TEXEL_U8;
    case COLOUR_GREY_ALPHA:
        return TEXEL_U8X2;
    default:
        return TEXEL_U8X4;
    }
}

static int32_t paeth(int32_t a, int32_t b, int32_t c) {
    const int32_t p = a + b - c;
    const int32_t pa = std::abs(p - a);
    const int32_t pb = std::abs(p - b);
    const int32_t pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return a;
    }
    return pb <= pc ? b : c;
}

void PUtilityPNG::unfilterRow(uint8_t* row, uint8_t* rowEnd, const uint8_t* previous, uint32_t filterType,
                              uint32_t bpp) {
    const size_t count = (size_t)(rowEnd - row);
    const size_t lead = bpp < count ? bpp : count; // bytes of the first pixel: nothing to their left
    switch (filterType) {
    case 1:
        for (size_t i = bpp; i < count; i++) {
            row[i] = (uint8_t)(row[i] + row[i - bpp]);
        }
        break;
    case 2:
        for (size_t i = 0; i < count; i++) {
            row[i] = (uint8_t)(row[i] + previous[i]);
        }
        break;
    case 3:
        for (size_t i = 0; i < lead; i++) {
            row[i] = (uint8_t)(row[i] + previous[i] / 2);
        }
        for (size_t i = lead; i < count; i++) {
            row[i] = (uint8_t)(row[i] + (row[i - bpp] + previous[i]) / 2);
        }
        break;
    case 4:
        for (size_t i = 0; i < lead; i++) {
            row[i] = (uint8_t)(row[i] + previous[i]);
        }
        for (size_t i = lead; i < count; i++) {
            row[i] = (uint8_t)(row[i] + paeth(row[i - bpp], previous[i], previous[i - bpp]));
        }
        break;
    default:
        break;
    }
}

// Sample i of a row of sub-byte samples, most significant bits first.
static uint32_t subByteSample(const uint8_t* row, uint32_t i, uint32_t depth) {
    const uint32_t bit = i * depth;
    return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

void PUtilityPNG::convertRow(uint8_t* destination, const uint8_t* row, const uint8_t (*palette)[3],
                             const uint8_t* transparency, uint32_t colourType, uint32_t depth, uint32_t count,
                             size_t step) {
    if (colourType == COLOUR_PALETTE) {
        for (uint32_t i = 0; i < count; i++, destination += step) {
            const uint32_t index = depth == 8 ? row[i] : subByteSample(row, i, depth);
            destination[0] = palette[index][0];
            destination[1] = palette[index][1];
            destination[2] = palette[index][2];
            destination[3] = transparency != nullptr ? transparency[index] : 255;
        }
        return;
    }
    if (colourType == COLOUR_GREY && depth < 8) {
        const uint32_t scale = depth == 1 ? 255 : depth == 2 ? 85 : 17;
        for (uint32_t i = 0; i < count; i++, destination += step) {
            destination[0] = (uint8_t)(subByteSample(row, i, depth) * scale);
        }
        return;
    }
    // Whole samples: 8 bits as they are, 16 bits by their most significant byte.
    const uint32_t samples = samplesPerPixel(colourType);
    const uint32_t sampleBytes = depth / 8;
    if (sampleBytes == 1 && colourType != COLOUR_RGB && step == samples) {
        std::memcpy(destination, row, (size_t)count * samples);
        return;
    }
    for (uint32_t i = 0; i < count; i++, destination += step) {
        for (uint32_t s = 0; s < samples; s++, row += sampleBytes) {
            destination[s] = row[0];
        }
        if (colourType == COLOUR_RGB) {
            destination[3] = defaultImageAlpha;
        }
    }
}

static bool readChunkHeader(PStream* stream, uint32_t* length, uint32_t* type) {
    uint8_t bytes[8];
    if (stream->read(bytes, sizeof(bytes)) != sizeof(bytes)) {
        return false;
    }
    *length = readBig32(bytes);
    *type = readBig32(bytes + 4);
    return *length <= MAX_CHUNK_LENGTH;
}

// Each chunk's length is a claim: its payload is read in pieces of at most IDAT_PIECE bytes onto the end of
// the array, which doubles when it must grow, so it never holds more than twice what has arrived and is
// copied only a few times whatever the number of chunks.
PResult PUtilityPNG::gatherImageData(PStream* stream, uint32_t length, PArray<uint8_t>* data) {
    uint32_t type = CHUNK_IDAT;
    PResult result = PE_NO_ERROR;
    while (type == CHUNK_IDAT && result == PE_NO_ERROR) {
        for (size_t left = length; left != 0 && result == PE_NO_ERROR;) {
            const size_t piece = umin<size_t>(left, IDAT_PIECE);
            uint8_t* at = data->extend(piece);
            if (at == nullptr) {
                result = PE_OUT_OF_MEMORY;
            } else if (stream->read(at, piece) != piece) {
                result = PE_INSUFFICIENT_DATA;
            }
            left -= piece;
        }
        if (result == PE_NO_ERROR && !stream->skip(CRC_BYTES)) {
            result = PE_INSUFFICIENT_DATA;
        }
        // The first chunk that is not IDAT ends the image data; so does the end of the file.
        if (result == PE_NO_ERROR && !readChunkHeader(stream, &length, &type)) {
            type = 0;
        }
    }
    if (result != PE_NO_ERROR) {
        data->clear();
    }
    return result;
}

namespace {

// Hands the decoder the joined image data once; after that the data has ended.
struct PImageDataFeed {
    const uint8_t* data;
    size_t size;
    bool given;
};

void feedImageData(PInflateState* state) {
    PImageDataFeed* feed = (PImageDataFeed*)state->getOwner();
    if (!feed->given) {
        feed->given = true;
        state->setInput(feed->data, feed->data + feed->size);
    } else {
        state->setInput(nullptr, nullptr);
    }
}

// The chunks before the image data, as far as the loader needs them.
struct PPNGInfo {
    PPNGHeader header;
    uint8_t palette[PALETTE_ENTRIES][3];
    uint8_t transparency[PALETTE_ENTRIES];
    bool hasPalette;
    uint32_t imageDataLength; // of the first IDAT chunk, whose header has been read
};

bool readFully(PStream* stream, void* destination, size_t count) {
    return stream->read(destination, count) == count;
}

bool readInfo(PStream* stream, PPNGInfo* info) {
    uint8_t signature[sizeof(SIGNATURE)];
    if (!readFully(stream, signature, sizeof(signature)) ||
        std::memcmp(signature, SIGNATURE, sizeof(SIGNATURE)) != 0) {
        return false;
    }
    uint32_t length = 0;
    uint32_t type = 0;
    do {
        if (!readChunkHeader(stream, &length, &type) ||
            (type != CHUNK_IHDR && !stream->skip((size_t)length + CRC_BYTES))) {
            return false;
        }
    } while (type != CHUNK_IHDR);
    uint8_t payload[HEADER_BYTES];
    if (length < HEADER_BYTES || !readFully(stream, payload, HEADER_BYTES) ||
        !stream->skip((size_t)length - HEADER_BYTES + CRC_BYTES)) {
        return false;
    }
    PUtilityPNG::readHeader(payload, &info->header);
    std::memset(info->palette, 0, sizeof(info->palette));
    std::memset(info->transparency, 255, sizeof(info->transparency));
    info->hasPalette = false;
    for (;;) {
        if (!readChunkHeader(stream, &length, &type)) {
            return false;
        }
        if (type == CHUNK_IDAT) {
            info->imageDataLength = length;
            return true;
        }
        if (type == CHUNK_PLTE) {
            if (length > sizeof(info->palette) || !readFully(stream, info->palette, length)) {
                return false;
            }
            info->hasPalette = true;
        } else if (type == CHUNK_TRNS) {
            if (length > sizeof(info->transparency) || !readFully(stream, info->transparency, length)) {
                return false;
            }
        } else if (!stream->skip(length)) {
            return false;
        }
        if (!stream->skip(CRC_BYTES)) {
            return false;
        }
    }
}

bool acceptable(const PPNGInfo& info) {
    const PPNGHeader& header = info.header;
    return header.width != 0 && header.height != 0 && header.width <= PTexture::MAX_DIMENSION &&
           header.height <= PTexture::MAX_DIMENSION &&
           PUtilityPNG::isValidDepth(header.colourType, header.bitDepth) &&
           (header.colourType != COLOUR_PALETTE || info.hasPalette);
}

// Every row of every pass, bottom-up into the texture's first image.
bool decodeRows(const PPNGInfo& info, PInflateState* state, PTexture* texture) {
    const PPNGHeader& header = info.header;
    const uint32_t bitsPerPixel = header.bitDepth * samplesPerPixel(header.colourType);
    const uint32_t bytesPerPixel = bitsPerPixel >= 8 ? bitsPerPixel / 8 : 1;
    const size_t texelBytes = texture->getBitsPerTexel() / 8;
    const size_t widestRow = ((size_t)bitsPerPixel * header.width + 7) / 8;
    PMemoryHolder rows(PMemory::allocate(2 * (widestRow + 1)));
    uint8_t* image = texture->getImageData(0);
    if (rows.get() == nullptr || image == nullptr) {
        return false;
    }
    uint8_t* current = (uint8_t*)rows.get();
    uint8_t* previous = current + widestRow + 1;
    const bool interlaced = header.interlaceMethod != 0;
    for (uint32_t p = 0; p < (interlaced ? 7u : 1u); p++) {
        const PPass& pass = interlaced ? ADAM7[p] : WHOLE;
        if (pass.columnStart >= header.width || pass.rowStart >= header.height) {
            continue;
        }
        const uint32_t columns = (header.width - pass.columnStart + pass.columnStep - 1) / pass.columnStep;
        const uint32_t passRows = (header.height - pass.rowStart + pass.rowStep - 1) / pass.rowStep;
        const size_t rowBytes = ((size_t)bitsPerPixel * columns + 7) / 8;
        std::memset(previous, 0, rowBytes + 1);
        for (uint32_t r = 0; r < passRows; r++) {
            size_t delivered = 0;
            if (!state->read(current, rowBytes + 1, &delivered) || delivered != rowBytes + 1) {
                return false;
            }
            PUtilityPNG::unfilterRow(current + 1, current + 1 + rowBytes, previous + 1, current[0],
                                     bytesPerPixel);
            const size_t textureRow = header.height - 1 - (pass.rowStart + (size_t)r * pass.rowStep);
            uint8_t* destination = image + (textureRow * header.width + pass.columnStart) * texelBytes;
            PUtilityPNG::convertRow(destination, current + 1, info.palette, info.transparency,
                                    header.colourType, header.bitDepth, columns,
                                    pass.columnStep * texelBytes);
            uint8_t* swap = current;
            current = previous;
            previous = swap;
        }
    }
    return true;
}

} // namespace

PObject* PUtilityPNG::loadTexture(PStream* stream, PDatabase* database) {
    PPNGInfo info;
    if (!readInfo(stream, &info) || !acceptable(info)) {
        return nullptr;
    }
    PArray<uint8_t> compressed;
    if (gatherImageData(stream, info.imageDataLength, &compressed) != PE_NO_ERROR) {
        return nullptr;
    }
    const uint8_t* data = compressed.data();
    const size_t size = compressed.size();
    const uint8_t ZLIB_DEFLATE = 8;
    if (size == 0 || (data[0] & 0x0F) != ZLIB_DEFLATE) {
        return nullptr;
    }
    POwner<PTexture> texture(createImageTexture<PTexture>(database));
    if (texture == nullptr) {
        return nullptr;
    }
    PHeapOwner<PInflateState> state = makeHeapOwner<PInflateState>();
    PImageDataFeed feed = {data, size, false};
    const bool decoded = state != nullptr &&
                         texture->setFormat2D(info.header.width, info.header.height,
                                              textureFormat(info.header.colourType), 0) == PE_NO_ERROR &&
                         state->begin(&feed, feedImageData) && decodeRows(info, state.get(), texture.get());
    // Bytes that the stream finds damaged at its end (a gzip trailer) make no texture.
    return decoded && stream->finishReading() == PE_NO_ERROR ? texture.release() : nullptr;
}

} // namespace VRDX
