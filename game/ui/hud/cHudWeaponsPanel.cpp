/*
 * Shows one or two weapon entries, each an icon with a charge bar, for a single player. Setup
 * picks one of three layouts and fixes in mSecondary whether a second entry exists, which Update
 * and Render then obey. Each Update reads the inventory afresh, decides which weapons fill the
 * entries, and lets ShowEntry write icon, fill and alpha into the widgets before they are updated.
 * Render draws what was written last, provided the player still has lives.
 */
#include "game/ui/hud/cHudWeaponsPanel.h"

#include "game/core/services/cPlayerRoles.h"
#include "game/ui/elements/cUILayoutEditor.h"
#include "game/ui/hud/cHudPanelContext.h"

using VRDX::PVector4;

namespace {

// Weapon types the panel treats apart.
constexpr int32_t PANEL_PISTOL = 0;
constexpr int32_t PANEL_BASEBALL_BAT = 1;
constexpr int32_t PANEL_TORCH = 2;
constexpr int32_t PANEL_DYNAMITE = 7;
constexpr int32_t PANEL_BRAIN_GUN = 10;
constexpr int32_t PANEL_CRICKET_BAT = 12;

constexpr float PANEL_BAR_BORDER = 2.0f;
constexpr float PANEL_DIMMED_ALPHA = 0.2f;

// Whole charge units as the panel counts them: -1 below 0.
int32_t PanelChargeUnits(float charge) {
    // Adding 0.99 rounds a started unit up: 2.3 gives 3.29 and so 3, while 0 gives 0.99 and stays
    // 0. A NaN charge fails the comparison and also yields -1.
    return charge >= 0.0f ? HudPanels::ClampToInt((double)charge + 0.99) : -1;
}

} // namespace

cHudWeaponsPanel::cHudWeaponsPanel() {
    mPrimaryBar.Reset();
    mSecondaryBar.Reset();
    mPrimaryImage.Reset();
    mSecondaryImage.Reset();
}

void cHudWeaponsPanel::Setup(const cHudPanelContext* context, int32_t player) {
    mpContext = context;
    mPlayer = (uint16_t)player;
    const bool twoPlayer = context != nullptr && context->IsTwoPlayer();
    mSecondary = twoPlayer ? 0 : 1;
    if (!twoPlayer) {
        // Images are created without a texture, since the weapon is not known yet; ShowEntry
        // supplies the icon and Render leaves the image out until then.
        mPrimaryImage.Create(PVector4(521.25f, 395.0f, 0.0f, 0.0f), PVector4(40.0f, 40.0f, 0.0f, 0.0f), nullptr, 1, 0, 0);
        mSecondaryImage.Create(PVector4(549.0f, 378.0f, 0.0f, 0.0f), PVector4(35.0f, 35.0f, 0.0f, 0.0f), nullptr, 1, 0,
                               0);
        (void)mPrimaryBar.Setup(PVector4(444.0f, 414.0f, 0.0f, 0.0f), PVector4(82.5f, 15.0f, 0.0f, 0.0f), PANEL_BAR_BORDER, 1, 0,
                                nullptr);
        (void)mSecondaryBar.Setup(PVector4(489.0f, 392.0f, 0.0f, 0.0f), PVector4(63.0f, 12.0f, 0.0f, 0.0f), PANEL_BAR_BORDER, 1,
                                  0, nullptr);
        HudPanels::ApplyBarColours(mPrimaryBar, HudPanels::ORANGE);
        HudPanels::ApplyBarColours(mSecondaryBar, HudPanels::ORANGE);
    } else if (player == 0) {
        mPrimaryImage.Create(PVector4(52.0f, 376.0f, 0.0f, 0.0f), PVector4(37.0f, 37.0f, 0.0f, 0.0f), nullptr, 1, 0, 0);
        (void)mPrimaryBar.Setup(PVector4(78.25f, 390.0f, 0.0f, 0.0f), PVector4(63.0f, 12.0f, 0.0f, 0.0f), PANEL_BAR_BORDER, 0, 0,
                                nullptr);
        HudPanels::ApplyBarColours(mPrimaryBar, HudPanels::ORANGE_SWAPPED);
    } else {
        // The second player's entry takes the same place and size as the secondary entry of the
        // single-player layout.
        mPrimaryImage.Create(PVector4(549.0f, 378.0f, 0.0f, 0.0f), PVector4(35.0f, 35.0f, 0.0f, 0.0f), nullptr, 1, 0, 0);
        (void)mPrimaryBar.Setup(PVector4(489.0f, 392.0f, 0.0f, 0.0f), PVector4(63.0f, 12.0f, 0.0f, 0.0f), PANEL_BAR_BORDER, 1, 0,
                                nullptr);
        HudPanels::ApplyBarColours(mPrimaryBar, HudPanels::ORANGE);
    }
    if (context != nullptr) {
        context->Register(&mPrimaryImage, u"Primary Weapon Img", cUILayoutEditor::KIND_IMAGE);
        context->Register(&mPrimaryBar, u"Primary Weapon Bar", cUILayoutEditor::KIND_BAR);
        context->Register(&mSecondaryImage, u"Secondary Weapon Img", cUILayoutEditor::KIND_IMAGE);
        context->Register(&mSecondaryBar, u"Secondary Weapon Bar", cUILayoutEditor::KIND_BAR);
    }
}

