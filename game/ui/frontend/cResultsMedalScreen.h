#pragma once

#include <cstdint>

#include "game/ui/elements/cUIText.h"
#include "game/ui/frontend/cEndOfLevelPage.h"

/*
===============================================================================

    cResultsMedalScreen

    The page a tutorial ends on: the title (417), the tutorial's label
    ("%ls %i" of text 684 and its number, level index + 1), whether it was
    passed and what comes next:

        failed                      287, prompt 400
        passed, the eighth (7)      608, prompt 888, and the "Tutorial"
                                    achievement (8) checked
        passed, any other           235, prompt 961

    Its HUD screen initialises it at the level's start (Init clears the
    passed flag), and at game over shows it, copies its passed flag in and
    calls SetupLevelLabel (PrepareAtGameOver), and plays "MedalUnlock" for
    a pass, "GameOverSting" otherwise. Its texts are made when it is first
    prepared (MakeElements), since a level that is not a tutorial, or one
    left before its end, never shows them. It reacts to no button and
    writes nothing to the progress record.

        page.SetLinks(links);
        page.Init(manager, 0);
        ... at game over:
        page.SetVisible(true);
        page.PrepareAtGameOver(0, passed);      // MakeElements, SetPassed, SetupLevelLabel

    Main thread only.

===============================================================================
*/
class cResultsMedalScreen final : public cEndOfLevelPage {
public:
    static constexpr int32_t LAST_TUTORIAL = 7;
    static constexpr int32_t TUTORIAL_ACHIEVEMENT = 8;
    static constexpr uint32_t TEXT_TITLE = 417;
    static constexpr uint32_t TEXT_TUTORIAL = 684;
    static constexpr uint32_t TEXT_FAILED = 287;
    static constexpr uint32_t TEXT_FAILED_PROMPT = 400;
    static constexpr uint32_t TEXT_ALL_PASSED = 608;
    static constexpr uint32_t TEXT_ALL_PASSED_PROMPT = 888;
    static constexpr uint32_t TEXT_PASSED = 235;
    static constexpr uint32_t TEXT_PASSED_PROMPT = 961;

    void Reset() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    // The texts made, the passed flag, then SetupLevelLabel.
    void PrepareAtGameOver(int32_t, bool passed) override {
        MakeElements();
        SetPassed(passed);
        SetupLevelLabel();
    }

    // The four texts made (once after each Init) and added, with the label and the failed texts.
    void MakeElements();
    bool AreElementsMade() const { return mElementsMade; }
    // The label and the texts for the passed flag; nothing before the texts are made.
    void SetupLevelLabel();
    void SetPassed(bool passed) { mPassed = passed ? 1 : 0; }
    bool IsPassed() const { return mPassed != 0; }

    const cUIText& GetTitle() const { return mTitle; }
    const cUIText& GetPrompt() const { return mPrompt; }
    const cUIText& GetLabel() const { return mLabel; }
    const cUIText& GetMessage() const { return mMessage; }

private:
    cUIText mTitle;
    cUIText mPrompt;
    cUIText mLabel;
    cUIText mMessage;
    char16_t mLabelBuffer[BUFFER_UNITS] = {};
    uint8_t mPassed = 0;
    bool mElementsMade = false;
};
