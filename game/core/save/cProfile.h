#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the progress record is kept little-endian in memory");

/*
===============================================================================

    cProfile

    The player's progress record: one block of 22,776 bytes holding the
    options, the lifetime counters, the best score and medal of every
    level and challenge, the unlocks, the reward flags and 48 high-score
    tables. The block is saved and loaded whole by cSaveGame; its bytes
    are the file's bytes, so every field is read and written through
    memcpy at its fixed offset (little-endian), never through a struct.

    Index arguments outside a table are ignored: writes change nothing
    and reads answer 0 (or false). Counters stop at 1,000,000,000.

    Two developer switches of the game object (its debug flags
    DEBUG_FLAG_LEVELS_UNLOCKED and DEBUG_FLAG_REWARDS_UNLOCKED) make the
    unlock and reward queries answer true; BindDebugFlags points the
    record at them.

        cProfile& profile = game.mSaveGame.mProfile;
        const int32_t place = profile.FindHighScoreRank(score, false, table);
        if (place != 0) {
            profile.InsertHighScore(score, false, table, u"ZED");
        }

===============================================================================
*/
class cProfile {
public:
    static constexpr uint32_t BLOCK_SIZE = 22776;

    // Field offsets from the start of the block.
    static constexpr uint32_t OFFSET_COUNTERS = 0;              // u32[5]: lifetime counters 0 to 4
    static constexpr uint32_t OFFSET_EFFECTS_VOLUME = 20;       // f32
    static constexpr uint32_t OFFSET_MUSIC_VOLUME = 24;         // f32
    static constexpr uint32_t OFFSET_REWARDS_A = 500;           // u8[8]: tutorial flags
    static constexpr uint32_t OFFSET_REWARDS_B = 548;           // u8[5]
    static constexpr uint32_t OFFSET_REWARDS_C = 553;           // u8[10]
    static constexpr uint32_t OFFSET_REWARDS_D = 563;           // u8[3]
    static constexpr uint32_t OFFSET_THIRD_MEDALS = 580;        // i32[9]
    static constexpr uint32_t OFFSET_NINE_COUNTERS = 616;       // i32[9]
    static constexpr uint32_t OFFSET_TEN_COUNTERS = 652;        // i32[10]
    static constexpr uint32_t OFFSET_FLAG = 692;                // u8
    static constexpr uint32_t OFFSET_HIGH_SCORES = 696;         // 48 tables x 10 entries x 40 bytes
    static constexpr uint32_t OFFSET_MOUSE_SENSITIVITY = 19896; // i32
    static constexpr uint32_t OFFSET_CONTROL_TYPE = 19900;      // i32
    static constexpr uint32_t OFFSET_SIZE = 19904;              // i32
    static constexpr uint32_t OFFSET_LEVEL_RECORDS = 19912;     // u64[48] x 6: A and B of variants 0, 1, 2
    static constexpr uint32_t OFFSET_CHALLENGE_RECORDS = 22216; // u64[22]
    static constexpr uint32_t OFFSET_LEVEL_MEDALS = 22392;      // i32[48]
    static constexpr uint32_t OFFSET_LEVEL_UNLOCKED = 22584;    // u8[48]
    static constexpr uint32_t OFFSET_CHALLENGE_UNLOCKED = 22632; // u8[24]
    static constexpr uint32_t OFFSET_CHALLENGE_MEDALS = 22656;  // i32[22]
    static constexpr uint32_t OFFSET_REWARDS_E = 22744;         // u8[16]
    static constexpr uint32_t OFFSET_COUNTERS_LATE = 22760;     // u32[4]: lifetime counters 5 to 8

    static constexpr int LEVEL_COUNT = 48;
    static constexpr int CHALLENGE_COUNT = 22;
    static constexpr int VARIANT_COUNT = 3;
    static constexpr int COUNTER_COUNT = 9;
    static constexpr int NINE_COUNTER_COUNT = 9;
    static constexpr int TEN_COUNTER_COUNT = 10;
    static constexpr int THIRD_MEDAL_COUNT = 9;
    static constexpr int TABLE_COUNT = 48;
    static constexpr int ENTRY_COUNT = 10;
    static constexpr int ENTRY_SIZE = 40;
    static constexpr int NAME_UNITS = 16;
    static constexpr int MEDAL_MAX = 4;                         // 0 none, 1 bronze, 2 silver, 3 gold, 4 developer
    static constexpr uint32_t COUNTER_LIMIT = 1000000000;
    static constexpr uint8_t LEVEL_MARK = 0x80;                 // the per-level mark in an unlocked byte

