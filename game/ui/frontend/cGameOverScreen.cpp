/*
 * Counts two players' scores up from zero and shows the verdict under each portrait. Init builds
 * the elements with placeholder texts and leaves the count off. Prepare fetches the final scores
 * and starts the count, then Update moves the shown scores towards the finals in steps scaled by
 * frame time. Both Prepare and Update end in RefreshScores, which rewrites the figures and takes
 * the verdict from the finals alone.
 */
#include "game/ui/frontend/cGameOverScreen.h"

#include "game/core/services/cPlayerRoles.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/frontend/cFrontEndReach.h"

using VRDX::PVector4;

namespace {

// Where each player's column stands: the award and portrait centre, the label and score row, the result.
struct cVersusColumn {
    float awardX;
    float rowY;
};
// The awards stand side by side, but the label and score rows are stacked: both rows use the same
// two x positions and differ only in rowY.
constexpr cVersusColumn VERSUS_COLUMNS[cGameOverScreen::PLAYERS] = {{244.0f, 139.556f}, {385.333f, 174.222f}};
constexpr float VERSUS_AWARD_Y = 253.333f;
constexpr float VERSUS_AWARD_SIZE = 128.0f;
constexpr float VERSUS_HEAD_SIZE = 64.0f;
constexpr float VERSUS_LABEL_X = 310.667f;
constexpr float VERSUS_SCORE_X = 462.0f;
constexpr float VERSUS_RESULT_Y = 324.444f;

} // namespace

void cGameOverScreen::Reset() {
    cUIScreen::Reset();
    mTitle.Reset();
    mPrompt.Reset();
    for (int32_t p = 0; p < PLAYERS; ++p) {
        mAwards[p].Reset();
        mHeads[p].Reset();
        mLabels[p].Reset();
        mScores[p].Reset();
        mResults[p].Reset();
    }
    mDelay = 0.0f;
    mCounting = 0;
}

void cGameOverScreen::Init(cScreenManager* owner, uintptr_t parameter) {
    cUISlideScreen::Init(owner, parameter);
    mTitle.Create(320.0f, 30.0f, String(TEXT_TITLE), &gTextStyleTitle, cUIText::ALIGN_CENTRE, 0.0f, false, false);
    // The prompt's icons come from the atlas of the control type in use, not the menu buttons'.
    mPrompt.Create(320.0f, 440.0f, String(TEXT_PROMPT), &gTextStylePrompt, cUIText::ALIGN_CENTRE, 0.0f, false, true,
                   false, true, false);
    (void)AddElement(&mTitle);
    (void)AddElement(&mPrompt);
    const uint32_t labels[PLAYERS] = {TEXT_FIRST_PLAYER, TEXT_SECOND_PLAYER};
    const char* const awards[PLAYERS] = {WINNER_AWARD, LOSER_AWARD};
    for (int32_t p = 0; p < PLAYERS; ++p) {
        const cVersusColumn& column = VERSUS_COLUMNS[p];
        mAwards[p].Create(PVector4(column.awardX, VERSUS_AWARD_Y, 0.0f, 0.0f),
                          PVector4(VERSUS_AWARD_SIZE, VERSUS_AWARD_SIZE, 0.0f, 0.0f), Texture(awards[p]), 1, 1, 0);
        mHeads[p].Create(PVector4(column.awardX, VERSUS_AWARD_Y, 0.0f, 0.0f),
                         PVector4(VERSUS_HEAD_SIZE, VERSUS_HEAD_SIZE, 0.0f, 0.0f), Texture(HEAD_ICONS[p]), 1, 1, 0);
        // The buffer has to hold a terminated text before the score element is created over it.
        // Prepare replaces this "0" through RefreshScores.
        mScoreBuffers[p][0] = u'0';
        mScoreBuffers[p][1] = 0;
        mLabels[p].Create(VERSUS_LABEL_X, column.rowY, String(labels[p]), &gTextStyleLabel, cUIText::ALIGN_RIGHT, 0.0f,
                          false, false);
        mScores[p].Create(VERSUS_SCORE_X, column.rowY, mScoreBuffers[p], &gTextStyleLabel, cUIText::ALIGN_RIGHT, 0.0f,
                          false, false);
        // The draw text only fills the element until RefreshScores picks the real result.
        mResults[p].Create(column.awardX, VERSUS_RESULT_Y, String(TEXT_DRAW), &gTextStyleMenu, cUIText::ALIGN_CENTRE,
                           0.0f, false, false);
    }
    // Each portrait over its award.
    for (int32_t p = 0; p < PLAYERS; ++p) {
        (void)AddElement(&mAwards[p]);
    }
    for (int32_t p = 0; p < PLAYERS; ++p) {
        (void)AddElement(&mHeads[p]);
        (void)AddElement(&mLabels[p]);
        (void)AddElement(&mScores[p]);
        (void)AddElement(&mResults[p]);
    }
    mDelay = 0.0f;
    mCounting = 0;
}

