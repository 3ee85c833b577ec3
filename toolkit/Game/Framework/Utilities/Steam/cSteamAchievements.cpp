/*
 * Decides when achievements are earned and sets them through POnline's user statistics. Gameplay
 * events enter at TryUnlock, pass CheckAchievement and ConditionHolds, and end in Unlock, which
 * sets and stores. The statistics callback turns mStatsReady on; until then IsUnlocked answers
 * false, so conditions are checked regardless. The level-end methods read and write the progress
 * record through mpGame, and a newly won medal must be stored by the award before the completion
 * rewards look for it.
 */
#include "toolkit/Game/Framework/Utilities/Steam/cSteamAchievements.h"

#include "platform/online/POnline.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamGameLink.h"

using namespace VRDX;

// The position is the achievement index that ConditionHolds switches on, so moving a name ties it
// to another condition.
const char* const cSteamAchievements::IDENTIFIERS[ACHIEVEMENT_COUNT] = {
    "Extinction", "PaintTheTown", "RedShirt",   "HotToTrot", "MurderDanceFloor",
    "BrainSurgery", "TexasStyle", "Dynamite",   "Tutorial",  "Tourist",
    "FriendOfVorur", "q4Commend", "q4Respect",  "q4Admire",  "q4Friend",
};

namespace {

const int32_t LEVEL_COUNT_WITH_REWARDS = 19;

// The unlock notice of each level's completion reward; -1: the level has none.
const int32_t LEVEL_REWARD_NOTICES[LEVEL_COUNT_WITH_REWARDS] = {
    7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1, 16, 17, 18, -1, 19, 20, 21,
};

// Challenges 0 to 8 give notices 23 to 31.
const int32_t CHALLENGES_WITH_REWARDS = 9;
const int32_t FIRST_CHALLENGE_NOTICE = 23;

const int32_t TOURIST = 9;
const int32_t FRIEND_OF_VORUR = 10;
const int32_t FIRST_MEDAL_ACHIEVEMENT = 10;     // + medal (1..4)

// The bounds test ahead of each use of IDENTIFIERS and mMarks.
bool isAchievement(int32_t index) {
    return index >= 0 && index < cSteamAchievements::ACHIEVEMENT_COUNT;
}

} // namespace

cSteamAchievements::cSteamAchievements() : mStatsCallback(this, &cSteamAchievements::OnUserStatsReceived) {
    POnlineCallbacks::unregisterCallback(&mStatsCallback);
    POnlineCallbacks::registerCallback(&mStatsCallback);
}

cSteamAchievements::~cSteamAchievements() {
    POnlineCallbacks::unregisterCallback(&mStatsCallback);
}

// Clears the streak, damage and paint state but leaves mStatsReady and the marks alone. True comes
// back even when nobody is logged on and no request was made.
bool cSteamAchievements::RequestStats() {
    mStreakTimer = 0.0f;
    mLastDamage = 0.0f;
    mPaintFlag = false;
    mStreakCount = 0;
    POnlineUserStats* stats = POnline::userStats();
    POnlineUser* user = POnline::user();
    if (stats != nullptr && user != nullptr && user->isLoggedOn()) {
        stats->requestCurrentStats();
    }
    return true;
}

void cSteamAchievements::OnUserStatsReceived(const POnlineUserStatsReceived* data, bool, POnlineCall) {
    POnlineUtils* utils = POnline::utils();
    if (utils == nullptr) {
        return;
    }
    // The low 32 bits of the game id must be the application id and the high 32 bits zero. An
    // answer that does not match, or that failed, leaves mStatsReady as it was.
    if ((uint32_t)(data->gameId & 0xFFFFFFFFu) == utils->getAppId() && (data->gameId >> 32) == 0 &&
        data->result == ONLINE_RESULT_OK) {
        mStatsReady = true;
    }
}

void cSteamAchievements::TryUnlock(int32_t flag, const int32_t& index) {
    if (flag != 0 || !isAchievement(index)) {
        return;
    }
    // Before the statistics arrive nothing is known to be unlocked, so the condition is checked
    // and the achievement may be set again.
    if (mStatsReady && IsUnlocked(index)) {
        return;
    }
    CheckAchievement(index);
}

bool cSteamAchievements::ConditionHolds(int32_t index) {
    switch (index) {
    case 1:
        return mPaintFlag;
    case 2:
    case 8:
        return true;
    case 3:
        // UpdateComboTimer starts adding time once the count is at 50, so this holds from that
        // moment until 30 seconds have been added. With updates of 0.5 seconds it fails after the
        // 60th, and stays false until the count drops below 50 and an update zeroes the timer.
        return mStreakCount >= STREAK_COUNT && mStreakTimer < STREAK_SECONDS;
    default:
        break;
    }
    // The cases above need no game link; those below read the progress record through it.
    if (mpGame == nullptr) {
        return false;
    }
    switch (index) {
    case 0:
        return mpGame->GetCounter(cSteamGameLink::COUNTER_EXTINCTION) >= 100000;
    case 4:
        return mpGame->GetCounter(cSteamGameLink::COUNTER_MURDER_DANCE_FLOOR) >= 1000;
    case 5:
        return mpGame->GetCounter(cSteamGameLink::COUNTER_BRAIN_SURGERY) >= 100;
    case 6:
        return mpGame->GetCounter(cSteamGameLink::COUNTER_TEXAS_STYLE) >= 100;
    case 7:
        return mpGame->GetCounter(cSteamGameLink::COUNTER_DYNAMITE) >= 1000;
    case TOURIST:
        return mpGame->AllLevelsUnlocked();
    case FRIEND_OF_VORUR:
        return mpGame->AllLevelsUnlocked() && mpGame->AllChallengesUnlocked();
    case 11:
    case 12:
    case 13:
    case 14:
        return mpGame->AllMedalsAtLeast(index - FIRST_MEDAL_ACHIEVEMENT);
    default:
        return false;
    }
}

