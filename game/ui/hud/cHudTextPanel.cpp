/*
 * Keeps one player's score and counts the number on screen up to it. AddScore raises mTotal and
 * writes it to the roster at once; Update notices the change, picks a step and lets Tick move
 * mShown towards the total, giving extra lives as the shown number passes their thresholds. Update
 * then rewrites the texts that differ, with the best score and next medal outside versus play and
 * tutorials. Setup must come first, since it places the elements and sets the first life threshold
 * for the player and mode; Render only draws them.
 */
#include "game/ui/hud/cHudTextPanel.h"

#include "game/core/services/cPlayerRoles.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/ui/cUIImageLists.h"
#include "game/ui/cUIResources.h"
#include "game/ui/cUITweakables.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUILayoutEditor.h"
#include "game/ui/hud/cHudText.h"

using namespace VRDX;

namespace {

// Positions are in the virtual screen's units. The score's left edge for one side and right edge
// for the other are mirrored: 50 from the left, and 590, which is 50 from the right of 640.
constexpr float SCORE_PANEL_SCORE_X = 50.0f;
constexpr float SCORE_PANEL_SCORE_RIGHT_X = 590.0f;
constexpr float SCORE_PANEL_SCORE_Y = 40.0f;
constexpr float SCORE_PANEL_BURN_SIZE = 28.0f;
constexpr float SCORE_PANEL_MULTIPLIER_GAP = 10.0f; // between player 1's multiplier text and its burn icon
constexpr float SCORE_PANEL_TITLE_X = 446.0f;
constexpr float SCORE_PANEL_VALUE_X = 580.0f;
constexpr float SCORE_PANEL_BEST_TITLE_Y = 65.0f;
constexpr float SCORE_PANEL_BEST_VALUE_Y = 88.0f;
constexpr float SCORE_PANEL_MEDAL_Y = 50.0f;
constexpr float SCORE_PANEL_COOP_BEST_TITLE_Y = 40.0f;
constexpr float SCORE_PANEL_COOP_BEST_VALUE_Y = 63.0f;
constexpr float SCORE_PANEL_DIFFICULTY_Y = 124.0f;
constexpr float SCORE_PANEL_MEDAL_IMAGE_SIZE = 30.0f;
constexpr float SCORE_PANEL_TARGET_INSET =
    5.0f; // the pop-ups' target: this far inside the score text's right end
// These are string numbers for the context's GetString, not texts; the names below are indexed by
// difficulty.
constexpr uint32_t SCORE_PANEL_BEST_SCORE_LABEL = 32;
constexpr uint32_t SCORE_PANEL_DIFFICULTY_NAMES[3] = {880, 458, 213}; // casual, normal, extreme
constexpr const char16_t* SCORE_PANEL_VALUE_PLACEHOLDER = u"000,000,000,000";
constexpr const char* SCORE_PANEL_BURN_ICON = "burn_icon.dds";
constexpr const char* SCORE_PANEL_MEDAL_IMAGE = "medal_bronze.dds";

// Stops at the first difference or at the end of a, and the last comparison tells the two apart:
// "12" against "123" ends on the terminator against '3' and gives false. Neither text may be null.
bool ScorePanelSameText(const char16_t* a, const char16_t* b) {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Points the text at buffer again when fresh differs from what it holds (a re-layout only on a change).
void ScorePanelShowText(cUIText& text, char16_t* buffer, const char16_t* fresh) {
    // Equal units are not enough: the element must also point at this buffer already, or SetText
    // is still needed to attach it. fresh must not be null, as the comparison reads it unchecked.
    if (text.GetText() == buffer && ScorePanelSameText(buffer, fresh)) {
        return;
    }
    HudText::Copy(buffer, cHudTextPanel::TEXT_SIZE, fresh);
    text.SetText(buffer);
}

} // namespace

// Indexed by tier, in the same order as mMedalScores. Each row holds the medal image's colour and
// the string number of the medal's label.
const cHudTextPanel::cTierLook cHudTextPanel::TIERS[TIER_COUNT] = {
    {{0.7529f, 0.4980f, 0.1137f, 1.0f}, 332},
    {{1.0f, 1.0f, 1.0f, 1.0f}, 730},
    {{1.0f, 0.9255f, 0.0353f, 1.0f}, 609},
    {{0.9373f, 0.0706f, 0.0f, 1.0f}, 8},
};

cTextStyle* cHudTextPanel::TierStyle(int32_t tier) {
    switch (tier) {
    case TIER_BRONZE:
        return &gTextStyleScoreBronze;
    case TIER_SILVER:
        return &gTextStyleScoreSilver;
    case TIER_GOLD:
        return &gTextStyleScoreGold;
    default:
        return &gTextStyleScoreDev;
    }
}

cHudTextPanel::cHudTextPanel() : mCredit(*this) {
}

// ---------------------------------------------------------------------------------------------------------
// What the panel reads of the game

bool cHudTextPanel::IsVersus() const {
    // A panel without a binding or settings counts as not in versus play, and so takes the
    // left-hand layout.
    return mpBinding != nullptr && mpBinding->settings != nullptr &&
           mpBinding->settings->playersMode == PLAYERS_MODE_VERSUS;
}

bool cHudTextPanel::IsRightHand() const {
    return mPlayer == 1 && IsVersus();
}

// Null without a binding or a roster; a player returned here therefore proves that both exist,
// which AddScore relies on.
cPlayer* cHudTextPanel::Player() const {
    cRosterRole* roster = mpBinding != nullptr ? mpBinding->roles.roster : nullptr;
    return roster != nullptr ? roster->GetPlayer(mPlayer) : nullptr;
}

// Null without a binding or resources; the images are then created with no texture.
PTexture* cHudTextPanel::Texture(const char* file) const {
    return mpBinding != nullptr && mpBinding->resources != nullptr
               ? mpBinding->resources->GetTexture(UIImageRow(file))
               : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Set-up and the screen's operations

void cHudTextPanel::Setup(int32_t player) {
    // Set before the rest, because IsRightHand reads it to choose the layout.
    mPlayer = player;
    // The first extra life comes at one full increment; Tick moves the threshold on from there.
    mNextLifeScore = (uint32_t)tweak::iNewLifeScoreInc.GetInt();
    ClearCounting();
    const bool right = IsRightHand();
    HudText::Score(mScoreBuffer, TEXT_SIZE, 0);
    mScoreText.Create(right ? SCORE_PANEL_SCORE_RIGHT_X : SCORE_PANEL_SCORE_X, SCORE_PANEL_SCORE_Y,
                      mScoreBuffer, &gTextStyleHudScore, right ? cUIText::ALIGN_RIGHT : cUIText::ALIGN_LEFT,
                      0.0f, false, false, false, true);
    // Read after Create, since the second row's height depends on the score text's style size.
    const float below = SCORE_PANEL_SCORE_Y + mScoreText.GetStyleSize();

    HudText::Format(mMultiplierBuffer, TEXT_SIZE, right ? "%dx" : "x%d", 0);
    const PVector4 burnSize(SCORE_PANEL_BURN_SIZE, SCORE_PANEL_BURN_SIZE, 0.0f, 0.0f);
    // The right-hand row mirrors the left one. Here the icon starts at 590 - 28 = 562 and the text
    // ends at 562 - 10 = 552; on the left the icon starts at 50 and the text at 50 + 28 = 78.
    if (right) {
        mMultiplierText.Create(SCORE_PANEL_SCORE_RIGHT_X - SCORE_PANEL_BURN_SIZE - SCORE_PANEL_MULTIPLIER_GAP,
                               below, mMultiplierBuffer, &gTextStyleMenu, cUIText::ALIGN_RIGHT, 0.0f, false,
                               false, false, true);
        mBurnIcon.Create(PVector4(SCORE_PANEL_SCORE_RIGHT_X - SCORE_PANEL_BURN_SIZE, below, 0.0f, 0.0f),
                         burnSize, Texture(SCORE_PANEL_BURN_ICON), 1, 0, 0);
    } else {
        mMultiplierText.Create(SCORE_PANEL_SCORE_X + SCORE_PANEL_BURN_SIZE, below, mMultiplierBuffer,
                               &gTextStyleMenu, cUIText::ALIGN_LEFT, 0.0f, false, false, false, true);
        mBurnIcon.Create(PVector4(SCORE_PANEL_SCORE_X, below, 0.0f, 0.0f), burnSize,
                         Texture(SCORE_PANEL_BURN_ICON), 1, 0, 0);
    }
    // Versus play has no best score, medal or difficulty, so their elements are not created;
    // Render leaves at the same condition before it reaches them.
    if (IsVersus()) {
        return;
    }

    // Render draws no medal value in co-op play, and the best score sits 25 units higher there:
    // the title at 40 instead of 65, the value at 63 instead of 88.
    const bool coop = mpBinding != nullptr && mpBinding->settings != nullptr &&
                      mpBinding->settings->playersMode == PLAYERS_MODE_COOP;
    mBestTitle.Create(SCORE_PANEL_TITLE_X, coop ? SCORE_PANEL_COOP_BEST_TITLE_Y : SCORE_PANEL_BEST_TITLE_Y,
                      u"High Score:", &gTextStyleFigure, cUIText::ALIGN_RIGHT, 0.0f, false, false, false,
                      true);
    HudText::Copy(mBestBuffer, TEXT_SIZE, SCORE_PANEL_VALUE_PLACEHOLDER);
    mBestValue.Create(SCORE_PANEL_VALUE_X, coop ? SCORE_PANEL_COOP_BEST_VALUE_Y : SCORE_PANEL_BEST_VALUE_Y,
                      mBestBuffer, &gTextStyleFigure, cUIText::ALIGN_RIGHT, 0.0f, false, false, false, true);
    HudText::Copy(mMedalLabelBuffer, TEXT_SIZE, u"Medal:");
    mMedalTitle.Create(SCORE_PANEL_TITLE_X, SCORE_PANEL_MEDAL_Y, mMedalLabelBuffer, &gTextStyleFigure,
                       cUIText::ALIGN_RIGHT, 0.0f, false, false, false, true);
    HudText::Copy(mMedalBuffer, TEXT_SIZE, SCORE_PANEL_VALUE_PLACEHOLDER);
    mMedalValue.Create(SCORE_PANEL_VALUE_X, SCORE_PANEL_MEDAL_Y, mMedalBuffer, &gTextStyleFigure,
                       cUIText::ALIGN_RIGHT, 0.0f, false, false, false, true);
    mTier = -1; // the next update styles the medal texts

    // Without a context the difficulty is taken as normal. A value outside 0 to 2 also falls back
    // to normal, which keeps the index inside the table of three names.
    const int32_t difficulty = mpBinding != nullptr && mpBinding->context != nullptr
                                   ? mpBinding->context->GetDifficulty()
                                   : DIFFICULTY_NORMAL;
    const uint32_t name =
        SCORE_PANEL_DIFFICULTY_NAMES[difficulty >= 0 && difficulty < 3 ? difficulty : DIFFICULTY_NORMAL];
    HudText::Copy(mDifficultyBuffer, TEXT_SIZE,
                  mpBinding != nullptr && mpBinding->context != nullptr ? mpBinding->context->GetString(name)
                                                                        : u"");
    mDifficultyText.Create(SCORE_PANEL_VALUE_X, SCORE_PANEL_DIFFICULTY_Y, mDifficultyBuffer, &gTextStyleLabel,
                           cUIText::ALIGN_RIGHT, 0.0f, false, false, false, true);
    mMedalImage.Create(PVector4(0.0f, SCORE_PANEL_SCORE_Y, 0.0f, 0.0f),
                       PVector4(SCORE_PANEL_MEDAL_IMAGE_SIZE, SCORE_PANEL_MEDAL_IMAGE_SIZE, 0.0f, 0.0f),
                       Texture(SCORE_PANEL_MEDAL_IMAGE), 1, 0, 0);

    // Reached only outside versus play, so the editor is given elements that have already been
    // created.
    if (cUILayoutEditor* editor = mpBinding != nullptr ? mpBinding->layoutEditor : nullptr) {
        editor->Register(&mBestTitle, u"High Score Title", cUILayoutEditor::KIND_ELEMENT);
        editor->Register(&mMedalTitle, u"Medal Title", cUILayoutEditor::KIND_ELEMENT);
        editor->Register(&mBestValue, u"High Score Value", cUILayoutEditor::KIND_ELEMENT);
        editor->Register(&mMedalValue, u"Medal Value", cUILayoutEditor::KIND_ELEMENT);
    }
}

void cHudTextPanel::Render() {
    mBurnIcon.Render();
    mMultiplierText.Render();
    mScoreText.Render();
    // The score, multiplier and burn icon above are drawn in every mode; what follows needs the
    // settings and is left out in versus play.
    if (IsVersus() || mpBinding == nullptr || mpBinding->settings == nullptr) {
        return;
    }
    // A tutorial keeps no records: its best score and medal figures are never counted, so they are not shown.
    if (!tweak::bDisableHUDHighscore.GetBool() && mpBinding->settings->levelKind != LEVEL_KIND_TUTORIAL) {
        mBestValue.Render();
        // The medal value belongs to one-player games, though ShowRecords keeps its text up to
        // date in co-op play too.
        if (mpBinding->settings->playersMode == PLAYERS_MODE_ONE) {
            mMedalValue.Render();
        }
    }
    if (mpBinding->settings->levelKind == LEVEL_KIND_NORMAL) {
        mDifficultyText.Render();
    }
}

// Clears the elements themselves as well as the count, so Setup must place them again before they
// can show; ClearLevel is the lighter way that keeps the layout.
void cHudTextPanel::Reset() {
    for (cUIText* text : {&mScoreText, &mMultiplierText, &mBestTitle, &mBestValue, &mMedalTitle, &mMedalValue,
                          &mDifficultyText}) {
        text->Reset();
    }
    mBurnIcon.Reset();
    mMedalImage.Reset();
    ClearCounting();
    mMultiplier = 1;
}

void cHudTextPanel::ReleaseResources() {
    for (cUIText* text : {&mScoreText, &mMultiplierText, &mBestTitle, &mBestValue, &mMedalTitle, &mMedalValue,
                          &mDifficultyText}) {
        text->ReleaseResources();
    }
    mBurnIcon.ReleaseResources();
    mMedalImage.ReleaseResources();
}

void cHudTextPanel::Refresh() {
    for (cUIText* text : {&mScoreText, &mMultiplierText, &mBestTitle, &mBestValue, &mMedalTitle, &mMedalValue,
                          &mDifficultyText}) {
        text->Refresh();
    }
    mBurnIcon.Refresh();
    mMedalImage.Refresh();
}

void cHudTextPanel::SetMultiplier(int32_t multiplier) {
    mMultiplier = multiplier;
    char16_t fresh[TEXT_SIZE];
    // The sign mirrors with the layout: 3 reads "x3" on the left and "3x" on the right.
    HudText::Format(fresh, TEXT_SIZE, IsRightHand() ? "%dx" : "x%d", multiplier);
    ScorePanelShowText(mMultiplierText, mMultiplierBuffer, fresh);
}

// The values are copied, so the caller's array need not stay. They must rise from bronze to
// developer, because ShowRecords stops at the first one not yet reached and looks no further.
void cHudTextPanel::SetMedalScores(const uint32_t scores[TIER_COUNT]) {
    for (int32_t i = 0; i < TIER_COUNT; ++i) {
        mMedalScores[i] = scores[i];
    }
}

// The score, the multiplier and the burn icon get the same flag, so they change state together.
void cHudTextPanel::SetOnFire(bool onFire) {
    const uint8_t flag = onFire ? 1 : 0;
    mScoreText.SetDisabled(flag);
    mMultiplierText.SetDisabled(flag);
    mBurnIcon.SetDisabled(flag);
}

void cHudTextPanel::ClearLevel() {
    ClearCounting();
    SetOnFire(false);
}

// The total and the seen total go to zero together, so the next Update finds no change and starts
// no count; it simply shows 0.
void cHudTextPanel::ClearCounting() {
    mTotal = mSeenTotal = mShown = mStep = 0;
    mTickTimer = 0.0f;
    mCounting = 0;
}

PVector2 cHudTextPanel::GetScoreTarget() const {
    // Player 1's target is a fixed point. Otherwise it follows the score text's right end as
    // digits are added: a text 100 units wide gives x = 50 + 100 - 5 = 145.
    if (mPlayer == 1) {
        return PVector2(TARGET_RIGHT_X, TARGET_Y);
    }
    return PVector2(SCORE_PANEL_SCORE_X + mScoreText.GetWidth() * cUIElement::VIRTUAL_WIDTH -
                        SCORE_PANEL_TARGET_INSET,
                    TARGET_Y);
}

// ---------------------------------------------------------------------------------------------------------
// Counting

void cHudTextPanel::AddScore(uint64_t amount, int32_t multiplier) {
    cHudScoreContext* context = mpBinding != nullptr ? mpBinding->context : nullptr;
    // Once the game-over mark is shown, late credits are dropped, and neither the total nor the
    // roster changes.
    if (context != nullptr && context->IsGameOverShown()) {
        return;
    }
    // With the developer marker set, 100 counts as 1,000,000 before the multiplier is applied.
    if (context != nullptr && context->IsScoreMarkerSet()) {
        amount *= 10000;
    }
    // 64-bit arithmetic throughout: a negative amount or multiplier, cast, subtracts.
    mTotal += multiplier != 0 ? amount * (uint64_t)(int64_t)multiplier : amount;
    const int32_t fireStart = tweak::iScoreFireStart.GetInt();
    // The flame follows the full total, not the number still counting up. Testing for 0 or less
    // first keeps a negative setting from turning into a huge unsigned threshold; such a setting
    // means always on fire.
    SetOnFire(fireStart <= 0 || mTotal >= (uint64_t)fireStart);
    if (cPlayer* player = Player()) {
        // The roster gets the total immediately, so the rest of the game need not wait for the
        // count on screen.
        mpBinding->roles.roster->GetPlayerState(player)->score = mTotal;
    }
}

void cHudTextPanel::Update(float dt) {
    mTickTimer += dt;
    // A count starts only when the total has changed and lies above the shown number. More score
    // during a count lands here again and sets a new step from the gap that is left. A total
    // lowered to the shown number or below skips this block.
    if (mTotal != mSeenTotal && mShown < mTotal) {
        mStep = (mTotal - mShown) / COUNT_STEPS;
        // A gap smaller than COUNT_STEPS divides to 0, and with a step of 0 Tick would leave the
        // shown number where it is for good.
        if (mStep == 0) {
            mStep = 1;
        }
        mSeenTotal = mTotal;
        mTickTimer = 0.0f;
        mCounting = 1;
        if (mpBinding != nullptr && mpBinding->context != nullptr) {
            // Sent once for each new total picked up here, not for each tick.
            mpBinding->context->SendSessionMessage(cSessionMessage::Make<cSessionMessages::MSG_RESULTS>());
        }
    }
    // At most one tick runs per call, however large dt is, because Tick sets the timer back to
    // zero; a slow frame rate therefore makes the count take longer.
    if (mCounting != 0 && mTickTimer > TICK_TIME) {
        Tick();
    }
    // Ends a count that has arrived, and also covers a lowered total: the number drops to it at
    // once without counting down.
    if (mShown >= mTotal) {
        mCounting = 0;
        mShown = mTotal;
    }

    char16_t fresh[TEXT_SIZE];
    HudText::Score(fresh, TEXT_SIZE, mShown);
    ScorePanelShowText(mScoreText, mScoreBuffer, fresh);
    // ShowRecords reads mpBinding unchecked, so this test must stay in front of it.
    if (!IsVersus() && mpBinding != nullptr && mpBinding->settings != nullptr &&
        mpBinding->settings->levelKind != LEVEL_KIND_TUTORIAL) {
        ShowRecords();
    }

    for (cUIText* text : {&mScoreText, &mMultiplierText, &mBestTitle, &mBestValue, &mMedalTitle, &mMedalValue,
                          &mDifficultyText}) {
        text->Update(dt);
    }
    mBurnIcon.Update(dt);
    mMedalImage.Update(dt);
}

void cHudTextPanel::Tick() {
    // bDisableHUDScore silences the tick here; the count and the extra lives go on.
    if (!tweak::bDisableHUDScore.GetBool() && mpBinding != nullptr && mpBinding->context != nullptr) {
        mpBinding->context->PlaySound(COUNT_SOUND);
    }
    mTickTimer = 0.0f;
    // Kept so that the test below can see the threshold being crossed by this very step.
    const uint64_t before = mShown;
    // The last step stops at the total: a life needs the score, not the step that overshoots it.
    mShown = mShown < mTotal && mTotal - mShown > mStep ? mShown + mStep : mTotal;
    // A life needs the threshold to lie above the old number and at or below the new one. With a
    // threshold of 1,000, a tick from 900 to 1,200 earns it, and so does one that ends on exactly
    // 1,000.
    if (!tweak::bCanGainLives.GetBool() || before >= mNextLifeScore || mShown < mNextLifeScore) {
        return;
    }
    // Moved on before the roster is looked at, so the threshold counts as used even when no player
    // can take the life.
    mNextLifeScore += (uint32_t)tweak::iNewLifeScoreInc.GetInt();
    cRosterRole* roster = mpBinding != nullptr ? mpBinding->roles.roster : nullptr;
    if (roster == nullptr) {
        return;
    }
    const bool coop = mpBinding->settings != nullptr && mpBinding->settings->playersMode == PLAYERS_MODE_COOP;
    const int32_t maxLives = tweak::iMaxPlayerLives.GetInt();
    // Lists who gets the life, with -1 for nobody. In co-op play player 0's panel rewards 0 and 1,
    // while player 1's panel rewards only itself, so that player is not listed twice; in other
    // modes just the panel's own player is rewarded.
    for (int32_t index : {mPlayer, coop && mPlayer != 1 ? 1 : -1}) {
        cPlayer* player = index >= 0 ? roster->GetPlayer(index) : nullptr;
        // The limit is tested for each player separately, so one at the maximum does not keep the
        // other from gaining a life.
        if (player != nullptr && roster->GetPlayerState(player)->lives < maxLives) {
            roster->GetPlayerState(player)->lives++;
        }
    }
}

// The best score and the next medal (not in versus play nor in tutorials).
void cHudTextPanel::ShowRecords() {
    cHudScoreContext* context = mpBinding->context;
    char16_t number[TEXT_SIZE];
    char16_t fresh[TEXT_SIZE];
    // The record is asked for at each update, so a change in it shows without a new Setup; without
    // a context it reads 0.
    HudText::Score(number, TEXT_SIZE, context != nullptr ? context->GetLevelRecord() : 0);
    HudText::Lines(fresh, TEXT_SIZE,
                   context != nullptr ? context->GetString(SCORE_PANEL_BEST_SCORE_LABEL) : u"", number);
    ScorePanelShowText(mBestValue, mBestBuffer, fresh);

    // The first threshold the number on screen is below; one it equals is reached.
    int32_t tier = TIER_BRONZE;
    // With thresholds 1,000, 2,000, 3,000 and 4,000, a shown 2,000 passes bronze and silver and
    // stops at gold. The loop never goes beyond the developer tier, so that tier stays on show
    // after its score is reached and the index stays in range.
    while (tier < TIER_DEVELOPER && mShown >= mMedalScores[tier]) {
        ++tier;
    }
    // Colour and styles are set only when the tier changes; the -1 from Setup matches no tier and
    // forces the first setting.
    if (tier != mTier) {
        mTier = tier;
        const float* colour = TIERS[tier].colour;
        mMedalImage.SetColour(colour[0], colour[1], colour[2], colour[3]);
        mMedalTitle.SetStyle(TierStyle(tier));
        mMedalValue.SetStyle(TierStyle(tier));
    }
    // Must come before the medal value is built, because the Lines call below takes its first line
    // from mMedalLabelBuffer.
    ScorePanelShowText(mMedalTitle, mMedalLabelBuffer,
                       context != nullptr ? context->GetString(TIERS[tier].label) : u"");
    HudText::Score(number, TEXT_SIZE, mMedalScores[tier]);
    HudText::Lines(fresh, TEXT_SIZE, mMedalLabelBuffer, number);
    ScorePanelShowText(mMedalValue, mMedalBuffer, fresh);
}
