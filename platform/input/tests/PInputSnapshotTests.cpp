#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/input/PInputSnapshot.h"
#include "platform/input/PSDLEvents.h"
#include "platform/input/PSDLPads.h"
#include "platform/input/PVirtualKeys.h"
#include "testing/input/VirtualPad.h"

using namespace VRDX;
using VRDX::Testing::pumpAll;
using VRDX::Testing::VirtualPad;

namespace {

SDL_Event keyEvent(SDL_Scancode code, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = code;
    return event;
}

SDL_Event textEvent(const char* typed) {
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, typed, sizeof(event.text.text) - 1);
    return event;
}

// What each event types, by the one rule the window's character messages and the snapshot's text share.
TEST(InputSnapshot, EventsTypeTheirTextAndTheControlKeysTheirCharacters) {
    const struct {
        const char* name;
        SDL_Event event;
        std::string typed;
    } cases[] = {
        {"text", textEvent("ab"), "ab"},
        {"Enter", keyEvent(SDL_SCANCODE_RETURN, true), "\r"},
        {"keypad Enter", keyEvent(SDL_SCANCODE_KP_ENTER, true), "\r"},
        {"Escape", keyEvent(SDL_SCANCODE_ESCAPE, true), "\x1b"},
        {"Backspace", keyEvent(SDL_SCANCODE_BACKSPACE, true), "\b"},
        {"Tab", keyEvent(SDL_SCANCODE_TAB, true), "\t"},
        {"Enter released", keyEvent(SDL_SCANCODE_RETURN, false), ""},
        {"a letter key", keyEvent(SDL_SCANCODE_A, true), ""}, // its letter comes as text
    };
    for (const auto& c : cases) {
        char out[8] = {};
        const int32_t count = PInputSnapshot::getTypedCharacters(c.event, out, (int32_t)sizeof(out));
        EXPECT_EQ(std::string(out, (size_t)count), c.typed) << c.name;
        EXPECT_EQ(PInputSnapshot::getTypedCharacters(c.event, out, 0), 0) << c.name;
    }

    // A frame's text gathers its events' characters in order; the next frame starts empty. Enter is one key
    // going down: its character in the text, its key down by scancode and by virtual key.
    PInputSnapshot input;
    input.beginFrame();
    input.handleEvent(textEvent("x"));
    input.handleEvent(keyEvent(SDL_SCANCODE_RETURN, true));
    input.handleEvent(textEvent("yz"));
    EXPECT_STREQ(input.getText(), "x\ryz");
    EXPECT_EQ(input.getTextLength(), 4);
    EXPECT_TRUE(input.isKeyDown(SDL_SCANCODE_RETURN));
    EXPECT_TRUE(input.isVirtualKeyDown(PVK_RETURN));
    input.beginFrame();
    EXPECT_STREQ(input.getText(), "");
    EXPECT_TRUE(input.isKeyDown(SDL_SCANCODE_RETURN)) << "a key stays down until its event says otherwise";

    // More text than a frame holds is cut, and stays ended by its zero.
    for (int i = 0; i < 40; i++) {
        input.handleEvent(textEvent("ab"));
    }
    EXPECT_EQ(input.getTextLength(), PInputSnapshot::TEXT_SIZE - 1);
    EXPECT_EQ(std::strlen(input.getText()), (size_t)PInputSnapshot::TEXT_SIZE - 1);
}

