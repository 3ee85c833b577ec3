#pragma once

#include <cstddef>
#include <cstdint>

/*
===============================================================================

    cClipList

    The clip list of a character: one clip a line of a text file beside
    the character's scene, "start end name value" (start and end frames
    at 30 a second, a name without blanks, a decimal value that divided
    by the clip's length gives its natural speed). A clip's animation id
    is its line number from 0.

    Parse reads the text (size bytes, or up to a NUL byte before them;
    null: no clips) into the records, one per line: lines end at a line
    feed, and the text after the last line feed, even when empty, is one
    more line, so a text ending with a line feed has one clip more than
    it has lines of text. A line is read on its own, in the C locale
    whatever the program's locale: blanks (space, tab, carriage return)
    between and around the four fields, decimal integers with an optional
    sign, a decimal float with an optional sign and exponent (read by
    std::from_chars, never by the locale). Anything after the value is
    ignored.

    Bounds, for outside text:
      - a line whose fields do not all parse (a missing or malformed
        number, no name) is a clip of zeros: it keeps its place and id;
      - names are cut at NAME_SIZE - 1 bytes (the rest of the word is
        skipped), always terminated;
      - at most CAPACITY clips; the lines after are not read.
    A list that was cut (a name or the lines) answers it in cut, for one
    diagnostic by the caller.

        cClipRecord clips[cClipList::CAPACITY];
        bool cut = false;
        const int32_t count = cClipList::Parse(text, size, clips, &cut);

===============================================================================
*/
struct cClipRecord {
    static constexpr size_t NAME_SIZE = 256;

    int32_t startFrame;
    int32_t endFrame;
    char name[NAME_SIZE];
    float value;
};

class cClipList {
public:
    static constexpr int32_t CAPACITY = 160;

    // The clip count (0..CAPACITY); records past it are left alone. cut may be null.
    static int32_t Parse(const char* text, size_t size, cClipRecord* records, bool* cut);
    // One line (no line feed inside): false, and a record of zeros, when a field does not parse.
    static bool ParseLine(const char* line, size_t length, cClipRecord* record, bool* cut);
};
