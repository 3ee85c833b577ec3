/*
 * Makes each HUD pop-up in a fixed order: take an entry from mList, write its text, place it, set
 * its motion, build the text element over its buffer, and last hand it to the list with its
 * lifetime. When Take finds no entry, the caller gets null and nothing is started. Entries and
 * mTexts are paired by index, so Init must run before the first pop-up. The two score kinds also
 * carry their amount and multiplier to a panel through FlyToPanel.
 */
#include "game/ui/hud/cHudPopups.h"

#include "game/core/vocabulary/cGameSettings.h"
#include "game/ui/cUITweakables.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/hud/cHudText.h"
#include "game/ui/hud/cHudTextPanel.h"

using namespace VRDX;

// The binding is kept by pointer, so it must outlive this object or be replaced by another Bind.
// IsCoop reads its settings anew for each score pop-up, so a change of players mode counts from
// the next one.
void cHudPopups::Bind(const cHudScoreBinding* binding) {
    mpBinding = binding;
    mList.BindHud(binding != nullptr ? binding->roles.hud : nullptr);
}

void cHudPopups::Init() {
    mList.Init();
    for (int32_t i = 0; i < cPopupList::COUNT; ++i) {
        mList.GetEntry(i).BindText(&mTexts[i]);
    }
}

void cHudPopups::ReleaseResources() {
    for (cUIText& text : mTexts) {
        text.ReleaseResources();
    }
}

// Without a binding or settings the answer is no, so the co-op rule then hides nothing.
bool cHudPopups::IsCoop() const {
    return mpBinding != nullptr && mpBinding->settings != nullptr &&
           mpBinding->settings->playersMode == PLAYERS_MODE_COOP;
}

cPopup* cHudPopups::Take() {
    return mList.Alloc();
}

void cHudPopups::MakeText(cPopup* entry, cTextStyleBase* style, int32_t alignment) {
    GetText(entry).Create(0.0f, 0.0f, entry->GetTextBuffer(), style, alignment, 0.0f, false, false);
}

void cHudPopups::ScoreText(cPopup* entry, const int32_t* amount, const int32_t* multiplier) {
    // A multiplier of 0 stands for none: 100 with 0 gives "100", 100 with 3 gives "100 x 3".
    if (*multiplier != 0) {
        entry->SetText(u"%d x %d", amount, multiplier);
    } else {
        entry->SetText(u"%d", amount);
    }
}

void cHudPopups::FlyToPanel(cPopup* entry, cHudTextPanel* panel, int32_t amount, int32_t multiplier) {
    if (panel != nullptr) {
        const PVector2 target = panel->GetScoreTarget();
        entry->FlyTo(target.x, target.y);
        entry->SetOwner(panel->GetScoreOwner());
    }
    entry->SetDuration(FLIGHT_TIME);
    entry->SetScore(amount);
    entry->SetMultiplier(multiplier);
}

cPopup* cHudPopups::AddMultiKillPopup(const PVector3& at, int32_t count) {
    // Tested before Take, so a count too low uses up no entry.
    if (count < MIN_MULTI_KILL) {
        return nullptr;
    }
    cPopup* entry = Take();
    if (entry == nullptr) {
        return nullptr;
    }
    entry->SetText(u"x%d", &count);
    entry->SetWorldPosition(at.x, at.y, at.z);
    entry->SetViewport(0);
    entry->SetDuration(RISE_TIME);
    MakeText(entry, &gTextStylePopup, cUIText::ALIGN_CENTRE);
    mList.Add(entry, LIFETIME);
    return entry;
}

cPopup* cHudPopups::AddKillScorePopup(const PVector3& at, int32_t amount, int32_t multiplier,
                                      cHudTextPanel* panel) {
    cPopup* entry = Take();
    if (entry == nullptr) {
        return nullptr;
    }
    ScoreText(entry, &amount, &multiplier);
    entry->SetWorldPosition(at.x, at.y, at.z);
    entry->SetViewport(panel != nullptr ? (uint32_t)panel->GetPlayerIndex() : 0);
    // Hiding stops only the drawing: FlyToPanel below still gives the entry its owner and the
    // score it carries.
    entry->SetVisible(!IsCoop() && !tweak::bDisableHUDScore.GetBool());
    FlyToPanel(entry, panel, amount, multiplier);
    MakeText(entry, &gTextStylePopup, cUIText::ALIGN_CENTRE);
    mList.Add(entry, LIFETIME);
    return entry;
}

cPopup* cHudPopups::AddTextPopup(const PVector3& at, const char16_t* text, int32_t player) {
    cPopup* entry = Take();
    if (entry == nullptr) {
        return nullptr;
    }
    // Copied as it stands: a per cent sign in the text is no conversion.
    HudText::Copy(entry->GetTextBuffer(), cPopup::TEXT_SIZE, text);
    entry->SetWorldPosition(at.x, at.y, at.z);
    // A player number other than 1 falls back to view 0.
    entry->SetViewport(player == 1 ? 1 : 0);
    entry->SetDuration(RISE_TIME);
    MakeText(entry, &gTextStylePopup, cUIText::ALIGN_CENTRE);
    mList.Add(entry, LIFETIME);
    return entry;
}

cPopup* cHudPopups::AddScorePopup(float x, float y, int32_t amount, int32_t multiplier,
                                  cHudTextPanel* panel) {
    cPopup* entry = Take();
    if (entry == nullptr) {
        return nullptr;
    }
    ScoreText(entry, &amount, &multiplier);
    entry->SetScreenPosition(x, y);
    entry->SetVisible(!IsCoop() && !tweak::bDisableHUDCombos.GetBool());
    // Without a panel the text is left-aligned, as for player 0.
    const bool right = panel != nullptr && panel->GetPlayerIndex() == 1;
    FlyToPanel(entry, panel, amount, multiplier);
    MakeText(entry, &gTextStyleHudMedium, right ? cUIText::ALIGN_RIGHT : cUIText::ALIGN_LEFT);
    mList.Add(entry, LIFETIME);
    return entry;
}
