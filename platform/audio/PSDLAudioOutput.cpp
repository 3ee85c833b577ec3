/*
 * Connects the mixer to an SDL output device whose callback asks for sound. start brings up the
 * audio subsystem through getDriverCount, opens the device and sets it running; from then on fill
 * passes each buffer straight to render. The mixer pointer is shared with SDL's thread, so it is
 * set before the device opens and cleared after it closes.
 */
#include "platform/audio/PSDLAudioOutput.h"

#include <SDL.h>

#include "engine/core/base/PPrint.h"
#include "platform/audio/PAudioMixer.h"

namespace VRDX {

PSDLAudioOutput::~PSDLAudioOutput() {
    // The device has to be closed before the subsystem it belongs to is given back.
    stop();
    if (subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

int32_t PSDLAudioOutput::getDriverCount() {
    // The flag is set only on success, so a failed start of the subsystem is tried again at the
    // next call.
    if (!subsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return 0;
        }
        subsystem = true;
    }
    const int count = SDL_GetNumAudioDevices(0);
    return count < 0 ? 1 : count;
}

void PSDLAudioOutput::fill(void* output, uint8_t* stream, int bytes) {
    PSDLAudioOutput* self = (PSDLAudioOutput*)output;
    // A stereo float frame takes 8 bytes, so a 4096-byte buffer asks for 512 frames.
    self->mixer->render((float*)stream, (uint32_t)bytes / (PAudioMixer::CHANNELS * sizeof(float)));
}

PResult PSDLAudioOutput::start(PAudioMixer* audioMixer) {
    if (audioMixer == nullptr) {
        return PE_NULL_POINTER;
    }
    if (device != 0) {
        return PE_ALREADY_SET;
    }
    if (getDriverCount() == 0) {
        return PE_RESOURCE_UNAVAILABLE;
    }
    mixer = audioMixer;
    SDL_AudioSpec wanted = {};
    wanted.freq = (int)PAudioMixer::SAMPLE_RATE;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = (Uint8)PAudioMixer::CHANNELS;
    wanted.samples = SLICE_FRAMES;
    wanted.callback = fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained = {};
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        VRDX::printf("PSDLAudioOutput: no audio device: %s\n", SDL_GetError());
        mixer = nullptr;
        return PE_RESOURCE_UNAVAILABLE;
    }
    // SDL opens a device paused; the callback gets no sound going until this call.
    SDL_PauseAudioDevice(device, 0);
    return PE_NO_ERROR;
}

void PSDLAudioOutput::stop() {
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    mixer = nullptr;
}

} // namespace VRDX
