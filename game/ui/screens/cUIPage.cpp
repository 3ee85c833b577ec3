/*
 * Gives a page its backdrop, title and footer prompt, and slides the two texts on and off in
 * opposite vertical directions. SetupScreenTitle initialises the screen and builds the texts,
 * after which the transition steps move both until each has reached its limit. Both directions
 * share the two speeds, where zero means that a slide has yet to start.
 */
#include "game/ui/screens/cUIPage.h"

#include <cmath>

#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUIDrawContext.h"

using VRDX::PVector4;

void cUIPage::Reset() {
    // The slide speeds are not touched here; MakePageTexts zeroes them.
    mActive = 0;
    mTransitionIn = 0;
    mTransitionOut = 0;
    mpElements = nullptr;
    mpChildren = nullptr;
    mpOwner = nullptr;
    mSecondImage.Reset();
    mTitle.Reset();
    mPrompt.Reset();
    mTallPrompt = 0;
}

void cUIPage::ReleaseResources() {
    cUIScreen::ReleaseResources();
    mPrompt.ReleaseResources();
    mTitle.ReleaseResources();
}

// The unnamed number is ignored. Init runs first because MakePageTexts adds to the screen's
// element list.
void cUIPage::SetupScreenTitle(cScreenManager* owner, const char16_t* title, uint32_t, bool showTitle,
                               bool showBackdrop) {
    cUIScreen::Init(owner, 0);
    MakePageTexts(title, showTitle, showBackdrop);
}

void cUIPage::MakePageTexts(const char16_t* title, bool showTitle, bool showBackdrop) {
    mTallPrompt = 0;
    if (showBackdrop) {
        // The shared white square, coloured black.
        mBackdrop.Create(PVector4(0.0f, 0.0f, 0.0f, 0.0f), PVector4(VIRTUAL_WIDTH, VIRTUAL_HEIGHT, 0.0f, 0.0f),
                         cUIDrawContext::Get().whiteSquare, 0, 0, 0);
        mBackdrop.SetColour(0.0f, 0.0f, 0.0f, 1.0f);
    }
    const bool titled = title != nullptr && showTitle;
    if (titled) {
        mTitle.Create(TEXT_X, OFF_TOP, title, &gTextStyleTitle, cUIText::ALIGN_CENTRE, 0.0f, false, false);
    }
    // Terminated before Create is handed the buffer, so the prompt starts empty instead of with
    // earlier words.
    mPromptBuffer[0] = 0;
    mPrompt.Create(TEXT_X, OFF_TOP, mPromptBuffer, &gTextStylePrompt, cUIText::ALIGN_CENTRE, 0.0f, false, true,
                   false, false, true);
    // The backdrop joins the list ahead of the title, so drawing in list order puts the title on
    // top.
    if (showBackdrop) {
        (void)AddElement(&mBackdrop);
    }
    if (titled) {
        (void)AddElement(&mTitle);
    }
    mSticks = cStickMemory();
    mTitleSpeed = 0.0f;
    mPromptSpeed = 0.0f;
}

// Copies the text, so the caller's string need not outlive the call. At most PROMPT_CAPACITY - 1
// units are kept, leaving room for the terminator; longer text is cut and null gives an empty
// prompt.
void cUIPage::SetFooterText(const char16_t* text) {
    int32_t n = 0;
    if (text != nullptr) {
        for (; n < PROMPT_CAPACITY - 1 && text[n] != 0; ++n) {
            mPromptBuffer[n] = text[n];
        }
    }
    mPromptBuffer[n] = 0;
    mPrompt.SetText(mPromptBuffer);
}

// Y grows downwards, so the subtraction lifts a tall prompt in proportion to its text size.
float cUIPage::GetPromptRestY() const {
    return mTallPrompt != 0 ? PROMPT_REST_Y - TALL_PROMPT_FACTOR * mPrompt.GetStyleSize() : PROMPT_REST_Y;
}

// Serves both directions, with the end positions and the flag passed in. Zeroing the speeds makes
// the next transition start at START_SPEED.
bool cUIPage::Arrive(bool childrenDone, uint8_t& transition, float titleY, float promptY) {
    mTitle.SetPositionPixels(TEXT_X, titleY);
    mPrompt.SetPositionPixels(TEXT_X, promptY);
    mTitleSpeed = 0.0f;
    mPromptSpeed = 0.0f;
    transition = childrenDone ? 0 : 1;
    return !childrenDone;
}

bool cUIPage::TransitionInStep(float dt) {
    const bool childrenDone = !cUIScreen::TransitionInStep(dt);
    if (mTitleSpeed == 0.0f) {
        mTitleSpeed = START_SPEED;
    }
    if (mPromptSpeed == 0.0f) {
        mPromptSpeed = START_SPEED;
    }
    const float restY = GetPromptRestY();
    float hy = mTitle.GetY();
    float fy = mPrompt.GetY();
    // Fractions are dropped: with a rest of 440.25, a prompt at 440.9 already counts as arrived.
    // Arrive then sets the exact position.
    if (std::trunc(hy) >= TITLE_REST_Y && std::trunc(fy) <= std::trunc(restY)) {
        return Arrive(childrenDone, mTransitionIn, TITLE_REST_Y, restY);
    }
    mTransitionIn = 1;
    mTitleSpeed = BrakeSlide(mTitleSpeed, TITLE_REST_Y - hy, BRAKING_DISTANCE, BRAKING, MIN_SPEED, dt);
    mPromptSpeed = BrakeSlide(mPromptSpeed, fy - restY, BRAKING_DISTANCE, BRAKING, MIN_SPEED, dt);
    hy += mTitleSpeed * dt;
    fy -= mPromptSpeed * dt;
    // Each text is held at its rest position, so the first to get there waits for the other.
    mTitle.SetPositionPixels(TEXT_X, hy > TITLE_REST_Y ? TITLE_REST_Y : hy);
    mPrompt.SetPositionPixels(TEXT_X, fy < restY ? restY : fy);
    return true;
}

bool cUIPage::TransitionOutStep(float dt) {
    const bool childrenDone = !cUIScreen::TransitionOutStep(dt);
    // Only a zero speed is replaced, so a page that turns to leave in the middle of a slide keeps
    // its present speed.
    if (mTitleSpeed == 0.0f) {
        mTitleSpeed = START_SPEED;
    }
    if (mPromptSpeed == 0.0f) {
        mPromptSpeed = START_SPEED;
    }
    float hy = mTitle.GetY();
    float fy = mPrompt.GetY();
    // Both texts must be off the screen before the transition can end.
    if (hy <= OFF_TOP && fy >= OFF_BOTTOM) {
        return Arrive(childrenDone, mTransitionOut, OFF_TOP, OFF_BOTTOM);
    }
    mTransitionOut = 1;
    // The speeds are not braked on the way out; the limits below stop the texts instead.
    hy -= mTitleSpeed * dt;
    fy += mPromptSpeed * dt;
    mTitle.SetPositionPixels(TEXT_X, hy < OFF_TOP ? OFF_TOP : hy);
    mPrompt.SetPositionPixels(TEXT_X, fy > OFF_BOTTOM ? OFF_BOTTOM : fy);
    return true;
}
