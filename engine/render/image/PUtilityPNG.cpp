#include "engine/render/image/PUtilityPNG.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
static const uint32_t IDAT_PIECE = 32768;    // compressed bytes read from the stream at a time
static const size_t BATCH_BYTES = 65536;      // rows decoded per read, at least this many bytes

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

void PUtilityPNG::unfilterRowPortable(uint8_t* row, uint8_t* rowEnd, const uint8_t* previous,
                                      uint32_t filterType, uint32_t bpp) {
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

#if defined(__SSE2__)

// Pixels of 3, 4, 6 or 8 bytes, one at a time (each depends on the one to its left), the bytes of a pixel
// side by side in a vector. Loads and stores move exactly the pixel's bytes, and a 3- or 6-byte pixel is put
// together in a register from two loads (and taken apart for two stores) rather than copied through a
// stack word: a wide load of bytes just stored in narrow pieces waits for the stores to drain.
template <uint32_t bpp> static inline __m128i loadPixel(const uint8_t* at) {
    static_assert(bpp == 3 || bpp == 4 || bpp == 6 || bpp == 8);
    if constexpr (bpp == 3) {
        uint16_t low;
        memcpy(&low, at, 2);
        return _mm_cvtsi32_si128((int)((uint32_t)low | (uint32_t)at[2] << 16));
    } else if constexpr (bpp == 4) {
        uint32_t value;
        memcpy(&value, at, 4);
        return _mm_cvtsi32_si128((int)value);
    } else if constexpr (bpp == 6) {
        uint32_t low;
        uint16_t high;
        memcpy(&low, at, 4);
        memcpy(&high, at + 4, 2);
        return _mm_cvtsi64_si128((long long)((uint64_t)low | (uint64_t)high << 32));
    } else {
        uint64_t value;
        memcpy(&value, at, 8);
        return _mm_cvtsi64_si128((long long)value);
    }
}

template <uint32_t bpp> static inline void storePixel(uint8_t* at, __m128i pixel) {
    const uint64_t value = (uint64_t)_mm_cvtsi128_si64(pixel);
    if constexpr (bpp == 3) {
        const uint16_t low = (uint16_t)value;
        memcpy(at, &low, 2);
        at[2] = (uint8_t)(value >> 16);
    } else if constexpr (bpp == 4) {
        const uint32_t word = (uint32_t)value;
        memcpy(at, &word, 4);
    } else if constexpr (bpp == 6) {
        const uint32_t low = (uint32_t)value;
        const uint16_t high = (uint16_t)(value >> 32);
        memcpy(at, &low, 4);
        memcpy(at + 4, &high, 2);
    } else {
        memcpy(at, &value, 8);
    }
}

template <uint32_t bpp> static void unfilterSubWide(uint8_t* row, size_t count) {
    __m128i left = _mm_setzero_si128();
    for (size_t i = 0; i + bpp <= count; i += bpp) {
        left = _mm_add_epi8(loadPixel<bpp>(row + i), left);
        storePixel<bpp>(row + i, left);
    }
}

template <uint32_t bpp> static void unfilterAverageWide(uint8_t* row, size_t count, const uint8_t* previous) {
    const __m128i one = _mm_set1_epi8(1);
    __m128i left = _mm_setzero_si128();
    for (size_t i = 0; i + bpp <= count; i += bpp) {
        const __m128i above = loadPixel<bpp>(previous + i);
        // The rounded-up average less the bit it rounded up by: (left + above) / 2 without overflow.
        const __m128i average =
            _mm_sub_epi8(_mm_avg_epu8(left, above), _mm_and_si128(_mm_xor_si128(left, above), one));
        left = _mm_add_epi8(loadPixel<bpp>(row + i), average);
        storePixel<bpp>(row + i, left);
    }
}

template <uint32_t bpp> static void unfilterPaethWide(uint8_t* row, size_t count, const uint8_t* previous) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero;                           // left, above and above-left as 16-bit lanes
    __m128i c = zero;
    for (size_t i = 0; i + bpp <= count; i += bpp) {
        const __m128i b = _mm_unpacklo_epi8(loadPixel<bpp>(previous + i), zero);
        // |p - a| = |b - c|, |p - b| = |a - c|, |p - c| = |a + b - 2c|; ties go to a, then b.
        const __m128i bc = _mm_sub_epi16(b, c);
        const __m128i ac = _mm_sub_epi16(a, c);
        const __m128i abc = _mm_add_epi16(bc, ac);
        const __m128i pa = _mm_max_epi16(bc, _mm_sub_epi16(zero, bc));
        const __m128i pb = _mm_max_epi16(ac, _mm_sub_epi16(zero, ac));
        const __m128i pc = _mm_max_epi16(abc, _mm_sub_epi16(zero, abc));
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i notB = _mm_cmpgt_epi16(pb, pc);
        const __m128i bOrC = _mm_or_si128(_mm_and_si128(notB, c), _mm_andnot_si128(notB, b));
        const __m128i predictor = _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
        const __m128i pixel = _mm_add_epi8(loadPixel<bpp>(row + i), _mm_packus_epi16(predictor, zero));
        storePixel<bpp>(row + i, pixel);
        a = _mm_unpacklo_epi8(pixel, zero);
        c = b;
    }
}

