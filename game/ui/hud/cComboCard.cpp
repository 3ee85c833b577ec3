/*
 * Runs one combo card through its life: kills fill a timer, Update drains it, and once it falls
 * below 0 the card counts up its score and fades. Update is the hub, calling Reward, FlyBadge,
 * CountUp and Fade in a fixed order and steering them through the bits in mFlags, some of which
 * are acted on only in the following step. AddKill feeds the timer and records the peak that the
 * bonus is computed from. The panel is told of sounds, records and the reward queue, but a card
 * without a panel still runs. Start leaves the flags, timer and peak alone, so a used card has to
 * go through Clear before it is started again.
 */
#include "game/ui/hud/cComboCard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "game/ui/cUITweakables.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/hud/cComboPanel.h"

using VRDX::PVector4;

namespace {

// Placeholder for the name text until Reward puts in the definition's own name.
const char16_t CARD_REWARD_TEXT[] = u"Reward";
constexpr float CARD_REWARD_TARGET_Y = 310.0f;
constexpr float CARD_REWARD_NAME_Y = 330.0f;
constexpr float CARD_REWARD_START_Y = 320.0f;
constexpr float CARD_CENTRE_X = 320.0f;
constexpr float CARD_VERSUS_FIRST_X = 160.0f;
constexpr float CARD_VERSUS_SECOND_X = 480.0f;
constexpr float CARD_BADGE_START_SHIFT = 50.0f;      // the badge leaves from the bar moved this far right
constexpr float CARD_GLOW_SCALE = 1.5f;
constexpr float CARD_GLOW_ALPHA = 0.2f;
constexpr float CARD_COUNT_TEXT_HIDE_AFTER = 0.6f;   // past the counting phase
constexpr float CARD_REWARD_COUNT_AFTER = 0.5f;     // the reward counts in this long after the counting
constexpr float CARD_SECOND_COUNT_GAP = 6.0f;
constexpr float CARD_SECOND_PLAYER_TEXT_SHIFT = -4.0f;
const float CARD_BAR_START[3] = {1.0f, 0.455f, 0.082f};
const float CARD_BAR_END[3] = {1.0f, 0.82f, 0.153f};

// A float cut toward zero into the int range (a value outside it is held at its end).
int32_t ComboCutToInt(double value) {
    // The negated comparison also catches NaN, which becomes 0; casting NaN or an out-of-range
    // value to int32_t would be undefined.
    if (!(value > -2147483648.0)) {
        return value != value ? 0 : INT32_MIN;
    }
    return value >= 2147483647.0 ? INT32_MAX : (int32_t)value;
}

} // namespace

// The x the badge and name are centred on: mid-screen for a single player, or the player's own
// half in versus, 160 for player 0 and 480 for any other.
float cComboCard::RewardTargetX() const {
    if (!IsVersus()) {
        return CARD_CENTRE_X;
    }
    return mPlayer == 0 ? CARD_VERSUS_FIRST_X : CARD_VERSUS_SECOND_X;
}

bool cComboCard::IsVersus() const { return mpPanel != nullptr && mpPanel->IsVersus(); }

// Rewrites mText, the buffer both count texts were created with. With a reward the text has two
// lines: 1000 and 500 give "1000" above "+ 500".
void cComboCard::FormatCount(int32_t shown, int32_t added, bool withReward) {
    char ascii[TEXT_UNITS];
    const int written = withReward ? std::snprintf(ascii, sizeof(ascii), "%d\n+ %d", (int)shown, (int)added)
                                   : std::snprintf(ascii, sizeof(ascii), "%d", (int)shown);
    int32_t n = 0;
    // A negative result from snprintf leaves the text empty, and the bound keeps room for the
    // terminator.
    for (; n < written && n < TEXT_UNITS - 1; ++n) {
        mText[n] = (char16_t)(unsigned char)ascii[n];
    }
    mText[n] = 0;
}

