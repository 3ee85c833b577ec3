// Reads the input as a wave file. A wave that reads is 16-bit mono or stereo at 1 to 384,000 Hz with at
// least one frame, and all its samples lie inside the input (each is read); one that does not has a reason
// and no samples.

#include <cstdint>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "platform/audio/PWaveFile.h"

using namespace VRDX;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PWaveFormat format;
    const char* reason = nullptr;
    const PResult result = PWaveFile::parse(data, size, &format, &reason);
    if (result != PE_NO_ERROR) {
        Fuzz::check(reason != nullptr && reason[0] != 0);
        Fuzz::check(format.samples == nullptr && format.frames == 0);
        return 0;
    }
    Fuzz::check(format.channels == 1 || format.channels == 2);
    Fuzz::check(format.sampleRate >= 1 && format.sampleRate <= PWaveFile::MAX_SAMPLE_RATE);
    Fuzz::check(format.frames >= 1);
    const uint64_t bytes = (uint64_t)format.frames * format.channels * 2;
    Fuzz::check(format.samples >= data + 12 && (uint64_t)(format.samples - data) + bytes <= size);
    // The sanitizers see every sample read.
    volatile int16_t sink = 0;
    for (uint64_t i = 0; i < bytes; i += 2) {
        int16_t sample;
        memcpy(&sample, format.samples + i, 2);
        sink = sample;
    }
    (void)sink;
    return 0;
}
