#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {

class PAudioMemory;

// What a voice plays: handed to the mixer through its command ring.
struct PMixStart {
    uint32_t voice = 0;
    uint32_t sequence = 0;            // the playback's number, never 0; reported back when it ends
    const int16_t* samples = nullptr; // frames x channels, interleaved
    uint32_t frames = 0;
    uint16_t channels = 1;
    bool loop = false;
    double step = 1.0; // source frames per output frame at pitch 0
};

/*
===============================================================================

    PAudioMixer

    Mixes up to N voices into 48 kHz float stereo. Each voice plays 16-bit
    samples (mono to both sides, or stereo) with linear interpolation at
    step x 2^pitch source frames per output frame, times its gain, once or
    looping; the sum is clamped to -1..1.

    Two threads meet here and never wait for each other. The main thread
    (the one producer) starts voices through a ring of start commands and
    steers them through per-voice atomics: gain, pitch in octaves, pause,
    and a stop request naming the playback's sequence. The mixing thread
    (whatever thread calls render: the audio device's, or a test pulling
    frames) takes the commands at the top of each render, applies the
    atomics, mixes, and reports each playback that ends by storing its
    sequence in the voice's ended word. A stop request fades the voice out
    over 20 ms (960 frames), or ends it at once; a paused voice keeps its
    place, and a stop ends it at once. Gain changes ramp across one render.

    render never allocates, locks or touches a file: everything it reads
    was made by init. The caller owns the sample memory and frees it only
    after hasEnded has answered true for the playback that reads it.

        mixer.init(memory, 128);
        mixer.setGain(3, 0.5f);                         // before the start, for its first frames
        mixer.start({3, sequence, samples, frames, 1, false, 22050.0 / 48000.0});
        ...                                             // the device calls render
        if (mixer.hasEnded(3, sequence)) { ...voice 3 is free again... }

===============================================================================
*/
class PAudioMixer {
public:
    static constexpr uint32_t SAMPLE_RATE = 48000;
    static constexpr uint32_t CHANNELS = 2;
    static constexpr uint32_t FADE_FRAMES = 960;

    PAudioMixer() = default;
    PAudioMixer(const PAudioMixer&) = delete;
    PAudioMixer& operator=(const PAudioMixer&) = delete;

    // Voices and a ring of at least twice as many commands, from memory; 13 when there is no room.
    PResult init(PAudioMemory& memory, uint32_t voiceCount);
    uint32_t getVoiceCount() const { return voiceCount; }

    // Main thread. start answers false when the ring is full (the mixer has not run for a while).
    bool start(const PMixStart& command);
    void setGain(uint32_t voice, float gain);
    void setPitch(uint32_t voice, float octaves);
    void setPaused(uint32_t voice, bool paused);
    void stop(uint32_t voice, uint32_t sequence, bool immediate);
    bool hasEnded(uint32_t voice, uint32_t sequence) const;

    // The mixing thread: frames x 2 floats into out.
    void render(float* out, uint32_t frames);
    uint64_t getRenderedFrames() const { return renderedFrames.load(std::memory_order_relaxed); }
    // True while the calling thread is inside render (for checks that the mixing thread keeps its rules).
    static bool onMixingThread();

private:
    enum : uint32_t { STOP_FADE = 1, STOP_NOW = 2 };

    // The main thread's handles on a voice.
    struct Control {
        std::atomic<float> gain{1.0f};
        std::atomic<float> pitch{0.0f};
        std::atomic<uint32_t> paused{0};
        std::atomic<uint64_t> stop{0};  // sequence << 8 | STOP_FADE or STOP_NOW
        std::atomic<uint32_t> ended{0}; // the sequence of the last playback that ended
    };
    // The mixing thread's own state of a voice.
    struct Voice {
        const int16_t* samples = nullptr;
        uint32_t frames = 0;
        uint32_t sequence = 0;
        uint16_t channels = 1;
        bool loop = false;
        bool active = false;
        bool fading = false;
        uint32_t fadeLeft = 0; // frames of the fade still to play
        double position = 0.0;
        double step = 1.0;
        float gain = 0.0f;
    };

    void takeCommands();
    void end(uint32_t index);
    template <uint16_t CHANNELS_IN>
    bool mix(Voice& voice, float* out, uint32_t frames, float targetGain, double step);

    Control* controls = nullptr;
    Voice* voices = nullptr;
    uint32_t voiceCount = 0;

    PMixStart* ring = nullptr;
    uint32_t ringMask = 0;
    std::atomic<uint32_t> ringHead{0}; // written by the main thread
    std::atomic<uint32_t> ringTail{0}; // written by the mixing thread
    std::atomic<uint64_t> renderedFrames{0};
};

} // namespace VRDX
