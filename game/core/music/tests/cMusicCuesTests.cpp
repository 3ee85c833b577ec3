#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <string>
#include <vector>

#include "heaps/cLinearHeap.h"
#include "game/core/music/cMusicCues.h"
#include "game/core/save/cProfile.h"
#include "platform/audio/PAudioOutput.h"
#include "platform/audio/PSoundSystem.h"
#include "testing/audio/SoundTestProject.h"
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundManager.h"

namespace {

namespace Testing = VRDX::Testing;

// The cues over a sound manager that has loaded the test project (no "Track7" in it) with a capture output.
class MusicCuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        heapBlock.resize((8u << 20) + 128);
        heap.Init(heapBlock.data(), 8u << 20, 128);
        sound.Reset(nullptr);
        sound.SetOutput(&capture);
        ASSERT_FALSE(sound.Init(project.projectPath.c_str(), &heap));
        ASSERT_TRUE(sound.Init(project.projectPath.c_str(), &heap));
        music.Reset();
        music.LookUp(sound);
    }
    void TearDown() override { sound.Shutdown(); }

    uint32_t BusyVoices() { return sound.GetEventSystem()->getBusyVoices(); }
    void Play(uint32_t frames) {
        capture.pull(frames);
        sound.Update(0.016f);
    }

    Testing::SoundTestProject project;
    std::vector<uint8_t> heapBlock;
    cLinearHeap heap;
    VRDX::PCaptureAudioOutput capture{48000};
    cTkSoundManager sound;
    cMusicCues music;
};

// Every cue the project has is bound, not started; the repeated names share one event.
TEST_F(MusicCuesTest, LookUpBindsTheCuesWithoutStartingThem) {
    for (int i = 0; i < cMusicCues::CUE_COUNT; i++) {
        EXPECT_EQ(music.GetCue(i).IsValid(), i != 7) << cMusicCues::CUE_NAMES[i];
        EXPECT_FALSE(cTkSoundEvent::IsPlaying(music.GetCue(i))) << i;
    }
    EXPECT_EQ(music.GetCue(8).Get()->GetEvent(), music.GetCue(10).Get()->GetEvent());
    EXPECT_EQ(music.GetCue(8).Get()->GetEvent(), music.GetCue(12).Get()->GetEvent());
    EXPECT_EQ(music.GetCue(9).Get()->GetEvent(), music.GetCue(13).Get()->GetEvent());
    EXPECT_NE(music.GetCue(8).Get()->GetEvent(), music.GetCue(9).Get()->GetEvent());
    EXPECT_EQ(sound.GetLiveCount(), 13);
    EXPECT_EQ(BusyVoices(), 0u);
    EXPECT_EQ(music.GetCurrentIndex(), -1);
    EXPECT_FALSE(music.GetCurrentMusicCue().IsValid());
}

// "Track8" sounds once (one voice at one voice's level) and leaves the current cue at entry 12; switching
// stops it and applies the profile's volumes.
TEST_F(MusicCuesTest, PlayMusicTrackStartsTheNamedCueAndStopsTheOthers) {
    music.PlayMusicTrack(sound, "Track8", 1.0f, 1.0f);
    EXPECT_EQ(music.GetCurrentIndex(), 12);
    EXPECT_STREQ(music.GetCurrentName(), "Track8");
    Play(4800);
    EXPECT_EQ(BusyVoices(), 1u);
    EXPECT_NEAR(Testing::channelRms(capture.getSamples(), 480, 4800), 0.5 / std::sqrt(2.0), 2e-3);
    EXPECT_TRUE(cTkSoundEvent::IsPlaying(music.GetCue(8)));

    music.PlayMusicTrack(sound, "Track3", 0.5f, 0.7f);
    EXPECT_EQ(music.GetCurrentIndex(), 3);
    EXPECT_FALSE(cTkSoundEvent::IsPlaying(music.GetCue(12)));
    EXPECT_TRUE(cTkSoundEvent::IsPlaying(music.GetCue(3)));
    EXPECT_FLOAT_EQ(cTkSoundEvent::GetVolume(music.GetCue(3)), 0.5f);
    EXPECT_FLOAT_EQ(sound.GetSfxVolume(), 0.7f);
    Play(1200);
    EXPECT_EQ(BusyVoices(), 1u);

    // The progress record's volumes.
    auto profile = std::make_unique<cProfile>();
    profile->SetMusicVolume(0.25f);
    profile->SetEffectsVolume(0.6f);
    music.PlayMusicTrack(sound, "Track5", *profile);
    EXPECT_EQ(music.GetCurrentIndex(), 5);
    EXPECT_FLOAT_EQ(cTkSoundEvent::GetVolume(music.GetCue(5)), 0.25f);
    EXPECT_FLOAT_EQ(sound.GetSfxVolume(), 0.6f);
}

