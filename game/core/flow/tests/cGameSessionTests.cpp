/*
 * Drives a whole session through its messages and checks the state it lands in, the rules phase,
 * and what reaches the screen manager and the call log. The tests share the fixture's session, and
 * most steps depend on the state left by the step before, so their order matters. The last test
 * binds a recording context and three text links to the animation viewer, then compares the exact
 * sequence of calls one update makes.
 */
#include "game/core/flow/tests/RulesFixture.h"

namespace {

using SessionTest = RulesFixture;

TEST_F(SessionTest, BootFrontEndPlayAndBack) {
    EXPECT_EQ(session->GetCurrentStateId(), cGameSession::BOOT_ID);
    session->HandleMessage(3, 0);                           // the session swallows 3, even in boot
    EXPECT_EQ(session->GetCurrentStateId(), cGameSession::BOOT_ID);
    // One update is enough to leave boot for the front end; no message is needed.
    session->Update(0.016f);
    EXPECT_EQ(session->GetCurrentStateId(), cGameSession::FRONT_END_ID);
    EXPECT_EQ(session->GetFrontEnd().IsActive(), 1);

    session->HandleMessage(2, 0);                           // not in play: nothing
    session->HandleMessage(3, 0);
    EXPECT_EQ(session->GetCurrentStateId(), cGameSession::FRONT_END_ID);

    session->HandleMessage(1, 0);
    EXPECT_EQ(session->GetCurrentStateId(), cGameSession::IN_GAME_ID);
    EXPECT_EQ(session->GetRulesPhase(), cGameRulesBase::PHASE_INTRO);
    EXPECT_EQ(log.Starting("PlayerPool").front(), "PlayerPool Clear");     // the level start ran
    EXPECT_EQ(levelInProgress, 1);

    session->HandleMessage(2, 0);
    EXPECT_EQ(session->GetCurrentStateId(), cGameSession::FRONT_END_ID);

    // Every entry restarts the rules from their intro.
    session->HandleMessage(1, 0);
    // Lets a second pass in play, so that a phase timer carried over from the first entry would
    // show up as non-zero after the second.
    session->Update(1.0f);
    session->HandleMessage(2, 0);
    session->HandleMessage(1, 0);
    EXPECT_EQ(Rules().GetPhaseTimer(), 0.0f);
    EXPECT_EQ(session->GetRulesPhase(), cGameRulesBase::PHASE_INTRO);
}

// Hands message 3 to the state directly, because the session swallows it when it arrives through
// its own HandleMessage.
TEST_F(SessionTest, BootStateMovesOnItsOwnMessage) {
    session->GetCurrentState()->HandleMessage(3, 0);
    EXPECT_EQ(session->GetCurrentStateId(), cGameSession::FRONT_END_ID);
}

TEST_F(SessionTest, PauseByteAndMessagesWhilePaused) {
    EnterPlay();
    // Message 10 carries the address of a byte, not a value. Zero pauses, and both 1 and 0x80
    // resume, so the byte must not be compared with 1 or masked to its lowest bit.
    const uint8_t pause = 0, resume = 1, resumeToo = 0x80;
    session->HandleMessage(10, (uintptr_t)&pause);
    EXPECT_TRUE(session->IsPaused());
    session->HandleMessage(10, (uintptr_t)&resume);
    EXPECT_FALSE(session->IsPaused());
    session->HandleMessage(10, (uintptr_t)&pause);
    session->HandleMessage(10, (uintptr_t)&resumeToo);
    EXPECT_FALSE(session->IsPaused());

    // Paused, messages still reach the rules: 41 asks for the next tutorial.
    session->HandleMessage(10, (uintptr_t)&pause);
    session->HandleMessage(41, 0);
    EXPECT_TRUE(tweak::bNextTutorial.GetBool());
    EXPECT_TRUE(session->IsPaused());

    // 4 goes to the screen manager as 2, param unchanged.
    screen.messages.clear();
    session->HandleMessage(4, 1234);
    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0].id, 2u);
    EXPECT_EQ(screen.messages[0].param, 1234u);
}

// A viewer state that nothing fills stays still; with slots it steps through them.
class cRecordingViewerContext final : public cAnimViewerContext {
public:
    explicit cRecordingViewerContext(cCallLog& log) : mLog(log) {}
    void UpdateWorld(float dt) override { mLog.Add("UpdateWorld", dt); }
    // At most one action counts as pressed, and it stays pressed for every update until the test
    // changes it.
    bool IsActionPressed(int32_t action) override { return action == pressed; }
    int32_t GetAnimationCount(void*) override { return 3; }
    void FadeOut(void* model, int32_t animation, float time) override { mLog.Add("FadeOut", model, animation, time); }
    void PlayLooped(void* model, int32_t animation, float rate) override {
        mLog.Add("PlayLooped", model, animation, rate);
    }
    void SyncTime(void* model) override { mLog.Add("SyncTime", model); }
    void UpdateModel(void* model) override { mLog.Add("UpdateModel", model); }
    void SetPosition(void* model, float x, float height) override { mLog.Add("SetPosition", model, x, height); }
    void RenderScene() override { mLog.Add("RenderScene"); }
    int32_t pressed = -1;

private:
    cCallLog& mLog;
};

TEST_F(SessionTest, AnimationViewerSteps) {
    cRecordingViewerContext viewerContext(log);
    cRecordingText texts[3];
    cUITextLink* textPointers[3] = {&texts[0], &texts[1], &texts[2]};
    cAnimViewerState& viewer = session->GetAnimViewer();
    viewer.Bind(&viewerContext, textPointers);
    viewer.Update(0.1f);
    EXPECT_EQ(log.Joined(), "UpdateWorld 0.1\n");

    // The viewer gets models as untyped pointers, so two ints serve as distinct addresses; the
    // labels give them readable names in the log.
    int models[2] = {};
    log.Label(&models[0], "modelA");
    log.Label(&models[1], "modelB");
    ASSERT_TRUE(viewer.AddSlot({u"Hero", 0, nullptr, &models[0], 0}));
    ASSERT_TRUE(viewer.AddSlot({u"Crate", 1, &models[1], nullptr, 0}));
    log.Clear();
    // Hero starts at animation 0 of 3, so one step down wraps to 2. Crate is not selected and is
    // put at height 1e+06, out of view, while modelA stays at 0.
    viewerContext.pressed = 21;                             // down: the animation before, wrapping
    viewer.Update(0.1f);
    EXPECT_EQ(viewer.GetSlot(0).animation, 2);
    EXPECT_EQ(log.Joined(), "UpdateWorld 0.1\nFadeOut modelA -1 0\nPlayLooped modelA 2 1\nSyncTime modelA\n"
                            "UpdateModel modelA\nSetPosition modelA 0 0\nSetPosition modelB 0 1e+06\n");
    EXPECT_EQ(std::u16string(texts[2].text), u"Animation 2");
    // Slot 0 of 2 is selected, so one step left gives 1. Crate has no animated model, hence the
    // fixed text in place of an animation number.
    viewerContext.pressed = 18;                             // left: wraps to the last slot
    viewer.Update(0.1f);
    EXPECT_EQ(viewer.GetSelected(), 1);
    EXPECT_EQ(std::u16string(texts[1].text), u"Crate");
    EXPECT_EQ(std::u16string(texts[2].text), u"No Animation");
}

} // namespace
