/*
 * Turns mouse, keyboard and joystick state into axis words and button and key states, and those
 * into channel values. createDevices fills the device table; updateAll then has each device read
 * its source, store words and states, and finish with updateChannels, where each channel picks the
 * one its id names. The table owns the devices it accepts and each device owns its channels, so
 * deleteAll ends both. A channel's pressed and released flags describe the change since its
 * previous update, so a second update in the same pass would wipe them.
 */
#include "framework/src/FWInput.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <iterator>

#include "framework/src/FWWindow.h"
#include "platform/input/PInputSnapshot.h"

namespace {

// The device table: the devices by slot, the reach of the walks that run every frame (past the highest slot a
// device took since the table was last emptied), and whether the table started the joystick subsystem. Plain
// fields only, so the one table is ready before any code runs and nothing of it runs at exit.
class FWDeviceTable {
public:
    // Takes the lowest free slot, so a freed slot is used again before the reach grows. A null
    // answer means the table is full and the caller still owns the device.
    FWInputDevice* take(FWInputDevice* device) {
        for (int32_t slot = 0; slot < FWInputDevice::DEVICE_COUNT; slot++) {
            if (slots[slot] == nullptr) {
                slots[slot] = device;
                end = slot + 1 > end ? slot + 1 : end;
                return device;
            }
        }
        return nullptr;
    }

    // Leaves the reach as it is, so walks over the table must expect empty slots. A device that
    // never got a slot matches nothing.
    void forget(const FWInputDevice* device) {
        for (FWInputDevice*& slot : slots) {
            if (slot == device) {
                slot = nullptr;
            }
        }
    }

    // Deletes every device, each slot emptied first (its destructor runs `forget` on the table).
    void deleteAll() {
        for (FWInputDevice*& slot : slots) {
            std::unique_ptr<FWInputDevice> device(slot);
            slot = nullptr;
        }
        end = 0;
    }

    int32_t reach() const { return end; }
    FWInputDevice* at(int32_t slot) const { return slots[slot]; }

    void setJoysticksStarted(bool started) { joysticksStarted = started; }
    bool startedJoysticks() const { return joysticksStarted; }

private:
    FWInputDevice* slots[FWInputDevice::DEVICE_COUNT] = {};
    int32_t end = 0;
    bool joysticksStarted = false;
};

constinit FWDeviceTable deviceTable;

} // namespace

// The axis word each axis channel id reads.
static const int32_t axisWordOfId[FWInputDevice::AXIS_COUNT] = {0, 3, 6, 1, 4, 7, 2, 5, 8, 9};

void FWInputChannel::update() {
    if (device == nullptr) {
        return;
    }
    if (id >= 0 && id < FWInputDevice::AXIS_COUNT) {
        const int32_t word = device->axes[axisWordOfId[id]];
        // Ids 0 to 5 are normalised by 255 and the later ones by 1023. A mouse word is pixels
        // times 255, so a movement of 12 pixels, word 3060, comes out as 12.0 before scale and
        // offset.
        const int32_t range = id < 6 ? 255 : 1023;
        const float normalised = (float)word / (float)range;
        value = scale * normalised + offset;
        // The dead zone is measured on the final value, after scale and offset, so changing either
        // also changes how much raw movement it swallows.
        if (std::fabs(value) < deadZone) {
            value = 0.0f;
        }
        // Moves the span -range..range onto 0..range: with range 255, word -255 gives 0, word 0
        // gives 127 and word 255 gives 255. Anything lower is held at 0, while higher words go
        // past the range.
        const int64_t shifted = ((int64_t)word + range) / 2; // a mouse word may lie far beyond the range
        raw = shifted > 0 ? (uint32_t)shifted : 0;
        return;
    }
    bool state = false;
    if (id >= FW_BUTTON_FIRST && id <= FW_BUTTON_LAST) {
        state = device->buttonState[id - FW_BUTTON_FIRST] != 0;
    } else if (id >= FW_KEY_FIRST && id <= FW_KEY_LAST) {
        state = device->keyState[id - FW_KEY_FIRST] != 0;
    } else {
        // An id outside the axis, button and key ranges leaves the channel's fields as they were.
        return;
    }
    // Both flags compare the new state with the one from the previous update, so they must be set
    // before down is overwritten. Each lasts for one update: a held key has down set and pressed
    // clear from the second update on.
    pressed = !down && state;
    released = down && !state;
    down = state;
    raw = state ? 1 : 0;
}

FWInputDevice::~FWInputDevice() {
    // Keeps the table from pointing at a dead device when one is deleted directly and not through
    // deleteAll.
    deviceTable.forget(this);
}

