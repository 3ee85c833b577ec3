/*
 * Fills, converts, repairs and queries a player's progress, all as typed reads and writes at fixed
 * offsets in the single byte block mBytes. A fresh block gets its values from ResetProgress and
 * ResetOptionValues, while a block in the earlier layout goes through ConvertEarlierLayout, which
 * finishes with SanitizeLoaded. The getters and setters then work on those same bytes, so there is
 * no second copy to keep in step. The offset helpers check nothing themselves, so indexes are
 * tested before an offset is used. The rank query and the insertion share one high-score search,
 * so they agree on the place.
 */
#include "game/core/save/cProfile.h"

#include <algorithm>

namespace {

// The levels every new record opens: the first of each run of four.
const int FIRST_LEVELS[] = {0, 1, 2, 3, 7, 11, 15, 19, 23};

// Where the earlier layout's 18 levels went.
const int EARLIER_LEVEL_SLOTS[18] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20, 21, 22};

// The earlier layout's fields.
const uint32_t EARLIER_RECORDS_A = 32;          // u64[18]
// Starts where the 18 eight-byte records before it end: 32 + 18 * 8 = 176.
const uint32_t EARLIER_RECORDS_B = 176;         // u64[18]
const uint32_t EARLIER_CHALLENGE_RECORDS = 320; // u64[10]
const uint32_t EARLIER_LEVEL_MEDALS = 400;      // i32[18]
const uint32_t EARLIER_LEVEL_UNLOCKED = 472;    // u8[18]
const uint32_t EARLIER_CHALLENGE_UNLOCKED = 490; // u8[10]
const uint32_t EARLIER_CHALLENGE_MEDALS = 508;  // i32[10]
const uint32_t EARLIER_REWARDS_E = 566;         // u8[8]
const int EARLIER_CHALLENGE_COUNT = 10;

// Its placeholder values for "no record yet".
const uint64_t EARLIER_EMPTY_A = 10000;
const uint64_t EARLIER_EMPTY_B = 20000;
const uint64_t EARLIER_EMPTY_CHALLENGE = 15000;

} // namespace

// ResetHighScores reads one name per entry without a null check. The array size is fixed by the
// header, so leaving out a name would still compile but leave a null pointer here.
const char16_t* const cProfile::DEFAULT_NAMES[ENTRY_COUNT] = {
    u"ZED", u"ACE", u"BOB", u"KAT", u"MAX", u"ROB", u"SUE", u"TIM", u"VAL", u"JOY",
};

void cProfile::ResetOptionValues() {
    SetEffectsVolume(1.0f);
    SetMusicVolume(1.0f);
    SetMouseSensitivity(150);
    SetControlType(3);
}

