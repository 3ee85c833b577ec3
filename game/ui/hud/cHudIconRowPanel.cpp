/*
 * Turns one number per player into icons and a short text. SetValue does the work: it stores the
 * value, writes the text through Format, derives how many icons to draw and moves them with
 * PlaceIcons, while SetKind swaps the texture the icons share. Setup has to come first, as it
 * fixes the player and the context that choose the side of the screen. Render draws from the
 * stored count, and only while the roster reports lives for that player.
 */
#include "game/ui/hud/cHudIconRowPanel.h"

#include <cmath>
#include <cstdio>

#include "game/core/services/cPlayerRoles.h"
#include "game/ui/cUIImageLists.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUILayoutEditor.h"
#include "game/ui/hud/cHudPanelContext.h"

using VRDX::PVector4;

namespace {

// The icon of each explosive kind: dynamite, proximity mine, remote dynamite.
constexpr int32_t ROW_KIND_ICONS[] = {UIImageRow("dynamite_icon.dds"), UIImageRow("land_mine_icon.dds"),
                                      UIImageRow("nitro_icon.dds")};
constexpr int32_t ROW_KIND_COUNT = 3;

constexpr float ROW_ICON_SIZE = 40.0f;

// Icon places: of one, two and three icons, and of the single icon beside a count.
struct cRowIconPlaces {
    // Filled from index 0, so the first icon holds its place as more join: the right row grows
    // leftwards from 529, the left row rightwards from 76.
    float x[3];
    float y;
    // The place of icon 0 beside the count: 510 goes with the text at 534, 76 with the text at
    // 100.
    float countX;
    float countY;
};
// The single-player screen and player 1 of the two-player screens.
constexpr cRowIconPlaces ROW_RIGHT_PLACES = {{529.0f, 508.0f, 487.0f}, 345.0f, 510.0f, 342.0f};
// Player 0 of the two-player screens.
constexpr cRowIconPlaces ROW_LEFT_PLACES = {{76.0f, 98.0f, 119.0f}, 345.0f, 76.0f, 342.0f};

} // namespace

cHudIconRowPanel::cHudIconRowPanel() {
    mText.Reset();
    for (cUIImage& icon : mIcons) {
        icon.Reset();
    }
}

void cHudIconRowPanel::Setup(const cHudPanelContext* context, int32_t player) {
    mpContext = context;
    mPlayer = player;
    mValue = 0.0f;
    mIconCount = 0;
    // Runs before mText.Create, so that the buffer handed over already reads "x0".
    Format();
    const bool twoPlayer = context != nullptr && context->IsTwoPlayer();
    const float x = twoPlayer && player == 0 ? 100.0f : 534.0f;
    mText.Create(x, 356.0f, mBuffer, &gTextStyleMenu, 0, 0.0f, false, false, false, true);
    VRDX::PTexture* texture = context != nullptr ? context->Texture(ROW_KIND_ICONS[0]) : nullptr;
    for (cUIImage& icon : mIcons) {
        // The icons start at 0, 0 and get their places from the first SetValue; mIconCount is 0
        // until then, so none is drawn there.
        icon.Create(PVector4(0.0f, 0.0f, 0.0f, 0.0f), PVector4(ROW_ICON_SIZE, ROW_ICON_SIZE, 0.0f, 0.0f), texture, 1, 0, 0);
    }
    if (context != nullptr) {
        context->Register(&mIcons[0], u"Dynamite Image 1", cUILayoutEditor::KIND_IMAGE);
        context->Register(&mIcons[1], u"Dynamite Image 2", cUILayoutEditor::KIND_IMAGE);
        context->Register(&mIcons[2], u"Dynamite Image 3", cUILayoutEditor::KIND_IMAGE);
        context->Register(&mText, u"Dynamite Text", cUILayoutEditor::KIND_ELEMENT);
    }
}

