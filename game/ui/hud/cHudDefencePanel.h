#pragma once

#include <cstdint>

#include "game/ui/elements/cUIBar.h"
#include "game/ui/elements/cUIImage.h"

namespace VRDX {
class PTexture;
}
struct cHudPanelContext;

/*
===============================================================================

    cHudDefencePanel

    The defended object's health in defence play: a bar of its health
    over its full health and its portrait. The bar is green above 0.6,
    orange above 0.3 up to 0.6 and red at 0.3 and below. The defended
    character's portrait shows how battered she is (full, battered,
    exhausted at 0.6 and 0.3) and flashes its hit image for half a second
    when her health drops, at most once a second; the teddy has one
    portrait.

    Without a defended object the bar reads full and nothing is drawn; a
    full health of 0 or less reads full as well (no division by it).

        panel.Setup(&context);
        panel.Update(dt); panel.Render();

    Main thread only.

===============================================================================
*/
class cHudDefencePanel {
public:
    cHudDefencePanel();

    void Setup(const cHudPanelContext* context);
    void Update(float dt);
    void Render();
    void Reset();
    void ReleaseResources();
    void Refresh();

    // Whether the panel draws: defence play with the defended object there.
    bool IsShown() const;
    cUIBar& GetBar() { return mBar; }
    cUIImage& GetPortrait() { return mPortrait; }
    VRDX::PTexture* GetPortraitTexture() const { return mpPortraitTexture; }
    float GetHitTimer() const { return mHitTimer; }

private:
    void ChoosePortrait(int32_t row);

    cUIBar mBar;
    cUIImage mPortrait;
    VRDX::PTexture* mpPortraitTexture = nullptr;
    float mHitTimer = 0.0f;
    float mLastHealth = 0.0f;
    const cHudPanelContext* mpContext = nullptr;
};
