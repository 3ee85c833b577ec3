#pragma once

#include <cstdint>

#include "game/ui/elements/cUIBar.h"
#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/hud/cComboDefinitions.h"

class cComboPanel;
class cTextStyle;

/*
===============================================================================

    cComboCard

    One kind of combo on a player's HUD: a timer that every kill of the
    kind fills by the kind's add time and that drains by its decay each
    second; the fuller it got (peak = highest timer / target a kill
    reached), the more the combo is worth: cut(bonus score x peak), plus
    the reward score when the timer reached the target. The card is a
    member of its combo panel, which starts it on the kind's first kill,
    steps it, adds its score once it has scored out and frees its slot
    once it has faded (cComboPanel).

    Life of a card:

        idle -> live (Start; each AddKill fills the timer; shown once
        ticking, f > 0.1) -> rewarded (timer >= target: badge flies in,
        "HUDReward", message 13; a card rewarded while another rewarded
        card is shown waits frozen in the panel's queue) -> ended and
        counting (timer below 0: the score counts up on the card over
        kfCalculateScoreTime, then the reward) -> scored out (after
        kfCalculateScoreTime + kfDisplayScoreTime, doubled when rewarded)
        -> fading (kfComboFadeTime) -> faded (released: the queue moves on)

    Kills are ignored while the card waits, after it has ended, without a
    definition or with a target not above 0. A rewarded card ends 0.1 s
    after its reward (its timer forced to -0.1).

        card.Start(&definition, &gTextStyleHudTimer, 0);
        card.AddKill();
        ... card.Update(dt) each frame, card.Layout(x, y) and card.Draw() while shown ...
        if (card.HasScoredOut()) { score = card.GetScore(); }

    Plain class; main thread only.

===============================================================================
*/
class cComboCard {
public:
    enum eFlags : uint16_t {
        FLAG_ENDED = 0x1,
        FLAG_COUNTING = 0x2,
        FLAG_FADING = 0x4,
        FLAG_KILL_SINCE_END = 0x8,
        FLAG_TICKING = 0x10,
        FLAG_FADED = 0x20,
        FLAG_SCORED_OUT = 0x40,
        FLAG_REWARDED = 0x80,
    };
    static constexpr int32_t TEXT_UNITS = 128;
    static constexpr float ICON_SIZE = 35.0f;
    static constexpr float BAR_WIDTH = 26.25f;
    static constexpr float BAR_HEIGHT = 10.5f;
    static constexpr float BAR_OFFSET_Y = 29.75f;
    static constexpr float BADGE_FLIGHT_TIME = 0.1f;    // seconds the badge flies in; the combo ends then
    static constexpr float TICKING_FILL = 0.1f;         // the fill a kill must pass for the card to show

    cComboCard() = default;
    cComboCard(const cComboCard&) = delete;
    cComboCard& operator=(const cComboCard&) = delete;

    void SetPanel(cComboPanel* panel) { mpPanel = panel; }
    void Start(const cComboDefinition* definition, cTextStyle* style, uint32_t player);
    void AddKill();
    void Update(float dt);
    // The row point the panel lays the card out at (virtual pixels), and the drawing.
    void Layout(float x, float y);
    void Draw();
    // Times, flags, counters and the timer zeroed, released, the badge enabled again.
    void Clear();
    void Refresh();
    void ReleaseResources();

    // What the card is worth once it has scored out: cut(bonus x peak) when ticking, plus the reward score
    // when rewarded; 0 when it never ticked.
    int32_t GetScore() const;
    // The part of the score that counts up on the card: cut(bonus x peak) when ticking, else 0.
    int32_t GetBonus() const;

    bool Has(uint16_t flag) const { return (mFlags & flag) != 0; }
    bool IsShown() const { return Has(FLAG_TICKING) && !Has(FLAG_FADED); }
    bool HasScoredOut() const { return Has(FLAG_SCORED_OUT); }
    bool HasFaded() const { return Has(FLAG_FADED); }
    bool IsWaiting() const { return mWaiting != 0; }
    void SetWaiting(bool waiting) { mWaiting = waiting ? 1 : 0; }
    bool IsReleased() const { return mReleased != 0; }
    const cComboDefinition* GetDefinition() const { return mpDefinition; }
    int32_t GetKind() const { return mpDefinition != nullptr ? mpDefinition->kind : -1; }
    uint16_t GetFlags() const { return mFlags; }
    float GetTimer() const { return mTimer; }
    float GetPeak() const { return mPeak; }
    float GetFill() const { return mFill; }
    float GetSinceEnd() const { return mSinceEnd; }
    int32_t GetShownScore() const { return mShownScore; }
    int32_t GetRemainingReward() const { return mRemainingReward; }
    uint32_t GetPlayer() const { return mPlayer; }
    float GetRowX() const { return mRowX; }
    float GetRowY() const { return mRowY; }
    const char16_t* GetText() const { return mText; }
    const cUIText& GetNameText() const { return mNameText; }
    const cUIText& GetCountText() const { return mCountText; }
    const cUIImage& GetIcon() const { return mIcon; }
    const cUIImage& GetBadge() const { return mBadge; }
    const cUIImage& GetGlow() const { return mGlow; }
    const cUIBar& GetBar() const { return mBar; }

private:
    void SetFlag(uint16_t flag) { mFlags = (uint16_t)(mFlags | flag); }
    void ClearFlag(uint16_t flag) { mFlags = (uint16_t)(mFlags & ~flag); }
    void Reward();
    void FlyBadge(float dt);
    void CountUp(float dt);
    void Fade(float dt);
    void FormatCount(int32_t shown, int32_t added, bool withReward);
    float RewardTargetX() const;
    bool IsVersus() const;

    const cComboDefinition* mpDefinition = nullptr;
    cComboPanel* mpPanel = nullptr;
    float mSinceEnd = 0.0f;
    float mFadeTime = 0.0f;
    float mCountTime = 0.0f;
    float mRewardTime = 0.0f;
    float mRewardCountTime = 0.0f;
    uint16_t mFlags = 0;
    int32_t mShownScore = 0;
    int32_t mRemainingReward = 0;
    cUIText mNameText;
    cUIText mSecondCountText;
    cUIImage mIcon;
    cUIImage mBadge;
    cUIImage mGlow;
    cUIText mCountText;
    cUIBar mBar;
    float mRowX = 0.0f;
    float mRowY = 0.0f;
    char16_t mText[TEXT_UNITS] = {};
    uint32_t mPlayer = 0;
    uint8_t mWaiting = 0;
    uint8_t mReleased = 1;
    float mFill = 0.0f;
    float mTimer = 0.0f;
    float mPeak = 0.0f;
};
