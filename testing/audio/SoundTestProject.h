#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/PAudioMixer.h"
#include "platform/audio/PWaveFile.h"
#include "testing/streams/TempFolder.h"

namespace VRDX::Testing {

// A sine of the given frequency and peak (1.0 is full scale), mono.
inline std::vector<int16_t> sineSamples(double frequency, double seconds, uint32_t rate, double peak) {
    std::vector<int16_t> samples((size_t)std::lrint(seconds * rate));
    for (size_t i = 0; i < samples.size(); i++) {
        samples[i] = (int16_t)std::lrint(
            peak * 32767.0 * std::sin(2.0 * 3.14159265358979323846 * frequency * (double)i / rate));
    }
    return samples;
}

inline std::string waveBytes(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate) {
    const uint32_t frames = (uint32_t)(samples.size() / channels);
    std::string file(PWaveFile::encodedSize(frames, channels), '\0');
    PWaveFile::encode(samples.data(), frames, channels, rate, file.data());
    return file;
}

// RMS of one channel of interleaved stereo floats, from frame first to frame last.
inline double channelRms(const std::vector<float>& stereo, size_t first, size_t last, int channel = 0) {
    double sum = 0.0;
    for (size_t i = first; i < last; i++) {
        sum += (double)stereo[2 * i + channel] * stereo[2 * i + channel];
    }
    return last > first ? std::sqrt(sum / (double)(last - first)) : 0.0;
}

// Frequency of a tone in interleaved stereo floats from its rising zero crossings (interpolated).
inline double toneFrequency(const std::vector<float>& stereo, size_t first, size_t last) {
    double firstCrossing = -1.0;
    double lastCrossing = -1.0;
    int crossings = 0;
    for (size_t i = first + 1; i < last; i++) {
        const float a = stereo[2 * (i - 1)];
        const float b = stereo[2 * i];
        if (a < 0.0f && b >= 0.0f) {
            const double at = (double)(i - 1) + a / (double)(a - b);
            if (firstCrossing < 0.0) {
                firstCrossing = at;
            }
            lastCrossing = at;
            crossings++;
        }
    }
    return crossings > 1 ? (crossings - 1) * (double)PAudioMixer::SAMPLE_RATE / (lastCrossing - firstCrossing)
                         : 0.0;
}

/*
===============================================================================

    SoundTestProject

    A sound project in a temporary folder, Audio/GRX.fev ("GRX"), for the
    sound system, the sound manager and the music cues:

    SFX (48 kHz mono unless said):
        Tone        1 kHz at half scale, 0.5 s, 4 playbacks
        Short       1 kHz, 10 ms
        Loop        1 kHz looping, 2 playbacks, steal "fail", parameter 0
                    from 0 (pitch 0, volume 1) to 1 (pitch +1, volume 0.5)
        Single      1 kHz, 1 s, one playback, steal "oldest"
        Stereo      1 kHz left, 500 Hz right, 0.2 s, 22,050 Hz
    Music: Track0 .. Track9 (Track7 left out), Thriller0, each a 0.25 s
    loop, one playback.

    extraEvents adds event lines to the SFX group before it is written.

===============================================================================
*/
class SoundTestProject {
public:
    explicit SoundTestProject(const std::string& extraSfx = "") {
        const std::vector<int16_t> tone = sineSamples(1000.0, 0.5, 48000, 0.5);
        folder.write("Audio/SFX/Tone.wav", waveBytes(tone, 1, 48000));
        folder.write("Audio/SFX/Short.wav", waveBytes(sineSamples(1000.0, 0.01, 48000, 0.5), 1, 48000));
        // A loop of exactly 48 periods, so it wraps without a step.
        folder.write("Audio/SFX/Loop.wav", waveBytes(sineSamples(1000.0, 0.048, 48000, 0.5), 1, 48000));
        folder.write("Audio/SFX/Single.wav", waveBytes(sineSamples(1000.0, 1.0, 48000, 0.5), 1, 48000));
        const std::vector<int16_t> left = sineSamples(1000.0, 0.2, 22050, 0.5);
        const std::vector<int16_t> right = sineSamples(500.0, 0.2, 22050, 0.5);
        std::vector<int16_t> stereo;
        for (size_t i = 0; i < left.size(); i++) {
            stereo.push_back(left[i]);
            stereo.push_back(right[i]);
        }
        folder.write("Audio/SFX/Stereo.wav", waveBytes(stereo, 2, 22050));
        std::string music;
        for (const char* name : {"Track0", "Track1", "Track2", "Track3", "Track4", "Track5", "Track6",
                                 "Track8", "Track9", "Thriller0"}) {
            folder.write(std::string("Audio/Music/") + name + ".wav",
                         waveBytes(sineSamples(500.0, 0.25, 48000, 0.5), 1, 48000));
            music += std::string("    <Event name=\"") + name + "\" wave=\"Music/" + name +
                     ".wav\" loop=\"1\" maxPlaybacks=\"1\" />\n";
        }
        projectText =
            "<SoundProject name=\"GRX\">\n<Group name=\"Music\">\n" + music +
            "</Group>\n<Group name=\"SFX\">\n"
            "    <Event name=\"Tone\" wave=\"SFX/Tone.wav\" maxPlaybacks=\"4\" />\n"
            "    <Event name=\"Short\" wave=\"SFX\\Short.wav\" maxPlaybacks=\"4\" />\n"
            "    <Event name=\"Loop\" wave=\"SFX/Loop.wav\" loop=\"1\" maxPlaybacks=\"2\" steal=\"fail\">\n"
            "        <Parameter min=\"0\" max=\"1\" pitchAtMax=\"1\" volumeAtMax=\"0.5\" />\n"
            "    </Event>\n"
            "    <Event name=\"Single\" wave=\"SFX/Single.wav\" maxPlaybacks=\"1\" steal=\"oldest\" />\n"
            "    <Event name=\"Stereo\" wave=\"SFX/Stereo.wav\" />\n" +
            extraSfx + "</Group>\n</SoundProject>\n";
        projectPath = folder.write("Audio/GRX.fev", projectText);
    }

    TempFolder folder;
    std::string projectText;
    std::string projectPath;
};

} // namespace VRDX::Testing
