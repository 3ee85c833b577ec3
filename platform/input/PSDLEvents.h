#pragma once

#include <cstdint>

union SDL_Event;

namespace VRDX {

class PInputSnapshot;

/*
===============================================================================

    PSDLEventPump

    The message queue of the window layer, over SDL's event queue. While a
    pump lives it holds SDL's event subsystem, so events pushed into the
    queue (the application's quit among them) outlive the window and the
    video subsystem that made them.

    poll takes the next waiting event and never blocks; every event it
    takes has already updated the input snapshot the pump was given (when
    it was given one) and the pads (PSDLPads), whatever the taker does with
    it. postQuit is the application's own quit: an event of a private type
    registered with SDL, told apart from SDL_QUIT (the system's quit, or the
    last window closed) by isQuit.

        PSDLEventPump pump(&input);             // a PInputSnapshot
        SDL_Event event;
        while (pump.poll(&event)) {
            if (PSDLEventPump::isQuit(event)) { ... }
        }

===============================================================================
*/
class PSDLEventPump {
public:
    explicit PSDLEventPump(PInputSnapshot* input = nullptr);
    ~PSDLEventPump();
    PSDLEventPump(const PSDLEventPump&) = delete;
    PSDLEventPump& operator=(const PSDLEventPump&) = delete;

    bool isReady() const { return ready; }      // false when SDL refused its event subsystem
    PInputSnapshot* getInput() const { return input; }
    bool poll(SDL_Event* event);                // false when no event waits

    static bool postQuit();                     // false when no pump holds the queue
    static bool isQuit(const SDL_Event& event);

private:
    static uint32_t getQuitType();

    PInputSnapshot* input;
    bool ready;
};

} // namespace VRDX
