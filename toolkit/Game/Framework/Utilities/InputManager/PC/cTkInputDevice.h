#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "platform/input/PSDLPads.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputFacts.h"

class FWInputChannel;
class FWInputDevice;

namespace VRDX {
class PInputSnapshot;
}

// The input record of one device: what was read this frame, and from what. GetPad hands it out while
// something was read.
struct cTkInputPad {
    static constexpr int32_t KEY_COUNT = 256;
    enum eMouseButton { MOUSE_LEFT = 0, MOUSE_MIDDLE = 1, MOUSE_RIGHT = 2, MOUSE_BUTTON_COUNT = 3 };

    bool mActive = false;                  // some device was read this frame
    uint8_t mKeys[KEY_COUNT] = {};         // 1 while held; cleared when consumed
    uint8_t mPreviousKeys[KEY_COUNT] = {}; // held state of the last poll
    FWInputChannel* mpMouseX = nullptr;
    FWInputChannel* mpMouseY = nullptr;
    FWInputChannel* mpMouseLeft = nullptr;   // framework button 10
    FWInputChannel* mpMouseRight = nullptr;  // 12
    FWInputChannel* mpMouseMiddle = nullptr; // 11
    FWInputDevice* mpKeyboard = nullptr;
    const VRDX::PInputSnapshot* mpInput = nullptr; // the frame's input: key bindings, pads and joysticks
    VRDX::PPadState mXInputState; // last pad state
    uint16_t mVibrationLeft = 0;  // last motor speeds sent
    uint16_t mVibrationRight = 0;
    bool mXInputConnected = false;
    uint32_t mXInputUser = 0;
    bool mDirectInput = false;      // the joysticks are open
    bool mDIPadCreated = false;     // a joystick was chosen
    VRDX::PJoystickGuid mDIPadGuid; // ... by this GUID
    VRDX::PJoystickState mJoyState; // last joystick state
    bool mDirectInputConnected = false;
    int32_t mDeviceIndex = 0; // only device 0 reads pads
    int32_t mMousePosX = 0;   // pixels
    int32_t mMousePosY = 0;
    int32_t mMouseDeltaX = 0; // last minus new position
    int32_t mMouseDeltaY = 0;
    bool mMouseDown[MOUSE_BUTTON_COUNT] = {};
    bool mMouseHeld[MOUSE_BUTTON_COUNT] = {}; // already down the frame before
};

/*
===============================================================================

    cTkInputDevice

    The keyboard, the mouse and one game pad as 26 numbered game actions
    with values from 0 to 1, and the pad's rumble. The game object owns
    one: Reset at game init, Init during start-up, Update once a frame
    after the application handed over the window's input snapshot, the
    framework keyboard, the mouse channels and the six navigation keys.
    Everything it reads comes from that one snapshot of the frame: the
    key bindings by virtual-key code, the pad and the joystick straight
    from it, the character keys through the framework keyboard and the
    mouse through its channels, both of which read it too. Without a
    snapshot no binding is down and no pad is connected.

    The pad is chosen by the settings' pad mode: 1, the pad of the XInput
    id (0..3; PSDLPads' users); 2, the joystick the GUID text names (not an
    Xbox pad). Only the device with index 0 reads pads: Reset numbers the
    devices it resets, Init makes the device 0.

    The second player's pad: in pad mode 1, the XInput user after the
    chosen one (id + 1, round from 3 to 0) is read into a second record,
    which GetPad (1) answers while that pad is connected. Its player reads
    it through GetPlayerActionValue (1, ...): the pad's values in play
    whatever the control type (that player has no keyboard or mouse), 0
    with a menu in front (the menus read device 0 alone). IsPadConnected
    and rumble stay with the first record.

    Keys table: 0..5 the navigation keys (Up, Down, Left, Right, Enter,
    Escape), 6..127 characters through the framework keyboard's character
    table. A key is 1 from the poll that sees it go down; a consuming read
    clears it, so it answers once per press. A poll that sees it up clears
    it too, except while unread presses are held with a menu in front (the
    menus hold them while a screen slides, when nothing reads them): then a
    press stays 1 until a consuming read, so a tap made while a page slides
    in acts once the page takes input. The first poll after the hold drops
    such a press if it is still unread (play reads keys without taking
    them).

    Bindings (the game's 29 codes): 0..12 keyboard and mouse by virtual-key
    code (1, 2, 4 the left, right and middle mouse button), 13..28 the pad
    slots 0..15: a code with 0x8000 is an axis (low 12 bits: 0/1 left
    stick x/y, 2/3 right stick x/y, 4/5 left/right trigger), otherwise a
    button (pad: 0..9 are A, B, X, Y, the shoulders, Back, Start, the
    thumbs; joystick: buttons 0..127). Keyboard bindings count only while
    enabled: control type 3, or 4 with a menu in front. A consuming read
    of a key binding answers once per press (a latch per binding, cleared
    by the poll once the key is up); of a mouse button, only in the frame
    it went down. Pads ignore consume.

    GetActionValue: with a menu in front (menu camera, paused, rules phase
    1) device 0 answers the larger of keyboard and pad and other devices 0;
    in play, a device above 0 or control type 4 answers the pad, otherwise
    the keyboard. Sticks read (v / 32767 + 1) x 0.5 with up 0, and (0.5,
    0.5) while both axes of the stick lie within the dead zone.

    Rumble: up to 10 timed slots on the pad while rumble is enabled (the
    rules' switch, during a level) and the game's rumble switch is on. The
    strongest running slot drives the motors each frame, and a last frame
    of speeds 0 follows when all are done. Slots marked held stay taken,
    even when their time is up, until StopRumble. A slot number outside
    0..9 (-1 after a refused start) changes nothing.

        cTkInputDevice input(gameFacts);
        input.Reset();
        input.Init();
        // each frame:
        input.SetInput(&window->getInput());
        input.SetKeyboard(keyboard);
        input.SetMouseChannels(x, y, left, right, middle);
        input.SetNavigationKey(cTkInputDevice::KEY_ENTER, enterDown);
        input.Update(dt);
        if (input.GetActionValue(cTkInputDevice::ACTION_CONFIRM, true) > 0.0f) { ... }

    Main thread only.

===============================================================================
*/
class cTkInputDevice {
public:
    static constexpr int32_t ACTION_COUNT = 26;
    static constexpr int32_t RUMBLE_SLOT_COUNT = 10;
    static constexpr int32_t KEY_BINDING_COUNT = 13;
    static constexpr int32_t PAD_SLOT_COUNT = 16;
    static constexpr int32_t FIRST_PAD_BINDING = 13;
    static constexpr float STICK_DEAD_ZONE = 7864.0796f; // 0.24 x 32767

