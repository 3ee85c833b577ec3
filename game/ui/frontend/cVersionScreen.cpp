/*
 * Builds the title page and drives its logo fade. Init lays out the logo, the prompt row and the
 * carousel, and the transition steps then move one shared alpha, the fourth entry of mLogoColour,
 * between 0 and 1. Update runs alongside them, fetching a logo texture that was not there at Init
 * and keeping the prompt pulsing. Leaving the page is done by message: a confirm or a permitted
 * left press sends a jump with the address of a group id.
 */
#include "game/ui/frontend/cVersionScreen.h"

#include <cstdio>

#include "game/core/services/cRecordStates.h"
#include "game/ui/cUIImageLists.h"
#include "game/ui/cUIResources.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/frontend/cFrontEndReach.h"

using VRDX::PVector4;

namespace {

// When this file was compiled: the program's build date and time.
constexpr const char* TITLE_BUILD_DATE = __DATE__;
constexpr const char* TITLE_BUILD_TIME = __TIME__;

} // namespace

// The pointer is kept, not owned, and Init and Update both read it, so the resources must outlive
// the page's use of them. Null is accepted: the logo then stays without a texture.
void cVersionScreen::SetResources(const cUIResources* resources) {
    mpResources = resources;
    mCarousel.SetResources(resources);
}

void cVersionScreen::Reset() {
    cUIPage::Reset();
    mPromptList.Reset();
    mPromptRow.Reset();
}

void cVersionScreen::Init(cScreenManager* owner, uintptr_t parameter) {
    // The page's own title and footer are not used here.
    cUIScreen::Init(owner, parameter);
    cScreenContext* context = FrontEndReach::Context(owner);
    // Pad control needs both a pad present and a context to ask; if either is missing the ordinary
    // prompt is chosen.
    const bool padControl = Context().IsPadPresent() && context != nullptr &&
                            context->GetControlType() == PAD_CONTROL;
    const char16_t* prompt = FrontEndReach::String(owner, padControl ? PAD_PROMPT_TEXT : PROMPT_TEXT);

    VRDX::PTexture* logo = mpResources != nullptr ? mpResources->FindTexture(UI_LIST_STARTUP, LOGO) : nullptr;
    mLogo.Create(PVector4(320.0f, 192.0f, 0.0f, 0.0f), PVector4(300.0f, 300.0f, 0.0f, 0.0f), logo, 0, 1, 0);
    mLogoColour[0] = mLogoColour[1] = mLogoColour[2] = 1.0f;
    // Goes through the setter so that the image and mLogoColour agree; TransitionInStep continues
    // from this 0.
    SetLogoAlpha(0.0f);

    mPromptList.Setup(owner, false);
    mPromptDesc.text = prompt;
    mPromptDesc.messageId = cScreenMessages::MSG_JUMP;
    mPromptDesc.messageParam = (uintptr_t)&cScreenManager::GROUP_IDS[cScreenManager::ROW_MAIN_MENU];
    mPromptDesc.locked = 0;
    mPromptList.SetItem(&mPromptRow, &mPromptDesc);
    // The x that the list reports after its setup is kept and only y is replaced.
    const PVector4 at = mPromptList.GetPositionPixels();
    mPromptList.SetPositionPixels(PVector4(at.x, LIST_Y, 0.0f, 0.0f));

    mBuildBuffer[0] = 0;
    if (FrontEndReach::DeveloperFlag(owner, cScreenBinding::DEVELOPER_BUILD)) {
        char built[BUILD_TEXT_CAPACITY];
        const int written = std::snprintf(built, sizeof(built), "Built %s %s", TITLE_BUILD_DATE, TITLE_BUILD_TIME);
        // snprintf returns the length it wanted, which can exceed the buffer, so the second bound
        // matters: for 200 the last character copied is index 126 and the end mark lands on 127. A
        // negative result copies nothing and leaves the text empty.
        for (int i = 0; i < written && i < BUILD_TEXT_CAPACITY - 1; ++i) {
            mBuildBuffer[i] = (char16_t)(unsigned char)built[i];
            mBuildBuffer[i + 1] = 0;
        }
        mBuildText.Create(20.0f, 440.0f, mBuildBuffer, &gTextStylePrompt, cUIText::ALIGN_LEFT, 0.0f, false, false);
        mBuildText.SetVisible(true);
        (void)AddElement(&mBuildText);
    }

    AddChild(&mPromptList);
    mPromptList.SetActive(true);
    (void)AddElement(&mLogo);
    mLogo.SetVisible(true);
    mCarousel.Init(owner, parameter);
    AddChild(&mCarousel);
    mCarousel.SetActive(true);
}

