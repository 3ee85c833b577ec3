/*
 * Turns start commands and per-voice settings into one stream of clamped stereo frames. A start
 * travels through a single-producer ring into the mixing thread's private voice state, while gain,
 * pitch, pause and stop are read from atomics at each render. Every playback is known by its
 * sequence, which ties a stop request to the playback it was meant for and tells the caller which
 * one has ended. Release stores pair with acquire loads wherever ownership moves: of ring slots in
 * both directions, and of sample memory when a playback ends.
 */
#include "platform/audio/PAudioMixer.h"

#include <cmath>
#include <cstring>

#include "platform/audio/PAudioMemory.h"

namespace VRDX {

// One flag per thread, so a main thread that asks while the device renders still gets false.
static thread_local bool tMixing = false;

static const float SAMPLE_SCALE = 1.0f / 32768.0f;
static const float FADE_STEP = 1.0f / (float)PAudioMixer::FADE_FRAMES;

PResult PAudioMixer::init(PAudioMemory& memory, uint32_t count) {
    if (count == 0) {
        return PE_INVALID_VALUE;
    }
    // The size must be a power of two, because slots are picked with a mask: 100 voices ask for
    // 200 commands and get 256, mask 255.
    uint32_t ringSize = 1;
    while (ringSize < 2 * count) {
        ringSize <<= 1;
    }
    controls = memory.createArray<Control>(count);
    voices = memory.createArray<Voice>(count);
    ring = memory.createArray<PMixStart>(ringSize);
    if (controls == nullptr || voices == nullptr || ring == nullptr) {
        memory.free(controls);
        memory.free(voices);
        memory.free(ring);
        controls = nullptr;
        voices = nullptr;
        ring = nullptr;
        return PE_OUT_OF_MEMORY;
    }
    voiceCount = count;
    ringMask = ringSize - 1;
    return PE_NO_ERROR;
}

bool PAudioMixer::start(const PMixStart& command) {
    if (command.voice >= voiceCount || command.samples == nullptr || command.frames == 0) {
        return false;
    }
    const uint32_t head = ringHead.load(std::memory_order_relaxed);
    // Head and tail count on without being wrapped to the ring, and their unsigned difference
    // stays right when they overflow. With mask 255, a difference of 256 means every slot is
    // waiting.
    if (head - ringTail.load(std::memory_order_acquire) > ringMask) {
        return false;
    }
    ring[head & ringMask] = command;
    // The release makes the command written above visible before the mixing thread can see the new
    // head.
    ringHead.store(head + 1, std::memory_order_release);
    return true;
}

void PAudioMixer::setGain(uint32_t voice, float gain) {
    if (voice < voiceCount) {
        controls[voice].gain.store(gain, std::memory_order_relaxed);
    }
}

void PAudioMixer::setPitch(uint32_t voice, float octaves) {
    if (voice < voiceCount) {
        controls[voice].pitch.store(octaves, std::memory_order_relaxed);
    }
}

void PAudioMixer::setPaused(uint32_t voice, bool paused) {
    if (voice < voiceCount) {
        controls[voice].paused.store(paused ? 1u : 0u, std::memory_order_relaxed);
    }
}

void PAudioMixer::stop(uint32_t voice, uint32_t sequence, bool immediate) {
    if (voice < voiceCount) {
        // Sequence and kind share one word so that render can never pair one request's sequence
        // with another's kind. A fade of playback 5 is stored as 0x501.
        controls[voice].stop.store((uint64_t)sequence << 8 | (immediate ? STOP_NOW : STOP_FADE),
                                   std::memory_order_release);
    }
}

bool PAudioMixer::hasEnded(uint32_t voice, uint32_t sequence) const {
    // Compares with the last sequence that ended on this voice, so the answer for one playback
    // holds until another playback on the same voice ends.
    return voice < voiceCount && controls[voice].ended.load(std::memory_order_acquire) == sequence;
}

bool PAudioMixer::onMixingThread() {
    return tMixing;
}

void PAudioMixer::takeCommands() {
    uint32_t tail = ringTail.load(std::memory_order_relaxed);
    const uint32_t head = ringHead.load(std::memory_order_acquire);
    for (; tail != head; tail++) {
        const PMixStart& command = ring[tail & ringMask];
        Voice& voice = voices[command.voice];
        voice.samples = command.samples;
        voice.frames = command.frames;
        voice.sequence = command.sequence;
        voice.channels = command.channels;
        voice.loop = command.loop;
        voice.active = true;
        voice.fading = false;
        voice.position = 0.0;
        voice.step = command.step;
        // Starting at the current gain keeps the first render from ramping up from the gain the
        // voice's previous playback left behind.
        voice.gain = controls[command.voice].gain.load(std::memory_order_relaxed);
        voice.fadeLeft = 0;
    }
    // Stored only after the slots are copied, since start may overwrite them as soon as it sees
    // the new tail.
    ringTail.store(tail, std::memory_order_release);
}

void PAudioMixer::end(uint32_t index) {
    Voice& voice = voices[index];
    voice.active = false;
    voice.samples = nullptr;
    // This comes last: once the caller reads this sequence through hasEnded it may free the
    // samples, so the voice must have let go of them by then.
    controls[index].ended.store(voice.sequence, std::memory_order_release);
}

// Mixes one voice into out; false when the voice ended within these frames.
template <uint16_t CHANNELS_IN>
bool PAudioMixer::mix(Voice& voice, float* out, uint32_t frames, float targetGain, double step) {
    const int16_t* samples = voice.samples;
    const uint32_t length = voice.frames;
    const double end = (double)length;
    // Spreads the change over the render: from 0.5 to 1.0 in 512 frames adds about 0.001 a frame.
    // The division relies on render not mixing when frames is 0.
    const float gainStep = (targetGain - voice.gain) / (float)frames;
    float gain = voice.gain;
    uint32_t fadeLeft = voice.fadeLeft;
    double position = voice.position;
    bool playing = true;
    for (uint32_t i = 0; i < frames; i++) {
        if (position >= end) {
            if (!voice.loop) {
                playing = false;
                break;
            }
            // fmod rather than one subtraction, because a high step can pass a short loop more
            // than once: position 205.5 in 100 frames becomes 5.5.
            position = std::fmod(position, end);
        }
        const uint32_t at = (uint32_t)position;
        const float fraction = (float)(position - (double)at);
        uint32_t next = at + 1;
        // The last frame has no successor: a loop blends into its first frame so the seam is
        // smooth, a one-shot blends with itself.
        if (next >= length) {
            next = voice.loop ? 0 : at;
        }
        // fadeLeft counts down from 960, so the factor runs from 1 to 1/960 and the fade carries
        // on across renders.
        const float fade = voice.fading ? (float)fadeLeft * FADE_STEP : 1.0f;
        const float amplitude = gain * fade * SAMPLE_SCALE;
        if constexpr (CHANNELS_IN == 1) {
            const float a = samples[at];
            const float s = (a + ((float)samples[next] - a) * fraction) * amplitude;
            out[2 * i] += s;
            out[2 * i + 1] += s;
        } else {
            const float left = samples[2 * at];
            const float right = samples[2 * at + 1];
            out[2 * i] += (left + ((float)samples[2 * next] - left) * fraction) * amplitude;
            out[2 * i + 1] += (right + ((float)samples[2 * next + 1] - right) * fraction) * amplitude;
        }
        position += step;
        gain += gainStep;
        if (voice.fading && --fadeLeft == 0) {
            playing = false;
            break;
        }
    }
    voice.position = position;
    // Set to the target itself, so rounding in the repeated additions does not build up from
    // render to render.
    voice.gain = targetGain;
    voice.fadeLeft = fadeLeft;
    // A one-shot whose last frame went out ends now, not one render later.
    return playing && (voice.loop || position < end);
}

void PAudioMixer::render(float* out, uint32_t frames) {
    tMixing = true;
    // mix adds to what is already there, so the buffer has to start silent.
    memset(out, 0, (size_t)frames * CHANNELS * sizeof(float));
    // Runs before the voices are visited, so a playback's stop request is compared with the
    // sequence of the newest start taken.
    takeCommands();
    for (uint32_t index = 0; index < voiceCount && frames > 0; index++) {
        Voice& voice = voices[index];
        if (!voice.active) {
            continue;
        }
        Control& control = controls[index];
        const bool paused = control.paused.load(std::memory_order_relaxed) != 0;
        const uint64_t stop = control.stop.load(std::memory_order_acquire);
        // A request for an earlier playback stays in the word but no longer matches. The initial 0
        // matches nothing because sequences are never 0.
        if ((uint32_t)(stop >> 8) == voice.sequence) {
            // A paused voice is not mixed, so a fade on it would never advance; it ends here
            // instead.
            if ((stop & 0xFF) == STOP_NOW || paused) {
                end(index);
                continue;
            }
            // The request is seen again at each render, and without this test the fade would start
            // over at 960 every time.
            if (!voice.fading) {
                voice.fading = true;
                voice.fadeLeft = FADE_FRAMES;
            }
        }
        if (paused) {
            continue;
        }
        const float gain = control.gain.load(std::memory_order_relaxed);
        // Pitch is in octaves: 1 doubles the step and -1 halves it, so 22050 Hz material at step
        // 0.459 moves at 0.919 with pitch 1.
        const double step = voice.step * std::exp2((double)control.pitch.load(std::memory_order_relaxed));
        const bool playing = voice.channels == 2 ? mix<2>(voice, out, frames, gain, step)
                                                 : mix<1>(voice, out, frames, gain, step);
        if (!playing) {
            end(index);
        }
    }
    for (uint32_t i = 0; i < frames * CHANNELS; i++) {
        out[i] = out[i] > 1.0f ? 1.0f : out[i] < -1.0f ? -1.0f : out[i];
    }
    renderedFrames.fetch_add(frames, std::memory_order_relaxed);
    tMixing = false;
}

} // namespace VRDX
