/*
 * Plays a timed sequence: a first picture, a second one, then a logo with a line of text. mStep
 * names the running step and mTimer counts its seconds, back at 0 with each change; Update moves
 * both, and once mStep is STEP_DONE it only runs the base update and the texture search. The
 * pictures may start without textures, as the search is repeated each frame for those still
 * missing. The change from the second step to the third also waits for the global resources.
 */
#include "game/ui/frontend/cSplashScreen.h"

#include "game/ui/cUIImageLists.h"
#include "game/ui/cUIResources.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/frontend/cFrontEndReach.h"

using VRDX::PVector4;

namespace {

// A fade's alpha kept within 0 and 1 (a timer past its step's end leaves the picture faded out).
float SplashAlpha(float alpha) { return alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha; }

// The second splash's and the logo's fade: in over the first second, out over the last.
float SplashFade(float timer) {
    if (timer < cSplashScreen::FADE_TIME) {
        // The seconds serve directly as alpha, which works because the fade lasts one second: 0.25
        // after 0.25 s, and 0.25 again 0.25 s before the end.
        return timer;
    }
    return timer > cSplashScreen::STEP_TIME - cSplashScreen::FADE_TIME ? cSplashScreen::STEP_TIME - timer : 1.0f;
}

} // namespace

void cSplashScreen::Reset() {
    cUIScreen::Reset();
    mTextLine.Reset();
    mLogo.Reset();
    mFirstSplash.Reset();
    mSecondSplash.Reset();
    mStep = 0;
    mTimer = 0.0f;
}

void cSplashScreen::Init(cScreenManager* owner, uintptr_t parameter) {
    cUIScreen::Init(owner, parameter);
    const PVector4 centre(VIRTUAL_WIDTH / 2.0f, VIRTUAL_HEIGHT / 2.0f, 0.0f, 0.0f);
    const PVector4 fullScreen(VIRTUAL_WIDTH, VIRTUAL_HEIGHT, 0.0f, 0.0f);
    mFirstSplash.Create(centre, fullScreen, nullptr, 0, 1, 0);
    mSecondSplash.Create(centre, fullScreen, nullptr, 0, 1, 0);
    mTextLine.Create(320.0f, 288.0f, u"", &gTextStylePrompt, cUIText::ALIGN_CENTRE, 0.0f, false, false);
    mLogo.Create(PVector4(320.0f, 144.0f, 0.0f, 0.0f), PVector4(150.0f, 150.0f, 0.0f, 0.0f), nullptr, 0, 1, 0);
    mFirstSplash.SetVisible(true);
    mSecondSplash.SetVisible(false);
    mTextLine.SetVisible(false);
    mLogo.SetVisible(false);
    (void)AddElement(&mFirstSplash);
    (void)AddElement(&mSecondSplash);
    (void)AddElement(&mTextLine);
    (void)AddElement(&mLogo);
    FindTextures();
    SetVisible(true);
    SetActive(true);
    mStep = 0;
    mTimer = 0.0f;
}

void cSplashScreen::FindTextures() {
    if (mpResources == nullptr) {
        return;
    }
    struct {
        cUIImage* image;
        const char* file;
    } const pictures[] = {{&mFirstSplash, FIRST_SPLASH}, {&mSecondSplash, SECOND_SPLASH}, {&mLogo, LOGO}};
    for (const auto& picture : pictures) {
        // Only pictures still without a texture are looked up, which keeps the call in every
        // Update small.
        if (picture.image->GetTexture() == nullptr) {
            if (VRDX::PTexture* texture = mpResources->FindTexture(UI_LIST_STARTUP, picture.file)) {
                picture.image->SetTexture(texture, 1.0f, 1.0f);
            }
        }
    }
}

bool cSplashScreen::GlobalResourcesLoaded() const {
    cScreenContext* context = FrontEndReach::Context(mpOwner);
    // Without a context there is no load state to wait for, so the sequence goes on.
    return context == nullptr || context->GetGlobalLoadState() > LOADED_STATE;
}

void cSplashScreen::SetFadedAlpha(float alpha) {
    alpha = SplashAlpha(alpha);
    if (mStep == 1) {
        mSecondSplash.SetAlpha(alpha);
    } else {
        mLogo.SetAlpha(alpha);
        mTextLine.SetAlpha(alpha);
    }
}

void cSplashScreen::Update(float dt) {
    cUIScreen::Update(dt);
    FindTextures();
    // Each step first asks whether it is over, then moves its timer.
    switch (mStep) {
    case 0:
        if (mTimer >= STEP_TIME) {
            mFirstSplash.SetVisible(false);
            // Alpha goes to 0 before the picture becomes visible, so it does not appear at full
            // strength for a frame.
            mSecondSplash.SetAlpha(0.0f);
            mSecondSplash.SetVisible(true);
            mTimer = 0.0f;
            mStep = 1;
            break;
        }
        mTimer += dt;
        if (mTimer > STEP_TIME - FADE_TIME) {
            mFirstSplash.SetAlpha(SplashAlpha(STEP_TIME - mTimer));
        }
        break;
    case 1:
        // While loading lasts, the timer stands still at or just past STEP_TIME; 0.02 s over gives
        // -0.02, clamped to 0, so the screen waits faded out.
        if (mTimer >= STEP_TIME && GlobalResourcesLoaded()) {
            mSecondSplash.SetVisible(false);
            mTimer = 0.0f;
            mStep = 2;
            // The words are fetched only after the load test has passed; until then the line holds
            // the empty text from Init.
            mTextLine.SetText(FrontEndReach::String(mpOwner, TEXT_LINE));
            mTextLine.SetAlpha(0.0f);
            mTextLine.SetVisible(true);
            mLogo.SetAlpha(0.0f);
            mLogo.SetVisible(true);
            break;
        }
        if (mTimer < STEP_TIME) {
            mTimer += dt;
        }
        SetFadedAlpha(SplashFade(mTimer));
        break;
    case 2:
        if (mTimer >= STEP_TIME) {
            mLogo.SetVisible(false);
            mTextLine.SetVisible(false);
            mTimer = 0.0f;
            mStep = STEP_DONE;
            break;
        }
        mTimer += dt;
        SetFadedAlpha(SplashFade(mTimer));
        break;
    default:
        break;
    }
}
