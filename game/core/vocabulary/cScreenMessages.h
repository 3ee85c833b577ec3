#pragma once

#include <cstdint>

#include "game/core/vocabulary/cMessage.h"

struct cComboKillRecord;
struct cHudRecord;
struct cKillScoreRecord;
struct cLevelRecord;
struct cLevelSettingsMessage;
struct cPropExplodedRecord;
struct cScoreGainRecord;
struct cScreenFlashRecord;
struct cTextPopupRecord;

/*
===============================================================================

    cScreenMessages

    The screen manager's bus: every message any part of the game sends the
    screen manager (cScreenManager::HandleMessage), and what the manager
    hands on to the current group and its screens (a group's HandleMessage,
    a screen's Notify). The manager acts on 1, 5, 21, 35, 32768 and 32769
    and drops 0, 33 and 34; the rest reach the current group, which acts
    on those of its own (during play the gameplay group, cGameplayPageGroup)
    and passes the others to its screens.

    Payload: the record a message's parameter points at (cMessage.h); the
    rest carry 0. Records the menus' rows carry are the rows' data.

===============================================================================
*/
struct cScreenMessages {
    enum eId : uint32_t {
        MSG_NONE = 0,                           // dropped
        MSG_START_GAME = 1,                     // the session gets its start-game message
        MSG_HUD = 2,                            // the rules' HUD record, every frame of play
        MSG_LEVEL_SETTINGS = 3,                 // {players mode, play time} at level start: the HUD screen of the mode
        MSG_CHANGE_GROUP = 5,                   // a level record (it starts with the group's id): load and play it
        MSG_KILL_SCORE = 6,                     // a kill-score pop-up at a world position
        MSG_SCORE_GAIN = 7,                     // a score pop-up flying to the HUD score, then added
        MSG_COMBO_KILL = 8,                     // a kill of player one's, for the combo panel
        MSG_COMBO_KILL_SECOND = 9,              // the same for player two
        MSG_TEXT_POPUP = 10,                    // a text pop-up over a world point (a pick-up that took effect)
        MSG_LEVEL_STARTED = 11,                 // the HUD clears its level state
        MSG_MEDAL_WON = 12,                     // the medal (1 to 4) pops up
        MSG_PROMPT_ADVANCE = 13,                // the HUD button prompt advances a step (a combo reward)
        MSG_PROMPT_RESET = 14,                  // the HUD button prompt resets (a player's death, a switch used)
        MSG_CHAIN_SCORE = 15,                   // an exploded prop's chain count popping up over it
        MSG_SILENT_16 = 16,                     // ignored by the gameplay group
        MSG_SILENT_17 = 17,                     // ignored by the gameplay group
        MSG_PAUSE = 19,                         // the first player's pause: the HUD's pause page
        MSG_RESUME = 20,                        // the pause page closes
        MSG_MENU_BACK = 21,                     // "MenuTrans", then the current group's next group
        MSG_BACK_TO_FILTER = 22,                // the leaderboard page goes back to its filter
        MSG_OPTION_DECREASE = 23,               // the options page's selected setting a step down
        MSG_OPTION_INCREASE = 24,               // ... a step up
        MSG_OPTION_REFRESH = 25,                // ... its value texts again (the gameplay group ignores it)
        MSG_RESET_ROW = 31,                     // the front-end options page's reset row
        MSG_SILENT_32 = 32,                     // dropped by the leaderboard group
        MSG_SILENT_33 = 33,                     // dropped
        MSG_SILENT_34 = 34,                     // dropped
        MSG_LEAVE_PLAY = 35,
        MSG_GAME_OVER = 36,                     // the pause page's end-game row: on to the session, then resume
        MSG_TUTORIAL_END = 37,                  // the pause page's end-tutorial row: likewise
        MSG_SKIP_UPLOAD = 39,                   // the post-game group skips the score upload
        MSG_MENU_PAGE = 40,                     // from a menu page (the leaderboard filter's confirm)
        MSG_DIALOG_ACKNOWLEDGED = 46,           // a notice dialog closed
        MSG_DIALOG_CHOICE_A = 47,               // a question dialog's first answer
        MSG_DIALOG_CHOICE_B = 48,               // its second answer
        MSG_SCREEN_FLASH = 49,                  // the HUD's screen flash, for a duration (the orbit camera's sweep end)
        MSG_QUIT = 50,                          // the main menu's quit row: its question
        MSG_OPTION_CHANGED = 54,                // the title's option carousel moved
        MSG_JUMP = 32768,                       // a group id (a record starting with it); the change parameter is 0
        MSG_BACK = 32769,                       // the current group's next group, when it has one
    };

    template <eId id>
    struct Payload {
        using type = void;
    };

    // The record at a receiver's parameter for a message (null stays null).
    template <eId id>
    static const typename Payload<id>::type* Read(uintptr_t param) {
        return ReadMessageRecord<cScreenMessages, id>(param);
    }
};

template <> struct cScreenMessages::Payload<cScreenMessages::MSG_HUD> { using type = cHudRecord; };
template <> struct cScreenMessages::Payload<cScreenMessages::MSG_LEVEL_SETTINGS> { using type = cLevelSettingsMessage; };
template <> struct cScreenMessages::Payload<cScreenMessages::MSG_CHANGE_GROUP> { using type = cLevelRecord; };
template <> struct cScreenMessages::Payload<cScreenMessages::MSG_KILL_SCORE> { using type = cKillScoreRecord; };
template <> struct cScreenMessages::Payload<cScreenMessages::MSG_SCORE_GAIN> { using type = cScoreGainRecord; };
template <> struct cScreenMessages::Payload<cScreenMessages::MSG_COMBO_KILL> { using type = cComboKillRecord; };
template <> struct cScreenMessages::Payload<cScreenMessages::MSG_COMBO_KILL_SECOND> { using type = cComboKillRecord; };
template <> struct cScreenMessages::Payload<cScreenMessages::MSG_TEXT_POPUP> { using type = cTextPopupRecord; };
template <> struct cScreenMessages::Payload<cScreenMessages::MSG_MEDAL_WON> { using type = int32_t; };
template <> struct cScreenMessages::Payload<cScreenMessages::MSG_CHAIN_SCORE> { using type = cPropExplodedRecord; };
template <> struct cScreenMessages::Payload<cScreenMessages::MSG_SCREEN_FLASH> { using type = cScreenFlashRecord; };
template <> struct cScreenMessages::Payload<cScreenMessages::MSG_JUMP> { using type = uint64_t; };

using cScreenMessage = cMessage<cScreenMessages>;