void cSteamAchievements::CheckAchievement(int32_t index) {
    if (isAchievement(index) && ConditionHolds(index)) {
        Unlock(index);
    }
}

// Does not look at the condition: a direct call sets the achievement whether or not it was earned.
void cSteamAchievements::Unlock(int32_t index) {
    POnlineUserStats* stats = POnline::userStats();
    if (stats == nullptr || !isAchievement(index)) {
        return;
    }
    stats->setAchievement(IDENTIFIERS[index]);
    stats->storeStats();
}

// False also means "not known": no services, statistics not ready, a bad index or a failed query.
bool cSteamAchievements::IsUnlocked(int32_t index) {
    POnlineUserStats* stats = POnline::userStats();
    bool achieved = false;
    if (stats == nullptr || !mStatsReady || !isAchievement(index) ||
        !stats->getAchievement(IDENTIFIERS[index], &achieved)) {
        return false;
    }
    return achieved;
}

void cSteamAchievements::UpdateComboTimer(float dt) {
    if (mStreakCount >= STREAK_COUNT) {
        if (mStreakTimer < STREAK_SECONDS) {
            mStreakTimer += dt;
        }
    } else {
        mStreakTimer = 0.0f;
    }
}

uint8_t cSteamAchievements::GetMark(int32_t index) const {
    return isAchievement(index) ? mMarks[index] : 0;
}

void cSteamAchievements::SetMark(int32_t index, uint8_t value) {
    if (isAchievement(index)) {
        mMarks[index] = value;
    }
}

bool cSteamAchievements::IsOnePlayerGame() {
    return mpGame != nullptr && mpGame->GetPlayersMode() == 0;
}

void cSteamAchievements::AwardLevelMedalAchievements(const sLevelResult& result) {
    if (!IsOnePlayerGame()) {
        return;
    }
    const bool challenge = mpGame->GetLevelKind() == 1;
    const int32_t index = result.levelIndex;
    // The level kind picks the bound, so index 30 is accepted for a level but refused for a
    // challenge.
    if (index < 0 || index >= (challenge ? CHALLENGE_MEDAL_COUNT : LEVEL_MEDAL_COUNT)) {
        return;
    }
    const int32_t stored = mpGame->GetMedal(challenge, index);
    const bool casual = mpGame->GetDifficulty() == 0;
    // Tries the highest medal first. With thresholds 100, 200, 300, 400, a result of 350 and
    // bronze stored, medal 4 fails and medal 3 is stored, giving notice 2 and a try at achievement
    // 13. On casual the same result gives nothing: 3 and 2 are barred, and 1 is not above the
    // stored medal.
    for (int32_t medal = 4; medal >= 1; medal--) {
        if (result.result >= result.thresholds[medal - 1] && medal > stored && (medal == 1 || !casual)) {
            // Stored before TryUnlock, whose condition reads the medals back through
            // AllMedalsAtLeast.
            mpGame->SetMedal(challenge, index, medal);
            mpGame->ShowMedalWon(medal);
            mpGame->PushUnlockNotice(medal - 1);
            TryUnlock(0, FIRST_MEDAL_ACHIEVEMENT + medal);
            return;
        }
    }
}

// Takes the current index as a level without asking the level kind, so the caller must choose
// between this and the challenge version.
void cSteamAchievements::UnlockLevelCompletionRewards() {
    if (!IsOnePlayerGame()) {
        return;
    }
    const int32_t index = mpGame->GetLevelIndex();
    if (index < 0 || index >= LEVEL_COUNT_WITH_REWARDS || LEVEL_REWARD_NOTICES[index] < 0) {
        return;
    }
    if (mpGame->GetMedal(false, index) < 1 || mpGame->AreAllLevelsUnlockedForDebug() ||
        mpGame->IsRewardGiven(false, index)) {
        return;
    }
    // The flag makes later calls for this level stop at the test above, so the notice is pushed
    // once.
    mpGame->SetRewardGiven(false, index);
    mpGame->PushUnlockNotice(LEVEL_REWARD_NOTICES[index]);
    if (!IsUnlocked(TOURIST)) {
        CheckAchievement(TOURIST);
    }
    if (!IsUnlocked(FRIEND_OF_VORUR)) {
        CheckAchievement(FRIEND_OF_VORUR);
    }
}

void cSteamAchievements::UnlockChallengeCompletionRewards() {
    if (!IsOnePlayerGame()) {
        return;
    }
    const int32_t index = mpGame->GetLevelIndex();
    if (index >= 0 && index < CHALLENGES_WITH_REWARDS && mpGame->GetMedal(true, index) >= 1 &&
        !mpGame->AreAllLevelsUnlockedForDebug() && !mpGame->IsRewardGiven(true, index)) {
        mpGame->SetRewardGiven(true, index);
        mpGame->PushUnlockNotice(FIRST_CHALLENGE_NOTICE + index);
    }
    // Runs even when this challenge had no reward to give, unlike the level version, which returns
    // early.
    if (!IsUnlocked(FRIEND_OF_VORUR)) {
        CheckAchievement(FRIEND_OF_VORUR);
    }
}