// The filters whose pixels depend on their left neighbour (Sub, Average, Paeth), for the pixel sizes a
// vector serves; false for the others.
template <uint32_t bpp>
static void unfilterWideOf(uint8_t* row, size_t count, const uint8_t* previous, uint32_t filterType) {
    if (filterType == 1) {
        unfilterSubWide<bpp>(row, count);
    } else if (filterType == 3) {
        unfilterAverageWide<bpp>(row, count, previous);
    } else {
        unfilterPaethWide<bpp>(row, count, previous);
    }
}

static bool unfilterWide(uint8_t* row, size_t count, const uint8_t* previous, uint32_t filterType,
                         uint32_t bpp) {
    if (count % bpp != 0 || (filterType != 1 && filterType != 3 && filterType != 4)) {
        return false;
    }
    switch (bpp) {
    case 3:
        unfilterWideOf<3>(row, count, previous, filterType);
        return true;
    case 4:
        unfilterWideOf<4>(row, count, previous, filterType);
        return true;
    case 6:
        unfilterWideOf<6>(row, count, previous, filterType);
        return true;
    case 8:
        unfilterWideOf<8>(row, count, previous, filterType);
        return true;
    default:
        return false;
    }
}

#endif

// The Paeth predictor without branches, from the differences of the left (a) and above (b) bytes to the
// above-left one (c): |p - a| = |b - c|, |p - b| = |a - c|, |p - c| = |(a - c) + (b - c)|.
static inline int32_t paethSelect(int32_t a, int32_t b, int32_t c) {
    const int32_t ac = a - c;
    const int32_t bc = b - c;
    const int32_t pa = std::abs(bc);
    const int32_t pb = std::abs(ac);
    const int32_t pc = std::abs(ac + bc);
    const int32_t bOrC = pb <= pc ? b : c;
    const int32_t nearest = pb <= pc ? pb : pc;
    const int32_t notA = (nearest - pa) >> 31; // all ones when pa is beyond both: arithmetic, no branch
    return (a & ~notA) | (bOrC & notA);
}