// The panel should be set first, because the versus layout and the glow texture are read from it
// here. A null definition is accepted: the card then has no images, and AddKill and Update ignore
// it.
void cComboCard::Start(const cComboDefinition* definition, cTextStyle* style, uint32_t player) {
    SetFlag(FLAG_KILL_SINCE_END);
    mSinceEnd = 0.0f;
    mRewardCountTime = 0.0f;
    mpDefinition = definition;
    mPlayer = player;
    const float rewardX = RewardTargetX();
    const PVector4 rewardSize(tweak::kfRewardSizeX.GetFloat(), tweak::kfRewardSizeY.GetFloat(), 0.0f, 0.0f);
    VRDX::PTexture* reward = definition != nullptr ? definition->pRewardImage : nullptr;
    VRDX::PTexture* icon = definition != nullptr ? definition->pIconImage : nullptr;
    // The card releases its elements itself when it leaves its slot: none of them is queued.
    mBadge.Create(PVector4(CARD_CENTRE_X, CARD_REWARD_START_Y, 0.0f, 0.0f), rewardSize, reward, 1, 1, 1);
    mGlow.Create(PVector4(CARD_CENTRE_X, CARD_REWARD_START_Y, 0.0f, 0.0f), rewardSize,
                 mpPanel != nullptr ? mpPanel->GetGlowTexture() : nullptr, 1, 1, 1);
    mIcon.Create(PVector4(0.0f, 0.0f, 0.0f, 0.0f), PVector4(ICON_SIZE, ICON_SIZE, 0.0f, 0.0f), icon, 1, 0, 1);
    mBar.Reset();
    mBar.SetColour(cUIBar::BORDER, 0.0f, 0.0f, 0.0f, 1.0f);
    mBar.SetColour(cUIBar::BACKGROUND, 0.15f, 0.1f, 0.05f, 1.0f);
    mBar.SetColour(cUIBar::FILL_START, CARD_BAR_START[0], CARD_BAR_START[1], CARD_BAR_START[2], 1.0f);
    mBar.SetColour(cUIBar::FILL_END, CARD_BAR_END[0], CARD_BAR_END[1], CARD_BAR_END[2], 1.0f);
    (void)mBar.Setup(PVector4(0.0f, 0.0f, 0.0f, 0.0f), PVector4(BAR_WIDTH, BAR_HEIGHT, 0.0f, 0.0f), 1.0f, 0,
                     0, nullptr);
    mBar.SetFill(0.0f);
    const char16_t start[] = u"x 0";
    // The element count includes the terminating zero of the literal.
    std::copy(start, start + sizeof(start) / sizeof(start[0]), mText);
    const int32_t countAlign = player == 0 ? cUIText::ALIGN_LEFT : cUIText::ALIGN_RIGHT;
    mCountText.Create(0.0f, 0.0f, mText, style, countAlign, 0.0f, true, false);
    mNameText.Create(rewardX, CARD_REWARD_NAME_Y, CARD_REWARD_TEXT, &gTextStyleMenu, cUIText::ALIGN_CENTRE,
                     0.0f, true, false);
    const float secondX = rewardX + 0.5f * rewardSize.x + CARD_SECOND_COUNT_GAP;
    mSecondCountText.Create(secondX, CARD_REWARD_TARGET_Y, mText, style, cUIText::ALIGN_LEFT, 0.0f, true,
                            false);
    mWaiting = 0;
}

// A kill between the reward and the end of the combo still counts and can raise the peak further.
void cComboCard::AddKill() {
    if (mWaiting != 0 || Has(FLAG_ENDED) || mpDefinition == nullptr || !(mpDefinition->target > 0.0f)) {
        return;
    }
    mFadeTime = 0.0f;
    SetFlag(FLAG_KILL_SINCE_END);
    mTimer += mpDefinition->addTime;
    const float f = mTimer / mpDefinition->target;
    // Only kills raise the peak, so draining never lowers the bonus. It can pass 1: a kill that
    // takes the timer from 9 to 12 with a target of 10 gives 1.2.
    mPeak = std::max(mPeak, f);
    if (!Has(FLAG_TICKING) && f > TICKING_FILL) {
        if (mpPanel != nullptr) {
            mpPanel->PlaySound("ComboTickerStart");
        }
        SetFlag(FLAG_TICKING);
        if (mpDefinition->kind == COMBO_CHAINSAW && mpPanel != nullptr) {
            mpPanel->RecordChainsawCombo();
        }
    }
}

