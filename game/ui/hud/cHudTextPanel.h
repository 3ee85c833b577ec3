#pragma once

#include <cstdint>

#include "engine/scene/math/PVector2.h"
#include "game/core/services/cUIRoles.h"
#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/hud/cHudScoreContext.h"

class cTextStyle;

/*
===============================================================================

    cHudTextPanel

    The score panel of a HUD screen (one, or one per player in versus
    play). Points reach it only when a score pop-up arrives (AddScore,
    through GetScoreOwner); it then counts the number on screen up to the
    total in 40-odd ticks of 0.05 seconds with a ticking sound, writes the
    total back as its player's score, gives a life each time the number
    on screen passes the next-life score, and shows the level's best
    score and the score the next medal needs.

        score.Setup(0);                         // in the HUD screen's Init
        popups.AddScorePopup(x, y, 500, 2, &score);
        ... each frame: score.Update(dt); score.Render();
        score.ClearLevel();                     // a new level

    The count-up: when the total has changed and the number on screen is
    below it, step = (total - shown) / 40 (at least 1) and message 38
    goes to the game session; then every tick adds a step until the
    shown number reaches the total.

    Versus play shows the score, the multiplier and the burn icon per
    player (player 1's on the right); the other modes show the best
    score, the next medal's score and, on normal levels, the difficulty.

    A plain class (no virtual operations): the pop-ups credit it through
    the small score owner it holds. Main thread only.

===============================================================================
*/
class cHudTextPanel {
public:
    static constexpr int32_t TEXT_SIZE = 64;
    static constexpr float TICK_TIME = 0.05f;
    static constexpr int32_t COUNT_STEPS = 40;
    static constexpr const char* COUNT_SOUND = "HUDScoreCount";
    static constexpr float TARGET_RIGHT_X = 590.0f;       // where player 1's pop-ups fly
    static constexpr float TARGET_Y = 40.0f;

    // The medal tiers in the order the next one is looked for; the developer tier when all three are reached.
    enum eTier : int32_t {
        TIER_BRONZE = 0,
        TIER_SILVER = 1,
        TIER_GOLD = 2,
        TIER_DEVELOPER = 3,
        TIER_COUNT = 4
    };
    struct cTierLook {
        float colour[4]; // the medal icon's
        uint32_t label;  // string number
    };
    static const cTierLook TIERS[TIER_COUNT];
    static cTextStyle* TierStyle(int32_t tier);

    cHudTextPanel();
    cHudTextPanel(const cHudTextPanel&) = delete;
    cHudTextPanel& operator=(const cHudTextPanel&) = delete;

    void Bind(const cHudScoreBinding* binding) { mpBinding = binding; }
    void Setup(int32_t player);
    void Update(float dt);
    void Render();
    void Reset();
    void ReleaseResources();
    void Refresh();

    // amount x multiplier (the plain amount for multiplier 0), x 10000 with the developer marker; nothing
    // while the game-over mark is set. The total is written back as the player's score.
    void AddScore(uint64_t amount, int32_t multiplier);
    // Where the pop-ups that credit this panel fly: the right end of the score text (player 1: (590, 40)).
    VRDX::PVector2 GetScoreTarget() const;
    // The disabled byte of the score text, the multiplier text and the burn icon.
    void SetOnFire(bool onFire);
    void SetMultiplier(int32_t multiplier);
    void ClearLevel();
    // The level's medal scores, bronze, silver, gold and developer (the status block's; player one's panel).
    void SetMedalScores(const uint32_t scores[TIER_COUNT]);

    cScoreOwner* GetScoreOwner() { return &mCredit; }
    int32_t GetPlayerIndex() const { return mPlayer; }
    uint64_t GetTotal() const { return mTotal; }
    uint64_t GetShownScore() const { return mShown; }
    uint64_t GetStep() const { return mStep; }
    bool IsCounting() const { return mCounting != 0; }
    uint32_t GetNextLifeScore() const { return mNextLifeScore; }
    int32_t GetNextTier() const { return mTier; }
    int32_t GetMultiplier() const { return mMultiplier; }

    cUIText& GetScoreText() { return mScoreText; }
    cUIText& GetMultiplierText() { return mMultiplierText; }
    cUIText& GetBestTitle() { return mBestTitle; }
    cUIText& GetBestValue() { return mBestValue; }
    cUIText& GetMedalTitle() { return mMedalTitle; }
    cUIText& GetMedalValue() { return mMedalValue; }
    cUIText& GetDifficultyText() { return mDifficultyText; }
    cUIImage& GetBurnIcon() { return mBurnIcon; }
    cUIImage& GetMedalImage() { return mMedalImage; }

private:
    // What a pop-up credits: this panel.
    class cCredit final : public cScoreOwner {
    public:
        explicit cCredit(cHudTextPanel& panel) : mPanel(panel) {}
        void AddScore(int64_t score, int32_t multiplier) override {
            mPanel.AddScore((uint64_t)score, multiplier);
        }

    private:
        cHudTextPanel& mPanel;
    };

    bool IsVersus() const;
    bool IsRightHand() const; // player 1 of versus play
    cPlayer* Player() const;
    void ClearCounting();
    void Tick();
    void ShowRecords();
    VRDX::PTexture* Texture(const char* file) const;

    const cHudScoreBinding* mpBinding = nullptr;
    cCredit mCredit;

    // The count-up.
    uint64_t mTotal = 0;
    uint64_t mSeenTotal = 0;
    uint64_t mShown = 0;
    uint64_t mStep = 0;
    float mTickTimer = 0.0f;
    uint8_t mCounting = 0;
    uint32_t mMedalScores[TIER_COUNT] = {};
    int32_t mTier = TIER_BRONZE;

    cUIText mScoreText;
    cUIText mMultiplierText;
    cUIText mBestTitle;
    cUIText mBestValue;
    cUIText mMedalTitle;
    cUIText mMedalValue;
    cUIText mDifficultyText;
    cUIImage mBurnIcon;
    cUIImage mMedalImage;
    char16_t mScoreBuffer[TEXT_SIZE] = {};
    char16_t mMultiplierBuffer[TEXT_SIZE] = {};
    char16_t mDifficultyBuffer[TEXT_SIZE] = {};
    char16_t mBestBuffer[TEXT_SIZE] = {};
    char16_t mMedalLabelBuffer[TEXT_SIZE] = {};
    char16_t mMedalBuffer[TEXT_SIZE] = {};
    int32_t mPlayer = 0;
    uint32_t mNextLifeScore = 0;
    int32_t mMultiplier = 1;
};