// Works in two passes: the tables are cleared first and the entries that start open are set
// afterwards. Moving an unlock ahead of the clear of its table would close it again.
void cProfile::ResetProgress() {
    SetEffectsVolume(1.0f);
    SetMusicVolume(1.0f);
    SetFlag(1);
    // 0 is one of the two values that do not mark a block as the earlier layout, so a reset block
    // is not taken for one that needs converting.
    SetSizeField(0);

    // Six tables of 48 eight-byte records, 2,304 bytes: A and B for each of the three variants.
    ClearRange(OFFSET_LEVEL_RECORDS, 6 * LEVEL_COUNT * 8);
    ClearRange(OFFSET_LEVEL_MEDALS, LEVEL_COUNT * 4);
    ClearRange(OFFSET_LEVEL_UNLOCKED, LEVEL_COUNT);
    for (int level : FIRST_LEVELS) {
        UnlockLevel(level);
    }

    ClearRange(OFFSET_CHALLENGE_RECORDS, CHALLENGE_COUNT * 8);
    ClearRange(OFFSET_CHALLENGE_MEDALS, CHALLENGE_COUNT * 4);
    ClearRange(OFFSET_CHALLENGE_UNLOCKED, CHALLENGE_COUNT);
    UnlockChallenge(0);

    ClearRange(OFFSET_REWARDS_A, 8);
    // The first flag of this group starts set, the other seven start at 0.
    mBytes[OFFSET_REWARDS_A] = 1;
    ClearRange(OFFSET_REWARDS_B, 5);
    ClearRange(OFFSET_REWARDS_C, 10);
    ClearRange(OFFSET_REWARDS_D, 3);
    ClearRange(OFFSET_THIRD_MEDALS, THIRD_MEDAL_COUNT * 4);
    ClearRange(OFFSET_NINE_COUNTERS, NINE_COUNTER_COUNT * 4);
    ClearRange(OFFSET_TEN_COUNTERS, TEN_COUNTER_COUNT * 4);
    ClearRange(OFFSET_REWARDS_E, 14);

    ResetHighScores();
    ClearRange(OFFSET_COUNTERS, 5 * 4);
    ClearRange(OFFSET_COUNTERS_LATE, 4 * 4);

    // These bytes are set although IsLevelUnlocked answers false from level 24 up unless the
    // developer switch is on. AllLevelsUnlocked does not look at them either.
    for (int level = 24; level < LEVEL_COUNT; level++) {
        UnlockLevel(level);
    }
    for (int challenge = EARLIER_CHALLENGE_COUNT; challenge < CHALLENGE_COUNT; challenge++) {
        UnlockChallenge(challenge);
    }
    for (int i = 8; i < 14; i++) {
        SetRewardFlag(REWARDS_E, i);
    }
}

// Gives each table the same ten entries. An entry is 40 bytes: the rank number at 0, the score at
// 4 and sixteen 2-byte name units at 8.
void cProfile::ResetHighScores() {
    for (int table = 0; table < TABLE_COUNT; table++) {
        for (int entry = 0; entry < ENTRY_COUNT; entry++) {
            const uint32_t offset = EntryOffset(table, entry);
            // Clearing first supplies the zero units after the name, since the loop below does not
            // copy the terminator.
            ClearRange(offset, ENTRY_SIZE);
            Write<uint32_t>(offset, (uint32_t)entry + 1);
            // Scores fall in steps of 10,000, from 100,000 at entry 0 to 10,000 at entry 9. The
            // search for a new score's place relies on this descending order.
            Write<uint32_t>(offset + 4, 100000u - 10000u * (uint32_t)entry);
            const char16_t* name = DEFAULT_NAMES[entry];
            for (int unit = 0; name[unit] != 0 && unit < NAME_UNITS - 1; unit++) {
                Write<char16_t>(offset + 8 + unit * 2, name[unit]);
            }
        }
    }
}

