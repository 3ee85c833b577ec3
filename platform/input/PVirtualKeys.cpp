/*
 * Translates Windows virtual-key codes into SDL scancodes and SDL mouse button numbers. Three
 * tables indexed by the code are built once at compile time, so the lookups need no setup call and
 * share only constant data. Each lookup checks the code's range first and then reads its table. An
 * entry that nothing fills stays 0, which is also SDL_SCANCODE_UNKNOWN, so 0 is the one answer for
 * a code without a key or button.
 */
#include "platform/input/PVirtualKeys.h"

#include <SDL2/SDL.h>

#include <array>


namespace VRDX {

namespace {

struct KeyTables {
    std::array<uint16_t, PVirtualKeys::CODE_COUNT> first{};  // the key, or the left one
    std::array<uint16_t, PVirtualKeys::CODE_COUNT> second{}; // the right one, or keypad Enter
    std::array<uint8_t, PVirtualKeys::CODE_COUNT> mouse{};   // SDL's button number
};

// Runs during compilation, where an index outside the arrays is an error, so a row with a code of
// 256 or more does not build.
constexpr KeyTables makeKeyTables() {
    KeyTables t;
    // Both numberings run through the alphabet without gaps: i = 2 maps 0x43 to SDL_SCANCODE_C.
    for (int32_t i = 0; i < 26; i++) {
        t.first[0x41 + i] = (uint16_t)(SDL_SCANCODE_A + i);
    }
    // Zero stands apart from the loop because SDL numbers it after 9, while the Windows codes put
    // it before 1.
    t.first[0x30] = SDL_SCANCODE_0;
    for (int32_t i = 0; i < 9; i++) {
        t.first[0x31 + i] = (uint16_t)(SDL_SCANCODE_1 + i);
    }
    // The keypad has the same order in SDL: 1 to 9, then 0.
    t.first[0x60] = SDL_SCANCODE_KP_0;
    for (int32_t i = 0; i < 9; i++) {
        t.first[0x61 + i] = (uint16_t)(SDL_SCANCODE_KP_1 + i);
    }
    // The codes run on from F12 to F13 but SDL's scancodes do not, so each half has its own base.
    // At i = 11 the two lines fill 0x7B with F12 and 0x87 with F24.
    for (int32_t i = 0; i < 12; i++) {
        t.first[0x70 + i] = (uint16_t)(SDL_SCANCODE_F1 + i);
        t.first[0x7C + i] = (uint16_t)(SDL_SCANCODE_F13 + i);
    }
    const struct {
        int32_t code;
        SDL_Scancode first;
        SDL_Scancode second;
    } keys[] = {
        {0x08, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_UNKNOWN},
        {0x09, SDL_SCANCODE_TAB, SDL_SCANCODE_UNKNOWN},
        {0x0C, SDL_SCANCODE_CLEAR, SDL_SCANCODE_UNKNOWN},
        {0x0D, SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER},
        {0x10, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT},
        {0x11, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL},
        {0x12, SDL_SCANCODE_LALT, SDL_SCANCODE_RALT},
        {0x13, SDL_SCANCODE_PAUSE, SDL_SCANCODE_UNKNOWN},
        {0x14, SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_UNKNOWN},
        {0x1B, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_UNKNOWN},
        {0x20, SDL_SCANCODE_SPACE, SDL_SCANCODE_UNKNOWN},
        {0x21, SDL_SCANCODE_PAGEUP, SDL_SCANCODE_UNKNOWN},
        {0x22, SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_UNKNOWN},
        {0x23, SDL_SCANCODE_END, SDL_SCANCODE_UNKNOWN},
        {0x24, SDL_SCANCODE_HOME, SDL_SCANCODE_UNKNOWN},
        {0x25, SDL_SCANCODE_LEFT, SDL_SCANCODE_UNKNOWN},
        {0x26, SDL_SCANCODE_UP, SDL_SCANCODE_UNKNOWN},
        {0x27, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UNKNOWN},
        {0x28, SDL_SCANCODE_DOWN, SDL_SCANCODE_UNKNOWN},
        {0x2C, SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_UNKNOWN},
        {0x2D, SDL_SCANCODE_INSERT, SDL_SCANCODE_UNKNOWN},
        {0x2E, SDL_SCANCODE_DELETE, SDL_SCANCODE_UNKNOWN},
        {0x2F, SDL_SCANCODE_HELP, SDL_SCANCODE_UNKNOWN},
        {0x5B, SDL_SCANCODE_LGUI, SDL_SCANCODE_UNKNOWN},
        {0x5C, SDL_SCANCODE_RGUI, SDL_SCANCODE_UNKNOWN},
        {0x5D, SDL_SCANCODE_APPLICATION, SDL_SCANCODE_UNKNOWN},
        {0x5F, SDL_SCANCODE_SLEEP, SDL_SCANCODE_UNKNOWN},
        {0x6A, SDL_SCANCODE_KP_MULTIPLY, SDL_SCANCODE_UNKNOWN},
        {0x6B, SDL_SCANCODE_KP_PLUS, SDL_SCANCODE_UNKNOWN},
        {0x6C, SDL_SCANCODE_KP_COMMA, SDL_SCANCODE_UNKNOWN},
        {0x6D, SDL_SCANCODE_KP_MINUS, SDL_SCANCODE_UNKNOWN},
        {0x6E, SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_UNKNOWN},
        {0x6F, SDL_SCANCODE_KP_DIVIDE, SDL_SCANCODE_UNKNOWN},
        {0x90, SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_UNKNOWN},
        {0x91, SDL_SCANCODE_SCROLLLOCK, SDL_SCANCODE_UNKNOWN},
        {0xA0, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_UNKNOWN},
        {0xA1, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_UNKNOWN},
        {0xA2, SDL_SCANCODE_LCTRL, SDL_SCANCODE_UNKNOWN},
        {0xA3, SDL_SCANCODE_RCTRL, SDL_SCANCODE_UNKNOWN},
        {0xA4, SDL_SCANCODE_LALT, SDL_SCANCODE_UNKNOWN},
        {0xA5, SDL_SCANCODE_RALT, SDL_SCANCODE_UNKNOWN},
        {0xBA, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_UNKNOWN},
        {0xBB, SDL_SCANCODE_EQUALS, SDL_SCANCODE_UNKNOWN},
        {0xBC, SDL_SCANCODE_COMMA, SDL_SCANCODE_UNKNOWN},
        {0xBD, SDL_SCANCODE_MINUS, SDL_SCANCODE_UNKNOWN},
        {0xBE, SDL_SCANCODE_PERIOD, SDL_SCANCODE_UNKNOWN},
        {0xBF, SDL_SCANCODE_SLASH, SDL_SCANCODE_UNKNOWN},
        {0xC0, SDL_SCANCODE_GRAVE, SDL_SCANCODE_UNKNOWN},
        {0xDB, SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_UNKNOWN},
        {0xDC, SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_UNKNOWN},
        {0xDD, SDL_SCANCODE_RIGHTBRACKET, SDL_SCANCODE_UNKNOWN},
        {0xDE, SDL_SCANCODE_APOSTROPHE, SDL_SCANCODE_UNKNOWN},
        {0xE2, SDL_SCANCODE_NONUSBACKSLASH, SDL_SCANCODE_UNKNOWN},
    };
    // A later row with the same code would replace the earlier one, in both tables.
    for (const auto& key : keys) {
        t.first[key.code] = (uint16_t)key.first;
        t.second[key.code] = (uint16_t)key.second;
    }
    // The two numberings differ: code 2 is the right button, which SDL numbers 3, and code 4 is
    // the middle one, SDL's 2. Code 3 is no button and keeps its 0.
    t.mouse[0x01] = SDL_BUTTON_LEFT;
    t.mouse[0x02] = SDL_BUTTON_RIGHT;
    t.mouse[0x04] = SDL_BUTTON_MIDDLE;
    t.mouse[0x05] = SDL_BUTTON_X1;
    t.mouse[0x06] = SDL_BUTTON_X2;
    return t;
}

constexpr KeyTables keyTables = makeKeyTables();

} // namespace

// Both pointers are written whatever the code is, so neither may be null. Code 0x0D gives Return
// and keypad Enter, 0x1B gives Escape and 0, and -1 or 256 gives 0 and 0.
void PVirtualKeys::getScancodes(int32_t code, int32_t* first, int32_t* second) {
    const bool inTable = code >= 0 && code < CODE_COUNT;
    *first = inTable ? keyTables.first[code] : 0;
    *second = inTable ? keyTables.second[code] : 0;
}

uint8_t PVirtualKeys::getMouseButton(int32_t code) {
    return code >= 0 && code < CODE_COUNT ? keyTables.mouse[code] : 0;
}

// Checking this scancode alone misses the right Shift for 0x10 and keypad Enter for 0x0D;
// getScancodes gives both.
int32_t PVirtualKeys::getScancode(int32_t code) {
    return code >= 0 && code < CODE_COUNT ? keyTables.first[code] : 0;
}

} // namespace VRDX
