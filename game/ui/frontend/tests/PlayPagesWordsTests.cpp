#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ui/frontend/cHighScoreEntryScreen.h"
#include "game/ui/frontend/cLeaderboardPages.h"
#include "game/ui/frontend/cMusicPlayerPages.h"
#include "game/ui/frontend/cPostGamePages.h"
#include "game/ui/frontend/tests/OwnWords.h"

namespace {

// Every number the pages around play, the leaderboards, the high-score entry and the music player draw has words
// of its own in every language of the demo content (no placeholder "Text <n>"), short enough for the 64-unit
// label buffers.
TEST(PlayPagesWords, EveryNumberThePagesDrawHasWordsOfItsOwn) {
    std::vector<uint32_t> numbers = {
        cLoadingPage::TEXT_LOADING,          cLoadingPage::TEXT_LOADING_CASUAL,   cLeaderboardPage::TEXT_TITLE,
        cScoreUploadPage::TEXT_TITLE,        cScoreUploadPage::TEXT_STATUS,       cScoreUploadPage::TEXT_FOOTER,
        cHighScoreEntryScreen::TEXT_TITLE,   cHighScoreEntryScreen::TEXT_FOOTER,  cHighScoreEntryScreen::TEXT_PROMPT,
        cMusicPlayerPage::TEXT_TITLE,        cMusicPlayerPage::TEXT_FOOTER,       cMusicPlayerScreen::TEXT_HEADING,
        cMusicPlayerScreen::TEXT_PLAY,       cUnlockNoticePage::TEXT_HEADING,     cUnlockNoticePage::TEXT_FOOTER,
        cLeaderboardFilterPanel::DIFFICULTY_TEXTS[1], cLeaderboardFilterPanel::DIFFICULTY_TEXTS[2],
    };
    for (const auto* table : {&cLeaderboardFilterPanel::CAPTIONS, &cLeaderboardFilterPanel::FIRST_VALUES}) {
        numbers.insert(numbers.end(), std::begin(*table), std::end(*table));
    }
    numbers.insert(numbers.end(), std::begin(cLeaderboardFilterPanel::LEVEL_TEXTS),
                   std::end(cLeaderboardFilterPanel::LEVEL_TEXTS));
    numbers.insert(numbers.end(), std::begin(cLeaderboardFilterPanel::MODE_TEXTS),
                   std::end(cLeaderboardFilterPanel::MODE_TEXTS));
    numbers.insert(numbers.end(), std::begin(cLeaderboardScreen::VIEW_TEXTS), std::end(cLeaderboardScreen::VIEW_TEXTS));
    numbers.insert(numbers.end(), std::begin(cMusicPlayerScreen::TRACK_TEXTS),
                   std::end(cMusicPlayerScreen::TRACK_TEXTS));
    ExpectOwnWords(numbers, cLeaderboardScreen::TEXT_UNITS);
}

} // namespace