// The music volume and the ducking scale act on the current cue alone, as their product.
TEST_F(MusicCuesTest, VolumeAndScaleApplyToTheCurrentCue) {
    sound.SetMusicScale(0.8f);
    music.PlayMusicTrack(sound, "Track2", 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(cTkSoundEvent::GetVolume(music.GetCurrentMusicCue()), 0.4f);
    sound.SetMusicScale(1.0f);
    EXPECT_FLOAT_EQ(cTkSoundEvent::GetVolume(music.GetCue(2)), 0.5f);
    sound.SetMusicVolume(0.25f);
    EXPECT_FLOAT_EQ(cTkSoundEvent::GetVolume(music.GetCue(2)), 0.25f);
    sound.SetMusicVolume(NAN);
    EXPECT_FLOAT_EQ(sound.GetMusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(cTkSoundEvent::GetVolume(music.GetCue(1)), 1.0f);
}

// A name the table does not hold stops every cue and becomes the current name; the front-end music then
// starts "Track0" again, and a second call leaves it playing as it is.
TEST_F(MusicCuesTest, UnknownNamesStopAllAndFrontEndMusicStartsOnce) {
    music.PlayFrontEndMusic(sound);
    EXPECT_EQ(music.GetCurrentIndex(), 0);
    Play(480);
    music.PlayFrontEndMusic(sound);
    EXPECT_EQ(BusyVoices(), 1u); // a restart would leave the old voice to drain
    Play(480);

    music.PlayMusicTrack(sound, "NoSuchTrack", 1.0f, 1.0f);
    EXPECT_STREQ(music.GetCurrentName(), "NoSuchTrack");
    EXPECT_EQ(music.GetCurrentIndex(), 0);
    EXPECT_FALSE(cTkSoundEvent::IsPlaying(music.GetCue(0)));
    Play(1200);
    EXPECT_EQ(BusyVoices(), 0u);

    music.PlayFrontEndMusic(sound);
    EXPECT_TRUE(cTkSoundEvent::IsPlaying(music.GetCue(0)));
    EXPECT_STREQ(music.GetCurrentName(), "Track0");
}

// A cue whose event the project lacks is skipped; a long name is cut to the field.
TEST_F(MusicCuesTest, MissingCuesAndLongNamesAreHarmless) {
    music.PlayMusicTrack(sound, "Track7", 1.0f, 1.0f);
    EXPECT_EQ(music.GetCurrentIndex(), -1);
    EXPECT_STREQ(music.GetCurrentName(), "Track7");
    Play(480);
    EXPECT_EQ(BusyVoices(), 0u);

    const std::string longName(100, 'T');
    music.PlayMusicTrack(sound, longName.c_str(), 1.0f, 1.0f);
    EXPECT_EQ(std::string(music.GetCurrentName()), longName.substr(0, cMusicCues::NAME_SIZE - 1));
    music.PlayMusicTrack(sound, nullptr, 1.0f, 1.0f);
    EXPECT_STREQ(music.GetCurrentName(), "");
}

// Without sound every cue is null and playing does nothing.
TEST(MusicCues, SilentSoundLeavesEveryCueNull) {
    VRDX::PNoAudioOutput none;
    cTkSoundManager sound;
    sound.Reset(nullptr);
    sound.SetOutput(&none);
    ASSERT_TRUE(sound.Init("Audio/GRX.fev", nullptr));
    cMusicCues music;
    music.Reset();
    music.LookUp(sound);
    for (int i = 0; i < cMusicCues::CUE_COUNT; i++) {
        EXPECT_FALSE(music.GetCue(i).IsValid());
    }
    music.PlayMusicTrack(sound, "Track0", 0.5f, 0.5f);
    music.PlayFrontEndMusic(sound);
    EXPECT_EQ(music.GetCurrentIndex(), -1);
    EXPECT_STREQ(music.GetCurrentName(), "Track0");
}

} // namespace
