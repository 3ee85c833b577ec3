#pragma once

#include <cstdint>

#include "game/ui/elements/cUIImage.h"
#include "game/ui/hud/cHudPanelContext.h"

/*
===============================================================================

    cHudBloodSplats

    Blood on the screen when the player is hurt: a red overlay over the
    whole screen and 10 to 18 stains scattered over nine fixed places,
    fading out over three seconds (alpha cos(t / 3 x 90 degrees)). While
    health is 3 or less the overlay stays fully on.

    A drop of health below the previous update's health starts a splash
    unless one runs. The previous health is one value for the whole
    program (cHudPanelShared, so the single- and two-player screens see
    the same one), taken from the first update; on the two-player
    screens both players write the health, so the splats follow whoever
    wrote last in the frame. A splash draws, in order, the count
    (10 + r % 9) and per stain its size (200 - r / 32767 x 100), its
    texture (r % 4) and its place (r % 9), r = VRDX::random15().

        splats.Setup(&context);
        splats.SetHealth(health);
        splats.Update(dt); splats.Render();

    Main thread only.

===============================================================================
*/
class cHudBloodSplats {
public:
    static constexpr int32_t SPLAT_IMAGES = 20;
    static constexpr int32_t MAX_SPLATS = 18;
    static constexpr float SPLASH_SECONDS = 3.0f;

    cHudBloodSplats();
    cHudBloodSplats(const cHudBloodSplats&) = delete;
    cHudBloodSplats& operator=(const cHudBloodSplats&) = delete;

    void Setup(const cHudPanelContext* context);
    void SetHealth(int32_t health) { mHealth = health; }
    void Update(float dt);
    void Render();
    void Reset();
    void ReleaseResources();
    void Refresh();
    // A new level: no splash under way, no splats (the overlay stays made).
    void ClearSplats();

    bool IsActive() const { return mActive != 0; }
    bool IsOverlayShown() const { return mHealth <= 3 || mActive != 0; }
    float GetTime() const { return mTime; }
    int32_t GetHealth() const { return mHealth; }
    int32_t GetSplatCount() const { return mSplatCount; }
    cUIImage& GetSplat(int32_t i) { return mSplats[i]; }
    cUIImage& GetOverlay() { return mOverlay; }

private:
    void StartSplash();
    void ReleaseSplats();

    uint8_t mActive = 0;
    float mTime = 0.0f;
    int32_t mHealth = 0;
    int32_t mSplatCount = 0;
    cUIImage mOverlay;
    cUIImage mSplats[SPLAT_IMAGES];
    const cHudPanelContext* mpContext = nullptr;
    cHudPanelShared* mpShared = &mOwnShared;    // the program's previous health
    cHudPanelShared mOwnShared;                 // in its place without a shared record
};
