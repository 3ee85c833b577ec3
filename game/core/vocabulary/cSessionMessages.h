#pragma once

#include <cstdint>

// The game session's own messages (cGameSession::HandleMessage and its states). In play every other message
// goes on to the rules machine (cRulesMessages.h); the world's objects and the user interface send those to
// the session too.
struct cSessionMessages {
    enum eId : uint32_t {
        MSG_START_GAME = 1,                     // the front-end state changes to play
        MSG_LEAVE_PLAY = 2,                     // the in-game state changes back to the front end
        MSG_BOOT = 3,                           // the boot state's step to the front end; dropped after it
        MSG_HUD = 4,                            // param: the HUD record, on to the screen manager
        MSG_PAUSE = 10,                         // param: a byte, 0 pauses and anything else resumes
    };
};
