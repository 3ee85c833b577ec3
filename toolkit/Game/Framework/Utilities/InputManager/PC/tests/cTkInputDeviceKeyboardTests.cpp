#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "framework/src/FWApplication.h"
#include "framework/src/FWInput.h"
#include "framework/src/FWSDLGLWindow.h"
#include "platform/input/PInputSnapshot.h"
#include "platform/input/PVirtualKeys.h"
#include "testing/input/VirtualPad.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/tests/InputTestFacts.h"

using InputTesting::Facts;
using VRDX::Testing::VirtualPad;

namespace {

const float FRAME_TIME = 1.0f / 60.0f;

class SmallApplication : public FWApplication {
public:
    SmallApplication() {
        windowSettings.mode = 0;
        windowSettings.width = 160;
        windowSettings.height = 120;
        applicationSettings.debugConsole = 0;
        applicationSettings.setArgsFile("");
        applicationSettings.setTitle("input device test");
    }
    void onRender() override {}
    void onResize(const FWWindowSettings&) override {}
};

void pushKeyEvent(SDL_Scancode code, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = code;
    SDL_PushEvent(&event);
}

void pushMouseMotion(int32_t x, int32_t y) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

void pushMouseButton(uint8_t button, bool down, int32_t x, int32_t y) {
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

// A keyboard-and-mouse player in play: a 160x120 window with the framework's devices (the mouse relative
// to the window, with the five channels the game reads), and the input device fed each frame as the
// game's application feeds it.
class KeyboardInput : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<FWSDLGLWindow>(0, nullptr, application.getWindowSettings(),
                                                 application.getApplicationSettings());
        ASSERT_TRUE(window->isCreated());
        auto* mouse = static_cast<FWMouseDevice*>(FWInputDevice::find(FWInputDevice::MOUSE, 0));
        ASSERT_NE(mouse, nullptr);
        mouse->setWindowRelative(true);
        x = mouse->addChannel(0);
        y = mouse->addChannel(1);
        left = mouse->addChannel(FW_MOUSE_LEFT);
        middle = mouse->addChannel(FW_MOUSE_MIDDLE);
        right = mouse->addChannel(FW_MOUSE_RIGHT);
        keyboard = FWInputDevice::find(FWInputDevice::KEYBOARD, 0);
        ASSERT_NE(keyboard, nullptr);
        facts.controlType = 3;
        facts.padMode = cTkInputFacts::PAD_XINPUT;
        facts.bindings[5] = VRDX::PVK_LBUTTON; // MnK_FirePrimary: the left button
        facts.bindings[8] = VRDX::PVK_RBUTTON; // MnK_Kick: the right button
        facts.bindings[6] = VRDX::PVK_MBUTTON; // MnK_TNT: the middle button
        facts.bindings[7] = VRDX::PVK_SPACE;   // MnK_RemoteTNT
        input.Reset();
        input.Init();
        frame();
    }

    // One pass of the message loop, then the game's frame.
    void frame() {
        ASSERT_TRUE(window->pumpMessages());
        window->idle();
        static const int32_t navigation[cTkInputDevice::NAVIGATION_KEY_COUNT] = {
            VRDX::PVK_UP,    VRDX::PVK_DOWN,   VRDX::PVK_LEFT,
            VRDX::PVK_RIGHT, VRDX::PVK_RETURN, VRDX::PVK_ESCAPE};
        for (int32_t key = 0; key < cTkInputDevice::NAVIGATION_KEY_COUNT; key++) {
            input.SetNavigationKey(key, window->getInput().isVirtualKeyDown(navigation[key]));
        }
        input.SetInput(&window->getInput());
        input.SetKeyboard(keyboard);
        input.SetMouseChannels(x, y, left, right, middle);
        input.Update(FRAME_TIME);
    }

    float value(int32_t action, bool consume) { return input.GetActionValue(action, consume); }

    SmallApplication application;
    std::unique_ptr<FWSDLGLWindow> window;
    FWInputDevice* keyboard = nullptr;
    FWInputChannel* x = nullptr;
    FWInputChannel* y = nullptr;
    FWInputChannel* left = nullptr;
    FWInputChannel* middle = nullptr;
    FWInputChannel* right = nullptr;
    Facts facts;
    cTkInputDevice input{facts};
};

