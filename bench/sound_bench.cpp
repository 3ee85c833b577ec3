// The sound layer against plain peers, each pair in interleaved rounds; the last lines are each subject's
// time as a ratio of its peer's.
//   Mixing: one second of 48 kHz stereo from 128 looping voices at different pitches (linear
//   interpolation, gain, clamping) against a plain loop that sums 128 mono buffers into stereo with a gain;
//   the mixer's time per second of sound is its share of a core (the aim is under 5%).
//   Wave loading: a group of 16 one-second 22,050 Hz waves loaded (read, checked, kept in the sound
//   memory) and freed, against reading the same files whole into a buffer.
//   Effects: 10,000 cycles of PlaySfx, a short mix (64 frames) and Update through the sound manager,
//   against the same cycles on the event layer directly (getEvent, start, update).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "heaps/cLinearHeap.h"
#include "platform/audio/PAudioMemory.h"
#include "platform/audio/PAudioMixer.h"
#include "platform/audio/PAudioOutput.h"
#include "platform/audio/PSoundSystem.h"
#include "platform/files/PWholeFile.h"
#include "testing/audio/SoundTestProject.h"
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundManager.h"

using namespace VRDX;

namespace {

// Runs three independent comparisons in turn, mixing, wave loading and effects, and prints their
// ratios together at the end. The test sounds are synthesised, and the wave and project files
// written, before the rounds that use them, so that preparation is not timed. Each sound system or
// manager gets its own memory block and output, which main keeps alive until that system is
// released or shut down.
const uint32_t VOICES = 128;
const uint32_t SECOND = PAudioMixer::SAMPLE_RATE;
// Frames per render call. 48,000 / 512 is 93.75, so a "second" takes 94 slices, 48,128 frames, in
// the mixer and in the plain sum alike.
const uint32_t SLICE = 512;
const int WAVES = 16;
const int CYCLES = 10000;

// Built on the first call and kept for the whole run, so the sample pointers given to the mixer
// stay valid. The Mixer constructor makes that first call, ahead of the timed rounds.
std::vector<std::vector<int16_t>>& voiceSamples() {
    static std::vector<std::vector<int16_t>> samples = [] {
        std::vector<std::vector<int16_t>> out;
        for (uint32_t v = 0; v < VOICES; v++) {
            out.push_back(Testing::sineSamples(200.0 + 13.0 * v, 0.5, 22050, 0.1));
        }
        return out;
    }();
    return samples;
}

// One second of the plain sum.
void plainSum(std::vector<float>& out) {
    const auto& samples = voiceSamples();
    for (uint32_t done = 0; done < SECOND; done += SLICE) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (uint32_t v = 0; v < VOICES; v++) {
            const int16_t* source = samples[v].data();
            const size_t length = samples[v].size();
            // Scales a 16-bit sample to a float and halves it: -32768 becomes -0.5.
            const float gain = 0.5f / 32768.0f;
            // Picks up the loop where the previous slice left it: with 11,025 samples, the slice
            // at frame 11,264 starts at sample 239. The inner loop then wraps by comparison, which
            // saves a division per sample.
            size_t at = done % length;
            for (uint32_t i = 0; i < SLICE; i++) {
                const float s = source[at] * gain;
                out[2 * i] += s;
                out[2 * i + 1] += s;
                at = at + 1 == length ? 0 : at + 1;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}

struct Mixer {
    Mixer() {
        const auto& samples = voiceSamples();
        // The memory needs its block before the mixer is initialised from it.
        memory.init(block.data(), block.size());
        Bench::mustSucceed(mixer.init(memory, VOICES));
        for (uint32_t v = 0; v < VOICES; v++) {
            PMixStart start;
            start.voice = v;
            start.sequence = v + 1;
            start.samples = samples[v].data();
            start.frames = (uint32_t)samples[v].size();
            start.loop = true;
            // Source samples per output frame: 22050 / 48000 = 0.459375, so the mixer has to
            // interpolate between samples.
            start.step = 22050.0 / SECOND;
            mixer.setGain(v, 0.5f);
            // Spreads the voices over -0.5 to just under 0.5; voice 64 gets exactly 0.
            mixer.setPitch(v, (float)v / VOICES - 0.5f);
            mixer.start(start);
        }
    }
    // One second of sound.
    void second(std::vector<float>& out) {
        for (uint32_t done = 0; done < SECOND; done += SLICE) {
            mixer.render(out.data(), SLICE);
            benchmark::DoNotOptimize(out.data());
        }
    }
    // Declared ahead of memory and mixer, so it exists before they use it and is destroyed after
    // them.
    std::vector<uint8_t> block = std::vector<uint8_t>(1u << 20);
    PAudioMemory memory;
    PAudioMixer mixer;
};

// Writes the wave files and a project that lists them as events W0 to W15 in the group SFX. The
// full paths are kept as well, so the peer can read the very same files without the sound layer.
struct WaveFolder {
    WaveFolder() {
        std::string sfx;
        for (int i = 0; i < WAVES; i++) {
            std::string name = "W";
            name += std::to_string(i);
            const std::string file = "Audio/SFX/" + name + ".wav";
            paths.push_back(project.folder.write(
                file, Testing::waveBytes(Testing::sineSamples(300.0 + i, 1.0, 22050, 0.5), 1, 22050)));
            // Wave names leave out the Audio/ folder, where the project file itself lies.
            sfx += "<Event name=\"" + name + "\" wave=\"SFX/" + name + ".wav\" />\n";
        }
        std::string text = "<SoundProject name=\"Waves\"><Group name=\"SFX\">";
        text += sfx;
        text += "</Group></SoundProject>";
        project.folder.write("Audio/Waves.fev", text);
        projectPath = project.folder.path + "/Audio/Waves.fev";
    }
    Testing::SoundTestProject project;
    std::vector<std::string> paths;
    std::string projectPath;
};

WaveFolder& waves() {
    static WaveFolder folder;
    return folder;
}

} // namespace

int main() {
    // One stereo slice, 1,024 floats, shared by both mixing subjects; plainSum clears it before
    // adding.
    std::vector<float> out(2 * SLICE);
    auto mixer = std::make_unique<Mixer>();
    Bench::Rounds mixing;
    mixing.add("mixer, 128 pitched loops", [&] { mixer->second(out); });
    mixing.add("plain sum of 128 voices", [&] { plainSum(out); });
    mixing.run(11);

    std::vector<uint8_t> waveBlock(8u << 20);
    PNullAudioOutput waveOutput;
    PSoundSystem* waveSystem = PSoundSystem::create(waveBlock.data(), waveBlock.size(), &waveOutput);
    Bench::mustSucceed(waveSystem->init(8));
    Bench::mustSucceed(waveSystem->load(waves().projectPath.c_str()));
    PSoundGroup* group = nullptr;
    Bench::mustSucceed(waveSystem->getGroup("Waves/SFX", &group));
    // Room for any one of the files: a second of mono 16-bit sound at 22,050 Hz is 44,100 bytes
    // plus its header.
    std::vector<uint8_t> buffer(1u << 20);
    Bench::Rounds loading;
    loading.add("load + free 16 waves", [&] {
        // Freeing inside the loop makes the next pass load the waves again; the peer repeats its
        // reads 10 times to match.
        for (int r = 0; r < 10; r++) {
            Bench::mustSucceed(group->loadEventData());
            Bench::mustSucceed(group->freeEventData());
        }
    });
    loading.add("read 16 wave files", [&] {
        for (int r = 0; r < 10; r++) {
            for (const std::string& path : waves().paths) {
                size_t bytes = 0;
                Bench::mustSucceed(
                    PWholeFile::read(path.c_str(), PFileKind::WAVE, buffer.data(), buffer.size(), &bytes));
                benchmark::DoNotOptimize(buffer.data());
            }
        }
    });
    loading.run(21);
    waveSystem->release();

    Testing::SoundTestProject project;
    std::vector<uint8_t> eventBlock(8u << 20);
    PNullAudioOutput eventOutput;
    PSoundSystem* eventSystem = PSoundSystem::create(eventBlock.data(), eventBlock.size(), &eventOutput);
    Bench::mustSucceed(eventSystem->init(128));
    Bench::mustSucceed(eventSystem->load(project.projectPath.c_str()));
    PSoundGroup* sfx = nullptr;
    Bench::mustSucceed(eventSystem->getGroup("GRX/SFX", &sfx));
    // Holds 128 bytes more than the size given to heap.Init, the same number as its last argument.
    std::vector<uint8_t> heapBlock((8u << 20) + 128);
    cLinearHeap heap;
    heap.Init(heapBlock.data(), 8u << 20, 128);
    PNullAudioOutput managerOutput;
    cTkSoundManager sound;
    sound.Reset(nullptr);
    sound.SetOutput(&managerOutput);
    // Init is called again until it returns true, so no round starts with a manager that is not
    // ready.
    while (!sound.Init(project.projectPath.c_str(), &heap)) {
    }
    int owned = 0;
    Bench::Rounds effects;
    effects.add("sound manager PlaySfx + Update", [&] {
        for (int i = 0; i < CYCLES; i++) {
            // Counts the plays that returned a valid handle, over all rounds; the check after the
            // rounds fails if there were none, since the timing would then cover only refused
            // plays.
            owned += sound.PlaySfx("Short").IsValid() ? 1 : 0;
            // Mixing moves the playing sounds forward: 10,000 cycles of 64 frames are 640,000
            // frames, about 13 seconds of sound at 48 kHz.
            managerOutput.pull(64);
            sound.Update(0.016f);
        }
    });
    effects.add("event layer start + update", [&] {
        for (int i = 0; i < CYCLES; i++) {
            PSoundEvent* event = nullptr;
            // A cycle whose getEvent fails starts nothing but still mixes and updates, whereas a
            // failed start counts as an error.
            if (sfx->getEvent("Short", &event) == PE_NO_ERROR) {
                Bench::mustSucceed(event->start());
            }
            eventOutput.pull(64);
            Bench::mustSucceed(eventSystem->update());
        }
    });
    effects.run(11);
    Bench::mustSucceed(owned > 0);
    // Shut down while its heap and output still exist.
    sound.Shutdown();
    eventSystem->release();

    // A mixing round makes one second of sound, so its time in seconds times 100 is the percentage
    // of a core: 0.03 s prints as 3.00%.
    std::printf("one second of 48 kHz stereo from %u voices (%.2f%% of a core):\n", VOICES,
                mixing.seconds("mixer, 128 pitched loops") * 100.0);
    mixing.printRatio("mixer, 128 pitched loops", "plain sum of 128 voices");
    std::printf("a group of %d one-second waves, 10 times a round:\n", WAVES);
    loading.printRatio("load + free 16 waves", "read 16 wave files");
    std::printf("%d cycles of an effect played, 64 frames mixed and an update:\n", CYCLES);
    effects.printRatio("sound manager PlaySfx + Update", "event layer start + update");
    return 0;
}