// Converts in place. The earlier fields read here end at byte 574 and the tables cleared here
// start at 19,912, so clearing cannot destroy anything still to be read. The high scores keep
// their offsets, and the size field is not updated here.
void cProfile::ConvertEarlierLayout() {
    ClearRange(OFFSET_LEVEL_RECORDS, 6 * LEVEL_COUNT * 8);
    ClearRange(OFFSET_LEVEL_MEDALS, LEVEL_COUNT * 4);
    ClearRange(OFFSET_LEVEL_UNLOCKED, LEVEL_COUNT);
    ClearRange(OFFSET_CHALLENGE_RECORDS, CHALLENGE_COUNT * 8);
    ClearRange(OFFSET_CHALLENGE_MEDALS, CHALLENGE_COUNT * 4);

    for (int k = 0; k < 18; k++) {
        // Each group of three earlier levels fills the first three slots of a group of four, so k
        // goes to k + k / 3: 3 goes to 4, and 17 goes to 22. Levels 3, 7, 11, 15, 19 and 23
        // receive no earlier data.
        const int m = EARLIER_LEVEL_SLOTS[k];
        const uint64_t a = Read<uint64_t>(EARLIER_RECORDS_A + 8 * k);
        const uint64_t b = Read<uint64_t>(EARLIER_RECORDS_B + 8 * k);
        // The earlier layout had one pair of records per level, which becomes variant 1; variants
        // 0 and 2 stay at 0 from the clear above. The placeholder has to become 0, or it would
        // pass for a real score of 10,000.
        SetLevelScore(m, a == EARLIER_EMPTY_A ? 0 : a, 1);
        SetLevelScoreB(m, b == EARLIER_EMPTY_B ? 0 : b, 1);
        SetLevelMedal(m, Read<int32_t>(EARLIER_LEVEL_MEDALS + 4 * k));
        mBytes[OFFSET_LEVEL_UNLOCKED + m] = mBytes[EARLIER_LEVEL_UNLOCKED + k];
    }

    // Must follow the copy above, which may have written 0 for levels 0, 1 and 2.
    for (int level : FIRST_LEVELS) {
        UnlockLevel(level);
    }
    for (int level = 24; level < LEVEL_COUNT; level++) {
        UnlockLevel(level);
    }
    for (int challenge = EARLIER_CHALLENGE_COUNT; challenge < CHALLENGE_COUNT; challenge++) {
        UnlockChallenge(challenge);
    }
    for (int i = 8; i < 14; i++) {
        SetRewardFlag(REWARDS_E, i);
    }

    // The earlier layout had ten challenges; past them its offsets hold other fields, so challenges 10
    // to 21 keep what the step above gave them.
    for (int j = 0; j < EARLIER_CHALLENGE_COUNT; j++) {
        const uint64_t record = Read<uint64_t>(EARLIER_CHALLENGE_RECORDS + 8 * j);
        SetChallengeScore(j, record == EARLIER_EMPTY_CHALLENGE ? 0 : record);
        SetChallengeMedal(j, Read<int32_t>(EARLIER_CHALLENGE_MEDALS + 4 * j));
        // The unlocked bytes of the challenges need no clear beforehand: 0 to 9 are overwritten
        // here and 10 to 21 were set above.
        mBytes[OFFSET_CHALLENGE_UNLOCKED + j] = mBytes[EARLIER_CHALLENGE_UNLOCKED + j];
    }

    // Fills only flags 0 to 7 of the group, so flags 8 to 13 set above survive.
    memcpy(mBytes + OFFSET_REWARDS_E, mBytes + EARLIER_REWARDS_E, 8);
    // Has to come last, because the medal setters store the copied values without a range check.
    SanitizeLoaded();
}

// Tests the raw values before any clamping. A medal of 70000 fails here, whereas the conversion
// would turn it into a believable 4.
bool cProfile::HasPlausibleEarlierMedals() const {
    const auto plausible = [this](uint32_t offset, int count) {
        for (int i = 0; i < count; i++) {
            const int32_t medal = Read<int32_t>(offset + 4 * (uint32_t)i);
            if (medal < 0 || medal > MEDAL_MAX) {
                return false;
            }
        }
        return true;
    };
    return plausible(EARLIER_LEVEL_MEDALS, 18) && plausible(EARLIER_CHALLENGE_MEDALS, EARLIER_CHALLENGE_COUNT);
}

void cProfile::SanitizeLoaded() {
    for (int table = 0; table < TABLE_COUNT; table++) {
        for (int entry = 0; entry < ENTRY_COUNT; entry++) {
            // Zeroes the sixteenth name unit, bytes 38 and 39 of the entry. Shorter names are
            // unchanged, and a name that filled all sixteen units loses its last one.
            Write<char16_t>(EntryOffset(table, entry) + 8 + (NAME_UNITS - 1) * 2, 0);
        }
    }
    for (int level = 0; level < LEVEL_COUNT; level++) {
        const uint32_t offset = OFFSET_LEVEL_MEDALS + 4 * level;
        // Out-of-range medals move to the nearest limit: -1 becomes 0 and 9 becomes 4.
        Write<int32_t>(offset, std::clamp(Read<int32_t>(offset), 0, (int32_t)MEDAL_MAX));
    }
    for (int challenge = 0; challenge < CHALLENGE_COUNT; challenge++) {
        const uint32_t offset = OFFSET_CHALLENGE_MEDALS + 4 * challenge;
        Write<int32_t>(offset, std::clamp(Read<int32_t>(offset), 0, (int32_t)MEDAL_MAX));
    }
    for (int i = 0; i < THIRD_MEDAL_COUNT; i++) {
        const uint32_t offset = OFFSET_THIRD_MEDALS + 4 * i;
        Write<int32_t>(offset, std::clamp(Read<int32_t>(offset), 0, (int32_t)MEDAL_MAX));
    }
}

