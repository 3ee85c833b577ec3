/*
 * Turns the frame's keyboard, mouse and pad input into action values and drives the pad's motors.
 * Poll copies the snapshot and the framework channels into mPad and mSecondPad, and the value
 * getters look an action up in actionSources and read those records; key bindings alone ask the
 * snapshot at the moment of the read. Consuming reads write into the state that Poll keeps (mKeys,
 * mBindingLatch), so the first reader in a frame can take a press from later ones. Update polls
 * before it handles rumble, because sending depends on the connection found by that poll. Two
 * flags, mPadsOpen and mPad.mDirectInput, pair every successful PSDLPads start with one stop.
 */
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"

#include "engine/core/base/PPrint.h"
#include "framework/src/FWInput.h"
#include "platform/input/PInputSnapshot.h"
#include "platform/input/PSDLWindowCursor.h"
#include "platform/input/PVirtualKeys.h"

// Shared by all devices and never lowered: a second Reset of the same device gives it a number
// above 0, which reads no pads until Init sets 0 again.
int32_t cTkInputDevice::sDeviceCounter = 0;

namespace {

constexpr uint32_t AXIS_CODE = 0x8000;
// Bits 12 to 14 of an axis code are dropped: 0x8003 and 0x9003 both name axis 3.
constexpr uint32_t AXIS_MASK = 0x0FFF;
constexpr int32_t XINPUT_BUTTON_CODES = 10;

// Pad button numbers 0..9 of the bindings.
constexpr uint16_t xinputButtonMasks[XINPUT_BUTTON_CODES] = {
    VRDX::PPadState::A,
    VRDX::PPadState::B,
    VRDX::PPadState::X,
    VRDX::PPadState::Y,
    VRDX::PPadState::LEFT_SHOULDER,
    VRDX::PPadState::RIGHT_SHOULDER,
    VRDX::PPadState::BACK,
    VRDX::PPadState::START,
    VRDX::PPadState::LEFT_THUMB,
    VRDX::PPadState::RIGHT_THUMB,
};

// Where each action's values come from: a pad slot (binding 13 + slot), a key of the keys table and a
// keyboard-and-mouse binding (-1: none), and for the four directions the pad's d-pad mask (their key
// counts only while the key bindings are enabled).
struct ActionSource {
    int8_t padSlot;
    int16_t key;
    int8_t binding;
    // A mask other than 0 also marks the action as a direction: GetPadActionValue then tests the
    // d-pad and does not look at padSlot.
    uint16_t dpad;
};

// Indexed by action number, so the order of the rows is the meaning. A row left out at the end
// would be filled with zeros, which means slot 0, key 0 and binding 0, not "nothing"; unused
// actions need their -1 entries. Example: action 12 has slot 13, so its pad code is binding 13 +
// 13 = 26, and its keyboard code is binding 10.
constexpr ActionSource actionSources[cTkInputDevice::ACTION_COUNT] = {
    {4, 4, -1, 0},   // 0 confirm: Pad_Select, Enter
    {5, 5, -1, 0},   // 1 back: Pad_Cancel, Escape
    {8, -1, 5, 0},   // 2 fire: Pad_FirePrimary, MnK_FirePrimary
    {11, -1, 8, 0},  // 3 kick
    {9, -1, 6, 0},   // 4 dynamite
    {10, -1, 7, 0},  // 5 remote dynamite
    {6, 27, -1, 0},  // 6 start: Pad_Start, Escape through the character table
    {-1, -1, -1, 0}, // 7..11 nothing
    {-1, -1, -1, 0},
    {-1, -1, -1, 0},
    {-1, -1, -1, 0},
    {-1, -1, -1, 0},
    {13, -1, 10, 0},                         // 12 lock-on
    {7, -1, 4, 0},                           // 13 strafe
    {14, -1, 11, 0},                         // 14 weapon map
    {8, -1, 5, 0},                           // 15 primary fire, as 2
    {15, -1, 12, 0},                         // 16 secondary fire
    {12, -1, 9, 0},                          // 17 drop weapon
    {-1, 2, 2, VRDX::PPadState::DPAD_LEFT},  // 18 left
    {-1, 3, 3, VRDX::PPadState::DPAD_RIGHT}, // 19 right
    {-1, 0, 0, VRDX::PPadState::DPAD_UP},    // 20 up
    {-1, 1, 1, VRDX::PPadState::DPAD_DOWN},  // 21 down
    {0, -1, -1, 0},                          // 22..25 the sticks
    {1, -1, -1, 0},
    {2, -1, -1, 0},
    {3, -1, -1, 0},
};

// Maps -32767 to 0, 0 to 0.5 and 32767 to 1.
float stickValue(int32_t value) {
    return ((float)value / 32767.0f + 1.0f) * 0.5f;
}

// The zone is a square and both axes must lie in it. At (8000, 100) x is outside, so y passes
// through as well and reads about 0.5015 instead of 0.5.
bool isInsideDeadZone(int32_t x, int32_t y) {
    const float limit = cTkInputDevice::STICK_DEAD_ZONE;
    return (float)x > -limit && (float)x < limit && (float)y > -limit && (float)y < limit;
}

// A channel's value as whole pixels; whatever a channel's scale made of it, it stays within 32 bits.
int32_t toPixels(float value) {
    // Converting a float outside the int32_t range is undefined, so such values are pinned to the
    // ends first. The negated test also catches NaN, which fails both comparisons below and gives
    // 0.
    if (!(value > -2147483520.0f && value < 2147483520.0f)) {
        return value > 0.0f ? INT32_MAX : value < 0.0f ? INT32_MIN : 0;
    }
    return (int32_t)value;
}

// Speed v of the pad's motors, 0..255, in the 16-bit range.
uint16_t encodeSpeed(int32_t v) {
    // The low byte is always 255: speed 0 gives 255, 127 gives 32767 and 255 gives 65535. Speeds
    // above 255 would wrap in the cast, so Update limits them beforehand.
    return (uint16_t)(v * 256 + 255);
}

} // namespace

