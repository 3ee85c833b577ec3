#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ui/frontend/cChallengeSelectScreen.h"
#include "game/ui/frontend/cLevelSelectScreen.h"
#include "game/ui/frontend/cTwoPlayerLevelSelect.h"
#include "game/ui/frontend/tests/OwnWords.h"
#include "tools/content/StringTables.h"

namespace {

using VRDX::Tools::StringTables;

// Every number the four selection screens draw has a word of its own in every language of the demo content, and
// the words a screen copies into its buffers fit them whole.
TEST(SelectionWords, EveryNumberTheScreensDrawHasAWordThatFitsItsBuffer) {
    struct Group {
        const char* name;
        std::vector<uint32_t> numbers;
        size_t units;                           // the buffer the screen copies them into, terminator included
    };
    std::vector<Group> groups = {
        {"level form", {219, 439, 867, 65, 735, 421, 215}, 256},
        {"level names", {std::begin(cLevelSelectScreen::LEVEL_NAMES), std::end(cLevelSelectScreen::LEVEL_NAMES)}, 64},
        {"mode names", {std::begin(cLevelSelectScreen::MODE_NAMES), std::end(cLevelSelectScreen::MODE_NAMES)}, 64},
        {"difficulty names",
         {std::begin(cLevelSelectScreen::DIFFICULTY_NAMES), std::end(cLevelSelectScreen::DIFFICULTY_NAMES)},
         64},
        {"lock hints", {std::begin(cLevelSelectScreen::LOCK_HINTS), std::end(cLevelSelectScreen::LOCK_HINTS)}, 256},
        {"challenge names", {std::begin(cChallengeSelectScreen::NAMES), std::end(cChallengeSelectScreen::NAMES)}, 256},
        {"challenge descriptions",
         {std::begin(cChallengeSelectScreen::DESCRIPTIONS), std::end(cChallengeSelectScreen::DESCRIPTIONS)},
         256},
        {"challenge hints", {std::begin(cChallengeSelectScreen::HINTS), std::end(cChallengeSelectScreen::HINTS)}, 256},
        {"co-operative text 15", {cCoopLevelSelectScreen::TEXT_NO_WEAPON_SET}, 64},
    };
    for (const cTwoPlayerFormScreen::cLayout* layout : {&cCoopLevelSelectScreen::LAYOUT, &cVersusLevelSelectScreen::LAYOUT}) {
        Group names{"two-player names", {}, 64};
        names.numbers.insert(names.numbers.end(), std::begin(layout->labels), std::end(layout->labels));
        names.numbers.insert(names.numbers.end(), std::begin(layout->values), std::end(layout->values));
        names.numbers.push_back(layout->start);
        names.numbers.insert(names.numbers.end(), std::begin(layout->levelNames), std::end(layout->levelNames));
        names.numbers.insert(names.numbers.end(), layout->modeNames, layout->modeNames + layout->modeCount);
        names.numbers.insert(names.numbers.end(), std::begin(layout->weaponSetNames), std::end(layout->weaponSetNames));
        names.numbers.insert(names.numbers.end(), layout->difficultyNames,
                             layout->difficultyNames + layout->difficultyNameCount);
        groups.push_back(names);
    }
    for (const Group& group : groups) {
        SCOPED_TRACE(group.name);
        ExpectOwnWords(group.numbers, group.units);
    }
}

// The lock hint of an entry speaks of its own level: level 2's free mode points at level 1, levels 7 to 12 are
// not open yet, and level 1 and the survival of levels 2 to 6 are open from the start.
TEST(SelectionWords, LockHintsFollowTheEntry) {
    const struct {
        int32_t entry;
        const char16_t* words;
    } rows[] = {
        {0, u"OPEN FROM THE START"},
        {4, u"PLAY LEVEL 1 FREE TO UNLOCK"},
        {6, u"PLAY LEVEL 1 DEFENCE TO UNLOCK"},
        {7, u"OPEN FROM THE START"},
        {22, u"PLAY LEVEL 5 DEFENCE TO UNLOCK"},
        {24, u"THIS LEVEL IS NOT OPEN YET"},
        {47, u"THIS LEVEL IS NOT OPEN YET"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(StringTables::text(0, cLevelSelectScreen::LOCK_HINTS[row.entry]), row.words) << row.entry;
    }
}

} // namespace
