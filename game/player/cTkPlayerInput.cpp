/*
 * Forwards each input question to the bound device, adding the slot from SetSlot where the
 * question concerns one player. With no device bound the answers are zero, false or a cursor at
 * the origin.
 */
#include "game/player/cTkPlayerInput.h"

#include "platform/input/PInputSnapshot.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"

// Tests the slot passed in, not mSlot, so it can be asked before SetSlot.
bool cTkPlayerInput::IsActive(int32_t slot) const {
    return mpDevice != nullptr && mpDevice->GetPad(slot) != nullptr;
}

float cTkPlayerInput::GetAction(int32_t action) {
    return mpDevice != nullptr ? mpDevice->GetPlayerActionValue(mSlot, action, false) : 0.0f;
}

float cTkPlayerInput::ConsumeAction(int32_t action) {
    return mpDevice != nullptr ? mpDevice->GetPlayerActionValue(mSlot, action, true) : 0.0f;
}

bool cTkPlayerInput::IsKeyDown(int32_t virtualKey) {
    const cTkInputPad* pad = mpDevice != nullptr ? mpDevice->GetPad(mSlot) : nullptr;
    return pad != nullptr && pad->mpInput != nullptr && pad->mpInput->isVirtualKeyDown(virtualKey);
}

VRDX::PVector3 cTkPlayerInput::GetCursor() {
    VRDX::PVector3 cursor(0.0f);
    if (mpDevice != nullptr) {
        mpDevice->GetMousePosition(&cursor);
    }
    return cursor;
}

bool cTkPlayerInput::GetClientSize(int32_t* width, int32_t* height) {
    // Both outputs are written even without a device, so neither pointer may be null.
    if (mpDevice == nullptr) {
        *width = 0;
        *height = 0;
        return false;
    }
    return mpDevice->GetClientSize(width, height);
}

void cTkPlayerInput::WarpCursor(int32_t x, int32_t y) {
    if (mpDevice != nullptr) {
        (void)mpDevice->WarpCursor(x, y);
    }
}
