#pragma once

#include <cstdint>

#include "game/ui/frontend/cSelectionScreen.h"

/*
===============================================================================

    cChallengeSelectScreen

    The vertical chooser over the 22 challenges: the current challenge's
    name (highlighted) and description, arrows above and below the name
    (each hidden at its end of the list), the medals and best score of an
    open challenge, or a padlock right of the name and the unlock hint of
    a closed one. Challenges 11 to 22 (10 to 21 counted from 0) are
    always open; the first ten by their unlock byte or the levels-unlocked
    switch.

    Up and down move by one with "MenuMove" and stay without sound at the
    ends. Confirm on an open challenge plays "MenuConfirm", writes the
    choice (weapon set 0, level index = the challenge) and sends the
    owner 5 with CHALLENGES[current]; on a closed one "MenuLock". Back
    sends 21 without a sound. Init starts on the first challenge.

===============================================================================
*/
class cChallengeSelectScreen final : public cSelectionScreen {
public:
    static constexpr int32_t COUNT = cLevelTables::CHALLENGE_COUNT;
    static constexpr int32_t SCORE_UNITS = 128;
    static constexpr int32_t ALWAYS_OPEN_FROM = 10;
    static constexpr float PADLOCK_SIZE = 32.0f;
    static constexpr float PADLOCK_Y = 166.0f;
    static constexpr uint32_t NAMES[COUNT] = {170, 628, 849, 237, 189, 662, 825, 262, 224, 844, 633,
                                              165, 260, 827, 654, 193, 228, 783, 622, 341, 139, 666};
    static constexpr uint32_t DESCRIPTIONS[COUNT] = {87,  77,  947, 432, 543, 590, 425, 713, 304, 300, 715,
                                                     664, 323, 846, 180, 202, 793, 92,  909, 389, 480, 526};
    static constexpr uint32_t HINTS[COUNT] = {95,  489, 917, 401, 93,  479, 925, 367, 60,  829, 649,
                                              181, 240, 838, 635, 178, 244, 807, 610, 320, 156, 683};

    void Reset() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void Refresh() override;
    void OnConfirm() override;
    void OnBack() override;
    void OnUp() override;
    void OnDown() override;

    int32_t GetCurrent() const { return mCurrent; }
    bool IsOpen() const;

    const cUIText& GetName() const { return mName; }
    const cUIText& GetDescription() const { return mDescription; }
    const cUIText& GetScore() const { return mScore; }
    const cUIText& GetLockHint() const { return mLockHint; }
    const cUIImage& GetPadlock() const { return mPadlock; }
    const cUIImage& GetMedal(int32_t i) const { return mMedals[i]; }

private:
    void Move(int32_t by);

    int32_t mCurrent = 0;
    cUIText mName;
    cUIText mDescription;
    cUIImage mPadlock;
    cUIText mScore;
    cUIText mLockHint;
    char16_t mScoreDigits[SCORE_UNITS] = {};
    char16_t mScoreLine[SCORE_UNITS] = {};
};