// The facts are kept by reference and asked again whenever a setting matters, so the object must
// outlive this device.
cTkInputDevice::cTkInputDevice(const cTkInputFacts& facts) : mFacts(facts) {
    // Every poll reads the keys of the character codes below 128: their key codes once.
    for (int32_t code = 0; code < CHARACTER_KEY_END; code++) {
        mCharacterKeys[code] = FWCharacterToKeyCode((uint8_t)code);
        // The navigation codes are kept even if no character key belongs to them, because Poll
        // takes their state from mNavigationKeys and not from the keyboard.
        if (code < NAVIGATION_KEY_COUNT || mCharacterKeys[code] != 0) {
            mPolledCodes[mPolledCodeCount++] = (uint8_t)code;
        }
    }
}

cTkInputDevice::~cTkInputDevice() {
    Shutdown();
}

bool cTkInputDevice::GetClientSize(int32_t* width, int32_t* height) const {
    return VRDX::PSDLWindowCursor::getClientSize(mpWindow, width, height);
}

bool cTkInputDevice::WarpCursor(int32_t x, int32_t y) { return VRDX::PSDLWindowCursor::warpCursor(mpWindow, x, y); }

void cTkInputDevice::Reset() {
    // Must come before the records are replaced: mPad.mDirectInput says whether a stop is still
    // owed, and the next line clears it.
    Shutdown();
    // The fresh record also drops the keyboard, mouse and snapshot pointers, so the setters have
    // to run again before a Poll can read anything.
    mPad = cTkInputPad();
    mSecondPad = cTkInputPad();
    mSecondPad.mDeviceIndex = 1;
    mLastMenuAction = -1;
    mHoldUnreadPresses = false;
    for (bool& swallowed : mSwallowedRelease) {
        swallowed = false;
    }
    for (int32_t i = 0; i < RUMBLE_SLOT_COUNT; i++) {
        mRumbleTime[i] = 0.0f;
        mRumbleStrength[i] = 0;
        mRumblePad[i] = 0;
        mRumbleHeld[i] = false;
    }
    mRumbleMax = 0;
    mRumbleEnabled = false;
    for (bool& key : mNavigationKeys) {
        key = false;
    }
    // With the latches open, a bound key that is still down across a Reset answers one more
    // consuming read.
    for (bool& latch : mBindingLatch) {
        latch = false;
    }
    // Has to follow the new mPad record, whose default index is 0.
    mPad.mDeviceIndex = sDeviceCounter++;
}

