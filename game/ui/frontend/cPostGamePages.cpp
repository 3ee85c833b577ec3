/*
 * Runs three pages that each fade a full-screen image by a clock, mFadeTime, which Init sets to
 * zero and Update moves on. The loading page fades out a captured picture and then shows its text
 * and busy icon. The score page steps through a small state machine that finds a leaderboard and
 * sends one score to it. The notice page takes notices from the game's queue, one for each
 * confirm. The game link and the resources must be set before Init, which reads both; a null link
 * or null resources leaves out what depends on it.
 */
#include "game/ui/frontend/cPostGamePages.h"

#include <cstdio>

#include "game/core/save/cProfile.h"
#include "game/core/screens/cScreenManager.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/ui/cUIResources.h"
#include "game/ui/cUnlockNoticeQueue.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/frontend/cFrontEndGameLink.h"
#include "game/ui/frontend/cFrontEndReach.h"
#include "game/ui/frontend/cPageArt.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamLeaderboard.h"

using VRDX::PVector4;

namespace {

// The black veil over the whole screen, drawn with the first "white_square.dds" reference.
void CreateVeil(cUIImage& veil, const cUIResources* resources, float alpha) {
    VRDX::PTexture* white = resources != nullptr ? resources->GetTexture(UIImage::WHITE_SQUARE) : nullptr;
    veil.Create(PVector4(0.0f, 0.0f, 0.0f, 0.0f),
                PVector4(cUIElement::VIRTUAL_WIDTH, cUIElement::VIRTUAL_HEIGHT, 0.0f, 0.0f), white, 0, 0, 0);
    veil.SetColour(0.0f, 0.0f, 0.0f, alpha);
}

// The veil's clock: time grows by dt up to limit.
float GrowFade(float time, float dt, float limit) {
    time += dt;
    // The cap makes time / limit end at exactly 1, so the callers' alpha stops at 0: 1.49 + 0.033
    // = 1.523 becomes 1.5.
    return time > limit ? limit : time;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The loading page

void cLoadingPage::Init(cScreenManager* owner, uintptr_t) {
    SetupScreenTitle(owner, u"", 0, true, false);
    // The capture goes into the first white square's reference; the bars keep their own.
    VRDX::PTexture* capture = mpGame != nullptr ? mpGame->GetCaptureTexture() : nullptr;
    // Without a capture the picture draws nothing and the reference keeps its square.
    if (mpResources != nullptr && capture != nullptr) {
        mpResources->PointReference(UIImage::WHITE_SQUARE, capture);
    }
    // With resources the picture is read back through the reference set above. Without them the
    // capture is used directly, and without a capture the picture is null.
    VRDX::PTexture* picture =
        capture != nullptr && mpResources != nullptr ? mpResources->GetTexture(UIImage::WHITE_SQUARE) : capture;
    mCapture.Create(PVector4(0.0f, 0.0f, 0.0f, 0.0f),
                    PVector4(cUIElement::VIRTUAL_WIDTH, cUIElement::VIRTUAL_HEIGHT, 0.0f, 0.0f), picture, 0, 0, 0);
    mCapture.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    const bool casual = mpGame != nullptr && mpGame->GetDifficulty() == DIFFICULTY_CASUAL;
    mText.Create(320.0f, 240.0f, FrontEndReach::String(owner, casual ? TEXT_LOADING_CASUAL : TEXT_LOADING),
                 &gTextStylePrompt, cUIText::ALIGN_CENTRE, 0.0f, false, false);
    PageArt::CreateBusyImage(mBusy, mpResources);
    (void)AddElement(&mBusy);
    (void)AddElement(&mCapture);
    (void)AddElement(&mText);
    // Text and icon stay hidden until Update sees the fade finished.
    mText.SetVisible(false);
    mBusy.SetVisible(false);
    mFadeTime = 0.0f;
    (void)AddElement(&mPrompt);
}

void cLoadingPage::Update(float dt) {
    cUIScreen::Update(dt);
    mFadeTime = GrowFade(mFadeTime, dt, FADE_TIME);
    // GrowFade stops the clock at exactly FADE_TIME, so this holds on every update after the fade
    // as well; showing the elements again changes nothing.
    if (mFadeTime >= FADE_TIME) {
        mText.SetVisible(true);
        mBusy.SetVisible(true);
    }
    // Halfway, at 0.75 s, the capture has alpha 0.5.
    mCapture.SetAlpha(1.0f - mFadeTime / FADE_TIME);
}

// ---------------------------------------------------------------------------------------------------------
// The score upload page

const char* const cScoreUploadPage::BOARD_WORDS[LEVEL_ENTRIES] = {
    "thewoods_free", "thewoods_timed", "thewoods_defense", "thewoods_survival",
    "graveyard_free", "graveyard_timed", "graveyard_defense", "graveyard_survival",
    "suburbia_free", "suburbia_timed", "suburbia_defense", "suburbia_survival",
    "drivein_free", "drivein_timed", "drivein_defense", "drivein_survival",
    "armybase_free", "armybase_timed", "armybase_defense", "armybase_survival",
    "secretlab_free", "secretlab_timed", "secretlab_defense", "secretlab_survival",
    "level7_free", "level7_timed", "level7_defense", "level7_survival",
    "level8_free", "level8_timed", "level8_defense", "level8_survival",
    "level9_free", "level9_timed", "level9_defense", "level9_survival",
    "level10_free", "level10_timed", "level10_defense", "level10_survival",
    "level11_free", "level11_timed", "level11_defense", "level11_survival",
    "level12_free", "level12_timed", "level12_defense", "level12_survival",
};

// The comparison is made in 64 bits before narrowing, because a bare cast could turn 2,147,483,648
// into a negative score.
int32_t cScoreUploadPage::UploadValue(uint64_t best) {
    return best > (uint64_t)INT32_MAX ? INT32_MAX : (int32_t)best;
}

// In STATE_IDLE Update moves only the fade; Init has to choose a new state before the page does
// any leaderboard work.
void cScoreUploadPage::Reset() {
    cUIPage::Reset();
    mStatus.Reset();
    mFade.Reset();
    mState = STATE_IDLE;
}

void cScoreUploadPage::Init(cScreenManager* owner, uintptr_t) {
    SetupScreenTitle(owner, FrontEndReach::String(owner, TEXT_TITLE), 0, true, false);
    // The veil starts opaque and is added after the other elements, at the end of Init.
    CreateVeil(mFade, mpResources, 1.0f);
    mFadeTime = 0.0f;
    mStatus.Create(320.0f, 240.0f, FrontEndReach::String(owner, TEXT_STATUS), &gTextStyleFigure,
                   cUIText::ALIGN_CENTRE, 0.0f, false, false);
    (void)AddElement(&mStatus);
    (void)AddElement(&mPrompt);
    SetFooterText(FrontEndReach::String(owner, TEXT_FOOTER));
    // A missing game counts as ordinary: the page begins at STATE_START, and the first Update
    // finishes it because there is no board.
    const bool ordinary = mpGame == nullptr || (mpGame->GetLevelKind() == LEVEL_KIND_NORMAL &&
                                                mpGame->GetPlayersMode() == PLAYERS_MODE_ONE);
    mState = ordinary ? STATE_START : STATE_FINISHED;
    mStatus.SetVisible(ordinary);
    (void)AddElement(&mFade);
}

// Takes at most one state step per call, while the fade runs whatever the state. An upload
// therefore needs at least three updates: one asks for the board, one finds it and sends the
// score, and one makes the page inactive.
void cScoreUploadPage::Update(float dt) {
    cUIScreen::Update(dt);
    if (mFadeTime < FADE_TIME) {
        mFadeTime = GrowFade(mFadeTime, dt, FADE_TIME);
        if (mpGame != nullptr) {
            // Called only while the fade runs. The last call passes exactly 1, and after that the
            // page leaves the music scale alone.
            mpGame->SetMusicScale(mFadeTime / FADE_TIME);
        }
    }
    mFade.SetAlpha(1.0f - mFadeTime / FADE_TIME);
    cSteamLeaderboard* board = mpGame != nullptr ? mpGame->GetLeaderboard() : nullptr;
    switch (mState) {
    case STATE_START: {
        const int32_t mode = mpGame != nullptr ? mpGame->GetPlayersMode() : PLAYERS_MODE_ONE;
        const int32_t difficulty = mpGame != nullptr ? mpGame->GetDifficulty() : DIFFICULTY_NORMAL;
        const int32_t level = mpGame != nullptr ? mpGame->GetLevelIndex() : 0;
        // A level or difficulty outside the tables names no board.
        if (mode != PLAYERS_MODE_ONE || difficulty <= DIFFICULTY_CASUAL ||
            difficulty >= cSteamLeaderboard::DIFFICULTY_COUNT || level < 0 || level >= LEVEL_ENTRIES ||
            board == nullptr) {
            // Leaving here keeps BOARD_WORDS and DIFFICULTY_NAMES from being read out of range,
            // and keeps Find from being called on a null board.
            mState = STATE_FINISHED;
            break;
        }
        char name[BOARD_NAME_SIZE];
        // The words go four modes to a level, so index 5 is "graveyard_timed" and the name becomes
        // "graveyard_timed_" plus the difficulty's name. A name too long for the buffer would be
        // cut, still terminated.
        std::snprintf(name, sizeof(name), "%s_%s", BOARD_WORDS[level], cSteamLeaderboard::DIFFICULTY_NAMES[difficulty]);
        board->Find(name);
        mState = STATE_WAIT;
        break;
    }
    case STATE_WAIT:
        mStatus.SetText(FrontEndReach::String(mpOwner, TEXT_STATUS));
        // The page stays in this state until the board is there or Abandon ends the wait. The
        // board pointer came from mpGame, so a non-null board means mpGame can be used below
        // without a check.
        if (board != nullptr && board->HasBoard()) {
            const cProfile* profile = FrontEndReach::Profile(mpOwner);
            if (profile != nullptr) {
                board->UploadScore(UploadValue(profile->GetLevelScore(mpGame->GetLevelIndex(), mpGame->GetDifficulty())));
            }
            // Reached without a profile too: then no score is sent, but the pending score is still
            // cleared and the page finishes.
            mpGame->SetPendingScore(0);
            mState = STATE_FINISHED;
        }
        break;
    case STATE_FINISHED:
        SetActive(false);
        break;
    default:
        break;
    }
}

// Acts only in STATE_WAIT, so a button pressed before the request or after the upload changes
// nothing. Moving to STATE_FINISHED means a board that turns up later is not looked at, and the
// next Update makes the page inactive.
void cScoreUploadPage::Abandon() {
    if (mState != STATE_WAIT) {
        return;
    }
    if (cSteamLeaderboard* board = mpGame != nullptr ? mpGame->GetLeaderboard() : nullptr) {
        board->mState = cSteamLeaderboard::STATE_IDLE;
    }
    mState = STATE_FINISHED;
}

void cScoreUploadPage::OnConfirm() { Abandon(); }

void cScoreUploadPage::OnBack() { Abandon(); }

// ---------------------------------------------------------------------------------------------------------
// The unlock notice page

void cUnlockNoticePage::Init(cScreenManager* owner, uintptr_t) {
    SetupScreenTitle(owner, u" ", 0, true, false);
    mNextPending = 0;
    // The veil starts clear, and a one-player game keeps it so, since Update puts the clock
    // straight at its end.
    CreateVeil(mFade, mpResources, 0.0f);
    mFadeTime = 0.0f;
    mTitle.SetAlpha(1.0f);
    cUnlockNoticeQueue* queue = mpGame != nullptr ? mpGame->GetNotices() : nullptr;
    const cUnlockNotice* notice = queue != nullptr ? queue->Pop() : nullptr;
    if (notice != nullptr) {
        // The page shows its own copy, and ShowNextNotice later writes the next text into the same
        // buffer.
        PageArt::CopyText(mTextBuffer, TEXT_UNITS, notice->text);
        mText.Create(320.0f, 120.0f, mTextBuffer, &gTextStyleMenuHighlight, cUIText::ALIGN_CENTRE, 0.0f, false, false);
        mHeading.Create(320.0f, 48.0f, FrontEndReach::String(owner, TEXT_HEADING), &gTextStyleTitle,
                        cUIText::ALIGN_CENTRE, 0.0f, false, false);
        mPicture.Create(PVector4(320.0f, 240.0f, 0.0f, 0.0f), PVector4(PICTURE_SIZE, PICTURE_SIZE, 0.0f, 0.0f),
                        notice->icon != nullptr ? notice->icon->Get() : nullptr, 1, 1, 0);
        (void)AddElement(&mText);
        (void)AddElement(&mHeading);
        (void)AddElement(&mPicture);
        (void)AddElement(&mPrompt);
        SetFooterText(FrontEndReach::String(owner, TEXT_FOOTER));
        mDone = 0;
    } else {
        mTextBuffer[0] = 0;
        // With no notice the page is done at once, and the veil is the only element added here.
        mDone = 1;
    }
    (void)AddElement(&mFade);
}

void cUnlockNoticePage::Update(float dt) {
    cUIScreen::Update(dt);
    const bool onePlayer = mpGame == nullptr || mpGame->GetPlayersMode() == PLAYERS_MODE_ONE;
    if (onePlayer) {
        mFadeTime = FADE_TIME;
    } else if (mFadeTime < FADE_TIME) {
        mFadeTime = GrowFade(mFadeTime, dt, FADE_TIME);
        // mpGame cannot be null here, because a missing game counts as one player above.
        mpGame->SetMusicScale(mFadeTime / FADE_TIME);
    }
    mFade.SetAlpha(1.0f - mFadeTime / FADE_TIME);
    // OnConfirm sets the flag and starts the slide out. Waiting for both transitions to end means
    // the text and picture change only once the page has left, just before it slides back in.
    if (mNextPending != 0 && !IsTransitioningIn() && !IsTransitioningOut()) {
        mNextPending = 0;
        ShowNextNotice();
        BeginTransitionIn();
    }
}

// The notice on show has already been popped, so the count covers only those still to come. With
// three queued, Init shows the first, two confirms bring the others, and the third confirm finds
// zero and sets mDone.
void cUnlockNoticePage::OnConfirm() {
    cUnlockNoticeQueue* queue = mpGame != nullptr ? mpGame->GetNotices() : nullptr;
    if (queue == nullptr || queue->GetCount() == 0) {
        if (queue != nullptr) {
            queue->Clear();
        }
        mDone = 1;
        return;
    }
    mNextPending = 1;
    BeginTransitionOut();
}

// Refills the elements that Init created instead of adding new ones. If the queue is empty, the
// old text and picture stay.
void cUnlockNoticePage::ShowNextNotice() {
    cUnlockNoticeQueue* queue = mpGame != nullptr ? mpGame->GetNotices() : nullptr;
    const cUnlockNotice* notice = queue != nullptr ? queue->Pop() : nullptr;
    if (notice == nullptr) {
        return;
    }
    PageArt::CopyText(mTextBuffer, TEXT_UNITS, notice->text);
    mText.SetText(mTextBuffer);
    mPicture.SetTexture(notice->icon != nullptr ? notice->icon->Get() : nullptr, 1.0f, 1.0f);
}
