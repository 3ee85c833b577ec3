/*
 * Turns a clip text into records, one per line, without failing as a whole. Parse cuts the text at
 * line feeds and gives each piece to ParseLine, which passes a position through the field readers
 * in turn. A reader answers null when its field is missing, and that null skips the fields after
 * it. ParseLine copies its local record out only when all four fields were read, so a bad line
 * leaves zeros and still uses up its place.
 */
#include "game/player/character/cClipList.h"

#include <charconv>
#include <cstring>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

const char* SkipBlanks(const char* at, const char* end) {
    while (at < end && IsBlank(*at)) {
        ++at;
    }
    return at;
}

// A number after blanks; a leading '+' is taken as scanf takes it. Null when none.
template <typename T> const char* ReadNumber(const char* at, const char* end, T* value) {
    at = SkipBlanks(at, end);
    // from_chars does not accept a '+', so it is stepped over, except before another sign: "+5"
    // reads as 5, while "+-5" fails.
    if (at < end && *at == '+' && end - at > 1 && at[1] != '-' && at[1] != '+') {
        ++at;
    }
    const std::from_chars_result parsed = std::from_chars(at, end, *value);
    return parsed.ec == std::errc() ? parsed.ptr : nullptr;
}

// The word after blanks, cut to the record's name size. Null when there is none.
const char* ReadName(const char* at, const char* end, char* name, bool* cut) {
    at = SkipBlanks(at, end);
    size_t length = 0;
    while (at < end && !IsBlank(*at)) {
        if (length < cClipRecord::NAME_SIZE - 1) {
            name[length++] = *at;
        } else if (cut != nullptr) {
            *cut = true;
        }
        // Moves on even when the name is full, so the value after an overlong name is still found.
        ++at;
    }
    name[length] = 0;
    return length > 0 ? at : nullptr;
}

} // namespace

bool cClipList::ParseLine(const char* line, size_t length, cClipRecord* record, bool* cut) {
    std::memset(record, 0, sizeof(*record));
    const char* end = line + length;
    cClipRecord read = {};
    const char* at = ReadNumber(line, end, &read.startFrame);
    at = at != nullptr ? ReadNumber(at, end, &read.endFrame) : nullptr;
    at = at != nullptr ? ReadName(at, end, read.name, cut) : nullptr;
    at = at != nullptr ? ReadNumber(at, end, &read.value) : nullptr;
    if (at == nullptr) {
        return false;
    }
    *record = read;
    return true;
}

int32_t cClipList::Parse(const char* text, size_t size, cClipRecord* records, bool* cut) {
    if (cut != nullptr) {
        *cut = false;
    }
    if (text == nullptr || records == nullptr) {
        return 0;
    }
    const char* nul = (const char*)std::memchr(text, 0, size);
    const char* end = nul != nullptr ? nul : text + size;
    int32_t count = 0;
    for (const char* line = text;;) {
        const char* feed = (const char*)std::memchr(line, '\n', (size_t)(end - line));
        const char* lineEnd = feed != nullptr ? feed : end;
        (void)ParseLine(line, (size_t)(lineEnd - line), &records[count++], cut);
        if (feed == nullptr) {
            break;
        }
        if (count == CAPACITY) {
            if (cut != nullptr) {
                *cut = true;                    // more lines than records
            }
            break;
        }
        line = feed + 1;
    }
    return count;
}
