// Loads the input as a progress record the way a save file is loaded (first-run record, then at most the
// block's size of file bytes over its start) and judges it. Whatever it held, every high-score name ends
// inside its field, every medal lies in 0 to 4, and the accessors stay inside the block: a rank found is
// where an insert lands, and the insert keeps the rank numbers and a terminated name.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/FuzzCheck.h"
#include "game/core/save/cSaveGame.h"

using namespace VRDX;

namespace {

bool NameEnds(const cProfile& profile, int table, int entry) {
    char16_t name[cProfile::NAME_UNITS];
    profile.GetHighScoreName(table, entry, name);
    return std::find(name, name + cProfile::NAME_UNITS, u'\0') != name + cProfile::NAME_UNITS;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<cSaveGame> save = std::make_unique<cSaveGame>();
    cProfile& profile = save->mProfile;
    profile.ResetProgress();
    if (size > 0) {
        memcpy(profile.GetBytes(), data, std::min<size_t>(size, cProfile::BLOCK_SIZE));
    }
    Fuzz::check(save->ValidateLoaded());

    for (int table = 0; table < cProfile::TABLE_COUNT; table++) {
        for (int entry = 0; entry < cProfile::ENTRY_COUNT; entry++) {
            Fuzz::check(NameEnds(profile, table, entry));
        }
    }
    for (int i = 0; i < cProfile::LEVEL_COUNT; i++) {
        Fuzz::check(profile.GetLevelMedal(i) >= 0 && profile.GetLevelMedal(i) <= cProfile::MEDAL_MAX);
    }
    for (int i = 0; i < cProfile::CHALLENGE_COUNT; i++) {
        Fuzz::check(profile.GetChallengeMedal(i) >= 0 && profile.GetChallengeMedal(i) <= cProfile::MEDAL_MAX);
    }
    Fuzz::check(profile.CountMedals(0, 0) == cProfile::LEVEL_COUNT);

    // A score and a table from the record's own bytes.
    uint32_t score = 0;
    memcpy(&score, profile.GetBytes(), sizeof(score));
    const int table = (int)(score % cProfile::TABLE_COUNT);
    uint32_t ranks[cProfile::ENTRY_COUNT];
    for (int entry = 0; entry < cProfile::ENTRY_COUNT; entry++) {
        ranks[entry] = profile.GetHighScoreRankNumber(table, entry);
    }
    const int32_t rank = profile.FindHighScoreRank(score, false, table);
    profile.InsertHighScore(score, false, table, u"FUZZFUZZFUZZFUZZFUZZ");
    bool inserted = false;
    for (int entry = 0; entry < cProfile::ENTRY_COUNT; entry++) {
        Fuzz::check(profile.GetHighScoreRankNumber(table, entry) == ranks[entry]);
        Fuzz::check(NameEnds(profile, table, entry));
        inserted |= profile.GetHighScore(table, entry) == score && ranks[entry] == (uint32_t)rank;
    }
    Fuzz::check(rank == 0 || inserted);

    for (int i = 0; i < cProfile::COUNTER_COUNT; i++) {
        const uint32_t before = profile.GetCounter(i);
        const uint32_t after = profile.IncrementCounter(i);
        Fuzz::check(after == (before < cProfile::COUNTER_LIMIT ? before + 1 : before));
    }
    return 0;
}
