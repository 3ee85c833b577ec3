#pragma once

#include <cstdint>

// The screen manager's messages (cScreenManager::HandleMessage and the base handler of its state machine).
// Those without an effect of the manager's own reach the current group's screens, during play the gameplay
// group's.
struct cScreenMessages {
    enum eId : uint32_t {
        MSG_NONE = 0,                           // dropped
        MSG_START_GAME = 1,                     // the session gets its start-game message
        MSG_HUD = 2,                            // param: the rules' HUD record, every frame of play
        MSG_LEVEL_SETTINGS = 3,                 // param: {players mode, play time}, at level start
        MSG_CHANGE_GROUP = 5,                   // param: a group record (it starts with the group's id)
        MSG_SCORE_POPUP = 6,
        MSG_SCORE_ADDED = 7,
        MSG_COMBO_KILL = 8,                     // param: a cComboKillRecord, a kill of player 0's
        MSG_COMBO_KILL_SECOND = 9,              // the same for player 1
        MSG_PICKUP_COLLECTED = 10,
        MSG_LEVEL_STARTED = 11,
        MSG_MEDAL_WON = 12,
        MSG_REWARD_POPUP = 13,
        MSG_PLAYER_HIT = 14,                    // a player hit or a switch used
        MSG_PROP_EXPLODED = 15,
        MSG_PLAYER_SPAWNED = 19,
        MSG_MENU_BACK = 21,                     // "MenuTrans", then the current group's next group
        MSG_SILENT_33 = 33,                     // dropped
        MSG_SILENT_34 = 34,                     // dropped
        MSG_LEAVE_PLAY = 35,
        MSG_MENU_PAGE = 40,                     // from a menu page
        MSG_WORLD_OBJECT = 49,                  // from a world object (the orbit camera's sweep end too)
        MSG_JUMP = 32768,                       // param: a group record; the change parameter is 0
        MSG_BACK = 32769,                       // the current group's next group, when it has one
    };
};
