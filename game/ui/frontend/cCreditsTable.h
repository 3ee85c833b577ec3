#pragma once

#include <cstdint>

/*
===============================================================================

    cCreditsTable

    The text numbers of the scrolling credits, one per line in screen
    order: 250 entries, read by cCreditsScreen until the entry whose text
    is "/ENDCREDITS". A line whose text is "/EMPTYLINE" is shown blank;
    both marks are texts of their own, so several entries share the
    number of the empty line. The entries after the end mark are 0 and
    never read. The words behind the numbers are content (the string
    tables of tools/content); the numbers are ones no other text uses.

        for (int32_t i = 0; i < cCreditsTable::ENTRY_COUNT; ++i) {
            const char16_t* words = context->GetString(cCreditsTable::TEXTS[i]);
            ...
        }

===============================================================================
*/
struct cCreditsTable {
    static constexpr int32_t ENTRY_COUNT = 250;
    static constexpr uint32_t EMPTY_LINE = 966;         // "/EMPTYLINE"
    static constexpr uint32_t END_MARK = 967;           // "/ENDCREDITS"
    static constexpr int32_t END_ENTRY = 49;            // the entry that holds the end mark

    static constexpr uint32_t TEXTS[ENTRY_COUNT] = {
        // The title.
        968, EMPTY_LINE, 969, EMPTY_LINE, EMPTY_LINE,
        // Design, programming, engine.
        970, 972, 973, EMPTY_LINE,
        974, 975, 976, 977, EMPTY_LINE,
        978, 979, 980, EMPTY_LINE,
        // Art, animation, level design.
        981, 982, 983, EMPTY_LINE,
        984, 985, EMPTY_LINE,
        986, 987, 988, EMPTY_LINE,
        // Sound and music, testing, production.
        989, 990, 991, EMPTY_LINE,
        992, 993, 994, 995, EMPTY_LINE,
        996, 997, EMPTY_LINE,
        // The farewell.
        EMPTY_LINE, 998, EMPTY_LINE, EMPTY_LINE, EMPTY_LINE, EMPTY_LINE, 965, EMPTY_LINE,
        END_MARK,
        // The rest: never read.
    };
};
static_assert(cCreditsTable::TEXTS[cCreditsTable::END_ENTRY] == cCreditsTable::END_MARK,
              "the end mark stands at its entry");
