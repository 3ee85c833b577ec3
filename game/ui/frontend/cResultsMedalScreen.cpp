/*
 * Creates the four texts of a tutorial's result page on demand and fills them from the pass flag
 * and the level number. Init clears both the flag and mElementsMade, so the texts are made anew
 * after it. SetupLevelLabel reads the flag, so it has to run again after each change.
 */
#include "game/ui/frontend/cResultsMedalScreen.h"

#include "game/ui/elements/cTextStyle.h"
#include "game/ui/frontend/cFrontEndReach.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamAchievements.h"

void cResultsMedalScreen::Reset() {
    cUIScreen::Reset();
    mTitle.Reset();
    mPrompt.Reset();
    mLabel.Reset();
    mMessage.Reset();
    mPassed = 0;
    mElementsMade = false;
}

void cResultsMedalScreen::Init(cScreenManager* owner, uintptr_t parameter) {
    cUISlideScreen::Init(owner, parameter);
    mLabelBuffer[0] = 0;
    mPassed = 0;
    mElementsMade = false;
}

void cResultsMedalScreen::MakeElements() {
    if (mElementsMade) {
        return;
    }
    // Set before the work because SetupLevelLabel, called at the end, returns at once while this
    // is false.
    mElementsMade = true;
    mTitle.Create(320.0f, 30.0f, String(TEXT_TITLE), &gTextStyleTitle, cUIText::ALIGN_CENTRE, 0.0f, false, false);
    mPrompt.Create(320.0f, 440.0f, String(TEXT_FAILED_PROMPT), &gTextStylePrompt, cUIText::ALIGN_CENTRE, 0.0f, false,
                   true, false, true, true);
    mLabel.Create(320.0f, 180.0f, mLabelBuffer, &gTextStyleHudBlue, cUIText::ALIGN_CENTRE, 0.0f, false, false);
    mMessage.Create(320.0f, 240.0f, String(TEXT_FAILED), &gTextStyleHudBlue, cUIText::ALIGN_CENTRE, 0.0f, false,
                    false);
    for (cUIText* text : {&mTitle, &mPrompt, &mLabel, &mMessage}) {
        (void)AddElement(text);
    }
    SetupLevelLabel();
}

void cResultsMedalScreen::SetupLevelLabel() {
    if (!mElementsMade) {
        return;
    }
    const int32_t level = LevelNumber();
    // Levels count from 0 and labels from 1, so level 7 is shown as 8.
    FrontEndReach::FormatTextAndNumber(mLabelBuffer, BUFFER_UNITS, String(TEXT_TUTORIAL), level + 1);
    mLabel.SetText(mLabelBuffer);
    // Failure is tested first, so failing the last tutorial does not reach the achievement check.
    if (mPassed == 0) {
        mMessage.SetText(String(TEXT_FAILED));
        mPrompt.SetText(String(TEXT_FAILED_PROMPT));
    } else if (level == LAST_TUTORIAL) {
        mMessage.SetText(String(TEXT_ALL_PASSED));
        mPrompt.SetText(String(TEXT_ALL_PASSED_PROMPT));
        if (mLinks.achievements != nullptr) {
            mLinks.achievements->CheckAchievement(TUTORIAL_ACHIEVEMENT);
        }
    } else {
        mMessage.SetText(String(TEXT_PASSED));
        mPrompt.SetText(String(TEXT_PASSED_PROMPT));
    }
}