void cTkInputDevice::Init() {
    mPad.mDeviceIndex = 0;
    const uint32_t padMode = mFacts.GetPadMode();
    // The flag keeps a repeated Init from starting the pads twice for the single stop in Shutdown.
    if (padMode == cTkInputFacts::PAD_XINPUT && !mPadsOpen) {
        mPadsOpen = VRDX::PSDLPads::start();
    }
    if (padMode == cTkInputFacts::PAD_DINPUT && !CreateDirectInput()) {
        VRDX::printAssertionHeader(__FILE__, __LINE__);
        VRDX::print("!\"CreateDirectInput() failed. GamePad is disabled. cTkInputDevice.\"\n");
        // CreateDirectInput can fail after the pads were started, so the failure path gives that
        // start back.
        ReleaseDirectInput();
    }
}

bool cTkInputDevice::CreateDirectInput() {
    // Gives back an earlier start first, so repeated calls stay balanced.
    ReleaseDirectInput();
    if (!VRDX::PSDLPads::start()) {
        return false;
    }
    // Set as soon as the start has succeeded and before the GUID is checked, so that after either
    // failure below ReleaseDirectInput still knows to stop.
    mPad.mDirectInput = true;
    // An Xbox pad is never chosen, and a GUID text that does not parse chooses nothing.
    VRDX::PJoystickGuid guid;
    if (!VRDX::PJoystickGuid::parse(mFacts.GetDInputGuid(), &guid) ||
        !VRDX::PSDLPads::isJoystickAttached(guid)) {
        return false;
    }
    mPad.mDIPadCreated = true;
    mPad.mDIPadGuid = guid;
    mPad.mDirectInputConnected = true;
    return true;
}

void cTkInputDevice::ReleaseDirectInput() {
    mPad.mDIPadCreated = false;
    mPad.mDIPadGuid = VRDX::PJoystickGuid();
    if (mPad.mDirectInput) {
        VRDX::PSDLPads::stop();
        mPad.mDirectInput = false;
    }
    mPad.mDirectInputConnected = false;
}

// Each stop is guarded by its own flag, so a second call, such as the destructor's after an
// explicit Shutdown, stops nothing twice.
void cTkInputDevice::Shutdown() {
    ReleaseDirectInput();
    if (mPadsOpen) {
        VRDX::PSDLPads::stop();
        mPadsOpen = false;
    }
    mPad.mXInputConnected = false;
}

void cTkInputDevice::Update(float dt) {
    // Comes first because both rumble paths below test the connection that this poll refreshes.
    Poll(dt);
    // While rumble is disabled the slots are left alone: their times stand still and run on once
    // it is enabled again.
    if (!mRumbleEnabled) {
        // The idle speeds, every frame.
        if (mFacts.IsRumbleSwitchOn() && mPad.mXInputConnected) {
            // The same value that encodeSpeed(0) gives.
            SendVibration(255, 255);
        }
        return;
    }
    // Remembering the last maximum gives one closing frame. A slot of strength 127 for 0.1 s at a
    // dt of 0.04 sends 127, 127, then 0 as its time falls below zero, and after that nothing.
    const int32_t previousMax = mRumbleMax;
    mRumbleMax = 0;
    for (int32_t i = 0; i < RUMBLE_SLOT_COUNT; i++) {
        mRumbleTime[i] -= dt;
        if (mRumbleTime[i] > 0.0f) {
            mRumbleMax = mRumbleStrength[i] > mRumbleMax ? mRumbleStrength[i] : mRumbleMax;
        } else {
            mRumbleTime[i] = 0.0f;
        }
    }
    if (mRumbleMax > 0 || previousMax > 0) {
        SendRumble(mRumbleMax < 255 ? mRumbleMax : 255);
    }
}

