#pragma once

#include <cstdint>

#include "engine/scene/math/PVector2.h"
#include "game/ui/elements/cUIImage.h"

struct cHudPanelContext;

/*
===============================================================================

    cHudWeaponFinder

    A compass ring around the player that points at the weapons lying in
    the arena and at the objectives (the defended object in defence play,
    the renewable explosive), shown for three seconds when the player
    presses the weapon-map action (14, taken once a press); a press while
    it shows does not lengthen it. It fades in over the first half second
    and out over the last.

    Each blip sits 100 pixels from the compass centre C = (P.x - 20,
    P.y - 30), P the player's aim point on the screen, towards the thing
    it points at: C + 100 (W - C) / |W - C|; a thing exactly on C puts
    its blip on C. Blips are made by the update (at most 10 weapons and 2
    objectives, not queued) and drawn and released by the next render, so
    they live one frame.

        finder.Setup(&context, 0);
        finder.Update(dt); finder.Render();         // each frame

    Main thread only.

===============================================================================
*/
class cHudWeaponFinder {
public:
    static constexpr int32_t WEAPON_BLIPS = 10;
    static constexpr int32_t OBJECTIVE_BLIPS = 2;
    static constexpr int32_t ACTION_WEAPON_MAP = 14;
    static constexpr float SHOWN_SECONDS = 3.0f;
    static constexpr float BLIP_DISTANCE = 100.0f;

    cHudWeaponFinder();

    void Setup(const cHudPanelContext* context, int32_t player);
    void Update(float dt);
    void Render();
    void Reset();
    void ReleaseResources();
    void Refresh();

    // Where a blip goes for a thing at `target` on the screen, around the compass centre `centre`.
    static VRDX::PVector2 BlipPosition(const VRDX::PVector2& centre, const VRDX::PVector2& target);

    bool IsActive() const { return mActive != 0; }
    bool IsShowing() const { return mShown != 0; }
    float GetTime() const { return mTime; }
    int32_t GetWeaponBlipCount() const { return mWeaponBlipCount; }
    int32_t GetObjectiveBlipCount() const { return mObjectiveBlipCount; }
    cUIImage& GetWeaponBlip(int32_t i) { return mWeaponBlips[i]; }
    cUIImage& GetObjectiveBlip(int32_t i) { return mObjectiveBlips[i]; }
    cUIImage& GetCompass() { return mCompass; }

private:
    void MakeBlips(const VRDX::PVector2& centre);
    void AddBlip(cUIImage& blip, const VRDX::PVector2& centre, const VRDX::PVector2& target, int32_t row);
    void ReleaseBlips();

    uint16_t mPlayer = 0;
    uint8_t mActive = 0;
    uint8_t mShown = 0;
    float mTime = 0.0f;
    int32_t mWeaponBlipCount = 0;
    int32_t mObjectiveBlipCount = 0;
    cUIImage mWeaponBlips[WEAPON_BLIPS];
    cUIImage mObjectiveBlips[OBJECTIVE_BLIPS];
    cUIImage mCompass;
    const cHudPanelContext* mpContext = nullptr;
};
