#pragma once

#include <cstdint>

#include "platform/input/PSDLPads.h"

struct _SDL_Joystick;

namespace VRDX {

/*
===============================================================================

    PScriptedPads

    Game pads held by a command script: SDL's virtual game controllers,
    which SDL takes for real ones. The first set of a user attaches its
    pad with that player index (so PSDLPads reads it as that user once
    the pump has announced it), at rest: SDL takes the values a device
    shows when it is opened for its resting ones, so the state asked for
    waits for update, which the owner calls once the pump has run (each
    frame). Every later set moves the sticks, triggers and buttons, which
    take effect the next time the pump runs, and stay as set until the
    next set, as a real pad's do. release detaches them all; the
    destructor does too.

    The state is PPadState's shape: sticks with y growing upwards,
    triggers 0..255, the buttons as PPadState's mask.

        PScriptedPads pads;
        PPadState state;
        state.thumbLX = 32767;                  // full right
        pads.set(1, state);                     // the second pad attached at rest
        // each frame, after the pump:
        pads.update();                          // the state held back, from the next pass of the pump

    Main thread only.

===============================================================================
*/
class PScriptedPads {
public:
    PScriptedPads() = default;
    ~PScriptedPads() { release(); }
    PScriptedPads(const PScriptedPads&) = delete;
    PScriptedPads& operator=(const PScriptedPads&) = delete;

    // False when the user is 4 or more, or SDL refuses the virtual pad (nothing is attached then).
    bool set(uint32_t user, const PPadState& state);
    bool isAttached(uint32_t user) const { return user < PSDLPads::USER_COUNT && pads[user] != nullptr; }
    // The states held back while their pads were new.
    void update();
    void release();

private:
    bool attach(uint32_t user);
    void apply(uint32_t user, const PPadState& state);

    _SDL_Joystick* pads[PSDLPads::USER_COUNT] = {};
    PPadState held[PSDLPads::USER_COUNT];
    bool holding[PSDLPads::USER_COUNT] = {};
};

} // namespace VRDX
