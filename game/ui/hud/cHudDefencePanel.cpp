/*
 * Turns the health of the prop that the prop manager names as defended into a bar fill, a bar
 * colour and a portrait. Update pulls the health through the context, feeds the bar, then picks
 * the portrait from the bar's fill and a hit timer; Render asks IsShown and draws the bar first,
 * the portrait after it. Setup must run first, because it stores the context that both read. The
 * timer and the last health carry over from one update to the next.
 */
#include "game/ui/hud/cHudDefencePanel.h"

#include "game/core/services/cWorldRoles.h"
#include "game/ui/cUIImageLists.h"
#include "game/ui/elements/cUILayoutEditor.h"
#include "game/ui/hud/cHudPanelContext.h"

using VRDX::PVector4;

namespace {

constexpr int32_t PORTRAIT_FULL = UIImageRow("ridur.dds");
constexpr int32_t PORTRAIT_BATTERED = UIImageRow("ridur_battered.dds");
constexpr int32_t PORTRAIT_EXHAUSTED = UIImageRow("ridur_exhausted.dds");
constexpr int32_t PORTRAIT_HIT = UIImageRow("ridur_hit.dds");
constexpr int32_t PORTRAIT_TEDDY = UIImageRow("teddy_icon_1.dds");

// Prop types of the defended objects.
constexpr int32_t DEFENDED_CHARACTER = 4;
constexpr int32_t DEFENDED_TEDDY = 9;

constexpr float HIT_SHOWN = 0.5f;           // seconds the hit portrait shows
// Together with HIT_SHOWN this spaces the flashes: the timer has to run from 0.5 to below -0.5, so
// more than a second lies between two starts.
constexpr float HIT_REARM = -0.5f;          // the next hit shows once the timer fell below this

} // namespace

cHudDefencePanel::cHudDefencePanel() {
    mBar.Reset();
    mPortrait.Reset();
}

void cHudDefencePanel::Setup(const cHudPanelContext* context) {
    mpContext = context;
    VRDX::PTexture* portrait = context != nullptr ? context->Texture(PORTRAIT_FULL) : nullptr;
    if (context == nullptr || !context->IsTwoPlayer()) {
        mPortrait.Create(PVector4(55.0f, 376.0f, 0.0f, 0.0f), PVector4(37.0f, 37.0f, 0.0f, 0.0f), portrait, 1, 0, 0);
        (void)mBar.Setup(PVector4(79.0f, 390.0f, 0.0f, 0.0f), PVector4(63.0f, 12.0f, 0.0f, 0.0f), 2.0f, 0, 1, nullptr);
    } else {
        (void)mBar.Setup(PVector4(280.25f, 414.0f, 0.0f, 0.0f), PVector4(79.5f, 15.0f, 0.0f, 0.0f), 2.0f, 1, 1, nullptr);
        mPortrait.Create(PVector4(339.875f, 395.0f, 0.0f, 0.0f), PVector4(37.0f, 37.0f, 0.0f, 0.0f), portrait, 1, 0, 0);
    }
    HudPanels::ApplyBarColours(mBar, HudPanels::GREEN);
    if (context != nullptr) {
        context->Register(&mPortrait, u"Defense Image", cUILayoutEditor::KIND_IMAGE);
        context->Register(&mBar, u"Defense Health Bar", cUILayoutEditor::KIND_BAR);
    }
}

void cHudDefencePanel::ChoosePortrait(int32_t row) {
    VRDX::PTexture* texture = mpContext != nullptr ? mpContext->Texture(row) : nullptr;
    // Sets the texture only on a change, as Update chooses a portrait again each time. Reset
    // clears the remembered pointer, so the next choice is applied anew.
    if (texture != mpPortraitTexture) {
        mPortrait.SetTexture(texture, 1.0f, 1.0f);
        mpPortraitTexture = texture;
    }
}

void cHudDefencePanel::Update(float dt) {
    cPropsRole* props = mpContext != nullptr ? mpContext->props : nullptr;
    const cPropsState* manager = props != nullptr ? props->GetPropsState() : nullptr;
    const cPoolHandle<cProp> defended = manager != nullptr ? manager->defended : cPoolHandle<cProp>();
    // Guards each read of state below, which stays null without a live prop.
    const bool exists = props != nullptr && props->IsPropAlive(defended);
    const cPropState* state = exists ? props->GetPropState(defended) : nullptr;
    float health = 1.0f;
    float fullHealth = 1.0f;
    if (exists) {
        health = state->health;
        fullHealth = state->maxHealth;
    }
    // 45 of 100 gives 0.45 and an orange bar; a full health of 0 takes the 1.0 branch and stays
    // green.
    const float fill = fullHealth > 0.0f ? health / fullHealth : 1.0f;
    mBar.SetFill(fill);
    if (fill > 0.6f) {
        HudPanels::ApplyBarColours(mBar, HudPanels::GREEN);
    } else if (fill > 0.3f) {
        HudPanels::ApplyBarColours(mBar, HudPanels::ORANGE);
    } else {
        HudPanels::ApplyBarColours(mBar, HudPanels::RED);
    }
    mPortrait.Update(dt);
    mBar.Update(dt);

    // Runs down without a defended prop too, so it comes before the early return.
    mHitTimer -= dt;
    if (!exists) {
        return;
    }
    // After Reset the last health is 0 and differs from any real health, but the timer also starts
    // at 0 and must first fall below -0.5. With ordinary time steps the first update therefore
    // only records the health.
    if (mHitTimer < HIT_REARM && health != fullHealth && health != mLastHealth) {
        mHitTimer = HIT_SHOWN;
    }
    const int32_t type = state->type;
    if (type == DEFENDED_CHARACTER) {
        // Read back from the bar after its Update. These tests include their limits while the
        // colour tests do not: a fill of exactly 0.6 gives the full portrait, but an orange bar.
        const float shown = mBar.GetFill();
        if (mHitTimer > 0.0f) {
            ChoosePortrait(PORTRAIT_HIT);
        } else if (shown >= 0.6f) {
            ChoosePortrait(PORTRAIT_FULL);
        } else if (shown >= 0.3f) {
            ChoosePortrait(PORTRAIT_BATTERED);
        } else {
            ChoosePortrait(PORTRAIT_EXHAUSTED);
        }
    } else if (type == DEFENDED_TEDDY) {
        ChoosePortrait(PORTRAIT_TEDDY);
    }
    // Stored even while the timer holds back a flash, so a change made in that time is not shown
    // later.
    mLastHealth = health;
}

bool cHudDefencePanel::IsShown() const {
    cPropsRole* props = mpContext != nullptr ? mpContext->props : nullptr;
    const cPropsState* manager = props != nullptr ? props->GetPropsState() : nullptr;
    // A manager can only be found through a context and its props, so neither is tested again
    // here.
    return manager != nullptr && mpContext->GameMode() == GAME_MODE_DEFENCE && props->IsPropAlive(manager->defended);
}

void cHudDefencePanel::Render() {
    if (!IsShown()) {
        return;
    }
    mBar.Render();
    mPortrait.Render();
}

void cHudDefencePanel::Reset() {
    mBar.Reset();
    mPortrait.Reset();
    mLastHealth = 0.0f;
    mHitTimer = 0.0f;
    mpPortraitTexture = nullptr;
}

void cHudDefencePanel::ReleaseResources() {
    mBar.ReleaseResources();
    mPortrait.ReleaseResources();
}

void cHudDefencePanel::Refresh() {
    mBar.Refresh();
    mPortrait.Refresh();
}
