#pragma once

#include <cstdint>

#include "game/ui/elements/cUIBar.h"
#include "game/ui/elements/cUIImage.h"

struct cHudPanelContext;
struct cWeaponReading;

/*
===============================================================================

    cHudWeaponsPanel

    A player's weapons on the HUD: the icon and charge bar of the primary
    weapon and, on the single-player screen, of the secondary one. The
    two-player screens show one weapon per player and make no secondary
    widgets.

    Every update reads the player's best weapons of inventory classes 0
    and 1 (A, B) and the one in the hand (C) and pairs them: with A and B
    both there and C of neither type, C takes A's place; with C of B's
    type the pair becomes (C, A). Each entry then shows

        charge      n = integer part of (charge + 0.99), -1 below 0 (the
                    charge clamped to the int range first)
        image       its type's icon (dynamite keeps the icon shown), its
                    disabled byte (destination-alpha writes) set while
                    n >= the type's full charge
        bar         n / full charge at alpha 1; pistol, torch and brain
                    gun fill 1.0 at alpha 0.2; the two bats show the
                    shared bat charge at alpha 1

    and an entry without a weapon an empty bar.

        panel.Setup(&context, 0);                   // the screen's Init
        panel.Update(dt); panel.Render();           // each frame
        panel.Reset();                              // the screen's Reset

    Main thread only.

===============================================================================
*/
class cHudWeaponsPanel {
public:
    cHudWeaponsPanel();

    void Setup(const cHudPanelContext* context, int32_t player);
    void Update(float dt);
    void Render();
    void Reset();
    void ReleaseResources();
    void Refresh();

    // The weapon charge the screen hands over (kept, not shown).
    void SetWeaponCharge(int32_t charge) { mWeaponCharge = charge; }
    int32_t GetWeaponCharge() const { return mWeaponCharge; }

    // Whether the panel draws: its player is there with lives left.
    bool IsShown() const;
    bool HasSecondary() const { return mSecondary != 0; }
    cUIBar& GetPrimaryBar() { return mPrimaryBar; }
    cUIBar& GetSecondaryBar() { return mSecondaryBar; }
    cUIImage& GetPrimaryImage() { return mPrimaryImage; }
    cUIImage& GetSecondaryImage() { return mSecondaryImage; }

private:
    void ShowEntry(cUIImage& image, cUIBar& bar, const cWeaponReading* weapon);

    int32_t mWeaponCharge = 0;
    uint16_t mPlayer = 0;
    cUIBar mPrimaryBar;
    cUIBar mSecondaryBar;
    cUIImage mPrimaryImage;
    cUIImage mSecondaryImage;
    const cHudPanelContext* mpContext = nullptr;
    uint8_t mSecondary = 0;                     // the secondary widgets exist (single-player screen)
};