TEST_F(KeyboardInput, ABoundKeyIsHeldPlainlyAndTakenOncePerPressWhenConsumed) {
    ASSERT_NE(input.GetPad(0), nullptr) << "the keyboard was read";
    EXPECT_FALSE(input.IsPadActive());

    pushKeyEvent(SDL_SCANCODE_W, true); // MnK_Up 87
    frame();
    EXPECT_EQ(value(cTkInputDevice::ACTION_UP, false), 1.0f);
    EXPECT_EQ(value(cTkInputDevice::ACTION_UP, true), 1.0f);
    EXPECT_EQ(value(cTkInputDevice::ACTION_UP, true), 0.0f) << "taken";
    EXPECT_EQ(value(cTkInputDevice::ACTION_UP, false), 1.0f) << "still held";
    for (int i = 0; i < 3; i++) {
        frame();
        EXPECT_EQ(value(cTkInputDevice::ACTION_UP, true), 0.0f) << "held, not pressed again";
    }
    pushKeyEvent(SDL_SCANCODE_W, false);
    frame();
    EXPECT_EQ(value(cTkInputDevice::ACTION_UP, false), 0.0f);
    EXPECT_EQ(value(cTkInputDevice::ACTION_UP, true), 0.0f);
    pushKeyEvent(SDL_SCANCODE_W, true);
    frame();
    EXPECT_EQ(value(cTkInputDevice::ACTION_UP, true), 1.0f) << "pressed again";
    pushKeyEvent(SDL_SCANCODE_W, false);

    // The arrow keys count beside the bindings, each taken by a consuming read.
    pushKeyEvent(SDL_SCANCODE_UP, true);
    frame();
    EXPECT_EQ(value(cTkInputDevice::ACTION_UP, true), 1.0f);
    EXPECT_EQ(value(cTkInputDevice::ACTION_UP, true), 0.0f);
    pushKeyEvent(SDL_SCANCODE_W, true);
    frame();
    EXPECT_EQ(value(cTkInputDevice::ACTION_UP, false), 1.0f) << "both held: still 1";
    EXPECT_EQ(value(cTkInputDevice::ACTION_UP, true), 1.0f);
    EXPECT_EQ(value(cTkInputDevice::ACTION_UP, true), 0.0f);
    pushKeyEvent(SDL_SCANCODE_W, false);
    pushKeyEvent(SDL_SCANCODE_UP, false);
    frame();

    // Enter, a navigation key: confirm once per press.
    pushKeyEvent(SDL_SCANCODE_RETURN, true);
    frame();
    EXPECT_EQ(value(cTkInputDevice::ACTION_CONFIRM, true), 1.0f);
    EXPECT_EQ(value(cTkInputDevice::ACTION_CONFIRM, true), 0.0f);
    frame();
    EXPECT_EQ(value(cTkInputDevice::ACTION_CONFIRM, true), 0.0f) << "holding Enter";
    pushKeyEvent(SDL_SCANCODE_RETURN, false);
    frame();
    pushKeyEvent(SDL_SCANCODE_KP_ENTER, true); // the keypad's Enter is Enter too
    frame();
    EXPECT_EQ(value(cTkInputDevice::ACTION_CONFIRM, true), 1.0f);
    pushKeyEvent(SDL_SCANCODE_KP_ENTER, false);

    // Escape through the character table is action 6; a bound key that is not down reads 0.
    pushKeyEvent(SDL_SCANCODE_ESCAPE, true);
    frame();
    EXPECT_EQ(value(cTkInputDevice::ACTION_START, true), 1.0f);
    EXPECT_EQ(value(cTkInputDevice::ACTION_BACK, true), 1.0f);
    EXPECT_EQ(value(cTkInputDevice::ACTION_REMOTE_DYNAMITE, false), 0.0f);
    pushKeyEvent(SDL_SCANCODE_ESCAPE, false);
    frame();
}

