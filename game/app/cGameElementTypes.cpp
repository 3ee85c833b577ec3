/*
 * Passes the registration's result straight back, so a failure reaches the caller.
 */
#include "game/app/cGameElementTypes.h"

#include "game/player/animation/cTimeIntervalControllerOneShot.h"

VRDX::PResult RegisterGameElementTypes() {
    // Players and weapons.
    return cTimeIntervalControllerOneShot::RegisterType();
}
