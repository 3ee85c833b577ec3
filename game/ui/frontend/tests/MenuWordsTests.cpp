/*
 * Gathers the string numbers that the menu pages publish as constants and tables into one list,
 * then has ExpectOwnWords look up each of them in every language. A number is covered only if it
 * is added here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ui/frontend/cHolderPages.h"
#include "game/ui/frontend/cMenuPages.h"
#include "game/ui/frontend/cTutorialSelect.h"
#include "game/ui/frontend/tests/OwnWords.h"

namespace {

// Works for a page type that has TEXT_TITLE, TEXT_FOOTER and a ROWS table whose entries carry a
// text number; other pages are listed by hand in the test. Repeated numbers are harmless, they are
// just checked again.
template <class tPage>
void AddMenu(std::vector<uint32_t>& numbers) {
    numbers.push_back(tPage::TEXT_TITLE);
    numbers.push_back(tPage::TEXT_FOOTER);
    for (const cMenuRow& row : tPage::ROWS) {
        numbers.push_back(row.text);
    }
}

// Every number the menu, chooser, controls and tutorial pages draw has words of its own in every language of the
// demo content (no placeholder "Text <n>"), and a footer fits the page's prompt buffer.
TEST(MenuWords, EveryNumberThePagesDrawHasWordsOfItsOwn) {
    std::vector<uint32_t> numbers;
    AddMenu<cMainMenuPage>(numbers);
    AddMenu<cPlayMenuPage>(numbers);
    AddMenu<cRewardsMenuPage>(numbers);
    AddMenu<cMultiplayerMenuPage>(numbers);
    AddMenu<cColourFilterPage>(numbers);
    numbers.insert(numbers.end(), {cMainMenuPage::TEXT_QUIT_QUESTION, cRewardsMenuPage::TEXT_ARRIVED,
                                   cLevelSelectPage::TEXT_TITLE, cLevelSelectPage::TEXT_FOOTER,
                                   cChallengeSelectPage::TEXT_TITLE, cChallengeSelectPage::TEXT_FOOTER,
                                   cCoopLevelSelectPage::TEXT_TITLE, cCoopLevelSelectPage::TEXT_FOOTER,
                                   cVersusLevelSelectPage::TEXT_TITLE, cVersusLevelSelectPage::TEXT_FOOTER,
                                   cControlsPage::TEXT_FOOTER, cTutorialSelectPage::TEXT_TITLE,
                                   cTutorialSelectPage::TEXT_FOOTER});
    // The controls page gives only its footer above; its titles come from this table, one for each
    // tab.
    numbers.insert(numbers.end(), std::begin(cControlsPage::TAB_TITLES), std::end(cControlsPage::TAB_TITLES));
    numbers.insert(numbers.end(), std::begin(cTutorialListScreen::NAMES), std::end(cTutorialListScreen::NAMES));
    numbers.insert(numbers.end(), std::begin(cTutorialListScreen::DESCRIPTIONS),
                   std::end(cTutorialListScreen::DESCRIPTIONS));
    // The limit applies to every number in the list, not just the footers, and is strict: words as
    // long as PROMPT_CAPACITY fail, since the end mark needs a unit too.
    ExpectOwnWords(numbers, cUIPage::PROMPT_CAPACITY);
}

} // namespace