// A tap that goes down and up between two frames (a slow frame) still acts once, by every road a press
// takes: a navigation key, a character key, a bound key and a bound mouse button.
TEST_F(KeyboardInput, ATapShorterThanAFrameActsOnceByEveryRoad) {
    const struct {
        const char* what;
        SDL_Scancode key;
        uint8_t button;
        int32_t action;
    } taps[] = {
        {"Enter", SDL_SCANCODE_RETURN, 0, cTkInputDevice::ACTION_CONFIRM},
        {"Escape", SDL_SCANCODE_ESCAPE, 0, cTkInputDevice::ACTION_START},
        {"MnK_RemoteTNT (Space)", SDL_SCANCODE_SPACE, 0, cTkInputDevice::ACTION_REMOTE_DYNAMITE},
        {"MnK_FirePrimary (left button)", SDL_SCANCODE_UNKNOWN, SDL_BUTTON_LEFT, cTkInputDevice::ACTION_FIRE},
        {"MnK_Kick (right button)", SDL_SCANCODE_UNKNOWN, SDL_BUTTON_RIGHT, cTkInputDevice::ACTION_KICK},
    };
    for (const auto& tap : taps) {
        if (tap.button != 0) {
            pushMouseButton(tap.button, true, 30, 40);
            pushMouseButton(tap.button, false, 30, 40);
        } else {
            pushKeyEvent(tap.key, true);
            pushKeyEvent(tap.key, false);
        }
        frame();
        EXPECT_EQ(value(tap.action, true), 1.0f) << tap.what;
        if (tap.button == 0) {                  // (a button answers every read of the frame it went down in)
            EXPECT_EQ(value(tap.action, true), 0.0f) << tap.what << ": once";
        }
        frame();
        EXPECT_EQ(value(tap.action, false), 0.0f) << tap.what << ": up in the next frame";
    }
    pushKeyEvent(SDL_SCANCODE_A, true);
    pushKeyEvent(SDL_SCANCODE_A, false);
    frame();
    EXPECT_TRUE(input.ConsumeKey('a'));
    frame();
    EXPECT_FALSE(input.IsKeyDown('a'));
}

// A key press that goes up before anything read it is dropped at the next poll, unless unread presses are held
// with a menu in front (the menus hold them while a screen slides): then it waits for one consuming read. A
// press still unread when the hold ends is dropped at the next poll, and in play nothing is held.
TEST_F(KeyboardInput, HeldUnreadPressesWaitForTheirRead) {
    const struct {
        bool hold;
        bool menu;
        bool readDuringHold;                    // read before the hold ends (as the menus do), or after
        float value;
    } cases[] = {
        {false, true, true, 0.0f},
        {true, true, true, 1.0f},
        {true, true, false, 0.0f},
        {true, false, true, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hold << c.menu << c.readDuringHold);
        facts.menuCamera = c.menu;
        input.HoldUnreadPresses(c.hold);
        pushKeyEvent(SDL_SCANCODE_RETURN, true);
        frame();
        pushKeyEvent(SDL_SCANCODE_RETURN, false);
        frame();
        frame();
        if (!c.readDuringHold) {
            input.HoldUnreadPresses(false);
            frame();
        }
        EXPECT_EQ(input.IsKeyDown(cTkInputDevice::KEY_ENTER) ? 1.0f : 0.0f, c.value);
        EXPECT_EQ(input.ConsumeKey(cTkInputDevice::KEY_ENTER), c.value != 0.0f);
        EXPECT_FALSE(input.ConsumeKey(cTkInputDevice::KEY_ENTER)) << "once";
        input.HoldUnreadPresses(false);
        frame();
        EXPECT_FALSE(input.IsKeyDown(cTkInputDevice::KEY_ENTER));
    }
    facts.menuCamera = false;
    input.HoldUnreadPresses(true);
    input.Reset();
    EXPECT_FALSE(input.AreUnreadPressesHeld());
}

