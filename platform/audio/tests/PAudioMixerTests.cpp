#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/audio/PAudioMemory.h"
#include "platform/audio/PAudioMixer.h"

namespace VRDX {
namespace {

class AudioMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(memory.init(block.data(), block.size()));
        ASSERT_EQ(mixer.init(memory, 4), PE_NO_ERROR);
    }

    PMixStart command(uint32_t voice, const std::vector<int16_t>& samples, uint16_t channels = 1,
                      bool loop = false, double step = 1.0) {
        PMixStart start;
        start.voice = voice;
        start.sequence = nextSequence++;
        start.samples = samples.data();
        start.frames = (uint32_t)(samples.size() / channels);
        start.channels = channels;
        start.loop = loop;
        start.step = step;
        return start;
    }
    std::vector<float> render(uint32_t frames) {
        std::vector<float> out(2 * frames, 99.0f);
        mixer.render(out.data(), frames);
        return out;
    }
    static float level(int16_t sample, float gain = 1.0f) { return sample / 32768.0f * gain; }

    std::vector<uint8_t> block = std::vector<uint8_t>(64 * 1024);
    PAudioMemory memory;
    PAudioMixer mixer;
    uint32_t nextSequence = 1;
};

// Linear interpolation at the step, times the gain, to both sides; a one-shot ends after its last frame
// and reports its sequence.
TEST_F(AudioMixerTest, PlaysMonoAtItsStepAndReportsItsEnd) {
    const std::vector<int16_t> samples = {1000, 3000, -2000, 4000};
    struct Case {
        double step;
        float pitch;
        std::vector<float> expected; // in sample units, before the gain
    };
    const std::vector<Case> cases = {
        {1.0, 0.0f, {1000, 3000, -2000, 4000, 0, 0}},  {0.5, 0.0f, {1000, 2000, 3000, 500, -2000, 1000}},
        {0.5, 1.0f, {1000, 3000, -2000, 4000, 0, 0}}, // an octave up doubles the step
        {2.0, -1.0f, {1000, 3000, -2000, 4000, 0, 0}}, {2.0, 0.0f, {1000, -2000, 0, 0, 0, 0}},
    };
    uint32_t voice = 0;
    for (const Case& c : cases) {
        mixer.setGain(voice, 0.5f);
        mixer.setPitch(voice, c.pitch);
        const PMixStart start = command(voice, samples, 1, false, c.step);
        ASSERT_TRUE(mixer.start(start));
        EXPECT_FALSE(mixer.hasEnded(voice, start.sequence));
        const std::vector<float> out = render(6);
        for (size_t i = 0; i < c.expected.size(); i++) {
            EXPECT_FLOAT_EQ(out[2 * i], c.expected[i] / 32768.0f * 0.5f)
                << "step " << c.step << " frame " << i;
            EXPECT_FLOAT_EQ(out[2 * i + 1], out[2 * i]);
        }
        render(4);
        EXPECT_TRUE(mixer.hasEnded(voice, start.sequence)) << "step " << c.step;
        voice = (voice + 1) % 4;
    }
}

TEST_F(AudioMixerTest, LoopsStereoAndSumsVoicesWithinMinusOneToOne) {
    const std::vector<int16_t> stereo = {100, -100, 200, -200, 300, -300};
    const PMixStart loop = command(0, stereo, 2, true);
    ASSERT_TRUE(mixer.start(loop));
    std::vector<float> out = render(7);
    for (int i = 0; i < 7; i++) {
        EXPECT_FLOAT_EQ(out[2 * i], level(stereo[2 * (i % 3)]));
        EXPECT_FLOAT_EQ(out[2 * i + 1], level(stereo[2 * (i % 3) + 1]));
    }
    EXPECT_FALSE(mixer.hasEnded(0, loop.sequence));

    // Three loud voices sum past full scale; the output stays at the limit.
    const std::vector<int16_t> loud = {30000, -30000};
    mixer.stop(0, loop.sequence, true);
    for (uint32_t v = 1; v < 4; v++) {
        ASSERT_TRUE(mixer.start(command(v, loud, 1, true)));
    }
    out = render(2);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[2], -1.0f);
    EXPECT_TRUE(mixer.hasEnded(0, loop.sequence));
}

