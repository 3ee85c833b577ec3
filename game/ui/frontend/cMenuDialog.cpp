/*
 * Runs a modal question or notice from a fixed set of elements that Init creates once and Show
 * reuses for each opening. Show records the mode and the starting choice, reveals the matching
 * buttons and sets the texts. Left and right then change the choice, and confirm or back closes
 * the dialog and sends the answer to the owner. mMode and mChoice carry the state between these
 * calls.
 */
#include "game/ui/frontend/cMenuDialog.h"

#include "game/core/screens/cScreenManager.h"
#include "game/ui/cUIResources.h"
#include "game/ui/elements/cTextStyle.h"

namespace {

// The message and the prompt until Show fills them.
const char16_t PLACEHOLDER[] = u"";

// Spans x from -50 to 690 and y from -50 to 530, so its middle is at x 320, the same centre line
// as the message. The two choices stand 80 to either side of it.
constexpr float BACKDROP_X = -50.0f;            // virtual pixels: the screen and a margin
constexpr float BACKDROP_Y = -50.0f;
constexpr float BACKDROP_WIDTH = 740.0f;
constexpr float BACKDROP_HEIGHT = 580.0f;
constexpr float CENTRE_X = 320.0f;
constexpr float MESSAGE_Y = 120.0f;
constexpr float BUTTON_Y = 240.0f;
constexpr float CHOICE_A_X = 240.0f;
constexpr float CHOICE_B_X = 400.0f;
constexpr float PROMPT_Y = 440.0f;

// A centred text with button icons from the menu atlas (small or large).
void CreateText(cUIText& text, float x, float y, const char16_t* words, cTextStyle* style, bool largeIcons,
                bool visible) {
    text.Create(x, y, words, style, cUIText::ALIGN_CENTRE, 0.0f, false, true, false, largeIcons, true);
    text.SetVisible(visible);
}

} // namespace

// Falls back to the placeholder when the owner, its context or the string is missing, so callers
// can pass the result on without a null check.
const char16_t* cMenuDialog::String(uint32_t index) const {
    const char16_t* text = nullptr;
    if (mpOwner != nullptr && mpOwner->GetBinding().context != nullptr) {
        text = mpOwner->GetBinding().context->GetString(index);
    }
    return text != nullptr ? text : PLACEHOLDER;
}

void cMenuDialog::Reset() {
    cUIScreen::Reset();
    mBackdrop.Reset();
    mMessage.Reset();
    mSingle.Reset();
    mChoiceA.Reset();
    mChoiceB.Reset();
    mPrompt.Reset();
    mMode = MODE_SINGLE;
    mChoice = 0;
    SetVisible(false);
}

void cMenuDialog::Init(cScreenManager* owner, uintptr_t parameter) {
    cUIScreen::Init(owner, parameter);
    // The reference is resolved at this point only, so the texture has to be loaded before Init
    // for the backdrop to receive it.
    VRDX::PTexture* texture = mpBackdropTexture != nullptr ? mpBackdropTexture->Get() : nullptr;
    mBackdrop.Create(VRDX::PVector4(BACKDROP_X, BACKDROP_Y, 0.0f, 0.0f),
                     VRDX::PVector4(BACKDROP_WIDTH, BACKDROP_HEIGHT, 0.0f, 0.0f), texture, 0, 0, 0);
    mBackdrop.SetAlpha(BACKDROP_ALPHA);
    mBackdrop.SetVisible(true);
    // The message and prompt are visible in every mode; the three buttons start hidden and Show
    // reveals those it needs.
    CreateText(mMessage, CENTRE_X, MESSAGE_Y, PLACEHOLDER, &gTextStyleMenu, false, true);
    CreateText(mSingle, CENTRE_X, BUTTON_Y, String(TEXT_SINGLE), &gTextStyleMenuHighlight, false, false);
    CreateText(mChoiceA, CHOICE_A_X, BUTTON_Y, String(TEXT_CHOICE_A), &gTextStyleMenuHighlight, false, false);
    CreateText(mChoiceB, CHOICE_B_X, BUTTON_Y, String(TEXT_CHOICE_B), &gTextStyleMenu, false, false);
    CreateText(mPrompt, CENTRE_X, PROMPT_Y, PLACEHOLDER, &gTextStylePrompt, true, true);
    AddElement(&mBackdrop);
    AddElement(&mMessage);
    AddElement(&mSingle);
    AddElement(&mChoiceA);
    AddElement(&mChoiceB);
    AddElement(&mPrompt);
    SetVisible(false);
}