void cTkInputDevice::Poll(float dt) {
    // Built anew by each poll: the keyboard, the joystick or the pad sets it again below.
    mPad.mActive = false;
    if (AreKeyBindingsEnabled()) {
        for (int32_t i = 0; i < KEY_BINDING_COUNT; i++) {
            if (mBindingLatch[i]) {
                const uint32_t code = mFacts.GetBinding(i);
                // A latch lasts only while its key is down. With key bindings disabled this loop
                // is skipped, so a latch waits for the first enabled poll that sees the key up.
                mBindingLatch[i] = IsVirtualKeyDown(code);
            }
        }
    }

    if (mPad.mpKeyboard != nullptr) {
        const bool hold = mHoldUnreadPresses && IsMenuInput();   // play reads its keys without taking them
        // A keyboard is enough to make device 0 active, with or without a pad.
        if (mPad.mDeviceIndex == 0) {
            mPad.mActive = true;
        }
        // Only the codes that name a key: the others (every code from 128 up, and the characters without a
        // key) are never held, so their previous state and kept release stay clear and the step below would
        // pass them by.
        for (int32_t i = 0; i < mPolledCodeCount; i++) {
            const int32_t code = mPolledCodes[i];
            uint8_t held = 0;
            if (code < NAVIGATION_KEY_COUNT) {
                held = mNavigationKeys[code] ? 1 : 0;
            } else {
                held = mPad.mpKeyboard->wasPressed(mCharacterKeys[code]) ? 1 : 0;
            }
            // The second test is needed because a kept press has held and previous both 0 and
            // would otherwise stay in mKeys after the hold ends.
            if (held == mPad.mPreviousKeys[code] && !mSwallowedRelease[code]) {
                continue;                       // nothing changes: most keys, most frames
            }
            if (held != mPad.mPreviousKeys[code]) {
                // A key that goes up while presses are held keeps its unread press; once the hold ends, a press
                // kept so that nothing read is let go.
                mSwallowedRelease[code] = held == 0 && hold;
                mPad.mKeys[code] = mSwallowedRelease[code] ? mPad.mKeys[code] : held;
            } else if (!hold) {
                mSwallowedRelease[code] = false;
                mPad.mKeys[code] = 0;
            }
            mPad.mPreviousKeys[code] = held;
        }
    }

    const uint32_t padMode = mFacts.GetPadMode();
    if (padMode == cTkInputFacts::PAD_DINPUT && mPad.mDeviceIndex == 0) {
        // Starting from a default state keeps last frame's buttons from carrying over when no
        // joystick is read.
        mPad.mJoyState = VRDX::PJoystickState();
        // A failed read leaves mDIPadCreated set, so the next poll tries the same joystick again.
        mPad.mDirectInputConnected = mPad.mDIPadCreated && mPad.mpInput != nullptr &&
                                     mPad.mpInput->getJoystickState(mPad.mDIPadGuid, &mPad.mJoyState);
        mPad.mActive = mPad.mActive || mPad.mDirectInputConnected;
    }
    if (padMode == cTkInputFacts::PAD_XINPUT && mPad.mDeviceIndex == 0) {
        mPad.mXInputState = VRDX::PPadState();
        const uint32_t user = mFacts.GetXInputId();
        mPad.mXInputConnected = user < VRDX::PSDLPads::USER_COUNT && mPad.mpInput != nullptr &&
                                mPad.mpInput->getPadState(user, &mPad.mXInputState);
        if (mPad.mXInputConnected) {
            mPad.mActive = true;
            // Stored only after a successful read: SendVibration addresses the motors by this
            // number.
            mPad.mXInputUser = user;
        }
    }
    PollSecondPad();

    if (mPad.mpMouseX != nullptr) {
        const int32_t x = toPixels(mPad.mpMouseX->value);
        // A channel value that truncates to 0 leaves position and delta as they were.
        if (x != 0) {
            // Old minus new: moving from 300 to 310 gives -10. The subtraction is done in 64 bits
            // because toPixels can return the ends of the 32-bit range.
            mPad.mMouseDeltaX = (int32_t)((int64_t)mPad.mMousePosX - x);
            mPad.mMousePosX = x;
        }
    }
    if (mPad.mpMouseY != nullptr) {
        const int32_t y = toPixels(mPad.mpMouseY->value);
        if (y != 0) {
            mPad.mMouseDeltaY = (int32_t)((int64_t)mPad.mMousePosY - y);
            mPad.mMousePosY = y;
        }
    }
    if (mPad.mpMouseLeft != nullptr && mPad.mpMouseRight != nullptr && mPad.mpMouseMiddle != nullptr) {
        // Must run before the new states are stored, as it copies last frame's down state. On the
        // first frame of a press down is true and held false, from the second both are true, and
        // the release clears both.
        for (int32_t i = 0; i < cTkInputPad::MOUSE_BUTTON_COUNT; i++) {
            if (mPad.mMouseDown[i]) {
                mPad.mMouseHeld[i] = true;
            }
        }
        mPad.mMouseDown[cTkInputPad::MOUSE_LEFT] = mPad.mpMouseLeft->down;
        mPad.mMouseDown[cTkInputPad::MOUSE_MIDDLE] = mPad.mpMouseMiddle->down;
        mPad.mMouseDown[cTkInputPad::MOUSE_RIGHT] = mPad.mpMouseRight->down;
        for (int32_t i = 0; i < cTkInputPad::MOUSE_BUTTON_COUNT; i++) {
            if (!mPad.mMouseDown[i]) {
                mPad.mMouseHeld[i] = false;
            }
        }
    }
}

