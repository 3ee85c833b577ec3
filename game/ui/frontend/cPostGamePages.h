#pragma once

#include <cstdint>

#include "game/ui/elements/cUIAnimatedImage.h"
#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/screens/cUIPage.h"

class cFrontEndGameLink;
class cUIResources;

/*
===============================================================================

    cLoadingPage

    The level-loading group's page: the last frame the leaving page
    captured (the post-processing chain's capture texture, put into the
    first "white_square.dds" reference of the image sets, so that the
    reference's later users draw the capture under their colour) fades
    out over 1.5 s; then the loading text (382, or 561 at casual) and
    the turning busy icon show until the group moves on. Elements: busy
    image, capture, text, so the text draws above the picture and the
    icon below it.

        page.SetGame(&link);
        page.SetResources(&ui.GetResources());
        groups.loading.SetFirstScreen(&page);

===============================================================================
*/
class cLoadingPage final : public cUIPage {
public:
    static constexpr uint32_t TEXT_LOADING = 382;
    static constexpr uint32_t TEXT_LOADING_CASUAL = 561;
    static constexpr float FADE_TIME = 1.5f;

    void SetGame(cFrontEndGameLink* game) { mpGame = game; }
    void SetResources(cUIResources* resources) { mpResources = resources; }

    void Update(float dt) override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;

    float GetFadeTime() const { return mFadeTime; }
    const cUIText& GetText() const { return mText; }
    const cUIAnimatedImage& GetBusy() const { return mBusy; }
    const cUIImage& GetCapture() const { return mCapture; }

private:
    cUIText mText;
    cUIAnimatedImage mBusy;
    cUIImage mCapture;
    float mFadeTime = 0.0f;
    cFrontEndGameLink* mpGame = nullptr;
    cUIResources* mpResources = nullptr;
};

/*
===============================================================================

    cScoreUploadPage

    The post-game group's first page: after a one-player game of an
    ordinary level at normal or extreme, the best score of the played
    level and difficulty goes to its leaderboard ("<level>_<mode>_
    <difficulty>", keep-best) and the finished game's pending score is
    cleared. The page state (what the group waits for) runs 1 start, 2
    waiting for the board, 3 finished; other games go to 3 at once.
    Confirm or back while waiting abandons the request (the leaderboard's
    busy word cleared): nothing is sent and the pending score stays. A
    black veil clears over 1.5 s while the music comes back.

    The record keeps 64-bit bests; a leaderboard takes 32-bit scores, so
    a best above 2,147,483,647 uploads as 2,147,483,647.

===============================================================================
*/
class cScoreUploadPage final : public cUIPage {
public:
    enum eState : int32_t { STATE_IDLE = 0, STATE_START = 1, STATE_WAIT = 2, STATE_FINISHED = 3 };
    static constexpr uint32_t TEXT_TITLE = 286;
    static constexpr uint32_t TEXT_STATUS = 483;
    static constexpr uint32_t TEXT_FOOTER = 141;
    static constexpr float FADE_TIME = 1.5f;
    static constexpr int32_t LEVEL_ENTRIES = 48;
    static constexpr int32_t BOARD_NAME_SIZE = 128;
    static const char* const BOARD_WORDS[LEVEL_ENTRIES];   // "thewoods_free" .. "level12_survival"

    void SetGame(cFrontEndGameLink* game) { mpGame = game; }
    void SetResources(const cUIResources* resources) { mpResources = resources; }

    // The best score as a leaderboard takes it.
    static int32_t UploadValue(uint64_t best);

    void Reset() override;
    void Update(float dt) override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void OnConfirm() override;
    void OnBack() override;
    int32_t GetPageState() const override { return mState; }

    int32_t GetState() const { return mState; }
    float GetFadeTime() const { return mFadeTime; }
    const cUIText& GetStatus() const { return mStatus; }
    const cUIImage& GetFade() const { return mFade; }

private:
    void Abandon();

    cUIText mStatus;
    int32_t mState = STATE_IDLE;
    cUIImage mFade;
    float mFadeTime = 0.0f;
    cFrontEndGameLink* mpGame = nullptr;
    const cUIResources* mpResources = nullptr;
};

/*
===============================================================================

    cUnlockNoticePage

    The post-game group's second page: the notices the game queued, one
    at a time (heading 377, the notice's text and picture); confirm
    slides the page out and in again with the next one, and the confirm
    on the last empties the queue and marks the page done (its page
    state 1), as does an empty queue at Init. After a one-player game
    the black veil is clear at once; after a two-player game it clears
    over 1.5 s while the music comes back. Notice texts are copied into
    the page's buffer: at most 63 units and the terminator.

===============================================================================
*/
class cUnlockNoticePage final : public cUIPage {
public:
    static constexpr uint32_t TEXT_HEADING = 377;
    static constexpr uint32_t TEXT_FOOTER = 577;
    static constexpr int32_t TEXT_UNITS = 64;
    static constexpr float FADE_TIME = 1.5f;
    static constexpr float PICTURE_SIZE = 128.0f;

    void SetGame(cFrontEndGameLink* game) { mpGame = game; }
    void SetResources(const cUIResources* resources) { mpResources = resources; }

    void Update(float dt) override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void OnConfirm() override;
    int32_t GetPageState() const override { return mDone; }

    void ShowNextNotice();

    bool IsDone() const { return mDone != 0; }
    float GetFadeTime() const { return mFadeTime; }
    const char16_t* GetNoticeText() const { return mTextBuffer; }
    const cUIImage& GetPicture() const { return mPicture; }
    const cUIImage& GetFade() const { return mFade; }

private:
    cUIText mText;
    cUIText mHeading;
    cUIImage mPicture;
    char16_t mTextBuffer[TEXT_UNITS] = {};
    uint8_t mNextPending = 0;
    int32_t mDone = 0;
    cUIImage mFade;
    float mFadeTime = 0.0f;
    cFrontEndGameLink* mpGame = nullptr;
    const cUIResources* mpResources = nullptr;
};
