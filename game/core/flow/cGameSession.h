#pragma once

#include <cstdint>

#include "game/core/flow/cGameRules.h"
#include "game/core/flow/cStateMachine.h"

class cUITextLink;
class cUIImageLink;

// What the animation viewer shows in one slot.
struct cAnimViewerSlot {
    const char16_t* name = nullptr;
    int32_t kind = 0;                           // 0 a model instance with animations, 1 a model object
    void* modelObject = nullptr;
    void* modelInstance = nullptr;
    int32_t animation = 0;                      // the chosen animation
};

// What the animation viewer works with: the world update, the first pad and the slots' models. Nothing
// in the game fills the viewer's slots.
class cAnimViewerContext {
public:
    virtual void UpdateWorld(float dt) = 0;
    virtual bool IsActionPressed(int32_t action) = 0;
    virtual int32_t GetAnimationCount(void* modelInstance) = 0;
    virtual void FadeOut(void* modelInstance, int32_t animation, float time) = 0;
    virtual void PlayLooped(void* modelInstance, int32_t animation, float rate) = 0;
    virtual void SyncTime(void* modelInstance) = 0;
    virtual void UpdateModel(void* modelInstance) = 0;
    virtual void SetPosition(void* model, float x, float height) = 0;
    virtual void RenderScene() = 0;
    virtual ~cAnimViewerContext() = default;
};

// The first state: its first frame moves the session to the front end.
class cSessionBootState : public cState {
public:
    void Update(float dt) override;
    void HandleMessage(uint32_t message, uintptr_t param) override;
};

// Play: owns the rules machine and starts it afresh on every entry.
class cInGameState : public cState {
public:
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;
    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Shutdown() override;
    void Render() override;

    cGameRulesMachine& GetRulesMachine() { return mRules; }

private:
    cGameRulesMachine mRules;
};

// Between games: the screen manager alone updates and draws the menus.
class cSessionFrontEndState : public cState {
public:
    void Init() override;
    void Enter(cState* previous, uintptr_t param) override;
    void HandleMessage(uint32_t message, uintptr_t param) override;

    void BindTexts(cUITextLink* first, cUITextLink* second) {
        mpTexts[0] = first;
        mpTexts[1] = second;
    }
    int32_t IsActive() const { return mActive; }

private:
    cUITextLink* mpTexts[2] = {};
    int32_t mActive = 0;
};

// A debug viewer of character animations; no transition of the game leads to it.
class cAnimViewerState : public cState {
public:
    static constexpr int SLOT_COUNT = 32;

    void Init() override;
    void Update(float dt) override;
    void Render() override;

    void Bind(cAnimViewerContext* context, cUITextLink* texts[3]);
    // Adds a slot; false when all 32 are taken.
    bool AddSlot(const cAnimViewerSlot& slot);
    int32_t GetSelected() const { return mSelected; }
    const cAnimViewerSlot& GetSlot(int i) const { return mSlots[i]; }

private:
    cAnimViewerContext* mpContext = nullptr;
    cUITextLink* mpTexts[3] = {};
    cAnimViewerSlot mSlots[SLOT_COUNT];
    int32_t mSelected = 0;
    int32_t mSlotCount = 0;
    int32_t mAnimationInPlay = -1;
};

/*
===============================================================================

    cGameSession

    The top-level flow of the game: between games (the front end) or in
    play (the rules run), and the pause switch. The world's objects and
    the user interface send it the game's messages. States in table order:
    boot (initial), in game, animation viewer, front end.

        session.Bind(rulesBinding);
        session.Attach(screenManager);
        session.Begin();                        // Start with the boot state
        session.Update(dt);                     // first frame: to the front end
        session.HandleMessage(cSessionMessages::MSG_START_GAME, 0);

    Messages: 3 does nothing; 4 goes to the screen manager as 2; 10 pauses
    when the byte at param is 0 and resumes otherwise; the rest go to the
    current state. In play, 2 returns to the front end and every other
    message reaches the rules machine; in the front end, 1 starts play.

===============================================================================
*/
class cGameSession : public cStateMachine {
public:
    static constexpr uint64_t BOOT_ID = cStateMachine::MakeStateId("cSessionBootState");
    static constexpr uint64_t IN_GAME_ID = cStateMachine::MakeStateId("cInGameState");
    static constexpr uint64_t ANIM_VIEWER_ID = cStateMachine::MakeStateId("cAnimViewerState");
    static constexpr uint64_t FRONT_END_ID = cStateMachine::MakeStateId("cSessionFrontEndState");

    // The rules' binding; the session names itself as their session.
    void Bind(const cGameRulesBinding& binding);
    // The screen manager; clears the pause. True.
    bool Attach(cStateMachine* screen);
    void Begin() { Start(mTable, BOOT_ID); }

    void HandleMessage(uint32_t message, uintptr_t param) override;

    bool IsPaused() const { return mPaused != 0; }
    int32_t GetRulesPhase() { return mInGame.GetRulesMachine().GetRules().GetPhase(); }

    cInGameState& GetInGame() { return mInGame; }
    cSessionFrontEndState& GetFrontEnd() { return mFrontEnd; }
    cAnimViewerState& GetAnimViewer() { return mAnimViewer; }

private:
    uint8_t mPaused = 0;
    cSessionBootState mBoot;
    cInGameState mInGame;
    cAnimViewerState mAnimViewer;
    cSessionFrontEndState mFrontEnd;
    cStateMachine* mpScreen = nullptr;
    cStateTableRow mTable[5] = {{BOOT_ID, &mBoot, 0},
                                {IN_GAME_ID, &mInGame, 0},
                                {ANIM_VIEWER_ID, &mAnimViewer, 0},
                                {FRONT_END_ID, &mFrontEnd, 0},
                                {0, nullptr, 0}};
};
