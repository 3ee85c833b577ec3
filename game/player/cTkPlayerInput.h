#pragma once

#include "game/player/binding/cPlayerBinding.h"

class cTkInputDevice;

/*
===============================================================================

    cTkPlayerInput

    The game's input device as a player's input: the actions' values (not
    consumed), the virtual keys of the frame's input snapshot, the mouse
    position, and the window's client size and cursor warp. Active while the device answers an input record for
    the slot (GetPad). The actions are those of the player of the slot it
    is set to: slot 0 the device's, slot 1 the second pad's.

        cTkPlayerInput input;
        input.Bind(&device);
        input.SetSlot(slot);
        if (input.IsActive(slot)) { player.Update(dt, &input); }

===============================================================================
*/
class cTkPlayerInput final : public cPlayerInput {
public:
    void Bind(cTkInputDevice* device) { mpDevice = device; }
    bool IsActive(int32_t slot) const;
    void SetSlot(int32_t slot) { mSlot = slot; }

    float GetAction(int32_t action) override;
    float ConsumeAction(int32_t action) override;
    bool IsKeyDown(int32_t virtualKey) override;
    VRDX::PVector3 GetCursor() override;
    bool GetClientSize(int32_t* width, int32_t* height) override;
    void WarpCursor(int32_t x, int32_t y) override;

private:
    cTkInputDevice* mpDevice = nullptr;
    int32_t mSlot = 0;
};