    // The indexes of the game object's debug flags that the record reads.
    static constexpr int DEBUG_FLAG_LEVELS_UNLOCKED = 1;
    static constexpr int DEBUG_FLAG_REWARDS_UNLOCKED = 3;

    enum eRewardGroup { REWARDS_A, REWARDS_B, REWARDS_C, REWARDS_D, REWARDS_E, REWARD_GROUP_COUNT };

    cProfile() = default;

    uint8_t* GetBytes() { return mBytes; }
    const uint8_t* GetBytes() const { return mBytes; }
    void BindDebugFlags(const uint8_t* flags) { mpDebugFlags = flags; }

    // First-run progress: everything but the mouse sensitivity and the control type.
    void ResetProgress();
    // Volumes 1.0, mouse sensitivity 150, control type 3.
    void ResetOptionValues();
    // A block whose size field is neither 22,776 nor 0 was written by the earlier layout: its levels,
    // challenges and rewards are moved to where this layout keeps them.
    void ConvertEarlierLayout();
    // Whether the medals the earlier layout's conversion reads (18 levels, 10 challenges) all lie in 0 to MEDAL_MAX.
    bool HasPlausibleEarlierMedals() const;
    // Makes loaded bytes safe to use: every high-score name ends inside its field and every medal
    // lies in 0 to 4.
    void SanitizeLoaded();

    // Lifetime counters 0 to 8: the new value; a counter above 999,999,999 stays as it is.
    uint32_t IncrementCounter(int i);
    uint32_t GetCounter(int i) const;
    uint32_t AddCombo() { return IncrementCounter(4); }
    int32_t IncrementNineCounter(int i);
    int32_t GetNineCounter(int i) const;
    int32_t IncrementTenCounter(int i);
    int32_t GetTenCounter(int i) const;

    float GetEffectsVolume() const { return Read<float>(OFFSET_EFFECTS_VOLUME); }
    void SetEffectsVolume(float volume) { Write(OFFSET_EFFECTS_VOLUME, volume); }
    float GetMusicVolume() const { return Read<float>(OFFSET_MUSIC_VOLUME); }
    void SetMusicVolume(float volume) { Write(OFFSET_MUSIC_VOLUME, volume); }
    int32_t GetMouseSensitivity() const { return Read<int32_t>(OFFSET_MOUSE_SENSITIVITY); }
    void SetMouseSensitivity(int32_t value) { Write(OFFSET_MOUSE_SENSITIVITY, value); }
    int32_t GetControlType() const { return Read<int32_t>(OFFSET_CONTROL_TYPE); }
    void SetControlType(int32_t value) { Write(OFFSET_CONTROL_TYPE, value); }
    int32_t GetSizeField() const { return Read<int32_t>(OFFSET_SIZE); }
    void SetSizeField(int32_t value) { Write(OFFSET_SIZE, value); }
    uint8_t GetFlag() const { return mBytes[OFFSET_FLAG]; }
    void SetFlag(uint8_t value) { mBytes[OFFSET_FLAG] = value; }

    // Level records A (GetLevelScore) and B (GetLevelScoreB) of variants 0 to 2.
    uint64_t GetLevelScore(int level, int variant) const;
    uint64_t GetLevelScoreB(int level, int variant) const;
    void SetLevelScore(int level, uint64_t value, int variant);
    void SetLevelScoreB(int level, uint64_t value, int variant);
    uint64_t GetChallengeScore(int challenge) const;
    void SetChallengeScore(int challenge, uint64_t value);

    int32_t GetLevelMedal(int level) const;
    void SetLevelMedal(int level, int32_t medal);
    int32_t GetChallengeMedal(int challenge) const;
    void SetChallengeMedal(int challenge, int32_t medal);
    int32_t GetThirdMedal(int i) const;
    void SetThirdMedal(int i, int32_t medal);
    // The values >= threshold among the level medals (table 0), the challenge medals (1) or the third
    // medal table (2); 0 for another table.
    int32_t CountMedals(int table, int32_t threshold) const;
    // Each of the first 18 level medals and the first 10 challenge medals is at least the given medal.
    bool AllMedalsAtLeast(int32_t medal) const;
    bool AllMedalsAtLeast1() const { return AllMedalsAtLeast(1); }
    bool AllMedalsAtLeast2() const { return AllMedalsAtLeast(2); }
    bool AllMedalsAtLeast3() const { return AllMedalsAtLeast(3); }
    bool AllMedalsAtLeast4() const { return AllMedalsAtLeast(4); }

