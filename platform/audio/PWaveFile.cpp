/*
 * Converts between RIFF WAVE images in memory and interleaved 16-bit samples, without allocating
 * or keeping state. parse walks the chunks first and judges the format afterwards; it hands back a
 * pointer into the caller's bytes, so these must outlive the PWaveFormat. encode goes the other
 * way into a buffer the caller has sized with encodedSize, whose 0 must be caught first because
 * encode itself checks nothing.
 */
#include "platform/audio/PWaveFile.h"

#include <bit>
#include <cstring>

namespace VRDX {

static_assert(std::endian::native == std::endian::little, "samples are kept as the file stores them");

static const uint16_t FORMAT_PCM = 1;
static const uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
// The tail of the PCM sub-format GUID, 00000001-0000-0010-8000-00aa00389b71, after its first two bytes.
static const uint8_t PCM_GUID_TAIL[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                          0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

static uint16_t read16(const uint8_t* at) {
    return (uint16_t)(at[0] | at[1] << 8);
}

// Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by 24
// would not fit.
static uint32_t read32(const uint8_t* at) {
    return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

static void write16(uint8_t* at, uint16_t value) {
    at[0] = (uint8_t)value;
    at[1] = (uint8_t)(value >> 8);
}

static void write32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; i++) {
        at[i] = (uint8_t)(value >> (8 * i));
    }
}

static PResult fail(PResult code, const char* why, const char** reason) {
    if (reason != nullptr) {
        *reason = why;
    }
    return code;
}

PResult PWaveFile::parse(const void* bytes, size_t size, PWaveFormat* format, const char** reason) {
    const uint8_t* data = (const uint8_t*)bytes;
    if (format == nullptr) {
        return fail(PE_NULL_POINTER, "no format record", reason);
    }
    *format = PWaveFormat();
    if (data == nullptr || size < 12 || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0) {
        return fail(PE_CORRUPT_DATA, "not a RIFF WAVE file", reason);
    }
    // The stored size counts from byte 8, so a 48-byte file stores 40. The sum is 64-bit because a
    // stored size near 4 GiB would wrap in 32 bits and pass the check below.
    const uint64_t riffEnd = 8 + (uint64_t)read32(data + 4);
    if (riffEnd > size || riffEnd < 12) {
        return fail(PE_CORRUPT_DATA, "the RIFF size runs past the end of the file", reason);
    }

    const uint8_t* fmt = nullptr;
    const uint8_t* samples = nullptr;
    uint32_t fmtSize = 0;
    uint32_t dataSize = 0;
    uint64_t at = 12;
    while (at + 8 <= riffEnd) {
        const uint32_t chunkSize = read32(data + at + 4);
        const uint64_t body = at + 8;
        if (body + chunkSize > riffEnd) {
            return fail(PE_CORRUPT_DATA, "a chunk runs past the end of the RIFF chunk", reason);
        }
        // The first chunk of each kind wins. Nothing is decoded until the walk is over, so "data"
        // may come before "fmt ".
        if (fmt == nullptr && memcmp(data + at, "fmt ", 4) == 0) {
            fmt = data + body;
            fmtSize = chunkSize;
        } else if (samples == nullptr && memcmp(data + at, "data", 4) == 0) {
            samples = data + body;
            dataSize = chunkSize;
        }
        // A 5-byte chunk with its body at 20 puts the next header at 26. If the last pad byte is
        // missing, at lands one past riffEnd and the loop simply ends.
        at = body + chunkSize + (chunkSize & 1);
    }
    if (fmt == nullptr || samples == nullptr) {
        return fail(PE_CORRUPT_DATA, "no \"fmt \" or \"data\" chunk", reason);
    }
    if (fmtSize < 16) {
        return fail(PE_CORRUPT_DATA, "the \"fmt \" chunk is too short", reason);
    }

    uint16_t tag = read16(fmt);
    const uint16_t channels = read16(fmt + 2);
    const uint32_t rate = read32(fmt + 4);
    const uint16_t blockAlign = read16(fmt + 12);
    const uint16_t bits = read16(fmt + 14);
    // The sub-format GUID starts at byte 24 and its first two bytes carry the real tag. When the
    // tail differs, tag stays 0xFFFE and the next test refuses it.
    if (tag == FORMAT_EXTENSIBLE) {
        if (fmtSize < 40 || read16(fmt + 16) < 22) {
            return fail(PE_CORRUPT_DATA, "the extensible \"fmt \" chunk is too short", reason);
        }
        if (memcmp(fmt + 26, PCM_GUID_TAIL, sizeof(PCM_GUID_TAIL)) == 0) {
            tag = read16(fmt + 24);
        }
    }
    if (tag != FORMAT_PCM || bits != 16) {
        return fail(PE_UNSUPPORTED, "not 16-bit PCM", reason);
    }
    if (channels < 1 || channels > 2) {
        return fail(PE_UNSUPPORTED, "neither mono nor stereo", reason);
    }
    if (rate < 1 || rate > MAX_SAMPLE_RATE) {
        return fail(PE_UNSUPPORTED, "a sample rate outside 1 to 384,000", reason);
    }
    if (blockAlign != 2 * channels) {
        return fail(PE_CORRUPT_DATA, "a block size that does not match the channels", reason);
    }
    // blockAlign is 2 or 4 here, so the division is sound. Ten stereo bytes give 2 frames and drop
    // 2 bytes.
    const uint32_t frames = dataSize / blockAlign;
    if (frames == 0) {
        return fail(PE_CORRUPT_DATA, "no sample frames", reason);
    }
    format->sampleRate = rate;
    format->channels = channels;
    format->frames = frames;
    format->samples = samples;
    return PE_NO_ERROR;
}

size_t PWaveFile::encodedSize(uint32_t frames, uint16_t channels) {
    const uint64_t dataSize = (uint64_t)frames * channels * 2;
    // The RIFF size field holds 36 + dataSize, which caps stereo at 1,073,741,814 frames.
    if (dataSize + HEADER_SIZE - 8 > UINT32_MAX) {
        return 0;
    }
    return (size_t)(HEADER_SIZE + dataSize);
}

void PWaveFile::encode(const int16_t* samples, uint32_t frames, uint16_t channels, uint32_t sampleRate,
                       void* out) {
    uint8_t* file = (uint8_t*)out;
    // This product is 32-bit and wraps for counts that encodedSize answers with 0. It is always
    // even, so no pad byte follows the samples.
    const uint32_t dataSize = frames * channels * 2;
    memcpy(file, "RIFF", 4);
    write32(file + 4, 36 + dataSize);
    memcpy(file + 8, "WAVEfmt ", 8);
    write32(file + 16, 16);
    write16(file + 20, FORMAT_PCM);
    write16(file + 22, channels);
    write32(file + 24, sampleRate);
    write32(file + 28, sampleRate * channels * 2);
    write16(file + 32, (uint16_t)(channels * 2));
    write16(file + 34, 16);
    memcpy(file + 36, "data", 4);
    write32(file + 40, dataSize);
    memcpy(file + HEADER_SIZE, samples, dataSize);
}

} // namespace VRDX