void cHudWeaponsPanel::ShowEntry(cUIImage& image, cUIBar& bar, const cWeaponReading* weapon) {
    // Without a weapon only the bar is emptied; the image keeps the icon it last had.
    if (weapon == nullptr) {
        bar.SetFill(0.0f);
        return;
    }
    const int32_t units = PanelChargeUnits(weapon->charge);
    const int32_t full = weapon->fullCharge;
    // With a full charge of 3, a charge of 2.3 counts as 3 units and sets the disabled byte, with
    // the bar at 1.0; a charge of 1.5 counts as 2, clears it and fills two thirds.
    image.SetDisabled(units >= full ? 1 : 0);
    if (weapon->type != PANEL_DYNAMITE) {
        const int32_t icon = HudPanels::WeaponIconRow(weapon->type);
        // A type without an icon row leaves the previous texture in place.
        if (icon >= 0) {
            image.SetTexture(mpContext != nullptr ? mpContext->Texture(icon) : nullptr, 1.0f, 1.0f);
        }
    }
    // A type without charge to lose shows an empty bar.
    bar.SetFill(full > 0 ? (float)units / (float)full : 0.0f);
    // Alpha has to be restored here because the bar is reused: after a pistol it would otherwise
    // stay at 0.2 for the next weapon. The switch below then overrides fill and alpha for the
    // special types.
    bar.SetAlpha(1.0f);
    switch (weapon->type) {
        case PANEL_PISTOL:
        case PANEL_TORCH:
        case PANEL_BRAIN_GUN:
            bar.SetFill(1.0f);
            bar.SetAlpha(PANEL_DIMMED_ALPHA);
            break;
        case PANEL_BASEBALL_BAT:
        case PANEL_CRICKET_BAT: {
            cRosterRole* roster = mpContext != nullptr ? mpContext->roster : nullptr;
            // GetBatCharge takes no player, so in two-player play both panels ask for the same
            // value.
            bar.SetFill(roster != nullptr ? roster->GetBatCharge() : 0.0f);
            bar.SetAlpha(1.0f);
            break;
        }
        default:
            break;
    }
}

void cHudWeaponsPanel::Update(float dt) {
    cRosterRole* roster = mpContext != nullptr ? mpContext->roster : nullptr;
    cWeaponsRole* weapons = mpContext != nullptr ? mpContext->weapons : nullptr;
    cPlayer* player = roster != nullptr ? roster->GetPlayer(mPlayer) : nullptr;
    // The entry pointers below point into this local reading, so they are valid only until Update
    // returns.
    cInventoryReading inventory;
    const cWeaponReading* first = nullptr;
    const cWeaponReading* second = nullptr;
    if (player != nullptr && weapons != nullptr) {
        weapons->ReadInventory(roster->GetPlayerState(player)->inventory, inventory);
        const cWeaponReading& held = inventory.held;
        first = inventory.best[0].type >= 0 ? &inventory.best[0] : nullptr;
        second = inventory.best[1].type >= 0 ? &inventory.best[1] : nullptr;
        if (held.type >= 0) {
            // Types best = (3, 7) and held 5 give (5, 7); held 3 changes nothing. With either best
            // weapon missing, a held weapon of another type is not shown.
            if (first != nullptr && second != nullptr && held.type != first->type && held.type != second->type) {
                first = &held;
            }
            // Types best = (3, 7) and held 7 give (7, 3). If the first best weapon is missing, the
            // held one moves to the front and the second entry becomes empty. This cannot follow
            // the replacement above, which needs the held type to differ from both.
            if (second != nullptr && held.type == second->type) {
                second = first;
                first = &held;
            }
        }
    }
    // With no player or no weapons role both pointers are still null, which empties the bars.
    ShowEntry(mPrimaryImage, mPrimaryBar, first);
    if (mSecondary != 0) {
        ShowEntry(mSecondaryImage, mSecondaryBar, second);
    }
    mPrimaryImage.Update(dt);
    mPrimaryBar.Update(dt);
    if (mSecondary != 0) {
        mSecondaryImage.Update(dt);
        mSecondaryBar.Update(dt);
    }
}

bool cHudWeaponsPanel::IsShown() const {
    cRosterRole* roster = mpContext != nullptr ? mpContext->roster : nullptr;
    cPlayer* player = roster != nullptr ? roster->GetPlayer(mPlayer) : nullptr;
    return player != nullptr && roster->GetPlayerState(player)->lives > 0;
}

void cHudWeaponsPanel::Render() {
    if (!IsShown()) {
        return;
    }
    // Bars are drawn before their own icons because the two overlap: the single-player primary bar
    // ends at 444 + 82.5 = 526.5, past its icon's left edge at 521.25. The primary icon comes
    // last, as it also overlaps the secondary one.
    mPrimaryBar.Render();
    if (mSecondary != 0) {
        mSecondaryBar.Render();
        if (mSecondaryImage.GetTexture() != nullptr) {
            mSecondaryImage.Render();
        }
    }
    if (mPrimaryImage.GetTexture() != nullptr) {
        mPrimaryImage.Render();
    }
}

// Resets the widgets alone; the context, player number and mSecondary stay as Setup left them.
void cHudWeaponsPanel::Reset() {
    mPrimaryBar.Reset();
    mSecondaryBar.Reset();
    mPrimaryImage.Reset();
    mSecondaryImage.Reset();
}

void cHudWeaponsPanel::ReleaseResources() {
    mPrimaryBar.ReleaseResources();
    mSecondaryBar.ReleaseResources();
    mPrimaryImage.ReleaseResources();
    mSecondaryImage.ReleaseResources();
}

void cHudWeaponsPanel::Refresh() {
    mPrimaryBar.Refresh();
    mSecondaryBar.Refresh();
    mPrimaryImage.Refresh();
    mSecondaryImage.Refresh();
}