// Membership of the element list is tested first, because Init adds the text only under the
// developer build flag.
bool cVersionScreen::IsBuildTextShown() const {
    for (const cUIElement* element = mpElements; element != nullptr; element = element->GetNext()) {
        if (element == &mBuildText) {
            return mBuildText.IsVisible();
        }
    }
    return false;
}

void cVersionScreen::SetLogoAlpha(float alpha) {
    mLogoColour[3] = alpha;
    mLogo.SetColour(mLogoColour[0], mLogoColour[1], mLogoColour[2], mLogoColour[3]);
}

void cVersionScreen::HoldBlur() const {
    if (cPostControls* post = FrontEndReach::PostControls(mpOwner)) {
        post->blurParameter = 0.0f;
    }
}

void cVersionScreen::Update(float dt) {
    cUIScreen::Update(dt);
    // Retried each frame until the lookup succeeds, so pictures loaded after Init still appear.
    if (mLogo.GetTexture() == nullptr && mpResources != nullptr) {
        if (VRDX::PTexture* logo = mpResources->FindTexture(UI_LIST_STARTUP, LOGO)) {
            mLogo.SetTexture(logo, 1.0f, 1.0f);
        }
    }
    // The prompt pulses for as long as the page is shown.
    if (!mPromptRow.IsPulsing()) {
        mPromptRow.StartFade(PROMPT_FADE);
    }
}

bool cVersionScreen::TransitionInStep(float dt) {
    HoldBlur();
    const bool pageMoving = cUIPage::TransitionInStep(dt);
    HoldBlur();
    bool moving = pageMoving;
    // With dt 0.1 the alpha goes 0.3, 0.6, 0.9, then is clamped to 1. The step that reaches 1
    // still reports moving, so the end is reported on the next call at the earliest.
    if (mLogoColour[3] < 1.0f) {
        const float alpha = mLogoColour[3] + LOGO_FADE * dt;
        SetLogoAlpha(alpha < 1.0f ? alpha : 1.0f);
        moving = true;
    } else {
        SetLogoAlpha(1.0f);
    }
    mTransitionIn = moving ? 1 : 0;
    return moving;
}

bool cVersionScreen::TransitionOutStep(float dt) {
    HoldBlur();
    const bool pageMoving = cUIPage::TransitionOutStep(dt);
    bool moving = pageMoving;
    // The mirror of the fade in: with dt 0.25 the alpha goes from 1 to 0.25, then is clamped to 0,
    // and a third call leaves it alone.
    if (mLogoColour[3] > 0.0f) {
        const float alpha = mLogoColour[3] - LOGO_FADE * dt;
        SetLogoAlpha(alpha > 0.0f ? alpha : 0.0f);
        moving = true;
    }
    mTransitionOut = moving ? 1 : 0;
    return moving;
}

void cVersionScreen::OnConfirm() {
    Send(cScreenMessages::MSG_JUMP, (uintptr_t)&cScreenManager::GROUP_IDS[cScreenManager::ROW_MAIN_MENU]);
}

void cVersionScreen::OnLeft() {
    if (FrontEndReach::DeveloperFlag(mpOwner, cScreenBinding::DEVELOPER_LEVEL_SELECT)) {
        Send(cScreenMessages::MSG_JUMP, (uintptr_t)&cScreenManager::GROUP_IDS[cScreenManager::ROW_DEBUG_LEVEL_SELECT]);
    }
}