    // Levels 24 and above never count as unlocked, challenges 10 and above always do.
    bool IsLevelUnlocked(int level) const;
    bool IsChallengeUnlocked(int challenge) const;
    void UnlockLevel(int level);
    void UnlockChallenge(int challenge);
    bool AllLevelsUnlocked() const;             // the first 24
    bool AllChallengesUnlocked() const;         // the first 10
    bool IsLevelMarked(int level) const;
    void SetLevelMark(int level);
    void ClearLevelMark(int level);

    void SetRewardFlag(eRewardGroup group, int i);
    bool GetRewardFlag(eRewardGroup group, int i) const;

    // The rank number of the first entry of the table that the score beats (every entry when force is
    // set), 0 when it beats none. A score with a non-zero high word beats every entry; otherwise its low
    // 32 bits must be greater than the entry's score.
    int32_t FindHighScoreRank(uint64_t score, bool force, int table) const;
    // Puts the score at the entry FindHighScoreRank finds; the entries below move down one place (each
    // slot keeps its rank number, the tenth entry is lost). The name is copied up to its terminator, at
    // most 15 units.
    void InsertHighScore(uint64_t score, bool force, int table, const char16_t* name);
    uint32_t GetHighScoreRankNumber(int table, int entry) const;
    uint32_t GetHighScore(int table, int entry) const;
    // Copies the entry's name (always terminated) into name; an empty name for a bad index.
    void GetHighScoreName(int table, int entry, char16_t (&name)[NAME_UNITS]) const;

    // The ten default high-score names, in entry order.
    static const char16_t* const DEFAULT_NAMES[ENTRY_COUNT];

private:
    template <typename T>
    T Read(uint32_t offset) const {
        T value;
        memcpy(&value, mBytes + offset, sizeof(T));
        return value;
    }
    template <typename T>
    void Write(uint32_t offset, T value) {
        memcpy(mBytes + offset, &value, sizeof(T));
    }
    // Entry i of a table of count values of T from offset: 0 for an index outside it, where a write changes
    // nothing.
    template <typename T>
    T ReadEntry(uint32_t offset, int i, int count) const {
        return i < 0 || i >= count ? T(0) : Read<T>(offset + (uint32_t)(sizeof(T) * i));
    }
    template <typename T>
    void WriteEntry(uint32_t offset, int i, int count, T value) {
        if (i >= 0 && i < count) {
            Write(offset + (uint32_t)(sizeof(T) * i), value);
        }
    }
    int32_t IncrementSignedEntry(uint32_t offset, int i, int count);

    static uint32_t CounterOffset(int i);
    static uint32_t LevelRecordOffset(int table, int level) { return OFFSET_LEVEL_RECORDS + (table * 48 + level) * 8; }
    static uint32_t EntryOffset(int table, int entry) { return OFFSET_HIGH_SCORES + (table * 10 + entry) * ENTRY_SIZE; }
    static bool RewardGroupRange(eRewardGroup group, uint32_t* offset, int* count);
    bool DebugFlag(int i) const { return mpDebugFlags != nullptr && mpDebugFlags[i] != 0; }
    int FindHighScoreEntry(uint64_t score, bool force, int table) const;
    void ResetHighScores();
    void ClearRange(uint32_t offset, uint32_t size) { memset(mBytes + offset, 0, size); }

    alignas(8) uint8_t mBytes[BLOCK_SIZE] = {};
    const uint8_t* mpDebugFlags = nullptr;
};

static_assert(cProfile::OFFSET_HIGH_SCORES + 48 * 10 * 40 == cProfile::OFFSET_MOUSE_SENSITIVITY);
static_assert(cProfile::OFFSET_LEVEL_RECORDS + 6 * 48 * 8 == cProfile::OFFSET_CHALLENGE_RECORDS);
static_assert(cProfile::OFFSET_CHALLENGE_RECORDS + 22 * 8 == cProfile::OFFSET_LEVEL_MEDALS);
static_assert(cProfile::OFFSET_LEVEL_MEDALS + 48 * 4 == cProfile::OFFSET_LEVEL_UNLOCKED);
static_assert(cProfile::OFFSET_LEVEL_UNLOCKED + 48 == cProfile::OFFSET_CHALLENGE_UNLOCKED);
static_assert(cProfile::OFFSET_CHALLENGE_UNLOCKED + 24 == cProfile::OFFSET_CHALLENGE_MEDALS);
static_assert(cProfile::OFFSET_CHALLENGE_MEDALS + 22 * 4 == cProfile::OFFSET_REWARDS_E);
static_assert(cProfile::OFFSET_REWARDS_E + 16 == cProfile::OFFSET_COUNTERS_LATE);
static_assert(cProfile::OFFSET_COUNTERS_LATE + 4 * 4 == cProfile::BLOCK_SIZE);