// The device keeps ownership: the returned pointer is good until removeChannel or the end of the
// device. Null means that every slot is taken.
FWInputChannel* FWInputDevice::addChannel(int32_t id) {
    for (int32_t slot = 0; slot < CHANNEL_COUNT; slot++) {
        if (channels[slot] == nullptr) {
            channels[slot] = std::make_unique<FWInputChannel>();
            channels[slot]->device = this;
            channels[slot]->slot = slot;
            channels[slot]->id = id;
            channelEnd = slot + 1 > channelEnd ? slot + 1 : channelEnd;
            return channels[slot].get();
        }
    }
    return nullptr;
}

bool FWInputDevice::removeChannel(FWInputChannel* channel) {
    // The channel's own fields are read to find its slot, so it must still exist when passed in.
    // The last test makes sure that the slot really holds this channel before it is freed.
    if (channel == nullptr || channel->device != this || channel->slot < 0 || channel->slot >= CHANNEL_COUNT ||
        channels[channel->slot].get() != channel) {
        return false;
    }
    channels[channel->slot].reset();
    return true;
}

void FWInputDevice::updateChannels() {
    // channelEnd is not lowered when a channel is removed, so empty slots may lie below it.
    for (int32_t slot = 0; slot < channelEnd; slot++) {
        if (channels[slot] != nullptr) {
            channels[slot]->update();
        }
    }
}

bool FWInputDevice::isButtonDown(int32_t code) const {
    if (code >= FW_BUTTON_FIRST && code <= FW_BUTTON_LAST) {
        return buttonSecond[code - FW_BUTTON_FIRST] != 0;
    }
    return false;
}

int32_t FWInputDevice::getAxisWord(int32_t word) const {
    return word >= 0 && word < AXIS_COUNT ? axes[word] : 0;
}

FWInputDevice* FWInputDevice::add(std::unique_ptr<FWInputDevice> device) {
    if (device == nullptr) {
        return nullptr;
    }
    FWInputDevice* taken = deviceTable.take(device.get());
    if (taken != nullptr) {
        // Ownership passes on only once the table has a slot. With a full table the unique_ptr
        // still holds the device and destroys it on return.
        device.release();
    }
    return taken;
}

void FWInputDevice::createDevices(const VRDX::PInputSnapshot& input) {
    // Starting from an empty table puts the mouse in slot 0 and the keyboard in slot 1, with the
    // pads after them in SDL's order. It also gives back an earlier joystick start, so that starts
    // and quits stay balanced.
    deleteAll();
    add(std::make_unique<FWMouseDevice>(input));
    add(std::make_unique<FWKeyboardDevice>(input));
    deviceTable.setJoysticksStarted(SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0);
    if (!deviceTable.startedJoysticks()) {
        return;
    }
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; i++) {
        std::unique_ptr<FWPadDevice> pad = std::make_unique<FWPadDevice>(i);
        // A pad that is not open is destroyed here and takes no slot, so find's numbering runs
        // over the open pads alone.
        if (pad->isOpen()) {
            add(std::move(pad));
        }
    }
}

void FWInputDevice::updateAll() {
    for (int32_t slot = 0; slot < deviceTable.reach(); slot++) {
        if (FWInputDevice* device = deviceTable.at(slot)) {
            device->update();
        }
    }
}

void FWInputDevice::deleteAll() {
    // The devices go first, because a pad's destructor closes its SDL joystick and that needs the
    // subsystem still running. Clearing the flag afterwards keeps a repeated call from quitting
    // the subsystem twice.
    deviceTable.deleteAll();
    if (deviceTable.startedJoysticks()) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        deviceTable.setJoysticksStarted(false);
    }
}

FWInputDevice* FWInputDevice::find(Type type, int32_t n) {
    for (int32_t slot = 0; slot < deviceTable.reach(); slot++) {
        FWInputDevice* device = deviceTable.at(slot);
        // n is counted down only for devices of the wanted type, since the tests before it stop
        // the expression early: n = 1 finds the second match, whatever lies between. A negative n
        // finds none.
        if (device != nullptr && device->getType() == type && n-- == 0) {
            return device;
        }
    }
    return nullptr;
}

// Pixels to an axis word, kept inside 32 bits however far a dragged pointer went.
static int32_t toWord(int64_t value) {
    // The product is formed in 64 bits: 10,000,000 pixels give 2,550,000,000, which is beyond
    // INT32_MAX and is cut to it.
    const int64_t word = value * 255;
    return word > INT32_MAX ? INT32_MAX : word < INT32_MIN ? INT32_MIN : (int32_t)word;
}

