/*
 * Drives the mixer from whichever thread calls pull, and can keep the result for a wave file. Both
 * slicing pulls go through the two-argument one, which is where render is called, and stop early
 * if it answers 0. The capturing kind appends each slice to its samples until the capacity is
 * reached, and writeWave converts them to 16 bits in one go.
 */
#include "platform/audio/PAudioOutput.h"

#include <cmath>

#include "platform/audio/PAudioMixer.h"
#include "platform/audio/PWaveFile.h"
#include "platform/files/PWholeFile.h"

namespace VRDX {

PResult PNullAudioOutput::start(PAudioMixer* audioMixer) {
    mixer = audioMixer;
    return mixer != nullptr ? PE_NO_ERROR : PE_NULL_POINTER;
}

uint32_t PNullAudioOutput::pull(float* out, uint32_t frames) {
    if (mixer == nullptr || out == nullptr) {
        return 0;
    }
    mixer->render(out, frames);
    return frames;
}

uint32_t PNullAudioOutput::pull(uint32_t frames) {
    uint32_t done = 0;
    while (done < frames) {
        // scratch holds 1024 stereo frames, so 2500 frames are rendered as 1024, 1024 and 452.
        const uint32_t slice = frames - done < 1024 ? frames - done : 1024;
        if (pull(scratch, slice) == 0) {
            break;
        }
        done += slice;
    }
    return done;
}

PCaptureAudioOutput::PCaptureAudioOutput(uint32_t frames) : capacity(frames) {
    samples.reserve((size_t)capacity * 2);
}

uint32_t PCaptureAudioOutput::pull(uint32_t frames) {
    uint32_t done = 0;
    while (done < frames) {
        const uint32_t slice = frames - done < 1024 ? frames - done : 1024;
        // The class name is needed because this class's own pull hides the two-argument one.
        if (PNullAudioOutput::pull(scratch, slice) == 0) {
            break;
        }
        const size_t room = (size_t)capacity * 2 - samples.size();
        // Counted in floats, two to a frame; once the room is 0 the slice is still rendered, so
        // the mixer's playbacks move on.
        const size_t keep = (size_t)slice * 2 < room ? (size_t)slice * 2 : room;
        samples.insert(samples.end(), scratch, scratch + keep);
        done += slice;
    }
    return done;
}

PResult PCaptureAudioOutput::writeWave(const char* path) const {
    const uint32_t frames = getFrames();
    const size_t size = PWaveFile::encodedSize(frames, 2);
    if (size == 0) {
        return PE_OUT_OF_RANGE;
    }
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); i++) {
        // render has clamped the samples to -1..1, so the products stay within -32767..32767 and
        // fit 16 bits.
        pcm[i] = (int16_t)std::lrint(samples[i] * 32767.0f);
    }
    std::vector<uint8_t> file(size);
    PWaveFile::encode(pcm.data(), frames, 2, PAudioMixer::SAMPLE_RATE, file.data());
    return PWholeFile::write(path, file.data(), file.size());
}

} // namespace VRDX
