/*
 * Runs a timed medal image: Init creates it, Show starts the clock, Update ends it and Render
 * draws it meanwhile.
 */
#include "game/ui/hud/cMedalPopup.h"

#include "game/ui/cUIImageLists.h"
#include "game/ui/cUIResources.h"
#include "game/ui/cUITweakables.h"

using VRDX::PVector4;

void cMedalPopup::Init(const cUIResources* resources, cUIScreenContext context) {
    mpResources = resources;
    mContext = context;
    const float width = tweak::kfMedalSizeX.GetFloat();
    VRDX::PTexture* bronze = resources != nullptr ? resources->GetTexture(UIImage::MEDALS[0]) : nullptr;
    // Subtracting the width keeps the right edge at RIGHT_EDGE_X whatever the tweakable size.
    mImage.Create(PVector4(RIGHT_EDGE_X - width, TOP_Y, 0.0f, 0.0f),
                  PVector4(width, tweak::kfMedalSizeY.GetFloat(), 0.0f, 0.0f), bronze, 1, 1, 1);
    mCreated = 1;
    mImage.SetDisabled(1);
}

void cMedalPopup::Show(int32_t medal) {
    mContext.PlaySound("MedalUnlock");
    mTime = 0.0f;
    mActive = 1;
    if (medal >= 1 && medal <= 4 && mpResources != nullptr) {
        mImage.SetTexture(mpResources->GetTexture(UIImage::MEDALS[medal - 1]), 1.0f, 1.0f);
    }
}

void cMedalPopup::Update(float dt) {
    if (mActive == 0) {
        return;
    }
    // The limit is tested before dt is added, so the pop-up goes on the update after the one that
    // reaches it.
    if (mTime < tweak::kfDisplayTimerMax.GetFloat()) {
        mTime += dt;
    } else {
        mActive = 0;
    }
}

void cMedalPopup::Render() {
    if (mActive != 0) {
        mImage.Render();
    }
}