    enum eAction : int32_t {
        ACTION_CONFIRM = 0,
        ACTION_BACK = 1,
        ACTION_FIRE = 2,
        ACTION_KICK = 3,
        ACTION_DYNAMITE = 4,
        ACTION_REMOTE_DYNAMITE = 5,
        ACTION_START = 6,
        ACTION_LOCK_ON = 12,
        ACTION_STRAFE = 13,
        ACTION_WEAPON_MAP = 14,
        ACTION_FIRE_PRIMARY = 15,
        ACTION_FIRE_SECONDARY = 16,
        ACTION_DROP_WEAPON = 17,
        ACTION_LEFT = 18,
        ACTION_RIGHT = 19,
        ACTION_UP = 20,
        ACTION_DOWN = 21,
        ACTION_LEFT_X = 22,
        ACTION_LEFT_Y = 23,
        ACTION_RIGHT_X = 24,
        ACTION_RIGHT_Y = 25,
    };
    enum eNavigationKey : int32_t {
        KEY_UP = 0,
        KEY_DOWN,
        KEY_LEFT,
        KEY_RIGHT,
        KEY_ENTER,
        KEY_ESCAPE,
        NAVIGATION_KEY_COUNT
    };

    explicit cTkInputDevice(const cTkInputFacts& facts);
    ~cTkInputDevice();
    cTkInputDevice(const cTkInputDevice&) = delete;
    cTkInputDevice& operator=(const cTkInputDevice&) = delete;

    void Reset();          // everything cleared; the next device number
    void Init();           // device 0; opens the pads, and the joystick in pad mode 2
    void Update(float dt); // Poll, then the rumble
    void Poll(float dt);
    bool PrepareShutdown() { return true; }
    void Shutdown(); // closes the pads

    float GetActionValue(int32_t action, bool consume);
    // A player's action: player 0 GetActionValue, player 1 the second pad's value (pads ignore consume).
    float GetPlayerActionValue(int32_t player, int32_t action, bool consume);
    uint32_t GetSecondPadUser() const;                // the XInput user of the second record; 4: none

    const cTkInputPad* GetPad(int32_t index) const;   // record 0 while active, record 1 while its pad is; else null
    bool IsPadConnected(int32_t index) const;         // record 0's active flag
    bool IsPadActive() const;                         // the pad of the pad mode answered
    void GetMousePosition(VRDX::PVector3* out) const; // (x, y, 0) in pixels
    int32_t GetDeviceIndex() const { return mPad.mDeviceIndex; }

    // Handed over by the application every frame.
    void SetMouseChannels(FWInputChannel* x, FWInputChannel* y, FWInputChannel* left, FWInputChannel* right,
                          FWInputChannel* middle);
    void SetKeyboard(FWInputDevice* keyboard) { mPad.mpKeyboard = keyboard; }
    void SetInput(const VRDX::PInputSnapshot* input) { mPad.mpInput = input; }
    // The game's window, as the framework hands it out (null: none), for the two calls below.
    void SetWindow(void* window) { mpWindow = window; }