// Needs a definition, which Update has checked. The card is marked rewarded and unreleased before
// it is handed to the panel's queue; if PushQueue returns true, the card stays frozen until
// SetWaiting(false).
void cComboCard::Reward() {
    SetFlag(FLAG_REWARDED);
    mNameText.SetText(mpDefinition->name);
    mRemainingReward = mpDefinition->rewardScore;
    mReleased = 0;
    if (mpPanel == nullptr) {
        return;
    }
    mpPanel->PlaySound("HUDReward");
    mpPanel->RecordReward(mpDefinition->kind);
    mWaiting = mpPanel->PushQueue(this) ? 1 : 0;
}

void cComboCard::FlyBadge(float dt) {
    mRewardTime += dt;
    mFill = std::max(mFill, 1.0f);
    const float targetX = RewardTargetX();
    const float sizeX = tweak::kfRewardSizeX.GetFloat();
    const float sizeY = tweak::kfRewardSizeY.GetFloat();
    float x = targetX;
    float y = CARD_REWARD_TARGET_Y;
    float width = sizeX;
    float height = sizeY;
    if (mRewardTime > BADGE_FLIGHT_TIME) {
        // Repeated each step until counting starts, so a kill that lifts the timer again in
        // between only puts the end off.
        if (!Has(FLAG_COUNTING)) {
            mTimer = -BADGE_FLIGHT_TIME;        // the combo ends at the next step
        }
        // Landed: the texts stand at full alpha (the flight's last frame left them short of it); a fade
        // takes them down later in the step.
        mNameText.SetAlpha(1.0f);
        mSecondCountText.SetAlpha(1.0f);
    } else {
        // The badge travels in a straight line from beside the bar and grows from half size to
        // full size: 0.05 s into the flight k is 0.5 and the badge has 0.75 of its size.
        const float k = mRewardTime / BADGE_FLIGHT_TIME;
        const float fromX = mBar.GetBarX() + CARD_BADGE_START_SHIFT;
        const float fromY = mBar.GetBarY();
        x = fromX + (targetX - fromX) * k;
        y = fromY + (CARD_REWARD_TARGET_Y - fromY) * k;
        width = sizeX * 0.5f * (1.0f + k);
        height = sizeY * 0.5f * (1.0f + k);
        mNameText.SetAlpha(k);
        mSecondCountText.SetAlpha(k);
    }
    mBadge.SetPositionPixels(PVector4(x, y, 0.0f, 0.0f));
    mBadge.SetSizePixels(width, height);
    mGlow.SetPositionPixels(PVector4(x, y, 0.0f, 0.0f));
    mGlow.SetSizePixels(width * CARD_GLOW_SCALE, height * CARD_GLOW_SCALE);
}

void cComboCard::CountUp(float dt) {
    mCountTime += dt;
    const int32_t bonus = GetBonus();
    const float calculate = tweak::kfCalculateScoreTime.GetFloat();
    // A bonus of 1000 over 2 s with a step of 0.016 s adds 8. A bonus of 20 would add 0, so the
    // next line moves at least 1 per step and stops at the bonus; the 64-bit sum cannot overflow.
    const int32_t step = calculate > 0.0f ? ComboCutToInt((double)bonus * dt / calculate) : bonus;
    mShownScore = (int32_t)std::min<int64_t>((int64_t)mShownScore + std::max(1, step), bonus);
    const int32_t reward = mpDefinition->rewardScore;
    // The reward waits until 0.5 s after the counting time, then moves from the second line into
    // the first.
    if (Has(FLAG_REWARDED) && mSinceEnd > calculate + CARD_REWARD_COUNT_AFTER) {
        mRewardCountTime += dt;
        const float display = tweak::kfDisplayScoreTime.GetFloat();
        // Computed from the total elapsed time, not added up per step. With a bonus of 1000, a
        // reward of 500 and a display time of 2 s, the text after 0.5 s is "1125" above "+ 375".
        const int32_t part =
            display > 0.0f ? ComboCutToInt((double)reward * mRewardCountTime / display) : reward;
        mRemainingReward = reward - part;
        // Past the display time the part would exceed the reward, so the full sum is shown on one
        // line instead.
        if (mRewardCountTime > display) {
            mRemainingReward = 0;
            FormatCount((int32_t)((int64_t)mShownScore + reward), 0, false);
        } else {
            FormatCount(mShownScore + part, reward - part, true);
        }
    } else if (Has(FLAG_REWARDED) && mShownScore >= bonus) {
        FormatCount(mShownScore, reward, true);
    } else {
        FormatCount(mShownScore, 0, false);
    }
}

