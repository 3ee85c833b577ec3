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

    Windows virtual-key codes over SDL's keys and mouse buttons: which
    keys a code names. A key is down by its code when the input snapshot
    has one of those keys down (PInputSnapshot::isVirtualKeyDown).

    Keys map to SDL scancodes: letters, digits, F1..F24, arrows, the editing
    and navigation keys, Shift, Control and Alt (the plain code for either
    side, the sided codes for one), the keypad, the punctuation of a US
    keyboard, Pause, Print Screen and the locks. Return is either Enter key.
    Codes 1, 2, 4, 5 and 6 are the mouse's left, right, middle and two side
    buttons. Codes that name nothing, and codes outside 0..255, name no key.

        if (input.isVirtualKeyDown(PVK_UP)) { ... }

===============================================================================
*/
class PVirtualKeys {
public:
    static constexpr int32_t CODE_COUNT = 256;

    // The SDL scancode of a key's code (the left one where a plain code names both sides); 0 for the mouse
    // buttons and for codes that name no key.
    static int32_t getScancode(int32_t code);
    // Both keys of a code (the second is 0 unless the code names two keys); 0 and 0 for no key.
    static void getScancodes(int32_t code, int32_t* first, int32_t* second);
    // SDL's number of the mouse button a code names; 0 for every other code.
    static uint8_t getMouseButton(int32_t code);
};

} // namespace VRDX
