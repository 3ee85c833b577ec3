#pragma once

#include <cstdint>
#include <memory>

class FWInputDevice;

namespace VRDX {
class PInputSnapshot;
}

// Framework key codes: 10..25 are device buttons (the mouse's left, middle and right are 10, 11 and 12),
// 26 and above keys (FW_KEY_A + k is letter k).
enum FWInputCode : int32_t {
    FW_BUTTON_FIRST = 10,
    FW_BUTTON_LAST = 25,
    FW_MOUSE_LEFT = 10,
    FW_MOUSE_MIDDLE = 11,
    FW_MOUSE_RIGHT = 12,
    FW_KEY_FIRST = 26,
    FW_KEY_A = 26,
    FW_KEY_1 = 52,                              // the digits 1..9, then 0 at 61
    FW_KEY_0 = 61,
    FW_KEY_ESCAPE = 62,
    FW_KEY_F1 = 63,                             // F1..F12 at 63..74
    FW_KEY_RETURN = 75,
    FW_KEY_BACKSPACE = 76,
    FW_KEY_TAB = 77,
    FW_KEY_SPACE = 78,
    FW_KEY_MINUS = 79,
    FW_KEY_EQUALS = 80,
    FW_KEY_LEFT_BRACKET = 81,
    FW_KEY_RIGHT_BRACKET = 82,
    FW_KEY_BACKSLASH = 83,
    FW_KEY_SEMICOLON = 84,
    FW_KEY_APOSTROPHE = 85,
    FW_KEY_COMMA = 86,
    FW_KEY_PERIOD = 87,
    FW_KEY_SLASH = 88,
    FW_KEY_GRAVE = 89,
    FW_KEY_INSERT = 90,                         // then Delete, Home, End, Page Up, Page Down
    FW_KEY_UP = 96,
    FW_KEY_DOWN = 97,
    FW_KEY_LEFT = 98,
    FW_KEY_RIGHT = 99,
    FW_KEY_KEYPAD_0 = 100,                      // keypad 0..9, then . / * - + Enter at 110..115
    FW_KEY_LAST = 281,
};

/*
===============================================================================

    FWInputChannel

    One numbered input of a device, brought up to date by the device's
    update. Ids 0..9 read the device's axis words (ids 0..5 over 255, 6..9
    over 1023; see FWInputDevice for which id reads which word): value is
    scale x the normalised word + offset, and 0 inside the dead zone; raw
    is the word moved to 0..510 (0..2046). Ids 10..25 read buttons and ids
    26..281 keys: raw and down are the state, pressed and released the
    edges since the previous update. Any other id reads nothing.

===============================================================================
*/
class FWInputChannel {
public:
    FWInputDevice* device = nullptr;
    int32_t slot = -1;                          // in the device's channel table
    int32_t id = 0;
    float scale = 1.0f;
    float offset = 0.0f;
    float deadZone = 0.0f;
    float value = 0.0f;
    uint32_t raw = 0;
    bool down = false;
    bool pressed = false;
    bool released = false;

    void update();
};

/*
===============================================================================

    FWInputDevice

    A framework input device: the mouse, the keyboard or a game pad, with
    the channels attached to it. Devices live in one table of 256 slots;
    createDevices fills it when the window's context exists, updateAll
    runs once per pass of the message loop, deleteAll empties it when the
    window goes.

    The keyboard and the mouse read the window's input snapshot
    (PInputSnapshot) of the frame, so injected events count like real
    ones; there is one of each. Each SDL joystick attached at start-up
    becomes a pad.

    Raw state: ten axis words, the states of button codes 10..25 and of
    key codes 26..281. The axis word each channel id reads: id 0 word 0,
    id 3 word 1, id 6 word 2, id 1 word 3, id 4 word 4, id 7 word 5, id 2
    word 6, id 5 word 7, id 8 word 8, id 9 word 9. The pad writes its X
    axis to word 0, Z to word 1, Y to word 3 and RZ to word 4, each in
    -255..255; the mouse writes its position (or, in relative mode, its
    motion) times 255 to words 0 and 3 and, in relative mode, the wheel
    times 255 to word 6.

    isButtonDown reads a second button table that nothing writes: it is
    always false, and so is a pad's "down" that the application reads from
    it.

        FWInputDevice::createDevices(window->getInput());
        FWInputDevice* mouse = FWInputDevice::find(FWInputDevice::MOUSE, 0);
        FWInputChannel* left = mouse->addChannel(FW_MOUSE_LEFT);
        FWInputDevice::updateAll();
        if (left->pressed) { ... }

===============================================================================
*/
class FWInputDevice {
public:
    enum Type : int32_t { MOUSE = 0, KEYBOARD = 1, PAD = 2 };