void cComboCard::Fade(float dt) {
    // Update sets this flag again while the timer is below 0, so CountUp goes on during the fade,
    // but Draw, coming after the step, finds it cleared and leaves the count text out.
    ClearFlag(FLAG_COUNTING);
    mFadeTime += dt;
    const float duration = tweak::kfComboFadeTime.GetFloat();
    // A quarter cosine: alpha starts at 1, is about 0.71 at half the duration and is held at 0
    // past the end.
    const float a = duration > 0.0f ? std::max(0.0f, std::cos(1.5707964f * mFadeTime / duration)) : 0.0f;
    mIcon.SetAlpha(a);
    if (Has(FLAG_REWARDED)) {
        mSecondCountText.SetAlpha(a);
        mNameText.SetAlpha(a);
        mBadge.SetAlpha(a);
        mGlow.SetAlpha(CARD_GLOW_ALPHA * a);
    }
    if (mFadeTime > duration) {
        SetFlag(FLAG_FADED);
        mReleased = 1;
    }
}

void cComboCard::Update(float dt) {
    // A waiting card is frozen entirely: neither its timer nor its clocks move, so the badge's
    // flight starts only when its turn comes.
    if (mWaiting != 0 || mpDefinition == nullptr) {
        return;
    }
    const float target = mpDefinition->target;
    const float calculate = tweak::kfCalculateScoreTime.GetFloat();
    // 1. The timer drains.
    mSinceEnd += dt;
    mTimer -= mpDefinition->decay * dt;
    // 2. Below 0 the combo has ended (a kind without a target ends at once); it scores out after the counting
    // and the display of the result.
    if (mTimer < 0.0f || !(target > 0.0f)) {
        // mSinceEnd also runs while the combo is live, so the first step below 0 restarts it;
        // otherwise a long combo could score out at once. Kills are ignored from then on, so this
        // happens once.
        if (Has(FLAG_KILL_SINCE_END)) {
            mSinceEnd = 0.0f;
        }
        ClearFlag(FLAG_KILL_SINCE_END);
        SetFlag(FLAG_ENDED | FLAG_COUNTING);
        float hold = tweak::kfDisplayScoreTime.GetFloat();
        if (Has(FLAG_REWARDED)) {
            // A rewarded card stays longer to show the second count: with 1 s of counting and 2 s
            // of display it scores out after 5 s instead of 3 s.
            hold *= 2.0f;
        }
        if (!Has(FLAG_SCORED_OUT) && mSinceEnd > calculate + hold) {
            SetFlag(FLAG_SCORED_OUT | FLAG_FADING);
        }
    }
    // 3. The reward, once; a card that must wait for another's reward stops here.
    if (!Has(FLAG_REWARDED) && target > 0.0f && mTimer >= target) {
        Reward();
        if (mWaiting != 0) {
            return;
        }
    }
    // 4. The badge flies in.
    if (Has(FLAG_REWARDED)) {
        FlyBadge(dt);
    }
    // 5. The count-up.
    if (Has(FLAG_COUNTING) && !Has(FLAG_FADED)) {
        CountUp(dt);
    }
    // 6. The count text goes once the card fades; the fade.
    if (mSinceEnd > calculate + CARD_COUNT_TEXT_HIDE_AFTER) {
        // Takes effect only while fading, since the branch below puts the alpha back to 1 until
        // then.
        mCountText.SetAlpha(0.0f);
    }
    if (!Has(FLAG_FADING)) {
        mCountText.SetAlpha(1.0f);
    } else {
        Fade(dt);
    }
    // 7. The bar (a target of 0 fills nothing).
    if (Has(FLAG_REWARDED)) {
        mFill = 1.0f;
    } else {
        mFill = target > 0.0f ? mTimer / target : 0.0f;
    }
    mBar.SetFill(std::max(mFill, 0.0f));
    mNameText.Update(dt);
    mSecondCountText.Update(dt);
    mIcon.Update(dt);
    mBadge.Update(dt);
    mGlow.Update(dt);
    mCountText.Update(dt);
    mBar.Update(dt);
}

