#pragma once

#include <cstdint>

#include "game/ui/elements/cUIText.h"
#include "game/ui/frontend/cCreditsTable.h"
#include "game/ui/screens/cUIScreen.h"

/*
===============================================================================

    cCreditsScreen

    The panel of the credits page: up to 250 lines from the string tables
    (cCreditsTable, one text number a line) that scroll up the screen at
    kfCreditScrollSpeed, fade in between kfLowerAlphaStartY and
    kfLowerAlphaStopY, fade out between kfUpperAlphaStartY and
    kfUpperAlphaStopY, and start again from the bottom when the end mark
    has passed the top of the screen.

    Init reads the table from entry 0 until a text is "/ENDCREDITS": the
    line count becomes that entry + 1 and the entry is the end mark, a
    slot without a visible line that scrolls with the others. A text
    "/EMPTYLINE" is a blank " "; so is a number the string table does not
    hold (a null text). Lines are centred, gTextStylePrompt, alpha 0, at
    (kfCreditStartX, kfCreditStartY + i x kfCreditLineSpacing).

    A table without the end mark in its 250 entries makes every line but
    leaves the count 0: nothing scrolls and every line stays invisible.

        credits.Reset();
        credits.Init(manager, 0);               // the page's Init
        credits.Update(dt);                     // every frame

    Transitions are the slide screen's. It takes no input: its page answers
    Back (a dispatch of its own, run before the page's, would mark the
    button as handled).
    Main thread only.

===============================================================================
*/
class cCreditsScreen final : public cUISlideScreen {
public:
    static constexpr int32_t LINE_CAPACITY = cCreditsTable::ENTRY_COUNT;
    static constexpr const char16_t* END_MARK_TEXT = u"/ENDCREDITS";
    static constexpr const char16_t* EMPTY_LINE_TEXT = u"/EMPTYLINE";
    static constexpr const char16_t* BLANK = u" ";

    void Reset() override;
    void Update(float dt) override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    // No input of its own: a dispatch here would take the button the page's Back answers.
    void HandleInput(cTkInputDevice*) override {}

    // The alpha of a line at y under the fade tweakables (alpha: the line's alpha before, kept below the
    // lower fade).
    static float FadeAlpha(float y, float alpha);

    int32_t GetLineCount() const { return mLineCount; }
    const cUIText& GetLine(int32_t i) const { return mLines[i]; }

private:
    void PlaceAtStart(int32_t i);

    cUIText mLines[LINE_CAPACITY];
    int32_t mLineCount = 0;
};