void FWMouseDevice::update() {
    static const uint32_t sdlButtons[3] = {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT};
    const int64_t motionX = input.getMotionTotalX();
    const int64_t motionY = input.getMotionTotalY();
    const int64_t wheel = input.getWheelTotal();
    // The snapshot's totals may already have grown before the first update. Taking them as the
    // starting point makes the first movement 0 instead of a jump.
    if (!started) {
        lastMotionX = motionX;
        lastMotionY = motionY;
        lastWheel = wheel;
        started = true;
    }
    if (windowRelative) {
        const int32_t x = input.getMouseX();
        const int32_t y = input.getMouseY();
        // In this mode words 0 and 3 hold the pointer's position, not its movement, and the wheel
        // word stays 0. Channel ids 0, 1 and 2 read words 0, 3 and 6.
        axes[0] = toWord(x);
        axes[3] = toWord(y);
        axes[6] = 0;
        FWWindow* window = FWWindow::getWindow();
        const FWWindowSettings* client = window != nullptr ? window->getSettings() : nullptr;
        const bool inside = client != nullptr && input.isMouseInWindow() && x >= 0 && y >= 0 &&
                            (uint32_t)x < client->width && (uint32_t)y < client->height;
        for (int32_t i = 0; i < 3; i++) {
            const bool isDown = input.isMouseButtonDown(sdlButtons[i]);
            // A release always counts, but a press only with the pointer inside the client area. A
            // button pressed inside and dragged out therefore stays down until it is let go, and
            // one pressed outside counts once the pointer enters while it is held.
            if (inside || !isDown) {
                buttonState[i] = isDown ? 1 : 0;
            }
        }
    } else {
        axes[0] = toWord(motionX - lastMotionX);
        axes[3] = toWord(motionY - lastMotionY);
        axes[6] = toWord(wheel - lastWheel);
        for (int32_t i = 0; i < 3; i++) {
            buttonState[i] = input.isMouseButtonDown(sdlButtons[i]) ? 1 : 0;
        }
    }
    // Remembered in both modes, so that switching from window-relative to movement does not
    // deliver everything moved in the meantime at once.
    lastMotionX = motionX;
    lastMotionY = motionY;
    lastWheel = wheel;
    updateChannels();
}

// Framework key code 26 + k to SDL scancode; the codes after the table's have none (never down).
static const uint16_t keyScancodes[] = {
    // 26..51: A..Z
    SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C, SDL_SCANCODE_D, SDL_SCANCODE_E, SDL_SCANCODE_F,
    SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_I, SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_L,
    SDL_SCANCODE_M, SDL_SCANCODE_N, SDL_SCANCODE_O, SDL_SCANCODE_P, SDL_SCANCODE_Q, SDL_SCANCODE_R,
    SDL_SCANCODE_S, SDL_SCANCODE_T, SDL_SCANCODE_U, SDL_SCANCODE_V, SDL_SCANCODE_W, SDL_SCANCODE_X,
    SDL_SCANCODE_Y, SDL_SCANCODE_Z,
    // 52..61: 1..9, 0
    SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_5, SDL_SCANCODE_6,
    SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_9, SDL_SCANCODE_0,
    // 62: Escape; 63..74: F1..F12
    SDL_SCANCODE_ESCAPE, SDL_SCANCODE_F1, SDL_SCANCODE_F2, SDL_SCANCODE_F3, SDL_SCANCODE_F4, SDL_SCANCODE_F5,
    SDL_SCANCODE_F6, SDL_SCANCODE_F7, SDL_SCANCODE_F8, SDL_SCANCODE_F9, SDL_SCANCODE_F10, SDL_SCANCODE_F11,
    SDL_SCANCODE_F12,
    // 75..89: Enter, Backspace, Tab, Space, - = [ ] \ ; ' , . / `
    SDL_SCANCODE_RETURN, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_TAB, SDL_SCANCODE_SPACE, SDL_SCANCODE_MINUS,
    SDL_SCANCODE_EQUALS, SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RIGHTBRACKET, SDL_SCANCODE_BACKSLASH,
    SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE, SDL_SCANCODE_COMMA, SDL_SCANCODE_PERIOD,
    SDL_SCANCODE_SLASH, SDL_SCANCODE_GRAVE,
    // 90..99: Insert, Delete, Home, End, Page Up, Page Down, Up, Down, Left, Right
    SDL_SCANCODE_INSERT, SDL_SCANCODE_DELETE, SDL_SCANCODE_HOME, SDL_SCANCODE_END, SDL_SCANCODE_PAGEUP,
    SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT,
    // 100..115: keypad 0..9 . / * - + Enter
    SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_4,
    SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9,
    SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_KP_DIVIDE, SDL_SCANCODE_KP_MULTIPLY, SDL_SCANCODE_KP_MINUS,
    SDL_SCANCODE_KP_PLUS, SDL_SCANCODE_KP_ENTER,
};

