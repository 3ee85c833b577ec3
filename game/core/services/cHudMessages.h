#pragma once

#include <cstdint>

#include "game/core/vocabulary/cScreenMessages.h"

/*
===============================================================================

    The HUD's message records

    Screen-manager messages whose parameter is the address of a record
    (the bus's payload table, cScreenMessages.h). The sender builds the
    record (on its stack is fine) and makes the message with it; the
    screen manager hands it to the HUD, which reads it during the call and
    keeps nothing of it. Field order and sizes are those the HUD reads;
    words marked unset are left as the sender found them.

        MSG_KILL_SCORE      cKillScoreRecord: a kill-score pop-up at a
                            world position, for a player
        MSG_SCORE_GAIN      cScoreGainRecord: a score pop-up at a point of
                            the 640 x 480 screen flying to the score panel
        MSG_CHAIN_SCORE     cPropExplodedRecord: an exploded prop's chain
                            count popping up over it, for a player
        MSG_COMBO_KILL      cComboKillRecord: a kill of a kind of combo
        (_SECOND)           (0 any kill, 1 to 8 a weapon's) by a player,
                            for that player's combo panel
        MSG_TEXT_POPUP      cTextPopupRecord: the floating text of a
                            pick-up that took effect, at its position, for
                            the player who took it (the text the pick-up's
                            own, at most 63 units and its terminator)

        cKillScoreRecord record = {x, y, z, 0, amount, playerIndex};
        game->SendScreenMessage(cScreenMessage::Make<cScreenMessages::MSG_KILL_SCORE>(record));

===============================================================================
*/
struct cKillScoreRecord {
    float x;
    float y;
    float z;
    uint32_t unset;
    int32_t amount;
    int32_t player;
};
static_assert(sizeof(cKillScoreRecord) == 24);

struct cScoreGainRecord {
    float x;
    float y;
    uint32_t unset[2];
    int32_t amount;
    int32_t player;
    uint8_t flag;                               // the caller's: the HUD applies its multiplier when set
};
static_assert(sizeof(cScoreGainRecord) == 28);

struct cPropExplodedRecord {
    float x;
    float y;                                    // a unit above the prop
    float z;
    float chain;                                // the chain count, shown as a number
    int32_t player;
};
static_assert(sizeof(cPropExplodedRecord) == 20);

class cPlayer;

struct cComboKillRecord {
    int32_t kind;
    cPlayer* player;
};

// ----- The gameplay group's records: a text pop-up over a world point, for a player's view (message 10, which
// a pick-up that took effect sends with its own text; the text is read during the call, at most 79 units shown),
// and the screen flash's duration in seconds (message 49, the parameter is the address of one float).
struct cTextPopupRecord {
    float x;
    float y;
    float z;
    int32_t player;
    const char16_t* text;                       // pointer-sized; null: nothing shown
};

struct cScreenFlashRecord {
    float duration;
};
static_assert(sizeof(cScreenFlashRecord) == sizeof(float));
// ----- End of the gameplay group's records.
