#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ui/frontend/cCreditsTable.h"
#include "game/ui/frontend/cRewardViewerPanels.h"
#include "game/ui/frontend/tests/OwnWords.h"
#include "tools/content/StringTables.h"

namespace {

using VRDX::Tools::StringTables;

// The demo content's credits, read through the program's table in every language: lines with words of their
// own, empty lines among them, and the end mark before the last six entries, which are 0 like everything after
// the mark.
TEST(ViewerWords, TheCreditsTableEndsInTheContentWithWordedLines) {
    for (int language = 0; language < StringTables::LANGUAGE_COUNT; ++language) {
        SCOPED_TRACE(StringTables::LANGUAGES[language]);
        int32_t end = -1;
        int32_t empty = 0;
        for (int32_t i = 0; i < cCreditsTable::ENTRY_COUNT && end < 0; ++i) {
            const uint32_t number = cCreditsTable::TEXTS[i];
            const std::u16string words = StringTables::text(language, number);
            if (words == u"/ENDCREDITS") {
                end = i;
            } else if (words == u"/EMPTYLINE") {
                ++empty;
            } else {
                EXPECT_FALSE(IsPlaceholderWords(words, number)) << i;
                EXPECT_FALSE(words.empty()) << i;
            }
        }
        EXPECT_EQ(end, cCreditsTable::END_ENTRY);
        EXPECT_GT(empty, 0);
    }
    EXPECT_LT(cCreditsTable::END_ENTRY, cCreditsTable::ENTRY_COUNT - 6);
    for (int32_t i = cCreditsTable::END_ENTRY + 1; i < cCreditsTable::ENTRY_COUNT; ++i) {
        EXPECT_EQ(cCreditsTable::TEXTS[i], 0u) << i;
    }
}

// Every number the reward viewers and their pages draw has a word of its own in every language, and no number of
// the content is worded by two of its blocks (a credit line on a number another text uses would show one of
// them in the wrong place).
TEST(ViewerWords, EveryViewerNumberHasItsOwnWord) {
    std::vector<uint32_t> numbers = {562, 441, 584, 339, 964, 767, cBiographyPanel::LOCKED_DESCRIPTION};
    for (const cGalleryPanel::cEntry& entry : cGalleryPanel::ENTRIES) {
        numbers.push_back(entry.caption);
    }
    for (const cBiographyPanel::cEntry& entry : cBiographyPanel::ENTRIES) {
        numbers.push_back(entry.description);
        numbers.push_back(entry.name);
    }
    ExpectOwnWords(numbers);
    EXPECT_EQ(StringTables::doubleNumbers(), std::vector<uint32_t>{});
}

// The defended mode is spelt one way wherever the content words it (its menus, notices, pick-ups and HUD).
TEST(ViewerWords, TheDefendedModeIsSpeltOneWayInEveryText) {
    for (int language = 0; language < StringTables::LANGUAGE_COUNT; ++language) {
        SCOPED_TRACE(StringTables::LANGUAGES[language]);
        int defence = 0;
        for (uint32_t number = 0; number < StringTables::TEXT_COUNT; ++number) {
            const std::u16string words = StringTables::text(language, number);
            EXPECT_EQ(words.find(u"DEFENSE"), std::u16string::npos) << number;
            defence += words.find(u"DEFENCE") != std::u16string::npos ? 1 : 0;
        }
        EXPECT_GT(defence, 10);
    }
}

} // namespace
