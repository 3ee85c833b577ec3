#pragma once

#include "game/core/game/cGame.h"

// What the tests set or read inside the game object beyond its own accessors: the start-up step (to count
// start-up as done or to stand at a step), the developer switches, the bindings, the pad mode, the rumble switch
// and the music cues.
class cGameTestPeer {
public:
    static int32_t& StartupStep(cGame& game) { return game.mStartupStep; }
    static auto& DebugFlags(cGame& game) { return game.mDebugFlags; }
    static auto& Bindings(cGame& game) { return game.mBindings; }
    static uint32_t& PadMode(cGame& game) { return game.mPadMode; }
    static uint8_t& RumbleEnabled(cGame& game) { return game.mRumbleEnabled; }
    static cMusicCues& Music(cGame& game) { return game.mMusic; }
};