void cGameOverScreen::Prepare() {
    cRosterRole* roster = Roster();
    cPlayer* first = roster != nullptr ? roster->GetPlayer(0) : nullptr;
    cPlayer* second = roster != nullptr ? roster->GetPlayer(1) : nullptr;
    // Both finals are taken together or not at all. If either player is missing, the earlier
    // values stay, which are 0 and 0 (a draw) before any game has set them. A null roster makes
    // both players null, so the calls inside need no check of their own.
    if (first != nullptr && second != nullptr) {
        mFinal[0] = roster->GetPlayerState(first)->score;
        mFinal[1] = roster->GetPlayerState(second)->score;
    }
    mShown[0] = 0;
    mShown[1] = 0;
    mDelay = 0.0f;
    mCounting = 1;
    RefreshScores();
}

void cGameOverScreen::Update(float dt) {
    cUIScreen::Update(dt);
    if (!CountStep(dt)) {
        return;
    }
    // The step is cut to whole points: a dt of 0.016 s at 1,000,000 per second gives 16000. A zero
    // or negative dt gives 0, since converting a negative double to an unsigned type is undefined.
    const uint64_t step = dt > 0.0f ? (uint64_t)((double)dt * SCORE_PER_SECOND) : 0;
    for (int32_t p = 0; p < PLAYERS; ++p) {
        // Testing the remaining distance instead of the sum avoids overflow, and the subtraction
        // cannot wrap because the shown score is below the final here. With 40000 shown, a final
        // of 50000 and a step of 16000, the 10000 left is not above the step, so the final is
        // taken.
        if (mShown[p] < mFinal[p]) {
            // Never shown past the final: the step that reaches it is the last that ticks.
            mShown[p] = mFinal[p] - mShown[p] > step ? mShown[p] + step : mFinal[p];
            PlaySound(TICK_SOUND);
            // Either player's move sets this, so a score that has arrived does not end the count
            // while the other still climbs.
            mCounting = 1;
        } else {
            mShown[p] = mFinal[p];
        }
    }
    RefreshScores();
}

void cGameOverScreen::RefreshScores() {
    for (int32_t p = 0; p < PLAYERS; ++p) {
        FrontEndReach::FormatGroupedNumber(mScoreBuffers[p], BUFFER_UNITS, mShown[p]);
        mScores[p].SetText(mScoreBuffers[p]);
    }
    // A draw gives both players the winner's award.
    const bool draw = mFinal[0] == mFinal[1];
    // Equal scores name player 1 here, which has no effect because draw is tested before winner
    // below.
    const int32_t winner = mFinal[0] > mFinal[1] ? 0 : 1;
    for (int32_t p = 0; p < PLAYERS; ++p) {
        const bool won = draw || p == winner;
        mResults[p].SetText(String(draw ? TEXT_DRAW : won ? TEXT_WON : TEXT_LOST));
        // Kept beside the texture so that GetAwardFile can tell which image is shown.
        mAwardFiles[p] = won ? WINNER_AWARD : LOSER_AWARD;
        mAwards[p].SetTexture(Texture(mAwardFiles[p]), 1.0f, 1.0f);
    }
}
