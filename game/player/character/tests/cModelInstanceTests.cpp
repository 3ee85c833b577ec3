#include <gtest/gtest.h>

#include <string>

#include "engine/animation/PAnimationBlenderController.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "game/player/character/tests/cCharacterFixture.h"

using namespace VRDX;

namespace {

// Clips: 0 one second from 0 s, 1 two seconds from 1 s, 2 four seconds from 3 s, 3 one second from 7 s.
const char* const CLIPS = "0 30 one 1.0\n30 90 two 2.0\n90 210 four 4.0\n210 240 short 1.0";

} // namespace

// A one-network character (no torso root) taken into play at time 0.
class cModelInstanceTest : public cCharacterFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cCharacterFixture::SetUp());
        row = MakeAsset("WHOLE", NO_SPINE);
        ASSERT_TRUE(Assemble(&model, &row, CLIPS, 0, 0));
        ASSERT_EQ(model.GetNetworkCount(), 1);
        model.CreateAnimInstances();
        ASSERT_NE(model.GetNetwork(0)->instance, nullptr);
    }

    // The frame at time t: the game's update of the weights.
    void Frame(float t) {
        PTimeController::setGlobalTime(t);
        model.UpdateAnimation();
    }
    float Input(int32_t k) { return model.GetNetwork(0)->weightedBlender->getWeight((uint32_t)k); }
    const cAnimChannel& Channel(int32_t k) { return model.GetNetwork(0)->channels[k]; }

    cAssetEntry row;
    cModelInstance model;
};

TEST_F(cModelInstanceTest, AFullOneShotSilencesTheLoopsAndHalfAFadeSharesTheBlend) {
    ASSERT_TRUE(model.PlayAnimLoop(0, 1.0f, 0.0f, 0.0f));                 // channel 0
    ASSERT_TRUE(model.PlayAnimOnce(2, 1.0f, 1.0f, 0.0f, 0.0f));           // channel 1, fading in over 1 s
    Frame(0.5f);
    EXPECT_FLOAT_EQ(Input(0), 0.5f);
    EXPECT_FLOAT_EQ(Input(1), 0.5f);
    EXPECT_FLOAT_EQ(model.GetOneShotWeight(0), 0.5f);
    EXPECT_FALSE(model.IsOneShotDominant());
    Frame(1.0f);
    EXPECT_FLOAT_EQ(Input(0), 0.0f);
    EXPECT_FLOAT_EQ(Input(1), 1.0f);
    EXPECT_TRUE(model.IsOneShotDominant());
    // Without any weight every input is 0; a one-shot alone is normalised by its own weight.
    model.FadeOutAll(0.0f);
    Frame(1.1f);
    EXPECT_EQ(Input(0), 0.0f);
    EXPECT_EQ(Input(1), 0.0f);
    ASSERT_TRUE(model.PlayAnimOnce(2, 0.4f, 0.0f, 0.0f, 0.0f));
    Frame(1.2f);
    EXPECT_FLOAT_EQ(Input(0), 1.0f);
}

