#pragma once

#include <cstdint>

#include "game/core/vocabulary/cMessage.h"

struct cHudRecord;
class cTweakable;

/*
===============================================================================

    cSessionMessages

    The game session's bus: every message any part of the game sends the
    session (cGameSession::HandleMessage). The session acts on 3, 4 and 10;
    its boot state on 3, its front-end state on 1, its in-game state on 2
    and hands the rest to the rules machine (cGameRulesMachine), which acts
    on 4 to 7 and hands the rest to the rules (cGameRules): they act on 36
    to 38 and 41 to 45 and drop the others.

    Payload: the record a message's parameter points at (cMessage.h); the
    rest carry 0.

===============================================================================
*/
struct cSessionMessages {
    enum eId : uint32_t {
        MSG_START_GAME = 1,                     // the front-end state changes to play
        MSG_LEAVE_PLAY = 2,                     // the in-game state changes back to the front end
        MSG_BOOT = 3,                           // the boot state's step to the front end; dropped after it
        MSG_HUD = 4,                            // the HUD record: on to the screen manager (the rules send it)
        MSG_LEVEL_COUNTER_STEP = 5,             // the level counter: spawn queues reset, then as 6
        MSG_LEVEL_COUNTER = 6,                  // the level counter, for the managers and the script
        MSG_ADD_PLAY_TIME = 7,                  // seconds (a pick-up): on to the rules' time budget
        MSG_SILENT_8 = 8,                       // dropped by the rules
        MSG_SILENT_9 = 9,                       // dropped by the rules
        MSG_PAUSE = 10,                         // a byte: 0 pauses, anything else resumes
        MSG_DEFENDED_OBJECT_HIT = 11,           // the defended object died or was hit; dropped by the rules
        MSG_RESTART = 36,                       // from the gameplay group (game over), or the rules' own confirm
        MSG_TUTORIAL_END = 37,
        MSG_RESULTS = 38,                       // from the HUD's score counter: medal and rewards
        MSG_NEXT_TUTORIAL = 41,
        MSG_KILL = 42,                          // a zombie killed
        MSG_COMBO = 43,                         // a switch combo
        MSG_REMOTE_EXPLOSIVE = 44,
        MSG_BAT_KILL = 45,
    };

    template <eId id>
    struct Payload {
        using type = void;
    };

    template <eId id>
    static const typename Payload<id>::type* Read(uintptr_t param) {
        return ReadMessageRecord<cSessionMessages, id>(param);
    }
};

template <> struct cSessionMessages::Payload<cSessionMessages::MSG_HUD> { using type = cHudRecord; };
template <> struct cSessionMessages::Payload<cSessionMessages::MSG_LEVEL_COUNTER_STEP> { using type = cTweakable; };
template <> struct cSessionMessages::Payload<cSessionMessages::MSG_LEVEL_COUNTER> { using type = cTweakable; };
template <> struct cSessionMessages::Payload<cSessionMessages::MSG_ADD_PLAY_TIME> { using type = float; };
template <> struct cSessionMessages::Payload<cSessionMessages::MSG_PAUSE> { using type = uint8_t; };

using cSessionMessage = cMessage<cSessionMessages>;

/*
===============================================================================

    cRulesMessages

    The one message the rules machine gives the rules under a number of its
    own: the session's 7 (add play time) reaches the rules as 4. The HUD's
    4 never reaches them: the session and the machine act on it. Every
    other message reaches the rules with its session number.

===============================================================================
*/
struct cRulesMessages {
    enum eId : uint32_t {
        MSG_ADD_PLAY_TIME = 4,                  // the f32 at the parameter added to the time budget
    };
};
