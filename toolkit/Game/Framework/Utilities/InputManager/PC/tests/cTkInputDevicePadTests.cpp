/*
 * Checks how cTkInputDevice turns pads into action values and rumble, using simulated SDL
 * controllers and joysticks in place of hardware. A test changes a virtual pad or queues a key,
 * calls frame() to pump the events and update the device, then reads actions, records or the
 * speeds that reached the pad. The Facts object is shared with the device and asked again at each
 * read, so many checks change a fact and read again with no frame between. PadInput starts in
 * XInput mode; JoystickInput switches to DirectInput mode, where each test sets a GUID and calls
 * Init again to open the joystick it names.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/src/FWInput.h"
#include "platform/input/PInputSnapshot.h"
#include "platform/input/PSDLEvents.h"
#include "platform/input/PSDLPads.h"
#include "testing/PrintCapture.h"
#include "testing/input/VirtualPad.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/tests/InputTestFacts.h"

using InputTesting::Facts;
using VRDX::PSDLEventPump;
using VRDX::Testing::pumpAll;
using VRDX::Testing::VirtualPad;

namespace {

using Speeds = std::pair<uint16_t, uint16_t>;

const float FRAME = 1.0f / 60.0f;
// Searched for in captured output as a plain substring, so the escaped quotes and the leading
// exclamation mark belong to the text that must match.
const char* const CREATE_FAILED = "!\"CreateDirectInput() failed. GamePad is disabled. cTkInputDevice.\"";

// Puts the event in SDL's queue and nothing more: the keyboard sees it after the pumpAll and
// keyboard.update of the next frame(). Only the scancode is filled in; the key symbol stays 0.
void pushKey(SDL_Scancode code, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = code;
    SDL_PushEvent(&event);
}

// The search resumes one character after the last hit, so overlapping matches count: "aa" is found
// twice in "aaa".
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        n++;
    }
    return n;
}

// An input device started in XInput mode for a pad player in play, the event pump, the input snapshot it
// fills and a framework keyboard over that, as the application hands them over each frame.
class PadInput : public ::testing::Test {
protected:
    // The default Facts already describe a pad player in XInput mode, so this Init is the one that
    // starts the SDL pad layer. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(pump.isReady());
        input.Reset();
        input.Init();
        ASSERT_TRUE(VRDX::PSDLPads::isStarted());
        pumpAll(pump);
    }

    // The order matters: pumping fills the snapshot, the keyboard then takes its state from that
    // snapshot, and Update comes last, so an event queued before the call counts in this same
    // frame. The keyboard is handed over each time, which undoes an earlier SetKeyboard(nullptr).
    // Rumble tests pass a longer dt to run timers down quickly.
    void frame(float dt = FRAME) {
        pumpAll(pump);
        keyboard.update();
        input.SetInput(&snapshot);
        input.SetKeyboard(&keyboard);
        input.Update(dt);
    }

    // Declaration order is construction order: the pump and the keyboard refer to the snapshot,
    // and the input device refers to the facts, so each must stand after what it uses. Destruction
    // runs the other way round for the same reason.
    VRDX::PInputSnapshot snapshot;
    PSDLEventPump pump{&snapshot};
    Facts facts;
    cTkInputDevice input{facts};
    FWKeyboardDevice keyboard{snapshot};
};

// Pad state carries over from one block of this test to the next, and the last block relies on it.
TEST_F(PadInput, SticksTriggersAndButtonsOfAnXInputPad) {
    VirtualPad pad(VirtualPad::CONTROLLER, "pad");
    ASSERT_TRUE(pad.attach());
    frame();
    ASSERT_TRUE(input.IsPadActive());
    ASSERT_NE(input.GetPad(0), nullptr);

    // Sticks in SDL's sense (y down); the actions read 0..1 with up 0 and a dead zone of 0.24 x 32767.
    const struct {
        // Outside the dead zone an action reads (axis / 32767 + 1) / 2: for 8000 that is
        // (0.2441481 + 1) / 2 = 0.6220740. The dead zone ends at 7864.08, so 7864 still reads as
        // centred. An x of -32768 gives -0.0000153, while a y of -32768 must be 0 within 0.000001,
        // so y may not run over its end as x does.
        int16_t x, y;
        float actionX, actionY;
    } sticks[] = {
        {0, 0, 0.5f, 0.5f},
        {7000, -7000, 0.5f, 0.5f},
        {-7864, 7864, 0.5f, 0.5f},
        {8000, 0, 0.6220740f, 0.5f},
        {0, -32768, 0.5f, 0.0f},              // full up
        {0, 32767, 0.5f, 1.0f},               // full down
        {-32768, 0, -0.0000153f, 0.5f},       // the pad's range goes one step further left
        {7000, 9000, 0.6068148f, 0.6373333f}, // one axis out of the dead zone takes both
    };
    // Both sticks get the same row. The left one is read plainly and the right one with consume
    // set, which shows that consuming changes nothing for a stick.
    for (const auto& c : sticks) {
        pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, c.x);
        pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, c.y);
        pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTX, c.x);
        pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTY, c.y);
        frame();
        EXPECT_NEAR(input.GetActionValue(cTkInputDevice::ACTION_LEFT_X, false), c.actionX, 1e-6f) << c.x;
        EXPECT_NEAR(input.GetActionValue(cTkInputDevice::ACTION_LEFT_Y, false), c.actionY, 1e-6f) << c.y;
        EXPECT_NEAR(input.GetActionValue(cTkInputDevice::ACTION_RIGHT_X, true), c.actionX, 1e-6f) << c.x;
        EXPECT_NEAR(input.GetActionValue(cTkInputDevice::ACTION_RIGHT_Y, true), c.actionY, 1e-6f) << c.y;
    }

    // A bound as Pad_Select: 1 while held, whether the read consumes or not.
    pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
    frame();
    // A key would answer 1 to the first consuming read and 0 to the next; a pad button has no such
    // state, so the reads may be mixed freely.
    for (int read = 0; read < 3; read++) {
        EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_CONFIRM, true), 1.0f);
        EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_CONFIRM, false), 1.0f);
    }
    frame();
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_CONFIRM, true), 1.0f);
    pad.setButton(SDL_CONTROLLER_BUTTON_A, false);
    frame();
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_CONFIRM, false), 0.0f);

    // Pad_FirePrimary 0x8005 is the right trigger over 255, for both fire actions.
    const struct {
        // SDL's trigger axis rests at -32768, not at 0. The middle of its travel becomes the byte
        // 127, cut down from 127.5, and so reads about 0.498 instead of one half.
        int16_t sdl;
        float value;
    } triggers[] = {{-32768, 0.0f}, {0, 127.0f / 255.0f}, {32767, 1.0f}};
    for (const auto& c : triggers) {
        pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, c.sdl);
        frame();
        EXPECT_FLOAT_EQ(input.GetActionValue(cTkInputDevice::ACTION_FIRE, false), c.value);
        EXPECT_FLOAT_EQ(input.GetActionValue(cTkInputDevice::ACTION_FIRE_PRIMARY, true), c.value);
    }

    // Pad codes 10 and up are no button: nothing reads them, whatever is pressed.
    facts.bindings[17] = 10;
    // A is pressed along with the guide button so that code 10 is also shown not to fall back to
    // button 0.
    pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
    pad.setButton(SDL_CONTROLLER_BUTTON_GUIDE, true);
    frame();
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_CONFIRM, false), 0.0f);
    // No frame runs before the next read: the binding is looked up when the action is read, not
    // when the device is updated.
    facts.bindings[17] = 0;
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_CONFIRM, false), 1.0f);

    // The d-pad is the four directions, with control type 4 only.
    pad.setButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    frame();
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_UP, false), 1.0f);
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_DOWN, false), 0.0f);
    // A is still held and the left stick still stands at 7000, 9000 from the last row of the
    // table, which a pad player would read as 1 and 0.6068148. The 0 and 0.5 below therefore come
    // from the control type and not from an idle pad.
    facts.controlType = 3;
    facts.paused = true; // menu input: the larger of keyboard and pad
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_UP, false), 0.0f);
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_CONFIRM, false), 0.0f) << "pad slots need type 4";
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_LEFT_X, false), 0.5f);
}

TEST_F(PadInput, ThePadOfTheXInputIdIsReadAndAPadUnpluggedIsFoundAgain) {
    VirtualPad pad(VirtualPad::CONTROLLER, "pad");
    ASSERT_TRUE(pad.attach());
    // Pressed and pushed over before the first frame, so that reading this pad under a wrong id
    // would show up as 1 instead of the idle values.
    pad.setButton(SDL_CONTROLLER_BUTTON_B, true);
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);

    // The pad is user 0. Id 1 is a user with no pad, and 4 and above name no user; the largest
    // value guards against an id being used as an index unchecked. All of them must look the same:
    // inactive, idle, and refusing rumble.
    for (uint32_t id : {1u, 4u, 5u, 0xFFFFFFFFu}) {
        facts.xinputId = id;
        frame();
        EXPECT_FALSE(input.IsPadActive()) << id;
        EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_BACK, false), 0.0f);
        EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_LEFT_X, false), 0.5f);
        EXPECT_EQ(input.StartRumble(0, 1.0f, 1.0f), -1);
    }
    facts.xinputId = 0;
    frame();
    ASSERT_TRUE(input.IsPadActive());
    EXPECT_TRUE(input.IsPadConnected(0));
    EXPECT_FALSE(input.IsPadConnected(1));
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_BACK, false), 1.0f);
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_LEFT_X, false), 1.0f);

    // Unplugged: centred and idle. Plugged in again: read again.
    pad.detach();
    // The pad went away with its button down and its stick pushed over, so the idle values show
    // that the last state is cleared and not kept.
    frame();
    EXPECT_FALSE(input.IsPadActive());
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_BACK, false), 0.0f);
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_LEFT_X, false), 0.5f);
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_FIRE, false), 0.0f);
    ASSERT_NE(input.GetPad(0), nullptr) << "the keyboard was read";
    // Update is called directly because frame() would hand the keyboard back. Record 0 exists
    // while a keyboard or a pad was read; callers must expect null when there is neither.
    input.SetKeyboard(nullptr);
    input.Update(FRAME);
    EXPECT_EQ(input.GetPad(0), nullptr) << "no keyboard and no pad: no input record";
    EXPECT_FALSE(input.IsPadConnected(0));

    // A new device of the same kind, not the old one attached again, and no Init in between: the
    // update finds it by itself.
    VirtualPad again(VirtualPad::CONTROLLER, "pad");
    ASSERT_TRUE(again.attach());
    again.setButton(SDL_CONTROLLER_BUTTON_B, true);
    frame();
    EXPECT_TRUE(input.IsPadActive());
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_BACK, false), 1.0f);

    // Only device 0 reads pads.
    cTkInputDevice second(facts);
    // Reset while the first device is in use gives this one an index above 0, and its Update
    // leaves the pads alone. Init then sets the index to 0 and the next Update reads the pad,
    // whose B button is still held.
    second.Reset();
    second.SetInput(&snapshot);
    ASSERT_GT(second.GetDeviceIndex(), 0);
    second.Update(FRAME);
    EXPECT_FALSE(second.IsPadActive());
    EXPECT_EQ(second.GetActionValue(cTkInputDevice::ACTION_BACK, false), 0.0f);
    second.Init();
    EXPECT_EQ(second.GetDeviceIndex(), 0);
    second.Update(FRAME);
    EXPECT_TRUE(second.IsPadActive());
}

// The second player's pad: the XInput user after the chosen one (round from 3 to 0), read into record 1. Its
// player reads it in play whatever the control type (player 1 here plays on the keyboard), consume or not, and
// nothing with a menu in front; the first record, IsPadConnected and the menus stay the first pad's.
TEST_F(PadInput, TheSecondPadIsTheUserAfterTheChosenOneAndAnswersTheSecondPlayerInPlay) {
    // Users are given in the order of attaching: the first pad is user 0, the second user 1. The
    // first is left untouched, so a pushed stick or a held B can come from the second pad alone.
    VirtualPad first(VirtualPad::CONTROLLER, "first pad");
    VirtualPad second(VirtualPad::CONTROLLER, "second pad");
    ASSERT_TRUE(first.attach());
    ASSERT_TRUE(second.attach());
    second.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    second.setButton(SDL_CONTROLLER_BUTTON_B, true);
    facts.controlType = Facts::CONTROL_KEYBOARD_MOUSE;
    frame();
    EXPECT_EQ(input.GetSecondPadUser(), 1u);
    ASSERT_NE(input.GetPad(1), nullptr);
    EXPECT_NE(input.GetPad(1), input.GetPad(0));
    // GetPad(1) and IsPadConnected(1) disagree on purpose here: the second pad has a record, yet
    // it is not reported as connected.
    EXPECT_FALSE(input.IsPadConnected(1)) << "the menus' two-player guard still sees one pad";
    EXPECT_EQ(input.GetPlayerActionValue(1, cTkInputDevice::ACTION_LEFT_X, false), 1.0f);
    EXPECT_EQ(input.GetPlayerActionValue(1, cTkInputDevice::ACTION_BACK, true), 1.0f);
    EXPECT_EQ(input.GetPlayerActionValue(1, cTkInputDevice::ACTION_BACK, true), 1.0f) << "pads ignore consume";
    // The answer is 0 and not the centred 0.5, because a keyboard player in play has no source at
    // all for the stick actions. Player 2 and an action equal to ACTION_COUNT are out of range and
    // answer 0 as well.
    EXPECT_EQ(input.GetPlayerActionValue(0, cTkInputDevice::ACTION_LEFT_X, false), 0.0f) << "player 1 plays on the keyboard";
    EXPECT_EQ(input.GetPlayerActionValue(0, cTkInputDevice::ACTION_BACK, false), 0.0f) << "not player 1's";
    EXPECT_EQ(input.GetPlayerActionValue(2, cTkInputDevice::ACTION_BACK, false), 0.0f);
    EXPECT_EQ(input.GetPlayerActionValue(1, cTkInputDevice::ACTION_COUNT, false), 0.0f);

    facts.menuCamera = true;
    frame();
    EXPECT_EQ(input.GetPlayerActionValue(1, cTkInputDevice::ACTION_BACK, false), 0.0f) << "a menu in front";
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_BACK, false), 0.0f) << "the menus read the first pad";
    facts.menuCamera = false;

    // The users round the four: after 3 comes 0 (the first pad, centred); none after an id of no pad.
    const struct {
        // The expected user is the next one round the four: id 1 gives 2, which has no pad, and id
        // 3 gives 0, whose centred stick reads 0.5. Id 4 is no user, so there is none after it.
        // The last row brings the id back to 0, which the checks after the loop need.
        uint32_t id;
        uint32_t user;
        float stick;                            // the second player's stick x; -1: no record 1
    } ids[] = {{1, 2, -1.0f}, {3, 0, 0.5f}, {4, 4, -1.0f}, {0, 1, 1.0f}};
    for (const auto& c : ids) {
        facts.xinputId = c.id;
        frame();
        EXPECT_EQ(input.GetSecondPadUser(), c.user) << c.id;
        // The record follows the id only at an update, hence the frame above. Without a record the
        // action reads 0, while a record with a centred stick reads 0.5.
        EXPECT_EQ(input.GetPad(1) != nullptr, c.stick >= 0.0f) << c.id;
        EXPECT_EQ(input.GetPlayerActionValue(1, cTkInputDevice::ACTION_LEFT_X, false), c.stick >= 0.0f ? c.stick : 0.0f)
            << c.id;
    }
    // Asked again without a frame: the second user is worked out from the facts at the call.
    facts.padMode = Facts::PAD_DINPUT;
    EXPECT_EQ(input.GetSecondPadUser(), VRDX::PSDLPads::USER_COUNT) << "joysticks have no second pad";
    facts.padMode = Facts::PAD_XINPUT;

    second.detach();
    frame();
    // Unlike the first pad, which keeps a record as long as the keyboard is read, the second loses
    // its record with its pad, and its stick reads 0 instead of 0.5.
    EXPECT_EQ(input.GetPad(1), nullptr);
    EXPECT_EQ(input.GetPlayerActionValue(1, cTkInputDevice::ACTION_LEFT_X, false), 0.0f);
}

// Every action in every kind of input, against the table of their sources: for each action its keyboard
// source alone is pressed, then its pad source alone.
TEST_F(PadInput, EveryActionAnswersFromItsSourcesAsTheInputKindSays) {
    // A navigation key is set on the device by number, while a scancode travels through SDL's
    // queue and the keyboard. The loop below presses and releases each in its own way.
    enum KeyKind { NO_KEY, NAVIGATION, SCANCODE };
    enum PadKind { NO_PAD, BUTTON, AXIS };
    const struct {
        int32_t action;
        KeyKind keyKind;
        int32_t key;       // a navigation key or an SDL scancode
        bool keyIsBinding; // the keyboard source is a keyboard-and-mouse binding
        PadKind padKind;
        int32_t pad; // an SDL controller button or axis (pressed: 32767)
        bool padIsStick;
    } rows[] = {
        {0, NAVIGATION, cTkInputDevice::KEY_ENTER, false, BUTTON, SDL_CONTROLLER_BUTTON_A, false},
        {1, NAVIGATION, cTkInputDevice::KEY_ESCAPE, false, BUTTON, SDL_CONTROLLER_BUTTON_B, false},
        {2, SCANCODE, SDL_SCANCODE_SPACE, true, AXIS, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, false},
        {3, SCANCODE, SDL_SCANCODE_F, true, BUTTON, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false},
        {4, SCANCODE, SDL_SCANCODE_Q, true, BUTTON, SDL_CONTROLLER_BUTTON_Y, false},
        {5, SCANCODE, SDL_SCANCODE_E, true, BUTTON, SDL_CONTROLLER_BUTTON_X, false},
        {6, SCANCODE, SDL_SCANCODE_ESCAPE, false, BUTTON, SDL_CONTROLLER_BUTTON_START, false},
        {7, NO_KEY, 0, false, NO_PAD, 0, false},
        {8, NO_KEY, 0, false, NO_PAD, 0, false},
        {9, NO_KEY, 0, false, NO_PAD, 0, false},
        {10, NO_KEY, 0, false, NO_PAD, 0, false},
        {11, NO_KEY, 0, false, NO_PAD, 0, false},
        {12, SCANCODE, SDL_SCANCODE_R, true, AXIS, SDL_CONTROLLER_AXIS_TRIGGERLEFT, false},
        {13, SCANCODE, SDL_SCANCODE_LSHIFT, true, BUTTON, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false},
        {14, SCANCODE, SDL_SCANCODE_TAB, true, BUTTON, SDL_CONTROLLER_BUTTON_LEFTSTICK, false},
        {15, SCANCODE, SDL_SCANCODE_SPACE, true, AXIS, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, false},
        {16, SCANCODE, SDL_SCANCODE_C, true, BUTTON, SDL_CONTROLLER_BUTTON_RIGHTSTICK, false},
        {17, SCANCODE, SDL_SCANCODE_G, true, BUTTON, SDL_CONTROLLER_BUTTON_BACK, false},
        {18, SCANCODE, SDL_SCANCODE_A, true, BUTTON, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false},
        {19, SCANCODE, SDL_SCANCODE_D, true, BUTTON, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false},
        {20, SCANCODE, SDL_SCANCODE_W, true, BUTTON, SDL_CONTROLLER_BUTTON_DPAD_UP, false},
        {21, SCANCODE, SDL_SCANCODE_S, true, BUTTON, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false},
        {22, NO_KEY, 0, false, AXIS, SDL_CONTROLLER_AXIS_LEFTX, true},
        {23, NO_KEY, 0, false, AXIS, SDL_CONTROLLER_AXIS_LEFTY, true}, // full down reads 1
        {24, NO_KEY, 0, false, AXIS, SDL_CONTROLLER_AXIS_RIGHTX, true},
        {25, NO_KEY, 0, false, AXIS, SDL_CONTROLLER_AXIS_RIGHTY, true},
    };
    // An action added to the device fails here until the table has a row for it.
    ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), (size_t)cTkInputDevice::ACTION_COUNT);

    VirtualPad pad(VirtualPad::CONTROLLER, "pad");
    ASSERT_TRUE(pad.attach());
    // Stands beside the first device with an index above 0 and is given the same keys, to show
    // what a device that reads no pads answers.
    cTkInputDevice other(facts);
    other.Reset();
    ASSERT_GT(other.GetDeviceIndex(), 0);

    const struct {
        const char* name;
        int32_t controlType;
        bool menu;
    } kinds[] = {
        {"play, keyboard and mouse", 3, false},
        {"play, pad", 4, false},
        {"menu, keyboard and mouse", 3, true},
        {"menu, pad", 4, true},
    };
    for (const auto& row : rows) {
        // Source 0 presses the key and source 1 the pad. A row without that source still runs with
        // nothing pressed and must give the idle value.
        for (int source = 0; source < 2; source++) {
            const bool keyPressed = source == 0 && row.keyKind != NO_KEY;
            const bool padPressed = source == 1 && row.padKind != NO_PAD;
            // Navigation keys do not pass through the snapshot, so each device has to be told. A
            // pushed scancode reaches both devices through the one keyboard they share.
            if (keyPressed && row.keyKind == NAVIGATION) {
                input.SetNavigationKey(row.key, true);
                other.SetNavigationKey(row.key, true);
            } else if (keyPressed) {
                pushKey((SDL_Scancode)row.key, true);
            }
            if (padPressed && row.padKind == BUTTON) {
                pad.setButton(row.pad, true);
            } else if (padPressed) {
                pad.setAxis(row.pad, 32767);
            }
            // Comes before the other device's update, since it is frame() that pumps the events
            // and refreshes the shared snapshot and keyboard.
            frame();
            other.SetInput(&snapshot);
            other.SetKeyboard(&keyboard);
            other.Update(FRAME);

            // One press is read under all four kinds of input by changing the facts alone. The
            // reads must not consume, or the first kind would take the key from the next.
            for (const auto& kind : kinds) {
                facts.controlType = kind.controlType;
                facts.paused = kind.menu;
                const bool bindingsOn = kind.controlType == 3 || kind.menu;
                for (int device = 0; device < 2; device++) {
                    const float neutral = row.padIsStick ? 0.5f : 0.0f;
                    // The pad is read by device 0 only, and only for a pad player.
                    const float padValue =
                        device == 0 && kind.controlType == 4 && padPressed ? 1.0f : neutral;
                    const float keyValue = keyPressed && (!row.keyIsBinding || bindingsOn) ? 1.0f : 0.0f;
                    float expected;
                    // In a menu device 0 gives the larger of the two sources: with the left stick
                    // full right a pad player reads max(0, 1) = 1, and a keyboard player max(0,
                    // 0.5) = 0.5. The other device gives 0 there.
                    if (kind.menu) {
                        expected = device > 0 ? 0.0f : std::max(keyValue, padValue);
                    } else {
                        // In play there is no mixing. A device above 0 answers as an idle pad even
                        // for a keyboard player, so its stick actions read 0.5 where device 0
                        // reads 0.
                        expected = device > 0 || kind.controlType == 4 ? padValue : keyValue;
                    }
                    cTkInputDevice& reader = device == 0 ? input : other;
                    EXPECT_FLOAT_EQ(reader.GetActionValue(row.action, false), expected)
                        << "action " << row.action << ", " << kind.name << ", device " << device << ", "
                        << (source == 0 ? "key" : "pad") << " pressed";
                }
            }

            // Everything is released before the next row, and one more frame lets both devices see
            // it; a press left over would count as a second source there.
            if (keyPressed && row.keyKind == NAVIGATION) {
                input.SetNavigationKey(row.key, false);
                other.SetNavigationKey(row.key, false);
            } else if (keyPressed) {
                pushKey((SDL_Scancode)row.key, false);
            }
            if (padPressed && row.padKind == BUTTON) {
                pad.setButton(row.pad, false);
            } else if (padPressed) {
                // The triggers are numbered after the four stick axes and rest at -32768, while a
                // stick rests at 0. A trigger put back to 0 would stay half pressed.
                pad.setAxis(row.pad, row.pad >= SDL_CONTROLLER_AXIS_TRIGGERLEFT ? -32768 : 0);
            }
            frame();
            other.Update(FRAME);
        }
    }

    // The three kinds of menu are alike; numbers outside 0..25 answer 0.
    facts.controlType = 4;
    facts.paused = false;
    facts.menuCamera = true;
    // Set once and held through the checks below. The player uses a pad, so Enter counts only
    // while a menu is in front: by the menu camera, then by phase 1, and no longer in phase 0.
    input.SetNavigationKey(cTkInputDevice::KEY_ENTER, true);
    frame();
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_CONFIRM, false), 1.0f);
    facts.menuCamera = false;
    facts.rulesPhase = 1;
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_CONFIRM, false), 1.0f);
    facts.rulesPhase = 0;
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_CONFIRM, false), 0.0f) << "the intro is play";
    // 26 is the first number past the last action; the extremes would show a missing range check
    // on either side.
    for (int32_t action : {-1, 26, 1000, INT32_MIN}) {
        EXPECT_EQ(input.GetActionValue(action, true), 0.0f) << action;
    }
}

TEST_F(PadInput, RumbleDrivesThePadsMotorsThroughItsSlots) {
    VirtualPad pad(VirtualPad::CONTROLLER, "pad");
    ASSERT_TRUE(pad.attach());
    frame();
    ASSERT_TRUE(input.IsPadActive());
    ASSERT_EQ(pad.rumbles.size(), 1u);
    // A strength s goes out as s x 256 + 255, which fits all the speeds in this test: 0 gives 255,
    // 127 gives 32767 and 255 gives 65535. An idle motor is therefore sent 255 and not 0.
    EXPECT_EQ(pad.rumbles[0], Speeds(255, 255)) << "the idle speeds while rumble is not enabled";
    pad.rumbles.clear();
    input.SetRumbleEnabled(true);

    // Strength is limited to 1 and scaled to 0..255 with the fraction dropped: 1.5 becomes 255,
    // and 0.5 below becomes 127.
    const int32_t first = input.StartRumble(0, 1.5f, 0.2f);
    ASSERT_EQ(first, 0);
    EXPECT_EQ(input.GetRumbleStrength(first), 255);
    EXPECT_TRUE(pad.rumbles.empty()) << "sent by the update";
    frame(0.1f);
    ASSERT_EQ(pad.rumbles.size(), 1u);
    EXPECT_EQ(pad.rumbles.back(), Speeds(65535, 65535));
    // As floats 0.2 is exactly twice 0.1, so the timer reaches 0 in this very frame and not one
    // later.
    frame(0.1f); // 0.2 s: the slot ends, and speeds of 0 go once
    ASSERT_EQ(pad.rumbles.size(), 2u);
    EXPECT_EQ(pad.rumbles.back(), Speeds(255, 255));
    for (int i = 0; i < 5; i++) {
        frame();
    }
    EXPECT_EQ(pad.rumbles.size(), 2u) << "then nothing";

    const int32_t half = input.StartRumble(0, 0.5f, 1.0f);
    EXPECT_EQ(half, 0) << "the slot is free again";
    EXPECT_EQ(input.GetRumbleStrength(half), 127);
    frame();
    EXPECT_EQ(pad.rumbles.back(), Speeds(32767, 65535)) << "the light motor runs full";
    // The check for no strength is made before scaling: 0.001 x 255 is cut to 0, yet the slot is
    // taken, while a start with 0.0 is refused.
    const int32_t weak = input.StartRumble(1, 0.001f, 1.0f); // strength 0 after scaling
    EXPECT_EQ(weak, 1);
    EXPECT_EQ(input.GetRumbleStrength(weak), 0);

    // Ten slots: the eleventh start is refused.
    for (int32_t slot = 2; slot < cTkInputDevice::RUMBLE_SLOT_COUNT; slot++) {
        // Slots are given out lowest first. The long time keeps them all taken through the frame
        // that follows.
        EXPECT_EQ(input.StartRumble(0, 0.2f, 5.0f), slot);
    }
    EXPECT_EQ(input.StartRumble(0, 1.0f, 5.0f), -1);

    // UpdateRumble: a new strength; 0 ends the slot and hands back -1.
    int32_t slot = half;
    // The result tells whether the slot ended: false means it runs on with the new strength and
    // time, true means the number was set to -1 and must not be used again.
    EXPECT_FALSE(input.UpdateRumble(slot, 2.0f, 3.0f));
    EXPECT_EQ(input.GetRumbleStrength(half), 255);
    EXPECT_FLOAT_EQ(input.GetRumbleTime(half), 3.0f);
    frame();
    EXPECT_EQ(pad.rumbles.back(), Speeds(65535, 65535));
    EXPECT_TRUE(input.UpdateRumble(slot, 0.0f, 1.0f));
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(input.GetRumbleStrength(half), 0);
    EXPECT_FALSE(input.UpdateRumble(slot, 1.0f, 1.0f)) << "-1 is no slot";
    EXPECT_EQ(input.StartRumble(0, 1.0f, 1.0f), half);

    // Slot numbers outside 0..9 change nothing (the arrays around them are left alone under ASan).
    for (int32_t bad : {-1, 10, 11, -2, INT32_MIN, INT32_MAX}) {
        // StopRumble and UpdateRumble take the number by reference, so a copy is passed and
        // compared afterwards to show that a bad number is not overwritten either.
        int32_t number = bad;
        input.StopRumble(number);
        EXPECT_EQ(number, bad);
        EXPECT_FALSE(input.UpdateRumble(number, 1.0f, 1.0f));
        EXPECT_FALSE(input.UpdateRumble(number, 0.0f, 1.0f));
        EXPECT_EQ(number, bad);
        EXPECT_EQ(input.GetRumbleStrength(bad), 0);
    }
    // No frame has run since the last start, so no timer can have freed a slot; a bad number that
    // ended a real one would show here.
    EXPECT_EQ(input.StartRumble(0, 1.0f, 1.0f), -1) << "still all taken";
}

TEST_F(PadInput, HeldSlotsStayTakenUntilStoppedAndStartsNeedAPadPlayer) {
    VirtualPad pad(VirtualPad::CONTROLLER, "pad");
    ASSERT_TRUE(pad.attach());
    frame();
    input.SetRumbleEnabled(true);

    int32_t held = input.StartRumbleHeld(0, 0.5f, 0.05f);
    ASSERT_EQ(held, 0);
    EXPECT_TRUE(input.IsRumbleHeld(held));
    // The frame is twice as long as the slot's 0.05 s; the time left must stop at 0 and not go
    // below it.
    frame(0.1f);
    EXPECT_EQ(input.GetRumbleTime(held), 0.0f);
    EXPECT_EQ(input.StartRumble(0, 1.0f, 0.05f), 1) << "a held slot stays taken after its time";
    // StopRumble frees the slot but leaves the caller's number at 0, where UpdateRumble with
    // strength 0 sets it to -1.
    input.StopRumble(held);
    EXPECT_EQ(held, 0);
    EXPECT_FALSE(input.IsRumbleHeld(0));
    EXPECT_EQ(input.StartRumble(0, 1.0f, 0.05f), 0);

    // A held slot ended through UpdateRumble is free: its caller no longer has its number to stop it.
    int32_t dance = input.StartRumbleHeld(0, 0.001f, 0.001f);
    ASSERT_EQ(dance, 2);
    EXPECT_TRUE(input.UpdateRumble(dance, 0.0f, 1.0f));
    EXPECT_EQ(dance, -1);
    EXPECT_FALSE(input.IsRumbleHeld(2));
    EXPECT_EQ(input.StartRumble(0, 1.0f, 0.05f), 2);

    // Refused: no strength, a keyboard player, no pad of the mode.
    EXPECT_EQ(input.StartRumble(0, 0.0f, 1.0f), -1);
    EXPECT_EQ(input.StartRumble(0, -1.0f, 1.0f), -1);
    EXPECT_EQ(input.StartRumbleHeld(0, 0.0f, 1.0f), -1);
    // Control type and pad mode are changed without a frame, so a start has to ask the facts
    // itself and not rely on the last update.
    facts.controlType = 3;
    EXPECT_EQ(input.StartRumble(0, 1.0f, 1.0f), -1);
    facts.controlType = 4;
    facts.padMode = cTkInputFacts::PAD_NONE;
    EXPECT_EQ(input.StartRumble(0, 1.0f, 1.0f), -1);
    facts.padMode = cTkInputFacts::PAD_XINPUT;
    // Getting 3, the next number after 0, 1 and 2, shows that the refused starts took no slot.
    EXPECT_EQ(input.StartRumble(0, 1.0f, 1.0f), 3);
}

TEST_F(PadInput, WhileRumbleIsDisabledTheIdleSpeedsGoEveryFrameAndTheSwitchSilencesAll) {
    VirtualPad pad(VirtualPad::CONTROLLER, "pad");
    ASSERT_TRUE(pad.attach());
    frame();
    pad.rumbles.clear();
    input.SetRumbleEnabled(true);
    // Long enough to outlast the whole test, so silence further down cannot be put down to a slot
    // that ran out.
    ASSERT_EQ(input.StartRumble(0, 1.0f, 10.0f), 0);
    frame();
    ASSERT_EQ(pad.rumbles, std::vector<Speeds>{Speeds(65535, 65535)});

    // Disabled (the level ended): the idle speeds every frame; the pad layer passes them on once.
    input.SetRumbleEnabled(false);
    for (int i = 0; i < 5; i++) {
        frame();
        // The device writes the idle speeds into its record each frame; five frames still add one
        // entry to the pad's list, for the two entries expected below: the full speeds, then the
        // idle ones.
        EXPECT_EQ(input.GetPad(0)->mVibrationLeft, 255);
        EXPECT_EQ(input.GetPad(0)->mVibrationRight, 255);
    }
    EXPECT_EQ(pad.rumbles.size(), 2u);
    EXPECT_EQ(pad.rumbles.back(), Speeds(255, 255));
    // Just the single frame run with rumble enabled was taken off the ten seconds.
    EXPECT_FLOAT_EQ(input.GetRumbleTime(0), 10.0f - FRAME) << "timers stop while rumble is disabled";

    // The game's switch off: nothing is sent at all.
    pad.rumbles.clear();
    facts.rumbleSwitch = false;
    // Both states are tried with the switch off: enabled with a slot still running, then disabled,
    // when the idle speeds would otherwise go out.
    input.SetRumbleEnabled(true);
    frame();
    input.SetRumbleEnabled(false);
    frame();
    EXPECT_TRUE(pad.rumbles.empty());
}

// DirectInput mode: the joystick the settings' GUID names.
class JoystickInput : public PadInput {
protected:
    // The base setup has already run Init in XInput mode, so changing the mode here opens no
    // joystick: a test sets the GUID first and then calls Init.
    void SetUp() override {
        PadInput::SetUp();
        facts.padMode = cTkInputFacts::PAD_DINPUT;
    }
};

TEST_F(JoystickInput, TheJoystickTheGuidNamesIsReadInEitherSpelling) {
    VirtualPad stick(VirtualPad::JOYSTICK, "stick", 0x1234, 0x5678);
    // Differs from the wanted joystick in one product digit and has button 0 and axis 0 pressed.
    // Opening it by mistake would give a pushed stick where a centred one is expected.
    VirtualPad decoy(VirtualPad::JOYSTICK, "decoy", 0x1234, 0x5679);
    ASSERT_TRUE(stick.attach());
    ASSERT_TRUE(decoy.attach());
    pumpAll(pump);
    decoy.setButton(0, true);
    decoy.setAxis(0, 32767);

    const std::string spellings[] = {stick.bracedGuid(), stick.hexGuid()};
    for (const std::string& guid : spellings) {
        facts.guid = guid;
        VRDX::Testing::PrintCapture capture;
        // The second spelling runs Init again without a Shutdown between. Opening the joystick
        // prints nothing, and the pad is active before any frame has run.
        input.Init();
        EXPECT_EQ(capture.output, "") << guid;
        ASSERT_TRUE(input.IsPadActive()) << guid;

        // Axis 3 is reversed, so -8000 reads (8000 / 32767 + 1) / 2 = 0.6220740 and full 32767
        // reads 0, while axis 1 keeps its sign. On axis 2, -32768 must be within 0.00001 of 0; an
        // overshoot of 0.0000153 would fail.
        const struct {
            int32_t axis;
            int16_t value;
            int32_t action;
            float expected;
        } axes[] = {
            {0, 32767, cTkInputDevice::ACTION_LEFT_X, 1.0f},   // lX
            {1, 32767, cTkInputDevice::ACTION_LEFT_Y, 1.0f},   // lY as it is
            {2, -32768, cTkInputDevice::ACTION_RIGHT_X, 0.0f}, // lZ
            {3, 32767, cTkInputDevice::ACTION_RIGHT_Y, 0.0f},  // lRz turned
            {3, -8000, cTkInputDevice::ACTION_RIGHT_Y, 0.6220740f},
            {3, 7000, cTkInputDevice::ACTION_RIGHT_Y, 0.5f},
        };
        for (const auto& c : axes) {
            stick.setAxis(c.axis, c.value);
            frame();
            EXPECT_NEAR(input.GetActionValue(c.action, false), c.expected, 1e-5f) << "axis " << c.axis;
            // Centred before the next row because axes 2 and 3 form one stick: with one of them
            // outside the dead zone, 7000 on the other would count too and read about 0.393
            // instead of 0.5.
            stick.setAxis(c.axis, 0);
        }
        frame();

        // Buttons by number; the triggers are XInput's alone.
        stick.setButton(0, true);
        stick.setButton(7, true);
        frame();
        EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_CONFIRM, true), 1.0f); // Pad_Select 0
        EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_START, false), 1.0f);  // Pad_Start 7
        EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_BACK, false), 0.0f);
        EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_UP, false), 0.0f) << "no d-pad actions";
        // Axis 2 at its end must not fire: the binding 0x8005 has no source on a joystick, so no
        // axis stands in for the trigger.
        stick.setAxis(2, 32767);
        frame();
        EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_FIRE, false), 0.0f);
        stick.setAxis(2, 0);
        // Released so that the second spelling starts from an idle joystick.
        stick.setButton(0, false);
        stick.setButton(7, false);
        frame();
    }

    // Button codes from the settings file beyond the joystick's 128 read 0.
    stick.setButton(0, true);
    frame();
    // Button 0 stays held, so a code that wrapped round, such as 128 to 0, would read 1. The last
    // code has the 0x8000 bit of the trigger codes cleared, which leaves a huge button number.
    for (uint32_t code : {128u, 200u, 255u, 0x7FFFu, 0xFFFFFFFFu & ~0x8000u}) {
        facts.bindings[17] = code;
        EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_CONFIRM, false), 0.0f) << code;
    }
    facts.bindings[17] = 0;
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_CONFIRM, false), 1.0f);

    // Joysticks take rumble slots but never rumble.
    input.SetRumbleEnabled(true);
    // The slot is given out as for any active pad, but the vibration in the record stays 0 and
    // nothing is sent, not even the idle speeds.
    EXPECT_EQ(input.StartRumble(0, 1.0f, 1.0f), 0);
    frame();
    EXPECT_TRUE(stick.rumbles.empty());
    EXPECT_EQ(input.GetPad(0)->mVibrationLeft, 0);

    // Unplugged: centred and idle.
    stick.detach();
    frame();
    EXPECT_FALSE(input.IsPadActive());
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_CONFIRM, false), 0.0f);
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_LEFT_X, false), 0.5f);
}

TEST_F(JoystickInput, AnXboxPadOrAGuidThatNamesNothingLeavesThePadOffAndTheKeyboardOn) {
    VirtualPad xbox(VirtualPad::CONTROLLER, "xbox", 0x045E, 0x028E);
    VirtualPad stick(VirtualPad::JOYSTICK, "stick", 0x1234, 0x5678);
    ASSERT_TRUE(xbox.attach());
    ASSERT_TRUE(stick.attach());
    pumpAll(pump);
    // Both devices hold the button bound to confirm, so opening either of them would turn the
    // expected 0 into 1.
    xbox.setButton(SDL_CONTROLLER_BUTTON_A, true);
    stick.setButton(0, true);

    std::string stickGuid = stick.bracedGuid();
    // Index 5 is a hex digit inside the first group of the braced text. Swapping it keeps the GUID
    // well formed but makes it name a device that is not attached.
    stickGuid[5] = stickGuid[5] == '0' ? '1' : '0'; // another device
    const std::string guids[] = {
        xbox.bracedGuid(),
        xbox.hexGuid(), // an Xbox pad is never a joystick
        "",
        "{not a guid}",
        stick.bracedGuid().substr(1),
        stick.hexGuid() + "0",
        stickGuid,
    };
    for (const std::string& guid : guids) {
        facts.guid = guid;
        VRDX::Testing::PrintCapture capture;
        input.Init();
        // Init reports the failure once, and the frames that follow must not report it again, as
        // the same count after them shows.
        EXPECT_EQ(count(capture.output, CREATE_FAILED), 1u) << guid << ": " << capture.output;
        EXPECT_EQ(count(capture.output, "Assertion failed"), 1u) << guid;
        for (int i = 0; i < 3; i++) {
            frame();
        }
        EXPECT_EQ(count(capture.output, CREATE_FAILED), 1u) << "once";
        EXPECT_FALSE(input.IsPadActive()) << guid;
        EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_CONFIRM, false), 0.0f) << guid;
        EXPECT_EQ(input.StartRumble(0, 1.0f, 1.0f), -1);

        // Keyboard (here Enter in a menu) keeps working.
        ASSERT_NE(input.GetPad(0), nullptr);
        // A pad player's Enter counts only with a menu in front, so the session is paused for this
        // check and set back at the end of the loop.
        facts.paused = true;
        input.SetNavigationKey(cTkInputDevice::KEY_ENTER, true);
        frame();
        EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_CONFIRM, true), 1.0f);
        input.SetNavigationKey(cTkInputDevice::KEY_ENTER, false);
        frame();
        facts.paused = false;
    }

    // And when it names the joystick, the joystick is read.
    facts.guid = stick.hexGuid();
    input.Init();
    frame();
    EXPECT_TRUE(input.IsPadActive());
    EXPECT_EQ(input.GetActionValue(cTkInputDevice::ACTION_CONFIRM, false), 1.0f);
    // Init has run nine times by now: once in the setup, seven times in the loop and once above.
    // One Shutdown must undo them all, and the frame after it must neither fail nor bring the pad
    // back.
    input.Shutdown();
    EXPECT_FALSE(VRDX::PSDLPads::isStarted()) << "the device released every start it made";
    frame();
    EXPECT_FALSE(input.IsPadActive());
}

} // namespace
