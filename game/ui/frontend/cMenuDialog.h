#pragma once

#include <cstdint>

#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/screens/cUIScreen.h"

class cTextureRef;

/*
===============================================================================

    cMenuDialog

    The modal message box every screen group carries above its screens: a
    dark backdrop over the whole screen, a message and either one
    acknowledge button (mode 0) or a choice between two options (mode 1),
    with a prompt line below. It answers its owner (the screen manager,
    which hands the answer to the current group) with parameter 0:

        46  acknowledged (mode 0)
        47  the first choice taken (mode 1)
        48  the second choice taken, or the dialog cancelled with back
            (mode 1; in mode 0 back does nothing)

    Init lays it out (virtual pixels, centred texts) and ends with the
    whole dialog hidden; Show opens it on the first choice, or in mode 2
    (MODE_CHOICE_SAFE) as a two-choice dialog on the second: a question
    whose first answer destroys something (the progress reset) keeps the
    harmless answer under a hasty confirm. Left
    and right move between the choices ("MenuMove"; at either end nothing
    and no sound); confirm plays "MenuConfirm". While it is visible its
    group hands it all input (the plain dispatch) and none to its screens.

        dialog.Init(manager, 0);                // hidden
        dialog.Show(question, cMenuDialog::MODE_CHOICE);
        ... group: dialog.HandleInput(input) while dialog.IsVisible() ...

    The words come from the string table through the owner: the buttons
    440 (single), 28 and 696 (choices), the prompts 803 (mode 0) and 347
    (mode 1). Main thread only.

===============================================================================
*/
class cMenuDialog : public cUIScreen {
public:
    static constexpr int32_t MODE_SINGLE = 0;
    static constexpr int32_t MODE_CHOICE = 1;
    static constexpr int32_t MODE_CHOICE_SAFE = 2;   // opened as MODE_CHOICE, on the second choice
    static constexpr uint32_t TEXT_CHOICE_A = 28;
    static constexpr uint32_t TEXT_PROMPT_CHOICE = 347;
    static constexpr uint32_t TEXT_SINGLE = 440;
    static constexpr uint32_t TEXT_CHOICE_B = 696;
    static constexpr uint32_t TEXT_PROMPT_SINGLE = 803;
    static constexpr const char* BACKDROP_IMAGE = "tutorial_black.dds";
    static constexpr float BACKDROP_ALPHA = 0.9f;

    void Reset() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void HandleInput(cTkInputDevice* input) override { DispatchPlain(input, mSticks); }
    void OnConfirm() override;
    void OnBack() override;
    void OnLeft() override;
    void OnRight() override;

    using cUIScreen::Show;
    // Opens the dialog with the message (the caller's text, kept by pointer) in the given mode.
    void Show(const char16_t* text, int32_t mode);
    // Styles the two choices from the choice index.
    void RefreshOptions();

    // Where the backdrop's texture is once the image sets have loaded it (null: the backdrop draws nothing).
    void SetBackdropTexture(const cTextureRef* texture) { mpBackdropTexture = texture; }

    int32_t GetMode() const { return mMode; }
    int32_t GetChoice() const { return mChoice; }
    const cUIImage& GetBackdrop() const { return mBackdrop; }
    const cUIText& GetMessage() const { return mMessage; }
    const cUIText& GetSingleButton() const { return mSingle; }
    const cUIText& GetChoiceA() const { return mChoiceA; }
    const cUIText& GetChoiceB() const { return mChoiceB; }
    const cUIText& GetPrompt() const { return mPrompt; }

private:
    const char16_t* String(uint32_t index) const;
    void Close();

    cUIImage mBackdrop;
    cUIText mMessage;
    cUIText mSingle;
    cUIText mChoiceA;
    cUIText mChoiceB;
    cUIText mPrompt;
    int32_t mMode = MODE_SINGLE;
    int32_t mChoice = 0;
    const cTextureRef* mpBackdropTexture = nullptr;
};