// Paeth over pixels of one or two bytes, each byte's left neighbour carried in a register rather than read
// back from the row it was just stored to; any other pixel size a byte at a time.
static void unfilterPaethBytes(uint8_t* row, size_t count, const uint8_t* previous, uint32_t bpp) {
    const size_t lead = bpp < count ? bpp : count;
    for (size_t i = 0; i < lead; i++) {
        row[i] = (uint8_t)(row[i] + previous[i]);
    }
    if (bpp == 1) {
        int32_t a = count != 0 ? row[0] : 0;
        for (size_t i = 1; i < count; i++) {
            a = (uint8_t)(row[i] + paethSelect(a, previous[i], previous[i - 1]));
            row[i] = (uint8_t)a;
        }
    } else if (bpp == 2) {
        int32_t a0 = lead == 2 ? row[0] : 0;
        int32_t a1 = lead == 2 ? row[1] : 0;
        size_t i = 2;
        for (; i + 2 <= count; i += 2) {
            a0 = (uint8_t)(row[i] + paethSelect(a0, previous[i], previous[i - 2]));
            a1 = (uint8_t)(row[i + 1] + paethSelect(a1, previous[i + 1], previous[i - 1]));
            row[i] = (uint8_t)a0;
            row[i + 1] = (uint8_t)a1;
        }
        for (; i < count; i++) {
            row[i] = (uint8_t)(row[i] + paethSelect(row[i - 2], previous[i], previous[i - 2]));
        }
    } else {
        for (size_t i = bpp; i < count; i++) {
            row[i] = (uint8_t)(row[i] + paethSelect(row[i - bpp], previous[i], previous[i - bpp]));
        }
    }
}

void PUtilityPNG::unfilterRow(uint8_t* row, uint8_t* rowEnd, const uint8_t* previous, uint32_t filterType,
                              uint32_t bpp) {
    const size_t count = (size_t)(rowEnd - row);
#if defined(__SSE2__)
    if (unfilterWide(row, count, previous, filterType, bpp)) {
        return;
    }
#endif
    if (filterType == 4) {
        unfilterPaethBytes(row, count, previous, bpp);
        return;
    }
    unfilterRowPortable(row, rowEnd, previous, filterType, bpp);
}

// Sample i of a row of sub-byte samples, most significant bits first.
static uint32_t subByteSample(const uint8_t* row, uint32_t i, uint32_t depth) {
    const uint32_t bit = i * depth;
    return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

// The high bytes of count 16-bit samples, side by side.
static void highBytes(uint8_t* destination, const uint8_t* samples, size_t count) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi16(0x00FF);
    for (; i + 16 <= count; i += 16) {
        const __m128i first = _mm_and_si128(_mm_loadu_si128((const __m128i*)(samples + 2 * i)), low);
        const __m128i second = _mm_and_si128(_mm_loadu_si128((const __m128i*)(samples + 2 * i + 16)), low);
        _mm_storeu_si128((__m128i*)(destination + i), _mm_packus_epi16(first, second));
    }
#endif
    for (; i < count; i++) {
        destination[i] = samples[2 * i];
    }
}

// RGB samples (one byte each) as RGBA texels with the given alpha.
static void rgbToRgba(uint8_t* destination, const uint8_t* rgb, size_t count, uint8_t alpha) {
    size_t i = 0;
    const uint32_t alphaBits = (uint32_t)alpha << 24;
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    // Four bytes read, the fourth (the next pixel's) replaced: every pixel but the last.
    for (; i + 1 < count; i++) {
        uint32_t texel;
        std::memcpy(&texel, rgb + 3 * i, 4);
        texel = (texel & 0x00FFFFFF) | alphaBits;
        std::memcpy(destination + 4 * i, &texel, 4);
    }
    for (; i < count; i++) {
        destination[4 * i] = rgb[3 * i];
        destination[4 * i + 1] = rgb[3 * i + 1];
        destination[4 * i + 2] = rgb[3 * i + 2];
        destination[4 * i + 3] = alpha;
    }
}

