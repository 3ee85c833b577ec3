#pragma once

#include <cstdint>

namespace VRDX {

// Windows virtual-key codes, as the settings file's keyboard bindings write them. The ones with a name
// here are those the program asks for by name; every code of the table in PVirtualKeys.cpp works.
enum PVirtualKey : int32_t {
    PVK_LBUTTON = 0x01,
    PVK_RBUTTON = 0x02,
    PVK_MBUTTON = 0x04,
    PVK_XBUTTON1 = 0x05,
    PVK_XBUTTON2 = 0x06,
    PVK_RETURN = 0x0D,
    PVK_SHIFT = 0x10,
    PVK_CONTROL = 0x11,
    PVK_MENU = 0x12, // Alt
    PVK_ESCAPE = 0x1B,
    PVK_SPACE = 0x20,
    PVK_LEFT = 0x25,
    PVK_UP = 0x26,
    PVK_RIGHT = 0x27,
    PVK_DOWN = 0x28,
    PVK_LSHIFT = 0xA0,
    PVK_RSHIFT = 0xA1,
    PVK_LCONTROL = 0xA2,
    PVK_RCONTROL = 0xA3,
    PVK_LMENU = 0xA4,
    PVK_RMENU = 0xA5,
};

/*
===============================================================================

    PVirtualKeys

    The asynchronous key state of the platform, asked by virtual-key code:
    isDown is true while the key or mouse button is held, as the events
    that went through the pump left it (PSDLInputState), so injected events
    count like real ones.

    Keys map to SDL scancodes: letters, digits, F1..F24, arrows, the editing
    and navigation keys, Shift, Control and Alt (the plain code for either
    side, the sided codes for one), the keypad, the punctuation of a US
    keyboard, Pause, Print Screen and the locks. Return is either Enter key.
    Codes 1, 2, 4, 5 and 6 are the mouse's left, right, middle and two side
    buttons. Codes that name nothing, and codes outside 0..255, are up.

        if (PVirtualKeys::isDown(PVK_UP)) { ... }

===============================================================================
*/
class PVirtualKeys {
public:
    static constexpr int32_t CODE_COUNT = 256;

    static bool isDown(int32_t code);
    // The SDL scancode of a key's code (the left one where a plain code names both sides); 0 for the mouse
    // buttons and for codes that name no key.
    static int32_t getScancode(int32_t code);
};

} // namespace VRDX
