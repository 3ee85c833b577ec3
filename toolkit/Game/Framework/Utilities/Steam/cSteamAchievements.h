#pragma once

#include <cstdint>

#include "platform/online/POnlineCallbacks.h"

class cSteamGameLink;

// What a level's end hands to the medal award.
struct sLevelResult {
    uint64_t result;                            // the player's result value
    uint64_t thresholds[4];                     // what medals 1 (bronze) to 4 need
    int32_t levelIndex;                         // the level, or the challenge
};

/*
===============================================================================

    cSteamAchievements

    The game's 15 achievements over the online services' statistics.
    RequestStats asks for this run's statistics at start-up; the answer
    (callback 1101, registered by the constructor) counts only for this
    application with a success result, and then makes statsReady true.

    Gameplay reports events through TryUnlock (flag 0, index): unless the
    statistics are ready and already show the achievement, its condition
    is checked and, when it holds, the achievement is set and stored.
    Conditions read the progress record through the game link:

        0 Extinction        counter >= 100,000
        1 PaintTheTown      the paint flag
        2 RedShirt          always
        3 HotToTrot         streak count >= 50 within 30 seconds
        4 MurderDanceFloor  counter >= 1,000
        5 BrainSurgery      counter >= 100
        6 TexasStyle        counter >= 100
        7 Dynamite          counter >= 1,000
        8 Tutorial          always
        9 Tourist           all 24 levels unlocked
       10 FriendOfVorur     all levels and all 10 challenges unlocked
       11..14 q4Commend, q4Respect, q4Admire, q4Friend
                            every level and challenge medal at least
                            1, 2, 3, 4

    An index outside 0..14 does nothing; without a game link, conditions
    that read the game do not hold.

    At a level's end in one-player games: AwardLevelMedalAchievements
    stores the best medal the result earns (one per call; above bronze
    not on casual), and the completion rewards give their unlock notices
    once.

    Main thread; answers arrive in POnline::runCallbacks.

        achievements.SetGame(&game);
        achievements.RequestStats();
        ...
        achievements.TryUnlock(0, 2);   // RedShirt

===============================================================================
*/
class cSteamAchievements {
public:
    static const int32_t ACHIEVEMENT_COUNT = 15;
    static const char* const IDENTIFIERS[ACHIEVEMENT_COUNT];
    static const int32_t LEVEL_MEDAL_COUNT = 48;
    static const int32_t CHALLENGE_MEDAL_COUNT = 22;
    static const int32_t STREAK_COUNT = 50;
    static constexpr float STREAK_SECONDS = 30.0f;

    cSteamAchievements();                       // registers the statistics callback
    ~cSteamAchievements();
    cSteamAchievements(const cSteamAchievements&) = delete;
    cSteamAchievements& operator=(const cSteamAchievements&) = delete;

    void SetGame(cSteamGameLink* game) { mpGame = game; }

    bool RequestStats();                        // true
    void OnUserStatsReceived(const VRDX::POnlineUserStatsReceived* data, bool ioFailure,
                             VRDX::POnlineCall call);
    void TryUnlock(int32_t flag, const int32_t& index);
    void CheckAchievement(int32_t index);
    void Unlock(int32_t index);
    bool IsUnlocked(int32_t index);
    bool IsStatsReady() const { return mStatsReady; }

    // Once per frame: counts the streak's seconds while it lasts at 50 or more.
    void UpdateComboTimer(float dt);
    void SetStreakCount(int32_t count) { mStreakCount = count; }
    int32_t GetStreakCount() const { return mStreakCount; }
    float GetStreakTimer() const { return mStreakTimer; }
    void SetPaintFlag(bool painted) { mPaintFlag = painted; }
    bool GetPaintFlag() const { return mPaintFlag; }
    void SetLastDamage(float damage) { mLastDamage = damage; }
    float GetLastDamage() const { return mLastDamage; }
    void ClearDamage() { mLastDamage = 0.0f; }
    uint8_t GetMark(int32_t index) const;       // a byte per achievement index; 0 outside
    void SetMark(int32_t index, uint8_t value);

    void AwardLevelMedalAchievements(const sLevelResult& result);
    void UnlockLevelCompletionRewards();
    void UnlockChallengeCompletionRewards();

private:
    bool ConditionHolds(int32_t index);
    bool IsOnePlayerGame();

    VRDX::POnlineHandler<cSteamAchievements, VRDX::POnlineUserStatsReceived> mStatsCallback;
    bool mStatsReady = false;
    int32_t mStreakCount = 0;
    float mStreakTimer = 0.0f;
    bool mPaintFlag = false;
    float mLastDamage = 0.0f;
    uint8_t mMarks[ACHIEVEMENT_COUNT] = {};
    cSteamGameLink* mpGame = nullptr;
};