// The window's client size and the cursor warp reach the game through the device; without a window both
// answer false and do nothing.
TEST_F(KeyboardInput, TheClientSizeAndTheCursorWarpNeedTheWindow) {
    int32_t width = -1;
    int32_t height = -1;
    EXPECT_FALSE(input.GetClientSize(&width, &height));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_FALSE(input.WarpCursor(80, 60));

    input.SetWindow(window->getWindowHandle());
    EXPECT_TRUE(input.GetClientSize(&width, &height));
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
    pushMouseMotion(10, 20);
    frame();
    VRDX::PVector3 at;
    input.GetMousePosition(&at);
    EXPECT_EQ(at.x, 10.0f);
    EXPECT_TRUE(input.WarpCursor(width / 2, height / 2));
    frame();
    input.GetMousePosition(&at);
    EXPECT_EQ(at.x, 80.0f);
    EXPECT_EQ(at.y, 60.0f);
}

TEST_F(KeyboardInput, CharacterKeysComeThroughTheCharacterTable) {
    pushKeyEvent(SDL_SCANCODE_Q, true);
    pushKeyEvent(SDL_SCANCODE_5, true);
    pushKeyEvent(SDL_SCANCODE_SLASH, true);
    frame();
    for (int32_t code : {(int32_t)'q', (int32_t)'Q', (int32_t)'5', (int32_t)'/'}) {
        EXPECT_TRUE(input.IsKeyDown(code)) << (char)code;
    }
    for (int32_t code : {(int32_t)'w', (int32_t)'4', (int32_t)'?', 0, 4, 128, 255}) {
        EXPECT_FALSE(input.IsKeyDown(code)) << code;
    }
    EXPECT_TRUE(input.ConsumeKey('q'));
    EXPECT_FALSE(input.ConsumeKey('q'));
    EXPECT_TRUE(input.IsKeyDown('Q')) << "a key of its own";
    frame();
    EXPECT_FALSE(input.IsKeyDown('q')) << "held keys come back only with a new press";

    // Codes outside 0..255 answer false and change nothing.
    for (int32_t code : {-1, 256, 1000, INT32_MIN}) {
        input.SetKey(code, true);
        EXPECT_FALSE(input.IsKeyDown(code));
        EXPECT_FALSE(input.ConsumeKey(code));
    }
    input.SetKey(200, true);
    EXPECT_TRUE(input.IsKeyDown(200));
    frame();
    EXPECT_TRUE(input.IsKeyDown(200)) << "keys 128..255 are never polled";
    EXPECT_TRUE(input.ConsumeKey(200));
    input.SetNavigationKey(-1, true);
    input.SetNavigationKey(cTkInputDevice::NAVIGATION_KEY_COUNT, true);
}

// Every character code whose key the table names is read by the poll while that key is down, and only then.
TEST_F(KeyboardInput, EveryCharacterWithAKeyIsPolled) {
    int32_t polled = 0;
    for (int32_t code = 0; code < 128; code++) {
        const int32_t scancode = FWKeyboardDevice::getScancode(FWCharacterToKeyCode((uint8_t)code));
        if (scancode == 0) {
            continue;
        }
        EXPECT_FALSE(input.IsKeyDown(code)) << code;
        pushKeyEvent((SDL_Scancode)scancode, true);
        frame();
        EXPECT_TRUE(input.IsKeyDown(code)) << code;
        pushKeyEvent((SDL_Scancode)scancode, false);
        frame();
        frame();
        EXPECT_FALSE(input.IsKeyDown(code)) << code;
        polled++;
    }
    EXPECT_EQ(polled, 76) << "letters of both cases, digits and the table's fourteen others";
}

