#pragma once

#include <cstdint>

#include "platform/audio/PAudioOutput.h"

namespace VRDX {

/*
===============================================================================

    PSDLAudioOutput

    The sound card through SDL 2: the default output device, opened for
    48 kHz float stereo in slices of 512 frames (about 11 ms; SDL converts
    when the device wants something else). SDL's audio thread calls the
    mixer's render.

    getDriverCount starts SDL's audio subsystem on its first call and
    answers its count of output devices: 0 when the subsystem does not
    start or finds none (no sound server, no card), which makes the game
    silent; a driver that cannot count its devices counts as one.
    SDL_AUDIODRIVER=dummy gives a device that consumes sound in real time
    without any hardware, which is how the tests run it.

    stop closes the device (SDL's thread is joined); the destructor also
    gives back the subsystem.

===============================================================================
*/
class PSDLAudioOutput : public PAudioOutput {
public:
    static constexpr uint16_t SLICE_FRAMES = 512;

    PSDLAudioOutput() = default;
    ~PSDLAudioOutput() override;
    PSDLAudioOutput(const PSDLAudioOutput&) = delete;
    PSDLAudioOutput& operator=(const PSDLAudioOutput&) = delete;

    int32_t getDriverCount() override;
    PResult start(PAudioMixer* mixer) override;
    void stop() override;

private:
    static void fill(void* output, uint8_t* stream, int bytes);

    bool subsystem = false;
    uint32_t device = 0;
    PAudioMixer* mixer = nullptr;
};

} // namespace VRDX
