/*
 * Gathers keyboard, mouse and controller input into one state that can be asked at any time in a
 * frame. beginFrame comes first and drops what belongs to the last frame, handleEvent then adds
 * each SDL event, and samplePads reads the controllers. Held, tapped and injected presses are
 * stored apart, so a press that begins and ends between two frames is still seen. Injected input
 * passes through pressKey, pressMouseButton and setPadState.
 */
#include "platform/input/PInputSnapshot.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/input/PVirtualKeys.h"

namespace VRDX {

// A key event's scancode, read as a plain number: an injected event may carry a code SDL's enumeration does not
// have.
static int32_t scancodeOf(const SDL_Event& event) {
    int32_t code = 0;
    std::memcpy(&code, &event.key.keysym.scancode, sizeof(code));
    return code;
}

void PInputSnapshot::reset() {
    *this = PInputSnapshot();
}

// Must run before the frame's events are handled, or their text and taps are wiped. Held keys and
// buttons stay as they are, since only an up event ends them. Injected presses count down: 2
// becomes 1 and still holds for this frame, then 0 at the next call.
void PInputSnapshot::beginFrame() {
    text[0] = '\0';
    textLength = 0;
    std::memset(tapped, 0, sizeof(tapped));
    std::memset(tappedButtons, 0, sizeof(tappedButtons));
    for (uint8_t& frames : pressed) {
        frames = frames > 0 ? (uint8_t)(frames - 1) : 0;
    }
    for (uint8_t& frames : pressedButtons) {
        frames = frames > 0 ? (uint8_t)(frames - 1) : 0;
    }
}

// Writes at most capacity bytes and returns how many, without a terminator, which is the caller's
// to add. SDL's text is copied byte by byte, so one character outside ASCII takes several places.
int32_t PInputSnapshot::getTypedCharacters(const SDL_Event& event, char* out, int32_t capacity) {
    int32_t count = 0;
    if (event.type == SDL_TEXTINPUT) {
        for (size_t i = 0; i < sizeof(event.text.text) && event.text.text[i] != '\0' && count < capacity; i++) {
            out[count++] = event.text.text[i];
        }
    } else if (event.type == SDL_KEYDOWN && capacity > 0) {
        // Keys that type a control character, which SDL's text events leave out.
        switch (scancodeOf(event)) {
        case SDL_SCANCODE_BACKSPACE: out[count++] = 8; break;
        case SDL_SCANCODE_TAB: out[count++] = 9; break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: out[count++] = 13; break;
        case SDL_SCANCODE_ESCAPE: out[count++] = 27; break;
        default: break;
        }
    }
    return count;
}

void PInputSnapshot::handleEvent(const SDL_Event& event) {
    // One place is held back for the terminator. When the text is full the capacity is 0 and
    // further typing is dropped.
    textLength += getTypedCharacters(event, text + textLength, TEXT_SIZE - 1 - textLength);
    text[textLength] = '\0';
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int32_t code = scancodeOf(event);
        // Has to look at keys before setKey below changes it; afterwards each press would look
        // like a repeat.
        if (event.type == SDL_KEYDOWN && code >= 0 && code < KEY_COUNT && !keys[code]) {
            tapped[code] = true;                // not a repeat of a key held since before
        }
        // setKey checks the range again, so a code outside the table changes nothing.
        setKey(code, event.type == SDL_KEYDOWN);
        break;
    }
    case SDL_MOUSEMOTION:
        mouseX = event.motion.x;
        mouseY = event.motion.y;
        mouseInWindow = true;
        motionX += event.motion.xrel;
        motionY += event.motion.yrel;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        mouseX = event.button.x;
        mouseY = event.button.y;
        mouseInWindow = true;
        if (event.button.button >= 1 && event.button.button <= BUTTON_COUNT) {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // The tap survives the button's release: down then up in one frame leaves buttons
            // false but tappedButtons true until the next beginFrame.
            tappedButtons[event.button.button] = tappedButtons[event.button.button] || (down && !buttons[event.button.button]);
            buttons[event.button.button] = down;
        }
        break;
    case SDL_MOUSEWHEEL:
        // A flipped wheel reports the opposite sign. The value is widened before it is negated,
        // because the lowest 32-bit number has no positive counterpart.
        wheel += event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -(int64_t)event.wheel.y : event.wheel.y;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
            // Only the flag changes; the last position inside the window is kept.
            mouseInWindow = false;
        } else if (event.window.event == SDL_WINDOWEVENT_ENTER) {
            mouseInWindow = true;
        }
        break;
    default:
        break;
    }
}

