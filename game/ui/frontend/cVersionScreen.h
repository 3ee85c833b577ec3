#pragma once

#include <cstdint>

#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/frontend/cTitleOptionCarousel.h"
#include "game/ui/screens/cUIMenu.h"
#include "game/ui/screens/cUIPage.h"

class cUIResources;

/*
===============================================================================

    cVersionScreen

    The title page (the title group's page): the game logo, a blinking
    prompt row that leads to the main menu, and the option carousel
    (cTitleOptionCarousel) beside it.

      - the prompt is text 879 when the first player's pad is there and
        the control type in force is 4 (pad control), text 427 otherwise;
        its one row sends 0x8000 with the main menu group's id and pulses
        (a fade of 1.5 s whenever none runs); the list stands at y 360;
      - the logo (300 x 300 at (320, 192)) starts transparent and fades
        in at 3 a second with the in-transition and out at 3 a second
        with the out-transition; both steps hold the post chain's blur at
        0 before and after the page's own step and run until the logo
        and the page are done;
      - with the developer build flag, "Built <date> <time>" (when the
        program was built) at the bottom left;
      - confirm and the extra action lead to the main menu, left to the
        developer level select, only with the level-select flag.

    Input: the children (the prompt list, then the carousel) first, then
    the page, without typed characters. Pictures come from the image
    lists (SetResources).

        title.SetResources(&ui.GetResources());
        groups.title.SetFirstScreen(&title);

===============================================================================
*/
class cVersionScreen final : public cUIPage {
public:
    static constexpr uint32_t PROMPT_TEXT = 427;
    static constexpr uint32_t PAD_PROMPT_TEXT = 879;
    static constexpr int32_t PAD_CONTROL = 4;
    static constexpr const char* LOGO = "Title_logo.dds";
    static constexpr float LOGO_FADE = 3.0f;    // alpha a second
    static constexpr float PROMPT_FADE = 1.5f;  // seconds
    static constexpr float LIST_Y = 360.0f;
    static constexpr int32_t BUILD_TEXT_CAPACITY = 128;

    void SetResources(const cUIResources* resources);

    void Reset() override;
    void Update(float dt) override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void HandleInput(cTkInputDevice* input) override { DispatchPlain(input, mSticks); }
    bool TransitionInStep(float dt) override;
    bool TransitionOutStep(float dt) override;
    void OnConfirm() override;
    void OnLeft() override;
    void OnExtra() override { OnConfirm(); }

    const cUIListScreen& GetPromptList() const { return mPromptList; }
    const cUIMenuItem& GetPromptRow() const { return mPromptRow; }
    const cUIText& GetBuildText() const { return mBuildText; }
    bool IsBuildTextShown() const;
    const cUIImage& GetLogo() const { return mLogo; }
    float GetLogoAlpha() const { return mLogoColour[3]; }
    cTitleOptionCarousel& GetCarousel() { return mCarousel; }

private:
    void SetLogoAlpha(float alpha);
    void HoldBlur() const;

    cUIListScreen mPromptList;
    cUIMenuItem mPromptRow;
    cUIMenuItemDesc mPromptDesc;
    cUIText mBuildText;
    char16_t mBuildBuffer[BUILD_TEXT_CAPACITY] = {};
    cUIImage mLogo;
    float mLogoColour[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    cTitleOptionCarousel mCarousel;
    const cUIResources* mpResources = nullptr;
};