    static constexpr int32_t DEVICE_COUNT = 256;
    static constexpr int32_t CHANNEL_COUNT = 256;
    static constexpr int32_t AXIS_COUNT = 10;
    static constexpr int32_t BUTTON_COUNT = 16;
    static constexpr int32_t KEY_COUNT = 256;

    virtual ~FWInputDevice();
    FWInputDevice(const FWInputDevice&) = delete;
    FWInputDevice& operator=(const FWInputDevice&) = delete;

    virtual Type getType() const = 0;
    virtual void update() = 0;

    // A channel in the first free slot; null when all 256 are taken. The device owns it.
    FWInputChannel* addChannel(int32_t id);
    bool removeChannel(FWInputChannel* channel);   // false when it is not this device's
    void updateChannels();

    // The state of a key or button code (inline: a poll asks it for a hundred codes a frame).
    bool wasPressed(int32_t code) const {
        if (code >= FW_KEY_FIRST && code <= FW_KEY_LAST) {
            return keyState[code - FW_KEY_FIRST] != 0;
        }
        if (code >= FW_BUTTON_FIRST && code <= FW_BUTTON_LAST) {
            return buttonState[code - FW_BUTTON_FIRST] != 0;
        }
        return false;
    }
    bool isButtonDown(int32_t code) const;      // the second button table: always false
    int32_t getAxisWord(int32_t word) const;

    // The table: createDevices empties it, starts the joysticks and adds a mouse and a keyboard over the
    // snapshot, and one pad per joystick. add takes a device into the first free slot (null, and the device deleted, when the
    // table is full).
    static void createDevices(const VRDX::PInputSnapshot& input);
    static FWInputDevice* add(std::unique_ptr<FWInputDevice> device);
    static void updateAll();
    static void deleteAll();
    static FWInputDevice* find(Type type, int32_t n);   // the n-th of that type in table order

protected:
    FWInputDevice() = default;

    int32_t axes[AXIS_COUNT] = {};
    uint8_t buttonState[BUTTON_COUNT] = {};
    uint8_t buttonSecond[BUTTON_COUNT] = {};
    uint8_t keyState[KEY_COUNT] = {};

private:
    friend class FWInputChannel;

    std::unique_ptr<FWInputChannel> channels[CHANNEL_COUNT];
    int32_t channelEnd = 0;                     // past the highest slot a channel ever took: the update's reach
};

// The mouse. In window-relative mode (the application's choice) it reports the pointer's position in the
// client area, and its buttons go down only while the pointer is inside the area; a button held when the
// pointer leaves can still go up. Otherwise it reports motion and wheel since its last update.
class FWMouseDevice : public FWInputDevice {
public:
    explicit FWMouseDevice(const VRDX::PInputSnapshot& input) : input(input) {}

    Type getType() const override { return MOUSE; }
    void update() override;

    void setWindowRelative(bool relative) { windowRelative = relative; }
    bool isWindowRelative() const { return windowRelative; }

private:
    const VRDX::PInputSnapshot& input;
    bool windowRelative = false;
    int64_t lastMotionX = 0;
    int64_t lastMotionY = 0;
    int64_t lastWheel = 0;
    bool started = false;
};

class FWKeyboardDevice : public FWInputDevice {
public:
    explicit FWKeyboardDevice(const VRDX::PInputSnapshot& input) : input(input) {}

    Type getType() const override { return KEYBOARD; }
    void update() override;

    // The SDL scancode of framework key code `code`; 0 for codes that name no key.
    static int32_t getScancode(int32_t code);

private:
    const VRDX::PInputSnapshot& input;
};

// A game pad over an SDL joystick, which it opens and closes. A pad whose joystick went away keeps its
// last values.
class FWPadDevice : public FWInputDevice {
public:
    explicit FWPadDevice(int32_t joystickIndex);
    ~FWPadDevice() override;

    Type getType() const override { return PAD; }
    void update() override;
    bool isOpen() const { return joystick != nullptr; }

    // SDL's -32768..32767 in the pad's -255..255.
    static int32_t scaleAxis(int32_t value);

private:
    void* joystick;                             // SDL_Joystick
};

// The framework key code of a typed character: letters of either case, digits, backspace, tab,
// carriage return, escape, space and , - . / ; = [ \ ]. 0 for every other character.
int32_t FWCharacterToKeyCode(uint8_t c);
