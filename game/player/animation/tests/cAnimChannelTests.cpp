/*
 * Drives animation channels through a real clock object and checks mode, state and weight after
 * each step. Time moves only through the global animation time, which the clock reads because it
 * has no parent here; the elapsed time a channel sees is therefore set exactly. One test replays a
 * table of scenarios, each a run of evaluations and fade-outs on a fresh channel. The other looks
 * at what Start, Reset and ReleaseIfFinished do to the fields of the channel and its clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/animation/PTimeController.h"
#include "game/player/animation/cAnimChannel.h"
#include "game/player/animation/cTimeIntervalControllerOneShot.h"
#include "testing/animation/AnimationRecords.h"
#include "testing/database/RecordsTest.h"

using namespace VRDX;
using namespace VRDX::Testing;

namespace {

struct ChannelRecords {
    ChannelRecords() {
        // The engine's animation types go in first, then the clock, whose type record names
        // PTimeController's as its base.
        registerAnimationRecords();
        EXPECT_EQ(cTimeIntervalControllerOneShot::RegisterType(), PE_NO_ERROR);
    }
};

class AnimChannelTest : public RecordsTest<ChannelRecords> {
protected:
    AnimChannelTest() : RecordsTest("channel.vrdx") {}
    // The global time is static and outlives the fixture, so it goes back to 0 for the next test.
    void TearDown() override { PTimeController::setGlobalTime(0.0f); }
};

// Serves both as an input under test and as the mark for "not checked" in the steps, where it has
// to be found with isnan because NaN never equals itself.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr uint32_t LOOP = cAnimChannel::MODE_LOOP;
constexpr uint32_t ONCE = cAnimChannel::MODE_ONCE;
constexpr uint32_t NONE = cAnimChannel::MODE_NONE;
constexpr uint32_t FADE_IN = cAnimChannel::STATE_FADE_IN;
constexpr uint32_t PLAYING = cAnimChannel::STATE_PLAYING;
constexpr uint32_t FADE_OUT = cAnimChannel::STATE_FADE_OUT;
constexpr uint32_t ENDED = cAnimChannel::STATE_ENDED;
constexpr uint32_t FINISHED = cAnimChannel::STATE_FINISHED;
constexpr uint32_t IDLE = cAnimChannel::STATE_IDLE;

// One step at elapsed time e: an evaluation (EV) or a fade-out with that blend time (NAN_FADE: NaN), then the
// mode and state the channel holds and, where given, the evaluation's weight, the length and the fade end.
constexpr float EV = -100.0f;
constexpr float NAN_FADE = -200.0f;

// Fields left out stay NaN and go unchecked. The initializers are positional, so a fade-out step
// writes NaN for the weight in order to reach the length and the fade end.
struct Step {
    float e;
    float fade;
    uint32_t mode;
    uint32_t state;
    float weight = NaN;
    float length = NaN;
    float fadeEnd = NaN;
};

// The steps of a case run in order on one channel, so each starts from the state the previous one
// left.
struct Case {
    const char* what;
    uint32_t mode;
    float length;
    float blendIn;
    float blendOut;
    float hold;
    std::vector<Step> steps;
};

// The clip starts at 2 s of the animation; the channel starts at parent time 10 with weight 0.8. Times are
// binary fractions, so elapsed times are exact.
constexpr float CLIP_START = 2.0f;
constexpr float START_TIME = 10.0f;
// Not 1, so a weight that missed this factor would show. It is no binary fraction either, so
// weights are compared within 1e-5.
constexpr float W = 0.8f;

TEST_F(AnimChannelTest, ChannelsFadePlayHoldAndFree) {
    // The less obvious rows: a clip of length 1 with blend-out 0.5 is due to fade out at 0.5, so
    // it leaves a blend-in of 0.75 early and plays at full weight. Fading a held one-shot at 1.5
    // gives a blend-out of 1 - 1.5 = -0.5 and a fade end of 1, already past, so the next
    // evaluation frees it. A loop at e = -1.5 is lifted by its length to -0.5 and parks.
    const Case cases[] = {
        {"blend-in 0 plays at once", LOOP, 1, 0, 0, 0, {{0, EV, LOOP, PLAYING, W}}},
        {"blend-in 1e-10 stays in fade-in at 0", ONCE, 1, 1e-10f, 0.25f, 0, {{0, EV, ONCE, FADE_IN, 0}}},
        {"fade-in weight grows", LOOP, 2, 0.5f, 0.5f, 0,
         {{0.25f, EV, LOOP, FADE_IN, W / 2}, {0.5f, EV, LOOP, PLAYING, W}}},
        {"a short clip plays once its fade-out is due", LOOP, 1, 0.75f, 0.5f, 0, {{0.5f, EV, LOOP, PLAYING, W}}},
        {"one-shot, hold 0", ONCE, 1, 0, 0.25f, 0,
         {{0.5f, EV, ONCE, PLAYING, W}, {0.875f, EV, ONCE, FADE_OUT, W / 2}, {1, EV, NONE, IDLE, 0}}},
        {"one-shot, hold 0.5", ONCE, 1, 0, 0.25f, 0.5f,
         {{0.5f, EV, ONCE, PLAYING, W},
          {0.875f, EV, ONCE, FADE_OUT, W / 2},
          {1, EV, ONCE, ENDED, W},
          {1.5f, EV, ONCE, FINISHED, W},
          {3, EV, ONCE, FINISHED, W}}},
        {"one evaluation passes several states", ONCE, 1, 0.5f, 0.25f, 0.5f, {{1.25f, EV, ONCE, ENDED, W}}},
        {"blend-out 0 with a hold stands on the last frame", ONCE, 1, 0, 0, 0.5f,
         {{0.5f, EV, ONCE, PLAYING, W}, {1, EV, ONCE, ENDED, W}}},
        {"fade-out 0.25 at 0.25 cuts the one-shot", ONCE, 1, 0, 0.25f, 0.5f,
         {{0.25f, EV, ONCE, PLAYING, W},
          {0.25f, 0.25f, ONCE, FADE_OUT, NaN, 0.5f, 0.5f},
          {0.375f, EV, ONCE, FADE_OUT, W / 2},
          {0.5f, EV, NONE, IDLE, 0}}},
        {"fade-out 0.25 at 0.875 ends with the clip", ONCE, 1, 0, 0.0625f, 0,
         {{0.875f, EV, ONCE, PLAYING, W},
          {0.875f, 0.25f, ONCE, FADE_OUT, NaN, 1, 1},
          {0.9375f, EV, ONCE, FADE_OUT, W / 2},
          {1, EV, NONE, IDLE, 0}}},
        {"fading a one-shot in fade-out changes nothing", ONCE, 1, 0, 0.5f, 0,
         {{0.75f, EV, ONCE, FADE_OUT, W / 2}, {0.75f, 0.125f, ONCE, FADE_OUT, NaN, 1, 1}}},
        {"fading a held one-shot frees it at the clip's end", ONCE, 1, 0, 0, 1,
         {{1.5f, EV, ONCE, ENDED, W}, {1.5f, 0.25f, ONCE, ENDED, NaN, 1, 1}, {1.5f, EV, NONE, IDLE, 0}}},
        {"fading a finished one-shot frees it", ONCE, 1, 0, 0, 0.5f,
         {{2, EV, ONCE, FINISHED, W}, {2, 0.25f, NONE, IDLE}}},
        {"a loop fades from playing", LOOP, 1, 0, 0, 0,
         {{0.5f, EV, LOOP, PLAYING, W},
          {0.5f, 0.25f, LOOP, FADE_OUT, NaN, 1, 0.75f},
          {0.625f, EV, LOOP, FADE_OUT, W / 2},
          {0.75f, EV, NONE, IDLE, 0}}},
        {"fading a loop in fade-out changes nothing", LOOP, 1, 0, 0, 0,
         {{0.5f, 0.25f, LOOP, FADE_OUT}, {0.625f, 0.125f, LOOP, FADE_OUT, NaN, 1, 0.75f}}},
        {"fade-out 0 frees whatever the state", LOOP, 1, 0, 0, 0,
         {{0.5f, 0.25f, LOOP, FADE_OUT}, {0.625f, 0, NONE, IDLE}}},
        {"a NaN fade-out frees", ONCE, 1, 0, 0, 0, {{0.5f, EV, ONCE, PLAYING, W}, {0.5f, NAN_FADE, NONE, IDLE}}},
        // The clock's local time wraps a parent time before the start mark once by the range: the elapsed time
        // turns negative only further back than the clip's length.
        {"before its start a loop parks, kept", LOOP, 1, 0, 0, 0,
         {{-1.5f, EV, LOOP, IDLE, 0}, {-1.5f, 0.25f, LOOP, IDLE}, {-1.5f, 0, NONE, IDLE}}},
        {"before its start a one-shot parks", ONCE, 1, 0.25f, 0.25f, 0, {{-1.25f, EV, ONCE, IDLE, 0}}},
        {"a loop runs on past its length", LOOP, 1, 0, 0, 0, {{7.5f, EV, LOOP, PLAYING, W}}},
    };
    // One clock serves all cases, because each Start primes it anew and nothing carries over.
    cTimeIntervalControllerOneShot* clock = make<cTimeIntervalControllerOneShot>("clock");
    for (const Case& k : cases) {
        cAnimChannel channel;
        // Set before Start, which takes the current time as the clock's start mark.
        PTimeController::setGlobalTime(START_TIME);
        ASSERT_TRUE(channel.Start(7, CLIP_START, k.length, clock, k.mode, W, k.blendIn, k.blendOut, k.hold));
        int n = 0;
        for (const Step& s : k.steps) {
            SCOPED_TRACE(testing::Message() << k.what << ", step " << n++ << " at " << s.e);
            // Without a parent the clock's local time is 2 + (T - 10), and the channel subtracts
            // the clip start of 2, which leaves s.e for times from the start mark on.
            PTimeController::setGlobalTime(START_TIME + s.e);
            float weight = NaN;
            if (s.fade == EV) {
                weight = channel.Evaluate();
                EXPECT_EQ(channel.mCurrentWeight, weight);
            } else {
                channel.FadeOut(s.fade == NAN_FADE ? NaN : s.fade);
            }
            EXPECT_EQ(channel.mMode, s.mode);
            EXPECT_EQ(channel.mState, s.state);
            if (!std::isnan(s.weight) && s.fade == EV) {
                EXPECT_NEAR(weight, s.weight, 1e-5f);
            }
            if (!std::isnan(s.length)) {
                EXPECT_NEAR(channel.mLength, s.length, 1e-5f);
            }
            if (!std::isnan(s.fadeEnd)) {
                EXPECT_NEAR(channel.mFadeEnd, s.fadeEnd, 1e-5f);
            }
            // A freed channel has lost its clip id and target weight; a parked one is idle too,
            // but keeps its mode and id and so takes the other branch.
            if (s.mode == NONE) {
                EXPECT_EQ(channel.mAnimationId, 0u);
                EXPECT_EQ(channel.mWeight, 0.0f);
            } else {
                EXPECT_EQ(channel.mAnimationId, 7u);
            }
        }
    }
}

TEST_F(AnimChannelTest, StartPrimesTheClockAndFitsTheBlendTimes) {
    cTimeIntervalControllerOneShot* clock = make<cTimeIntervalControllerOneShot>("clock");
    cAnimChannel channel;
    PTimeController::setGlobalTime(4.0f);
    // Leaves a speed other than 1 on the clock, so the checks below show that Start resets it.
    clock->SetSpeed(3.0f);
    ASSERT_TRUE(channel.Start(3, 1.5f, 2.0f, clock, ONCE, 0.5f, 5.0f, NaN, 0.25f));
    EXPECT_TRUE(clock->IsOneShot());
    EXPECT_EQ(clock->GetLocalBase(), 1.5f);
    EXPECT_EQ(clock->GetLocalRange(), 2.0f);
    EXPECT_EQ(clock->GetStartMark(), 4.0f);
    EXPECT_EQ(clock->GetReferenceTime(), 4.0f);
    EXPECT_EQ(clock->GetSpeed(), 1.0f);
    EXPECT_EQ(channel.mBlendIn, 2.0f) << "longer than the clip: the length";
    EXPECT_EQ(channel.mBlendOut, 2.0f) << "NaN: the length";
    EXPECT_EQ(channel.mFadeEnd, 2.0f);
    EXPECT_EQ(channel.mState, FADE_IN);
    EXPECT_TRUE(channel.IsPlaying());

    // Elapsed times: the clamped one never below 0, the unclamped one runs on.
    PTimeController::setGlobalTime(4.5f);
    EXPECT_EQ(channel.GetElapsed(), 0.5f);
    EXPECT_EQ(channel.GetUnclampedElapsed(), 0.5f);
    // Past the clip's length of 2 the clamped time still runs on, as it has no clamp at the end:
    // both elapsed times are 7 - 4 = 3.
    PTimeController::setGlobalTime(7.0f);
    EXPECT_EQ(channel.GetElapsed(), 3.0f);
    EXPECT_EQ(channel.GetUnclampedElapsed(), 3.0f);

    // A loop start over a one-shot clock: looping again.
    ASSERT_TRUE(channel.Start(4, 0.0f, 1.0f, clock, LOOP, 1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(clock->IsOneShot());

    // A null clock is taken; reset keeps the clip and the current weight.
    channel.mCurrentWeight = 0.25f;
    ASSERT_TRUE(channel.Start(5, 1.0f, 2.0f, nullptr, LOOP, 1.0f, 0.0f, 0.0f, 0.0f));
    channel.Reset();
    EXPECT_EQ(channel.mMode, NONE);
    EXPECT_EQ(channel.mState, IDLE);
    EXPECT_EQ(channel.mClipStart, 1.0f);
    EXPECT_EQ(channel.mLength, 2.0f);
    EXPECT_EQ(channel.mCurrentWeight, 0.25f);
    EXPECT_FALSE(channel.IsPlaying());
    EXPECT_EQ(channel.Evaluate(), 0.0f) << "a free channel weighs nothing";

    // Only a finished channel is released.
    channel.mMode = ONCE;
    channel.mState = ENDED;
    channel.ReleaseIfFinished();
    EXPECT_EQ(channel.mMode, ONCE);
    channel.mState = FINISHED;
    EXPECT_FALSE(channel.IsPlaying());
    channel.ReleaseIfFinished();
    EXPECT_EQ(channel.mMode, NONE);
}

} // namespace
