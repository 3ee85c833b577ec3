#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/popups/cPopupList.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/hud/cHudScoreContext.h"

class cHudTextPanel;

/*
===============================================================================

    cHudPopups

    The HUD's pop-ups over its 150-entry cPopupList: the 150 text
    elements the entries draw with (bound once), and the four kinds of
    pop-up the gameplay messages make. Each takes an entry and starts it
    for 2.0 seconds:

        multi-kill   "x<count>" over a world point (player 0's view),
                     rising; nothing for a count below 2
        kill score   "<amount>" or "<amount> x <multiplier>" over the
                     kill (the panel's player's view); after 0.6 s it
                     flies to the panel's score in 0.5 s and credits that
                     panel; not drawn in co-op play or with
                     bDisableHUDScore
        text         a text of at most 79 units over a world point (the
                     player's view), rising
        score        as the kill score, from a point of the 640 x 480
                     screen, in the score pop-up style (right-aligned for
                     player 1); not drawn in co-op play or with
                     bDisableHUDCombos

        popups.Bind(&binding);
        popups.Init();                          // the list emptied, its texts bound
        popups.AddKillScorePopup(at, 100, 3, &score);
        ... each frame: popups.Update(dt); popups.Draw();

    Main thread only.

===============================================================================
*/
class cHudPopups {
public:
    static constexpr float LIFETIME = 2.0f;    // of every entry
    static constexpr float RISE_TIME = 2.0f;   // the rising pop-ups' motion
    static constexpr float FLIGHT_TIME = 0.5f; // the flying pop-ups' flight
    static constexpr int32_t MIN_MULTI_KILL = 2;

    void Bind(const cHudScoreBinding* binding);
    void Init();
    void Update(float dt) { mList.Update(dt); }
    void Draw() { mList.Draw(); }
    void ReleaseResources();

    // Null when no entry was started.
    cPopup* AddMultiKillPopup(const VRDX::PVector3& at, int32_t count);
    cPopup* AddKillScorePopup(const VRDX::PVector3& at, int32_t amount, int32_t multiplier,
                              cHudTextPanel* panel);
    cPopup* AddTextPopup(const VRDX::PVector3& at, const char16_t* text, int32_t player);
    cPopup* AddScorePopup(float x, float y, int32_t amount, int32_t multiplier, cHudTextPanel* panel);

    cPopupList& GetList() { return mList; }
    cUIText& GetText(const cPopup* entry) { return mTexts[entry - &mList.GetEntry(0)]; }

private:
    bool IsCoop() const;
    cPopup* Take();
    // The entry's text element made over its buffer.
    void MakeText(cPopup* entry, cTextStyleBase* style, int32_t alignment);
    static void ScoreText(cPopup* entry, const int32_t* amount, const int32_t* multiplier);
    // A score entry's flight to the panel's score (none without a panel), its time, amount and multiplier.
    static void FlyToPanel(cPopup* entry, cHudTextPanel* panel, int32_t amount, int32_t multiplier);

    const cHudScoreBinding* mpBinding = nullptr;
    cPopupList mList;
    cUIText mTexts[cPopupList::COUNT];
};