// A stop fades over 960 frames and then ends; an immediate one ends at once, also before the voice has
// sounded; a paused voice keeps its place, and a stop ends it at once.
TEST_F(AudioMixerTest, StopsFadePausesAndImmediateStops) {
    const std::vector<int16_t> flat(100, 16384);
    const PMixStart fading = command(0, flat, 1, true);
    ASSERT_TRUE(mixer.start(fading));
    render(10);
    mixer.stop(0, fading.sequence, false);
    std::vector<float> out = render(1000);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_NEAR(out[2 * 480], 0.25f, 1e-3f);
    for (int i = 1; i < 960; i++) {
        ASSERT_LT(out[2 * i], out[2 * (i - 1)]) << i;
    }
    for (int i = 960; i < 1000; i++) {
        ASSERT_EQ(out[2 * i], 0.0f) << i;
    }
    EXPECT_TRUE(mixer.hasEnded(0, fading.sequence));

    // The voice starts again after its faded stop at its full level, and holds it: no fade is left over.
    const PMixStart again = command(0, flat, 1, true);
    ASSERT_TRUE(mixer.start(again));
    out = render(2000);
    for (int i = 0; i < 2000; i++) {
        ASSERT_FLOAT_EQ(out[2 * i], 0.5f) << i;
    }
    EXPECT_FALSE(mixer.hasEnded(0, again.sequence));
    mixer.stop(0, again.sequence, true);

    const PMixStart never = command(1, flat);
    ASSERT_TRUE(mixer.start(never));
    mixer.stop(1, never.sequence, true);
    out = render(4);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_TRUE(mixer.hasEnded(1, never.sequence));

    const std::vector<int16_t> ramp = {0, 1000, 2000, 3000, 4000, 5000};
    const PMixStart paused = command(2, ramp);
    ASSERT_TRUE(mixer.start(paused));
    render(2);
    mixer.setPaused(2, true);
    EXPECT_EQ(render(3)[0], 0.0f);
    mixer.setPaused(2, false);
    EXPECT_FLOAT_EQ(render(1)[0], level(2000));
    mixer.setPaused(2, true);
    mixer.stop(2, paused.sequence, false);
    render(1);
    EXPECT_TRUE(mixer.hasEnded(2, paused.sequence));
}

// A stop names its playback: one left over from an earlier playback of the voice does nothing.
TEST_F(AudioMixerTest, StopOfAnEarlierPlaybackLeavesTheNewOne) {
    const std::vector<int16_t> flat(8, 8192);
    const PMixStart first = command(0, flat, 1, true);
    ASSERT_TRUE(mixer.start(first));
    mixer.stop(0, first.sequence, true);
    render(1);
    const PMixStart second = command(0, flat, 1, true);
    ASSERT_TRUE(mixer.start(second));
    EXPECT_FLOAT_EQ(render(4)[6], 0.25f);
    EXPECT_TRUE(mixer.hasEnded(0, first.sequence));
    EXPECT_FALSE(mixer.hasEnded(0, second.sequence));
}

TEST_F(AudioMixerTest, GainChangesRampAcrossOneRender) {
    const std::vector<int16_t> flat(8, 16384);
    ASSERT_TRUE(mixer.start(command(0, flat, 1, true)));
    render(4);
    mixer.setGain(0, 0.0f);
    const std::vector<float> out = render(4);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[2], 0.375f);
    EXPECT_FLOAT_EQ(out[6], 0.125f);
    EXPECT_FLOAT_EQ(render(2)[0], 0.0f);
}

// The ring holds twice the voices; a full ring refuses a start until the mixer has run.
TEST_F(AudioMixerTest, FullCommandRingRefusesStarts) {
    const std::vector<int16_t> flat(8, 1);
    for (int i = 0; i < 8; i++) {
        ASSERT_TRUE(mixer.start(command((uint32_t)i % 4, flat))) << i;
    }
    EXPECT_FALSE(mixer.start(command(0, flat)));
    render(1);
    EXPECT_TRUE(mixer.start(command(0, flat)));
    EXPECT_FALSE(mixer.start(command(4, flat)));
    EXPECT_EQ(mixer.getRenderedFrames(), 1u);
}

} // namespace
} // namespace VRDX