TEST_F(KeyboardInput, AClickIsDownAndNotHeldAndAMouseAtZeroKeepsItsPlace) {
    pushMouseMotion(40, 30);
    frame();
    VRDX::PVector3 position;
    input.GetMousePosition(&position);
    EXPECT_EQ(position.x, 40.0f);
    EXPECT_EQ(position.y, 30.0f);
    EXPECT_EQ(position.z, 0.0f);

    pushMouseMotion(0, 25); // x of 0: the old position stays
    frame();
    input.GetMousePosition(&position);
    EXPECT_EQ(position.x, 40.0f);
    EXPECT_EQ(position.y, 25.0f);
    EXPECT_EQ(input.GetPad(0)->mMouseDeltaY, 5) << "last minus new";
    pushMouseMotion(10, 0);
    frame();
    input.GetMousePosition(&position);
    EXPECT_EQ(position.x, 10.0f);
    EXPECT_EQ(position.y, 25.0f);
    EXPECT_EQ(input.GetPad(0)->mMouseDeltaX, 30);

    // The left button is MnK_FirePrimary (actions 2 and 15), the right MnK_Kick, the middle MnK_TNT.
    const struct {
        uint8_t button;
        int32_t action;
    } buttons[] = {
        {SDL_BUTTON_LEFT, cTkInputDevice::ACTION_FIRE},
        {SDL_BUTTON_LEFT, cTkInputDevice::ACTION_FIRE_PRIMARY},
        {SDL_BUTTON_RIGHT, cTkInputDevice::ACTION_KICK},
        {SDL_BUTTON_MIDDLE, cTkInputDevice::ACTION_DYNAMITE},
    };
    for (const auto& c : buttons) {
        pushMouseButton(c.button, true, 20, 20);
        frame();
        EXPECT_EQ(value(c.action, true), 1.0f) << "clicked: down, not held";
        EXPECT_EQ(value(c.action, true), 1.0f) << "a click is read as often as asked in its frame";
        frame();
        EXPECT_EQ(value(c.action, true), 0.0f) << "held";
        EXPECT_EQ(value(c.action, false), 1.0f) << "down";
        pushMouseButton(c.button, false, 20, 20);
        frame();
        EXPECT_EQ(value(c.action, false), 0.0f);
        pushMouseButton(c.button, true, 20, 20);
        frame();
        EXPECT_EQ(value(c.action, true), 1.0f) << "clicked again";
        pushMouseButton(c.button, false, 20, 20);
        frame();
    }
}

TEST_F(KeyboardInput, APadPlayerInPlayIgnoresTheKeyboardButAMenuTakesTheLargerOfBoth) {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1"); // the headless window has no focus
    VirtualPad pad(VirtualPad::CONTROLLER, "pad");
    ASSERT_TRUE(pad.attach());
    facts.controlType = 4;
    pushKeyEvent(SDL_SCANCODE_SPACE, true);              // MnK_RemoteTNT
    pushMouseButton(SDL_BUTTON_LEFT, true, 20, 20); // MnK_FirePrimary
    pushKeyEvent(SDL_SCANCODE_RETURN, true);
    frame();
    ASSERT_TRUE(input.IsPadActive());
    EXPECT_EQ(value(cTkInputDevice::ACTION_FIRE, false), 0.0f) << "only the pad fires";
    EXPECT_EQ(value(cTkInputDevice::ACTION_REMOTE_DYNAMITE, true), 0.0f);
    EXPECT_EQ(value(cTkInputDevice::ACTION_CONFIRM, false), 0.0f);
    pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    frame();
    EXPECT_EQ(value(cTkInputDevice::ACTION_FIRE, false), 1.0f);

    // Paused: the larger of Enter and Pad_Select, the keyboard on a tie; key bindings count again.
    facts.paused = true;
    EXPECT_EQ(value(cTkInputDevice::ACTION_CONFIRM, true), 1.0f) << "Enter";
    EXPECT_EQ(value(cTkInputDevice::ACTION_CONFIRM, true), 0.0f) << "Enter taken, no Pad_Select";
    pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
    frame();
    EXPECT_EQ(value(cTkInputDevice::ACTION_CONFIRM, true), 1.0f) << "Pad_Select";
    EXPECT_EQ(value(cTkInputDevice::ACTION_CONFIRM, true), 1.0f) << "a pad button is not taken";
    EXPECT_EQ(value(cTkInputDevice::ACTION_REMOTE_DYNAMITE, true), 1.0f) << "Space, held since play";
    EXPECT_EQ(value(cTkInputDevice::ACTION_REMOTE_DYNAMITE, true), 0.0f);
    pad.setButton(SDL_CONTROLLER_BUTTON_A, false);
    pushKeyEvent(SDL_SCANCODE_RETURN, false);
    frame();
    EXPECT_EQ(value(cTkInputDevice::ACTION_CONFIRM, false), 0.0f);
}

} // namespace
