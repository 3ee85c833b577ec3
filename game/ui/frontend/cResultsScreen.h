#pragma once

#include <cstdint>

#include "game/ui/elements/cUIBar.h"
#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/frontend/cEndOfLevelPage.h"

/*
===============================================================================

    cResultsScreen

    The page a level or a challenge ends on in single-player and
    co-operative play: the final score counted up from zero while a bar
    fills towards the next level medal, the best score of the level, the
    lifetime kill total, the waves reached, and two columns of rows with
    medals: the eight weapon combos (by weapon index, in the order 0, 1, 2,
    4, 5, 7, 6, 3) and the ten zombie kinds. Every figure moves from its
    value at the level's start to its value at game over. It only shows:
    the progress record is read, never written.

    Its HUD screen initialises it at the level's start (Init, which ends
    with CaptureLevelStart), keeps it hidden, and at game over shows it,
    calls Prepare and hands it the waves announced (SetWavesTarget).
    Init reads the figures only: the page's texts, images and bars are
    made when it is first prepared (MakeElements, which shows the figures
    held then), since a level left before its end never shows them.
    Update then waits 2 s and counts, every frame:

        kill total   100 a second of counting time
        waves        50 a second
        rows         start + count time / 5 x (end - start), truncated
        score        dt x 1,000,000 a frame, truncated

    A figure still below its end plays "GameOverTick" (once a frame) and
    flashes for 1 s unless it flashes already; the count stops in the
    first frame nothing moved. Medals are raised in the order developer,
    gold, silver, bronze, at most one rank per frame for the score and
    each row, each with "MedalUnlock". A score medal below the developer's
    sends the score back to 0 to count on towards the next one (casual
    play can only earn bronze); a row keeps counting on. Bars take the
    colours of the rank held (the next medal's) and fill towards the next
    threshold; a threshold of 0 or less shows the bar full.

    The progress record: combo row counters by weapon index (the combos
    keep them by combo kind, weapon index + 1), kill counter k for kind
    row k, lifetime counter 0 for the kill total, the level's or the
    challenge's medal, the level, challenge or co-operative best score.

        results.SetLinks(links);
        results.Reset();
        results.Init(manager, 0);               // the start values
        ... at game over:
        results.MakeElements();                 // (PrepareAtGameOver makes them too)
        results.SetVisible(true);
        results.Prepare();
        results.SetWavesTarget(waves);

    Main thread only.

===============================================================================
*/
class cResultsScreen final : public cEndOfLevelPage {
public:
    static constexpr int32_t COMBO_ROWS = 8;
    static constexpr int32_t KIND_ROWS = 10;
    static constexpr int32_t MEDAL_COUNT = 4;           // bronze, silver, gold, developer
    static constexpr int32_t RANK_NONE = 0;
    static constexpr int32_t RANK_BRONZE = 1;
    static constexpr int32_t RANK_DEV = 4;
    static constexpr float KILLS_PER_SECOND = 100.0f;
    static constexpr float WAVES_PER_SECOND = 50.0f;
    static constexpr float ROW_SECONDS = 5.0f;

    // The texts.
    static constexpr uint32_t TEXT_TITLE = 192;
    static constexpr uint32_t TEXT_PROMPT = 760;
    static constexpr uint32_t TEXT_COMBO_HEADING = 729;
    static constexpr uint32_t TEXT_KIND_HEADING = 167;
    static constexpr uint32_t TEXT_SCORE = 446;
    static constexpr uint32_t TEXT_BEST = 771;
    static constexpr uint32_t TEXT_KILLS = 26;
    static constexpr uint32_t TEXT_WAVES = 810;

    // A combo row: its icon and the weapon index whose counter feeds it.
    struct cComboRowDef {
        const char* icon;
        int32_t weapon;
    };
    static const cComboRowDef COMBO_ROW_DEFS[COMBO_ROWS];
    static const char* const KIND_ICONS[KIND_ROWS];
    static const char* const STAR_IMAGES[MEDAL_COUNT];
    static const char* const MEDAL_IMAGES[MEDAL_COUNT];
    static const char* const LOCKED_MEDAL_IMAGES[MEDAL_COUNT];
    // Fill start and end colours (8-bit RGB) by the rank held: 0, 1, 2, and 3 or 4.
    static const uint8_t BAR_COLOURS[4][2][3];

    // One row of either column: its elements and its figures.
    struct cRow {
        cUIImage icon;
        cUIImage wonStars;
        cUIImage nextStars;
        cUIBar bar;
        cUIText count;                          // the figure on show, over the bar's open middle
        char16_t countBuffer[16] = {};
        uint32_t start = 0;                     // at the level's start
        uint32_t end = 0;                       // at game over
        uint32_t current = 0;                   // on show
        int32_t rank = 0;                       // 0 none .. 4 developer
    };

    // cUIScreen.
    void Reset() override;
    void Update(float dt) override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    // Prepare, then the waves target.
    void PrepareAtGameOver(int32_t waves, bool passed) override;

