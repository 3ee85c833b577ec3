/*
 * Runs a table of states: one pointer marks the current state, per-frame calls and messages go to
 * it alone, and changes go through one path that exits the old state and enters the new. Start has
 * to run first, since without a table each lookup gives null.
 */
#include "game/core/flow/cStateMachine.h"

void cState::ChangeState(uint64_t id, uintptr_t param, bool force) {
    mpOwner->ChangeState(id, param, force);
}

void cStateMachine::Start(const cStateTableRow* table, uint64_t initialId) {
    mpTable = table;
    // Clearing the pointer first means the change below exits nobody and enters the initial state
    // even when the machine is started a second time.
    mpCurrent = nullptr;
    for (const cStateTableRow* row = table; row->id != 0; ++row) {
        row->state->mId = row->id;
        row->state->mpOwner = this;
        row->state->Init();
    }
    ChangeState(initialId, 0, false);
}

void cStateMachine::Update(float dt) {
    if (mpCurrent != nullptr) {
        mpCurrent->Update(dt);
    }
}

void cStateMachine::HandleMessage(uint32_t message, uintptr_t param) {
    if (mpCurrent != nullptr) {
        mpCurrent->HandleMessage(message, param);
    }
}

void cStateMachine::Shutdown() {
    if (mpTable == nullptr) {
        return;
    }
    for (const cStateTableRow* row = mpTable; row->id != 0; ++row) {
        row->state->Shutdown();
    }
}

void cStateMachine::Render() {
    if (mpCurrent != nullptr) {
        mpCurrent->Render();
    }
}

void cStateMachine::EnterCurrent(cState* previous, uintptr_t param) {
    if (mpCurrent != nullptr) {
        mpCurrent->Enter(previous, param);
    }
}

void cStateMachine::ExitCurrent(cState* next, uintptr_t param) {
    if (mpCurrent != nullptr) {
        mpCurrent->Exit(next, param);
    }
}

void cStateMachine::ChangeState(uint64_t id, uintptr_t param, bool force) {
    cState* target = FindState(id);
    // With no current state, an unforced request for an unknown id also ends here: both sides are
    // null.
    if (!force && target == mpCurrent) {
        return;
    }
    ExitCurrent(target, param);
    // Exit still sees the old state as current. From here GetCurrentState answers the target, so
    // Enter gets the old one as an argument.
    cState* previous = mpCurrent;
    mpCurrent = target;
    EnterCurrent(previous, param);
}

cState* cStateMachine::FindState(uint64_t id) const {
    if (mpTable == nullptr) {
        return nullptr;
    }
    for (const cStateTableRow* row = mpTable; row->id != 0; ++row) {
        if (row->id == id) {
            return row->state;
        }
    }
    return nullptr;
}

uint64_t cStateMachine::GetCurrentStateId() const {
    return mpCurrent != nullptr ? mpCurrent->GetId() : NONE_ID;
}
