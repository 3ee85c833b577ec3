/*
 * Feeds hand-built SDL key and mouse events into an input snapshot and checks which virtual-key
 * codes then read down. The helpers press or release one input, and codesDown scans the code
 * table, so a test can compare the whole set of down codes and catch a stray extra one. The first
 * test walks a table of scancodes and also checks the lookup from code to scancode; the second
 * covers mouse buttons and codes outside the table. Each test shares one snapshot between its
 * steps, so every release has to take effect before the next press is checked.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/input/PInputSnapshot.h"
#include "platform/input/PVirtualKeys.h"

using namespace VRDX;

namespace {

// The event is zeroed and only its type and scancode are filled in, so the key's keycode stays
// unknown and the snapshot has nothing but the physical key to go by.
void key(PInputSnapshot& input, SDL_Scancode code, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = code;
    input.handleEvent(event);
}

void button(PInputSnapshot& input, uint8_t which, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = which;
    input.handleEvent(event);
}

// Every code that answers true, for checking that one key answers to its codes and no others.
std::vector<int32_t> codesDown(const PInputSnapshot& input) {
    std::vector<int32_t> down;
    // Codes are collected in ascending order, so an expected list must be ascending too, such as
    // 0x10 before 0xA0 for the left shift.
    for (int32_t code = 0; code < PVirtualKeys::CODE_COUNT; code++) {
        if (input.isVirtualKeyDown(code)) {
            down.push_back(code);
        }
    }
    return down;
}

TEST(VirtualKeys, EachKeyAnswersToItsWindowsCodes) {
    // Windows' virtual-key codes against the key that carries them on a US keyboard.
    const struct {
        SDL_Scancode key;
        std::vector<int32_t> codes;
    } cases[] = {
        {SDL_SCANCODE_A, {0x41}},
        {SDL_SCANCODE_W, {0x57}},
        {SDL_SCANCODE_Z, {0x5A}},
        {SDL_SCANCODE_0, {0x30}},
        {SDL_SCANCODE_1, {0x31}},
        {SDL_SCANCODE_9, {0x39}},
        {SDL_SCANCODE_F1, {0x70}},
        {SDL_SCANCODE_F12, {0x7B}},
        {SDL_SCANCODE_F13, {0x7C}},
        {SDL_SCANCODE_F24, {0x87}},
        {SDL_SCANCODE_LEFT, {0x25}},
        {SDL_SCANCODE_UP, {0x26}},
        {SDL_SCANCODE_RIGHT, {0x27}},
        {SDL_SCANCODE_DOWN, {0x28}},
        {SDL_SCANCODE_BACKSPACE, {0x08}},
        {SDL_SCANCODE_TAB, {0x09}},
        {SDL_SCANCODE_RETURN, {0x0D}},
        {SDL_SCANCODE_KP_ENTER, {0x0D}},
        {SDL_SCANCODE_ESCAPE, {0x1B}},
        {SDL_SCANCODE_SPACE, {0x20}},
        {SDL_SCANCODE_PAGEUP, {0x21}},
        {SDL_SCANCODE_PAGEDOWN, {0x22}},
        {SDL_SCANCODE_END, {0x23}},
        {SDL_SCANCODE_HOME, {0x24}},
        {SDL_SCANCODE_INSERT, {0x2D}},
        {SDL_SCANCODE_DELETE, {0x2E}},
        {SDL_SCANCODE_LSHIFT, {0x10, 0xA0}},
        {SDL_SCANCODE_RSHIFT, {0x10, 0xA1}},
        {SDL_SCANCODE_LCTRL, {0x11, 0xA2}},
        {SDL_SCANCODE_RCTRL, {0x11, 0xA3}},
        {SDL_SCANCODE_LALT, {0x12, 0xA4}},
        {SDL_SCANCODE_RALT, {0x12, 0xA5}},
        {SDL_SCANCODE_KP_0, {0x60}},
        {SDL_SCANCODE_KP_5, {0x65}},
        {SDL_SCANCODE_KP_9, {0x69}},
        {SDL_SCANCODE_KP_MULTIPLY, {0x6A}},
        {SDL_SCANCODE_KP_PLUS, {0x6B}},
        {SDL_SCANCODE_KP_MINUS, {0x6D}},
        {SDL_SCANCODE_KP_PERIOD, {0x6E}},
        {SDL_SCANCODE_KP_DIVIDE, {0x6F}},
        {SDL_SCANCODE_SEMICOLON, {0xBA}},
        {SDL_SCANCODE_EQUALS, {0xBB}},
        {SDL_SCANCODE_COMMA, {0xBC}},
        {SDL_SCANCODE_MINUS, {0xBD}},
        {SDL_SCANCODE_PERIOD, {0xBE}},
        {SDL_SCANCODE_SLASH, {0xBF}},
        {SDL_SCANCODE_GRAVE, {0xC0}},
        {SDL_SCANCODE_LEFTBRACKET, {0xDB}},
        {SDL_SCANCODE_BACKSLASH, {0xDC}},
        {SDL_SCANCODE_RIGHTBRACKET, {0xDD}},
        {SDL_SCANCODE_APOSTROPHE, {0xDE}},
        {SDL_SCANCODE_CAPSLOCK, {0x14}},
        {SDL_SCANCODE_PAUSE, {0x13}},
        {SDL_SCANCODE_PRINTSCREEN, {0x2C}},
        {SDL_SCANCODE_NUMLOCKCLEAR, {0x90}},
        {SDL_SCANCODE_SCROLLLOCK, {0x91}},
        {SDL_SCANCODE_VOLUMEUP, {}}, // no code of the table
    };
    // One snapshot serves the whole table: Return and keypad Enter both answer to 0x0D, so a code
    // left down by one row would show up in the next.
    PInputSnapshot input;
    EXPECT_TRUE(codesDown(input).empty());
    for (const auto& c : cases) {
        key(input, c.key, true);
        EXPECT_EQ(codesDown(input), c.codes) << SDL_GetScancodeName(c.key);
        input.beginFrame();                     // a key released in its own frame reads down all that frame
        key(input, c.key, false);
        // The press belongs to the frame before, so the release must show at once, without another
        // beginFrame.
        EXPECT_TRUE(codesDown(input).empty()) << SDL_GetScancodeName(c.key);
    }
    EXPECT_EQ(PVirtualKeys::getScancode(0x57), SDL_SCANCODE_W);
    // Both shift keys answer to 0x10, but the lookup can give only one scancode, and the left key
    // is the one expected.
    EXPECT_EQ(PVirtualKeys::getScancode(0x10), SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(PVirtualKeys::getScancode(0x01), 0) << "a mouse button";
    EXPECT_EQ(PVirtualKeys::getScancode(300), 0);
}

TEST(VirtualKeys, MouseButtonsHaveTheirCodesAndCodesOutsideTheTableAreUp) {
    PInputSnapshot input;
    const struct {
        uint8_t button;
        int32_t code;
    } buttons[] = {
        {SDL_BUTTON_LEFT, 0x01}, {SDL_BUTTON_RIGHT, 0x02}, {SDL_BUTTON_MIDDLE, 0x04},
        {SDL_BUTTON_X1, 0x05},   {SDL_BUTTON_X2, 0x06},
    };
    for (const auto& c : buttons) {
        button(input, c.button, true);
        EXPECT_EQ(codesDown(input), std::vector<int32_t>{c.code}) << (int)c.button;
        // The release falls in a new frame and the next pass presses its button in that same
        // frame, so its check also proves that the previous button has come up.
        input.beginFrame();
        button(input, c.button, false);
    }
    // A and the left button stay held so that a sloppy lookup would hit them: 0x141 cut to its low
    // byte is 0x41, the code of A, and -1 without its sign is 0x01, the left button.
    key(input, SDL_SCANCODE_A, true);
    button(input, SDL_BUTTON_LEFT, true);
    for (int32_t code : {-1, -0x41, 256, 0x141, INT32_MIN, INT32_MAX}) {
        EXPECT_FALSE(input.isVirtualKeyDown(code)) << code;
    }
    // The held inputs still read down, so the refusals above do not come from an empty snapshot.
    EXPECT_TRUE(input.isVirtualKeyDown(PVK_LBUTTON));
    EXPECT_TRUE(input.isVirtualKeyDown(0x41));
}

} // namespace