// Rows of whole samples into texels side by side: RGB to RGBA, 16-bit samples to their high bytes. False
// for what it does not serve.
static bool convertPacked(uint8_t* destination, const uint8_t* row, uint32_t colourType, uint32_t sampleBytes,
                          uint32_t count) {
    const uint32_t samples = samplesPerPixel(colourType);
    if (colourType == COLOUR_RGB) {
        if (sampleBytes == 1) {
            rgbToRgba(destination, row, count, defaultImageAlpha);
            return true;
        }
        // 16-bit RGB: a pixel at a time is no faster than the general loop; batches of high bytes are.
        uint8_t rgb[3 * 256];
        for (uint32_t done = 0; done < count; done += 256) {
            const uint32_t pixels = umin<uint32_t>(256, count - done);
            highBytes(rgb, row + (size_t)done * 6, (size_t)pixels * 3);
            rgbToRgba(destination + (size_t)done * 4, rgb, pixels, defaultImageAlpha);
        }
        return true;
    }
    if (sampleBytes == 2) {
        highBytes(destination, row, (size_t)count * samples);
        return true;
    }
    return false;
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
    if (step == (colourType == COLOUR_RGB ? 4 : samples) && convertPacked(destination, row, colourType,
                                                                          sampleBytes, count)) {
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

namespace {

// Hands the decoder the payloads of consecutive IDAT chunks through its refill callback, IDAT_PIECE bytes at
// a time from a fixed buffer, whatever the chunks' claimed lengths. The first chunk that is not IDAT ends the
// image data (its header read), and so does the end of the file after a chunk's CRC; a payload or CRC cut
// short ends it as damaged. Image data that is empty or does not start as zlib data is given as none at all
// and counts as damaged too.
struct PImageDataFeed {
    PStream* stream;
    uint32_t left;                              // bytes of the current chunk's payload not yet read
    bool started;
    bool ended;
    bool damaged;
    uint8_t buffer[IDAT_PIECE];

    // The next piece of image data into the buffer: its size, 0 once the image data has ended.
    size_t next() {
        while (left == 0 && !ended) {
            uint32_t type = 0;
            if (!stream->skip(CRC_BYTES)) {
                ended = damaged = true;
            } else if (!readChunkHeader(stream, &left, &type) || type != CHUNK_IDAT) {
                ended = true;
                left = 0;
            }
        }
        if (ended) {
            return 0;
        }
        const size_t piece = umin<size_t>(left, IDAT_PIECE);
        const size_t got = stream->read(buffer, piece);
        left -= (uint32_t)piece;
        if (got != piece) {
            ended = damaged = true;
        }
        return got;
    }

    // Reads what the decoder left of the image data, to find whether it is whole.
    void drain() {
        while (!ended) {
            (void)next();
        }
    }
};

const uint8_t ZLIB_DEFLATE = 8;

void feedImageData(PInflateState* state) {
    PImageDataFeed* feed = (PImageDataFeed*)state->getOwner();
    const size_t got = feed->next();
    if (!feed->started) {
        feed->started = true;
        if (got == 0 || (feed->buffer[0] & 0x0F) != ZLIB_DEFLATE) {
            feed->ended = feed->damaged = true;
            state->setInput(nullptr, nullptr);
            return;
        }
    }
    state->setInput(feed->buffer, feed->buffer + got);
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

// Every row of every pass, bottom-up into the texture's first image. Rows are decoded in batches of at least
// BATCH_BYTES (or the whole pass), each batch in one read, after a slot holding the row before the batch.
bool decodeRows(const PPNGInfo& info, PInflateState* state, PTexture* texture) {
    const PPNGHeader& header = info.header;
    const uint32_t bitsPerPixel = header.bitDepth * samplesPerPixel(header.colourType);
    const uint32_t bytesPerPixel = bitsPerPixel >= 8 ? bitsPerPixel / 8 : 1;
    const size_t texelBytes = texture->getBitsPerTexel() / 8;
    const size_t widestStride = ((size_t)bitsPerPixel * header.width + 7) / 8 + 1;
    const size_t batchRows = umin<size_t>(header.height, (BATCH_BYTES + widestStride - 1) / widestStride);
    const size_t slotBytes = (batchRows + 1) * widestStride;
    PMemoryHolder rows(PMemory::allocate(slotBytes));
    uint8_t* image = texture->getImageData(0);
    if (rows.get() == nullptr || image == nullptr) {
        return false;
    }
    uint8_t* const slots = (uint8_t*)rows.get();
    const bool interlaced = header.interlaceMethod != 0;
    for (uint32_t p = 0; p < (interlaced ? 7u : 1u); p++) {
        const PPass& pass = interlaced ? ADAM7[p] : WHOLE;
        if (pass.columnStart >= header.width || pass.rowStart >= header.height) {
            continue;
        }
        const uint32_t columns = (header.width - pass.columnStart + pass.columnStep - 1) / pass.columnStep;
        const uint32_t passRows = (header.height - pass.rowStart + pass.rowStep - 1) / pass.rowStep;
        const size_t rowBytes = ((size_t)bitsPerPixel * columns + 7) / 8;
        const size_t stride = rowBytes + 1;
        const size_t slotRows = slotBytes / stride - 1;
        std::memset(slots, 0, stride);
        for (uint32_t r = 0; r < passRows;) {
            const size_t batch = umin<size_t>(slotRows, passRows - r);
            size_t delivered = 0;
            if (!state->read(slots + stride, batch * stride, &delivered) || delivered != batch * stride) {
                return false;
            }
            for (size_t j = 0; j < batch; j++, r++) {
                uint8_t* const current = slots + (j + 1) * stride;
                const uint8_t* const previous = current - stride;
                PUtilityPNG::unfilterRow(current + 1, current + 1 + rowBytes, previous + 1, current[0],
                                         bytesPerPixel);
                const size_t textureRow = header.height - 1 - (pass.rowStart + (size_t)r * pass.rowStep);
                uint8_t* destination = image + (textureRow * header.width + pass.columnStart) * texelBytes;
                PUtilityPNG::convertRow(destination, current + 1, info.palette, info.transparency,
                                        header.colourType, header.bitDepth, columns,
                                        pass.columnStep * texelBytes);
            }
            std::memcpy(slots, slots + batch * stride, stride);
        }
    }
    return true;
}

// True when the image data left in the stream can decode to the header's pixels: deflate data expands at most
// PInflateState::MAX_EXPANSION times, so a header claiming more than that is declined before the texture is
// made (a few bytes claiming a gigabyte of texels).
bool canHoldPixels(const PPNGInfo& info, const PStream* stream) {
    const PPNGHeader& header = info.header;
    const uint64_t bitsPerPixel = (uint64_t)header.bitDepth * samplesPerPixel(header.colourType);
    const uint64_t pixelBytes = (uint64_t)header.height * ((bitsPerPixel * header.width + 7) / 8);
    const uint64_t left = stream->getMostBytesLeft();
    return left >= UINT64_MAX / PInflateState::MAX_EXPANSION || left * PInflateState::MAX_EXPANSION >= pixelBytes;
}

} // namespace

PObject* PUtilityPNG::loadTexture(PStream* stream, PDatabase* database) {
    PPNGInfo info;
    if (!readInfo(stream, &info) || !acceptable(info) || !canHoldPixels(info, stream)) {
        return nullptr;
    }
    PHeapOwner<PImageDataFeed> feed = makeHeapOwner<PImageDataFeed>();
    PHeapOwner<PInflateState> state = makeHeapOwner<PInflateState>();
    if (feed == nullptr || state == nullptr) {
        return nullptr;
    }
    feed->stream = stream;
    feed->left = info.imageDataLength;
    feed->started = feed->ended = feed->damaged = false;
    // Image data that is not zlib data is declined before a texture is made.
    if (!state->begin(feed.get(), feedImageData) || feed->damaged) {
        return nullptr;
    }
    POwner<PTexture> texture(createImageTexture<PTexture>(database));
    if (texture == nullptr) {
        return nullptr;
    }
    const bool decoded = texture->setFormat2D(info.header.width, info.header.height,
                                              textureFormat(info.header.colourType), 0) == PE_NO_ERROR &&
                         decodeRows(info, state.get(), texture.get());
    if (!decoded) {
        return nullptr;
    }
    // The image data must be whole to its last chunk, though the rows may end before it; bytes that the
    // stream finds damaged at its end (a gzip trailer) make no texture either.
    feed->drain();
    return !feed->damaged && stream->finishReading() == PE_NO_ERROR ? texture.release() : nullptr;
}

} // namespace VRDX
