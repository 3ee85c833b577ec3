#include "platform/input/PScriptedPads.h"

#include <SDL2/SDL.h>

namespace VRDX {

namespace {

// PPadState's buttons and the game controller buttons that SDL's virtual controllers number in this order.
const struct {
    uint16_t mask;
    SDL_GameControllerButton button;
} PAD_BUTTONS[] = {
    {PPadState::A, SDL_CONTROLLER_BUTTON_A},
    {PPadState::B, SDL_CONTROLLER_BUTTON_B},
    {PPadState::X, SDL_CONTROLLER_BUTTON_X},
    {PPadState::Y, SDL_CONTROLLER_BUTTON_Y},
    {PPadState::BACK, SDL_CONTROLLER_BUTTON_BACK},
    {PPadState::START, SDL_CONTROLLER_BUTTON_START},
    {PPadState::LEFT_THUMB, SDL_CONTROLLER_BUTTON_LEFTSTICK},
    {PPadState::RIGHT_THUMB, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    {PPadState::LEFT_SHOULDER, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {PPadState::RIGHT_SHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {PPadState::DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_UP},
    {PPadState::DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {PPadState::DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {PPadState::DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
};

// A stick's y grows downwards in SDL: up (32767) is SDL's -32767, and SDL's -32768 reads back as full up.
Sint16 sdlStickY(int16_t y) {
    return y == -32768 ? (Sint16)32767 : (Sint16)-y;
}

// SDL's trigger axis runs -32768 .. 32767 for 0 .. 255.
Sint16 sdlTrigger(uint8_t value) {
    return (Sint16)((int32_t)value * 65535 / 255 - 32768);
}

} // namespace

bool PScriptedPads::attach(uint32_t user) {
    // SDL drops a pad's moves while no window of the program has the keyboard focus, as a window without
    // anyone in front of it (headless, offscreen) never has: a script's pads count all the same.
    (void)SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        return false;
    }
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "scripted pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (joystick == nullptr) {
        if (index >= 0) {
            (void)SDL_JoystickDetachVirtual(index);
        }
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return false;
    }
    SDL_JoystickSetPlayerIndex(joystick, (int)user);
    pads[user] = joystick;
    // Centred triggers would read half pressed: a pad rests with them released.
    apply(user, PPadState());
    return true;
}

bool PScriptedPads::set(uint32_t user, const PPadState& state) {
    if (user >= PSDLPads::USER_COUNT) {
        return false;
    }
    if (pads[user] == nullptr) {
        if (!attach(user)) {
            return false;
        }
        held[user] = state;
        holding[user] = true;
        return true;
    }
    holding[user] = false;
    apply(user, state);
    return true;
}

void PScriptedPads::update() {
    for (uint32_t user = 0; user < PSDLPads::USER_COUNT; ++user) {
        if (holding[user] && pads[user] != nullptr) {
            holding[user] = false;
            apply(user, held[user]);
        }
    }
}

void PScriptedPads::apply(uint32_t user, const PPadState& state) {
    SDL_Joystick* joystick = pads[user];
    (void)SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, state.thumbLX);
    (void)SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, sdlStickY(state.thumbLY));
    (void)SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, state.thumbRX);
    (void)SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTY, sdlStickY(state.thumbRY));
    (void)SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, sdlTrigger(state.leftTrigger));
    (void)SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, sdlTrigger(state.rightTrigger));
    for (const auto& button : PAD_BUTTONS) {
        (void)SDL_JoystickSetVirtualButton(joystick, button.button, (state.buttons & button.mask) != 0 ? 1 : 0);
    }
}

void PScriptedPads::release() {
    for (SDL_Joystick*& joystick : pads) {
        if (joystick == nullptr) {
            continue;
        }
        const SDL_JoystickID instance = SDL_JoystickInstanceID(joystick);
        for (int i = 0; i < SDL_NumJoysticks(); i++) {
            if (SDL_JoystickGetDeviceInstanceID(i) == instance) {
                (void)SDL_JoystickDetachVirtual(i);
                break;
            }
        }
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (bool& waiting : holding) {
            waiting = false;
        }
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
}

} // namespace VRDX
