#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ui/frontend/cGameOverScreen.h"
#include "game/ui/frontend/cResultsMedalScreen.h"
#include "game/ui/frontend/cResultsScreen.h"
#include "game/ui/frontend/tests/OwnWords.h"
#include "tools/content/StringTables.h"

namespace {

using VRDX::Tools::StringTables;

// Every number the end-of-level pages draw has a word of its own in every
// language in the demo content, and no number is worded twice.
TEST(ResultsWords, EveryEndOfLevelNumberHasItsOwnWord) {
    const std::vector<uint32_t> numbers = {
        cResultsScreen::TEXT_TITLE, cResultsScreen::TEXT_PROMPT, cResultsScreen::TEXT_COMBO_HEADING,
        cResultsScreen::TEXT_KIND_HEADING, cResultsScreen::TEXT_SCORE, cResultsScreen::TEXT_BEST,
        cResultsScreen::TEXT_KILLS, cResultsScreen::TEXT_WAVES, cGameOverScreen::TEXT_FIRST_PLAYER,
        cGameOverScreen::TEXT_SECOND_PLAYER, cGameOverScreen::TEXT_WON, cGameOverScreen::TEXT_LOST,
        cGameOverScreen::TEXT_DRAW, cResultsMedalScreen::TEXT_TITLE, cResultsMedalScreen::TEXT_TUTORIAL,
        cResultsMedalScreen::TEXT_FAILED, cResultsMedalScreen::TEXT_FAILED_PROMPT, cResultsMedalScreen::TEXT_ALL_PASSED,
        cResultsMedalScreen::TEXT_ALL_PASSED_PROMPT, cResultsMedalScreen::TEXT_PASSED,
        cResultsMedalScreen::TEXT_PASSED_PROMPT};
    ExpectOwnWords(numbers);
    EXPECT_EQ(StringTables::doubleNumbers(), std::vector<uint32_t>{});
}

} // namespace