// The nine counters sit in two places because the effects volume follows the first five at byte
// 20. Counter 4 is at 16, counter 5 at 22,760. The index is not checked here, so callers must do
// it.
uint32_t cProfile::CounterOffset(int i) {
    return i < 5 ? OFFSET_COUNTERS + 4 * i : OFFSET_COUNTERS_LATE + 4 * (i - 5);
}

uint32_t cProfile::IncrementCounter(int i) {
    if (i < 0 || i >= COUNTER_COUNT) {
        return 0;
    }
    const uint32_t offset = CounterOffset(i);
    uint32_t value = Read<uint32_t>(offset);
    // Testing before adding keeps the counter from wrapping. 999,999,999 still becomes
    // 1,000,000,000, and a larger value already in the block is left alone rather than lowered.
    if (value < COUNTER_LIMIT) {
        value++;
        Write(offset, value);
    }
    return value;
}

uint32_t cProfile::GetCounter(int i) const {
    return i < 0 || i >= COUNTER_COUNT ? 0 : Read<uint32_t>(CounterOffset(i));
}

namespace {

// A signed counter of the block: below 0 counts up from there, 1,000,000,000 and above stays.
int32_t IncrementSigned(int32_t value) {
    // The cast keeps the comparison signed. Against the unsigned limit, -1 would convert to
    // 4,294,967,295 and never count up.
    return value < (int32_t)cProfile::COUNTER_LIMIT ? value + 1 : value;
}

} // namespace

int32_t cProfile::IncrementSignedEntry(uint32_t offset, int i, int count) {
    // ReadEntry and WriteEntry already tolerate a bad index, but without this test the method
    // would return 0 + 1 = 1 for a counter that does not exist.
    if (i < 0 || i >= count) {
        return 0;
    }
    const int32_t value = IncrementSigned(ReadEntry<int32_t>(offset, i, count));
    WriteEntry(offset, i, count, value);
    return value;
}

int32_t cProfile::IncrementNineCounter(int i) {
    return IncrementSignedEntry(OFFSET_NINE_COUNTERS, i, NINE_COUNTER_COUNT);
}

int32_t cProfile::GetNineCounter(int i) const {
    return ReadEntry<int32_t>(OFFSET_NINE_COUNTERS, i, NINE_COUNTER_COUNT);
}

int32_t cProfile::IncrementTenCounter(int i) {
    return IncrementSignedEntry(OFFSET_TEN_COUNTERS, i, TEN_COUNTER_COUNT);
}

int32_t cProfile::GetTenCounter(int i) const {
    return ReadEntry<int32_t>(OFFSET_TEN_COUNTERS, i, TEN_COUNTER_COUNT);
}

uint64_t cProfile::GetLevelScore(int level, int variant) const {
    // Both indexes need checking: level 48 of one table would otherwise land on level 0 of the
    // next.
    if (level < 0 || level >= LEVEL_COUNT || variant < 0 || variant >= VARIANT_COUNT) {
        return 0;
    }
    // Tables alternate A and B, so A of a variant is the even one. Variant 1, level 5 is table 2:
    // 19,912 + (2 * 48 + 5) * 8 = 20,720.
    return Read<uint64_t>(LevelRecordOffset(variant * 2, level));
}

uint64_t cProfile::GetLevelScoreB(int level, int variant) const {
    if (level < 0 || level >= LEVEL_COUNT || variant < 0 || variant >= VARIANT_COUNT) {
        return 0;
    }
    return Read<uint64_t>(LevelRecordOffset(variant * 2 + 1, level));
}