void PInputSnapshot::samplePads() {
    for (uint32_t user = 0; user < PAD_COUNT; user++) {
        padConnected[user] = PSDLPads::getPadState(user, &pads[user]);
    }
    PJoystickGuid guids[JOYSTICK_COUNT];
    // The count returned bounds the loop below and later searches, so it must not exceed
    // JOYSTICK_COUNT.
    joystickCount = PSDLPads::getJoystickGuids(guids, JOYSTICK_COUNT);
    for (int32_t i = 0; i < joystickCount; i++) {
        joysticks[i].guid = guids[i];
        (void)PSDLPads::getJoystickState(guids[i], &joysticks[i].state);
    }
}

bool PInputSnapshot::isVirtualKeyDown(int32_t code) const {
    // Mouse buttons are sorted out first, and only other codes are looked up as keys. A code may
    // map to two scancodes, and either one being down is enough.
    const uint8_t button = PVirtualKeys::getMouseButton(code);
    if (button != 0) {
        return isMouseButtonDown(button);
    }
    int32_t first = 0;
    int32_t second = 0;
    PVirtualKeys::getScancodes(code, &first, &second);
    return (first != SDL_SCANCODE_UNKNOWN && isKeyDown(first)) ||
           (second != SDL_SCANCODE_UNKNOWN && isKeyDown(second));
}

void PInputSnapshot::setKey(int32_t scancode, bool down) {
    if (scancode >= 0 && scancode < KEY_COUNT) {
        keys[scancode] = down;
    }
}

// The press is kept apart from keys, so a key-up event for the same key does not cut it short.
void PInputSnapshot::pressKey(int32_t scancode) {
    if (scancode >= 0 && scancode < KEY_COUNT) {
        pressed[scancode] = 2;                  // this frame's rest and the whole of the next
    }
}

void PInputSnapshot::pressMouseButton(uint32_t button, int32_t x, int32_t y) {
    // Buttons count from 1, so 0 is refused, and a refused button does not move the mouse either.
    if (button >= 1 && button <= BUTTON_COUNT) {
        mouseX = x;
        mouseY = y;
        mouseInWindow = true;
        pressedButtons[button] = 2;             // this frame's rest and the whole of the next
    }
}

bool PInputSnapshot::isMouseButtonDown(uint32_t button) const {
    return button >= 1 && button <= BUTTON_COUNT &&
           (buttons[button] || tappedButtons[button] || pressedButtons[button] > 0);
}

bool PInputSnapshot::getPadState(uint32_t user, PPadState* state) const {
    // The range test comes first and guards the index. On failure the state is set to its default,
    // so the caller reads no leftover values.
    if (user >= PAD_COUNT || !padConnected[user]) {
        *state = PPadState();
        return false;
    }
    *state = pads[user];
    return true;
}

// Searches by GUID rather than by position, and only among the entries filled by the last
// samplePads. An unknown GUID gives the default state and false.
bool PInputSnapshot::getJoystickState(const PJoystickGuid& guid, PJoystickState* state) const {
    for (int32_t i = 0; i < joystickCount; i++) {
        if (joysticks[i].guid == guid) {
            *state = joysticks[i].state;
            return true;
        }
    }
    *state = PJoystickState();
    return false;
}

// Lasts until the next samplePads, which sets the connected flag of every user anew.
void PInputSnapshot::setPadState(uint32_t user, const PPadState& state) {
    if (user < PAD_COUNT) {
        pads[user] = state;
        padConnected[user] = true;
    }
}

} // namespace VRDX