void cComboCard::Layout(float x, float y) {
    mRowX = x;
    mRowY = y;
    mIcon.SetPositionPixels(PVector4(x, y, 0.0f, 0.0f));
    // Centres the text on the icon's height: a style size of 20 puts it 7.5 below y. Player 0's
    // text starts at the icon's right edge, while the other player's is right-aligned and ends 4
    // pixels left of x.
    const float textY = y + (ICON_SIZE - mCountText.GetStyleSize()) * 0.5f;
    mCountText.SetPositionPixels(mPlayer == 0 ? x + ICON_SIZE : x + CARD_SECOND_PLAYER_TEXT_SHIFT, textY);
    mBar.SetPositionPixels(PVector4(x, y + BAR_OFFSET_Y, 0.0f, 0.0f));
}

// Does not test IsShown; that is left to the caller.
void cComboCard::Draw() {
    mBar.Render();
    // A waiting card is already flagged as rewarded, but its badge has not begun to fly, so the
    // reward elements stay hidden.
    if (Has(FLAG_REWARDED) && mWaiting == 0) {
        mGlow.Render();
        mBadge.Render();
        mNameText.Render();
        mSecondCountText.Render();
    }
    if (Has(FLAG_COUNTING)) {
        mCountText.Render();
    }
    mIcon.Render();
}

// The definition, panel, player and text are kept, so GetKind still reports the old kind until the
// next Start.
void cComboCard::Clear() {
    mSinceEnd = 0.0f;
    mFadeTime = 0.0f;
    mCountTime = 0.0f;
    mRewardTime = 0.0f;
    mRewardCountTime = 0.0f;
    mFlags = 0;
    mShownScore = 0;
    mRemainingReward = 0;
    mFill = 0.0f;
    mTimer = 0.0f;
    mPeak = 0.0f;
    mWaiting = 0;
    mReleased = 1;
    mBadge.SetDisabled(0);
}

void cComboCard::Refresh() {
    mNameText.Refresh();
    mSecondCountText.Refresh();
    mIcon.Refresh();
    mBadge.Refresh();
    mGlow.Refresh();
    mCountText.Refresh();
    mBar.Refresh();
}

// The elements are not queued for release, so any element added to the card must be released here
// as well.
void cComboCard::ReleaseResources() {
    mNameText.ReleaseResources();
    mSecondCountText.ReleaseResources();
    mIcon.ReleaseResources();
    mBadge.ReleaseResources();
    mGlow.ReleaseResources();
    mCountText.ReleaseResources();
    mBar.ReleaseResources();
}

int32_t cComboCard::GetBonus() const {
    if (mpDefinition == nullptr || !Has(FLAG_TICKING)) {
        return 0;
    }
    // A bonus score of 1000 with a peak of 1.25 gives 1250.
    return ComboCutToInt((double)mpDefinition->bonusScore * mPeak);
}

int32_t cComboCard::GetScore() const {
    const int32_t bonus = GetBonus();
    if (mpDefinition == nullptr || !Has(FLAG_TICKING) || !Has(FLAG_REWARDED)) {
        return bonus;
    }
    // Added in 64 bits and clamped, so a large bonus plus the reward cannot wrap: 1250 and a
    // reward of 500 give 1750.
    return (int32_t)std::clamp<int64_t>((int64_t)bonus + mpDefinition->rewardScore, INT32_MIN, INT32_MAX);
}