// Overwrites whatever is stored, even a better score, so a caller that wants to keep the best must
// compare first.
void cProfile::SetLevelScore(int level, uint64_t value, int variant) {
    if (level >= 0 && level < LEVEL_COUNT && variant >= 0 && variant < VARIANT_COUNT) {
        Write(LevelRecordOffset(variant * 2, level), value);
    }
}

void cProfile::SetLevelScoreB(int level, uint64_t value, int variant) {
    if (level >= 0 && level < LEVEL_COUNT && variant >= 0 && variant < VARIANT_COUNT) {
        Write(LevelRecordOffset(variant * 2 + 1, level), value);
    }
}

uint64_t cProfile::GetChallengeScore(int challenge) const {
    return ReadEntry<uint64_t>(OFFSET_CHALLENGE_RECORDS, challenge, CHALLENGE_COUNT);
}

void cProfile::SetChallengeScore(int challenge, uint64_t value) {
    // WriteEntry takes its element size from the type of the value, so value must stay 64 bits
    // wide or the entries would be addressed at the wrong stride.
    WriteEntry(OFFSET_CHALLENGE_RECORDS, challenge, CHALLENGE_COUNT, value);
}

int32_t cProfile::GetLevelMedal(int level) const {
    return ReadEntry<int32_t>(OFFSET_LEVEL_MEDALS, level, LEVEL_COUNT);
}

// Neither clamps the medal nor compares it with the old one. The 0 to 4 range is enforced only
// when SanitizeLoaded runs.
void cProfile::SetLevelMedal(int level, int32_t medal) {
    WriteEntry(OFFSET_LEVEL_MEDALS, level, LEVEL_COUNT, medal);
}

int32_t cProfile::GetChallengeMedal(int challenge) const {
    return ReadEntry<int32_t>(OFFSET_CHALLENGE_MEDALS, challenge, CHALLENGE_COUNT);
}

void cProfile::SetChallengeMedal(int challenge, int32_t medal) {
    WriteEntry(OFFSET_CHALLENGE_MEDALS, challenge, CHALLENGE_COUNT, medal);
}

int32_t cProfile::GetThirdMedal(int i) const {
    return ReadEntry<int32_t>(OFFSET_THIRD_MEDALS, i, THIRD_MEDAL_COUNT);
}

void cProfile::SetThirdMedal(int i, int32_t medal) {
    WriteEntry(OFFSET_THIRD_MEDALS, i, THIRD_MEDAL_COUNT, medal);
}

// Picks the table's offset and length, then counts in one shared loop. Medals 0, 1, 3 and 4 with
// threshold 3 give 2. The whole table is counted, unlike AllMedalsAtLeast, which stops at level 17
// and challenge 9.
int32_t cProfile::CountMedals(int table, int32_t threshold) const {
    uint32_t offset = 0;
    int count = 0;
    switch (table) {
    case 0: offset = OFFSET_LEVEL_MEDALS; count = LEVEL_COUNT; break;
    case 1: offset = OFFSET_CHALLENGE_MEDALS; count = CHALLENGE_COUNT; break;
    case 2: offset = OFFSET_THIRD_MEDALS; count = THIRD_MEDAL_COUNT; break;
    default: return 0;
    }
    int32_t result = 0;
    for (int i = 0; i < count; i++) {
        if (ReadEntry<int32_t>(offset, i, count) >= threshold) {
            result++;
        }
    }
    return result;
}

bool cProfile::AllMedalsAtLeast(int32_t medal) const {
    for (int level = 0; level < 18; level++) {
        if (GetLevelMedal(level) < medal) {
            return false;
        }
    }
    for (int challenge = 0; challenge < 10; challenge++) {
        if (GetChallengeMedal(challenge) < medal) {
            return false;
        }
    }
    return true;
}

