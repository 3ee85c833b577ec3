#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {

// Where the sample frames of a wave file lie and what they are.
struct PWaveFormat {
    uint32_t sampleRate = 0;
    uint16_t channels = 0;            // 1 or 2, interleaved
    uint32_t frames = 0;              // at least 1
    const uint8_t* samples = nullptr; // frames x channels little-endian int16, inside the read bytes
};

/*
===============================================================================

    PWaveFile

    The sound files of the sound project: RIFF "WAVE" images of 16-bit PCM,
    mono or stereo, at any rate up to 384 kHz.

    parse reads the image in memory: "RIFF", its size, "WAVE", then chunks
    of a four-letter id, a little-endian size and the bytes (one pad byte
    after an odd size). The "fmt " chunk must say PCM (format 1, or the
    extensible format 0xFFFE with the PCM sub-format), 16 bits, 1 or 2
    channels and a block size of 2 bytes per channel; the "data" chunk
    holds the frames (a last partial frame is dropped). Other chunks are
    skipped. The RIFF size and every chunk must lie inside the bytes given;
    bytes after the RIFF chunk are ignored.

    Answers: 0 with the format, 6 (corrupt data) for a damaged image (a
    size past the end, no "fmt " or "data" chunk, no frames), 24
    (unsupported) for another format; reason names the fault.

    encode writes the 44-byte canonical header and the samples, for the
    content tool and the capture output.

        PWaveFormat format;
        const char* reason = nullptr;
        if (PWaveFile::parse(bytes, size, &format, &reason) != PE_NO_ERROR) { ...reason... }

===============================================================================
*/
class PWaveFile {
public:
    static constexpr uint32_t MAX_SAMPLE_RATE = 384000;
    static constexpr size_t HEADER_SIZE = 44;

    static PResult parse(const void* bytes, size_t size, PWaveFormat* format, const char** reason = nullptr);

    // HEADER_SIZE + the sample bytes; 0 when the data would not fit a RIFF size.
    static size_t encodedSize(uint32_t frames, uint16_t channels);
    // Writes encodedSize bytes to out: the canonical 16-bit PCM file of the interleaved samples.
    static void encode(const int16_t* samples, uint32_t frames, uint16_t channels, uint32_t sampleRate,
                       void* out);
};

} // namespace VRDX