TEST_F(cModelInstanceTest, BlendedLoopsRunThroughTheirCyclesInTheSameTime) {
    ASSERT_TRUE(model.PlayAnimLoop(0, 1.0f, 0.0f, 0.0f));                 // 1 s
    ASSERT_TRUE(model.PlayAnimLoop(1, 1.0f, 0.0f, 0.0f));                 // 2 s
    Frame(0.25f);
    EXPECT_NEAR(Channel(0).mpController->GetSpeed(), 2.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(Channel(1).mpController->GetSpeed(), 4.0f / 3.0f, 1e-6f);
    // The speed change keeps the looping time where it was.
    const float before = Channel(1).mpController->GetTime();
    model.FadeOutAnim(0, 0.0f);
    Frame(0.25f);
    EXPECT_NEAR(Channel(1).mpController->GetSpeed(), 1.0f, 1e-6f);
    EXPECT_NEAR(Channel(1).mpController->GetTime(), before, 1e-6f);
}

// The new loop enters at the weighted mean phase of the loops playing, by their last current weights: a reset
// keeps a channel's current weight, so it counts for the new loop taking that channel.
TEST_F(cModelInstanceTest, ANewLoopEntersAtThePhaseOfTheLoopsPlaying) {
    const struct Case {
        float lastWeightOfNewChannel;
        float phase;
    } cases[] = {{0.0f, 1.0f}, {1.0f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastWeightOfNewChannel);
        model.FadeOutAll(0.0f);
        Frame(10.0f);
        ASSERT_TRUE(model.PlayAnimLoop(1, 1.0f, 0.0f, 0.0f));             // 2 s, channel 0
        if (c.lastWeightOfNewChannel > 0.0f) {
            ASSERT_TRUE(model.PlayAnimOnce(3, c.lastWeightOfNewChannel, 0.0f, 0.0f, 1.0f));   // channel 1
        }
        Frame(10.5f);
        model.FadeOutAnim(3, 0.0f);                                       // channel 1 free, its weight kept
        ASSERT_EQ(Channel(1).mMode, cAnimChannel::MODE_NONE);
        ASSERT_EQ(Channel(1).mCurrentWeight, c.lastWeightOfNewChannel);
        ASSERT_TRUE(model.PlayAnimLoop(2, 1.0f, 0.0f, 0.0f));             // 4 s, channel 1
        EXPECT_FLOAT_EQ(model.GetAnimTimeB(2, 0), c.phase);
        EXPECT_FLOAT_EQ(Channel(1).mpController->GetReferenceTime(), 10.5f);
    }
}

TEST_F(cModelInstanceTest, OneShotQueriesFollowTheChannelStates) {
    ASSERT_TRUE(model.PlayAnimOnce(0, 1.0f, 0.2f, 0.0f, 0.5f));           // 1 s, hold 0.5
    const struct Step {
        float time;
        uint32_t state;
        bool playing;
        bool reached;           // more than 0.2 s left
        float animTime;
    } steps[] = {
        {0.1f, cAnimChannel::STATE_FADE_IN, true, true, -1.0f},           // fading in: no time yet
        {0.5f, cAnimChannel::STATE_PLAYING, true, true, 0.5f},
        {0.85f, cAnimChannel::STATE_PLAYING, true, false, 0.85f},
        {1.2f, cAnimChannel::STATE_ENDED, true, false, 1.2f},             // the hold still plays
        {1.6f, cAnimChannel::STATE_FINISHED, false, false, -1.0f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.time);
        Frame(step.time);
        EXPECT_EQ(Channel(0).mState, step.state);
        EXPECT_EQ(model.IsAnimPlaying(0), step.playing);
        EXPECT_EQ(model.HasAnimReached(0, 0, 0.2f), step.reached);
        EXPECT_NEAR(model.GetAnimTime(0, 0), step.animTime, 1e-5f);
    }
    EXPECT_NEAR(model.GetAnimTimeB(0, 0), -1.0f, 0.0f);                   // finished: not counted
    EXPECT_FALSE(model.HasAnimReached(1, 0, 0.0f));                       // no such network
    model.ReleaseFinishedAnim(0);
    EXPECT_EQ(Channel(0).mMode, cAnimChannel::MODE_NONE);
}

TEST_F(cModelInstanceTest, StartsThatHaveNoClipOrNoChannelAreRefused) {
    EXPECT_FALSE(model.PlayAnimOnce(4, 1.0f, 0.0f, 0.0f, 0.0f));          // past the clip list
    EXPECT_FALSE(model.PlayAnimOnce(-1, 1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(model.PlayAnimLoop(4, 1.0f, 0.0f, 0.0f));
    for (int32_t id = 0; id < 4; ++id) {
        ASSERT_TRUE(model.PlayAnimOnce(id, 1.0f, 0.0f, 0.0f, 0.0f));
    }
    EXPECT_EQ(model.FindFreeChannel(0), cModelInstance::NO_CHANNEL);
    EXPECT_FALSE(model.PlayAnimOnce(1, 0.5f, 0.0f, 0.0f, 0.0f));
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(Channel(k).mAnimationId, (uint32_t)k);
        EXPECT_EQ(Channel(k).mWeight, 1.0f);
    }
    // A channel fading out is taken (reset first) for the next start.
    model.FadeOutAnim(2, 0.5f);
    EXPECT_TRUE(model.PlayAnimLoop(3, 0.5f, 0.0f, 0.0f));
    EXPECT_EQ(Channel(2).mAnimationId, 3u);
    EXPECT_EQ(Channel(2).mMode, cAnimChannel::MODE_LOOP);

    // Out of play (no network instance) a looping start waits: nothing starts.
    model.ReleaseAnimInstances();
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(Channel(k).mMode, cAnimChannel::MODE_NONE);
    }
    EXPECT_TRUE(model.PlayAnimLoop(0, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(Channel(0).mMode, cAnimChannel::MODE_NONE);
}

TEST_F(cModelInstanceTest, SyncAnimTimeChangesTheRateAndKeepsTheTime) {
    PTimeScaleOffsetController* scaled = model.GetNetwork(0)->scaleOffset;
    PTimeController::setGlobalTime(2.0f);
    const float before = scaled->getTime();
    model.SyncAnimTime(2.0f, 0);
    EXPECT_FLOAT_EQ(scaled->getTime(), before);
    PTimeController::setGlobalTime(3.0f);
    EXPECT_FLOAT_EQ(scaled->getTime(), before + 2.0f);
    model.SyncAnimTime(0.5f, 0);
    PTimeController::setGlobalTime(5.0f);
    EXPECT_FLOAT_EQ(scaled->getTime(), before + 3.0f);
    model.SyncAnimTime(3.0f, 1);                                          // no such network: nothing
    EXPECT_EQ(scaled->getScale(), 0.5f);
}

// The whole road: the channel clock picks the clip out of the long animation and the network poses the joint.
TEST_F(cModelInstanceTest, APlayingClipMovesTheJointsOverTime) {
    PNode* waist = model.GetNamedNode(cModelInstance::NODE_LOWER_BODY);
    ASSERT_NE(waist, nullptr);
    ASSERT_TRUE(model.PlayAnimLoop(2, 1.0f, 0.0f, 0.0f));                 // 3 s to 7 s of the animation
    float heights[2] = {};
    const float times[2] = {0.5f, 2.5f};
    for (int i = 0; i < 2; ++i) {
        Frame(times[i]);
        ASSERT_EQ(PScratchAllocator::get().newFrame(), PE_NO_ERROR);
        scene->updateAnimation();
        heights[i] = waist->getLocalMatrix().getCol(3).y;
    }
    // MP_Waist rises from 0 to 10 over the animation's 10 s: at 3.5 s and 5.5 s.
    EXPECT_NEAR(heights[0], 3.5f, 1e-3f);
    EXPECT_NEAR(heights[1], 5.5f, 1e-3f);
}
