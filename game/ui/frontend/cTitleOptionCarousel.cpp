/*
 * Shows one of several pictures stacked at the same spot and flashes in the new one at each step.
 * Init makes them all hidden; TransitionInStep reveals the one mpCurrent points to, and
 * TransitionOutStep hides it again. mOption and mpCurrent change together in Step, and Update
 * keeps looking for textures still missing.
 */
#include "game/ui/frontend/cTitleOptionCarousel.h"

#include "game/ui/cUIImageLists.h"
#include "game/ui/cUIResources.h"

using VRDX::PVector4;

// No list loads pictures of their own for the panel: it shows images the common list already has.
const char* const cTitleOptionCarousel::PICTURES[PICTURE_COUNT] = {"controller.dds", "keyboard&mouse.dds",
                                                                   "alarm_clock.dds", "game_over.dds"};

void cTitleOptionCarousel::Init(cScreenManager* owner, uintptr_t parameter) {
    cUIScreen::Init(owner, parameter);
    for (cUIImage& picture : mPictures) {
        picture.Create(PVector4(320.0f, 335.0f, 0.0f, 0.0f), PVector4(153.6f, 76.8f, 0.0f, 0.0f), nullptr, 0, 1, 0);
        picture.SetFlashAmount(1.0f);
        picture.SetVisible(false);
        (void)AddElement(&picture);
    }
    FindTextures();
    mOption = FIRST_OPTION;
    mpCurrent = &mPictures[mOption];
}

void cTitleOptionCarousel::FindTextures() {
    // Without resources the loop does nothing. Pictures that already have a texture are skipped,
    // so repeated calls only look up what is missing.
    for (int32_t i = 0; mpResources != nullptr && i < PICTURE_COUNT; ++i) {
        if (mPictures[i].GetTexture() == nullptr) {
            if (VRDX::PTexture* texture = mpResources->FindTexture(UI_LIST_COMMON, PICTURES[i])) {
                mPictures[i].SetTexture(texture, 1.0f, 1.0f);
            }
        }
    }
}

void cTitleOptionCarousel::Step(int32_t by) {
    Context().PlaySound("MenuMove");
    // OPTION_COUNT is added first because % of a negative number is not positive in C++: left from
    // 0 gives (0 - 1 + 3) % 3 = 2, right from 2 gives 6 % 3 = 0.
    mOption = (mOption + by + OPTION_COUNT) % OPTION_COUNT;
    if (mpCurrent != nullptr) {
        mpCurrent->SetVisible(false);
        // The outgoing picture goes back to full flash, even if its own was cut short, so that it
        // flashes in again when next chosen.
        mpCurrent->SetFlashAmount(1.0f);
    }
    BeginTransitionIn();
    mpCurrent = &mPictures[mOption];
    // Sent last, so a receiver that asks for the option or picture gets the new one.
    Send(cScreenMessages::MSG_OPTION_CHANGED, 0);
}

void cTitleOptionCarousel::Update(float dt) {
    cUIScreen::Update(dt);
    FindTextures();
    if (mTransitionIn != 0) {
        (void)TransitionInStep(dt);
    }
}

bool cTitleOptionCarousel::TransitionInStep(float dt) {
    (void)cUIScreen::TransitionInStep(dt);
    if (mpCurrent == nullptr) {
        mTransitionIn = 0;
        return false;
    }
    mpCurrent->SetVisible(true);
    float flash = mpCurrent->GetFlashAmount();
    if (flash > 0.0f) {
        flash -= FLASH_FALL * dt;
    }
    // The fall can overshoot, so the amount is set to exactly 0. With steps of 0.1 s it goes 1,
    // 0.7, 0.4, 0.1 and ends on the fourth call.
    if (flash <= 0.0f) {
        mpCurrent->SetFlashAmount(0.0f);
        mTransitionIn = 0;
        return false;
    }
    mpCurrent->SetFlashAmount(flash);
    mTransitionIn = 1;
    return true;
}

// The picture vanishes at the first call, while the return value still follows the base screen's
// own transition.
bool cTitleOptionCarousel::TransitionOutStep(float dt) {
    const bool moving = cUIScreen::TransitionOutStep(dt);
    if (mpCurrent != nullptr) {
        mpCurrent->SetVisible(false);
    }
    return moving;
}
