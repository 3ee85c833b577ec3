// The sound layer against plain peers, each peer run just before its subject; the counter "vs_peer" is the
// subject's time as a ratio of its peer's.
//   Mixing: one second of 48 kHz stereo from 128 looping voices at different pitches (linear
//   interpolation, gain, clamping) against a plain loop that sums 128 mono buffers into stereo with a gain;
//   "core_share" is the mixer's time per second of sound (the aim is under 5% of a core).
//   Wave loading: a group of 16 one-second 22,050 Hz waves loaded (read, checked, kept in the sound
//   memory) and freed, against reading the same files whole into a buffer.
//   Effects: 10,000 cycles of PlaySfx, a short mix (64 frames) and Update through the sound manager,
//   against the same cycles on the event layer directly (getEvent, start, update).

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchTiming.h"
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

const uint32_t VOICES = 128;
const uint32_t SECOND = PAudioMixer::SAMPLE_RATE;
const uint32_t SLICE = 512;
const int WAVES = 16;
const int CYCLES = 10000;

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

void BM_PlainSumOf128Voices(benchmark::State& state) {
    const auto& samples = voiceSamples();
    std::vector<float> out(2 * SLICE);
    const double seconds = Bench::timed(state, [&] {
        for (uint32_t done = 0; done < SECOND; done += SLICE) {
            std::fill(out.begin(), out.end(), 0.0f);
            for (uint32_t v = 0; v < VOICES; v++) {
                const int16_t* source = samples[v].data();
                const size_t length = samples[v].size();
                const float gain = 0.5f / 32768.0f;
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
    });
    Bench::setRatio(state, seconds, true);
}

void BM_MixerOf128PitchedLoops(benchmark::State& state) {
    const auto& samples = voiceSamples();
    std::vector<uint8_t> block(1u << 20);
    PAudioMemory memory;
    memory.init(block.data(), block.size());
    PAudioMixer mixer;
    Bench::mustSucceed(mixer.init(memory, VOICES));
    for (uint32_t v = 0; v < VOICES; v++) {
        PMixStart start;
        start.voice = v;
        start.sequence = v + 1;
        start.samples = samples[v].data();
        start.frames = (uint32_t)samples[v].size();
        start.loop = true;
        start.step = 22050.0 / SECOND;
        mixer.setGain(v, 0.5f);
        mixer.setPitch(v, (float)v / VOICES - 0.5f);
        mixer.start(start);
    }
    std::vector<float> out(2 * SLICE);
    const double seconds = Bench::timed(state, [&] {
        for (uint32_t done = 0; done < SECOND; done += SLICE) {
            mixer.render(out.data(), SLICE);
            benchmark::DoNotOptimize(out.data());
        }
    });
    state.counters["core_share"] = seconds / (double)state.iterations();
    Bench::setRatio(state, seconds, false);
}

struct WaveFolder {
    WaveFolder() {
        std::string sfx;
        for (int i = 0; i < WAVES; i++) {
            std::string name = "W";
            name += std::to_string(i);
            const std::string file = "Audio/SFX/" + name + ".wav";
            paths.push_back(project.folder.write(
                file, Testing::waveBytes(Testing::sineSamples(300.0 + i, 1.0, 22050, 0.5), 1, 22050)));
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

void BM_PlainReadOf16Waves(benchmark::State& state) {
    std::vector<uint8_t> buffer(1u << 20);
    const double seconds = Bench::timed(state, [&] {
        for (const std::string& path : waves().paths) {
            size_t bytes = 0;
            Bench::mustSucceed(PWholeFile::read(path.c_str(), buffer.data(), buffer.size(), &bytes));
            benchmark::DoNotOptimize(buffer.data());
        }
    });
    state.SetBytesProcessed((int64_t)state.iterations() * WAVES * 44144);
    Bench::setRatio(state, seconds, true);
}

void BM_LoadEventDataOf16Waves(benchmark::State& state) {
    std::vector<uint8_t> block(8u << 20);
    PNullAudioOutput output;
    PSoundSystem* system = PSoundSystem::create(block.data(), block.size(), &output);
    Bench::mustSucceed(system->init(8));
    Bench::mustSucceed(system->load(waves().projectPath.c_str()));
    PSoundGroup* group = nullptr;
    Bench::mustSucceed(system->getGroup("Waves/SFX", &group));
    const double seconds = Bench::timed(state, [&] {
        if (group->loadEventData() != PE_NO_ERROR) {
            state.SkipWithError("the waves did not load");
        }
        Bench::mustSucceed(group->freeEventData());
    });
    state.SetBytesProcessed((int64_t)state.iterations() * WAVES * 44144);
    Bench::setRatio(state, seconds, false);
    system->release();
}

void BM_EventLayerPlayAndUpdate(benchmark::State& state) {
    Testing::SoundTestProject project;
    std::vector<uint8_t> block(8u << 20);
    PNullAudioOutput output;
    PSoundSystem* system = PSoundSystem::create(block.data(), block.size(), &output);
    Bench::mustSucceed(system->init(128));
    Bench::mustSucceed(system->load(project.projectPath.c_str()));
    PSoundGroup* sfx = nullptr;
    Bench::mustSucceed(system->getGroup("GRX/SFX", &sfx));
    const double seconds = Bench::timed(state, [&] {
        for (int i = 0; i < CYCLES; i++) {
            PSoundEvent* event = nullptr;
            if (sfx->getEvent("Short", &event) == PE_NO_ERROR) {
                Bench::mustSucceed(event->start());
            }
            output.pull(64);
            Bench::mustSucceed(system->update());
        }
    });
    Bench::setRatio(state, seconds, true);
    system->release();
}

void BM_SoundManagerPlaySfxAndUpdate(benchmark::State& state) {
    Testing::SoundTestProject project;
    std::vector<uint8_t> heapBlock((8u << 20) + 128);
    cLinearHeap heap;
    heap.Init(heapBlock.data(), 8u << 20, 128);
    PNullAudioOutput output;
    cTkSoundManager sound;
    sound.Reset(nullptr);
    sound.SetOutput(&output);
    while (!sound.Init(project.projectPath.c_str(), &heap)) {
    }
    int owned = 0;
    const double seconds = Bench::timed(state, [&] {
        for (int i = 0; i < CYCLES; i++) {
            owned += sound.PlaySfx("Short").IsValid() ? 1 : 0;
            output.pull(64);
            sound.Update(0.016f);
        }
    });
    if (owned == 0) {
        state.SkipWithError("no effect played");
    }
    Bench::setRatio(state, seconds, false);
    sound.Shutdown();
}

} // namespace

BENCHMARK(BM_PlainSumOf128Voices)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MixerOf128PitchedLoops)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainReadOf16Waves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadEventDataOf16Waves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EventLayerPlayAndUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoundManagerPlaySfxAndUpdate)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
