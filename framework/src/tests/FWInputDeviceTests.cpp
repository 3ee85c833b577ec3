/*
 * Drives a real SDL window and its input devices with injected events and a virtual joystick, then
 * checks the channels. An event goes into SDL's queue, pumpMessages takes it out, and idle updates
 * the devices, which refresh the channels a test has added; nothing shows in a channel before that
 * update. The pad tests set the virtual joystick instead and update the devices directly. The last
 * test uses the device table alone, which is static and shared, so it empties the table before and
 * after.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "framework/src/FWInput.h"
#include "framework/src/FWSDLGLWindow.h"
#include "framework/src/tests/FWTestApplication.h"

using FWTesting::RecordingApplication;

namespace {

// A 160x120 window with its devices, fed by injected events.
class InputDevices : public ::testing::Test {
protected:
    // The pump here takes whatever SDL queued while the window was being made, before a test
    // injects events of its own.
    void SetUp() override {
        window = std::make_unique<FWSDLGLWindow>(0, nullptr, application.getWindowSettings(),
                                                 application.getApplicationSettings());
        ASSERT_TRUE(window->isCreated()) << VRDX::PSDLGLContext::getLastError();
        window->pumpMessages();
    }

    // Takes the injected events and runs one idle pass (which updates every device).
    void pass() {
        // Pumping comes first so that the update in idle sees the new events. A failed ASSERT here
        // leaves just this helper, not the test that called it.
        ASSERT_TRUE(window->pumpMessages());
        window->idle();
    }

    // Members are destroyed in reverse order, so the window goes before the application whose
    // settings it was built from.
    RecordingApplication application;
    std::unique_ptr<FWSDLGLWindow> window;
};

} // namespace

TEST_F(InputDevices, TheKeyboardFollowsInjectedKeys) {
    FWInputDevice* keyboard = FWInputDevice::find(FWInputDevice::KEYBOARD, 0);
    ASSERT_NE(keyboard, nullptr);
    FWInputChannel* q = keyboard->addChannel(42);
    FWTesting::pushKey(SDL_SCANCODE_Q, true);
    pass();
    EXPECT_TRUE(keyboard->wasPressed(42)) << "Q is framework key 42";
    EXPECT_TRUE(keyboard->wasPressed(FWCharacterToKeyCode('q')));
    EXPECT_TRUE(q->pressed);
    EXPECT_TRUE(q->down);
    EXPECT_FALSE(keyboard->wasPressed(FW_KEY_A));

    // Q was down at the last pass, so this release gives its channel a released edge in the next
    // one, together with two fresh presses.
    FWTesting::pushKey(SDL_SCANCODE_Q, false);
    FWTesting::pushKey(SDL_SCANCODE_UP, true);
    FWTesting::pushKey(SDL_SCANCODE_KP_ENTER, true);
    pass();
    EXPECT_FALSE(keyboard->wasPressed(42));
    EXPECT_TRUE(q->released);
    EXPECT_TRUE(keyboard->wasPressed(FW_KEY_UP));
    EXPECT_TRUE(keyboard->wasPressed(115));     // keypad Enter, the last keypad key
    EXPECT_EQ(FWKeyboardDevice::getScancode(FW_KEY_ESCAPE), SDL_SCANCODE_ESCAPE);
    // 0 is SDL_SCANCODE_UNKNOWN: this framework code has no SDL key behind it.
    EXPECT_EQ(FWKeyboardDevice::getScancode(FW_KEY_LAST), 0);
}

// In window-relative mode channels 0 and 1 carry the pointer position in pixels. The word behind
// them is the position times 255, since a channel divides its word by the range: 40 pixels is
// 10200, which reads back as 40. Button events are judged by where they happen: a press must lie
// inside the client area, a release may lie anywhere.
TEST_F(InputDevices, TheWindowRelativeMouseIgnoresPressesOutsideTheClientButHonoursReleases) {
    auto* mouse = dynamic_cast<FWMouseDevice*>(FWInputDevice::find(FWInputDevice::MOUSE, 0));
    ASSERT_NE(mouse, nullptr);
    mouse->setWindowRelative(true);
    FWInputChannel* x = mouse->addChannel(0);
    FWInputChannel* y = mouse->addChannel(1);
    FWInputChannel* left = mouse->addChannel(FW_MOUSE_LEFT);
    FWInputChannel* middle = mouse->addChannel(FW_MOUSE_MIDDLE);
    FWInputChannel* right = mouse->addChannel(FW_MOUSE_RIGHT);

    FWTesting::pushMouseMotion(40, 30);
    FWTesting::pushMouseButton(SDL_BUTTON_LEFT, true, 40, 30);
    FWTesting::pushMouseButton(SDL_BUTTON_RIGHT, true, 40, 30);
    pass();
    EXPECT_FLOAT_EQ(x->value, 40.0f);
    EXPECT_FLOAT_EQ(y->value, 30.0f);
    EXPECT_TRUE(left->pressed);
    EXPECT_TRUE(right->down);
    EXPECT_FALSE(middle->down);

    // Dragged out of the client area and let go there: the release counts.
    FWTesting::pushMouseMotion(-12, 30);
    FWTesting::pushMouseButton(SDL_BUTTON_LEFT, false, -12, 30);
    pass();
    EXPECT_FLOAT_EQ(x->value, -12.0f);
    EXPECT_TRUE(left->released);
    EXPECT_TRUE(right->down) << "still held outside";

    // However far the pointer is dragged, its word stays within 32 bits.
    FWTesting::pushMouseMotion(100000000, -100000000);
    pass();
    // 100000000 x 255 is far beyond 32 bits, so the word stops at INT32_MAX, and at INT32_MIN for
    // the negative direction.
    EXPECT_FLOAT_EQ(x->value, (float)INT32_MAX / 255.0f);
    EXPECT_FLOAT_EQ(y->value, (float)INT32_MIN / 255.0f);
    // raw is (word + range) / 2, held at 0 from below. The sum is made in 64 bits because
    // INT32_MAX + 255 would overflow in 32.
    EXPECT_EQ(x->raw, (uint32_t)(((int64_t)INT32_MAX + 255) / 2));
    EXPECT_EQ(y->raw, 0u);
    FWTesting::pushMouseMotion(-12, 30);

    // A press outside does not.
    FWTesting::pushMouseButton(SDL_BUTTON_MIDDLE, true, 200, 30);   // beyond the 160-pixel width
    pass();
    EXPECT_FALSE(middle->down);
    EXPECT_FALSE(middle->pressed);
}

// Without window-relative mode channels 0 and 1 report movement and channel 2 the wheel. The two
// motions below add up within one pass: 3 + 2 = 5 across and -2 + 0 = -2 down.
TEST_F(InputDevices, TheRelativeMouseReportsMotionAndWheelSinceItsLastUpdate) {
    FWInputDevice* mouse = FWInputDevice::find(FWInputDevice::MOUSE, 0);
    ASSERT_NE(mouse, nullptr);
    FWInputChannel* dx = mouse->addChannel(0);
    FWInputChannel* dy = mouse->addChannel(1);
    FWInputChannel* wheel = mouse->addChannel(2);
    FWInputChannel* left = mouse->addChannel(FW_MOUSE_LEFT);
    pass();                                     // the first update only takes its bearings

    FWTesting::pushMouseMotion(50, 50, 3, -2);
    FWTesting::pushMouseMotion(52, 50, 2, 0);
    // SDL_PushEvent copies the event into the queue, so a local variable will do.
    SDL_Event scroll = {};
    scroll.type = SDL_MOUSEWHEEL;
    scroll.wheel.y = 1;
    SDL_PushEvent(&scroll);
    FWTesting::pushMouseButton(SDL_BUTTON_LEFT, true, 500, 500);   // taken directly, wherever it is
    pass();
    EXPECT_FLOAT_EQ(dx->value, 5.0f);
    EXPECT_FLOAT_EQ(dy->value, -2.0f);
    EXPECT_FLOAT_EQ(wheel->value, 1.0f);
    EXPECT_TRUE(left->down);

    // Nothing was injected since the last pass, so the sums start again from zero rather than
    // repeating.
    pass();
    EXPECT_FLOAT_EQ(dx->value, 0.0f);
    EXPECT_FLOAT_EQ(wheel->value, 0.0f);
}

// A virtual joystick with six axes and sixteen buttons, attached before the window starts its devices.
class PadDevices : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL passes over joystick input while no window has the keyboard focus, and an offscreen
        // window never gets it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // SDL counts subsystem starts, so this one is paired with the SDL_QuitSubSystem in
        // TearDown, whatever the window does with the subsystem.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 16, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        // The test needs a handle of its own, because the calls that set virtual axes and buttons
        // take an open joystick, not an index.
        stick = SDL_JoystickOpen(index);
        ASSERT_NE(stick, nullptr) << SDL_GetError();
        window = std::make_unique<FWSDLGLWindow>(0, nullptr, application.getWindowSettings(),
                                                 application.getApplicationSettings());
        ASSERT_TRUE(window->isCreated()) << VRDX::PSDLGLContext::getLastError();
        pad = FWInputDevice::find(FWInputDevice::PAD, 0);
        ASSERT_NE(pad, nullptr);
    }
    void TearDown() override {
        // The window and its devices go first, while the joystick they read still exists; then the
        // handle is closed, the joystick detached and the subsystem left.
        window.reset();
        // GoogleTest runs TearDown even when an ASSERT has stopped SetUp, so the handle may still
        // be null.
        if (stick != nullptr) {
            SDL_JoystickClose(stick);
        }
        SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    RecordingApplication application;
    std::unique_ptr<FWSDLGLWindow> window;
    int index = -1;
    SDL_Joystick* stick = nullptr;
    // Found in the device table, not owned by the fixture.
    FWInputDevice* pad = nullptr;
};

// Ids and SDL axes differ from the third axis on: SDL axis 2 is read by id 3 and axis 5 by id 4.
// The value 2570 becomes word 20, and 20/255 = 0.078 lies inside the dead zone of 0.1; 16384
// becomes word 127 and passes unchanged as 127/255.
TEST_F(PadDevices, AxesReachTheirChannelsThroughTheWordPermutation) {
    // SDL axis, the channel id that reads it.
    const struct {
        int axis;
        int32_t id;
    } axes[] = {{0, 0}, {1, 1}, {2, 3}, {5, 4}};
    // SDL value, the channel value with dead zone 0.1.
    const struct {
        int16_t sdl;
        float value;
    } values[] = {{32767, 1.0f}, {-32768, -1.0f}, {2570, 0.0f}, {16384, 127.0f / 255.0f}};
    for (const auto& a : axes) {
        FWInputChannel* channel = pad->addChannel(a.id);
        channel->deadZone = 0.1f;
        for (const auto& v : values) {
            ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, a.axis, v.sdl), 0);
            pad->update();
            EXPECT_FLOAT_EQ(channel->value, v.value) << "axis " << a.axis << " value " << v.sdl;
        }
        // Back to rest, and the channel is removed, so one case leaves nothing behind for the
        // next.
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, a.axis, 0), 0);
        pad->removeChannel(channel);
    }
}

TEST_F(PadDevices, ButtonsGiveEdgesAndTheSecondTableStaysEmpty) {
    FWInputChannel* button = pad->addChannel(FW_BUTTON_FIRST + 4);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, 4, SDL_PRESSED), 0);
    FWInputDevice::updateAll();
    EXPECT_TRUE(button->pressed);
    EXPECT_TRUE(pad->wasPressed(FW_BUTTON_FIRST + 4));
    // isButtonDown looks in a second button table that stays empty for a pad, so it is false even
    // while the button is held. Use the channel's down for that.
    EXPECT_FALSE(pad->isButtonDown(FW_BUTTON_FIRST + 4));
    FWInputDevice::updateAll();
    EXPECT_FALSE(button->pressed);
    EXPECT_TRUE(button->down);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, 4, SDL_RELEASED), 0);
    FWInputDevice::updateAll();
    EXPECT_TRUE(button->released);
}

namespace {

// A device that counts its updates, taken into the table by hand.
class CountingDevice : public FWInputDevice {
public:
    Type getType() const override { return PAD; }
    void update() override { updates++; }
    int updates = 0;
};

// The table takes ownership and hands back a plain pointer, which is good until the device is
// deleted, alone or by deleteAll.
CountingDevice* addCounting() {
    return static_cast<CountingDevice*>(FWInputDevice::add(std::make_unique<CountingDevice>()));
}

} // namespace

// The per-frame walks reach every device taken, holes left by deleted devices and devices taken after the
// table was emptied included.
TEST(InputDeviceTable, UpdatesAndFindsReachEveryDeviceTaken) {
    FWInputDevice::deleteAll();
    CountingDevice* a = addCounting();
    CountingDevice* b = addCounting();
    CountingDevice* c = addCounting();
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    // Deleting a device directly takes it out of the table and leaves its place empty; the devices
    // behind it do not move up. The walk must step over that gap to reach c.
    delete b;
    FWInputDevice::updateAll();
    EXPECT_EQ(a->updates, 1);
    EXPECT_EQ(c->updates, 1);

    CountingDevice* hole = addCounting();
    CountingDevice* last = addCounting();
    FWInputDevice::updateAll();
    EXPECT_EQ(hole->updates, 1);
    EXPECT_EQ(last->updates, 1);
    EXPECT_EQ(c->updates, 2);
    // The table now reads a, hole, c, last. The index given to find counts devices of the type in
    // that order, so hole is 1 and last is 3.
    EXPECT_EQ(FWInputDevice::find(FWInputDevice::PAD, 1), hole) << "the hole is taken in table order";
    EXPECT_EQ(FWInputDevice::find(FWInputDevice::PAD, 3), last);
    EXPECT_EQ(FWInputDevice::find(FWInputDevice::PAD, 4), nullptr);

    // Leaves a gap at the end as well before the table is emptied. The pointers from above are
    // dangling after deleteAll and are not used again.
    delete last;
    FWInputDevice::deleteAll();
    EXPECT_EQ(FWInputDevice::find(FWInputDevice::PAD, 0), nullptr);
    CountingDevice* again = addCounting();
    FWInputDevice::updateAll();
    EXPECT_EQ(again->updates, 1);
    EXPECT_EQ(FWInputDevice::find(FWInputDevice::PAD, 0), again);
    FWInputDevice::deleteAll();
}
