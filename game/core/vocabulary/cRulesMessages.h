#pragma once

#include <cstdint>

// The rules machine's messages (cGameRulesMachine::HandleMessage); every other message reaches the rules.
struct cRulesMachineMessages {
    enum eId : uint32_t {
        MSG_HUD = 4,                            // param: the HUD record, on to the screen manager
        MSG_LEVEL_COUNTER_STEP = 5,             // param: the level counter; spawn queues reset, then as 6
        MSG_LEVEL_COUNTER = 6,                  // param: the level counter, for the managers and the script
        MSG_ADD_PLAY_TIME = 7,                  // param: an f32 of seconds (a pick-up), on to the rules
    };
};

// The rules' messages (cGameRules::HandleMessage); they drop any other.
struct cRulesMessages {
    enum eId : uint32_t {
        MSG_ADD_PLAY_TIME = 4,                  // param: an f32 added to the time budget
        MSG_SILENT_8 = 8,                       // dropped
        MSG_SILENT_9 = 9,                       // dropped
        MSG_DEFENDED_OBJECT_HIT = 11,           // the defended object died or was hit; dropped
        MSG_RESTART = 36,                       // from the gameplay screen group, or the rules' own confirm
        MSG_TUTORIAL_END = 37,
        MSG_RESULTS = 38,                       // from the HUD's score counter: medal and rewards
        MSG_NEXT_TUTORIAL = 41,
        MSG_KILL = 42,                          // a zombie killed
        MSG_COMBO = 43,                         // a switch combo
        MSG_REMOTE_EXPLOSIVE = 44,
        MSG_BAT_KILL = 45,
    };
};
