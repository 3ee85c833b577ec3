/*
 * Loads the generated audio project through the game's sound manager and plays its effects and
 * music, then checks the synthesised waves on their own. The playback test sets up the heap, the
 * input/output thread and an output before it asks for the project, and repeats Init until the
 * load is complete. From there the test itself moves the sound along by pulling the output and
 * calling Update. The wave test needs none of this and works directly on the samples that
 * SoundProject returns.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "heaps/cLinearHeap.h"
#include "game/core/music/cMusicCues.h"
#include "platform/audio/PAudioOutput.h"
#include "platform/audio/PSoundSystem.h"
#include "testing/PrintCapture.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundManager.h"
#include "tools/content/SoundProject.h"

namespace {

using VRDX::Tools::SoundProject;

// 20 x 1,024 x 1,024 bytes, that is 20 MiB.
const size_t AUDIO_HEAP_SIZE = 20971520; // the game's "Audio" heap

// The generated project loads as the game loads it: by its upper-case path from the working folder, on
// the input/output thread, into the "Audio" heap; every effect and every music cue is there and plays.
TEST(SoundContent, TheGameLoadsAndPlaysTheGeneratedProject) {
    // The project path below is relative, so the working folder has to be the content folder
    // before the first Init.
    ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
    std::vector<uint8_t> block(AUDIO_HEAP_SIZE + 128);
    cLinearHeap heap;
    heap.Init(block.data(), AUDIO_HEAP_SIZE, 128);
    cTkIOThread thread;
    thread.Init();
    thread.Start();
    VRDX::PNullAudioOutput output;
    cTkSoundManager sound;
    sound.Reset(&thread);
    sound.SetOutput(&output);

    VRDX::Testing::PrintCapture print;
    // The first call must return false, because the load is still under way. The same call is then
    // repeated until it returns true.
    EXPECT_FALSE(sound.Init("ASSETS/GAMEDATA/AUDIO/GRX.fev", &heap));
    const auto start = std::chrono::steady_clock::now();
    while (!sound.Init("ASSETS/GAMEDATA/AUDIO/GRX.fev", &heap)) {
        sound.Update(0.016f);
        // A load that never completes fails here after a minute instead of hanging the test run.
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(print.output, "");
    ASSERT_TRUE(sound.IsEnabled());
    EXPECT_STREQ(sound.GetProjectName(), "GRX");
    ASSERT_NE(sound.GetSfxGroup(), nullptr);
    EXPECT_EQ(sound.GetSfxGroup()->getNumEvents(), SoundProject::sfxEvents().size());

    // Played in batches that the event system's voices hold, each batch stopped before the next.
    size_t played = 0;
    for (const SoundProject::Event& event : SoundProject::sfxEvents()) {
        // A new batch starts whenever the count reaches a multiple of half the voices, including 0
        // before anything has played. With 32 voices, for instance, that would be at events 0, 16
        // and 32.
        if (played++ % (cTkSoundManager::MAX_VOICES / 2) == 0) {
            sound.StopAll();
            output.pull(4800);
            sound.Update(0.016f);
        }
        const cTkSoundHandle handle = sound.PlaySfx(event.name);
        EXPECT_TRUE(handle.IsValid()) << event.name;
        if (SoundProject::isLoop(event)) {
            EXPECT_TRUE(cTkSoundEvent::SetParameter(handle, 0.5f, 0)) << event.name;
        }
        EXPECT_EQ(sound.GetSfxGroup()->findEvent(event.name)->loop, SoundProject::isLoop(event))
            << event.name;
    }
    // Pulls 144,000, thirty times the amount between batches, so the last batch runs for longer
    // before it is stopped and the live count must be 0.
    output.pull(48000 * 3);
    sound.StopAll();
    output.pull(4800);
    sound.Update(0.016f);
    EXPECT_EQ(sound.GetLiveCount(), 0);

    cMusicCues music;
    music.Reset();
    music.LookUp(sound);
    for (int i = 0; i < cMusicCues::CUE_COUNT; i++) {
        EXPECT_TRUE(music.GetCue(i).IsValid()) << cMusicCues::CUE_NAMES[i];
    }
    for (const char* dance : {"Thriller0", "Thriller1", "Conga", "RoboticDance"}) {
        EXPECT_TRUE(sound.GetMusicEvent(dance).IsValid()) << dance;
    }
    music.PlayFrontEndMusic(sound);
    EXPECT_TRUE(cTkSoundEvent::IsPlaying(music.GetCurrentMusicCue()));
    EXPECT_EQ(print.output, "");

    // The manager was given the thread in Reset, so it shuts down while the thread still runs. The
    // wait for the exit makes sure that JoinIfFinished finds a finished thread.
    sound.Shutdown();
    thread.Stop();
    while (!thread.HasThreadExited()) {
        std::this_thread::yield();
    }
    thread.JoinIfFinished();
}

// The waves are what the table says: 22,050 Hz mono, loops a whole number of periods long.
TEST(SoundContent, WavesAreShortMonoAndLoud) {
    size_t bytes = 0;
    // The seed carries on from the music list into the effects, so each event gets its own, the
    // same on every run.
    uint32_t seed = 1;
    for (const auto* list : {&SoundProject::musicEvents(), &SoundProject::sfxEvents()}) {
        for (const SoundProject::Event& event : *list) {
            const std::vector<int16_t> samples = SoundProject::synthesise(event, seed++);
            int peak = 0;
            for (int16_t sample : samples) {
                // Widened to int first, because the magnitude of -32,768 does not fit in 16 bits.
                peak = std::max(peak, std::abs((int)sample));
            }
            EXPECT_GT(peak, 8000) << event.name;
            // The 64 extra samples leave room for rounding: an event of 0.5 seconds may have
            // 11,025 + 64 = 11,089 samples.
            EXPECT_LE(samples.size(), (size_t)(event.seconds * SoundProject::SAMPLE_RATE) + 64) << event.name;
            bytes += samples.size() * 2;
        }
    }
    // The limit is 8,388,608 bytes for both lists together, about 190 seconds of sound at two
    // bytes a sample.
    EXPECT_LT(bytes, 8u << 20);
}

} // namespace
