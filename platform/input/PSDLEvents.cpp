#include "platform/input/PSDLEvents.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/input/PSDLPads.h"

namespace VRDX {

PSDLEventPump::PSDLEventPump() : ready(SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {}

PSDLEventPump::~PSDLEventPump() {
    if (ready) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
}

bool PSDLEventPump::poll(SDL_Event* event) {
    if (!ready || SDL_PollEvent(event) == 0) {
        return false;
    }
    PSDLInputState::handleEvent(*event);
    PSDLPads::handleEvent(*event);
    return true;
}

uint32_t PSDLEventPump::getQuitType() {
    // SDL hands out user event types from a counter that needs no started subsystem.
    static const uint32_t quitType = SDL_RegisterEvents(1);
    return quitType;
}

bool PSDLEventPump::postQuit() {
    const uint32_t type = getQuitType();
    if (type == (uint32_t)-1 || SDL_WasInit(SDL_INIT_EVENTS) == 0) {
        return false;
    }
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    return SDL_PushEvent(&event) == 1;
}

bool PSDLEventPump::isQuit(const SDL_Event& event) {
    const uint32_t type = getQuitType();
    return type != (uint32_t)-1 && event.type == type;
}

bool PSDLInputState::keys[KEY_COUNT] = {};
bool PSDLInputState::buttons[BUTTON_COUNT + 1] = {};
int32_t PSDLInputState::mouseX = 0;
int32_t PSDLInputState::mouseY = 0;
bool PSDLInputState::mouseInWindow = false;
int64_t PSDLInputState::motionX = 0;
int64_t PSDLInputState::motionY = 0;
int64_t PSDLInputState::wheel = 0;

void PSDLInputState::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Read as a plain number: an injected event may carry a code SDL's enumeration does not have.
        int32_t code = 0;
        std::memcpy(&code, &event.key.keysym.scancode, sizeof(code));
        if (code >= 0 && code < KEY_COUNT) {
            keys[code] = event.type == SDL_KEYDOWN;
        }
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
            buttons[event.button.button] = event.type == SDL_MOUSEBUTTONDOWN;
        }
        break;
    case SDL_MOUSEWHEEL:
        wheel += event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -(int64_t)event.wheel.y : event.wheel.y;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
            mouseInWindow = false;
        } else if (event.window.event == SDL_WINDOWEVENT_ENTER) {
            mouseInWindow = true;
        }
        break;
    default:
        break;
    }
}

void PSDLInputState::reset() {
    for (bool& key : keys) {
        key = false;
    }
    for (bool& button : buttons) {
        button = false;
    }
    mouseX = 0;
    mouseY = 0;
    mouseInWindow = false;
    motionX = 0;
    motionY = 0;
    wheel = 0;
}

bool PSDLInputState::isKeyDown(int32_t scancode) {
    return scancode >= 0 && scancode < KEY_COUNT && keys[scancode];
}

bool PSDLInputState::isMouseButtonDown(uint32_t button) {
    return button >= 1 && button <= BUTTON_COUNT && buttons[button];
}

} // namespace VRDX