    // The window's client area in pixels; false and 0 x 0 without a window.
    bool GetClientSize(int32_t* width, int32_t* height) const;
    // The system cursor to (x, y) of the client area; false, and nothing done, without a window.
    bool WarpCursor(int32_t x, int32_t y);
    void SetNavigationKey(int32_t key, bool down); // eNavigationKey; others are passed over

    // The keys table; codes outside 0..255 answer false and change nothing.
    bool IsKeyDown(int32_t code) const;
    void SetKey(int32_t code, bool down);
    bool ConsumeKey(int32_t code); // the state, then cleared
    // While held, a key that goes up keeps an unread press (see the keys table above).
    void HoldUnreadPresses(bool hold) { mHoldUnreadPresses = hold; }
    bool AreUnreadPressesHeld() const { return mHoldUnreadPresses; }

    // The menus' button action that last fired a screen handler (-1: none), so that a held button fires once
    // on every screen the device feeds; the menus' dispatch keeps it.
    int32_t GetLastMenuAction() const { return mLastMenuAction; }
    void SetLastMenuAction(int32_t action) { mLastMenuAction = action; }

    // Rumble. Strength 0..1 (more counts as 1), seconds to run.
    int32_t StartRumble(uint32_t pad, float strength, float seconds);     // the slot, or -1
    int32_t StartRumbleHeld(uint32_t pad, float strength, float seconds); // and taken until StopRumble
    bool UpdateRumble(int32_t& slot, float strength, float seconds);      // true when it ended the slot
    void StopRumble(int32_t& slot);                                       // the slot is no longer held
    void SetRumbleEnabled(bool enabled) { mRumbleEnabled = enabled; }
    bool IsRumbleEnabled() const { return mRumbleEnabled; }
    int32_t GetRumbleStrength(int32_t slot) const; // 0..255; 0 outside 0..9
    float GetRumbleTime(int32_t slot) const;
    bool IsRumbleHeld(int32_t slot) const;

    bool CreateDirectInput(); // the joystick of the settings' GUID; false when none
    void ReleaseDirectInput();

private:
    bool AreKeyBindingsEnabled() const;
    bool IsMenuInput() const;
    float GetKeyValue(int32_t code, bool consume);
    float GetKeyBindingValue(int32_t index, bool consume);
    bool IsVirtualKeyDown(uint32_t code) const; // in the frame's snapshot
    // A record's pad values; padControl: read whatever the control type says (the second record).
    float GetPadSlotValue(const cTkInputPad& pad, int32_t slot, bool padControl) const;
    float GetPadButtonValue(const cTkInputPad& pad, uint32_t code) const;
    float GetPadAxisValue(const cTkInputPad& pad, uint32_t axis) const;
    float GetKeyboardActionValue(int32_t action, bool consume);
    float GetPadActionValue(const cTkInputPad& pad, int32_t action, bool padControl) const;
    void PollSecondPad();
    void SendRumble(int32_t strength);
    void SendVibration(uint16_t left, uint16_t right);

    const cTkInputFacts& mFacts;
    cTkInputPad mPad;
    cTkInputPad mSecondPad; // the second player's pad (record 1)
    float mRumbleTime[RUMBLE_SLOT_COUNT] = {};
    int32_t mRumbleStrength[RUMBLE_SLOT_COUNT] = {};
    uint32_t mRumblePad[RUMBLE_SLOT_COUNT] = {};
    int32_t mRumbleMax = 0;
    bool mRumbleHeld[RUMBLE_SLOT_COUNT] = {};
    bool mRumbleEnabled = false;
    bool mNavigationKeys[NAVIGATION_KEY_COUNT] = {};
    bool mBindingLatch[KEY_BINDING_COUNT] = {};
    int32_t mLastMenuAction = -1;
    bool mHoldUnreadPresses = false;
    bool mSwallowedRelease[cTkInputPad::KEY_COUNT] = {}; // went up unread while presses were held
    static constexpr int32_t CHARACTER_KEY_END = 128; // the pad's key codes past the characters name no key
    int32_t mCharacterKeys[CHARACTER_KEY_END] = {}; // the keyboard's key code of each character code, 0 for none
    uint8_t mPolledCodes[CHARACTER_KEY_END] = {};   // the navigation codes and the characters with a key, rising
    int32_t mPolledCodeCount = 0;
    bool mPadsOpen = false; // this device holds PSDLPads started
    void* mpWindow = nullptr; // the game's window, handed over with the input

    static int32_t sDeviceCounter;
};
