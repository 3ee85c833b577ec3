#pragma once

#include <cstdint>

#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/frontend/cEndOfLevelPage.h"

/*
===============================================================================

    cGameOverScreen

    The page a versus game ends on: both players' scores counted up side
    by side from 0 and the verdict under each player's portrait, an award
    image (gold stars for the winner, or for both in a draw; the loser's
    award for the other) and a result text (754 won, 933 lost, 223 draw).
    The verdict follows the final scores from the first frame, so it
    shows while the figures still count.

    The versus HUD screen initialises it at the level's start, hides it,
    and at game over shows it, plays "GameOverSting" and calls Prepare,
    which takes both players' scores (when both are live) and starts the
    count from 0. Update waits 2 s, then each frame each score still below
    its final grows by dt x 1,000,000 (never past the final), with
    "GameOverTick" for each; the count ends in the first frame neither
    moved. It reacts to no button and writes nothing.

        page.SetLinks(links);
        page.Reset();
        page.Init(manager, 0);
        ... at game over:
        page.SetVisible(true);
        page.Prepare();

    Main thread only.

===============================================================================
*/
class cGameOverScreen final : public cEndOfLevelPage {
public:
    static constexpr int32_t PLAYERS = 2;
    static constexpr uint32_t TEXT_TITLE = 192;
    static constexpr uint32_t TEXT_PROMPT = 760;
    static constexpr uint32_t TEXT_FIRST_PLAYER = 467;
    static constexpr uint32_t TEXT_SECOND_PLAYER = 874;
    static constexpr uint32_t TEXT_WON = 754;
    static constexpr uint32_t TEXT_LOST = 933;
    static constexpr uint32_t TEXT_DRAW = 223;
    static constexpr const char* WINNER_AWARD = "gold_stars.dds";
    static constexpr const char* LOSER_AWARD = "loser_award.dds";
    static constexpr const char* HEAD_ICONS[PLAYERS] = {"head_icon_1.dds", "second_head_icon_1.dds"};

    void Reset() override;
    void Update(float dt) override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void PrepareAtGameOver(int32_t, bool) override { Prepare(); }

    void Prepare();
    void RefreshScores();

    uint64_t GetScoreShown(int32_t player) const { return mShown[player]; }
    uint64_t GetFinalScore(int32_t player) const { return mFinal[player]; }
    const cUIText& GetScoreText(int32_t player) const { return mScores[player]; }
    const cUIText& GetResultText(int32_t player) const { return mResults[player]; }
    const cUIText& GetLabel(int32_t player) const { return mLabels[player]; }
    const cUIImage& GetAward(int32_t player) const { return mAwards[player]; }
    // The image file the award shows.
    const char* GetAwardFile(int32_t player) const { return mAwardFiles[player]; }
    const cUIImage& GetHead(int32_t player) const { return mHeads[player]; }
    const cUIText& GetTitle() const { return mTitle; }
    const cUIText& GetPrompt() const { return mPrompt; }

private:
    cUIText mTitle;
    cUIText mPrompt;
    cUIImage mAwards[PLAYERS];
    cUIImage mHeads[PLAYERS];
    cUIText mLabels[PLAYERS];
    cUIText mScores[PLAYERS];
    cUIText mResults[PLAYERS];
    char16_t mScoreBuffers[PLAYERS][BUFFER_UNITS] = {};
    const char* mAwardFiles[PLAYERS] = {WINNER_AWARD, LOSER_AWARD};
    uint64_t mShown[PLAYERS] = {};
    uint64_t mFinal[PLAYERS] = {};
};
