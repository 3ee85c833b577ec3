#pragma once

#include <cstdint>

#include "platform/input/PSDLPads.h"

union SDL_Event;

namespace VRDX {

/*
===============================================================================

    PInputSnapshot

    Everything the player gave the program in one frame, in one record:
    keys by SDL scancode (and, through PVirtualKeys, by Windows virtual-key
    code), the mouse, the four pads and the attached joysticks, and the
    text typed. Every reader of input reads one of these: the framework's
    devices, the application's key tables and the game's input device. The
    window owns the one the program runs on; a test makes its own.

    A frame: beginFrame (the text of the last frame goes, presses injected
    for one frame run out), then every event of the queue through
    handleEvent (PSDLEventPump does this for the snapshot it was given),
    then samplePads. Readers of the frame come after that.

    Keys and mouse buttons keep the state their last event gave them; SDL
    keeps tables of its own, but events pushed into the queue (tests) never
    reach those, and this one sees both alike. A key or button that went
    down during the frame's events reads down for that whole frame, even
    when it came up again before the frame was read: a tap shorter than a
    frame is one frame's press (the next beginFrame lets it go). A pad's
    buttons latch the same way in PSDLPads until samplePads reads them. The mouse position is
    relative to the window's client area as the last motion or button event
    gave it; it may lie outside the area while a button held in the window
    is dragged out of it. isMouseInWindow is false before the first mouse
    event and after the pointer left the window. The motion and wheel
    totals add up every step since the start (or the last reset), so each
    reader takes its own differences.

    Pads are sampled from PSDLPads once a frame (users 0..3, and every
    attached joystick by its GUID, at most PSDLPads::DEVICE_COUNT), so all
    readers of a frame see the same values; a pad is not connected while
    PSDLPads is not started.

    Text: the bytes the frame's events typed, in order (at most TEXT_SIZE
    - 1; more are passed over). getTypedCharacters is the one rule for what
    an event types: a text event its bytes, and a key going down that types
    a control character SDL's text events leave out (Backspace 8, Tab 9,
    either Enter 13, Escape 27) that character. Return and Escape reach
    every reader by the same key event.

    Injection (command scripts and tests): setKey and setPadState change
    the frame as an event or the pad would; pressKey holds a key down from
    now until the end of the next frame, counted in beginFrame calls, never
    in time; pressMouseButton does the same for a mouse button, with the
    pointer put at (x, y) in the window as a click there would.

        PInputSnapshot input;
        PSDLEventPump pump(&input);
        input.beginFrame();
        while (pump.poll(&event)) { ... }
        input.samplePads();
        if (input.isVirtualKeyDown(PVK_RETURN)) { ... }

    Main thread only.

===============================================================================
*/
class PInputSnapshot {
public:
    static constexpr int32_t KEY_COUNT = 512;       // SDL_NUM_SCANCODES
    static constexpr uint32_t BUTTON_COUNT = 5;     // SDL_BUTTON_LEFT (1) .. SDL_BUTTON_X2 (5)
    static constexpr int32_t TEXT_SIZE = 64;
    static constexpr uint32_t PAD_COUNT = PSDLPads::USER_COUNT;
    static constexpr int32_t JOYSTICK_COUNT = PSDLPads::DEVICE_COUNT;

    void reset();                               // nothing down, mouse outside, totals 0, no text, no pads
    void beginFrame();
    void handleEvent(const SDL_Event& event);
    void samplePads();

    // The bytes the event types, at most `capacity` of them; their count.
    static int32_t getTypedCharacters(const SDL_Event& event, char* out, int32_t capacity);

    // Keys.
    // False for codes outside 0..511; inline: the keyboard device asks it for each key of its table a frame.
    bool isKeyDown(int32_t scancode) const {
        return scancode >= 0 && scancode < KEY_COUNT && (keys[scancode] || tapped[scancode] || pressed[scancode] > 0);
    }
    bool isVirtualKeyDown(int32_t code) const;  // PVirtualKeys' codes, mouse buttons included
    void setKey(int32_t scancode, bool down);
    void pressKey(int32_t scancode);

    // The mouse.
    bool isMouseButtonDown(uint32_t button) const;
    int32_t getMouseX() const { return mouseX; }
    int32_t getMouseY() const { return mouseY; }
    bool isMouseInWindow() const { return mouseInWindow; }
    void pressMouseButton(uint32_t button, int32_t x, int32_t y);     // button 1..BUTTON_COUNT
    int64_t getMotionTotalX() const { return motionX; }
    int64_t getMotionTotalY() const { return motionY; }
    int64_t getWheelTotal() const { return wheel; }

    // Pads: false, and a state of zeros (a centred joystick), when there is no such pad this frame.
    bool getPadState(uint32_t user, PPadState* state) const;
    bool getJoystickState(const PJoystickGuid& guid, PJoystickState* state) const;
    void setPadState(uint32_t user, const PPadState& state);   // connected with this state until samplePads

    // The text typed this frame, ended by a zero.
    const char* getText() const { return text; }
    int32_t getTextLength() const { return textLength; }

private:
    struct Joystick {
        PJoystickGuid guid;
        PJoystickState state;
    };

    bool keys[KEY_COUNT] = {};                  // as the events left them
    bool tapped[KEY_COUNT] = {};                // went down during this frame's events
    uint8_t pressed[KEY_COUNT] = {};            // frames an injected press still holds the key
    bool buttons[BUTTON_COUNT + 1] = {};
    bool tappedButtons[BUTTON_COUNT + 1] = {};  // went down during this frame's events
    uint8_t pressedButtons[BUTTON_COUNT + 1] = {};  // frames an injected click still holds the button
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    bool mouseInWindow = false;
    int64_t motionX = 0;
    int64_t motionY = 0;
    int64_t wheel = 0;
    PPadState pads[PAD_COUNT];
    bool padConnected[PAD_COUNT] = {};
    Joystick joysticks[JOYSTICK_COUNT];
    int32_t joystickCount = 0;
    char text[TEXT_SIZE] = {};
    int32_t textLength = 0;
};

} // namespace VRDX