void cHudIconRowPanel::Format() {
    char ascii[TEXT_UNITS];
    // Infinity equals its own truncation, so it is written as the clamped int; 2.5 differs from 2
    // and keeps one decimal.
    const bool whole = mValue == 0.0f || mValue == std::trunc(mValue);
    if (whole) {
        (void)std::snprintf(ascii, sizeof(ascii), "x%d", HudPanels::ClampToInt(mValue));
    } else {
        (void)std::snprintf(ascii, sizeof(ascii), "x%.1f", (double)mValue);
    }
    (void)HudPanels::CopyAscii(mBuffer, TEXT_UNITS, ascii);
}

void cHudIconRowPanel::PlaceIcons(int32_t pieces) {
    const bool twoPlayer = mpContext != nullptr && mpContext->IsTwoPlayer();
    const cRowIconPlaces* places = nullptr;
    if (!twoPlayer || mPlayer == 1) {
        places = &ROW_RIGHT_PLACES;
    } else if (mPlayer == 0) {
        places = &ROW_LEFT_PLACES;
    } else {
        // Another player number has no side on a two-player screen, so the icons stay where they
        // are.
        return;
    }
    if (pieces >= 1 && pieces <= ICONS) {
        for (int32_t i = 0; i < pieces; ++i) {
            mIcons[i].SetPositionPixels(PVector4(places->x[i], places->y, 0.0f, 0.0f));
        }
    } else {
        // Reached for 4 and more, and also for 0 or less, where the move does not show because no
        // icon is drawn.
        mIcons[0].SetPositionPixels(PVector4(places->countX, places->countY, 0.0f, 0.0f));
    }
}

void cHudIconRowPanel::SetValue(float value) {
    mValue = value;
    Format();
    const int32_t pieces = HudPanels::ClampToInt(value);
    // 3.5 is cut to 3 pieces and draws three icons, plus the text as it is above 3.0; 7 draws one
    // icon. A negative count is kept, and Render's loop then draws none.
    mIconCount = pieces > ICONS ? 1 : pieces;
    PlaceIcons(pieces);
}

void cHudIconRowPanel::SetKind(int32_t kind) {
    if (kind == mKind) {
        return;
    }
    // Stored even when the kind has no icon: going from 1 to 7 keeps the mine texture, and a
    // return to 1 sets it again.
    mKind = kind;
    if (kind < 0 || kind >= ROW_KIND_COUNT) {
        return;
    }
    VRDX::PTexture* texture = mpContext != nullptr ? mpContext->Texture(ROW_KIND_ICONS[kind]) : nullptr;
    for (cUIImage& icon : mIcons) {
        icon.SetTexture(texture, 1.0f, 1.0f);
    }
}

void cHudIconRowPanel::Update(float dt) {
    mText.Update(dt);
    for (cUIImage& icon : mIcons) {
        icon.Update(dt);
    }
}

bool cHudIconRowPanel::IsShown() const {
    cRosterRole* roster = mpContext != nullptr ? mpContext->roster : nullptr;
    cPlayer* player = roster != nullptr ? roster->GetPlayer(mPlayer) : nullptr;
    return player != nullptr && roster->GetPlayerState(player)->lives > 0;
}

void cHudIconRowPanel::Render() {
    if (!IsShown()) {
        return;
    }
    for (int32_t i = 0; i < mIconCount && i < ICONS; ++i) {
        mIcons[i].Render();
    }
    if (IsTextShown()) {
        mText.Render();
    }
}

void cHudIconRowPanel::Reset() {
    mValue = 0.0f;
    mIconCount = 0;
    // Kind 0 matches the texture that Setup gives the icons, so SetKind(0) can return early after
    // a new Setup.
    mKind = 0;
    mText.Reset();
    for (cUIImage& icon : mIcons) {
        icon.Reset();
    }
}

void cHudIconRowPanel::ReleaseResources() {
    mText.ReleaseResources();
    for (cUIImage& icon : mIcons) {
        icon.ReleaseResources();
    }
}

void cHudIconRowPanel::Refresh() {
    mText.Refresh();
    for (cUIImage& icon : mIcons) {
        icon.Refresh();
    }
}