bool cProfile::IsLevelUnlocked(int level) const {
    // Tested before the range, so with the switch on even level 30 or -1 answers true.
    if (DebugFlag(DEBUG_FLAG_LEVELS_UNLOCKED)) {
        return true;
    }
    if (level < 0 || level >= 24) {
        return false;
    }
    return mBytes[OFFSET_LEVEL_UNLOCKED + level] != 0;
}

bool cProfile::IsChallengeUnlocked(int challenge) const {
    if (DebugFlag(DEBUG_FLAG_LEVELS_UNLOCKED) || challenge >= 10) {
        return true;
    }
    // Indexes of 10 and above have already returned, so only the lower bound is left to check
    // before the byte is read.
    return challenge >= 0 && mBytes[OFFSET_CHALLENGE_UNLOCKED + challenge] != 0;
}

void cProfile::UnlockLevel(int level) {
    if (level >= 0 && level < LEVEL_COUNT) {
        // Assigns the whole byte, so the level's mark bit is cleared along with it.
        mBytes[OFFSET_LEVEL_UNLOCKED + level] = 1;
    }
}

void cProfile::UnlockChallenge(int challenge) {
    if (challenge >= 0 && challenge < CHALLENGE_COUNT) {
        mBytes[OFFSET_CHALLENGE_UNLOCKED + challenge] = 1;
    }
}

// Reads the bytes directly instead of calling IsLevelUnlocked, so the developer switch does not
// affect the answer.
bool cProfile::AllLevelsUnlocked() const {
    for (int level = 0; level < 24; level++) {
        if (mBytes[OFFSET_LEVEL_UNLOCKED + level] == 0) {
            return false;
        }
    }
    return true;
}

bool cProfile::AllChallengesUnlocked() const {
    for (int challenge = 0; challenge < 10; challenge++) {
        if (mBytes[OFFSET_CHALLENGE_UNLOCKED + challenge] == 0) {
            return false;
        }
    }
    return true;
}

bool cProfile::IsLevelMarked(int level) const {
    return level >= 0 && level < LEVEL_COUNT && (mBytes[OFFSET_LEVEL_UNLOCKED + level] & LEVEL_MARK) != 0;
}

void cProfile::SetLevelMark(int level) {
    if (level >= 0 && level < LEVEL_COUNT) {
        // Sets only the top bit and keeps the rest: an unlocked level goes from 1 to 0x81, and
        // ClearLevelMark takes it back to 1.
        mBytes[OFFSET_LEVEL_UNLOCKED + level] |= LEVEL_MARK;
    }
}

void cProfile::ClearLevelMark(int level) {
    if (level >= 0 && level < LEVEL_COUNT) {
        mBytes[OFFSET_LEVEL_UNLOCKED + level] &= (uint8_t)~LEVEL_MARK;
    }
}

// The single place that ties a reward group to its bytes, used by both the setter and the getter.
// For an unknown group it returns false and leaves the outputs untouched.
bool cProfile::RewardGroupRange(eRewardGroup group, uint32_t* offset, int* count) {
    switch (group) {
    case REWARDS_A: *offset = OFFSET_REWARDS_A; *count = 8; return true;
    case REWARDS_B: *offset = OFFSET_REWARDS_B; *count = 5; return true;
    case REWARDS_C: *offset = OFFSET_REWARDS_C; *count = 10; return true;
    case REWARDS_D: *offset = OFFSET_REWARDS_D; *count = 3; return true;
    case REWARDS_E: *offset = OFFSET_REWARDS_E; *count = 16; return true;
    default: return false;
    }
}

void cProfile::SetRewardFlag(eRewardGroup group, int i) {
    uint32_t offset = 0;
    int count = 0;
    if (RewardGroupRange(group, &offset, &count) && i >= 0 && i < count) {
        mBytes[offset + i] = 1;
    }
}

