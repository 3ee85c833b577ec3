/*
 * Shows a level's results as figures that count from their values at the level's start to their
 * values at its end, raising medals as thresholds are passed. Init reads the profile's counters as
 * start values before any element exists; MakeElements builds the elements, and Prepare reads the
 * same counters again as end values and starts the count. Update then moves the figures, runs the
 * medal checks on the values now shown, and ends in ComputeResults, which copies figures and ranks
 * to the elements. Ranks run from 0 (none) to 4, so a held rank below 4 is also the index of the
 * next medal's threshold and image, while rank - 1 is the index of its own.
 */
#include "game/ui/frontend/cResultsScreen.h"

#include <iterator>

#include "game/core/save/cProfile.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/ui/cUITweakables.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/frontend/cFrontEndReach.h"

using VRDX::PVector4;

// The order here is the order on the page, top to bottom; the number ties each icon to its
// counter. Rows can be reordered freely as long as icon and number move together.
const cResultsScreen::cComboRowDef cResultsScreen::COMBO_ROW_DEFS[COMBO_ROWS] = {
    {"baseball_bat_icon.dds", 0}, {"cricket_bat_icon.dds", 1}, {"chainsaw_icon.dds", 2},
    {"lawnmower_icon.dds", 4},    {"pistol_icon.dds", 5},      {"uzi_icon.dds", 7},
    {"shotgun_icon.dds", 6},      {"gatling_gun_icon.dds", 3},
};

// The index is shared: entry k goes with row k of RESULTS_KIND_THRESHOLDS and with the profile's
// counter k, so the three must keep the same order.
const char* const cResultsScreen::KIND_ICONS[KIND_ROWS] = {
    "zombie_normal.dds", "zombie_crazy.dds",    "zombie_ballet.dds",   "zombie_explode.dds", "zombie_rusher.dds",
    "zombie_mystery.dds", "zombie_infected.dds", "zombie_noxious.dds", "zombie_masked.dds",  "zombie_super.dds",
};

// Indexed by medal, not by rank: a row of rank 2 has won image 1 (silver) and works towards image
// 2 (gold).
const char* const cResultsScreen::STAR_IMAGES[MEDAL_COUNT] = {"bronze_stars.dds", "silver_stars.dds",
                                                              "gold_stars.dds", "dev_stars.dds"};
const char* const cResultsScreen::MEDAL_IMAGES[MEDAL_COUNT] = {"medal_bronze.dds", "medal_silver.dds",
                                                               "medal_gold.dds", "medal_dev.dds"};
const char* const cResultsScreen::LOCKED_MEDAL_IMAGES[MEDAL_COUNT] = {
    "medal_bronze_locked.dds", "medal_silver_locked.dds", "medal_gold_locked.dds", "medal_dev_locked.dds"};

const uint8_t cResultsScreen::BAR_COLOURS[4][2][3] = {
    {{103, 38, 0}, {190, 125, 0}},
    {{90, 90, 90}, {222, 222, 222}},
    {{255, 91, 6}, {255, 202, 71}},
    {{2, 75, 142}, {137, 198, 253}},
};