void cTkInputDevice::PollSecondPad() {
    // Cleared before the checks, so every early return leaves the second record inactive.
    mSecondPad.mActive = false;
    mSecondPad.mXInputConnected = false;
    mSecondPad.mXInputState = VRDX::PPadState();
    const uint32_t user = GetSecondPadUser();
    if (mPad.mDeviceIndex != 0 || user >= VRDX::PSDLPads::USER_COUNT || mPad.mpInput == nullptr) {
        return;
    }
    mSecondPad.mXInputUser = user;
    mSecondPad.mXInputConnected = mPad.mpInput->getPadState(user, &mSecondPad.mXInputState);
    mSecondPad.mActive = mSecondPad.mXInputConnected;
}

uint32_t cTkInputDevice::GetSecondPadUser() const {
    const uint32_t first = mFacts.GetXInputId();
    if (mFacts.GetPadMode() != cTkInputFacts::PAD_XINPUT || first >= VRDX::PSDLPads::USER_COUNT) {
        // One past the last user stands for "none", so callers test with >= before they use the
        // number.
        return VRDX::PSDLPads::USER_COUNT;
    }
    return (first + 1) % VRDX::PSDLPads::USER_COUNT;
}

float cTkInputDevice::GetPlayerActionValue(int32_t player, int32_t action, bool consume) {
    if (player == 0) {
        return GetActionValue(action, consume);
    }
    // The action is checked here because GetPadActionValue indexes the table without a check of
    // its own.
    if (player != 1 || action < 0 || action >= ACTION_COUNT || !mSecondPad.mActive || IsMenuInput()) {
        return 0.0f;
    }
    return GetPadActionValue(mSecondPad, action, true);
}

bool cTkInputDevice::IsMenuInput() const {
    return mFacts.IsMenuCameraActive() || mFacts.IsSessionPaused() ||
           mFacts.GetRulesPhase() == cTkInputFacts::RULES_PHASE_ENDED;
}

bool cTkInputDevice::AreKeyBindingsEnabled() const {
    const int32_t controlType = mFacts.GetControlType();
    if (controlType == cTkInputFacts::CONTROL_KEYBOARD_MOUSE) {
        return true;
    }
    return controlType == cTkInputFacts::CONTROL_PAD && IsMenuInput();
}

float cTkInputDevice::GetActionValue(int32_t action, bool consume) {
    if (action < 0 || action >= ACTION_COUNT) {
        return 0.0f;
    }
    // Only the values that can be answered are read, so a consuming read takes no press it does not answer.
    if (IsMenuInput()) {
        if (mPad.mDeviceIndex > 0) {
            return 0.0f;
        }
        const float keyboard = GetKeyboardActionValue(action, consume);
        const float pad = GetPadActionValue(mPad, action, false);
        // The stick actions have no key or binding, so their keyboard value is 0 and the pad's
        // value comes through, including the 0.5 of a centred stick.
        return keyboard >= pad ? keyboard : pad;
    }
    if (mPad.mDeviceIndex > 0 || mFacts.GetControlType() == cTkInputFacts::CONTROL_PAD) {
        return GetPadActionValue(mPad, action, false);
    }
    return GetKeyboardActionValue(action, consume);
}

