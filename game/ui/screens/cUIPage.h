#pragma once

#include <cstdint>

#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/screens/cUIScreen.h"

/*
===============================================================================

    cUIPage

    The titled page most front-end screens are: a title sliding down to
    y 36, an optional full-screen black backdrop, a second image for
    derived pages, and a button prompt at the bottom (its own 128-unit
    buffer) sliding up to y 430, or 430 - 1.8 x its style size when the
    prompt is tall. Input: the character dispatch.

    SetupScreenTitle is the page start (derived pages call it first in
    their Init): both texts are made at (320, -100), the title in
    gTextStyleTitle and the prompt in gTextStylePrompt (icon codes from
    the menu-button atlas); the backdrop and the title enter the element
    list, the prompt does not: a page that shows one fills it
    (SetFooterText) and adds it itself.

    The slide: both texts start at 500 px/s and brake by 1200 px/s each
    second within 100 px of their rest line, never below 40 px/s; the
    page has arrived when trunc(title y) >= 36 and trunc(prompt y) <=
    trunc(rest line), and then still runs while a child does. Out: 500
    px/s to -100 (title) and 570 (prompt), no braking.

        class cMyPage : public cUIPage {
            void Init(cScreenManager* owner, uintptr_t parameter) override {
                SetupScreenTitle(owner, u"OPTIONS", 0, true, true);
                ... the list, its rows, AddChild, SetActive
            }
        };

    Main thread only.

===============================================================================
*/
class cUIPage : public cUIScreen {
public:
    static constexpr int32_t PROMPT_CAPACITY = 128;       // units, terminator included
    static constexpr float TEXT_X = 320.0f;
    static constexpr float OFF_TOP = -100.0f;
    static constexpr float OFF_BOTTOM = 570.0f;
    static constexpr float TITLE_REST_Y = 36.0f;
    static constexpr float PROMPT_REST_Y = 430.0f;
    static constexpr float TALL_PROMPT_FACTOR = 1.8f;
    static constexpr float START_SPEED = 500.0f;
    static constexpr float BRAKING = 1200.0f;
    static constexpr float BRAKING_DISTANCE = 100.0f;
    static constexpr float MIN_SPEED = 40.0f;
    static constexpr const char* BACKDROP_IMAGE = "white_square.dds";

    void Reset() override;
    void ReleaseResources() override;
    void HandleInput(cTkInputDevice* input) override { DispatchCharacters(input, mSticks); }
    bool TransitionInStep(float dt) override;
    bool TransitionOutStep(float dt) override;

    // The page start. The word is ignored (every caller passes 0).
    void SetupScreenTitle(cScreenManager* owner, const char16_t* title, uint32_t unused, bool showTitle,
                          bool showBackdrop);
    // The page start after the screen's Init: the texts and images made and listed, the slide at rest (for a
    // page that makes them only when it first comes in).
    void MakePageTexts(const char16_t* title, bool showTitle, bool showBackdrop);
    // Copies at most 127 units and the terminator into the prompt buffer and shows it.
    void SetFooterText(const char16_t* text);

    // The prompt's rest line (430, or higher when the prompt is tall).
    float GetPromptRestY() const;
    void SetTallPrompt(bool tall) { mTallPrompt = tall ? 1 : 0; }

    cUIText& GetTitle() { return mTitle; }
    cUIText& GetPrompt() { return mPrompt; }
    cUIImage& GetBackdrop() { return mBackdrop; }
    cUIImage& GetSecondImage() { return mSecondImage; }
    const char16_t* GetPromptBuffer() const { return mPromptBuffer; }
    float GetTitleSpeed() const { return mTitleSpeed; }
    float GetPromptSpeed() const { return mPromptSpeed; }

protected:
    // The arrival: both texts at their lines, stopped; still running while a child runs.
    bool Arrive(bool childrenDone, uint8_t& transition, float titleY, float promptY);

    cUIText mTitle;
    cUIImage mBackdrop;
    cUIImage mSecondImage;
    uint8_t mTallPrompt = 0;
    cUIText mPrompt;
    char16_t mPromptBuffer[PROMPT_CAPACITY] = {};
    float mTitleSpeed = 0.0f;
    float mPromptSpeed = 0.0f;
};
