#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/base/PResult.h"

namespace VRDX {

class PAudioMixer;

/*
===============================================================================

    PAudioOutput

    Where the mixed sound goes. The sound system asks an output how many
    drivers it has (0: the game runs silent), starts it with the mixer
    once it is initialised and stops it when it is released.

    Kinds: PSDLAudioOutput (the sound card, through SDL), PNoAudioOutput
    (no driver at all), PNullAudioOutput (nothing pulls by itself: a test
    or a tool calls pull, and that thread is the mixing thread) and
    PCaptureAudioOutput (a null output that keeps what it pulled, and
    writes it as a WAV file).

        PCaptureAudioOutput capture(48000);
        PSoundSystem* system = PSoundSystem::create(block, size, &capture);
        ...
        capture.pull(4800);                     // 100 ms of sound, kept
        capture.writeWave("out.wav");

===============================================================================
*/
class PAudioOutput {
public:
    virtual ~PAudioOutput() = default;

    virtual int32_t getDriverCount() = 0;
    virtual PResult start(PAudioMixer* mixer) = 0;
    virtual void stop() = 0;
};

class PNoAudioOutput : public PAudioOutput {
public:
    int32_t getDriverCount() override { return 0; }
    PResult start(PAudioMixer* mixer) override { return PE_RESOURCE_UNAVAILABLE; }
    void stop() override {}
};

class PNullAudioOutput : public PAudioOutput {
public:
    int32_t getDriverCount() override { return 1; }
    PResult start(PAudioMixer* mixer) override;
    void stop() override { mixer = nullptr; }

    // Renders frames into out (frames x 2 floats); answers the frames rendered, 0 while not started.
    uint32_t pull(float* out, uint32_t frames);
    // Renders and discards frames (in slices of 1024).
    uint32_t pull(uint32_t frames);

protected:
    PAudioMixer* mixer = nullptr;
    float scratch[2 * 1024];
};

class PCaptureAudioOutput : public PNullAudioOutput {
public:
    // Keeps at most capacity frames; frames pulled beyond that are rendered and dropped.
    explicit PCaptureAudioOutput(uint32_t capacity);

    uint32_t pull(uint32_t frames);
    const std::vector<float>& getSamples() const { return samples; } // interleaved left, right
    uint32_t getFrames() const { return (uint32_t)(samples.size() / 2); }
    void clear() { samples.clear(); }
    // The kept frames as a 16-bit stereo 48 kHz WAV file, written atomically.
    PResult writeWave(const char* path) const;

private:
    std::vector<float> samples;
    uint32_t capacity;
};

} // namespace VRDX
