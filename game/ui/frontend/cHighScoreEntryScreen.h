#pragma once

#include <cstdint>

#include "game/ui/elements/cUIText.h"
#include "game/ui/screens/cUIPage.h"

class cFrontEndGameLink;

/*
===============================================================================

    cHighScoreEntryScreen

    The high-score group's page: three initials against the finished
    game's pending score in the high-score table of the played level
    (level x 4 + mode). Up and down cycle the letter under the cursor
    through the codes 32 to 90 (space .. 'Z'), a typed letter sets it and
    moves on, confirm moves on, back moves back. The third confirm puts
    the initials into the table at the reached place, clears the pending
    score, saves the progress record and asks for the main menu; nothing
    is stored before. A score that reaches no place asks for the main
    menu at once and shows no letters.

        page.SetGame(&link);
        groups.highScoreEntry.SetFirstScreen(&page);

===============================================================================
*/
class cHighScoreEntryScreen final : public cUIPage {
public:
    static constexpr int32_t LETTERS = 3;
    static constexpr char16_t FIRST_CODE = 32;      // space
    static constexpr char16_t LAST_CODE = 90;       // 'Z'
    static constexpr uint32_t TEXT_TITLE = 616;
    static constexpr uint32_t TEXT_FOOTER = 225;
    static constexpr uint32_t TEXT_PROMPT = 863;
    static constexpr int32_t SCORE_LINE_UNITS = 128;
    static constexpr float LETTER_X[LETTERS] = {260.0f, 320.0f, 380.0f};

    void SetGame(cFrontEndGameLink* game) { mpGame = game; }

    void Init(cScreenManager* owner, uintptr_t parameter) override;
    bool TransitionOutStep(float dt) override;
    void OnConfirm() override;
    void OnBack() override;
    void OnUp() override;
    void OnDown() override;
    void OnChar(char character) override;

    void RefreshLetters();

    int32_t GetCursor() const { return mCursor; }
    int32_t GetPlace() const { return mPlace; }
    char16_t GetInitial(int32_t i) const { return mInitials[i]; }
    const cUIText& GetLetter(int32_t i) const { return mLetters[i]; }
    const cUIText& GetScoreLine() const { return mScoreLine; }
    const cUIText& GetPromptText() const { return mPromptText; }

private:
    bool IsEntering() const { return mPlace != 0 && mCursor >= 0 && mCursor < LETTERS; }
    void Cycle(int32_t by);

    char16_t mInitials[LETTERS] = {};
    char16_t mDisplay[LETTERS][2] = {};
    cUIText mLetters[LETTERS];
    cUIText mPromptText;
    cUIText mScoreLine;
    int32_t mCursor = 0;
    int32_t mPlace = 0;
    char16_t mScoreLineBuffer[SCORE_LINE_UNITS] = {};
    cFrontEndGameLink* mpGame = nullptr;
};
