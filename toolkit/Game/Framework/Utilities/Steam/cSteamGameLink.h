#pragma once

#include <cstdint>

/*
===============================================================================

    cSteamGameLink

    What the achievements read of the game and tell it: the current game
    settings, the developer switch that unlocks all levels, the progress
    record's counters, medals, unlocks and reward flags, the unlock-notice
    queue and the screen manager. The game object implements it; tests
    fake it. Indexes handed in are already checked against the tables'
    sizes (cSteamAchievements).

===============================================================================
*/
class cSteamGameLink {
public:
    // The five lifetime counters of the progress record, in its order.
    enum eCounter : int32_t {
        COUNTER_EXTINCTION = 0,
        COUNTER_DYNAMITE = 1,
        COUNTER_MURDER_DANCE_FLOOR = 2,
        COUNTER_BRAIN_SURGERY = 3,
        COUNTER_TEXAS_STYLE = 4,
    };

    virtual int32_t GetPlayersMode() = 0;       // 0 one player, 1 co-operative, 2 versus
    virtual int32_t GetLevelKind() = 0;         // 0 normal, 1 challenge, 2 tutorial
    virtual int32_t GetLevelIndex() = 0;        // the level, or the challenge
    virtual int32_t GetDifficulty() = 0;        // 0 casual, 1 normal, 2 extreme
    virtual bool AreAllLevelsUnlockedForDebug() = 0;    // the LEVELSUNLOCKED developer switch

    virtual uint32_t GetCounter(eCounter counter) = 0;
    // Medals 0 (none) to 4 of a level (48) or a challenge (22).
    virtual int32_t GetMedal(bool challenge, int32_t index) = 0;
    virtual void SetMedal(bool challenge, int32_t index, int32_t medal) = 0;
    virtual bool AllLevelsUnlocked() = 0;       // the first 24 levels
    virtual bool AllChallengesUnlocked() = 0;   // the first 10 challenges
    virtual bool AllMedalsAtLeast(int32_t medal) = 0;   // the first 18 level and 10 challenge medals
    // The completion reward of a level (or of a challenge) was given.
    virtual bool IsRewardGiven(bool challenge, int32_t index) = 0;
    virtual void SetRewardGiven(bool challenge, int32_t index) = 0;

    virtual bool PushUnlockNotice(int32_t notice) = 0;  // false when the queue is full
    virtual void ShowMedalWon(int32_t medal) = 0;       // the HUD's medal pop-up (1 to 4)

protected:
    ~cSteamGameLink() = default;
};