// An injected press lasts from now to the end of the next frame, counted in frames alone; a key an event
// holds stays down however the press runs out.
TEST(InputSnapshot, APressHoldsItsKeyThroughTheNextFrame) {
    PInputSnapshot input;
    input.pressKey(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(input.isVirtualKeyDown(PVK_ESCAPE)) << "the frame it was pressed in";
    input.beginFrame();
    EXPECT_TRUE(input.isKeyDown(SDL_SCANCODE_ESCAPE)) << "the next frame";
    input.beginFrame();
    EXPECT_FALSE(input.isKeyDown(SDL_SCANCODE_ESCAPE));
    input.beginFrame();
    EXPECT_FALSE(input.isKeyDown(SDL_SCANCODE_ESCAPE));

    input.setKey(SDL_SCANCODE_UP, true);
    input.pressKey(SDL_SCANCODE_UP);
    input.beginFrame();
    input.beginFrame();
    EXPECT_TRUE(input.isKeyDown(SDL_SCANCODE_UP));
    input.setKey(SDL_SCANCODE_UP, false);
    EXPECT_FALSE(input.isKeyDown(SDL_SCANCODE_UP));

    for (int32_t code : {-1, PInputSnapshot::KEY_COUNT, INT32_MAX}) {
        input.pressKey(code);
        input.setKey(code, true);
        EXPECT_FALSE(input.isKeyDown(code)) << code;
    }
}

// An injected click holds its button through the next frame like a pressed key, with the pointer where it
// clicked and in the window; a button an event holds stays down, and buttons outside 1..5 change nothing.
TEST(InputSnapshot, AClickHoldsItsButtonThroughTheNextFrameAtItsPoint) {
    PInputSnapshot input;
    input.pressMouseButton(SDL_BUTTON_LEFT, 320, 200);
    EXPECT_TRUE(input.isMouseButtonDown(SDL_BUTTON_LEFT));
    EXPECT_TRUE(input.isVirtualKeyDown(PVK_LBUTTON));
    EXPECT_FALSE(input.isMouseButtonDown(SDL_BUTTON_RIGHT));
    EXPECT_EQ(input.getMouseX(), 320);
    EXPECT_EQ(input.getMouseY(), 200);
    EXPECT_TRUE(input.isMouseInWindow());
    input.beginFrame();
    EXPECT_TRUE(input.isMouseButtonDown(SDL_BUTTON_LEFT)) << "the next frame";
    input.beginFrame();
    EXPECT_FALSE(input.isMouseButtonDown(SDL_BUTTON_LEFT));
    EXPECT_EQ(input.getMouseX(), 320) << "the pointer stays where it clicked";

    SDL_Event down = {};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_RIGHT;
    input.handleEvent(down);
    input.pressMouseButton(SDL_BUTTON_RIGHT, 5, 6);
    input.beginFrame();
    input.beginFrame();
    EXPECT_TRUE(input.isMouseButtonDown(SDL_BUTTON_RIGHT));

    for (uint32_t button : {0u, PInputSnapshot::BUTTON_COUNT + 1, UINT32_MAX}) {
        input.pressMouseButton(button, 1, 1);
        EXPECT_FALSE(input.isMouseButtonDown(button)) << button;
        EXPECT_EQ(input.getMouseX(), 5) << button;
    }
}

// A key or mouse button that goes down and up again between two frames reads down for the frame whose events
// held it, and up in the next; a key repeat of a key held from before adds no press of its own.
TEST(InputSnapshot, ATapShorterThanAFrameIsOneFramesPress) {
    PInputSnapshot input;
    input.beginFrame();
    input.handleEvent(keyEvent(SDL_SCANCODE_RETURN, true));
    input.handleEvent(keyEvent(SDL_SCANCODE_RETURN, false));
    EXPECT_TRUE(input.isKeyDown(SDL_SCANCODE_RETURN));
    EXPECT_TRUE(input.isVirtualKeyDown(PVK_RETURN));
    input.beginFrame();
    EXPECT_FALSE(input.isKeyDown(SDL_SCANCODE_RETURN)) << "one frame only";

    input.handleEvent(keyEvent(SDL_SCANCODE_UP, true));
    input.beginFrame();
    input.handleEvent(keyEvent(SDL_SCANCODE_UP, true));   // a repeat while held
    input.handleEvent(keyEvent(SDL_SCANCODE_UP, false));
    EXPECT_FALSE(input.isKeyDown(SDL_SCANCODE_UP)) << "released, and not pressed again in this frame";

    SDL_Event click = {};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 40;
    click.button.y = 30;
    input.beginFrame();
    input.handleEvent(click);
    click.type = SDL_MOUSEBUTTONUP;
    input.handleEvent(click);
    EXPECT_TRUE(input.isMouseButtonDown(SDL_BUTTON_LEFT));
    EXPECT_TRUE(input.isVirtualKeyDown(PVK_LBUTTON));
    EXPECT_EQ(input.getMouseX(), 40);
    input.beginFrame();
    EXPECT_FALSE(input.isMouseButtonDown(SDL_BUTTON_LEFT));
}

// Pads come into the snapshot once a frame: a change of the pad shows only after the next sampling, and an
// injected state holds until then. A button pressed and released between two samplings is down in the next
// sampling and up in the one after.
TEST(InputSnapshot, PadsAreSampledOncePerFrame) {
    PInputSnapshot input;
    PSDLEventPump pump(&input);
    ASSERT_TRUE(pump.isReady());
    PPadState state;
    state.buttons = 0xFFFF;
    EXPECT_FALSE(input.getPadState(0, &state)) << "nothing sampled yet";
    EXPECT_EQ(state.buttons, 0);

    ASSERT_TRUE(PSDLPads::start());
    VirtualPad pad(VirtualPad::CONTROLLER, "pad");
    ASSERT_TRUE(pad.attach()) << SDL_GetError();
    VirtualPad stick(VirtualPad::JOYSTICK, "stick");
    ASSERT_TRUE(stick.attach()) << SDL_GetError();
    pumpAll(pump);
    ASSERT_TRUE(input.getPadState(0, &state));
    EXPECT_EQ(state.buttons, 0);
    PJoystickState joystick;
    ASSERT_TRUE(input.getJoystickState(stick.guid(), &joystick));

    pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
    stick.setButton(3, true);
    pumpAll(pump, false);                       // events taken, the pads not sampled yet
    ASSERT_TRUE(input.getPadState(0, &state));
    EXPECT_EQ(state.buttons, 0);
    input.samplePads();
    ASSERT_TRUE(input.getPadState(0, &state));
    EXPECT_EQ(state.buttons, PPadState::A);
    ASSERT_TRUE(input.getJoystickState(stick.guid(), &joystick));
    EXPECT_EQ(joystick.buttons[3], 0x80);

    PPadState injected;
    injected.buttons = PPadState::START;
    input.setPadState(3, injected);
    ASSERT_TRUE(input.getPadState(3, &state));
    EXPECT_EQ(state.buttons, PPadState::START);
    EXPECT_FALSE(input.getPadState(PInputSnapshot::PAD_COUNT, &state));
    input.samplePads();
    EXPECT_FALSE(input.getPadState(3, &state)) << "no pad of user 3 is attached";

    pad.setButton(SDL_CONTROLLER_BUTTON_A, false);
    stick.setButton(3, false);
    pumpAll(pump);
    pad.setButton(SDL_CONTROLLER_BUTTON_B, true);
    stick.setButton(7, true);
    SDL_PumpEvents();                           // the press reaches the queue, no frame read yet
    pad.setButton(SDL_CONTROLLER_BUTTON_B, false);
    stick.setButton(7, false);
    pumpAll(pump);
    ASSERT_TRUE(input.getPadState(0, &state));
    EXPECT_EQ(state.buttons, PPadState::B) << "a tap between two frames";
    ASSERT_TRUE(input.getJoystickState(stick.guid(), &joystick));
    EXPECT_EQ(joystick.buttons[7], 0x80);
    pumpAll(pump);
    ASSERT_TRUE(input.getPadState(0, &state));
    EXPECT_EQ(state.buttons, 0) << "one frame only";
    ASSERT_TRUE(input.getJoystickState(stick.guid(), &joystick));
    EXPECT_EQ(joystick.buttons[7], 0);

    stick.detach();
    pad.detach();
    pumpAll(pump);
    EXPECT_FALSE(input.getPadState(0, &state));
    EXPECT_FALSE(input.getJoystickState(stick.guid(), &joystick));
    PSDLPads::stop();
    input.samplePads();
    EXPECT_FALSE(input.getPadState(0, &state));
}

} // namespace
