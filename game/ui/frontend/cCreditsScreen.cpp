/*
 * Scrolls a column of text upwards and starts it over once its last slot leaves the top. Init
 * fills the slots and sets mLineCount only on finding the end mark; Update moves that many slots,
 * takes each line's alpha from FadeAlpha and uses PlaceAtStart to restart them.
 */
#include "game/ui/frontend/cCreditsScreen.h"

#include "game/ui/cUITweakables.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/frontend/cFrontEndReach.h"

namespace {

// Equal only if both strings end together: "/END" against "/ENDCREDITS" stops at 0 versus 'C' and
// gives false. Neither pointer may be null.
bool SameCreditText(const char16_t* text, const char16_t* mark) {
    for (; *text != 0 && *text == *mark; ++text, ++mark) {
    }
    return *text == *mark;
}

} // namespace

void cCreditsScreen::Reset() {
    cUIScreen::Reset();
    for (cUIText& line : mLines) {
        line.Reset();
    }
    mLineCount = 0;
}

void cCreditsScreen::PlaceAtStart(int32_t i) {
    mLines[i].SetPositionPixels(tweak::kfCreditStartX.GetFloat(),
                                tweak::kfCreditStartY.GetFloat() + (float)i * tweak::kfCreditLineSpacing.GetFloat());
}

void cCreditsScreen::Init(cScreenManager* owner, uintptr_t parameter) {
    cUISlideScreen::Init(owner, parameter);
    mLineCount = 0;
    cScreenContext* context = FrontEndReach::Context(owner);
    for (int32_t i = 0; i < LINE_CAPACITY; ++i) {
        const char16_t* text = context != nullptr ? context->GetString(cCreditsTable::TEXTS[i]) : nullptr;
        if (text != nullptr && SameCreditText(text, END_MARK_TEXT)) {
            // The end mark: no line of its own, a slot that scrolls with the others.
            mLineCount = i + 1;
            // The slot is never created as text, yet needs a position because Update reads its y
            // to time the restart.
            mLines[i].SetVisible(false);
            PlaceAtStart(i);
            break;
        }
        // A number the table lacks shows as a blank line, as an empty line does.
        if (text == nullptr || SameCreditText(text, EMPTY_LINE_TEXT)) {
            text = BLANK;
        }
        mLines[i].Create(tweak::kfCreditStartX.GetFloat(),
                         tweak::kfCreditStartY.GetFloat() + (float)i * tweak::kfCreditLineSpacing.GetFloat(), text,
                         &gTextStylePrompt, cUIText::ALIGN_CENTRE, 0.0f, false, false);
        mLines[i].SetAlpha(0.0f);
        (void)AddElement(&mLines[i]);
    }
}

// Since y falls as a line rises, the tests run from the bottom of the screen up. With a lower
// start of 400 and stop of 300, y 325 gives 1 - 25/100 = 0.75; the upper fade runs from 1 down to
// 0 likewise.
float cCreditsScreen::FadeAlpha(float y, float alpha) {
    const float lowerStart = tweak::kfLowerAlphaStartY.GetFloat();
    const float lowerStop = tweak::kfLowerAlphaStopY.GetFloat();
    const float upperStart = tweak::kfUpperAlphaStartY.GetFloat();
    const float upperStop = tweak::kfUpperAlphaStopY.GetFloat();
    if (y > lowerStart) {
        return alpha;
    }
    if (y >= lowerStop) {
        return 1.0f - (y - lowerStop) / (lowerStart - lowerStop);
    }
    if (y > upperStart) {
        return 1.0f;
    }
    if (y >= upperStop) {
        return (y - upperStop) / (upperStart - upperStop);
    }
    return 0.0f;
}

void cCreditsScreen::Update(float dt) {
    cUIScreen::Update(dt);
    const float step = tweak::kfCreditScrollSpeed.GetFloat() * dt;
    for (int32_t i = 0; i < mLineCount; ++i) {
        cUIText& line = mLines[i];
        const float y = line.GetY() - step;
        line.SetPositionPixels(line.GetX(), y);
        line.SetAlpha(FadeAlpha(y, line.GetAlpha()));
    }
    // The count test keeps the index from becoming -1 when no end mark was found.
    if (mLineCount > 0 && mLines[mLineCount - 1].GetY() < 0.0f) {
        for (int32_t i = 0; i < mLineCount; ++i) {
            PlaceAtStart(i);
        }
    }
}
