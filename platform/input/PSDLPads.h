#pragma once

#include <cstdint>

union SDL_Event;

namespace VRDX {

// A pad in the shape the game reads: the buttons as one mask, triggers 0..255, sticks -32768..32767 with
// y growing upwards.
struct PPadState {
    static constexpr uint16_t DPAD_UP = 0x0001;
    static constexpr uint16_t DPAD_DOWN = 0x0002;
    static constexpr uint16_t DPAD_LEFT = 0x0004;
    static constexpr uint16_t DPAD_RIGHT = 0x0008;
    static constexpr uint16_t START = 0x0010;
    static constexpr uint16_t BACK = 0x0020;
    static constexpr uint16_t LEFT_THUMB = 0x0040;
    static constexpr uint16_t RIGHT_THUMB = 0x0080;
    static constexpr uint16_t LEFT_SHOULDER = 0x0100;
    static constexpr uint16_t RIGHT_SHOULDER = 0x0200;
    static constexpr uint16_t A = 0x1000;
    static constexpr uint16_t B = 0x2000;
    static constexpr uint16_t X = 0x4000;
    static constexpr uint16_t Y = 0x8000;

    uint16_t buttons = 0;
    uint8_t leftTrigger = 0;
    uint8_t rightTrigger = 0;
    int16_t thumbLX = 0;
    int16_t thumbLY = 0;
    int16_t thumbRX = 0;
    int16_t thumbRY = 0;
};

// A plain joystick as the game reads it: its first four axes in -32767..32767 and 128 button bytes, 0x80
// while a button is down.
struct PJoystickState {
    static constexpr int32_t BUTTON_COUNT = 128;

    int32_t lX = 0;
    int32_t lY = 0;
    int32_t lZ = 0;
    int32_t lRz = 0;
    uint8_t buttons[BUTTON_COUNT] = {};
};

// SDL's 16 GUID bytes of a joystick.
struct PJoystickGuid {
    static constexpr int32_t SIZE = 16;
    static constexpr int32_t BRACED_LENGTH = 38; // {01234567-89AB-CDEF-0123-456789ABCDEF}
    static constexpr int32_t HEX_LENGTH = 32;

    uint8_t bytes[SIZE] = {};

    bool operator==(const PJoystickGuid& other) const;

    // Two spellings are taken, case-blind: the braced form in Windows field order (the first three
    // fields are the little-endian words at bytes 0, 4 and 6, then bytes 8..15 in order), or SDL's 32 hex
    // digits, byte by byte. Anything else (null, other lengths, other characters) is refused.
    static bool parse(const char* text, PJoystickGuid* guid);
    // The braced form in upper case, 38 characters and a zero.
    void formatBraced(char out[BRACED_LENGTH + 1]) const;
};

/*
===============================================================================

    PSDLPads

    The game pads of the platform, over SDL 2's game controllers and
    joysticks. start opens what is attached; after that the set of pads
    changes only through the events PSDLEventPump takes (devices added and
    removed), and their values only when the pump runs (SDL refreshes its
    joysticks while it pumps).

    Pads: user n (0..3) is a game controller: the one whose player index is
    n, or, for users that no controller claims by its player index, the
    controllers without one in the order they came. Its state comes in
    PPadState's shape: SDL's y axes grow downwards, so they are negated
    (-32768 gives 32767); SDL's triggers 0..32767 become 0..255.

    Vibration keeps its speeds until changed, as a pad's motors do; SDL's
    rumble lasts a duration instead. setPadVibration sends a rumble of
    RUMBLE_DURATION_MS when the speeds change and again when RUMBLE_REFRESH_MS
    have passed since the last send, never more often: a caller may ask
    every frame.

    A button that goes down reads down at the next getPadState or
    getJoystickState of its device even when it came up again before: a
    tap between two reads is one read's press (the read lets it go).

    Joysticks: any attached device, game controller or not, except Xbox
    controllers (by SDL's controller type, or Microsoft's vendor id with an
    Xbox product id), which belong to the pads. A joystick is chosen by its
    GUID.

        PSDLPads::start();
        PSDLEventPump pump;                     // its events keep the pads up to date
        PPadState pad;
        if (PSDLPads::getPadState(0, &pad)) { ... }
        PSDLPads::setPadVibration(0, 65535, 65535);
        PSDLPads::stop();

    Main thread only.

===============================================================================
*/
class PSDLPads {
public:
    static constexpr uint32_t USER_COUNT = 4;
    static constexpr int32_t DEVICE_COUNT = 16; // devices opened at once; more are passed over
    static constexpr uint32_t RUMBLE_REFRESH_MS = 500;
    static constexpr uint32_t RUMBLE_DURATION_MS = 1000;

    // Counted: the first start starts SDL's game controller subsystem and opens every attached device,
    // the last stop closes them and stops it. start is false when SDL refuses.
    static bool start();
    static void stop();
    static bool isStarted() { return startCount > 0; }

    // The pump hands every event here: devices added are opened, devices removed closed.
    static void handleEvent(const SDL_Event& event);

    // False, and a state of zeros, when user n has no attached pad (users 4 and up never have one).
    static bool getPadState(uint32_t user, PPadState* state);
    // False when there is no such pad or it cannot rumble.
    static bool setPadVibration(uint32_t user, uint16_t left, uint16_t right);

    // The joystick of that GUID: false, and a centred state with no button down, when it is not attached.
    static bool isJoystickAttached(const PJoystickGuid& guid);
    static bool getJoystickState(const PJoystickGuid& guid, PJoystickState* state);
    // The GUIDs of the attached joysticks (those getJoystickState reads), at most `capacity`; their count.
    static int32_t getJoystickGuids(PJoystickGuid* guids, int32_t capacity);

    static bool isXboxController(uint16_t vendor, uint16_t product);

private:
    struct Device;

    static void open(int32_t deviceIndex);
    static void latchButton(const SDL_Event& event);
    static void close(Device& device);
    static Device* findPad(uint32_t user);
    static Device* findJoystick(const PJoystickGuid& guid);

    static Device devices[DEVICE_COUNT];
    static int32_t startCount;
    static uint64_t nextOrder;
    static int32_t openCount; // records of the table that hold an opened device
};

} // namespace VRDX
