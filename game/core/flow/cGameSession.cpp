/*
 * Runs the top level of the game as a state machine: boot moves to the front end, the front end to
 * play on a start message, and play back to the front end on a leave message. The in-game state
 * wraps a second machine that holds the rules, started on entry and then fed the frame updates,
 * renders and other messages that reach the state. HUD data travels the other way, from the
 * session to the attached screen machine. The animation viewer stands apart from this loop and
 * works on slots added after its Init, through a context bound beforehand.
 */
#include "game/core/flow/cGameSession.h"

#include <cstdio>

#include "game/core/services/cUIRoles.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/core/vocabulary/cSessionMessages.h"

namespace {

const int32_t ACTION_LEFT = 18;
const int32_t ACTION_RIGHT = 19;
const int32_t ACTION_UP = 20;
const int32_t ACTION_DOWN = 21;

// Unselected models are not hidden but moved this far up, out of view, so changing the selection
// only swaps heights.
const float VIEW_HEIGHT = 0.0f;
const float AWAY_HEIGHT = 1000000.0f;

// A UTF-16 copy of short ASCII text for a widget.
void SetAsciiText(cUITextLink* text, const char* ascii) {
    // Zero-filled and written up to index 30 at most, so a terminator always remains; longer text
    // is cut. The cast through uint8_t stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    char16_t units[32] = {};
    for (int i = 0; i < 31 && ascii[i] != 0; i++) {
        units[i] = (char16_t)(uint8_t)ascii[i];
    }
    text->SetText(units);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// cGameSession

void cGameSession::Bind(const cGameRulesBinding& binding) {
    // The caller's binding is const, so a copy is changed; whatever session it named is replaced
    // by this one.
    cGameRulesBinding own = binding;
    own.session = this;
    mInGame.GetRulesMachine().Bind(own);
}

bool cGameSession::Attach(cStateMachine* screen) {
    mpScreen = screen;
    mPaused = 0;
    return true;
}

void cGameSession::HandleMessage(uint32_t message, uintptr_t param) {
    switch (message) {
    // The boot state sends this to its owner after asking for the front end; ending it here keeps
    // it from the base machine's handler.
    case cSessionMessages::MSG_BOOT:
        break;
    case cSessionMessages::MSG_HUD:
        // HUD records that arrive before Attach are dropped.
        if (mpScreen != nullptr) {
            mpScreen->HandleMessage(cScreenMessages::MSG_HUD, param);
        }
        break;
    case cSessionMessages::MSG_PAUSE:
        // The param is the address of a byte, read without a null check, and its sense is
        // inverted: 0 pauses, anything else resumes.
        mPaused = *(const uint8_t*)param == 0 ? 1 : 0;
        break;
    default:
        cStateMachine::HandleMessage(message, param);
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Boot

void cSessionBootState::Update(float) {
    HandleMessage(cSessionMessages::MSG_BOOT, 0);
}

void cSessionBootState::HandleMessage(uint32_t message, uintptr_t) {
    if (message == cSessionMessages::MSG_BOOT) {
        ChangeState(cGameSession::FRONT_END_ID, 0, false);
        GetOwner()->HandleMessage(cSessionMessages::MSG_BOOT, 0);
    }
}

// ---------------------------------------------------------------------------------------------------------
// In game

void cInGameState::Enter(cState*, uintptr_t) {
    mRules.StartRules();
}

void cInGameState::Update(float dt) {
    mRules.Update(dt);
}

void cInGameState::HandleMessage(uint32_t message, uintptr_t param) {
    // Caught before the rules machine, which therefore never sees the leave message.
    if (message == cSessionMessages::MSG_LEAVE_PLAY) {
        ChangeState(cGameSession::FRONT_END_ID, 0, false);
        return;
    }
    mRules.HandleMessage(message, param);
}

void cInGameState::Shutdown() {
    mRules.Shutdown();
}

void cInGameState::Render() {
    mRules.Render();
}

// ---------------------------------------------------------------------------------------------------------
// Front end

void cSessionFrontEndState::Init() {
    mActive = 0;
    for (cUITextLink* text : mpTexts) {
        if (text != nullptr) {
            text->Reset();
        }
    }
}

void cSessionFrontEndState::Enter(cState*, uintptr_t) {
    mActive = 1;
}

void cSessionFrontEndState::HandleMessage(uint32_t message, uintptr_t) {
    if (message == cSessionMessages::MSG_START_GAME) {
        ChangeState(cGameSession::IN_GAME_ID, 0, false);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Animation viewer

void cAnimViewerState::Bind(cAnimViewerContext* context, cUITextLink* texts[3]) {
    // Only the pointers are kept, so the context and widgets must outlive their use here. The
    // array must hold three entries, though each may be null.
    mpContext = context;
    for (int i = 0; i < 3; i++) {
        mpTexts[i] = texts[i];
    }
}

bool cAnimViewerState::AddSlot(const cAnimViewerSlot& slot) {
    // A full table refuses the slot and stays unchanged.
    if (mSlotCount >= SLOT_COUNT) {
        return false;
    }
    mSlots[mSlotCount++] = slot;
    return true;
}

void cAnimViewerState::Init() {
    if (mpTexts[0] != nullptr) {
        mpTexts[0]->Reset();
    }
    mSelected = 0;
    // Empties the table, so slots have to be added after Init.
    mSlotCount = 0;
}

void cAnimViewerState::Update(float dt) {
    if (mpContext == nullptr) {
        return;
    }
    cAnimViewerContext& context = *mpContext;
    context.UpdateWorld(dt);
    // The world still advances with no slots; leaving here also keeps the modulo below from
    // dividing by zero.
    if (mSlotCount == 0) {
        return;
    }

    cAnimViewerSlot& selected = mSlots[mSelected];
    if (context.IsActionPressed(ACTION_LEFT)) {
        // Adding the count first keeps the value from going negative: with 3 slots, 0 becomes (0 +
        // 3 - 1) % 3 = 2.
        mSelected = (mSelected + mSlotCount - 1) % mSlotCount;
    } else if (context.IsActionPressed(ACTION_RIGHT)) {
        mSelected = (mSelected + 1) % mSlotCount;
    } else if (selected.kind == 0 && (context.IsActionPressed(ACTION_UP) || context.IsActionPressed(ACTION_DOWN))) {
        const int32_t count = context.GetAnimationCount(selected.modelInstance);
        if (count > 0) {
            // Stepping by count - 1 goes one back with wrap: of 5 animations, 3 becomes (3 + 4) %
            // 5 = 2. Up wins when both are pressed.
            const int32_t step = context.IsActionPressed(ACTION_UP) ? 1 : count - 1;
            selected.animation = (selected.animation + step) % count;
        }
    }

    for (int i = 0; i < mSlotCount; i++) {
        cAnimViewerSlot& slot = mSlots[i];
        const bool isSelected = i == mSelected;
        if (slot.kind == 0) {
            // Playback is restarted only when the number differs from the one in play, not on
            // every frame.
            if (isSelected && slot.animation != mAnimationInPlay) {
                context.FadeOut(slot.modelInstance, mAnimationInPlay, 0.0f);
                context.PlayLooped(slot.modelInstance, slot.animation, 1.0f);
                mAnimationInPlay = slot.animation;
                context.SyncTime(slot.modelInstance);
            }
            context.UpdateModel(slot.modelInstance);
        }
        if (slot.kind == 0 || slot.kind == 1) {
            // The kind decides which pointer is the model; slots of other kinds are never
            // positioned.
            void* model = slot.kind == 0 ? slot.modelInstance : slot.modelObject;
            context.SetPosition(model, 0.0f, isSelected ? VIEW_HEIGHT : AWAY_HEIGHT);
        }
    }

    // Looked up again because the input above may have moved the selection, leaving the earlier
    // reference on the previous slot.
    const cAnimViewerSlot& shown = mSlots[mSelected];
    if (mpTexts[1] != nullptr) {
        mpTexts[1]->SetText(shown.name != nullptr ? shown.name : u"");
        mpTexts[1]->SetPositionPixels(VRDX::PVector4(100.0f, 64.0f, 0.0f, 0.0f));
    }
    if (mpTexts[2] != nullptr) {
        // The longest line is 10 characters plus an 11-character int, which fits here and within
        // the 31 characters SetAsciiText copies.
        char line[32];
        if (shown.kind == 0) {
            snprintf(line, sizeof(line), "Animation %d", (int)shown.animation);
        } else {
            snprintf(line, sizeof(line), "No Animation");
        }
        SetAsciiText(mpTexts[2], line);
        mpTexts[2]->SetPositionPixels(VRDX::PVector4(100.0f, 128.0f, 0.0f, 0.0f));
    }
}

void cAnimViewerState::Render() {
    if (mpContext != nullptr) {
        mpContext->RenderScene();
    }
    for (cUITextLink* text : mpTexts) {
        if (text != nullptr) {
            text->Render();
        }
    }
}