// update gives each table entry the keyState slot of the same index, so the table must not outgrow
// the key codes.
static_assert(std::size(keyScancodes) <= FWInputDevice::KEY_COUNT);

int32_t FWKeyboardDevice::getScancode(int32_t code) {
    // Code 63 reads entry 37, F1. The 0 for a code without a key equals SDL_SCANCODE_UNKNOWN.
    return code >= FW_KEY_FIRST && code - FW_KEY_FIRST < (int32_t)std::size(keyScancodes)
               ? keyScancodes[code - FW_KEY_FIRST]
               : 0;
}

// The keys of the table; the state of every code after them stays up from the start.
void FWKeyboardDevice::update() {
    for (int32_t k = 0; k < (int32_t)std::size(keyScancodes); k++) {
        const int32_t scancode = keyScancodes[k];
        keyState[k] = scancode != SDL_SCANCODE_UNKNOWN && input.isKeyDown(scancode) ? 1 : 0;
    }
    updateChannels();
}

// SDL answers null when the joystick cannot be opened; update and the destructor both test for it.
FWPadDevice::FWPadDevice(int32_t joystickIndex) : joystick(SDL_JoystickOpen(joystickIndex)) {}

FWPadDevice::~FWPadDevice() {
    if (joystick != nullptr) {
        SDL_JoystickClose((SDL_Joystick*)joystick);
    }
}

int32_t FWPadDevice::scaleAxis(int32_t value) {
    // SDL's axes run from -32768 to 32767. The division drops the fraction, so 16384 gives 127 and
    // -32768 gives -255; the limits below catch values outside SDL's range.
    const int32_t scaled = value * 255 / 32767;
    return scaled < -255 ? -255 : scaled > 255 ? 255 : scaled;
}

void FWPadDevice::update() {
    SDL_Joystick* stick = (SDL_Joystick*)joystick;
    if (stick == nullptr) {
        return;
    }
    // The axis and button queries below return the state of SDL's last update, so it has to come
    // first.
    SDL_JoystickUpdate();
    if (SDL_JoystickGetAttached(stick) == SDL_FALSE) {
        return;
    }
    // SDL's axes 0, 1, 2 and 5 are X, Y, Z and RZ where a pad has all six.
    static const struct {
        int32_t axis;
        int32_t word;
    } axisWords[] = {{0, 0}, {1, 3}, {2, 1}, {5, 4}};
    const int32_t axisCount = SDL_JoystickNumAxes(stick);
    for (const auto& map : axisWords) {
        // A pad with two axes fills only words 0 and 3, leaving words 1 and 4 untouched. The four
        // words are read by channel ids 0, 1, 3 and 4.
        if (map.axis < axisCount) {
            axes[map.word] = scaleAxis(SDL_JoystickGetAxis(stick, map.axis));
        }
    }
    const int32_t buttonCount = SDL_JoystickNumButtons(stick);
    for (int32_t i = 0; i < BUTTON_COUNT; i++) {
        // Buttons the pad does not have are written as up.
        buttonState[i] = i < buttonCount && SDL_JoystickGetButton(stick, i) != 0 ? 1 : 0;
    }
    updateChannels();
}

// Upper and lower case give the same code: 'a' and 'A' are both 26. The 0 for a character without
// a key is no key code, but as a channel id it names the first axis, so test for it before adding
// a channel.
int32_t FWCharacterToKeyCode(uint8_t c) {
    if (c >= 'A' && c <= 'Z') {
        return FW_KEY_A + (c - 'A');
    }
    if (c >= 'a' && c <= 'z') {
        return FW_KEY_A + (c - 'a');
    }
    if (c >= '1' && c <= '9') {
        return FW_KEY_1 + (c - '1');
    }
    switch (c) {
    // Zero is handled apart from the other digits because its key code follows that of 9, while
    // its character comes before '1'.
    case '0': return FW_KEY_0;
    case 8: return FW_KEY_BACKSPACE;
    case 9: return FW_KEY_TAB;
    case 13: return FW_KEY_RETURN;
    case 27: return FW_KEY_ESCAPE;
    case ' ': return FW_KEY_SPACE;
    case ',': return FW_KEY_COMMA;
    case '-': return FW_KEY_MINUS;
    case '.': return FW_KEY_PERIOD;
    case '/': return FW_KEY_SLASH;
    case ';': return FW_KEY_SEMICOLON;
    case '=': return FW_KEY_EQUALS;
    case '[': return FW_KEY_LEFT_BRACKET;
    case '\\': return FW_KEY_BACKSLASH;
    case ']': return FW_KEY_RIGHT_BRACKET;
    default: return 0;
    }
}
