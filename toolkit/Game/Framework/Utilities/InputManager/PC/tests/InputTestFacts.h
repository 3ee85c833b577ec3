#pragma once

#include <cstring>
#include <string>

#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputFacts.h"

namespace InputTesting {

// Keyboard-and-mouse bindings of the tests (virtual-key codes), by binding index.
enum : uint32_t {
    VK_W = 0x57,
    VK_S = 0x53,
    VK_A = 0x41,
    VK_D = 0x44,
    VK_LSHIFT = 0xA0,
    VK_SPACE = 0x20,
    VK_Q = 0x51,
    VK_E = 0x45,
    VK_F = 0x46,
    VK_G = 0x47,
    VK_R = 0x52,
    VK_TAB = 0x09,
    VK_C = 0x43,
};

// The game's facts as a test sets them: a pad player in play with an XInput pad, and a full binding table
// (the pad buttons numbered as in the settings file: 0 A, 1 B, 2 X, 3 Y, 4 and 5 the shoulders, 6 Back,
// 7 Start, 8 and 9 the thumbs; 0x8004 and 0x8005 the triggers).
class Facts : public cTkInputFacts {
public:
    Facts() {
        const uint32_t table[BINDING_COUNT] = {
            VK_W,   VK_S, VK_A,   VK_D, VK_LSHIFT, VK_SPACE, VK_Q,   VK_E,   VK_F,
            VK_G,   VK_R, VK_TAB, VK_C, 0x8000,    0x8001,   0x8002, 0x8003,
            0,      // Pad_Select: A
            1,      // Pad_Cancel: B
            7,      // Pad_Start
            4,      // Pad_Strafe: left shoulder
            0x8005, // Pad_FirePrimary: right trigger
            3,      // Pad_TNT: Y
            2,      // Pad_RemoteTNT: X
            5,      // Pad_Kick: right shoulder
            6,      // Pad_DropWeapon: Back
            0x8004, // Pad_LockOn: left trigger
            8,      // Pad_WeaponMap: left thumb
            9,      // Pad_FireSecondary: right thumb
        };
        std::memcpy(bindings, table, sizeof(bindings));
    }

    int32_t GetControlType() const override { return controlType; }
    bool IsMenuCameraActive() const override { return menuCamera; }
    bool IsSessionPaused() const override { return paused; }
    int32_t GetRulesPhase() const override { return rulesPhase; }
    uint32_t GetPadMode() const override { return padMode; }
    uint32_t GetXInputId() const override { return xinputId; }
    const char* GetDInputGuid() const override { return guid.c_str(); }
    uint32_t GetBinding(int32_t index) const override {
        return index >= 0 && index < BINDING_COUNT ? bindings[index] : 0;
    }
    bool IsRumbleSwitchOn() const override { return rumbleSwitch; }

    int32_t controlType = CONTROL_PAD;
    bool menuCamera = false;
    bool paused = false;
    int32_t rulesPhase = 2; // playing
    uint32_t padMode = PAD_XINPUT;
    uint32_t xinputId = 0;
    std::string guid;
    uint32_t bindings[BINDING_COUNT] = {};
    bool rumbleSwitch = true;
};

} // namespace InputTesting
