#pragma once

#include <cstdint>

union SDL_Event;

namespace VRDX {

/*
===============================================================================

    PSDLEventPump

    The message queue of the window layer, over SDL's event queue. While a
    pump lives it holds SDL's event subsystem, so events pushed into the
    queue (the application's quit among them) outlive the window and the
    video subsystem that made them.

    poll takes the next waiting event and never blocks; every event it
    takes has already updated PSDLInputState and the pads (PSDLPads),
    whatever the taker does with it. postQuit is the application's own quit: an event of a private type
    registered with SDL, told apart from SDL_QUIT (the system's quit, or the
    last window closed) by isQuit.

        PSDLEventPump pump;
        SDL_Event event;
        while (pump.poll(&event)) {
            if (PSDLEventPump::isQuit(event)) { ... }
        }

===============================================================================
*/
class PSDLEventPump {
public:
    PSDLEventPump();
    ~PSDLEventPump();
    PSDLEventPump(const PSDLEventPump&) = delete;
    PSDLEventPump& operator=(const PSDLEventPump&) = delete;

    bool isReady() const { return ready; }      // false when SDL refused its event subsystem
    bool poll(SDL_Event* event);                // false when no event waits

    static bool postQuit();                     // false when no pump holds the queue
    static bool isQuit(const SDL_Event& event);

private:
    static uint32_t getQuitType();

    bool ready;
};

/*
===============================================================================

    PSDLInputState

    Keyboard and mouse as the events that went through the pump left them.
    SDL keeps tables of its own, but events pushed into the queue (as the
    tests and the command scripts do) never reach those; this one sees
    both kinds alike.

    Keys are SDL scancodes. The mouse position is relative to the window's
    client area as the last motion or button event gave it; it may lie
    outside the area while a button held in the window is dragged out of
    it. isMouseInWindow is false before the first mouse event and after
    the pointer left the window. The motion totals add up every motion and
    wheel step since the start, so each reader takes its own differences.

===============================================================================
*/
class PSDLInputState {
public:
    static constexpr int32_t KEY_COUNT = 512;       // SDL_NUM_SCANCODES
    static constexpr uint32_t BUTTON_COUNT = 5;     // SDL_BUTTON_LEFT (1) .. SDL_BUTTON_X2 (5)

    static void handleEvent(const SDL_Event& event);
    static void reset();                        // no key or button down, mouse outside, totals 0

    static bool isKeyDown(int32_t scancode);    // false for codes outside 0..511
    static bool isMouseButtonDown(uint32_t button);
    static int32_t getMouseX() { return mouseX; }
    static int32_t getMouseY() { return mouseY; }
    static bool isMouseInWindow() { return mouseInWindow; }
    static int64_t getMotionTotalX() { return motionX; }
    static int64_t getMotionTotalY() { return motionY; }
    static int64_t getWheelTotal() { return wheel; }

private:
    static bool keys[KEY_COUNT];
    static bool buttons[BUTTON_COUNT + 1];
    static int32_t mouseX;
    static int32_t mouseY;
    static bool mouseInWindow;
    static int64_t motionX;
    static int64_t motionY;
    static int64_t wheel;
};

} // namespace VRDX
