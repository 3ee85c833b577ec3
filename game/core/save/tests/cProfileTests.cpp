/*
 * Checks the progress record by reaching its block two ways: through the accessors and through raw
 * bytes at fixed offsets, so a field that moves fails even when its getter and setter still agree.
 * The fixture hands each test a record with first-run progress, reset over a filled block. Tests
 * then play, overflow or convert that record, and some compare the whole block before and after to
 * prove that nothing else changed. The last test checks nothing: it writes sample blocks to a
 * folder when the environment names one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/core/save/cProfile.h"
#include "testing/SeedCorpus.h"

namespace {

// The block's bytes read independently of the accessors, little-endian at a fixed offset.
template <typename T>
T At(const cProfile& profile, uint32_t offset) {
    // Copied rather than read through a cast pointer, so neither alignment nor aliasing matters.
    // The bytes are taken in host order, and the offset is not checked against the block size.
    T value;
    memcpy(&value, profile.GetBytes() + offset, sizeof(T));
    return value;
}
// T sets how many bytes are overwritten, so callers name it: a plain literal would deduce int and
// write four bytes even into a one-byte flag.
template <typename T>
void Put(cProfile& profile, uint32_t offset, T value) {
    memcpy(profile.GetBytes() + offset, &value, sizeof(T));
}

// The string ends at the first zero unit, so this relies on the name being terminated within
// NAME_UNITS.
std::u16string Name(const cProfile& profile, int table, int entry) {
    char16_t name[cProfile::NAME_UNITS];
    profile.GetHighScoreName(table, entry, name);
    return std::u16string(name);
}

struct ProfileTest : ::testing::Test {
    void SetUp() override {
        profile = std::make_unique<cProfile>();
        // A non-zero fill shows both sides of the reset: a field it must clear cannot pass by
        // having been zero already, and a field it must leave alone still reads 0xAB in each byte.
        memset(profile->GetBytes(), 0xAB, cProfile::BLOCK_SIZE);
        profile->ResetProgress();
    }
    std::unique_ptr<cProfile> profile;
};

// The block is what goes to the file, so its size is exact. The object may be larger, since it can
// hold state that is not saved.
TEST(cProfileLayoutTest, BlockIsTheFileSize) {
    EXPECT_EQ(cProfile::BLOCK_SIZE, 22776u);
    EXPECT_GE(sizeof(cProfile), 22776u);
}

// First-run progress: fields at their offsets, exactly the listed unlocks, options other than the volumes
// untouched.
TEST_F(ProfileTest, DefaultsUnlockExactlyTheFirstLevelsAndChallenges) {
    const cProfile& p = *profile;
    EXPECT_EQ(At<float>(p, 20), 1.0f);
    EXPECT_EQ(At<float>(p, 24), 1.0f);
    EXPECT_EQ(At<uint8_t>(p, 692), 1);
    EXPECT_EQ(At<int32_t>(p, 19904), 0);
    EXPECT_EQ(At<uint32_t>(p, 19896), 0xABABABABu);        // mouse sensitivity kept
    EXPECT_EQ(At<uint32_t>(p, 19900), 0xABABABABu);        // control type kept

    const std::vector<int> unlocked = {0, 1, 2, 3, 7, 11, 15, 19, 23};
    for (int level = 0; level < 48; level++) {
        const bool expected = level >= 24 || std::find(unlocked.begin(), unlocked.end(), level) != unlocked.end();
        EXPECT_EQ(At<uint8_t>(p, 22584 + level) != 0, expected) << "level " << level;
        // Byte and query differ from level 24 up: level 30 has a non-zero byte after a reset, yet
        // the query answers false.
        EXPECT_EQ(p.IsLevelUnlocked(level), expected && level < 24) << "level " << level;
        EXPECT_EQ(p.GetLevelMedal(level), 0);
        for (int variant = 0; variant < 3; variant++) {
            // The scores are unsigned, so a zero sum stands for both tables being empty.
            EXPECT_EQ(p.GetLevelScore(level, variant) + p.GetLevelScoreB(level, variant), 0u);
        }
    }
    for (int challenge = 0; challenge < 22; challenge++) {
        const bool expected = challenge == 0 || challenge >= 10;
        EXPECT_EQ(At<uint8_t>(p, 22632 + challenge) != 0, expected) << "challenge " << challenge;
        EXPECT_EQ(p.IsChallengeUnlocked(challenge), expected);
    }
    EXPECT_EQ(At<uint8_t>(p, 500), 1);
    for (int i = 1; i < 8; i++) {
        EXPECT_EQ(At<uint8_t>(p, 500 + i), 0);
    }
    for (int i = 0; i < 14; i++) {
        EXPECT_EQ(At<uint8_t>(p, 22744 + i), i >= 8 ? 1 : 0) << "group E " << i;
    }
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(p.GetCounter(i), 0u);
    }
    EXPECT_EQ(At<uint32_t>(p, 22772), 0u);                  // lifetime counter 8, the block's last field
    // Entry e of any table: rank e + 1, score 100,000 - 10,000 e, a three-letter name.
    for (int table : {0, 47}) {
        for (int entry = 0; entry < 10; entry++) {
            // An entry is 40 bytes: rank 4, score 4, then 16 name units of 2 bytes. Table 47,
            // entry 9 starts at 696 + 479 * 40 = 19856 and ends at 19896, where the mouse
            // sensitivity begins.
            const uint32_t offset = 696 + (10 * table + entry) * 40;
            EXPECT_EQ(At<uint32_t>(p, offset), (uint32_t)entry + 1);
            EXPECT_EQ(At<uint32_t>(p, offset + 4), 100000u - 10000u * entry);
            EXPECT_EQ(Name(p, table, entry), cProfile::DEFAULT_NAMES[entry]);
            EXPECT_EQ(Name(p, table, entry).size(), 3u);
            // The name starts 8 bytes into the entry, so 6 more is its fourth unit, the terminator
            // right after three letters.
            EXPECT_EQ(At<char16_t>(p, offset + 8 + 6), 0);
        }
    }
    EXPECT_FALSE(p.AllLevelsUnlocked());
    EXPECT_FALSE(p.AllChallengesUnlocked());
}

TEST_F(ProfileTest, CountersStopAtOneBillion) {
    // The nine counters lie in two runs: 0 to 4 from offset 0 and 5 to 8 from 22760, so counter 8
    // is at 22760 + 3 * 4 = 22772. The cases take both ends of both runs.
    struct Case {
        const char* what;
        uint32_t offset;
        int index;
    } cases[] = {{"counter 0", 0, 0}, {"counter 4", 16, 4}, {"counter 5", 22760, 5}, {"counter 8", 22772, 8}};
    for (const Case& c : cases) {
        // One below the limit: the first increment reaches it and the second must stay there.
        Put<uint32_t>(*profile, c.offset, 999999999);
        EXPECT_EQ(profile->IncrementCounter(c.index), 1000000000u) << c.what;
        EXPECT_EQ(profile->IncrementCounter(c.index), 1000000000u) << c.what;
        EXPECT_EQ(profile->GetCounter(c.index), 1000000000u) << c.what;
    }
    // Relies on the loop above having left counter 4 at the limit.
    EXPECT_EQ(profile->AddCombo(), 1000000000u);            // counter 4
    Put<uint32_t>(*profile, 4, 7);
    EXPECT_EQ(profile->IncrementCounter(1), 8u);
    EXPECT_EQ(At<uint32_t>(*profile, 4), 8u);

    // The nine counters run from 616 to 652 and the ten follow directly, so a wrong index in one
    // table would land in the other.
    EXPECT_EQ(profile->IncrementNineCounter(8), 1);
    EXPECT_EQ(At<int32_t>(*profile, 616 + 32), 1);
    EXPECT_EQ(profile->IncrementTenCounter(9), 1);
    EXPECT_EQ(At<int32_t>(*profile, 652 + 36), 1);
    Put<int32_t>(*profile, 652, 1000000000);
    EXPECT_EQ(profile->IncrementTenCounter(0), 1000000000);

    // Indexes outside a table change nothing.
    const std::vector<uint8_t> before(profile->GetBytes(), profile->GetBytes() + cProfile::BLOCK_SIZE);
    // The indexes used here are one past the end of their table or one below 0. A rejected call
    // returns 0, and the snapshot would reveal a write that strayed into a neighbouring table.
    EXPECT_EQ(profile->IncrementCounter(9), 0u);
    EXPECT_EQ(profile->IncrementCounter(-1), 0u);
    EXPECT_EQ(profile->IncrementNineCounter(9), 0);
    EXPECT_EQ(profile->IncrementTenCounter(10), 0);
    profile->SetLevelScore(48, 5, 0);
    profile->SetLevelScore(0, 5, 3);
    profile->SetLevelMedal(-1, 3);
    profile->SetChallengeScore(22, 1);
    profile->UnlockLevel(48);
    profile->SetRewardFlag(cProfile::REWARDS_D, 3);
    EXPECT_EQ(std::vector<uint8_t>(profile->GetBytes(), profile->GetBytes() + cProfile::BLOCK_SIZE), before);
    EXPECT_EQ(profile->GetLevelScore(0, 3), 0u);
    EXPECT_EQ(profile->GetChallengeMedal(22), 0);
    EXPECT_FALSE(profile->GetRewardFlag(cProfile::REWARDS_B, 5));
}

TEST_F(ProfileTest, LevelRecordsLieInTheirVariantTables) {
    struct Case {
        int variant;
        bool b;
        uint32_t table;
    } cases[] = {{0, false, 19912}, {0, true, 20296}, {1, false, 20680}, {1, true, 21064}, {2, false, 21448},
                 {2, true, 21832}};
    // Its eight bytes all differ, so a score cut to 32 bits or stored in swapped halves would
    // show. It grows by one per case so that no two tables share a value.
    uint64_t value = 0x1122334455667788ull;
    for (const Case& c : cases) {
        value++;
        if (c.b) {
            profile->SetLevelScoreB(47, value, c.variant);
            EXPECT_EQ(profile->GetLevelScoreB(47, c.variant), value);
        } else {
            profile->SetLevelScore(47, value, c.variant);
            EXPECT_EQ(profile->GetLevelScore(47, c.variant), value);
        }
        // Each table is 48 * 8 = 384 bytes and the B table follows its partner, so variant v
        // starts at 19912 + 768 * v. Level 47 is the last slot, where a wrong stride errs the
        // most.
        EXPECT_EQ(At<uint64_t>(*profile, c.table + 47 * 8), value) << c.table;
    }
    profile->SetChallengeScore(21, 77);
    EXPECT_EQ(At<uint64_t>(*profile, 22216 + 21 * 8), 77u);
    profile->SetChallengeMedal(21, 3);
    // The last challenge medal ends at 22744, where reward group E begins.
    EXPECT_EQ(At<int32_t>(*profile, 22656 + 21 * 4), 3);
}

TEST_F(ProfileTest, MedalCountsAndAllMedalQueries) {
    for (int level = 0; level < 18; level++) {
        profile->SetLevelMedal(level, 3);
    }
    for (int challenge = 0; challenge < 10; challenge++) {
        profile->SetChallengeMedal(challenge, 2);
    }
    profile->SetLevelMedal(40, 4);
    profile->SetChallengeMedal(21, 4);
    profile->SetThirdMedal(8, 1);
    // The count is of medals at or above the given value: 18 levels with 3 plus level 40 with 4
    // make 19. By the same rule the ten challenges with 2 and challenge 21 with 4 make 11 below.
    EXPECT_EQ(profile->CountMedals(0, 3), 19);
    EXPECT_EQ(profile->CountMedals(0, 4), 1);
    EXPECT_EQ(profile->CountMedals(1, 2), 11);
    EXPECT_EQ(profile->CountMedals(2, 1), 1);
    EXPECT_EQ(profile->CountMedals(2, 0), 9);
    // Kinds 0 to 2 are levels, challenges and third medals; another kind counts nothing, even at
    // threshold 0.
    EXPECT_EQ(profile->CountMedals(3, 0), 0);
    EXPECT_TRUE(profile->AllMedalsAtLeast1());
    // True although levels 18 to 39 have no medal, so those do not count here. At 3 it fails
    // because challenges 0 to 9 hold only 2.
    EXPECT_TRUE(profile->AllMedalsAtLeast2());
    EXPECT_FALSE(profile->AllMedalsAtLeast3());
    profile->SetLevelMedal(17, 1);
    EXPECT_FALSE(profile->AllMedalsAtLeast2());
}

TEST_F(ProfileTest, UnlocksMarksAndDeveloperSwitches) {
    // For these indexes the stored byte does not decide: level 30 stays locked with its byte set,
    // and challenge 15 stays open with its byte cleared.
    profile->GetBytes()[22584 + 30] = 1;
    EXPECT_FALSE(profile->IsLevelUnlocked(30));
    profile->GetBytes()[22632 + 15] = 0;
    EXPECT_TRUE(profile->IsChallengeUnlocked(15));
    EXPECT_FALSE(profile->IsChallengeUnlocked(5));
    profile->UnlockChallenge(5);
    EXPECT_TRUE(profile->IsChallengeUnlocked(5));

    // The mark lives in bit 7 of the unlocked byte: alone it reads as unlocked.
    EXPECT_FALSE(profile->IsLevelUnlocked(4));
    profile->SetLevelMark(4);
    EXPECT_TRUE(profile->IsLevelMarked(4));
    EXPECT_TRUE(profile->IsLevelUnlocked(4));
    profile->ClearLevelMark(4);
    EXPECT_FALSE(profile->IsLevelMarked(4));
    EXPECT_FALSE(profile->IsLevelUnlocked(4));
    // Clearing must drop bit 7 alone: level 0 was open before it was marked and has to stay open.
    profile->SetLevelMark(0);
    profile->ClearLevelMark(0);
    EXPECT_TRUE(profile->IsLevelUnlocked(0));

    for (int level = 0; level < 24; level++) {
        profile->UnlockLevel(level);
    }
    EXPECT_TRUE(profile->AllLevelsUnlocked());

    uint8_t flags[8] = {};
    // The profile looks at the caller's array on each query, so the changes below take effect
    // without binding again. The array must outlive those queries.
    profile->BindDebugFlags(flags);
    EXPECT_FALSE(profile->GetRewardFlag(cProfile::REWARDS_A, 3));
    EXPECT_FALSE(profile->GetRewardFlag(cProfile::REWARDS_C, 9));
    flags[cProfile::DEBUG_FLAG_REWARDS_UNLOCKED] = 1;
    EXPECT_FALSE(profile->GetRewardFlag(cProfile::REWARDS_A, 3));  // group A follows the level switch
    EXPECT_TRUE(profile->GetRewardFlag(cProfile::REWARDS_C, 9));
    flags[cProfile::DEBUG_FLAG_REWARDS_UNLOCKED] = 0;
    // The level switch opens group A, levels past 23 and locked challenges, but not group E.
    flags[cProfile::DEBUG_FLAG_LEVELS_UNLOCKED] = 1;
    EXPECT_TRUE(profile->GetRewardFlag(cProfile::REWARDS_A, 3));
    EXPECT_TRUE(profile->IsLevelUnlocked(30));
    EXPECT_TRUE(profile->IsChallengeUnlocked(7));
    EXPECT_FALSE(profile->GetRewardFlag(cProfile::REWARDS_E, 0));

    // Switched off first, so that the group D answer comes from the stored byte.
    flags[cProfile::DEBUG_FLAG_LEVELS_UNLOCKED] = 0;
    profile->SetRewardFlag(cProfile::REWARDS_D, 2);
    EXPECT_EQ(At<uint8_t>(*profile, 565), 1);
    EXPECT_TRUE(profile->GetRewardFlag(cProfile::REWARDS_D, 2));
}

// Ranks and inserts on a default table (scores 100,000 down to 10,000).
TEST_F(ProfileTest, HighScoreRanks) {
    // Ranks count from 1, and 0 means the score does not enter the table. In the last case the low
    // 32 bits are 0, so a comparison that dropped the high word would answer 0 instead of 1.
    struct Case {
        uint64_t score;
        bool force;
        int32_t rank;
    } cases[] = {
        {100000, false, 2},     // equal ranks below
        {100001, false, 1},
        {10000, false, 0},      // equal to the last: not good enough
        {10001, false, 10},
        {0, false, 0},
        {0, true, 1},           // force takes the first entry
        {0x100000000ull, false, 1},  // a high word beats every entry
    };
    for (const Case& c : cases) {
        EXPECT_EQ(profile->FindHighScoreRank(c.score, c.force, 5), c.rank) << c.score;
    }
    // Table 48 is one past the last, so even a winning score gets no rank.
    EXPECT_EQ(profile->FindHighScoreRank(1000000, false, 48), 0);
}

TEST_F(ProfileTest, InsertsMoveTheLowerEntriesDown) {
    profile->InsertHighScore(500000, false, 3, u"NEW");
    for (int entry = 0; entry < 10; entry++) {
        EXPECT_EQ(profile->GetHighScoreRankNumber(3, entry), (uint32_t)entry + 1);
    }
    EXPECT_EQ(profile->GetHighScore(3, 0), 500000u);
    EXPECT_EQ(Name(*profile, 3, 0), u"NEW");
    // The old entries shift by one: entry 1 now holds 100,000 and entry 9 holds 20,000, while the
    // old last score of 10,000 drops out.
    for (int entry = 1; entry < 10; entry++) {
        EXPECT_EQ(profile->GetHighScore(3, entry), 100000u - 10000u * (entry - 1));
        EXPECT_EQ(Name(*profile, 3, entry), cProfile::DEFAULT_NAMES[entry - 1]);
    }
    EXPECT_EQ(profile->GetHighScore(4, 0), 100000u);           // other tables untouched

    // Entry 9: only the last entry changes.
    profile->InsertHighScore(10001, false, 7, u"END");
    EXPECT_EQ(profile->GetHighScore(7, 9), 10001u);
    EXPECT_EQ(Name(*profile, 7, 9), u"END");
    EXPECT_EQ(profile->GetHighScore(7, 8), 20000u);
    EXPECT_EQ(Name(*profile, 7, 8), cProfile::DEFAULT_NAMES[8]);

    // Nothing qualifies: nothing changes.
    const std::vector<uint8_t> before(profile->GetBytes(), profile->GetBytes() + cProfile::BLOCK_SIZE);
    profile->InsertHighScore(5, false, 7, u"LOW");
    EXPECT_EQ(std::vector<uint8_t>(profile->GetBytes(), profile->GetBytes() + cProfile::BLOCK_SIZE), before);

    // A long name keeps 15 units and its terminator; the next entry stays whole.
    profile->InsertHighScore(300000, false, 2, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(Name(*profile, 2, 0), u"ABCDEFGHIJKLMNO");
    // 696 + 21 * 40 is the rank of table 2, entry 1, the first field a name running past its 16
    // units would overwrite.
    EXPECT_EQ(At<uint32_t>(*profile, 696 + 21 * 40), 2u);
    EXPECT_EQ(profile->GetHighScore(2, 1), 100000u);
}

// A block of the earlier layout: 18 levels, 10 challenges, its own placeholders for "no record".
TEST_F(ProfileTest, EarlierLayoutConverts) {
    cProfile& p = *profile;
    for (int k = 0; k < 18; k++) {
        // Each slot gets its own value so that a misrouted one shows. 10000 here, 20000 in the
        // second table and 15000 among the challenges are the placeholders that must convert to 0.
        Put<uint64_t>(p, 32 + 8 * k, k == 3 ? 10000 : 1000 + k);
        Put<uint64_t>(p, 176 + 8 * k, k == 4 ? 20000 : 2000 + k);
        Put<int32_t>(p, 400 + 4 * k, k % 4);
        Put<uint8_t>(p, 472 + k, k < 6 ? 1 : 0);
    }
    for (int j = 0; j < 10; j++) {
        Put<uint64_t>(p, 320 + 8 * j, j == 2 ? 15000 : 3000 + j);
        Put<int32_t>(p, 508 + 4 * j, j == 9 ? 99 : 1);
        Put<uint8_t>(p, 490 + j, j < 3 ? 1 : 0);
    }
    for (int i = 0; i < 8; i++) {
        Put<uint8_t>(p, 566 + i, i % 2);
    }
    // Values in this layout's own tables, at places no earlier level or challenge maps to. The
    // conversion has to clear them, not merely write its targets.
    p.SetLevelScore(3, 4242, 0);
    p.SetChallengeScore(15, 4242);
    p.SetChallengeMedal(15, 2);
    p.SetSizeField(1234);

    p.ConvertEarlierLayout();

    // Earlier level k goes to k + k / 3, which leaves every fourth slot free: 3 goes to 4 and 17
    // goes to 22. The skipped slots 3, 7, 11, 15, 19 and 23 are among the first levels that are
    // opened anyway.
    const int slots[18] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20, 21, 22};
    for (int k = 0; k < 18; k++) {
        const int m = slots[k];
        // Earlier scores arrive in variant 1; variant 0 stays empty.
        EXPECT_EQ(p.GetLevelScore(m, 1), k == 3 ? 0u : 1000u + k) << k;
        EXPECT_EQ(p.GetLevelScoreB(m, 1), k == 4 ? 0u : 2000u + k) << k;
        EXPECT_EQ(p.GetLevelScore(m, 0), 0u);
        EXPECT_EQ(p.GetLevelMedal(m), k % 4);
    }
    EXPECT_EQ(p.GetLevelScore(3, 0), 0u);
    // Unlocked: the earlier bytes, then the first levels and 24 to 47.
    for (int level = 0; level < 48; level++) {
        bool expected = level >= 24;
        for (int k = 0; k < 6; k++) {
            expected |= slots[k] == level;
        }
        for (int first : {0, 1, 2, 3, 7, 11, 15, 19, 23}) {
            expected |= first == level;
        }
        // Reads the byte, since IsLevelUnlocked answers false for 24 to 47 whatever is stored.
        EXPECT_EQ(p.GetBytes()[22584 + level] != 0, expected) << level;
    }
    for (int j = 0; j < 10; j++) {
        EXPECT_EQ(p.GetChallengeScore(j), j == 2 ? 0u : 3000u + j) << j;
        EXPECT_EQ(p.GetChallengeMedal(j), j == 9 ? 4 : 1) << j;       // clamped
        EXPECT_EQ(p.IsChallengeUnlocked(j), j < 3) << j;
    }
    // The earlier layout had no challenges 10 to 21: they are unlocked and empty, not read from the
    // bytes that followed its ten challenges.
    for (int j = 10; j < 22; j++) {
        EXPECT_EQ(p.GetChallengeScore(j), 0u) << j;
        EXPECT_EQ(p.GetChallengeMedal(j), 0) << j;
        EXPECT_NE(p.GetBytes()[22632 + j], 0) << j;
    }
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(p.GetBytes()[22744 + i], i % 2);
    }
    for (int i = 8; i < 14; i++) {
        EXPECT_EQ(p.GetBytes()[22744 + i], 1);
    }
    // The conversion does not stamp the size, cSaveGame::Save does. Until then
    // cSaveGame::ValidateLoaded would take the block for the earlier layout again and convert it
    // once more.
    EXPECT_EQ(p.GetSizeField(), 1234);
    EXPECT_EQ(At<uint64_t>(p, 32), 1000u);                    // the earlier bytes stay
}

TEST_F(ProfileTest, SanitizeTerminatesNamesAndClampsMedals) {
    // Covers all 48 tables of 10 entries, so no name has a zero unit left to stop a reader.
    for (uint32_t offset = 696; offset < 19896; offset += 2) {
        Put<char16_t>(*profile, offset, u'W');
    }
    profile->SetLevelMedal(0, -5);
    profile->SetLevelMedal(47, 1000);
    profile->SetChallengeMedal(3, 0x7FFFFFFF);
    profile->SetThirdMedal(2, 9);
    profile->SanitizeLoaded();
    // The sixteenth unit was turned into the terminator, which leaves 15 letters.
    EXPECT_EQ(Name(*profile, 47, 9), std::u16string(15, u'W'));
    EXPECT_EQ(profile->GetLevelMedal(0), 0);
    EXPECT_EQ(profile->GetLevelMedal(47), 4);
    EXPECT_EQ(profile->GetChallengeMedal(3), 4);
    EXPECT_EQ(profile->GetThirdMedal(2), 4);
    // An insert over such a table copies whole names only.
    profile->InsertHighScore(1u << 31, false, 47, u"X");
    EXPECT_EQ(Name(*profile, 47, 1), std::u16string(15, u'W'));
}

// With VRDX_SEED_CORPUS set, writes the seeds of the save record fuzz target into that folder: a first-run
// record, a played one, an earlier-layout one and a short file.
TEST(cProfileSeedTest, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    auto profile = std::make_unique<cProfile>();
    // Captures the pointer by reference and copies the block as it is at each call, so the order
    // of the edits and calls below decides what each seed holds.
    const auto bytes = [&profile]() { return std::string((const char*)profile->GetBytes(), cProfile::BLOCK_SIZE); };
    profile->ResetProgress();
    profile->ResetOptionValues();
    const std::string fresh = bytes();
    profile->SetSizeField((int32_t)cProfile::BLOCK_SIZE);
    profile->InsertHighScore(123456, false, 4, u"ANA");
    profile->SetLevelMedal(4, 3);
    profile->SetLevelScore(4, 99999, 1);
    profile->IncrementCounter(2);
    const std::string played = bytes();
    for (int k = 0; k < 18; k++) {
        Put<uint64_t>(*profile, 32 + 8 * k, 1000 + k);
        Put<int32_t>(*profile, 400 + 4 * k, k % 6);
    }
    // Neither 0 nor the block size, which is how cSaveGame::ValidateLoaded tells the earlier
    // layout.
    profile->SetSizeField(7);
    // The short seed stops at 700 bytes, just after the rank of the first high-score entry at 696.
    VRDX::Testing::writeSeeds(folder, {{"fresh", fresh}, {"played", played}, {"earlier", bytes()},
                                       {"short", played.substr(0, 700)}});
}

} // namespace