float cTkInputDevice::GetKeyboardActionValue(int32_t action, bool consume) {
    const ActionSource& source = actionSources[action];
    float value = 0.0f;
    if (source.binding >= 0) {
        value += GetKeyBindingValue(source.binding, consume);
    }
    // Enter and Escape are not directions, so they answer even while the key bindings are
    // disabled.
    if (source.key >= 0 && (source.dpad == 0 || AreKeyBindingsEnabled())) {
        value += GetKeyValue(source.key, consume);
    }
    // A direction's binding and its arrow key both read (and both are taken by a consuming read).
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

float cTkInputDevice::GetPadActionValue(const cTkInputPad& pad, int32_t action, bool padControl) const {
    const ActionSource& source = actionSources[action];
    padControl = padControl || mFacts.GetControlType() == cTkInputFacts::CONTROL_PAD;
    if (source.dpad != 0) {
        // Directions come only from an XInput pad's d-pad; in joystick mode they read 0 here.
        const bool xinput = mFacts.GetPadMode() == cTkInputFacts::PAD_XINPUT && pad.mXInputConnected;
        return xinput && padControl && (pad.mXInputState.buttons & source.dpad) != 0 ? 1.0f : 0.0f;
    }
    return source.padSlot >= 0 ? GetPadSlotValue(pad, source.padSlot, padControl) : 0.0f;
}

float cTkInputDevice::GetKeyValue(int32_t code, bool consume) {
    if (code < 0 || code >= cTkInputPad::KEY_COUNT) {
        return 0.0f;
    }
    const uint8_t held = mPad.mKeys[code];
    if (consume) {
        // Only mKeys is cleared. mPreviousKeys still says the key is held, so the following polls
        // see no change and the key stays 0 until it has gone up and down again.
        mPad.mKeys[code] = 0;
    }
    return held != 0 ? 1.0f : 0.0f;
}

float cTkInputDevice::GetKeyBindingValue(int32_t index, bool consume) {
    if (!AreKeyBindingsEnabled()) {
        return 0.0f;
    }
    const uint32_t code = mFacts.GetBinding(index);
    // Mouse buttons come from the polled record and have no latch.
    if (code == VRDX::PVK_LBUTTON || code == VRDX::PVK_RBUTTON || code == VRDX::PVK_MBUTTON) {
        const int32_t button = code == VRDX::PVK_LBUTTON   ? cTkInputPad::MOUSE_LEFT
                               : code == VRDX::PVK_RBUTTON ? cTkInputPad::MOUSE_RIGHT
                                                           : cTkInputPad::MOUSE_MIDDLE;
        // A consuming read changes nothing here, so several of them in the frame of the press all
        // answer 1.
        const bool down = mPad.mMouseDown[button] && (!consume || !mPad.mMouseHeld[button]);
        return down ? 1.0f : 0.0f;
    }
    const bool down = IsVirtualKeyDown(code);
    if (!consume) {
        return down ? 1.0f : 0.0f;
    }
    // The latch belongs to the binding, not to the action: actions 2 and 15 share binding 5, so
    // with a keyboard key bound there a consuming read of one takes the press from the other.
    if (down && !mBindingLatch[index]) {
        mBindingLatch[index] = true;
        return 1.0f;
    }
    return 0.0f;
}

bool cTkInputDevice::IsVirtualKeyDown(uint32_t code) const {
    // The unsigned comparison comes before the cast, so a huge code from the bindings cannot turn
    // into a negative index.
    return mPad.mpInput != nullptr && code < (uint32_t)VRDX::PVirtualKeys::CODE_COUNT &&
           mPad.mpInput->isVirtualKeyDown((int32_t)code);
}

float cTkInputDevice::GetPadSlotValue(const cTkInputPad& pad, int32_t slot, bool padControl) const {
    const uint32_t code = mFacts.GetBinding(FIRST_PAD_BINDING + slot);
    const bool isAxis = (code & AXIS_CODE) != 0;
    const uint32_t padMode = mFacts.GetPadMode();
    const bool connected = (padMode == cTkInputFacts::PAD_XINPUT && pad.mXInputConnected) ||
                           (padMode == cTkInputFacts::PAD_DINPUT && pad.mDirectInputConnected);
    if (!connected || !padControl) {
        // Resting values: a stick axis such as 0x8001 is centred at 0.5, while triggers (0x8004,
        // 0x8005) and buttons rest at 0.
        return isAxis && (code & AXIS_MASK) <= 3 ? 0.5f : 0.0f;
    }
    return isAxis ? GetPadAxisValue(pad, code & AXIS_MASK) : GetPadButtonValue(pad, code);
}

float cTkInputDevice::GetPadButtonValue(const cTkInputPad& pad, uint32_t code) const {
    if (mFacts.GetPadMode() == cTkInputFacts::PAD_XINPUT) {
        return code < (uint32_t)XINPUT_BUTTON_CODES &&
                       (pad.mXInputState.buttons & xinputButtonMasks[code]) != 0
                   ? 1.0f
                   : 0.0f;
    }
    // Button codes come from the settings file: those beyond the joystick's 128 buttons read 0.
    return code < (uint32_t)VRDX::PJoystickState::BUTTON_COUNT && (pad.mJoyState.buttons[code] & 0x80) != 0
               ? 1.0f
               : 0.0f;
}

float cTkInputDevice::GetPadAxisValue(const cTkInputPad& pad, uint32_t axis) const {
    if (axis > 5) {
        return 0.0f;
    }
    if (mFacts.GetPadMode() == cTkInputFacts::PAD_XINPUT) {
        const VRDX::PPadState& state = pad.mXInputState;
        if (axis == 4) {
            return (float)state.leftTrigger / 255.0f;
        }
        if (axis == 5) {
            return (float)state.rightTrigger / 255.0f;
        }
        const bool left = axis < 2;
        // Both axes are fetched even though one is returned, because the dead zone is judged on
        // the pair.
        const int32_t x = left ? state.thumbLX : state.thumbRX;
        const int32_t y = left ? state.thumbLY : state.thumbRY;
        if (isInsideDeadZone(x, y)) {
            return 0.5f;
        }
        // Pushed fully up, y is 32767 and is turned to -32767, which gives 0. The value is already
        // 32 bits wide, so negating -32768 cannot overflow.
        return (axis & 1) == 0 ? stickValue(x) : stickValue(-y); // up reads 0
    }
    if (axis > 3) {
        return 0.0f; // a joystick has no triggers
    }
    const VRDX::PJoystickState& state = pad.mJoyState;
    const bool left = axis < 2;
    // The joystick's lZ and lRz serve as the right stick's x and y.
    const int32_t x = (int16_t)(left ? state.lX : state.lZ);
    const int32_t y = (int16_t)(left ? state.lY : state.lRz);
    if (isInsideDeadZone(x, y)) {
        return 0.5f;
    }
    if ((axis & 1) == 0) {
        return stickValue(x);
    }
    // The same raw value of 32767 therefore reads 1 on the left stick and 0 on the right.
    return left ? stickValue(y) : stickValue(-y); // only the right stick's y is turned
}

const cTkInputPad* cTkInputDevice::GetPad(int32_t index) const {
    // The pointer leads to the live record, whose contents change with the next Poll.
    if (index == 1) {
        return mSecondPad.mActive ? &mSecondPad : nullptr;
    }
    return index == 0 && mPad.mActive ? &mPad : nullptr;
}

bool cTkInputDevice::IsPadConnected(int32_t index) const {
    // True with only a keyboard present, since that also sets the flag; IsPadActive is the test
    // for a pad that answered.
    return index == 0 && mPad.mActive;
}

bool cTkInputDevice::IsPadActive() const {
    const uint32_t padMode = mFacts.GetPadMode();
    if (padMode == cTkInputFacts::PAD_DINPUT) {
        return mPad.mDirectInputConnected;
    }
    return padMode == cTkInputFacts::PAD_XINPUT && mPad.mXInputConnected;
}

void cTkInputDevice::GetMousePosition(VRDX::PVector3* out) const {
    *out = VRDX::PVector3((float)mPad.mMousePosX, (float)mPad.mMousePosY, 0.0f);
}

void cTkInputDevice::SetMouseChannels(FWInputChannel* x, FWInputChannel* y, FWInputChannel* left,
                                      FWInputChannel* right, FWInputChannel* middle) {
    // The channels are only pointed to, and Poll reads them later. If one of the three button
    // channels is null, no button state is updated.
    mPad.mpMouseX = x;
    mPad.mpMouseY = y;
    mPad.mpMouseLeft = left;
    mPad.mpMouseRight = right;
    mPad.mpMouseMiddle = middle;
}

void cTkInputDevice::SetNavigationKey(int32_t key, bool down) {
    if (key >= 0 && key < NAVIGATION_KEY_COUNT) {
        // Takes effect at the next Poll, which sees only the last state set: a press and release
        // between two polls goes unnoticed.
        mNavigationKeys[key] = down;
    }
}

bool cTkInputDevice::IsKeyDown(int32_t code) const {
    return code >= 0 && code < cTkInputPad::KEY_COUNT && mPad.mKeys[code] != 0;
}

void cTkInputDevice::SetKey(int32_t code, bool down) {
    if (code >= 0 && code < cTkInputPad::KEY_COUNT) {
        // mPreviousKeys is left alone, so a key set here for an idle code stays 1 until it is
        // consumed, set again or changed by a real press.
        mPad.mKeys[code] = down ? 1 : 0;
    }
}

bool cTkInputDevice::ConsumeKey(int32_t code) {
    return GetKeyValue(code, true) != 0.0f;
}

int32_t cTkInputDevice::StartRumble(uint32_t pad, float strength, float seconds) {
    // Written as a negation so that NaN is refused as well.
    if (!(strength > 0.0f)) {
        return -1;
    }
    const uint32_t padMode = mFacts.GetPadMode();
    const bool connected = (padMode == cTkInputFacts::PAD_XINPUT && mPad.mXInputConnected) ||
                           (padMode == cTkInputFacts::PAD_DINPUT && mPad.mDirectInputConnected);
    if (!connected || mFacts.GetControlType() != cTkInputFacts::CONTROL_PAD) {
        return -1;
    }
    for (int32_t slot = 0; slot < RUMBLE_SLOT_COUNT; slot++) {
        // A slot is free only when its time is up and nobody holds it, so a held slot is not
        // handed out again after it has gone quiet.
        if (mRumbleTime[slot] <= 0.0f && !mRumbleHeld[slot]) {
            mRumbleTime[slot] = seconds;
            // Truncated, not rounded: 0.5 gives 127, and 0.003 gives 0.
            mRumbleStrength[slot] = (int32_t)((strength < 1.0f ? strength : 1.0f) * 255.0f);
            mRumblePad[slot] = pad;
            return slot;
        }
    }
    return -1;
}

int32_t cTkInputDevice::StartRumbleHeld(uint32_t pad, float strength, float seconds) {
    const int32_t slot = StartRumble(pad, strength, seconds);
    if (slot >= 0) {
        mRumbleHeld[slot] = true;
    }
    return slot;
}

bool cTkInputDevice::UpdateRumble(int32_t& slot, float strength, float seconds) {
    if (slot < 0 || slot >= RUMBLE_SLOT_COUNT) {
        return false;
    }
    if (!(strength > 0.0f)) {
        // The caller's number goes, so nothing could ever free the slot later: it is no longer held either.
        mRumbleTime[slot] = 0.0f;
        // The next Update with rumble enabled leaves the slot out of the maximum and sends speed 0
        // if no other slot is running.
        mRumbleStrength[slot] = 0;
        mRumblePad[slot] = 0;
        mRumbleHeld[slot] = false;
        slot = -1;
        return true;
    }
    // Restarts the clock, so a slot whose time has run out drives the motors again.
    mRumbleTime[slot] = seconds;
    mRumbleStrength[slot] = (int32_t)((strength < 1.0f ? strength : 1.0f) * 255.0f);
    return false;
}

void cTkInputDevice::StopRumble(int32_t& slot) {
    if (slot >= 0 && slot < RUMBLE_SLOT_COUNT) {
        // Drops only the hold: time that is left still runs down before the slot becomes free, and
        // the caller's number is unchanged.
        mRumbleHeld[slot] = false;
    }
}

int32_t cTkInputDevice::GetRumbleStrength(int32_t slot) const {
    // The strength outlasts the slot's time; a finished slot still answers the last value set.
    return slot >= 0 && slot < RUMBLE_SLOT_COUNT ? mRumbleStrength[slot] : 0;
}

float cTkInputDevice::GetRumbleTime(int32_t slot) const {
    return slot >= 0 && slot < RUMBLE_SLOT_COUNT ? mRumbleTime[slot] : 0.0f;
}

bool cTkInputDevice::IsRumbleHeld(int32_t slot) const {
    return slot >= 0 && slot < RUMBLE_SLOT_COUNT && mRumbleHeld[slot];
}

void cTkInputDevice::SendRumble(int32_t strength) {
    if (!mFacts.IsRumbleSwitchOn() || !mPad.mXInputConnected) {
        return; // joysticks do not rumble
    }
    const int32_t left = strength < 1 ? 0 : strength;
    // Only the left motor follows the strength; the right one runs at full speed whenever there is
    // any. Strength 127 sends 32767 and 65535, strength 0 sends 255 to both.
    const int32_t right = strength < 1 ? 0 : 255;
    SendVibration(encodeSpeed(left), encodeSpeed(right));
}

void cTkInputDevice::SendVibration(uint16_t left, uint16_t right) {
    mPad.mVibrationLeft = left;
    mPad.mVibrationRight = right;
    // Goes to the user whose pad last answered a poll.
    VRDX::PSDLPads::setPadVibration(mPad.mXInputUser, left, right);
}
