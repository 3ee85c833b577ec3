#pragma once

#include <cstdint>

#include "game/core/screens/cUIScreenEnvironment.h"
#include "game/ui/hud/cComboCard.h"
#include "game/ui/hud/cComboDefinitions.h"

struct cGameSettings;
class cProfile;
class cRosterRole;
class cStateMachine;
class cSteamAchievements;
class cTextStyle;
class cTkStringTable;
class cUIResources;
struct cComboKillRecord;

// What the combos reach outside the HUD; any pointer may be null (that part is then skipped).
struct cComboLinks {
    cRosterRole* roster = nullptr;              // the scoring players: live or not, score, per-kind counts
    cProfile* profile = nullptr;                // the combo counter, per-kind combo counts and combo medals
    cSteamAchievements* achievements = nullptr; // achievement 6 tried as a chainsaw combo starts
    cStateMachine* screens = nullptr;           // the screen manager: message 13 at every reward
    const cUIResources* resources = nullptr;    // the HUD images (icons, badges, the badge glow)
    cTkStringTable* strings = nullptr;          // the combo names
    const uint8_t* gameOver = nullptr;          // the game-over mark: every card leaves while it is set
    const cGameSettings* settings = nullptr;    // versus play puts the badge in the player's half
};

/*
===============================================================================

    cComboPanel

    The column of combo cards at the side of a player's screen half: the
    nine combo definitions, the nine cards (one a kind), ten display slots
    and the queue of rewarded cards, which present their rewards one after
    another (a card rewarded while another is shown waits frozen until the
    queue reaches it). One panel per player in versus play, one otherwise.

    Occupied slots are always the first ones: a card takes the lowest empty
    slot at its kind's first kill and leaves it once it has scored and
    faded; the cards below close up, keeping their scored marks, so a
    card's score is added exactly once. Shown cards stack down from the
    panel's position 49 pixels apart in slot order.

        panel.Bind(links);
        panel.Init(0, Context());               // player 0: at (50, 120); the screen's sounds
        panel.ReportKill(COMBO_SHOTGUN);        // a kill of a kind
        ... the HUD screen's Notify, MSG_COMBO_KILL (8, player 0's kills) and MSG_COMBO_KILL_SECOND (9):
        panel.ReportKill((const cComboKillRecord*)param);
        ... panel.Update(dt); panel.Render(); each frame ...
        panel.ReleaseResources();

    The score a finished card adds goes to the panel's player through the
    roster (AddScore with a point of the screen: a pop-up flies to the
    score panel); a player no longer live gets nothing, the card fades all
    the same. While the game-over mark is set every card leaves.

    Plain class; main thread only.

===============================================================================
*/
class cComboPanel {
public:
    static constexpr int32_t SLOT_COUNT = 10;
    static constexpr int32_t QUEUE_SIZE = COMBO_KIND_COUNT;
    static constexpr float ROW_SPACING = 49.0f;
    static constexpr float FIRST_PLAYER_X = 50.0f;
    static constexpr float SECOND_PLAYER_X = 555.0f;
    static constexpr float PANEL_Y = 120.0f;
    static constexpr int32_t CHAINSAW_ACHIEVEMENT = 6;

    struct cSlot {
        cComboCard* pCard = nullptr;
        float x = 0.0f;                         // the row point of the last draw
        float y = 0.0f;
        float z = 0.0f;
        float w = 0.0f;
        uint8_t scored = 0;
    };

    cComboPanel();
    cComboPanel(const cComboPanel&) = delete;
    cComboPanel& operator=(const cComboPanel&) = delete;

    void Bind(const cComboLinks& links) { mLinks = links; }
    // The text style, the player, the position by player, the sounds' context (the owning screen's), the
    // definitions read from the tweakables, every card cleared and owned by this panel, every slot empty.
    void Init(int32_t player, cUIScreenContext context);
    // One kill of a kind (0 to 8; another kind is ignored): the kind's card takes a slot if it has none, and
    // gets the kill.
    void ReportKill(int32_t kind);
    // A kill report's record (screen messages 8 and 9); ignored without one.
    void ReportKill(const cComboKillRecord* record);
    void Update(float dt);
    void Render();
    void RemoveSlot(int32_t i);
    void ClearAll();
    // The first queued card once released leaves the queue; the next one continues.
    void PopQueue();
    // The HUD screen's reset: the queue emptied.
    void ClearQueue();
    void ReleaseResources();

    // A rewarded card joins the queue; true when it must wait (a card is ahead of it). A card queued already
    // is not added again; a full queue takes nothing and the card does not wait.
    bool PushQueue(cComboCard* card);
    // What a reward records outside the HUD: the player's and the progress record's per-kind counts, the
    // combo medal, message 13.
    void RecordReward(int32_t kind);
    // What a chainsaw combo's start records: the profile's combo counter, achievement 6 (not in tutorials).
    void RecordChainsawCombo();
    void PlaySound(const char* event) const;
    bool IsVersus() const;

    const cComboLinks& GetLinks() const { return mLinks; }
    VRDX::PTexture* GetGlowTexture() const;
    cComboDefinition& GetDefinition(int32_t kind) { return mDefinitions[kind]; }
    cComboCard& GetCard(int32_t kind) { return mCards[kind]; }
    const cSlot& GetSlot(int32_t i) const { return mSlots[i]; }
    const cComboCard* GetQueued(int32_t i) const { return mQueue[i]; }
    int32_t GetPlayer() const { return mPlayer; }
    float GetX() const { return mX; }
    float GetY() const { return mY; }
    int32_t CountCards() const;

private:
    cTextStyle* mpStyle = nullptr;
    cComboDefinition mDefinitions[COMBO_KIND_COUNT];
    cComboCard mCards[COMBO_KIND_COUNT];
    cComboCard* mQueue[QUEUE_SIZE] = {};
    cSlot mSlots[SLOT_COUNT];
    int32_t mPlayer = 0;
    float mX = 0.0f;
    float mY = 0.0f;
    cComboLinks mLinks;
    cUIScreenContext mContext;
};