    void CaptureLevelStart();
    // The page's elements, once after each Init; the figures held are shown on them.
    void MakeElements();
    bool AreElementsMade() const { return mElementsMade; }
    void Prepare();
    void ComputeResults();
    void CheckScoreMedal();
    void CheckComboMedals();
    void CheckKillMedals();
    // The waves announced during the level, which the waves figure counts to.
    void SetWavesTarget(int32_t waves) { mWavesTarget = waves; }

    // The figures.
    const cRow& GetComboRow(int32_t i) const { return mComboRows[i]; }
    const cRow& GetKindRow(int32_t i) const { return mKindRows[i]; }
    uint64_t GetScoreShown() const { return mScoreShown; }
    uint64_t GetFinalScore() const { return mFinalScore; }
    uint64_t GetBestScore() const { return mBestScore; }
    uint64_t GetKillsShown() const { return mKillsShown; }
    int32_t GetWavesShown() const { return mWavesShown; }
    int32_t GetWavesTarget() const { return mWavesTarget; }
    int32_t GetLevelMedal() const { return mLevelMedal; }
    uint64_t GetKindThreshold(int32_t medal, int32_t row) const { return mKindThresholds[medal][row]; }
    float GetCountTime() const { return mCountTime; }
    int32_t GetLevelMedalsShown() const { return mLevelMedalsShown; }
    bool HasScoreBar() const { return mScoreBarShown != 0; }
    // The elements.
    const cUIText& GetTitle() const { return mTitle; }
    const cUIText& GetPrompt() const { return mPrompt; }
    const cUIText& GetScoreFigure() const { return mScoreFigure; }
    const cUIText& GetBestFigure() const { return mBestFigure; }
    const cUIText& GetKillsFigure() const { return mKillsFigure; }
    const cUIText& GetWavesFigure() const { return mWavesFigure; }
    const cUIBar& GetScoreBar() const { return mScoreBar; }
    const cUIImage& GetLevelMedalImage(int32_t i) const { return mLevelMedals[i]; }

private:
    bool IsSinglePlayer() const;
    bool IsCasual() const;
public:
    // Where a column's first row stands: the icon and won stars' centre x, the next stars' centre x, the centres'
    // y, the bar's top, the icon and stars sizes, the bar's height.
    struct cRowPlace {
        float x, nextX, y, barY, iconSize, starSize, barHeight;
    };

private:
    void CreateRow(cRow& row, const char* icon, const cRowPlace& place, float step);
    void AddRow(cRow& row);
    // The highest rank whose threshold value reaches (thresholds bronze to developer).
    static int32_t RankFor(uint64_t value, const uint64_t (&thresholds)[MEDAL_COUNT]);
    // The first rank reached above the row's, granted with "MedalUnlock"; false when none.
    bool RaiseRow(cRow& row, const uint64_t (&thresholds)[MEDAL_COUNT]) const;
    void ComboThresholds(uint64_t (&out)[MEDAL_COUNT]) const;
    void KindThresholds(int32_t row, uint64_t (&out)[MEDAL_COUNT]) const;
    void ShowRow(cRow& row, const uint64_t (&thresholds)[MEDAL_COUNT]);
    static void SetBarColours(cUIBar& bar, int32_t rank);
    static float FillTowards(uint64_t value, uint64_t threshold);
    void ReadCounters(bool atStart);
    // Moves a row towards its end; true while it still moves.
    bool StepRow(cRow& row);

    cUIText mTitle;
    cUIText mPrompt;
    cUIText mComboHeading;
    cUIText mKindHeading;
    cUIText mScoreCaption;
    cUIText mScoreFigure;
    cUIText mBestCaption;
    cUIText mBestFigure;
    cUIText mKillsCaption;
    cUIText mKillsFigure;
    cUIText mWavesCaption;
    cUIText mWavesFigure;
    char16_t mScoreBuffer[BUFFER_UNITS] = {};
    char16_t mBestBuffer[BUFFER_UNITS] = {};
    char16_t mKillsBuffer[BUFFER_UNITS] = {};
    char16_t mWavesBuffer[BUFFER_UNITS] = {};
    cUIBar mScoreBar;
    cRow mComboRows[COMBO_ROWS];
    cRow mKindRows[KIND_ROWS];
    cUIImage mLevelMedals[MEDAL_COUNT];
    uint64_t mKindThresholds[MEDAL_COUNT][KIND_ROWS] = {};
    uint32_t mKillsStart = 0;
    uint32_t mKillsEnd = 0;
    uint64_t mKillsShown = 0;
    int32_t mWavesTarget = 0;
    int32_t mWavesShown = 0;
    uint64_t mScoreShown = 0;
    uint64_t mFinalScore = 0;
    uint64_t mBestScore = 0;
    int32_t mLevelMedal = 0;
    float mCountTime = 0.0f;
    uint8_t mScoreBarShown = 0;                 // single-player play
    bool mElementsMade = false;
    int32_t mLevelMedalsShown = 0;              // 4, 1 on casual, 0 in co-operative play
};
