// Puts the input on the disk as the save file (GRX.SAV of the local online store) and loads it the way the
// game's start-up does: the save device reads at most a record's bytes, the record judges what it read
// (damage check), the loaded record is validated, and a record found damaged is replaced and saved.
// A file of any other size than a record's, or a record of neither layout, is damaged: exactly one line says
// so, its bytes are kept whole beside it as GRX.SAV.damaged, and the game goes on with the first-run record.
// A record that is kept loads without a line and leaves no copy. Either way the record saved afterwards
// loads back as itself. Whatever was loaded, every high-score name ends inside its field, every medal lies
// in 0 to 4, and the accessors stay inside the block: a rank found is where an insert lands, and the insert
// keeps the rank numbers and a terminated name.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"
#include "game/core/save/cSaveGame.h"
#include "platform/online/POnline.h"

using namespace VRDX;
using Fuzz::check;

namespace {

const std::string SAVE_FILE = "remote/GRX.SAV";
const std::string DAMAGED_FILE = "remote/GRX.SAV.damaged";

struct SaveRoad {
    Fuzz::WorkFolder folder;
    std::string firstRun;                   // the record the game starts from without a file
};

SaveRoad* road = nullptr;

std::string RecordBytes(const cSaveGame& save) {
    return std::string((const char*)save.mProfile.GetBytes(), cProfile::BLOCK_SIZE);
}

// A fresh save device as the game makes one, in the place given (the same storage for every input: a record
// in new memory each time cost more than the load), loaded and validated as its start-up does.
cSaveGame& StartUpLoad(std::optional<cSaveGame>* place, bool* read, bool* kept) {
    cSaveGame& save = place->emplace();
    save.Init();
    *read = save.ResetAndLoad();
    *kept = save.ValidateLoaded();
    return save;
}

bool NameEnds(const cProfile& profile, int table, int entry) {
    char16_t name[cProfile::NAME_UNITS];
    profile.GetHighScoreName(table, entry, name);
    return std::find(name, name + cProfile::NAME_UNITS, u'\0') != name + cProfile::NAME_UNITS;
}

void CheckAccessors(cProfile& profile) {
    for (int table = 0; table < cProfile::TABLE_COUNT; table++) {
        for (int entry = 0; entry < cProfile::ENTRY_COUNT; entry++) {
            check(NameEnds(profile, table, entry));
        }
    }
    for (int i = 0; i < cProfile::LEVEL_COUNT; i++) {
        check(profile.GetLevelMedal(i) >= 0 && profile.GetLevelMedal(i) <= cProfile::MEDAL_MAX);
    }
    for (int i = 0; i < cProfile::CHALLENGE_COUNT; i++) {
        check(profile.GetChallengeMedal(i) >= 0 && profile.GetChallengeMedal(i) <= cProfile::MEDAL_MAX);
    }
    check(profile.CountMedals(0, 0) == cProfile::LEVEL_COUNT);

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
        check(profile.GetHighScoreRankNumber(table, entry) == ranks[entry]);
        check(NameEnds(profile, table, entry));
        inserted |= profile.GetHighScore(table, entry) == score && ranks[entry] == (uint32_t)rank;
    }
    check(rank == 0 || inserted);

    for (int i = 0; i < cProfile::COUNTER_COUNT; i++) {
        const uint32_t before = profile.GetCounter(i);
        const uint32_t after = profile.IncrementCounter(i);
        check(after == (before < cProfile::COUNTER_LIMIT ? before + 1 : before));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    road = new SaveRoad;
    std::atexit([] { delete road; });
    check(setenv("GRX_ONLINE", ("local:" + road->folder.path).c_str(), 1) == 0);
    {
        Fuzz::LineCount quiet;
        check(POnline::init() && POnline::remoteStorage() != nullptr);
    }
    bool read = true;
    bool kept = false;
    std::optional<cSaveGame> save;
    road->firstRun = RecordBytes(StartUpLoad(&save, &read, &kept));
    check(!read && kept);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    road->folder.remove(DAMAGED_FILE);
    road->folder.write(SAVE_FILE, data, size);

    Fuzz::LineCount lines;
    bool read = false;
    bool kept = false;
    static std::optional<cSaveGame> first;
    static std::optional<cSaveGame> second;
    cSaveGame& save = StartUpLoad(&first, &read, &kept);
    check(read == kept);
    if (kept) {
        check(size == cProfile::BLOCK_SIZE && lines.lines == 0 && !road->folder.exists(DAMAGED_FILE));
    } else {
        check(lines.lines == 1);
        check(road->folder.read(DAMAGED_FILE) == std::string((const char*)data, size));
        check(RecordBytes(save) == road->firstRun);
    }

    // The record the game saves next (at once when the file was damaged) loads back as itself.
    const int linesBefore = lines.lines;
    check(save.Save());
    const std::string saved = RecordBytes(save);
    check(road->folder.read(SAVE_FILE) == saved);
    const cSaveGame& again = StartUpLoad(&second, &read, &kept);
    check(read && kept && RecordBytes(again) == saved && lines.lines == linesBefore);

    CheckAccessors(save.mProfile);
    return 0;
}
