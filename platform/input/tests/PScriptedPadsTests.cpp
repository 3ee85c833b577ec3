#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/input/PScriptedPads.h"
#include "platform/input/PSDLEvents.h"
#include "platform/input/PSDLPads.h"
#include "testing/input/VirtualPad.h"

using namespace VRDX;
using VRDX::Testing::pumpAll;

namespace {

class ScriptedPads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pump.isReady());
        ASSERT_TRUE(PSDLPads::start()) << SDL_GetError();
        pumpAll(pump);
    }
    void TearDown() override {
        pads.release();
        pumpAll(pump);
        PSDLPads::stop();
    }

    PSDLEventPump pump;
    PScriptedPads pads;
};

// The second user's pad alone: it is read as user 1 (its player index), never as user 0. Attached by its first
// set, it shows up at rest (SDL would take pressed triggers for resting ones) and then what was set, from the
// pump after the update; it holds its state until the next set, and is gone once released.
TEST_F(ScriptedPads, APadSetForAUserIsReadAsThatUserAfterThePump) {
    PPadState wanted;
    wanted.thumbLX = 20000;
    wanted.thumbLY = 32767;                     // full up
    wanted.thumbRY = -12000;
    wanted.rightTrigger = 255;
    wanted.buttons = PPadState::A | PPadState::DPAD_LEFT | PPadState::START;
    ASSERT_TRUE(pads.set(1, wanted)) << SDL_GetError();
    EXPECT_TRUE(pads.isAttached(1));
    EXPECT_FALSE(pads.isAttached(0));
    pumpAll(pump);
    PPadState state;
    EXPECT_FALSE(PSDLPads::getPadState(0, &state)) << "the first user has no pad";
    ASSERT_TRUE(PSDLPads::getPadState(1, &state));
    EXPECT_EQ(state.rightTrigger, 0) << "a new pad shows up at rest";
    EXPECT_EQ(state.buttons, 0);
    pads.update();
    pumpAll(pump);
    ASSERT_TRUE(PSDLPads::getPadState(1, &state));
    EXPECT_EQ(state.thumbLX, 20000);
    EXPECT_EQ(state.thumbLY, 32767);
    EXPECT_EQ(state.thumbRX, 0);
    EXPECT_EQ(state.thumbRY, -12000);
    EXPECT_EQ(state.leftTrigger, 0) << "a trigger left alone rests released";
    EXPECT_EQ(state.rightTrigger, 255);
    EXPECT_EQ(state.buttons, wanted.buttons);

    pumpAll(pump);
    ASSERT_TRUE(PSDLPads::getPadState(1, &state));
    EXPECT_EQ(state.thumbLX, 20000) << "a pad keeps its state between sets";

    ASSERT_TRUE(pads.set(1, PPadState()));
    pumpAll(pump);
    ASSERT_TRUE(PSDLPads::getPadState(1, &state));
    EXPECT_EQ(state.thumbLX, 0);
    EXPECT_EQ(state.rightTrigger, 0);
    EXPECT_EQ(state.buttons, 0);

    pads.release();
    EXPECT_FALSE(pads.isAttached(1));
    pumpAll(pump);
    EXPECT_FALSE(PSDLPads::getPadState(1, &state));
}

TEST_F(ScriptedPads, UsersBeyondTheFourAreRefused) {
    EXPECT_FALSE(pads.set(PSDLPads::USER_COUNT, PPadState()));
    EXPECT_FALSE(pads.isAttached(PSDLPads::USER_COUNT));
}

} // namespace
