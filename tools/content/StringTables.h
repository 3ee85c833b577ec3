#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VRDX::Tools {

/*
===============================================================================

    StringTables

    Writes the five string tables, Assets/GameData/Strings/<Language>.lng,
    in the layout the string table reads (count, a second word of 0, keys,
    offsets, UTF-16LE strings each ended by a 0 unit).

    Every table holds texts 0..999 from the table of texts below (text 0
    names the language in itself, text 1 has a non-ASCII unit and a
    surrogate pair, text 2 is the title page's caption, 28, 347, 440, 696
    and 803 the menu dialog's words, with at most 8 icon codes a text; the
    level and challenge selection's words, the reward viewers' and
    credits' words, the HUD panels' words, the HUD score panel's and the
    unlock notices' words, the HUD's script texts and its wave word in
    English for every language until they are translated; the rest are
    placeholders until the
    screens' texts are written). Text i is keyed by HashId of its identifier: "text<i>_" and a
    number searched so that the key falls in the i-th of 1,000 equal key
    ranges, so the keys ascend with the text numbers as the binary search
    needs. A table that would not fit the 102,400-byte "Strings" heap, or
    a number worded by two blocks of texts, fails the tool.

===============================================================================
*/
class StringTables {
public:
    static constexpr uint32_t TEXT_COUNT = 1000;
    static constexpr size_t HEAP_SIZE = 102400;
    static constexpr int LANGUAGE_COUNT = 5;
    static const char* const LANGUAGES[LANGUAGE_COUNT];    // English, French, Italian, German, Spanish

    static std::u16string text(int language, uint32_t number);
    static const std::string& identifier(uint32_t number);
    // The numbers that more than one block of texts words (the tool refuses to write the tables then).
    static std::vector<uint32_t> doubleNumbers();
    // The table file of the texts keyed by their identifiers; false when it exceeds the heap.
    static bool encode(const std::vector<std::u16string>& texts, std::string* file);

    // False, with the failure printed, when a table could not be made or written.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools
