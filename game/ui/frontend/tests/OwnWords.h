#pragma once

// The words-of-their-own check of the front end's word tests: every number a page draws has words of its own in
// every language of the demo content (not empty, not the content's placeholder for a number without words), short
// enough for the buffer the page copies them into.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/StringTables.h"

// The content's placeholder for a number without a word of its own: a short word, a space and the number.
inline bool IsPlaceholderWords(const std::u16string& words, uint32_t number) {
    const std::string digits = " " + std::to_string(number);
    const std::u16string tail(digits.begin(), digits.end());
    return words.size() <= 12 && words.ends_with(tail);
}

// Each number's words in every language are its own and, with a buffer of `units` (its end mark included),
// shorter than that; 0: no buffer to fit.
inline void ExpectOwnWords(const std::vector<uint32_t>& numbers, size_t units = 0) {
    using VRDX::Tools::StringTables;
    for (uint32_t number : numbers) {
        for (int language = 0; language < StringTables::LANGUAGE_COUNT; ++language) {
            const std::u16string words = StringTables::text(language, number);
            EXPECT_FALSE(IsPlaceholderWords(words, number)) << number;
            EXPECT_FALSE(words.empty()) << number;
            if (units != 0) {
                EXPECT_LT(words.size(), units) << number;
            }
        }
    }
}