void cMenuDialog::Show(const char16_t* text, int32_t mode) {
    SetVisible(true);
    // Taken before mode is folded into MODE_CHOICE. From then on only the starting choice differs,
    // so OnConfirm and OnBack need no case for the safe mode and GetMode reports 1 for it.
    const bool safe = mode == MODE_CHOICE_SAFE;
    mode = safe ? MODE_CHOICE : mode;
    mMode = mode;
    // An earlier opening may have used the other mode, so all buttons are hidden before the right
    // ones are shown.
    mSingle.SetVisible(false);
    SetActive(true);
    mChoiceA.SetVisible(false);
    mChoiceB.SetVisible(false);
    mMessage.SetText(text != nullptr ? text : PLACEHOLDER);
    mChoice = safe ? 1 : 0;
    if (mode == MODE_CHOICE) {
        mChoiceA.SetVisible(true);
        mChoiceB.SetVisible(true);
        mPrompt.SetText(String(TEXT_PROMPT_CHOICE));
    } else if (mode == MODE_SINGLE) {
        mSingle.SetVisible(true);
        mPrompt.SetText(String(TEXT_PROMPT_SINGLE));
    }
    RefreshOptions();
}

void cMenuDialog::RefreshOptions() {
    if (mChoice == 0) {
        mChoiceA.SetStyle(&gTextStyleMenuHighlight);
        mChoiceB.SetStyle(&gTextStyleMenu);
    } else if (mChoice == 1) {
        mChoiceA.SetStyle(&gTextStyleMenu);
        mChoiceB.SetStyle(&gTextStyleMenuHighlight);
    }
}

void cMenuDialog::OnLeft() {
    // Stops at the ends instead of wrapping: from 1 it moves to 0 with a sound, while at 0 the
    // test sees -1 and leaves the choice alone.
    if (mChoice - 1 < 0) {
        mChoice = 0;
    } else {
        --mChoice;
        Context().PlaySound("MenuMove");
    }
    RefreshOptions();
}

void cMenuDialog::OnRight() {
    if (mChoice + 1 >= 2) {
        mChoice = 1;
    } else {
        ++mChoice;
        Context().PlaySound("MenuMove");
    }
    RefreshOptions();
}

void cMenuDialog::Close() {
    SetVisible(false);
    SetActive(false);
}

void cMenuDialog::OnConfirm() {
    Context().PlaySound("MenuConfirm");
    if (mMode == MODE_SINGLE) {
        // Closing comes before the answer is sent, so a receiver that opens this dialog again in
        // reply does not have it hidden afterwards. Close leaves mChoice untouched, which the
        // choice branch still reads.
        Close();
        Send(cScreenMessages::MSG_DIALOG_ACKNOWLEDGED, 0);
    } else if (mMode == MODE_CHOICE) {
        Close();
        Send(mChoice == 0 ? cScreenMessages::MSG_DIALOG_CHOICE_A : cScreenMessages::MSG_DIALOG_CHOICE_B, 0);
    }
}

void cMenuDialog::OnBack() {
    if (mMode != MODE_CHOICE) {
        return;
    }
    Close();
    Context().PlaySound("MenuBack");
    // Back always gives the second answer, even with the first choice highlighted.
    Send(cScreenMessages::MSG_DIALOG_CHOICE_B, 0);
}