namespace {

// The kind rows' thresholds, bronze to developer, in the rows' order.
cTweakable* const RESULTS_KIND_THRESHOLDS[cResultsScreen::KIND_ROWS][cResultsScreen::MEDAL_COUNT] = {
    {&tweak::kiZombieNormalBronze, &tweak::kiZombieNormalSilver, &tweak::kiZombieNormalGold,
     &tweak::kiZombieNormalDev},
    {&tweak::kiZombieCrazyBronze, &tweak::kiZombieCrazySilver, &tweak::kiZombieCrazyGold, &tweak::kiZombieCrazyDev},
    {&tweak::kiZombieBalletBronze, &tweak::kiZombieBalletSilver, &tweak::kiZombieBalletGold,
     &tweak::kiZombieBalletDev},
    {&tweak::kiZombieExplodeBronze, &tweak::kiZombieExplodeSilver, &tweak::kiZombieExplodeGold,
     &tweak::kiZombieExplodeDev},
    {&tweak::kiZombieRusherBronze, &tweak::kiZombieRusherSilver, &tweak::kiZombieRusherGold,
     &tweak::kiZombieRusherDev},
    {&tweak::kiZombieMysteryBronze, &tweak::kiZombieMysterySilver, &tweak::kiZombieMysteryGold,
     &tweak::kiZombieMysteryDev},
    {&tweak::kiZombieInfectedBronze, &tweak::kiZombieInfectedSilver, &tweak::kiZombieInfectedGold,
     &tweak::kiZombieInfectedDev},
    {&tweak::kiZombieNoxiousBronze, &tweak::kiZombieNoxiousSilver, &tweak::kiZombieNoxiousGold,
     &tweak::kiZombieNoxiousDev},
    {&tweak::kiZombieMaskedBronze, &tweak::kiZombieMaskedSilver, &tweak::kiZombieMaskedGold,
     &tweak::kiZombieMaskedDev},
    {&tweak::kiZombieSuperBronze, &tweak::kiZombieSuperSilver, &tweak::kiZombieSuperGold, &tweak::kiZombieSuperDev},
};

// One set serves all eight combo rows, while each kind row has a set of its own.
cTweakable* const RESULTS_COMBO_THRESHOLDS[cResultsScreen::MEDAL_COUNT] = {
    &tweak::kiComboBronze, &tweak::kiComboSilver, &tweak::kiComboGold, &tweak::kiComboDev};

// The level medals' score thresholds, bronze to developer.
cTweakable* const RESULTS_SCORE_THRESHOLDS[cResultsScreen::MEDAL_COUNT] = {
    &tweak::iBronzeScore, &tweak::iSilverScore, &tweak::iGoldScore, &tweak::iDevScore};

// A threshold tweakable as the medal checks compare it: sign-extended to 64 bits.
uint64_t ResultsThreshold(const cTweakable* threshold) { return (uint64_t)(int64_t)threshold->GetInt(); }

// The layout, in virtual pixels: the first row of each column and the step down to the next.
constexpr cResultsScreen::cRowPlace RESULTS_COMBO_PLACE = {91.333f, 166.667f, 115.556f, 108.444f, 32.0f, 48.0f, 17.778f};
constexpr cResultsScreen::cRowPlace RESULTS_KIND_PLACE = {458.0f, 533.333f, 113.333f, 108.0f, 24.0f, 40.0f, 12.444f};
// The steps differ because the columns hold different numbers of rows: the last combo row lies at
// 115.556 + 7 x 42.222 = 411.1 and the last kind row at 113.333 + 9 x 33.333 = 413.3, so both
// columns end at nearly the same height.
constexpr float RESULTS_COMBO_STEP = 42.222f;
constexpr float RESULTS_KIND_STEP = 33.333f;
// This is the distance from x to nextX in both places (166.667 - 91.333 and 533.333 - 458), so one
// width serves both columns. Moving either column's stars means changing it too.
constexpr float RESULTS_ROW_BAR_WIDTH = 75.333f;
constexpr float RESULTS_BAR_BORDER = 2.0f;
constexpr float RESULTS_FIGURE_GAP = 3.0f;      // between a label's line and its figure
constexpr int32_t RESULTS_FILL_FROM_LEFT = 0;
constexpr int32_t RESULTS_VERTICAL_GRADIENT = 1;
constexpr float RESULTS_MEDAL_SIZE = 64.0f;
constexpr float RESULTS_MEDAL_Y = 355.556f;
constexpr float RESULTS_MEDAL_X[cResultsScreen::MEDAL_COUNT] = {222.0f, 276.667f, 333.333f, 396.0f};
constexpr float RESULTS_CASUAL_MEDAL_X = 320.0f;

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Start and layout

void cResultsScreen::Reset() {
    // The row starts, shown values and ranks are not touched by this method; CaptureLevelStart
    // sets them from the profile.
    cUIScreen::Reset();
    for (cUIText* text : {&mTitle, &mPrompt, &mComboHeading, &mKindHeading, &mScoreCaption, &mScoreFigure,
                          &mBestCaption, &mBestFigure, &mKillsCaption, &mKillsFigure, &mWavesCaption,
                          &mWavesFigure}) {
        text->Reset();
    }
    mScoreBar.Reset();
    for (cRow* rows : {mComboRows, mKindRows}) {
        // The loop variable is a plain pointer that no longer knows its array's length, so the
        // count is chosen by comparing addresses: 8 rows or 10.
        const int32_t count = rows == mComboRows ? COMBO_ROWS : KIND_ROWS;
        for (int32_t i = 0; i < count; ++i) {
            rows[i].icon.Reset();
            rows[i].wonStars.Reset();
            rows[i].nextStars.Reset();
            rows[i].bar.Reset();
            rows[i].count.Reset();
        }
    }
    for (cUIImage& medal : mLevelMedals) {
        medal.Reset();
    }
    mDelay = 0.0f;
    mCountTime = 0.0f;
    mCounting = 0;
    mScoreBarShown = 0;
    mLevelMedalsShown = 0;
    mElementsMade = false;
}

// Missing settings count as single-player play.
bool cResultsScreen::IsSinglePlayer() const {
    const cGameSettings* settings = Settings();
    return settings == nullptr || settings->playersMode == PLAYERS_MODE_ONE;
}

bool cResultsScreen::IsCasual() const { return Difficulty() == DIFFICULTY_CASUAL; }

// Here step is the row's whole offset from the first row, already multiplied by its index. Both
// star images start on the bronze texture only as a placeholder; ShowRow picks the real textures
// and hides what the rank does not need.
void cResultsScreen::CreateRow(cRow& row, const char* icon, const cRowPlace& place, float step) {
    const float x = place.x;
    const float y = place.y + step;
    const float starSize = place.starSize;
    row.bar.Setup(PVector4(x, place.barY + step, 0.0f, 0.0f),
                  PVector4(RESULTS_ROW_BAR_WIDTH, place.barHeight, 0.0f, 0.0f),
                  RESULTS_BAR_BORDER, RESULTS_FILL_FROM_LEFT, RESULTS_VERTICAL_GRADIENT, nullptr);
    row.wonStars.Create(PVector4(x, y, 0.0f, 0.0f), PVector4(starSize, starSize, 0.0f, 0.0f),
                        Texture(STAR_IMAGES[0]), 1, 1, 0);
    row.nextStars.Create(PVector4(place.nextX, y, 0.0f, 0.0f), PVector4(starSize, starSize, 0.0f, 0.0f),
                         Texture(STAR_IMAGES[0]), 1, 1, 0);
    row.icon.Create(PVector4(x, y, 0.0f, 0.0f), PVector4(place.iconSize, place.iconSize, 0.0f, 0.0f), Texture(icon),
                    1, 1, 0);
    // The row's figure, centred on its line in the stretch of bar that neither the icon nor the stars cover.
    const float open = (x + place.iconSize * 0.5f + place.nextX - starSize * 0.5f) * 0.5f;
    row.countBuffer[0] = u'0';
    row.countBuffer[1] = 0;
    // For the combo column the centre is (91.333 + 16 + 166.667 - 24) / 2 = 125, for the kind
    // column (458 + 12 + 533.333 - 20) / 2 = 491.667. Half the text size is taken off y to centre
    // the figure on the row's line.
    row.count.Create(open, y - gTextStyleFigure.GetSize() * 0.5f, row.countBuffer, &gTextStyleFigure,
                     cUIText::ALIGN_CENTRE, 0.0f, false, false);
}

// The bar goes in first, and the stars, icon and figure that the layout places over it follow.
void cResultsScreen::AddRow(cRow& row) {
    (void)AddElement(&row.bar);
    (void)AddElement(&row.wonStars);
    (void)AddElement(&row.nextStars);
    (void)AddElement(&row.icon);
    (void)AddElement(&row.count);
}

void cResultsScreen::Init(cScreenManager* owner, uintptr_t parameter) {
    cUISlideScreen::Init(owner, parameter);
    const bool single = IsSinglePlayer();
    const bool casual = IsCasual();
    mScoreBarShown = single ? 1 : 0;
    for (int32_t k = 0; k < KIND_ROWS; ++k) {
        for (int32_t medal = 0; medal < MEDAL_COUNT; ++medal) {
            // The indices swap here: the source table is by kind and then medal, the member by
            // medal and then kind. The kind thresholds are copied once per Init, while those of
            // the combos and the score are read from the tweakables at each use, so a kind
            // threshold changed during a level counts only from the next Init.
            mKindThresholds[medal][k] = ResultsThreshold(RESULTS_KIND_THRESHOLDS[k][medal]);
        }
    }
    // The level medals: all four in single-player play, bronze alone (in the middle) on casual, none in
    // co-operative play.
    mLevelMedalsShown = !single ? 0 : casual ? 1 : MEDAL_COUNT;
    // Cleared before CaptureLevelStart, whose closing ComputeResults must return early while the
    // elements are not made.
    mElementsMade = false;
    mDelay = 0.0f;
    mCountTime = 0.0f;
    mCounting = 0;
    // Must follow the threshold loop, because the starting ranks of the kind rows are worked out
    // from mKindThresholds.
    CaptureLevelStart();
}

void cResultsScreen::MakeElements() {
    // Makes repeated calls harmless: game over may reach this both directly and through
    // PrepareAtGameOver, and the elements must not be added twice.
    if (mElementsMade) {
        return;
    }
    // Set before the work rather than after it, since the ComputeResults call at the end does
    // nothing while the flag is false.
    mElementsMade = true;
    const bool casual = IsCasual();
    // Texts: every one without icons but the prompt, which takes the menu buttons' large icons.
    const auto text = [](cUIText& element, float x, float y, const char16_t* words, cTextStyle* style,
                         int32_t align) { element.Create(x, y, words, style, align, 0.0f, false, false); };
    text(mComboHeading, 166.667f, 40.0f, String(TEXT_COMBO_HEADING), &gTextStyleHeading, cUIText::ALIGN_RIGHT);
    text(mKindHeading, 458.0f, 40.0f, String(TEXT_KIND_HEADING), &gTextStyleHeading, cUIText::ALIGN_LEFT);
    text(mTitle, 320.0f, 30.0f, String(TEXT_TITLE), &gTextStyleTitle, cUIText::ALIGN_CENTRE);
    mPrompt.Create(320.0f, 440.0f, String(TEXT_PROMPT), &gTextStylePrompt, cUIText::ALIGN_CENTRE, 0.0f, false, true,
                   false, true, true);
    // The buffers need a terminated string before they are passed to the texts below; the real
    // figures are written over them later.
    mScoreBuffer[0] = u'0';
    mScoreBuffer[1] = 0;
    mBestBuffer[0] = u'0';
    mBestBuffer[1] = 0;
    mKillsBuffer[0] = u'0';
    mKillsBuffer[1] = 0;
    mWavesBuffer[0] = u'0';
    mWavesBuffer[1] = 0;
    text(mScoreCaption, 320.0f, 126.222f, String(TEXT_SCORE), &gTextStyleCaption, cUIText::ALIGN_CENTRE);
    text(mScoreFigure, 320.0f, 152.889f, mScoreBuffer, &gTextStyleMenu, cUIText::ALIGN_CENTRE);
    text(mBestCaption, 320.0f, 184.0f, String(TEXT_BEST), &gTextStyleCaption, cUIText::ALIGN_CENTRE);
    text(mBestFigure, 320.0f, 210.667f, mBestBuffer, &gTextStyleMenu, cUIText::ALIGN_CENTRE);
    text(mKillsCaption, 300.0f, 253.333f, String(TEXT_KILLS), &gTextStyleLabel, cUIText::ALIGN_RIGHT);
    // The two figures stand right under their labels in the page's figure size (the score's and the best's).
    const float figureY = 253.333f + gTextStyleLabel.GetSize() + RESULTS_FIGURE_GAP;
    text(mKillsFigure, 300.0f, figureY, mKillsBuffer, &gTextStyleMenu, cUIText::ALIGN_RIGHT);
    text(mWavesCaption, 340.0f, 253.333f, String(TEXT_WAVES), &gTextStyleLabel, cUIText::ALIGN_LEFT);
    text(mWavesFigure, 340.0f, figureY, mWavesBuffer, &gTextStyleMenu, cUIText::ALIGN_LEFT);
    if (mScoreBarShown != 0) {
        mScoreBar.Setup(PVector4(220.0f, 395.556f, 0.0f, 0.0f), PVector4(176.667f, 20.0f, 0.0f, 0.0f),
                        RESULTS_BAR_BORDER, RESULTS_FILL_FROM_LEFT, RESULTS_VERTICAL_GRADIENT, nullptr);
    }
    for (int32_t i = 0; i < COMBO_ROWS; ++i) {
        CreateRow(mComboRows[i], COMBO_ROW_DEFS[i].icon, RESULTS_COMBO_PLACE, RESULTS_COMBO_STEP * (float)i);
    }
    for (int32_t k = 0; k < KIND_ROWS; ++k) {
        CreateRow(mKindRows[k], KIND_ICONS[k], RESULTS_KIND_PLACE, RESULTS_KIND_STEP * (float)k);
    }
    // In co-operative play the count is 0, so no medal image is created here or added further
    // down.
    for (int32_t i = 0; i < mLevelMedalsShown; ++i) {
        const float x = casual ? RESULTS_CASUAL_MEDAL_X : RESULTS_MEDAL_X[i];
        mLevelMedals[i].Create(PVector4(x, RESULTS_MEDAL_Y, 0.0f, 0.0f),
                               PVector4(RESULTS_MEDAL_SIZE, RESULTS_MEDAL_SIZE, 0.0f, 0.0f),
                               Texture(LOCKED_MEDAL_IMAGES[i]), 1, 1, 0);
    }

    if (mScoreBarShown != 0) {
        (void)AddElement(&mScoreBar);
    }
    for (cUIText* element : {&mPrompt, &mTitle, &mBestCaption, &mBestFigure, &mScoreCaption, &mScoreFigure,
                             &mKillsCaption, &mKillsFigure, &mWavesCaption, &mWavesFigure, &mComboHeading,
                             &mKindHeading}) {
        (void)AddElement(element);
    }
    for (cRow& row : mComboRows) {
        AddRow(row);
    }
    for (cRow& row : mKindRows) {
        AddRow(row);
    }
    for (int32_t i = 0; i < mLevelMedalsShown; ++i) {
        (void)AddElement(&mLevelMedals[i]);
    }
    // Replaces the placeholder zeros, bronze stars and locked medals with the figures and ranks
    // held, so it must come after every Create and Setup above.
    ComputeResults();
}

// ---------------------------------------------------------------------------------------------------------
// The figures

void cResultsScreen::ReadCounters(bool atStart) {
    // Without a profile every counter reads as 0, so the rows and the kill total have nothing to
    // count.
    const cProfile* profile = Profile();
    // The last combo row, for example, has weapon index 3 and reads counter 4; no row reads
    // counter 0.
    for (int32_t i = 0; i < COMBO_ROWS; ++i) {
        // The combos count by combo kind: kind 0 is any kill, the weapons follow as weapon index + 1.
        const int32_t count = profile != nullptr ? profile->GetNineCounter(COMBO_ROW_DEFS[i].weapon + 1) : 0;
        (atStart ? mComboRows[i].start : mComboRows[i].end) = (uint32_t)count;
    }
    for (int32_t k = 0; k < KIND_ROWS; ++k) {
        const int32_t count = profile != nullptr ? profile->GetTenCounter(k) : 0;
        (atStart ? mKindRows[k].start : mKindRows[k].end) = (uint32_t)count;
    }
    (atStart ? mKillsStart : mKillsEnd) = profile != nullptr ? profile->GetCounter(0) : 0;
}

// Takes the starting point of the count. It must run before the level changes the counters, since
// the difference to the values Prepare reads later is what the page counts through.
void cResultsScreen::CaptureLevelStart() {
    ReadCounters(true);
    mWavesShown = 0;
    // The shown values begin at the start values, so elements made before the count show the
    // totals from before the level.
    for (cRow& row : mComboRows) {
        row.current = row.start;
    }
    for (cRow& row : mKindRows) {
        row.current = row.start;
    }
    mKillsShown = mKillsStart;
    const cGameSettings* settings = Settings();
    const cProfile* profile = Profile();
    if (settings != nullptr && profile != nullptr) {
        if (settings->levelKind == LEVEL_KIND_NORMAL) {
            mLevelMedal = profile->GetLevelMedal(LevelNumber());
        } else if (settings->levelKind == LEVEL_KIND_CHALLENGE) {
            mLevelMedal = profile->GetChallengeMedal(LevelNumber());
        }
    }
    // Ranks already earned are set through RankFor, without a sound, so that RaiseRow later
    // announces only ranks gained during the count.
    uint64_t thresholds[MEDAL_COUNT];
    ComboThresholds(thresholds);
    for (cRow& row : mComboRows) {
        row.rank = RankFor(row.start, thresholds);
    }
    for (int32_t k = 0; k < KIND_ROWS; ++k) {
        KindThresholds(k, thresholds);
        mKindRows[k].rank = RankFor(mKindRows[k].start, thresholds);
    }
    ComputeResults();
}

// Needs MakeElements to have run, because the best score's text is set here without the check that
// ComputeResults makes. It also relies on the start values taken by CaptureLevelStart.
void cResultsScreen::Prepare() {
    ReadCounters(false);
    mScoreShown = 0;
    mFinalScore = PlayerScore(0);
    const cGameSettings* settings = Settings();
    const cProfile* profile = Profile();
    if (settings != nullptr && profile != nullptr) {
        const int32_t level = LevelNumber();
        // The best score comes from a different record for each mode. In co-operative play the
        // level kind is not looked at.
        if (settings->playersMode == PLAYERS_MODE_ONE && settings->levelKind == LEVEL_KIND_NORMAL) {
            mBestScore = profile->GetLevelScore(level, Difficulty());
        } else if (settings->playersMode == PLAYERS_MODE_ONE && settings->levelKind == LEVEL_KIND_CHALLENGE) {
            mBestScore = profile->GetChallengeScore(level);
        } else if (settings->playersMode == PLAYERS_MODE_COOP) {
            mBestScore = profile->GetLevelScoreB(level, Difficulty());
        }
    }
    // The greater of the stored and the new score is shown, so a new best appears at once, whether
    // or not the profile holds it yet. This figure does not count, so it is formatted once here
    // and not in ComputeResults.
    FrontEndReach::FormatGroupedNumber(mBestBuffer, BUFFER_UNITS, mBestScore > mFinalScore ? mBestScore : mFinalScore);
    mBestFigure.SetText(mBestBuffer);
    mDelay = 0.0f;
    mCountTime = 0.0f;
    mCounting = 1;
    // The score figure starts the count from 0.
    ComputeResults();
}

// The elements must exist before Prepare writes to them. The waves target can come last because it
// is first used when Update counts.
void cResultsScreen::PrepareAtGameOver(int32_t waves, bool) {
    MakeElements();
    Prepare();
    SetWavesTarget(waves);
}

// The value is worked out afresh from the total counting time, so rounding does not add up over
// the frames. From 100 to 350, 2 s of counting gives 100 + 0.4 x 250 = 200. A row whose start
// equals its end is finished on its first step.
bool cResultsScreen::StepRow(cRow& row) {
    const double share = (double)mCountTime / (double)ROW_SECONDS;
    const double value = (double)row.start + share * ((double)row.end - (double)row.start);
    // Clamped first, because converting a double outside the range of uint32_t is undefined.
    row.current = value <= 0.0 ? 0u : value >= 4294967295.0 ? 4294967295u : (uint32_t)value;
    if (row.current < row.end) {
        return true;
    }
    // Lands on the exact end, since a frame rarely falls on the very moment of ROW_SECONDS and the
    // value may have run past it.
    row.current = row.end;
    return false;
}

void cResultsScreen::Update(float dt) {
    cUIScreen::Update(dt);
    // Nothing below runs unless CountStep says this frame counts, so mCountTime holds counting
    // time only, without the wait before it.
    if (!CountStep(dt)) {
        return;
    }
    mCountTime += dt;

    // Kill total and waves: at their rates of counting time.
    mKillsShown = (uint64_t)mKillsStart + (uint64_t)(mCountTime * KILLS_PER_SECOND);
    // The sum is made in 64 bits so that it cannot wrap. From 1,000, 1.5 s gives 1,150: with an
    // end of 2,000 the figure ticks on, with an end of 1,120 it is cut back to 1,120.
    if (mKillsShown < mKillsEnd) {
        PlaySound(TICK_SOUND);
        if (!mKillsFigure.IsFlashing()) {
            mKillsFigure.StartFlash(FLASH_SECONDS);
        }
        // Each figure still short of its end sets this again, so the count lasts as long as the
        // slowest of them.
        mCounting = 1;
    } else {
        mKillsShown = mKillsEnd;
    }
    // Waves count from 0, not from a start value: 0.5 s gives 25, which a target of 12 cuts back
    // to 12.
    mWavesShown = (int32_t)(mCountTime * WAVES_PER_SECOND);
    if (mWavesShown < mWavesTarget) {
        PlaySound(TICK_SOUND);
        if (!mWavesFigure.IsFlashing()) {
            mWavesFigure.StartFlash(FLASH_SECONDS);
        }
        mCounting = 1;
    } else {
        mWavesShown = mWavesTarget;
    }
    // The rows: all reach their end 5 s after the count began.
    for (cRow* rows : {mComboRows, mKindRows}) {
        const int32_t count = rows == mComboRows ? COMBO_ROWS : KIND_ROWS;
        for (int32_t i = 0; i < count; ++i) {
            // In the rows the icon flashes, not the figure.
            if (StepRow(rows[i])) {
                PlaySound(TICK_SOUND);
                if (!rows[i].icon.IsFlashing()) {
                    rows[i].icon.StartFlash(FLASH_SECONDS);
                }
                mCounting = 1;
            }
        }
    }
    // The score.
    mScoreShown += dt > 0.0f ? (uint64_t)((double)dt * SCORE_PER_SECOND) : 0;
    // Unlike the other figures, the score is added to frame by frame and not derived from
    // mCountTime. That lets CheckScoreMedal set it back to 0 and have it climb again from there.
    if (mScoreShown < mFinalScore) {
        PlaySound(TICK_SOUND);
        if (!mScoreFigure.IsFlashing()) {
            mScoreFigure.StartFlash(FLASH_SECONDS);
        }
        mCounting = 1;
    } else {
        mScoreShown = mFinalScore;
    }
    // The medal checks compare the values on show, so they come after the figures have moved and
    // been cut to their ends. ComputeResults follows them so that a new rank appears in the same
    // frame.
    if (IsSinglePlayer()) {
        CheckScoreMedal();
    }
    CheckComboMedals();
    CheckKillMedals();
    ComputeResults();
}

// ---------------------------------------------------------------------------------------------------------
// Medals

int32_t cResultsScreen::RankFor(uint64_t value, const uint64_t (&thresholds)[MEDAL_COUNT]) {
    // Searching from the top makes the first hit the highest rank. With thresholds of, say, 10,
    // 50, 100 and 500, a value of 60 gives rank 2 and a value of 5 gives RANK_NONE.
    for (int32_t medal = MEDAL_COUNT - 1; medal >= 0; --medal) {
        if (value >= thresholds[medal]) {
            return medal + 1;
        }
    }
    return RANK_NONE;
}

// Grants the highest rank reached, not the next one up: a row that jumps from none past gold in
// one frame goes straight to rank 3 with a single sound. The row is changed through the reference,
// which is why the method can be const.
bool cResultsScreen::RaiseRow(cRow& row, const uint64_t (&thresholds)[MEDAL_COUNT]) const {
    if (row.rank < RANK_NONE) {
        row.rank = RANK_NONE;
    }
    for (int32_t medal = MEDAL_COUNT - 1; medal >= 0; --medal) {
        if (row.current >= thresholds[medal] && medal + 1 > row.rank) {
            row.rank = medal + 1;
            PlaySound(MEDAL_SOUND);
            return true;
        }
    }
    return false;
}

void cResultsScreen::ComboThresholds(uint64_t (&out)[MEDAL_COUNT]) const {
    // Sign-extended: a negative threshold is never reached.
    for (int32_t medal = 0; medal < MEDAL_COUNT; ++medal) {
        out[medal] = ResultsThreshold(RESULTS_COMBO_THRESHOLDS[medal]);
    }
}

// Gathers one column of mKindThresholds, as the member is stored by medal first, into the array
// form that the rank methods take.
void cResultsScreen::KindThresholds(int32_t row, uint64_t (&out)[MEDAL_COUNT]) const {
    for (int32_t medal = 0; medal < MEDAL_COUNT; ++medal) {
        out[medal] = mKindThresholds[medal][row];
    }
}

// Raises the level medal from the score on show, not from the final score. Say bronze needs
// 1,000,000, silver 2,000,000 and the final score is 2,500,000: the figure climbs past bronze,
// drops to 0, climbs past silver, drops to 0 again and then runs up to 2,500,000 and stays.
void cResultsScreen::CheckScoreMedal() {
    if (mLevelMedal < RANK_NONE) {
        mLevelMedal = RANK_NONE;
    }
    // Casual play earns bronze at most.
    const int32_t highest = IsCasual() ? RANK_BRONZE : RANK_DEV;
    for (int32_t rank = highest; rank >= RANK_BRONZE; --rank) {
        // Ranks already held are skipped as well as those not reached, so a medal from an earlier
        // play neither sounds again nor restarts the count.
        if (mScoreShown < ResultsThreshold(RESULTS_SCORE_THRESHOLDS[rank - 1]) || rank <= mLevelMedal) {
            continue;
        }
        mLevelMedal = rank;
        PlaySound(MEDAL_SOUND);
        if (rank < RANK_DEV) {
            // The count starts again from 0 towards the next medal; it goes on even when this was its last
            // step (else the figure would stay at 0).
            mScoreShown = 0;
            // With a final score of 0 there is nothing to climb back to, so the flag keeps its
            // value.
            mCounting = mFinalScore > 0 ? 1 : mCounting;
        }
        // At most one rank a call; the score has just been sent back, so lower ranks must not be
        // tested against it.
        return;
    }
}

void cResultsScreen::CheckComboMedals() {
    uint64_t thresholds[MEDAL_COUNT];
    ComboThresholds(thresholds);
    // Several rows may rise in the same frame, each with its own sound.
    for (cRow& row : mComboRows) {
        (void)RaiseRow(row, thresholds);
    }
}

void cResultsScreen::CheckKillMedals() {
    uint64_t thresholds[MEDAL_COUNT];
    for (int32_t k = 0; k < KIND_ROWS; ++k) {
        KindThresholds(k, thresholds);
        (void)RaiseRow(mKindRows[k], thresholds);
    }
}

// ---------------------------------------------------------------------------------------------------------
// What the page shows

void cResultsScreen::SetBarColours(cUIBar& bar, int32_t rank) {
    // Ranks 3 and 4 share the last colour pair, and the clamp keeps any rank inside the table.
    const int32_t row = rank <= 0 ? 0 : rank >= 3 ? 3 : rank;
    const uint8_t (&start)[3] = BAR_COLOURS[row][0];
    const uint8_t (&end)[3] = BAR_COLOURS[row][1];
    // The bar's present alpha is passed back in, so that recolouring does not disturb its
    // transparency.
    const float alpha = bar.GetAlpha();
    bar.SetColour(cUIBar::FILL_START, (float)start[0] / 255.0f, (float)start[1] / 255.0f, (float)start[2] / 255.0f,
                  alpha);
    bar.SetColour(cUIBar::FILL_END, (float)end[0] / 255.0f, (float)end[1] / 255.0f, (float)end[2] / 255.0f, alpha);
}

// The fill is measured from 0 and not from the threshold last passed: 60 on the way to 100 fills
// 0.6 of the bar, even if the rank before it came at 50.
float cResultsScreen::FillTowards(uint64_t value, uint64_t threshold) {
    // A threshold of 0 or less is reached from the start: the bar shows full.
    if ((int64_t)threshold <= 0) {
        // The signed comparison also catches negative thresholds, which as unsigned numbers would
        // be huge and leave the bar almost empty. It keeps 0 out of the division as well.
        return 1.0f;
    }
    return (float)((double)value / (double)threshold);
}

void cResultsScreen::ShowRow(cRow& row, const uint64_t (&thresholds)[MEDAL_COUNT]) {
    FrontEndReach::FormatGroupedNumber(row.countBuffer, (int32_t)std::size(row.countBuffer), row.current);
    row.count.SetText(row.countBuffer);
    // The top rank has no next medal: index 4 would lie past the end of both thresholds and
    // STAR_IMAGES, so the bar and next stars are hidden and the method returns before using it.
    if (row.rank >= RANK_DEV) {
        row.bar.SetVisible(false);
        row.wonStars.SetTexture(Texture(STAR_IMAGES[MEDAL_COUNT - 1]), 1.0f, 1.0f);
        row.wonStars.SetVisible(true);
        row.nextStars.SetVisible(false);
        return;
    }
    const int32_t rank = row.rank < RANK_NONE ? RANK_NONE : row.rank;
    SetBarColours(row.bar, rank);
    // The held rank doubles as the index of the next threshold: at rank 1 this is thresholds[1],
    // silver.
    row.bar.SetFill(FillTowards(row.current, thresholds[rank]));
    row.bar.SetVisible(true);
    row.nextStars.SetTexture(Texture(STAR_IMAGES[rank]), 1.0f, 1.0f);
    row.nextStars.SetVisible(true);
    // With no rank there is no won image, and rank - 1 would be a negative index.
    if (rank >= RANK_BRONZE) {
        row.wonStars.SetTexture(Texture(STAR_IMAGES[rank - 1]), 1.0f, 1.0f);
    }
    row.wonStars.SetVisible(rank >= RANK_BRONZE);
}

// Only refreshes the elements and changes no figure or rank, so it can be called at any time, even
// before the elements are made.
void cResultsScreen::ComputeResults() {
    if (!mElementsMade) {
        return;                                 // MakeElements shows the figures held then
    }
    FrontEndReach::FormatGroupedNumber(mKillsBuffer, BUFFER_UNITS, mKillsShown);
    // The wave counter only counts up from 0.
    FrontEndReach::FormatGroupedNumber(mWavesBuffer, BUFFER_UNITS, mWavesShown > 0 ? (uint64_t)mWavesShown : 0);
    FrontEndReach::FormatGroupedNumber(mScoreBuffer, BUFFER_UNITS, mScoreShown);
    mKillsFigure.SetText(mKillsBuffer);
    mWavesFigure.SetText(mWavesBuffer);
    mScoreFigure.SetText(mScoreBuffer);
    for (int32_t i = 0; i < mLevelMedalsShown; ++i) {
        // Medals light up cumulatively: with gold held (3), images 0 to 2 are lit and the
        // developer's stays locked.
        mLevelMedals[i].SetTexture(Texture(mLevelMedal >= i + 1 ? MEDAL_IMAGES[i] : LOCKED_MEDAL_IMAGES[i]), 1.0f,
                                   1.0f);
    }
    if (mScoreBarShown != 0 && !IsCasual()) {
        const int32_t rank = mLevelMedal < RANK_NONE ? RANK_NONE : mLevelMedal;
        SetBarColours(mScoreBar, rank);
        // At the developer rank the bar is simply full; the test also keeps index 4 from being
        // read from the score thresholds.
        mScoreBar.SetFill(rank >= RANK_DEV ? 1.0f
                                           : FillTowards(mScoreShown,
                                                         ResultsThreshold(RESULTS_SCORE_THRESHOLDS[rank])));
    }
    uint64_t thresholds[MEDAL_COUNT];
    ComboThresholds(thresholds);
    for (cRow& row : mComboRows) {
        ShowRow(row, thresholds);
    }
    for (int32_t k = 0; k < KIND_ROWS; ++k) {
        // Refills the same array for each kind, so it must come before the ShowRow call that uses
        // it.
        KindThresholds(k, thresholds);
        ShowRow(mKindRows[k], thresholds);
    }
}
