#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/PInputSnapshot.h"
#include "platform/input/PSDLEvents.h"
#include "platform/input/PSDLPads.h"

namespace VRDX::Testing {

/*
===============================================================================

    VirtualPad

    A pad or joystick that SDL takes for a real one, with no device behind
    it: attach makes it appear (the pump then announces it), detach makes
    it go. Its axes and buttons take effect the next time the pump runs.
    Every rumble SDL sends it is written into rumbles, low (left) motor
    first.

    A game controller has every button and axis of one; a plain joystick
    has four axes and twenty buttons. The vendor and product ids are what
    SDL sees (0x045E and 0x028E make an Xbox 360 pad).

        VirtualPad pad(VirtualPad::CONTROLLER, "pad");
        pad.attach();
        pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 8000);
        pumpAll(pump);

===============================================================================
*/
class VirtualPad {
public:
    enum Kind { CONTROLLER, JOYSTICK };

    VirtualPad(Kind kind, std::string name, uint16_t vendor = 0, uint16_t product = 0)
        : kind(kind), name(std::move(name)), vendor(vendor), product(product) {}
    ~VirtualPad() { detach(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool attach() {
        detach();
        // Its own hold on SDL's joysticks, so that the pad outlives whatever else stops them.
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
            return false;
        }
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        if (kind == CONTROLLER) {
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            desc.naxes = SDL_CONTROLLER_AXIS_MAX;
            desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        } else {
            desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
            desc.naxes = 4;
            desc.nbuttons = 20;
        }
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = name.c_str();
        desc.userdata = this;
        desc.Rumble = &VirtualPad::rumble;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        if (joystick == nullptr) {
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
            return false;
        }
        return true;
    }

    void detach() {
        if (joystick == nullptr) {
            return;
        }
        const SDL_JoystickID instance = SDL_JoystickInstanceID(joystick);
        for (int i = 0; i < SDL_NumJoysticks(); i++) {
            if (SDL_JoystickGetDeviceInstanceID(i) == instance) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    void setAxis(int axis, int16_t value) { SDL_JoystickSetVirtualAxis(joystick, axis, value); }
    void setButton(int button, bool down) { SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0); }

    PJoystickGuid guid() const {
        PJoystickGuid out;
        const SDL_JoystickGUID sdl = SDL_JoystickGetGUID(joystick);
        SDL_memcpy(out.bytes, sdl.data, sizeof(out.bytes));
        return out;
    }
    std::string bracedGuid() const {
        char text[PJoystickGuid::BRACED_LENGTH + 1];
        guid().formatBraced(text);
        return text;
    }
    std::string hexGuid() const {
        char text[PJoystickGuid::HEX_LENGTH + 1];
        SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), text, sizeof(text));
        return text;
    }

    std::vector<std::pair<uint16_t, uint16_t>> rumbles;

private:
    static int SDLCALL rumble(void* userdata, Uint16 low, Uint16 high) {
        static_cast<VirtualPad*>(userdata)->rumbles.emplace_back(low, high);
        return 0;
    }

    Kind kind;
    std::string name;
    uint16_t vendor;
    uint16_t product;
    SDL_Joystick* joystick = nullptr;
};

// Takes every waiting event through the pump, as the message loop does; when the pump feeds an input snapshot,
// that is one frame of it (begun, the events, the pads sampled unless samplePads is false).
inline void pumpAll(PSDLEventPump& pump, bool samplePads = true) {
    PInputSnapshot* input = pump.getInput();
    if (input != nullptr) {
        input->beginFrame();
    }
    SDL_Event event;
    while (pump.poll(&event)) {
    }
    if (input != nullptr && samplePads) {
        input->samplePads();
    }
}

} // namespace VRDX::Testing
