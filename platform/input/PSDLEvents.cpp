/*
 * Hands SDL's waiting events to the caller one at a time, each first passed to the input snapshot,
 * if there is one, and then to the pads. The application's quit travels through the same queue
 * under a type registered on first use.
 */
#include "platform/input/PSDLEvents.h"

#include <SDL2/SDL.h>

#include "platform/input/PInputSnapshot.h"
#include "platform/input/PSDLPads.h"

namespace VRDX {

PSDLEventPump::PSDLEventPump(PInputSnapshot* input) : input(input), ready(SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {}

PSDLEventPump::~PSDLEventPump() {
    if (ready) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
}

bool PSDLEventPump::poll(SDL_Event* event) {
    if (!ready || SDL_PollEvent(event) == 0) {
        return false;
    }
    if (input != nullptr) {
        input->handleEvent(*event);
    }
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
    // SDL_RegisterEvents gives (uint32_t)-1 when no user types are left, so that value is never
    // posted or matched.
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

} // namespace VRDX