bool cProfile::GetRewardFlag(eRewardGroup group, int i) const {
    uint32_t offset = 0;
    int count = 0;
    if (!RewardGroupRange(group, &offset, &count)) {
        return false;
    }
    // Group A follows the level switch and the other groups the reward switch. An unknown group
    // has already been refused, but the index is not yet checked, so an active switch answers true
    // for any index.
    if (DebugFlag(group == REWARDS_A ? DEBUG_FLAG_LEVELS_UNLOCKED : DEBUG_FLAG_REWARDS_UNLOCKED)) {
        return true;
    }
    return i >= 0 && i < count && mBytes[offset + i] != 0;
}

// Returns the index of the first beaten entry, or -1. Scanning from the top gives the right place
// only while the table is in descending order.
int cProfile::FindHighScoreEntry(uint64_t score, bool force, int table) const {
    if (table < 0 || table >= TABLE_COUNT) {
        return -1;
    }
    for (int entry = 0; entry < ENTRY_COUNT; entry++) {
        const uint32_t entryScore = Read<uint32_t>(EntryOffset(table, entry) + 4);
        // The comparison is strict, so a tie goes below the existing entry. Against the default
        // scores, 90,000 passes over entries 0 and 1 and stops at entry 2, which holds 80,000.
        // With force set, entry 0 is returned at once.
        if (force || (score >> 32) != 0 || (uint32_t)score > entryScore) {
            return entry;
        }
    }
    return -1;
}

int32_t cProfile::FindHighScoreRank(uint64_t score, bool force, int table) const {
    const int entry = FindHighScoreEntry(score, force, table);
    // Returns the rank number stored in the entry, not the index, which leaves 0 free to mean no
    // place: default entry 2 gives 3.
    return entry < 0 ? 0 : (int32_t)Read<uint32_t>(EntryOffset(table, entry));
}

void cProfile::InsertHighScore(uint64_t score, bool force, int table, const char16_t* name) {
    const int entry = FindHighScoreEntry(score, force, table);
    if (entry < 0) {
        return;
    }
    // Every slot below moves down one place with its score and name; the rank numbers stay.
    for (int slot = ENTRY_COUNT - 1; slot > entry; slot--) {
        // Starts at byte 4 to skip the rank number. The loop runs from the bottom up so that each
        // slot is copied before it is overwritten; the other direction would repeat one entry all
        // the way down.
        memcpy(mBytes + EntryOffset(table, slot) + 4, mBytes + EntryOffset(table, slot - 1) + 4, ENTRY_SIZE - 4);
    }
    const uint32_t offset = EntryOffset(table, entry);
    Write<uint32_t>(offset + 4, (uint32_t)score);
    // The slot still holds the name that was just copied down. Without the clear, a shorter new
    // name would keep the tail of the old one. A null name leaves the field empty.
    ClearRange(offset + 8, NAME_UNITS * 2);
    for (int unit = 0; name != nullptr && name[unit] != 0 && unit < NAME_UNITS - 1; unit++) {
        Write<char16_t>(offset + 8 + unit * 2, name[unit]);
    }
}

uint32_t cProfile::GetHighScoreRankNumber(int table, int entry) const {
    if (table < 0 || table >= TABLE_COUNT || entry < 0 || entry >= ENTRY_COUNT) {
        return 0;
    }
    return Read<uint32_t>(EntryOffset(table, entry));
}

uint32_t cProfile::GetHighScore(int table, int entry) const {
    if (table < 0 || table >= TABLE_COUNT || entry < 0 || entry >= ENTRY_COUNT) {
        return 0;
    }
    return Read<uint32_t>(EntryOffset(table, entry) + 4);
}

void cProfile::GetHighScoreName(int table, int entry, char16_t (&name)[NAME_UNITS]) const {
    // Comes before the index check so that a bad index still yields an empty, terminated name.
    memset(name, 0, sizeof(name));
    if (table < 0 || table >= TABLE_COUNT || entry < 0 || entry >= ENTRY_COUNT) {
        return;
    }
    // Copies only 15 units, so the last one stays 0 from the memset and the result is terminated
    // whatever the block contains.
    memcpy(name, mBytes + EntryOffset(table, entry) + 8, (NAME_UNITS - 1) * 2);
}
