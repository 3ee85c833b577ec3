#pragma once

#include <cstdint>

#include "game/ui/elements/cUIImage.h"
#include "game/ui/screens/cUIScreen.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"

class cUIResources;

/*
===============================================================================

    cTitleOptionCarousel

    The title page's small panel: three options shown one at a time as a
    picture in the lower middle of the screen (four pictures are made,
    the fourth is never selectable). Left and right step through the
    three with wrap-around, play "MenuMove", and flash the new picture
    in: its flash amount starts at 1 and falls by 3 a second in the
    panel's in-transition, which Update also steps (a flash can so end in
    under a third of a second). The owner hears MSG_OPTION_CHANGED (54,
    parameter 0) at each step; no screen acts on it. The panel starts on
    option 2.

    The pictures come from the common image list (SetResources; they are
    looked up again at each update until they are there).

        carousel.SetResources(&ui.GetResources());
        carousel.Init(owner, 0);
        page.AddChild(&carousel);

===============================================================================
*/
class cTitleOptionCarousel final : public cUIScreen {
public:
    static constexpr int32_t PICTURE_COUNT = 4;
    static constexpr int32_t OPTION_COUNT = 3;
    static constexpr int32_t FIRST_OPTION = 2;
    static constexpr float FLASH_FALL = 3.0f;   // flash amount a second
    static const char* const PICTURES[PICTURE_COUNT];

    void SetResources(const cUIResources* resources) { mpResources = resources; }

    void Update(float dt) override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void HandleInput(cTkInputDevice* input) override { DispatchPlain(input, mSticks); }
    bool TransitionInStep(float dt) override;
    bool TransitionOutStep(float dt) override;
    void OnLeft() override { Step(-1); }
    void OnRight() override { Step(1); }
    // Left and right only: the page's prompt row and the page read the rest.
    bool TakesAction(int32_t action) const override {
        return action == cTkInputDevice::ACTION_LEFT || action == cTkInputDevice::ACTION_RIGHT;
    }

    int32_t GetOption() const { return mOption; }
    const cUIImage& GetPicture(int32_t i) const { return mPictures[i]; }
    const cUIImage* GetCurrentPicture() const { return mpCurrent; }

private:
    void Step(int32_t by);
    void FindTextures();

    cUIImage mPictures[PICTURE_COUNT];
    int32_t mOption = FIRST_OPTION;
    cUIImage* mpCurrent = nullptr;
    const cUIResources* mpResources = nullptr;
};
