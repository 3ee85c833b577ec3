/*
 * Writes a number of seconds as text and shows it in one of two layouts. Setup picks the layout
 * once from the players mode, a clock image or a label with the timer; the widget left out is not
 * created, yet is registered and updated like the others. SetTime rewrites the buffer and chooses
 * the timer's style, and Render draws by the stored layout flag if IsShown allows it. Call Setup
 * before SetTime, since it puts the starting text in the buffer.
 */
#include "game/ui/hud/cHudLabelPanel.h"

#include <cstdio>

#include "game/ui/cUIImageLists.h"
#include "game/ui/cUITweakables.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUILayoutEditor.h"
#include "game/ui/hud/cHudPanelContext.h"

using VRDX::PVector4;

namespace {

// The common list's clock (the front end's copy is gone during play).
constexpr int32_t CLOCK_ROW = UIImageRow("alarm_clock.dds", 1);
// Texture answers null for a negative row, so without this check a wrong name would only show in
// play, as a clock without its image.
static_assert(CLOCK_ROW >= 0, "the clock is an image of the common list");

// The last seconds of timed play shown in the combo style.
constexpr float CLOCK_WARNING_SECONDS = 30.0f;

} // namespace

cHudLabelPanel::cHudLabelPanel() {
    mClock.Reset();
    mLabel.Reset();
    mTimer.Reset();
}

void cHudLabelPanel::Setup(const cHudPanelContext* context) {
    mpContext = context;
    // Kept so that Render draws the widgets created here, whatever the settings say later.
    mTwoPlayer = context != nullptr && context->IsTwoPlayer() ? 1 : 0;
    (void)HudPanels::CopyAscii(mBuffer, TEXT_UNITS, "00:00");
    if (mTwoPlayer == 0) {
        const bool raised =
            tweak::bIsTimedTutorial.GetBool() || (context != nullptr && context->GameMode() == GAME_MODE_SURVIVAL);
        // A smaller y is higher on the screen: the clock goes from 364 to 334 and the timer from
        // 373 to 343, keeping their offset.
        const float lift = raised ? 30.0f : 0.0f;
        mClock.Create(PVector4(54.0f, 364.0f - lift, 0.0f, 0.0f), PVector4(40.0f, 40.0f, 0.0f, 0.0f),
                      context != nullptr ? context->Texture(CLOCK_ROW) : nullptr, 1, 0, 0);
        // Mirrored left to right.
        mClock.SetCornerUV(1.0f, 0.0f, 0);
        mClock.SetCornerUV(1.0f, 1.0f, 1);
        mClock.SetCornerUV(0.0f, 0.0f, 2);
        mClock.SetCornerUV(0.0f, 1.0f, 3);
        mTimer.Create(94.0f, 373.0f - lift, mBuffer, &gTextStyleMenu, 0, 0.0f, false, false, false, true);
    } else {
        // Null without a host or a text; Create below gets an empty string in its place.
        const char16_t* label =
            context != nullptr && context->host != nullptr ? context->host->GetString(LABEL_TEXT) : nullptr;
        mLabel.Create(320.0f, 390.0f, label != nullptr ? label : u"", &gTextStyleHudTimer, 2, 0.0f, false, false, false,
                      true);
        // One text size below the label, so the timer follows when the style's size changes.
        mTimer.Create(320.0f, 390.0f + gTextStyleHudTimer.GetSize(), mBuffer, &gTextStyleHudTimer, 2, 0.0f, false, false,
                      false, true);
    }
    if (context != nullptr) {
        context->Register(&mClock, u"Clock Image", cUILayoutEditor::KIND_IMAGE);
        context->Register(&mLabel, u"Time Text", cUILayoutEditor::KIND_ELEMENT);
        context->Register(&mTimer, u"Timer", cUILayoutEditor::KIND_ELEMENT);
    }
}

void cHudLabelPanel::SetTime(float seconds) {
    // 125.9 is cut to 125, which gives 125 / 60 = 2 and 125 % 60 = 5, so "02:05". There is no
    // hours field: 6000 reads "100:00".
    const int32_t whole = HudPanels::ClampToInt(seconds);
    char ascii[TEXT_UNITS];
    (void)std::snprintf(ascii, sizeof(ascii), "%.2d:%.2d", whole / 60, whole % 60);
    (void)HudPanels::CopyAscii(mBuffer, TEXT_UNITS, ascii);
    const bool survival = mpContext != nullptr && mpContext->GameMode() == GAME_MODE_SURVIVAL;
    // Tests the uncut seconds: 30.5 reads "00:30" yet keeps the menu style, while 30.0 switches.
    // Survival is the only mode ruled out, so zombie-pen play switches as well.
    const bool warning = !tweak::bIsTimedTutorialStarted.GetBool() && seconds <= CLOCK_WARNING_SECONDS && !survival;
    mTimer.SetStyle(warning ? &gTextStyleCombo : &gTextStyleMenu);
}

void cHudLabelPanel::Update(float dt) {
    mClock.Update(dt);
    mLabel.Update(dt);
    mTimer.Update(dt);
}

bool cHudLabelPanel::IsShown() const {
    const int32_t mode = mpContext != nullptr ? mpContext->GameMode() : GAME_MODE_FREE;
    // Not the tweakable that lifts the layout in Setup: that one is bIsTimedTutorial, while this
    // one turns the panel on in whatever mode is set.
    return tweak::bIsTimedTutorialStarted.GetBool() || mode == GAME_MODE_TIMED || mode == GAME_MODE_SURVIVAL ||
           mode == GAME_MODE_PEN;
}

void cHudLabelPanel::Render() {
    if (!IsShown()) {
        return;
    }
    if (mTwoPlayer == 0) {
        mClock.Render();
    } else {
        mLabel.Render();
    }
    mTimer.Render();
}

void cHudLabelPanel::Reset() {
    mClock.Reset();
    mLabel.Reset();
    mTimer.Reset();
}

void cHudLabelPanel::ReleaseResources() {
    mClock.ReleaseResources();
    mLabel.ReleaseResources();
    mTimer.ReleaseResources();
}

void cHudLabelPanel::Refresh() {
    mClock.Refresh();
    mLabel.Refresh();
    mTimer.Refresh();
}
